#pragma once

// The main file's state and events that the graphics layer reads or posts.

#include <atomic>
#include <string>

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
void pushMouseMotionEvent(int x, int y);
// Called by the graphics layer after every window (re)creation.
void resetInputState();

// Start-up failures the player must see. noteStartupFailure keeps the first
// text naming what failed and which file, for the report when start-up then
// gives up; reportStartupFailure writes "Vorlane cannot start: " and the text
// to standard error, logs it at fatal level and, when a display exists, shows
// it in an SDL message box until the player closes it. WinMain reports every
// failed start-up and returns non-zero; code that ends the program on its own
// calls reportStartupFailure itself.
void noteStartupFailure(const std::string& sText);
void reportStartupFailure(const std::string& sText);
