#pragma once

#include <SDL.h>

#include "flic/FliDecoder.h"
#include "graphics/anim/Animation.h"
#include "graphics/anim/FlicFileCache.h"

namespace graphics {

// An animation played from a FLIC file through the FLIC decoder. The file's
// bytes are shared (FlicFileCache); this animation decodes from its own
// stream over them. A decoded frame is uploaded to the animation's texture
// when it changed, not on every draw.
class FlicAnimation : public Animation {
public:
    FlicAnimation(const ot::RefPtr<AnimationInfo>& info, INT x, INT y);
    ~FlicAnimation() override;

    void open(const ot::RefPtr<AnimationInfo>& info);
    // The decoder's result of the step, or -1 when the animation did not move.
    int updateFrame() override;
    int nextFrame();
    int restart() override;
    void reInit() override;
    // 0, or -3 when the key could not be set.
    int setColorKey();
    void draw() override;

    int getFrameCount() override;
    bool isLastFrame() override;
    int getPeriodMillis() override;

    FliDecoder* getDecoder() const { return flic; }
    SDL_Texture* getFrameTexture() const { return frameTexture; }

private:
    int uploadFrame();
    void dropTexture();

    FliDecoder* flic = nullptr;
    SDL_RWops* stream = nullptr;
    FlicFileCache::Data fileData;

    SDL_Texture* frameTexture = nullptr;
    unsigned textureGeneration = 0;
    bool frameDirty = true;
    int colorKeyIndex = -1;
};

} // namespace graphics
