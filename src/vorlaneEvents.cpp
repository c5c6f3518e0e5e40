// The event loop, the event services and the user events.
#include "vorlane.h"

#include "RepeatWMButtonDown.h"
#include "RepeatWMKeyDown.h"
#include "game/Game.h"
#include "game/GameConfig.h"
#include "gfx.h"
#include "gfxFrame.h"
#include "graphics/anim/Animation.h"
#include "graphics/faces/FlicAnimationInfo.h"
#include "graphics/screens/GraphicMainMenu.h"
#include "graphics/toolkit/EventObject.h"
#include "graphics/toolkit/GraphicCursor.h"
#include "graphics/toolkit/GraphicMenu.h"
#include "graphics/toolkit/GraphicMenuInfo.h"
#include "graphics/toolkit/GraphicMenuItemAnimation.h"
#include "graphics/toolkit/GraphicSysCom.h"
#include "utils/utils.h"

#include "win32/win32.h"
#include <log4cpp/Category.hh>

namespace {

// Takes SDL events one at a time and hands each to a service function, and makes a frame whenever
// no event is waiting. Input services keep the button flags and repeaters up to date and pass the
// input to the screen objects through EventObject::dispatch. User events carry the larger steps:
// starting and stopping games, screen modes, intro and outro. The shared applicationState runs
// from INTRO over INTRO_FINISHED, RUNNING and OUTRO to EXITING. The intro and the outro are ended
// by compare-and-exchange, so a click and a finished animation cannot both post the same ending.
log4cpp::Category& rootLog() { return getCategory(ROOT_LOGGER_ID); }

// The skip rule of clicks and keys: the intro or the outro ends at once.
void applySkipRule()
{
    // A failed exchange writes the current state into expected, so it has to be set again before
    // the second test. One click cannot end both: after the first exchange succeeds the state is
    // INTRO_FINISHED, and the second one fails.
    int expected = APP_STATE_INTRO;
    if (applicationState.compare_exchange_strong(expected, APP_STATE_INTRO_FINISHED))
        pushUserEvent(UM_INTRO_FINISHED);
    expected = APP_STATE_OUTRO;
    if (applicationState.compare_exchange_strong(expected, APP_STATE_EXITING))
        pushUserEvent(UM_QUIT);
}

// The intro's end is an event queued behind the input already waiting; a
// click or key among that input reaches the screens it ends in, not the
// intro that is gone.
void endSkippedIntro()
{
    // The UM_INTRO_FINISHED still in the queue arrives later, finds the state RUNNING and does
    // nothing.
    if (applicationState.load() == APP_STATE_INTRO_FINISHED)
        eventServiceUMIntroFinished();
}

// Asks the item with this id in the current menu whether its animation has played at least once.
// While there is no menu, or the item is missing or of another kind, the answer is false and the
// state stays as it is.
bool animationFinished(int itemId)
{
    ot::RefPtr<graphics::GraphicMenu> menu = currentMenu;
    if (!menu)
        return false;
    graphics::GraphicMenuItem* item = menu->getMenuInfo()->getMenuItem(itemId);
    // The cast of a null item gives null, so a missing item and one without an animation leave by
    // the same return.
    auto* animationItem = dynamic_cast<graphics::GraphicMenuItemAnimation*>(item);
    if (!animationItem)
        return false;
    ot::RefPtr<graphics::Animation> animation = animationItem->getAnimation();
    // An animation that could not be opened counts as played, so a missing
    // file does not hold the program in its intro or outro.
    return !animation || animation->getStatus() < 0 || animation->getFinishedCount() > 0;
}

} // namespace

// ---- the loop ------------------------------------------------------------------------

