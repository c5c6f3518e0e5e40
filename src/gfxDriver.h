#pragma once

// The choice of SDL's render driver. Without a GPU, SDL's GL renderer runs
// on a software rasteriser (Mesa's llvmpipe, softpipe or swrast) that costs
// a pool of threads and many times the CPU of SDL's own software renderer,
// which then draws instead. A driver named in SDL_RENDER_DRIVER is kept.

#include <SDL.h>

namespace gfx {

// Before the renderer is made: asks for the software renderer when the
// display offers no hardware GL. Needs the video subsystem.
void chooseRenderDriver();
// After it is made: a GL renderer that runs on a software rasteriser is
// replaced by the software renderer for the same window.
void replaceSoftwareGL(SDL_Window* window, SDL_Renderer** renderer);

// Whether a GL_RENDERER string names a software rasteriser.
bool isSoftwareRasteriser(const char* glRenderer);
// Whether the X server offers direct rendering (DRI2, DRI3 or NVIDIA's GLX);
// without it every GL context of the display rasterises on the CPU.
bool x11HasHardwareGL(const char* displayName);

} // namespace gfx
