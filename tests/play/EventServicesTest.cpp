/*
 * Feeds SDL events to the dispatcher and checks what comes out: the application state, the user
 * events posted in turn, and the calls that reach a recording input target. A test builds or
 * pushes an event, passes it to dispatchEvent, whose result tells whether the main loop should
 * end, and then drains the queue. The last two tests leave the queue aside and run frames on a
 * fake clock, one for the frame rate display and one for a timed game with a live referee thread.
 * State, menu, clock and recorders are global, so the fixture or the test itself resets them.
 */
#include "RecordingTarget.h"
#include "WaitFor.h"
#include "engines/AbstractEngine.h"
#include "game/Game.h"
#include "game/GameConfig.h"
#include "game/GameEngineInfo.h"
#include "game/GameInfo.h"
#include "game/Referee.h"
#include "game/RefereeScreenCommand.h"
#include "gfx.h"
#include "graphics/board/GraphicBoard.h"
#include "graphics/faces/Face.h"
#include "graphics/faces/FlicAnimationInfo.h"
#include "graphics/screens/GraphicChat.h"
#include "graphics/screens/GraphicExtensionMenu.h"
#include "graphics/screens/GraphicHallOfFame.h"
#include "graphics/screens/GraphicSelectorMoves.h"
#include "graphics/screens/GraphicSelectorReplayMenu.h"
#include "graphics/screens/ScreenTable.h"
#include "graphics/toolkit/GraphicMenuImpl.h"
#include "graphics/toolkit/GraphicMenuInfo.h"
#include "graphics/toolkit/GraphicMenuItemAnimation.h"
#include "graphics/toolkit/GraphicSysCom.h"
#include "ot/Thread.h"
#include "vorlane.h"
#include "win32/win32.h"

#include <gtest/gtest.h>

#include <atomic>
#include <vector>

namespace {

// The event services and user events, headless: SDL runs only its event
// queue, and the services' effects are read from the queue, the state and a
// recording input target.
class EventServicesTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        // Only the event subsystem is started, so no window or display is needed. A failure here
        // skips the test body.
        ASSERT_EQ(SDL_Init(SDL_INIT_EVENTS), 0);
        // Drops whatever the start itself has queued, so the first event a test polls is its own.
        SDL_FlushEvents(SDL_FIRSTEVENT, SDL_LASTEVENT);
        applicationState = APP_STATE_INTRO;
        target = new RecordingTarget();
    }
    void TearDown() override
    {
        // TearDown runs even when the assertion in SetUp failed; the pointer is then still null
        // and deleting it does nothing.
        delete target;
        currentMenu = nullptr;
        // The setting outlives the fixture, and a later test would otherwise have its mouse
        // positions shifted.
        game::GameConfig::setFullscreen(false);
        applicationState = APP_STATE_INTRO;
        SDL_Quit();
    }

    // Takes the user events out of the queue and returns their codes in order, leaving events of
    // other types where they are. Since it removes what it reads, a second call shows only what
    // was posted in between.
    std::vector<int> userCodes()
    {
        std::vector<int> codes;
        SDL_Event e;
        while (SDL_PeepEvents(&e, 1, SDL_GETEVENT, SDL_USEREVENT, SDL_USEREVENT) == 1)
            codes.push_back(e.user.code);
        return codes;
    }

    static SDL_Event button(Uint32 type, Uint8 which, int x, int y)
    {
        SDL_Event e{};
        e.type = type;
        e.button.button = which;
        e.button.x = x;
        e.button.y = y;
        return e;
    }

    static SDL_Event keyDown(SDL_Keycode code, Uint16 mod = KMOD_NONE)
    {
        SDL_Event e{};
        e.type = SDL_KEYDOWN;
        e.key.keysym.sym = code;
        e.key.keysym.mod = mod;
        return e;
    }

    RecordingTarget* target = nullptr;
};

// One row of the skip rule: the state before, the input, then the state and the posted user events
// expected after it. An empty list means that nothing may be posted.
struct Skip {
    const char* name;
    int state;
    SDL_Event event;
    int stateAfter;
    std::vector<int> posted;
};

// GoogleTest finds this by argument-dependent lookup, so it must stay in the namespace of Skip.
// Without it a failing row would be shown as raw bytes.
void PrintTo(const Skip& s, std::ostream* os)
{
    *os << s.name;
}

class SkipRuleTest : public EventServicesTest, public ::testing::WithParamInterface<Skip> {};