void runEventLoop()
{
    SDL_Event event;
    for (;;) {
        // A signal's request ends the program without the outro.
        if (int s = takeEndSignal()) {
            rootLog().info(format("runEventLoop(), signal %d asks the program to end", s));
            // The state is set directly, since no UM_QUIT will be handled once the loop has
            // returned.
            applicationState = APP_STATE_EXITING;
            return;
        }
        // Each pass takes one event and starts over, so waiting input is worked off before the
        // next frame is made, and a signal is noticed between two events.
        if (SDL_PollEvent(&event)) {
            if (dispatchEvent(&event))
                return;
            continue;
        }
        // Without graphics there is no frame to pace the loop; the sleep keeps it from spinning
        // while events are still polled.
        if (!g_b_graphics_ready) {
            Sleep(20);
            continue;
        }
        // Repetitions are checked only with an empty queue, so a release of the left button or of
        // a key that is already waiting clears its repeater first.
        if (lButtonRepeater)
            lButtonRepeater->checkRepetition();
        if (rButtonRepeater)
            rButtonRepeater->checkRepetition();
        if (keyRepeater)
            keyRepeater->checkRepetition();
        // Zero means that the frame could not be presented. The loop does not return here but goes
        // on polling after asking for the end.
        if (frameTick() == 0)
            pushQuitEvent();
    }
}

// Brings mouse positions into the coordinates of the screens, then picks the service by event type
// and, for user events, by code. The result tells runEventLoop whether to return.
bool dispatchEvent(const SDL_Event* event)
{
    // The offsets come off after the scaling: a click at logical (120,90) with offsets 20 and 10
    // reaches its service as (100,80).
    const int offsetX = game::GameConfig::getScreenOffsetX();
    const int offsetY = game::GameConfig::getScreenOffsetY();
    // Mouse positions of a scaled window in logical screen pixels.
    SDL_Event scaled;
    // An event with window id 0 is taken to be in logical pixels already and is not converted. The
    // caller's event is const, so the conversion works on a copy, which must live as long as event
    // points to it.
    if ((event->type == SDL_MOUSEBUTTONDOWN || event->type == SDL_MOUSEBUTTONUP) && event->button.windowID != 0) {
        scaled = *event;
        gfx::windowToLogical(event->button.x, event->button.y, &scaled.button.x, &scaled.button.y);
        event = &scaled;
    } else if (event->type == SDL_MOUSEMOTION && event->motion.windowID != 0) {
        scaled = *event;
        gfx::windowToLogical(event->motion.x, event->motion.y, &scaled.motion.x, &scaled.motion.y);
        event = &scaled;
    }
    switch (event->type) {
    case SDL_WINDOWEVENT:
        switch (event->window.event) {
        case SDL_WINDOWEVENT_SIZE_CHANGED: gfx::updateScaling(); break;
        // Queued rather than done here, so the mode changes on a later pass through its own
        // service.
        case SDL_WINDOWEVENT_MAXIMIZED: pushUserEvent(UM_FULLSCREEN); break;
        case SDL_WINDOWEVENT_FOCUS_GAINED: eventServiceWMActivate(true); break;
        case SDL_WINDOWEVENT_FOCUS_LOST: eventServiceWMActivate(false); break;
        case SDL_WINDOWEVENT_EXPOSED: eventServicePaint(); break;
        default: break;
        }
        return false;
    // A request to close the window returns false: it only queues the outro, and the loop runs on
    // until UM_QUIT.
    case SDL_QUIT: eventServiceQuit(); return false;
    case SDL_KEYDOWN: eventServiceWMKeyDown(&event->key); return false;
    case SDL_KEYUP: eventServiceWMKeyUp(&event->key); return false;
    case SDL_TEXTINPUT: eventServiceTextInput(event->text.text); return false;
    case SDL_MOUSEBUTTONDOWN:
        if (event->button.button == SDL_BUTTON_LEFT)
            eventServiceWMLButtonDown(event->button.x - offsetX, event->button.y - offsetY);
        else if (event->button.button == SDL_BUTTON_RIGHT)
            eventServiceWMRButtonDown(event->button.x - offsetX, event->button.y - offsetY);
        return false;
    case SDL_MOUSEBUTTONUP:
        if (event->button.button == SDL_BUTTON_LEFT)
            eventServiceWMLButtonUp(event->button.x - offsetX, event->button.y - offsetY);
        else if (event->button.button == SDL_BUTTON_RIGHT)
            eventServiceWMRButtonUp(event->button.x - offsetX, event->button.y - offsetY);
        return false;
    case SDL_MOUSEMOTION: eventServiceWMMouseMove(event->motion.x - offsetX, event->motion.y - offsetY); return false;
    default: break;
    }
    // The whole user range of SDL is let in, and the code decides what the event means; unknown
    // codes are ignored.
    if (event->type >= SDL_USEREVENT && event->type <= 0xFFFF) {
        // data1 holds a number cast to a pointer, not an address to read: the value 1 with
        // UM_NEW_GAME becomes type 1. Services without an argument ignore it.
        int data = static_cast<int>(reinterpret_cast<intptr_t>(event->user.data1));
        switch (event->user.code) {
        case UM_INTRO_FINISHED: eventServiceUMIntroFinished(); break;
        case UM_QUIT: eventServiceUMQuit(); return true;
        case UM_CHECK_STATE: eventServiceUMCheckState(); break;
        case UM_NEW_GAME: eventServiceUMNewGame(data); break;
        case UM_STOP_GAME: eventServiceUMStopGame(); break;
        case UM_OUTRO: eventServiceUMOutro(); break;
        case UM_TOGGLE_FULLSCREEN: eventServiceUMToggleFullscreen(); break;
        case UM_SWITCH_SCREEN_MODE: eventServiceUMSwitchScreenMode(data); break;
        case UM_SET_RESOLUTION: eventServiceUMSetResolution(data); break;
        case UM_FULLSCREEN: eventServiceUMFullscreen(); break;
        default: break;
        }
    }
    return false;
}

