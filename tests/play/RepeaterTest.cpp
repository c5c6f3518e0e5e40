#include "RepeatWMButtonDown.h"
#include "RepeatWMKeyDown.h"
#include "RecordingTarget.h"
#include "vorlane.h"
#include "win32/win32.h"

#include <gtest/gtest.h>

#include <vector>

namespace {

// The repeaters of the program on a clock moved by hand.
class RepeaterTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        win32::setFakeTime(1000);
        // Past the intro: a press there ends it and shows the screens.
        applicationState = APP_STATE_RUNNING;
        lButtonRepeater = new RepeatWMButtonDown(true, 300, 150, eventServiceWMLButtonDownRepetition);
        rButtonRepeater = new RepeatWMButtonDown(false, 300, 150, eventServiceWMRButtonDownRepetition);
        keyRepeater = new RepeatWMKeyDown(600, 150, eventServiceWMKeyDown);
        lastMouseX = 40;
        lastMouseY = 50;
    }
    void TearDown() override
    {
        lButtonRepeater = nullptr;
        rButtonRepeater = nullptr;
        keyRepeater = nullptr;
        win32::resetTime();
        applicationState = APP_STATE_INTRO;
    }

    // Runs the idle checks of the event loop every 10 ms for dMillis and
    // returns the times (since the start) at which the target got a call
    // starting with prefix.
    std::vector<int> run(int dMillis, const char* prefix)
    {
        std::vector<int> times;
        for (int t = 10; t <= dMillis; t += 10) {
            win32::advanceFakeTime(10);
            int before = target.count(prefix);
            lButtonRepeater->checkRepetition();
            rButtonRepeater->checkRepetition();
            keyRepeater->checkRepetition();
            if (target.count(prefix) != before)
                times.push_back(t);
        }
        return times;
    }

    static SDL_KeyboardEvent key(SDL_Keycode code)
    {
        SDL_KeyboardEvent e{};
        e.type = SDL_KEYDOWN;
        e.keysym.sym = code;
        return e;
    }

    RecordingTarget target;
};

TEST_F(RepeaterTest, HeldLeftButtonRepeatsAfterStartLimitThenEveryPeriod)
{
    eventServiceWMLButtonDown(10, 20);
    EXPECT_EQ(run(1000, "LRep"), (std::vector<int>{310, 470, 630, 790, 950}));
    // The repetition goes to the last motion's position, not the press's.
    EXPECT_EQ(target.calls.back(), "LRep 40,50");
}

TEST_F(RepeaterTest, ReleaseBeforeStartLimitRepeatsNothing)
{
    eventServiceWMLButtonDown(10, 20);
    run(290, "LRep");
    eventServiceWMLButtonUp(10, 20);
    EXPECT_TRUE(run(1000, "LRep").empty());
}

TEST_F(RepeaterTest, WorksAcrossClockZeroAndTheWrapAround)
{
    // Started exactly at clock 0 (a start time of 0 must not mean inactive)
    // and held across the 32-bit wrap.
    for (DWORD start : {0u, 0xFFFFFF00u}) {
        win32::setFakeTime(start);
        target.calls.clear();
        eventServiceWMLButtonDown(1, 1);
        EXPECT_EQ(run(500, "LRep"), (std::vector<int>{310, 470})) << "start " << start;
        eventServiceWMLButtonUp(1, 1);
    }
}

TEST_F(RepeaterTest, SecondKeyTakesOverAndAnyReleaseStopsRepetition)
{
    SDL_KeyboardEvent a = key(SDLK_a);
    SDL_KeyboardEvent b = key(SDLK_b);
    eventServiceWMKeyDown(&a);
    std::vector<int> first = run(700, "Key 97");
    EXPECT_EQ(first, (std::vector<int>{610}));
    // The count is not reset by a press, so the second key repeats after the
    // period, not the start limit.
    eventServiceWMKeyDown(&b);
    EXPECT_EQ(run(200, "Key 98"), (std::vector<int>{160}));
    eventServiceWMKeyUp(&a);
    EXPECT_TRUE(run(1000, "Key").empty());
}

TEST_F(RepeaterTest, ActivationStopsLeftButtonAndKeyRepetition)
{
    SDL_KeyboardEvent a = key(SDLK_a);
    eventServiceWMLButtonDown(5, 5);
    eventServiceWMKeyDown(&a);
    eventServiceWMActivate(false);
    EXPECT_TRUE(run(1500, "LRep").empty());
    EXPECT_EQ(target.count("Key"), 1);
    EXPECT_EQ(target.count("Deactivate"), 1);
}

} // namespace