TEST_P(SkipRuleTest, ClicksAndKeysEndTheIntroAndTheOutro)
{
    const Skip& c = GetParam();
    applicationState = c.state;
    // The dispatcher takes a pointer to a modifiable event, while the parameter is const and
    // shared.
    SDL_Event e = c.event;
    EXPECT_FALSE(dispatchEvent(&e));
    EXPECT_EQ(applicationState.load(), c.stateAfter);
    EXPECT_EQ(userCodes(), c.posted);
}

// The rows below are built outside the fixture, where its protected helpers cannot be reached,
// hence these free functions.
SDL_Event makeButton(Uint8 which)
{
    SDL_Event e{};
    e.type = SDL_MOUSEBUTTONDOWN;
    e.button.button = which;
    return e;
}

SDL_Event makeKey(SDL_Keycode code)
{
    SDL_Event e{};
    e.type = SDL_KEYDOWN;
    e.key.keysym.sym = code;
    return e;
}

// The left and right buttons, space and escape skip; the middle button does not, and a click in
// the running game posts nothing. Ending the intro and ending the outro differ in both the new
// state and the event posted. The lambda makes each row's name part of the test name, so names
// must be unique and hold only letters, digits and underscores.
INSTANTIATE_TEST_SUITE_P(
    Inputs, SkipRuleTest,
    ::testing::Values(
        Skip{"leftClickInIntro", APP_STATE_INTRO, makeButton(SDL_BUTTON_LEFT), APP_STATE_INTRO_FINISHED, {UM_INTRO_FINISHED}},
        Skip{"spaceInIntro", APP_STATE_INTRO, makeKey(SDLK_SPACE), APP_STATE_INTRO_FINISHED, {UM_INTRO_FINISHED}},
        Skip{"rightClickInOutro", APP_STATE_OUTRO, makeButton(SDL_BUTTON_RIGHT), APP_STATE_EXITING, {UM_QUIT}},
        Skip{"escapeInOutro", APP_STATE_OUTRO, makeKey(SDLK_ESCAPE), APP_STATE_EXITING, {UM_QUIT}},
        Skip{"middleClickInIntro", APP_STATE_INTRO, makeButton(SDL_BUTTON_MIDDLE), APP_STATE_INTRO, {}},
        Skip{"clickWhileRunning", APP_STATE_RUNNING, makeButton(SDL_BUTTON_LEFT), APP_STATE_RUNNING, {}}),
    [](const ::testing::TestParamInfo<Skip>& i) { return std::string(i.param.name); });

TEST_F(EventServicesTest, WheelAndMiddleButtonReachNoTarget)
{
    // In this state a left button press does reach the target, as the next test shows, so an empty
    // call list here is due to the kind of input.
    applicationState = APP_STATE_RUNNING;
    SDL_Event wheel{};
    wheel.type = SDL_MOUSEWHEEL;
    wheel.wheel.y = 1;
    SDL_Event middleDown = button(SDL_MOUSEBUTTONDOWN, SDL_BUTTON_MIDDLE, 10, 10);
    SDL_Event middleUp = button(SDL_MOUSEBUTTONUP, SDL_BUTTON_MIDDLE, 10, 10);
    for (SDL_Event* e : {&wheel, &middleDown, &middleUp})
        EXPECT_FALSE(dispatchEvent(e));
    EXPECT_TRUE(target->calls.empty());
}

TEST_F(EventServicesTest, MousePositionsAreLogicalInFullScreen)
{
    applicationState = APP_STATE_RUNNING;
    game::GameConfig::setFullscreenResolution(2);  // 1024 x 768
    game::GameConfig::setFullscreen(true);
    // The 800 x 600 picture is centred on the screen: (1024 - 800) / 2 = 112 and (768 - 600) / 2 =
    // 84 are the margins. A press at 117, 90 must therefore arrive as 5, 6.
    SDL_Event down = button(SDL_MOUSEBUTTONDOWN, SDL_BUTTON_LEFT, 112 + 5, 84 + 6);
    SDL_Event motion{};
    motion.type = SDL_MOUSEMOTION;
    motion.motion.x = 112 + 700;
    motion.motion.y = 84 + 500;
    dispatchEvent(&down);
    dispatchEvent(&motion);
    EXPECT_EQ(target->calls, (std::vector<std::string>{"LDown 5,6", "Move 700,500"}));
    // The remembered position is logical as well: 700, not the 812 carried by the motion event.
    EXPECT_EQ(lastMouseX, 700);
    EXPECT_EQ(lastMouseY, 500);
}

