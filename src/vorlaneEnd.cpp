// The ends that do not come through the window: a signal asking the program
// to end (SIGTERM, SIGINT, SIGHUP) and the loss of the display.
#include "vorlane.h"

#include "utils/utils.h"

#include <log4cpp/Category.hh>

#include <SDL.h>
#include <dlfcn.h>
#include <pthread.h>
#include <signal.h>
#include <sys/prctl.h>
#include <unistd.h>

namespace {

log4cpp::Category& rootLog() { return getCategory(ROOT_LOGGER_ID); }

// The signal that asked for the end, 0 while none did. The handler only
// stores it; the event loop looks at it on every pass.
volatile sig_atomic_t endSignal = 0;
// While the report of a failed start waits for a click, the process of this
// program that showed it (0 otherwise). The start failed and nothing is left
// to write, so a signal's request ends the program at once.
volatile sig_atomic_t failureBoxOwner = 0;
// Set in the process SDL forks to show that box.
volatile sig_atomic_t inFailureBox = 0;

extern "C" void onEndSignal(int dSignal)
{
    if (failureBoxOwner != 0)
        _exit(1);
    if (endSignal == 0)
        endSignal = dSignal;
}

extern "C" void onBrokenPipe(int) {}

// SDL shows its message box from a child process it forks; that child ends
// with this process rather than keep the box on the screen.
extern "C" void onForkedChild()
{
    if (failureBoxOwner == 0)
        return;
    inFailureBox = 1;
    prctl(PR_SET_PDEATHSIG, SIGKILL);
    if (getppid() != static_cast<pid_t>(failureBoxOwner))
        _exit(1);
}

// Xlib's handler of a broken connection; it must not return, or Xlib ends
// the process with exit() while the worker threads still run.
using XIOErrorHandler = int (*)(void*);
using SetIOErrorHandler = XIOErrorHandler (*)(XIOErrorHandler);

extern "C" int onDisplayLost(void*)
{
    // The box's child has nothing of the game to stop or write.
    if (inFailureBox)
        _exit(1);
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
    // A write to a closed pipe or socket (a terminal's reader gone, a peer or
    // host process ended) fails with EPIPE instead of ending the program. A
    // handler rather than SIG_IGN: the programs started from here get the
    // default back.
    action.sa_handler = onBrokenPipe;
    sigaction(SIGPIPE, &action, nullptr);
    static bool forkHook = false;
    if (!forkHook)
        forkHook = pthread_atfork(nullptr, nullptr, onForkedChild) == 0;
}

bool beginFailureBox()
{
    if (endSignal != 0)
        return false;
    failureBoxOwner = getpid();
    // A signal that came while the owner was being set.
    if (endSignal != 0) {
        failureBoxOwner = 0;
        return false;
    }
    return true;
}

void endFailureBox() { failureBoxOwner = 0; }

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
