#pragma once

#include <mutex>
#include <vector>

#include "graphics/faces/AnimationInfo.h"

struct SDL_Texture;

namespace graphics {

// Description of a single picture cut into frames by a frame table: either a
// picture file of its own or a texture of the graphics layer's table.
//
// Frame table: three ints per entry. A frame entry is {column >= 0, row,
// period ms}, the cell at (originX + column * width, originY + row * height).
// A negative first int is a control entry: -1 jump to entry <second>, -3 end
// of a cycle, -4 stop drawing, -2/-5/-6/-7 jump by <second> relative.
//
// Every description joins a registry that lives until shutdown, so the
// graphics layer can release and reload the textures together. Building one
// touches no SDL: the texture is created later, on the main thread, the first
// time the description is drawn (the texture side lives with the graphics
// layer). The registry has its own lock, so descriptions may be built on any
// thread (faces of the network opponent).
class PictureAnimationInfo : public AnimationInfo {
public:
    // A picture of the texture table, drawn through its frame table (not owned).
    PictureAnimationInfo(const int* pFrameTable, int dTextureIndex, int dWidth, int dHeight, int dOriginX,
                         int dOriginY);
    // A picture file of its own, shown forever as one frame of 50 ms.
    PictureAnimationInfo(const std::string& sFileName, int dWidth, int dHeight);
    PictureAnimationInfo(const std::string& sFileName, int dWidth, int dHeight, int dOriginX, int dOriginY);
    ~PictureAnimationInfo() override;

    // {frame 0,0 for 50 ms}, {jump to entry 0}.
    static const int* getDefaultFrameTable();

    const int* getFrameTable() const { return frameTable; }
    void setFrameTable(const int* pFrameTable) { frameTable = pFrameTable; }
    int getTextureIndex() const { return textureIndex; }
    void setTextureIndex(int dTextureIndex) { textureIndex = dTextureIndex; }
    int getOriginX() const { return originX; }
    int getOriginY() const { return originY; }
    void setOrigin(int dOriginX, int dOriginY)
    {
        originX = dOriginX;
        originY = dOriginY;
    }

    // 1: the picture is this description's own file in its own texture.
    int isOwnsTexture() const { return ownsTexture; }
    void setOwnsTexture(int dOwnsTexture) { ownsTexture = dOwnsTexture; }
    // The own texture; null until the graphics layer has loaded it. Main thread.
    SDL_Texture* getOwnTexture() const { return ownTexture; }
    void setOwnTexture(SDL_Texture* pTexture) { ownTexture = pTexture; }
    int isLoaded() const { return loaded; }
    void setLoaded(int dLoaded) { loaded = dLoaded; }

    // Number of entries of the frame table when known (-1: not known); a
    // script that leaves a table of known length stops there.
    int getFrameTableLength() const { return frameTableLength; }
    void setFrameTableLength(int dEntries) { frameTableLength = dEntries; }

    // ---- texture side (graphics layer, main thread) ------------------------
    // The texture to draw from: the own texture when owning, else the row's
    // texture of the texture table (so a reloaded table texture is used as is).
    SDL_Texture*& getTexture();
    // Loads the own picture file into the own texture (0, or E_FAIL).
    int restoreTexture();
    void releaseTexture();
    // Set when the last load failed; cleared by a load that works.
    int isLoadFailed() const { return loadFailed; }
    // Over the registry: reload every own texture (E_FAIL when any failed,
    // after trying all) and release them all.
    static int restoreAll();
    static void releaseAll();
    // -------------------------------------------------------------------------

    // Every description built so far, in construction order.
    static std::vector<ot::RefPtr<PictureAnimationInfo>> getRegistry();
    static size_t getRegistrySize();
    // Empties the registry at shutdown; the descriptions go with their last
    // reference.
    static void clearRegistry();

private:
    void registerSelf();

    int ownsTexture = 0;
    SDL_Texture* ownTexture = nullptr;
    const int* frameTable = nullptr;
    int textureIndex = -1;
    int originX = 0;
    int originY = 0;
    int loaded = 0;
    int loadFailed = 0;
    int frameTableLength = -1;

    static std::mutex registryMutex;
    static std::vector<ot::RefPtr<PictureAnimationInfo>>& registry();
};

} // namespace graphics