TEST_F(EventServicesTest, OnlyTheQuitEventEndsTheLoopAndAQuitStartsTheOutro)
{
    // The queue keeps its order, so the first poll gets this user event, for which the dispatcher
    // returns true and the loop would end. The second gets SDL's own quit, after which the loop
    // has to go on so that the outro can play.
    pushUserEvent(UM_QUIT);
    pushQuitEvent();
    SDL_Event e;
    ASSERT_EQ(SDL_PollEvent(&e), 1);
    EXPECT_TRUE(dispatchEvent(&e));
    ASSERT_EQ(SDL_PollEvent(&e), 1);
    EXPECT_FALSE(dispatchEvent(&e));
    // SDL's quit becomes the outro request.
    EXPECT_EQ(userCodes(), (std::vector<int>{UM_OUTRO}));
}

TEST_F(EventServicesTest, UserEventsCarryTheirData)
{
    pushUserEvent(UM_SET_RESOLUTION, 7);
    pushUserEvent(UM_OUTRO);
    SDL_Event e;
    ASSERT_EQ(SDL_PollEvent(&e), 1);
    EXPECT_EQ(e.type, static_cast<Uint32>(SDL_USEREVENT));
    EXPECT_EQ(e.user.code, UM_SET_RESOLUTION);
    // The number travels inside the pointer-sized data field and is cast back, never dereferenced.
    // An event pushed without a number carries -1.
    EXPECT_EQ(reinterpret_cast<intptr_t>(e.user.data1), 7);
    ASSERT_EQ(SDL_PollEvent(&e), 1);
    EXPECT_EQ(reinterpret_cast<intptr_t>(e.user.data1), -1);
}

TEST_F(EventServicesTest, StateCheckEndsAnIntroThatHasPlayedOrCannotPlay)
{
    // The main thread, not the timer, looks at the intro item: here its file
    // is missing, which counts as played.
    currentMenu = new graphics::GraphicMenuImpl(-1);
    currentMenu->getMenuInfo()->addMenuItem(new graphics::GraphicMenuItemAnimation(
        0, 0, 800, 600, 0, 0, true, nullptr, new graphics::FlicAnimationInfo("no/such/intro.flc", 1, 800, 600),
        ot::RefPtr<graphics::AnimationInfo>()));
    // The check acts only during the intro, the state that SetUp has left.
    pushUserEvent(UM_CHECK_STATE);
    SDL_Event e;
    ASSERT_EQ(SDL_PollEvent(&e), 1);
    dispatchEvent(&e);
    EXPECT_EQ(applicationState.load(), APP_STATE_INTRO_FINISHED);
    EXPECT_EQ(userCodes(), (std::vector<int>{UM_INTRO_FINISHED}));
    // In any other state the check changes nothing.
    applicationState = APP_STATE_RUNNING;
    eventServiceUMCheckState();
    EXPECT_EQ(applicationState.load(), APP_STATE_RUNNING);
    // The queue was emptied by the earlier userCodes call, so any code found here would come from
    // the second check.
    EXPECT_TRUE(userCodes().empty());
}

TEST_F(EventServicesTest, F3SwitchesTheFrameRateAndAltF4Quits)
{
    applicationState = APP_STATE_RUNNING;
    showFPS = false;
    SDL_Event f3 = keyDown(SDLK_F3);
    dispatchEvent(&f3);
    EXPECT_TRUE(showFPS);
    dispatchEvent(&f3);
    EXPECT_FALSE(showFPS);
    SDL_Event altF4 = keyDown(SDLK_F4, KMOD_LALT);
    dispatchEvent(&altF4);
    SDL_Event e;
    // Alt+F4 only queues SDL's quit, which then takes the same way through the outro as any other
    // quit event. That it is the first event polled also shows that F3 queued nothing.
    ASSERT_EQ(SDL_PollEvent(&e), 1);
    EXPECT_EQ(e.type, static_cast<Uint32>(SDL_QUIT));
}

TEST_F(EventServicesTest, FrameRateShowsAfterTheFirstSecond)
{
    std::vector<gfx::BltRecord> blits;
    // The recorder points to a local vector, so it has to be removed before the test returns.
    gfx::setBltRecorder(&blits);
    win32::setFakeTime(5000);
    // The period starts at the fake clock's present time; with an older start the first frame
    // could already close it.
    fpsPeriodStart = 5000;
    fpsFrameCount = 0;
    fpsValue = 0;
    // Stays -1 if nothing is drawn within 30 frames, which fails the comparison below instead of
    // looping on.
    int firstShown = -1;
    for (int frame = 1; frame <= 30 && firstShown < 0; ++frame) {
        win32::advanceFakeTime(50);
        drawFPS();
        if (!blits.empty())
            firstShown = frame;
    }
    // 21 frames in 1050 ms: the first period of more than a second.
    EXPECT_EQ(firstShown, 21);
    // 21 frames in 1050 ms make 20 a second. After 20 frames exactly 1000 ms have passed, which is
    // not yet more than a second.
    EXPECT_EQ(fpsValue, 20u);
    for (const auto& b : blits)
        EXPECT_TRUE(b.deferred);
    gfx::setBltRecorder(nullptr);
    win32::resetTime();
}

