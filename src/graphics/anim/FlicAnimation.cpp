/*
 * Plays a FLIC file: frames are decoded into an 8-bit surface and turned into an ARGB texture for
 * drawing. open fetches the file's bytes, wraps them in a stream and decodes the first frame;
 * updateFrame then steps on, or applies the play mode at the end. draw sets the colour key, has
 * uploadFrame refresh the texture and passes it to BltObject. frameDirty links the two halves:
 * decoding sets it and a finished upload clears it, so an unchanged frame is not converted again.
 */
#include "graphics/anim/FlicAnimation.h"

#include <cstdlib>

#include <log4cpp/Category.hh>

#include "gfx.h"
#include "gfxFrame.h"
#include "utils/utils.h"

namespace graphics {

namespace {
log4cpp::Category& logger = getCategory("graphic.FlicAnimation");
}

FlicAnimation::FlicAnimation(const ot::RefPtr<AnimationInfo>& info, INT dX, INT dY) : Animation(dX, dY)
{
    try {
        open(info);
    } catch (...) {
        logger.error("Caught unknown exception in FlicAnimation::FlicAnimation()");
    }
}

FlicAnimation::~FlicAnimation()
{
    dropTexture();
    // The decoder reads from the stream, and the stream reads fileData's bytes in place, so they
    // are closed in that order.
    FLI_Close(flic);
    flic = nullptr;
    if (stream)
        SDL_RWclose(stream);
    stream = nullptr;
}

void FlicAnimation::open(const ot::RefPtr<AnimationInfo>& info)
{
    if (!info) {
        status = -1;
        return;
    }
    animationInfo = info;
    width = info->getWidth();
    height = info->getHeight();
    resetTextureRect();

    fileData = FlicFileCache::get(info->getFileName());
    if (!fileData) {
        logger.error(format("Error in FlicAnimation(): FLIC file not found, name: %s", info->getFileName().c_str()));
        status = -1;
        return;
    }
    // The stream does not copy the bytes, so fileData must be kept as long as the stream is.
    stream = fileData->empty() ? nullptr : SDL_RWFromConstMem(fileData->data(), static_cast<int>(fileData->size()));
    int rc = FLI_Open(stream, &flic);
    if (rc != FLI_OK || !flic || !flic->surface) {
        status = -1;
        return;
    }
    updateFrame();
    resetTextureRect();
    status = 0;
}

int FlicAnimation::getFrameCount()
{
    if (!flic || !flic->state)
        return -1;
    return static_cast<int>(flic->state->frameCount);
}

bool FlicAnimation::isLastFrame()
{
    int count = getFrameCount();
    return count != -1 && frameIndex != -1 && frameIndex + 1 == count;
}

int FlicAnimation::getPeriodMillis()
{
    return animationInfo ? animationInfo->getPeriodMillis() : AnimationInfo::DEFAULT_PERIOD_MILLIS;
}

int FlicAnimation::updateFrame()
{
    if (!flic || !animationInfo)
        return -1;
    int count = getFrameCount();
    if (count <= 0)
        return -1;
    if (frameIndex != count - 1)
        return nextFrame();

    // Set by the call after the last frame was decoded, not by decoding it. ONCE and ONCE_DISABLE
    // stay on that frame, and each further call raises finishedCount again.
    endReached = 1;
    switch (getPlayMode()) {
    case CYCLIC: ++finishedCount; return nextFrame();
    case ONCE:
    case ONCE_DISABLE: ++finishedCount; return -1;
    case CYCLIC_RANDOM: {
        int range = animationInfo->getRandomRange();
        // A range below 1 becomes 1 to avoid a remainder by zero. With range 4, r is 0 to 3, so a
        // random value of 2 starts the next round in about one call of four; otherwise the last
        // frame stays.
        int r = std::rand() % (range < 1 ? 1 : range);
        if (r == animationInfo->getRandomValue()) {
            ++finishedCount;
            return nextFrame();
        }
        return -1;
    }
    default: return -1;
    }
}

int FlicAnimation::nextFrame()
{
    if (!flic) {
        status = -1;
        return status;
    }
    status = FLI_DecodeNextFrame(flic);
    frameDirty = true;
    int count = getFrameCount();
    // With 5 frames the index goes from -1 to 0, from 3 to 4, and from 4 back to 0.
    frameIndex = frameIndex >= count - 1 ? 0 : frameIndex + 1;
    return status;
}

int FlicAnimation::restart()
{
    if (!flic) {
        status = -1;
    } else if (frameIndex != 0) {
        status = FLI_Restart(flic);
        // With -1, updateFrame takes the plain step to frame 0 instead of the handling for the
        // last frame.
        frameIndex = -1;
        updateFrame();
    }
    endReached = 0;
    return status;
}

// Starts the file over on the stream kept from open, without fetching the bytes again. The texture
// goes too; uploadFrame makes one for the current renderer at the next draw.
void FlicAnimation::reInit()
{
    dropTexture();
    frameDirty = true;
    if (!stream) {
        status = -1;
        return;
    }
    // A failing step names itself, then the outer handler reports the file.
    auto step = [](const char* sFailure, auto&& work) {
        try {
            work();
        } catch (...) {
            logger.error(sFailure);
            throw;
        }
    };
    try {
        step("Caught unknown exception in FlicAnimation::reInit(), FLI_Close(this->flic)", [&] {
            FLI_Close(flic);
            // Cleared at once, so that a failure in a later step leaves no pointer to the closed
            // decoder.
            flic = nullptr;
        });
        bool rewound = false;
        step("Caught unknown exception in FlicAnimation::reInit(), SDL_RWseek(..)",
             [&] { rewound = SDL_RWseek(stream, 0, RW_SEEK_SET) == 0; });
        // Stands when the rewind fails, so that case is handled like a failed FLI_Open.
        int rc = FLI_READ_ERROR;
        if (rewound)
            step("Caught unknown exception in FlicAnimation::reInit(), FLI_Open(..)",
                 [&] { rc = FLI_Open(stream, &flic); });
        if (rc < 0 && animationInfo)
            logger.error(
                format("Error in FlicAnimation::reInit(), flic file name: %s", animationInfo->getFileName().c_str()));
        frameIndex = -1;
        if (rc != 0) {
            status = rc;
        } else {
            updateFrame();
            status = 0;
        }
    } catch (...) {
        if (animationInfo)
            logger.error(format("Caught unknown exception in FlicAnimation::reInit(), fileName: %s",
                                animationInfo->getFileName().c_str()));
        else
            logger.error("Caught unknown exception in FlicAnimation::reInit(), null animationInfo");
        status = -1;
    }
}

int FlicAnimation::setColorKey()
{
    if (!animationInfo || !flic) {
        logger.error("Error in FlicAnimation::setColorKey(), null pointer to required class attributes");
        return -3;
    }
    if (!animationInfo->getColorKeyFlag()) {
        colorKeyIndex = -1;
        return 0;
    }
    SDL_Surface* surface = flic->surface;
    if (!surface || !surface->format->palette) {
        logger.error(format("Error in FlicAnimation::setColorKey(), null pointer to surface for flic animation %s.",
                            animationInfo->getFileName().c_str()));
        return -3;
    }
    int key = animationInfo->getColorKey();
    // The key is packed as 0xRRGGBB: 0xFF00FF gives red 255, green 0, blue 255. On a palette
    // surface SDL_MapRGB returns the index of the closest colour, so an inexact key still picks an
    // entry.
    Uint32 mapped = SDL_MapRGB(surface->format, (key >> 16) & 0xFF, (key >> 8) & 0xFF, key & 0xFF);
    if (SDL_SetColorKey(surface, SDL_TRUE, mapped) != 0) {
        logger.error(
            format("Error in FlicAnimation::setColorKey(), source color key setting for flic animation %s has failed.",
                   animationInfo->getFileName().c_str()));
        return -3;
    }
    // The index can change with the palette; the texture then has to be converted again with the
    // new transparent entry.
    if (static_cast<int>(mapped) != colorKeyIndex) {
        colorKeyIndex = static_cast<int>(mapped);
        frameDirty = true;
    }
    return 0;
}

void FlicAnimation::dropTexture()
{
    // A texture of an earlier renderer has gone with that renderer.
    if (frameTexture && textureGeneration == g_renderer_generation && g_renderer)
        SDL_DestroyTexture(frameTexture);
    frameTexture = nullptr;
}

// Converts the 8-bit frame through its palette into the animation's own
// streaming texture; the colour key becomes transparent.
int FlicAnimation::uploadFrame()
{
    SDL_Surface* surface = flic->surface;
    if (frameTexture && textureGeneration != g_renderer_generation)
        frameTexture = nullptr;
    if (!frameTexture) {
        frameTexture = SDL_CreateTexture(g_renderer, SDL_PIXELFORMAT_ARGB8888, SDL_TEXTUREACCESS_STREAMING, surface->w,
                                         surface->h);
        if (!frameTexture)
            return -1;
        textureGeneration = g_renderer_generation;
        SDL_SetTextureBlendMode(frameTexture, colorKeyIndex >= 0 ? SDL_BLENDMODE_BLEND : SDL_BLENDMODE_NONE);
        // A new texture has no picture yet, even if the frame itself is unchanged.
        frameDirty = true;
    }
    if (!frameDirty)
        return 0;
    SDL_SetTextureBlendMode(frameTexture, colorKeyIndex >= 0 ? SDL_BLENDMODE_BLEND : SDL_BLENDMODE_NONE);

    // One ARGB value per palette index, so each pixel needs one lookup: red 255, green 128, blue 0
    // becomes 0xFFFF8000. Indices past the palette become opaque black.
    Uint32 lookup[256];
    const SDL_Palette* palette = surface->format->palette;
    for (int i = 0; i < 256; ++i) {
        if (palette && i < palette->ncolors) {
            const SDL_Color& c = palette->colors[i];
            lookup[i] = 0xFF000000u | (Uint32(c.r) << 16) | (Uint32(c.g) << 8) | Uint32(c.b);
        } else {
            lookup[i] = 0xFF000000u;
        }
    }
    // Only alpha is cleared: 0xFFFF00FF becomes 0x00FF00FF, fully transparent under blending.
    if (colorKeyIndex >= 0 && colorKeyIndex < 256)
        lookup[colorKeyIndex] &= 0x00FFFFFFu;

    void* pixels = nullptr;
    int pitch = 0;
    // frameDirty stays set on failure, so the next draw tries again.
    if (SDL_LockTexture(frameTexture, nullptr, &pixels, &pitch) != 0)
        return -1;
    for (int y = 0; y < surface->h; ++y) {
        const Uint8* from = static_cast<const Uint8*>(surface->pixels) + static_cast<ptrdiff_t>(y) * surface->pitch;
        Uint32* to = reinterpret_cast<Uint32*>(static_cast<Uint8*>(pixels) + static_cast<ptrdiff_t>(y) * pitch);
        for (int x = 0; x < surface->w; ++x)
            to[x] = lookup[from[x]];
    }
    SDL_UnlockTexture(frameTexture);
    // The texture pointer stays the same while its pixels change; without this call the new frame
    // could pass for unchanged.
    gfx::noteTextureChanged(frameTexture);
    frameDirty = false;
    return 0;
}

void FlicAnimation::draw()
{
    try {
        if (getPlayMode() == ONCE_DISABLE && endReached)
            return;
        if (!flic || !flic->surface || !animationInfo || !g_renderer) {
            if (isFirstDrawFailure())
                logger.error("ERROR in FlicAnimation::draw(), animation was not drawn");
            return;
        }
        RECT rect = isTextureRectSet() ? textureRect : RECT{0, 0, width, height};
        // Comes before the upload, which reads colorKeyIndex and has to run again when the key has
        // changed.
        setColorKey();
        if (uploadFrame() != 0) {
            if (isFirstDrawFailure())
                logger.error(format(
                    "Error in FlicAnimation::draw(), SDL_CreateTextureFromSurface() returned NULL for Texture %s.",
                    animationInfo->getFileName().c_str()));
            return;
        }
        BltObject(x, y, &rect, frameTexture);
    } catch (...) {
        logger.error("Caught unknown exception in FlicAnimation::draw()");
        throw;
    }
}

} // namespace graphics