// ---- window services ------------------------------------------------------------------

int eventServicePaint()
{
    // The window's pixels may be gone: the next frame is drawn whole.
    gfx::invalidateFrame();
    // Before the first window there is nothing to present.
    if (!g_b_graphics_ready && g_b_sdlvideo_init)
        Repaint();
    return 1;
}

// Runs for both the gain and the loss of the focus. The release of a key or button held at that
// moment may go to another window, so the repeats and the pressed flags are dropped here instead
// of waiting for it.
int eventServiceWMActivate(bool active)
{
    if (lButtonRepeater)
        lButtonRepeater->clear();
    if (keyRepeater)
        keyRepeater->clear();
    eventServicePaint();
    EventObject::setLButtonDown(false);
    EventObject::setRButtonDown(false);
    rootLog().debug(active ? "WM_ACTIVATE" : "WM_DEACTIVATE");
    EventObject::dispatch([active](EventObject* o) { o->onActivate(active); });
    return 0;
}

int eventServiceQuit()
{
    // The outro is queued behind the events already waiting, so those are handled first.
    pushUserEvent(UM_OUTRO);
    return 0;
}

// ---- mouse services -------------------------------------------------------------------

int eventServiceWMLButtonDown(int x, int y)
{
    if (lButtonRepeater)
        lButtonRepeater->start();
    endSkippedIntro();
    EventObject::setLButtonDown(true);
    rootLog().debug(format("mouse left button down [%d,%d]", x, y));
    // The state changes before the objects hear of the click. A click that skips the intro is
    // still dispatched, but the start menus appear only when the end of the intro is handled.
    applySkipRule();
    EventObject::dispatch([x, y](EventObject* o) { o->onLButtonDown(x, y); });
    return 0;
}

int eventServiceWMLButtonDownRepetition(int x, int y)
{
    // Each repetition starts the repeater again for the next one, until a release or a change of
    // focus clears it.
    if (lButtonRepeater)
        lButtonRepeater->start();
    EventObject::setLButtonDown(true);
    rootLog().debug(format("mouse left button down repetition [%d,%d]", x, y));
    // Every object gets the first press, but only those that enabled repetition get the repeats.
    EventObject::dispatch([x, y](EventObject* o) {
        if (o->isLButtonRepetitionEnabled())
            o->onLButtonDownRepetition(x, y);
    });
    return 0;
}

int eventServiceWMLButtonUp(int x, int y)
{
    if (lButtonRepeater)
        lButtonRepeater->clear();
    EventObject::setLButtonDown(false);
    rootLog().debug(format("mouse left button up [%d,%d]", x, y));
    EventObject::dispatch([x, y](EventObject* o) { o->onLButtonUp(x, y); });
    return 0;
}

int eventServiceWMMouseMove(int x, int y)
{
    // Stored before the objects are told, so that code reading the position from an onMouseMove
    // handler gets the new one.
    lastMouseX = x;
    lastMouseY = y;
    setMousePosition(x, y);
    EventObject::dispatch([x, y](EventObject* o) { o->onMouseMove(x, y); });
    return 0;
}