// ---- the frame's clock check ----------------------------------------------------------

class WaitingEngine : public engines::AbstractEngine {
public:
    WaitingEngine() : AbstractEngine(0, 1) {}
    // Keeps the referee thread inside the move until the engine is told to stop, so the side to
    // move cannot change while the test works the clock.
    int move(const char*, char, long) override
    {
        thinking = true;
        while (!isStopped())
            ot::Thread::sleep(2);
        return 0;
    }
    void moveBack() override {}
    const char* getType() override { return "WaitingEngine"; }
    bool isPauseSupported() override { return false; }
    std::atomic<bool> thinking{false};
};

// Plays the same overrun twice, first with the game running and then with it paused. Each pass has
// its own game, referee and engines, while the fake clock simply runs on from the first pass to
// the second.
TEST_F(EventServicesTest, TimedGameEndsInTheFrameWhenTheSideToMoveRunsOutOfTime)
{
    std::vector<ot::RefPtr<game::RefereeScreenCommand>> executed;
    game::RefereeScreenCommand::setExecutionRecorder(&executed);
    std::vector<gfx::BltRecord> blits;
    gfx::setBltRecorder(&blits);
    win32::setFakeTime(100000);
    for (bool paused : {false, true}) {
        // Kept as a plain pointer to watch its flag; it is used only while the game that was given
        // the engine is still held.
        WaitingEngine* x = new WaitingEngine();
        ot::RefPtr<game::Game> g = new game::Game(
            x, new game::GameEngineInfo(40, 1, "A", "", ot::RefPtr<graphics::Face>()),
            new WaitingEngine(), new game::GameEngineInfo(41, 1, "B", "", ot::RefPtr<graphics::Face>()));
        g->setGameInfo(new game::GameInfo(2, "TIME GAME 10S", "", 10000, "", false));
        g->setStartSquare('X');
        g->setPlayingSquare('X');
        ot::RefPtr<game::Referee> referee = new game::Referee(g);
        // The frame function takes no arguments, so the referee has to be installed as the current
        // one before a frame is run.
        game::Referee::setInstance(referee);
        referee->start(false);
        // Once X thinks, the referee thread writes no status until the move returns.
        testutil::waitFor([&] { return x->thinking.load(); });
        if (paused)
            g->forceStatus(game::GAME_STATUS_PAUSED);
        // No time has passed on the fake clock yet, so this frame must leave the status alone. It
        // shows that the change after the next frame comes from the clock.
        updateGameAndScreens();
        EXPECT_EQ(g->getStatus(), paused ? game::GAME_STATUS_PAUSED : game::GAME_STATUS_RUNNING);
        // One millisecond more than the 10000 the game allows.
        win32::advanceFakeTime(10001);
        updateGameAndScreens();
        if (paused) {
            // A paused game is not ended by the clock.
            EXPECT_EQ(g->getStatus(), game::GAME_STATUS_PAUSED);
            EXPECT_FALSE(referee->isStopped());
        } else {
            EXPECT_EQ(g->getStatus(), game::GAME_STATUS_FINISHED_ON_TIME);
            // X was to move, so its overrun gives the game to the other side.
            EXPECT_EQ(g->getWinnerSquare(), 'O');
            EXPECT_TRUE(referee->isStopped());
        }
        // In the paused pass this is what ends the waiting engine's move; in the other the referee
        // is stopped already and only its thread has to finish. Either way the thread should be
        // done before the game and its engines are let go.
        EXPECT_TRUE(referee->stopWithin(5000));
        game::Referee::releaseInstance();
    }
    // The frame reaches every screen through its singleton; drop them all.
    graphics::releaseScreens(graphics::ReleasePhase::WITH_SCREENS);
    // The LAST phase has to follow the release of the screens themselves.
    graphics::releaseScreens(graphics::ReleasePhase::LAST);
    // Both recorders point to vectors of this test and would dangle after it.
    game::RefereeScreenCommand::setExecutionRecorder(nullptr);
    gfx::setBltRecorder(nullptr);
    win32::resetTime();
}

} // namespace
