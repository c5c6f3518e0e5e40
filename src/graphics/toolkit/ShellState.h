#pragma once

// The state the main file writes and the widgets and screens read, and the
// program's own user events that any of them posts.

#include <atomic>

#include "ot/RefPtr.h"

namespace graphics {
class GraphicCursor;
class GraphicMenu;
namespace effects {
class Lens;
}
} // namespace graphics

enum AppState {
    APP_STATE_INTRO = 0,
    APP_STATE_INTRO_FINISHED = 1,
    APP_STATE_RUNNING = 2,
    APP_STATE_OUTRO = 3,
    APP_STATE_EXITING = 4
};

// Codes of the program's own SDL user events (type SDL_USEREVENT).
enum UserEvent {
    UM_INTRO_FINISHED = 1024,
    UM_QUIT = 1025,
    // Posted by the state timer: the main thread looks at the intro or outro
    // animation itself, so the timer thread never touches a menu item.
    UM_CHECK_STATE = 1026,
    UM_NEW_GAME = 1027,
    UM_STOP_GAME = 1028,
    UM_OUTRO = 1029,
    UM_TOGGLE_FULLSCREEN = 1030,
    UM_SWITCH_SCREEN_MODE = 1031,
    UM_SET_RESOLUTION = 1032,
    UM_FULLSCREEN = 1033
};

// Written by the main thread; the state is atomic because the state timer and
// other threads read it.
extern std::atomic<int> applicationState;
extern int lastMouseX;
extern int lastMouseY;
extern graphics::GraphicCursor* graphicCursor;
extern graphics::effects::Lens* lensEffect;
// The whole-screen menu that carries the intro and the outro.
extern ot::RefPtr<graphics::GraphicMenu> currentMenu;

// Any thread may post.
int pushUserEvent(int code, int data = -1);
