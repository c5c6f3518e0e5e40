#pragma once

#include <SDL.h>

#include <map>
#include <tuple>

namespace graphics {

class Animation;

// Shows the drawn cursor's current picture as the system's pointer: one SDL
// colour cursor per cursor type, frame and scale, made from the frame's
// pixels the first time it is shown and switched to when the shape or the
// frame changes. The pointer then moves at the system's rate, not once a
// frame. Where colour cursors cannot be made, the program draws its cursor
// into the picture instead (isUsable is false). Main thread only.
class SystemCursor {
public:
    // -1: colour cursors where the video driver shows a window (the default);
    // 0: never; 1: always try. For tests.
    static void setMode(int mode);

    // Whether the pointer goes through the system: the mode allows it and no
    // cursor has failed to be made on this window.
    static bool isUsable();

    // Shows the animation's current frame with the hot spot (in logical
    // pixels) as the pointer; false when that failed (then the drawn path
    // takes over for good on this window).
    static bool show(int dType, Animation* animation, int hotX, int hotY);
    // Hides the pointer (intro, outro, a window without focus).
    static void hide();

    // The ARGB picture of the animation's current frame (colour key
    // transparent), scaled by the factor; null when it has none. The caller
    // frees it.
    static SDL_Surface* frameSurface(Animation* animation, double scale);

private:
    static void forgetIfVideoRestarted();
};

} // namespace graphics
