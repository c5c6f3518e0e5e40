// The ends that do not come through the window: a signal asking the program
// to end (SIGTERM, SIGINT, SIGHUP) and the loss of the display.
#include "vorlane.h"

#include "utils/utils.h"

#include <log4cpp/Category.hh>

#include <SDL.h>
#include <dlfcn.h>
#include <signal.h>

namespace {

log4cpp::Category& rootLog() { return getCategory(ROOT_LOGGER_ID); }

// The signal that asked for the end, 0 while none did. The handler only
// stores it; the event loop looks at it on every pass.
volatile sig_atomic_t endSignal = 0;

extern "C" void onEndSignal(int dSignal)
{
    if (endSignal == 0)
        endSignal = dSignal;
}

// Xlib's handler of a broken connection; it must not return, or Xlib ends
// the process with exit() while the worker threads still run.
using XIOErrorHandler = int (*)(void*);
using SetIOErrorHandler = XIOErrorHandler (*)(XIOErrorHandler);

extern "C" int onDisplayLost(void*)
{
    endWithoutDisplay();
    return 0;
}

} // namespace

void installEndSignals()
{
    // SDL would turn SIGINT and SIGTERM into a quit that plays the outro.
    SDL_SetHint(SDL_HINT_NO_SIGNAL_HANDLERS, "1");
    struct sigaction action = {};
    action.sa_handler = onEndSignal;
    sigemptyset(&action.sa_mask);
    action.sa_flags = SA_RESTART;
    for (int s : {SIGTERM, SIGINT, SIGHUP})
        sigaction(s, &action, nullptr);
}

int takeEndSignal()
{
    const int s = endSignal;
    return s;
}

void watchDisplay()
{
    const char* driver = SDL_GetCurrentVideoDriver();
    if (!driver || SDL_strcmp(driver, "x11") != 0)
        return;
    // The X library SDL loaded; nothing is loaded here that was not.
    void* x11 = dlopen("libX11.so.6", RTLD_NOW | RTLD_NOLOAD);
    if (!x11) {
        rootLog().error("Error in watchDisplay(), the X library is not loaded: a lost display is not noticed");
        return;
    }
    auto set = reinterpret_cast<SetIOErrorHandler>(dlsym(x11, "XSetIOErrorHandler"));
    if (set)
        set(onDisplayLost);
    else
        rootLog().error("Error in watchDisplay(), no XSetIOErrorHandler: a lost display is not noticed");
    // The handle stays: the library must not go while the handler is set.
}
