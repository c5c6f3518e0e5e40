// The texture side of PictureAnimationInfo: it needs the graphics layer's
// renderer and runs on the main thread only.

#include "graphics/faces/PictureAnimationInfo.h"

#include <SDL.h>
#include <SDL_image.h>

#include <log4cpp/Category.hh>

#include "gfx.h"
#include "gfxFrame.h"
#include "utils/utils.h"

namespace graphics {

namespace {
log4cpp::Category& logger = getCategory("PictureAnimationInfo");
}

// Returns a reference to the slot itself, so there must be one for a bad index too: the table
// entry at TEXTURE_COUNT, just past the numbered textures, serves for that.
SDL_Texture*& PictureAnimationInfo::getTexture()
{
    if (ownsTexture)
        return ownTexture;
    if (textureIndex < 0 || textureIndex >= TEXTURE_COUNT)
        return textureInfoTable[TEXTURE_COUNT].texture;
    return getTextureInfo(textureIndex)->texture;
}

int PictureAnimationInfo::restoreTexture()
{
    // Shared textures are not this object's to load, and leaving them alone counts as success.
    if (!ownsTexture)
        return 0;
    // Frees the earlier texture first, as the pointer is overwritten below.
    if (loaded)
        releaseTexture();
    std::string name = getFileName();
    SDL_Surface* picture = IMG_Load(name.c_str());
    if (!picture) {
        logger.error(format("File not found %s in PictureAnimationInfo::restoreTexture()", name.c_str()));
        // Keeps PictureAnimation::draw from trying the file again on every frame. A direct call
        // still tries, and a success clears the mark.
        loadFailed = 1;
        return E_FAIL;
    }
    // The key is reported but does not stop the load.
    if (getColorKeyFlag())
        logger.error(
            format("Error in PictureAnimationInfo::restoreTexture(), as ColorKey is not supported, fileName: %s",
                   name.c_str()));
    ownTexture = g_renderer ? SDL_CreateTextureFromSurface(g_renderer, picture) : nullptr;
    SDL_FreeSurface(picture);
    if (!ownTexture) {
        logger.error(format("Conversion to texture failed for the file %s in PictureAnimationInfo::restoreTexture()",
                            name.c_str()));
        loadFailed = 1;
        return E_FAIL;
    }
    gfx::noteTextureChanged(ownTexture);
    loaded = 1;
    loadFailed = 0;
    return 0;
}

// Clearing loaded lets the next draw load the picture again, provided no load has failed.
void PictureAnimationInfo::releaseTexture()
{
    if (ownsTexture && loaded && ownTexture) {
        SDL_DestroyTexture(ownTexture);
        ownTexture = nullptr;
        loaded = 0;
    }
}

// One failure does not end the loop: the remaining pictures are still loaded and the result
// reports E_FAIL.
int PictureAnimationInfo::restoreAll()
{
    int result = 0;
    for (const ot::RefPtr<PictureAnimationInfo>& info : getRegistry())
        if (info->restoreTexture() != 0)
            result = E_FAIL;
    return result;
}

void PictureAnimationInfo::releaseAll()
{
    for (const ot::RefPtr<PictureAnimationInfo>& info : getRegistry())
        info->releaseTexture();
}

} // namespace graphics
