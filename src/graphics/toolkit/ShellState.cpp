/*
 * Defines the shared shell globals and wraps a code and a number in an SDL user event.
 */
#include "graphics/toolkit/ShellState.h"

#include <SDL.h>

#include <cstdint>

#include "graphics/toolkit/GraphicMenu.h"

std::atomic<int> applicationState{APP_STATE_INTRO};
int lastMouseX = 0;
int lastMouseY = 0;
graphics::GraphicCursor* graphicCursor = nullptr;
graphics::effects::Lens* lensEffect = nullptr;
ot::RefPtr<graphics::GraphicMenu> currentMenu;

int pushUserEvent(int code, int data)
{
    SDL_Event event;
    SDL_memset(&event, 0, sizeof(event));
    event.type = SDL_USEREVENT;
    event.user.code = code;
    // The number itself travels in the pointer field, so a receiver must cast it back and never
    // dereference it.
    event.user.data1 = reinterpret_cast<void*>(static_cast<intptr_t>(data));
    // SDL returns 1 when the event was queued, 0 when it was filtered out and a negative value on
    // error.
    return SDL_PushEvent(&event);
}
