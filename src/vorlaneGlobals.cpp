#include "vorlane.h"

SDL_TimerID stateTimerId = 0;
bool showFPS = false;
unsigned fpsFrameCount = 0;
uint32_t fpsPeriodStart = 0;
unsigned fpsValue = 0;

void pushQuitEvent()
{
    SDL_Event event;
    SDL_memset(&event, 0, sizeof(event));
    event.type = SDL_QUIT;
    SDL_PushEvent(&event);
}

void pushMouseMotionEvent(int x, int y)
{
    SDL_Event event;
    SDL_memset(&event, 0, sizeof(event));
    event.type = SDL_MOUSEMOTION;
    event.motion.x = x;
    event.motion.y = y;
    SDL_PushEvent(&event);
}

// Native window messages are not enabled: on X11 they would flood the queue
// with raw X events; window events (on by default) carry activation,
// exposure and close instead.
void enableEvents()
{
    const Uint32 types[] = {SDL_KEYDOWN,       SDL_KEYUP,         SDL_MOUSEMOTION,   SDL_MOUSEBUTTONDOWN,
                            SDL_MOUSEBUTTONUP, SDL_JOYAXISMOTION, SDL_JOYBALLMOTION, SDL_JOYHATMOTION,
                            SDL_JOYBUTTONDOWN, SDL_JOYBUTTONUP,   SDL_QUIT,          SDL_USEREVENT};
    for (Uint32 type : types)
        SDL_EventState(type, SDL_ENABLE);
}