int eventServiceWMRButtonDown(int x, int y)
{
    endSkippedIntro();
    EventObject::setRButtonDown(true);
    rootLog().debug(format("mouse right button down [%d,%d]", x, y));
    applySkipRule();
    EventObject::dispatch([x, y](EventObject* o) { o->onRButtonDown(x, y); });
    return 0;
}

int eventServiceWMRButtonDownRepetition(int x, int y)
{
    if (rButtonRepeater)
        rButtonRepeater->start();
    EventObject::setRButtonDown(true);
    rootLog().debug(format("mouse right button down repetition [%d,%d]", x, y));
    EventObject::dispatch([x, y](EventObject* o) {
        if (o->isRButtonRepetitionEnabled())
            o->onRButtonDownRepetition(x, y);
    });
    return 0;
}

int eventServiceWMRButtonUp(int x, int y)
{
    EventObject::setRButtonDown(false);
    rootLog().debug(format("mouse right button up [%d,%d]", x, y));
    EventObject::dispatch([x, y](EventObject* o) { o->onRButtonUp(x, y); });
    return 0;
}

int eventServiceWMWheelUp(int x, int y)
{
    EventObject::dispatch([x, y](EventObject* o) { o->onWheelUp(x, y); });
    return 0;
}

int eventServiceWMWheelDown(int x, int y)
{
    EventObject::dispatch([x, y](EventObject* o) { o->onWheelDown(x, y); });
    return 0;
}

// ---- keys -------------------------------------------------------------------------------

int eventServiceWMKeyDown(const SDL_KeyboardEvent* key)
{
    endSkippedIntro();
    if (keyRepeater) {
        // The key is set before the start, so the repeater does not begin with the key pressed
        // before.
        keyRepeater->setKey(key);
        keyRepeater->start();
    }
    EventObject::dispatch([key](EventObject* o) { o->onKeyDown(key); });
    const SDL_Keysym& sym = key->keysym;
    // Combinations with Alt end here, after the dispatch: Alt+Return toggles the window mode
    // without also counting as a Return that skips the intro or outro.
    if (sym.mod & KMOD_ALT) {
        // SDL's own key repeat would rebuild the window once per repeat.
        if (sym.sym == SDLK_RETURN && !key->repeat)
            eventServiceUMToggleFullscreen();
        else if (sym.sym == SDLK_F4)
            pushQuitEvent();
        return 0;
    }
    if (sym.sym == SDLK_F3) {
        showFPS = !showFPS;
        // drawFPS does not run while the display is off. With the old period start, 31 frames over
        // 60000 ms would give 31 * 1000 / 60000 = 0 as the first value, so counter and period
        // begin anew.
        if (showFPS) {
            fpsFrameCount = 0;
            fpsPeriodStart = timeGetTime();
        }
    } else if (sym.sym == SDLK_SPACE || sym.sym == SDLK_RETURN || sym.sym == SDLK_ESCAPE) {
        applySkipRule();
    }
    return 0;
}

int eventServiceWMKeyUp(const SDL_KeyboardEvent* /*key*/)
{
    // Any release stops the repetition, even when another key is still held.
    if (keyRepeater)
        keyRepeater->clear();
    return 0;
}

int eventServiceTextInput(const char* text)
{
    EventObject::dispatch([text](EventObject* o) { o->onTextInput(text); });
    return 0;
}

// ---- user events -------------------------------------------------------------------------

int eventServiceUMCheckState()
{
    // Reached through UM_CHECK_STATE and, during the outro, straight from frameTick after each
    // drawn frame. The exchange lets only the call that changes the state post the event, so
    // repeated checks do no harm.
    int state = applicationState.load();
    if (state == APP_STATE_INTRO && animationFinished(0)) {
        int expected = APP_STATE_INTRO;
        if (applicationState.compare_exchange_strong(expected, APP_STATE_INTRO_FINISHED))
            pushUserEvent(UM_INTRO_FINISHED);
    } else if (state == APP_STATE_OUTRO && animationFinished(1)) {
        int expected = APP_STATE_OUTRO;
        if (applicationState.compare_exchange_strong(expected, APP_STATE_EXITING))
            pushUserEvent(UM_QUIT);
    }
    return 0;
}

