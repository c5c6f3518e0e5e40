/*
 * Magnifies the part of the frame around the mouse pointer. build creates a streaming texture and
 * a table that gives, for each lens pixel, the distance in pixels to the one it shows. On each
 * draw, apply_lens reads the frame under the lens into a block, writes it rearranged by the table
 * into the texture, and draw copies that back to the screen. After releaseTextures nothing is
 * drawn until setScreen builds a new sprite.
 */
#include "graphics/effects/Lens.h"

#include <cmath>
#include <cstring>

#include <log4cpp/Category.hh>

#include "game/GameConfig.h"
#include "gfx.h"
#include "graphics/toolkit/ShellState.h"
#include "utils/utils.h"

namespace graphics {
namespace effects {

using game::GameConfig;

namespace {
log4cpp::Category& logger = getCategory("graphic.effects.Lens");
}

Lens::Lens()
    : Effect(LENS_SIZE, LENS_SIZE, GameConfig::getScreenWidth(), GameConfig::getScreenHeight(),
             GameConfig::getScreenOffsetX(), GameConfig::getScreenOffsetY(), 16)
{
    build(LENS_SIZE, LENS_SIZE);
}

Lens::~Lens() { releaseTextures(); }

void Lens::setScreen(int dScreenWidth, int dScreenHeight, int dScreenOffsetX, int dScreenOffsetY, int dBitsPerPixel)
{
    Effect::setScreen(dScreenWidth, dScreenHeight, dScreenOffsetX, dScreenOffsetY, dBitsPerPixel);
    build(getWidth(), getHeight());
}

void Lens::release() { releaseTextures(); }

void Lens::releaseTextures()
{
    // A sprite of an earlier renderer went with that renderer.
    if (sprite && spriteGeneration == g_renderer_generation && g_renderer)
        SDL_DestroyTexture(sprite);
    sprite = nullptr;
}

void Lens::build(int w, int h)
{
    // The old sprite must go first, since the pointer is overwritten below and the null test after
    // it has to reflect this attempt.
    releaseTextures();
    SDL_RendererInfo info;
    if (g_renderer && SDL_GetRendererInfo(g_renderer, &info) == 0 && info.num_texture_formats > 0) {
        spriteFormat = info.texture_formats[0];
        sprite = SDL_CreateTexture(g_renderer, spriteFormat, SDL_TEXTUREACCESS_STREAMING, w, h);
        spriteGeneration = g_renderer_generation;
    }
    if (!sprite)
        logger.error("Error in Lens::Lens(), sprite Texture creation failed");

    const int r = LENS_RADIUS;
    const int d = LENS_DEPTH;
    const int size = LENS_SIZE;
    // Zero means that a pixel shows itself, so everything outside the circle stays unmagnified.
    lens.assign(static_cast<size_t>(size * size), 0);
    auto at = [&](int row, int column) -> int& { return lens[static_cast<size_t>(row * size + column)]; };
    for (int y = 0; y <= r; ++y) {
        for (int x = 0; x <= r; ++x) {
            int ix = 0, iy = 0;
            if (x * x + y * y < r * r) {
                // The factor is below 1 inside the circle and reaches 1 at its rim, so each pixel
                // takes its colour from nearer the centre. With radius 30 and depth 40, x = 14 and
                // y = 0 give 40 / 48, and ix becomes -2: the pixel 14 right of the centre shows
                // the one 12 right.
                double shift = d / std::sqrt(static_cast<double>(d * d - (x * x + y * y - r * r)));
                ix = static_cast<int>(x * shift - x);
                iy = static_cast<int>(y * shift - y);
            }
            // One quadrant is computed and mirrored into the other three. a is the offset for the
            // lower right and b for the upper right; their negatives serve the opposite corners.
            int a = iy * size + ix;
            int b = -iy * size + ix;
            if (r - y >= 0 && r - x >= 0)
                at(r - y, r - x) = -a;
            // The bounds tests matter where the lens size is no more than twice the radius: at x =
            // radius the mirrored column would fall outside the table.
            if (r + y < size && r + x < size)
                at(r + y, r + x) = a;
            if (r + y < size && r - x >= 0)
                at(r + y, r - x) = -b;
            if (r - y >= 0 && r + x < size)
                at(r - y, r + x) = b;
        }
    }
}

int Lens::apply_lens(int x, int y, SDL_Renderer* renderer)
{
    if (!sprite || spriteGeneration != g_renderer_generation)
        return 0;
    void* pixels = nullptr;
    int pitch = 0;
    if (SDL_LockTexture(sprite, nullptr, &pixels, &pitch) != 0)
        return 0;
    const int size = LENS_SIZE;
    // The table counts whole 32-bit pixels, so any other pixel size is refused, after unlocking
    // the texture.
    int bytesPerPixel = pitch / size;
    if (bytesPerPixel != 4) {
        logger.debug(
            format("Error in Lens::apply_lens(..), as BYTES PER PIXEL differs from 4 and is %d", bytesPerPixel));
        SDL_UnlockTexture(sprite);
        return 0;
    }
    const int blockPitch = size * 4;
    // Cleared on each draw, so parts of the lens beyond the screen do not keep pixels of an
    // earlier frame.
    block.assign(static_cast<size_t>(size * blockPitch), 0);

    RECT rect{0, 0, size, size};
    SDL_Rect src, dst;
    if (checkBltRects("Lens::apply_lens()", x, y, &rect, &src, &dst) == 0 && dst.w > 0 && dst.h > 0) {
        // Read in the sprite's own format, so that the copy below moves
        // pixels without any conversion.
        // A lens cut at the left or top edge keeps its rows and columns
        // where the table expects them.
        Uint8* origin = block.data() + static_cast<ptrdiff_t>(src.y) * blockPitch + src.x * 4;
        // With src.x at 10, origin lies 40 bytes into the row, and the first ten columns stay
        // zero.
        SDL_RenderReadPixels(renderer, &dst, spriteFormat, origin, blockPitch);
    }

    const Uint32* from = reinterpret_cast<const Uint32*>(block.data());
    Uint8* to = static_cast<Uint8*>(pixels);
    for (int i = 0; i < size; ++i) {
        // The texture's rows are pitch bytes apart and may be padded, while the block's rows are
        // tightly packed, so the two strides must not be mixed.
        Uint32* row = reinterpret_cast<Uint32*>(to + static_cast<ptrdiff_t>(i) * pitch);
        for (int j = 0; j < size; ++j) {
            int k = i * size + j + lens[static_cast<size_t>(i * size + j)];
            if (k >= 0 && k < size * size)
                row[j] = from[k];
        }
    }
    SDL_UnlockTexture(sprite);
    return 1;
}

void Lens::draw(SDL_Renderer* renderer)
{
    if (!renderer)
        return;
    // Centred on the pointer, so the enlarged picture is the one under it.
    int x = lastMouseX - LENS_SIZE / 2;
    int y = lastMouseY - LENS_SIZE / 2;
    if (!apply_lens(x, y, renderer))
        return;
    RECT rect{0, 0, LENS_SIZE, LENS_SIZE};
    SDL_Rect src, dst;
    if (checkBltRects("Lens::draw(..)", x, y, &rect, &src, &dst) != 0)
        return;
    if (SDL_RenderCopy(g_renderer, sprite, &src, &dst) != 0)
        logger.error(format("Error in Lens:draw(), SDL_RenderCopy() failed with error: %s.", SDL_GetError()));
}

} // namespace effects
} // namespace graphics
