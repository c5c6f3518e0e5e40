// The logical screen scaled into the window: letterboxed, aspect kept. While
// the window's drawing area equals the logical size, drawing goes straight to
// the window; otherwise to a texture of the logical size that each
// presentation copies into the centred box. Mouse positions go back through
// the same box.
#include "gfx.h"
#include "gfxFrame.h"

#include <log4cpp/Category.hh>

#include "utils/utils.h"

namespace {

log4cpp::Category& logger() { return getCategory(ROOT_LOGGER_ID); }

SDL_Texture* frameTexture = nullptr;
unsigned frameGeneration = 0;
SDL_Rect outputBox{0, 0, 0, 0}; // in the renderer's output pixels
SDL_Rect windowBox{0, 0, 0, 0}; // in window coordinates (those of mouse events)
int logicalW = 0, logicalH = 0;

// Division rounding towards minus infinity.
int floorDiv(long long a, long long b)
{
    long long q = a / b;
    if ((a % b != 0) && ((a < 0) != (b < 0)))
        --q;
    return static_cast<int>(q);
}

void dropFrameTexture()
{
    if (frameTexture && frameGeneration == g_renderer_generation && g_renderer) {
        SDL_SetRenderTarget(g_renderer, nullptr);
        SDL_DestroyTexture(frameTexture);
    }
    frameTexture = nullptr;
}

} // namespace

namespace gfx {

SDL_Rect letterbox(int outerW, int outerH, int innerW, int innerH)
{
    if (outerW <= 0 || outerH <= 0 || innerW <= 0 || innerH <= 0)
        return SDL_Rect{0, 0, innerW, innerH};
    // The larger scale that fits both ways: compare outerW / innerW with
    // outerH / innerH without rounding.
    int w, h;
    if (static_cast<long long>(outerW) * innerH <= static_cast<long long>(outerH) * innerW) {
        w = outerW;
        h = static_cast<int>(static_cast<long long>(innerH) * outerW / innerW);
    } else {
        h = outerH;
        w = static_cast<int>(static_cast<long long>(innerW) * outerH / innerH);
    }
    return SDL_Rect{(outerW - w) / 2, (outerH - h) / 2, w, h};
}

void mapThroughBox(const SDL_Rect& box, int logicalWidth, int logicalHeight, int wx, int wy, int* lx, int* ly)
{
    if (box.w <= 0 || box.h <= 0) {
        *lx = wx;
        *ly = wy;
        return;
    }
    // The logical pixel whose picture covers the centre of window pixel wx.
    *lx = floorDiv((2LL * (wx - box.x) + 1) * logicalWidth, 2LL * box.w);
    *ly = floorDiv((2LL * (wy - box.y) + 1) * logicalHeight, 2LL * box.h);
}

void windowToLogical(int wx, int wy, int* lx, int* ly)
{
    if (!frameTexture) {
        *lx = wx;
        *ly = wy;
        return;
    }
    mapThroughBox(windowBox, logicalW, logicalH, wx, wy, lx, ly);
}

bool isScaled() { return frameTexture != nullptr; }

double getWindowScale() { return frameTexture && logicalW > 0 ? static_cast<double>(windowBox.w) / logicalW : 1.0; }

SDL_Rect getScaledBox() { return frameTexture ? outputBox : SDL_Rect{0, 0, logicalW, logicalH}; }

void updateScaling()
{
    if (!g_renderer || !g_window)
        return;
    // The window's contents are gone or move: the next frame is drawn whole.
    invalidateFrame();
    const ScreenGeometry screen = getScreenGeometry();
    logicalW = screen.width;
    logicalH = screen.height;
    int ow = 0, oh = 0, ww = 0, wh = 0;
    // The output's size, not that of the frame texture drawn into.
    SDL_Texture* target = SDL_GetRenderTarget(g_renderer);
    if (target)
        SDL_SetRenderTarget(g_renderer, nullptr);
    SDL_GetRendererOutputSize(g_renderer, &ow, &oh);
    if (target)
        SDL_SetRenderTarget(g_renderer, target);
    SDL_GetWindowSize(g_window, &ww, &wh);
    if (ow == logicalW && oh == logicalH) {
        dropFrameTexture();
        return;
    }
    outputBox = letterbox(ow, oh, logicalW, logicalH);
    windowBox = letterbox(ww, wh, logicalW, logicalH);
    if (frameTexture && frameGeneration != g_renderer_generation)
        frameTexture = nullptr; // went with its renderer
    if (!frameTexture) {
        frameTexture =
            SDL_CreateTexture(g_renderer, SDL_PIXELFORMAT_ARGB8888, SDL_TEXTUREACCESS_TARGET, logicalW, logicalH);
        frameGeneration = g_renderer_generation;
        if (!frameTexture || SDL_SetRenderTarget(g_renderer, frameTexture) != 0) {
            logger().error(format("The picture cannot be scaled to the window (%dx%d): %s", ow, oh, SDL_GetError()));
            dropFrameTexture();
            return;
        }
        SDL_SetTextureScaleMode(frameTexture, SDL_ScaleModeLinear);
        logger().debug(format("Scaling the %dx%d picture into %dx%d at (%d, %d)", logicalW, logicalH, outputBox.w,
                              outputBox.h, outputBox.x, outputBox.y));
    }
}

void presentScaled()
{
    if (!frameTexture || frameGeneration != g_renderer_generation) {
        SDL_RenderPresent(g_renderer);
        return;
    }
    SDL_SetRenderTarget(g_renderer, nullptr);
    SDL_SetRenderDrawColor(g_renderer, 0, 0, 0, 255);
    SDL_RenderClear(g_renderer);
    SDL_RenderCopy(g_renderer, frameTexture, nullptr, &outputBox);
    SDL_RenderPresent(g_renderer);
    SDL_SetRenderTarget(g_renderer, frameTexture);
}

void releaseScaling() { dropFrameTexture(); }

} // namespace gfx