int eventServiceUMIntroFinished()
{
    // The end of the intro can arrive twice, once directly from endSkippedIntro and once from the
    // queue. Without this test the second would show the start menus and start the default game
    // again.
    if (applicationState.load() == APP_STATE_RUNNING)
        return 0;
    applicationState = APP_STATE_RUNNING;
    onIntroFinished();
    return 0;
}

void onIntroFinished()
{
    // Clears the last picture of the intro from the screen before its menu items go.
    RenderClear();
    Flip();
    // The intro is not shown again: its file, frame and texture go now.
    if (currentMenu) {
        currentMenu->setVisible(false);
        currentMenu->getMenuInfo()->deleteMenuItems();
    }
    graphics::GraphicMainMenu::showStartMenus();
    if (graphicCursor)
        graphicCursor->setVisible(true);
    // The game starts before the notices are posted, so a message about a failed start comes ahead
    // of them.
    startDefaultGame();
    String damaged = game::GameConfig::getDamagedEnginesMessage();
    if (!damaged.empty())
        graphics::GraphicSysCom::postMessage(damaged, 1);
    for (const String& refused : game::GameConfig::getRefusedStartPlayerMessages())
        graphics::GraphicSysCom::postMessage(refused, 1);
    for (const String& notice : takeStartupNotices())
        graphics::GraphicSysCom::postMessage(notice, 1);
}

// Nothing is left to do: dispatchEvent returns true for this event, and that ends the loop.
int eventServiceUMQuit() { return 0; }

int eventServiceUMNewGame(int type)
{
    rootLog().debug(format("eventServiceUMNewGame(INT type), type: %d, start", type));
    // Type 0 starts a fresh default game; any other value loads the save named by GameConfig.
    if (type == 0) {
        stopGomokuGame();
        startDefaultGame();
    } else {
        // The save is read before the running game is stopped: one that cannot
        // be played leaves that game going.
        ot::RefPtr<game::Game> loaded = loadSavedGame(game::GameConfig::getSaveFileName());
        // When it is null, loadSavedGame has already posted the reason. Otherwise the running game
        // must be stopped first, because a start is refused while the current referee is not
        // stopped.
        if (loaded) {
            stopGomokuGame();
            startSavedGame(loaded);
        }
    }
    rootLog().debug(format("eventServiceUMNewGame(INT type), type: %d, end", type));
    return 0;
}

int eventServiceUMStopGame()
{
    stopGomokuGame();
    return 0;
}

int eventServiceUMOutro()
{
    // The game goes first, which can hold the main thread for up to the stop timeout.
    stopGomokuGame();
    HideAllMenus();
    if (graphicCursor) {
        graphicCursor->setType(0);
        graphicCursor->setVisible(false);
    }
    if (currentMenu) {
        ot::RefPtr<graphics::AnimationInfo> outro =
            new graphics::FlicAnimationInfo("gfx/others/outro.flc", 1, 800, 600);
        auto* item = new graphics::GraphicMenuItemAnimation(0, 0, 800, 600, 0, 1, true, nullptr, outro,
                                                            ot::RefPtr<graphics::AnimationInfo>());
        // The current menu is used again as the stage of the outro: its old items go, so that the
        // animation is the only one left, and it is made visible again after HideAllMenus.
        currentMenu->getMenuInfo()->deleteMenuItems();
        currentMenu->getMenuInfo()->addMenuItem(item);
        currentMenu->setVisible(true);
    }
    // Set last: the finish check looks for the outro's item only in this state, and by now the
    // item is in the menu.
    applicationState = APP_STATE_OUTRO;
    return 0;
}

int eventServiceUMToggleFullscreen()
{
    // A request that arrives during the intro or the outro is dropped, not kept for later. The
    // three services below follow the same rule.
    if (applicationState.load() == APP_STATE_RUNNING)
        toggleFullScreen();
    return 0;
}

int eventServiceUMSwitchScreenMode(int dResolution)
{
    if (applicationState.load() == APP_STATE_RUNNING)
        switchScreenMode(dResolution);
    return 0;
}

int eventServiceUMSetResolution(int dResolution)
{
    if (applicationState.load() == APP_STATE_RUNNING)
        setFullScreenResolution(dResolution);
    return 0;
}

int eventServiceUMFullscreen()
{
    // A maximized window ends up here through UM_FULLSCREEN.
    if (applicationState.load() == APP_STATE_RUNNING)
        goFullScreen();
    return 0;
}
