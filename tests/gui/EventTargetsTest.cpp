/*
 * Sends simulated mouse events to registered buttons and counts which handlers they trigger. The
 * helpers press, move, release, repeat and click, or a direct EventObject::dispatch, deliver an
 * event to the registered targets, and CountingButton records the outcome. The button flags and
 * the target vector are shared by the whole process, so the fixture clears the flags and each
 * button lives within its test. The last tests check the vector itself, including changes made to
 * it while an event is being delivered.
 */
#include "GuiTestSupport.h"

#include "game/Listener.h"
#include "graphics/toolkit/ClippingButton.h"

#include <gtest/gtest.h>

#include <memory>

namespace {

using namespace guitest;

// A registered button that counts its notices.
class CountingButton : public ClippingButton {
public:
    // The qualified call runs EventObject's own version of setActive(), so a counting button is
    // active from the start.
    CountingButton(int x, int y, int w, int h) : ClippingButton(x, y, w, h) { EventObject::setActive(true); }
    void onMouseClick(int, int) override { ++clicks; }
    void onRMouseClick(int, int) override { ++rclicks; }
    void onPressedOn(int, int) override { ++pressedOn; }
    void onPressedOff(int, int) override { ++pressedOff; }
    void onMouseOver(int, int) override { ++overs; }
    void onMouseOut(int, int) override { ++outs; }
    int clicks = 0, rclicks = 0, pressedOn = 0, pressedOff = 0, overs = 0, outs = 0;
};

class CountingListener : public game::Listener {
public:
    void notify() override { ++notified; }
    int notified = 0;
};

class EventTargetsTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        EventObject::setLButtonDown(false);
        EventObject::setRButtonDown(false);
    }
};

TEST_F(EventTargetsTest, RectangleExcludesRightAndBottomEdges)
{
    CountingButton b(10, 20, 30, 40);
    // The rectangle is half open: x runs from 10 to 39 and y from 20 to 59, because 10 + 30 = 40
    // and 20 + 40 = 60 are already outside.
    struct Case {
        int x, y;
        bool inside;
    } cases[] = {{10, 20, true}, {39, 59, true}, {40, 20, false}, {10, 60, false}, {9, 30, false}, {20, 19, false}};
    for (const Case& c : cases)
        EXPECT_EQ(c.inside, b.contains(c.x, c.y)) << c.x << "," << c.y;
    // With no width there is no x inside, so even the button's own corner is refused.
    CountingButton empty(0, 0, 0, 5);
    EXPECT_FALSE(empty.contains(0, 0));
}

TEST_F(EventTargetsTest, DragOutAndBackDecidesTheClick)
{
    CountingButton b(100, 100, 50, 50);
    press(110, 110);
    EXPECT_TRUE(b.isPressed());
    move(10, 10);  // held and outside: disarmed look, press still remembered
    EXPECT_FALSE(b.isPressed());
    release(10, 10);
    EXPECT_EQ(0, b.clicks);

    // The same drag, but back inside before the release, now counts. The total is 1 because the
    // first drag added nothing.
    press(110, 110);
    move(10, 10);
    move(120, 120);
    release(120, 120);
    EXPECT_EQ(1, b.clicks);
}

TEST_F(EventTargetsTest, PressOutsideThenReleaseInsideDependsOnReleaseMode)
{
    // A press that began outside clicks in neither mode. The modes differ in the look that
    // remains: pressed in mode 1, not pressed in mode 0.
    for (int mode : {1, 0}) {
        CountingButton b(100, 100, 50, 50);
        b.setReleaseMode(mode);
        press(10, 10);
        move(110, 110);
        release(110, 110);
        EXPECT_EQ(0, b.clicks) << "mode " << mode;
        EXPECT_EQ(mode == 1, b.isPressed()) << "mode " << mode;
    }
}

TEST_F(EventTargetsTest, EveryRepetitionInsideClicksOnceMore)
{
    CountingButton b(0, 0, 50, 50);
    press(5, 5);
    for (int i = 0; i < 4; ++i)
        repeat(5, 5);
    release(5, 5);
    // Four repetitions and the release make five clicks.
    EXPECT_EQ(5, b.clicks);

    b.setLButtonRepetitionEnabled(false);
    press(5, 5);
    repeat(5, 5);
    // With repetition off, repeat() adds nothing and the release adds one, so the count goes from
    // 5 to 6.
    release(5, 5);
    EXPECT_EQ(6, b.clicks);
}

TEST_F(EventTargetsTest, RightButtonClicksWithoutTouchingThePressedLook)
{
    CountingButton b(0, 0, 50, 50);
    EventObject::dispatch([](EventObject* o) { o->onRButtonDown(5, 5); });
    EventObject::dispatch([](EventObject* o) { o->onRButtonUp(6, 6); });
    EXPECT_EQ(1, b.rclicks);
    EXPECT_FALSE(b.isPressed());
    // This press is at x = 60, outside the button, so the release inside it must not count as a
    // click.
    EventObject::dispatch([](EventObject* o) { o->onRButtonDown(60, 5); });
    EventObject::dispatch([](EventObject* o) { o->onRButtonUp(6, 6); });
    EXPECT_EQ(1, b.rclicks);
}

TEST_F(EventTargetsTest, OverAndOutAreSentOnEveryMove)
{
    CountingButton b(0, 0, 50, 50);
    move(1, 1);
    move(2, 2);
    move(70, 70);
    move(71, 71);
    // Two moves inside and two outside give two notices of each kind; a notice on crossing the
    // edge alone would give one.
    EXPECT_EQ(2, b.overs);
    EXPECT_EQ(2, b.outs);
}

TEST_F(EventTargetsTest, BlockingOwnerFreezesTheTargetAndNotifiesOnRelease)
{
    CountingListener listener;
    CountingButton b(0, 0, 50, 50);
    int owner = 0;
    // The address of a plain int is enough, as the owner merely has to be non-null to block the
    // target.
    b.setBlockingOwner(&owner);
    EXPECT_FALSE(b.isActive());
    // The request is refused while the owner is set, yet the target is active once the owner is
    // gone.
    b.setActive(true);
    EXPECT_FALSE(b.isActive());
    // The difference from this reading is what counts, so earlier notices do not disturb the
    // check.
    const int before = listener.notified;
    b.setBlockingOwner(nullptr);
    EXPECT_TRUE(b.isActive());
    EXPECT_EQ(before + 1, listener.notified);
    b.setActive(true);
    EXPECT_EQ(before + 1, listener.notified);  // no change, no notice
}

TEST_F(EventTargetsTest, InactiveTargetChangesPressedFlagSilently)
{
    CountingButton b(0, 0, 50, 50);
    b.setActive(false);
    b.setPressed(true);
    b.setPressed(false);
    EXPECT_EQ(0, b.pressedOn + b.pressedOff);
    b.setActive(true);
    b.setPressed(true);
    EXPECT_EQ(1, b.pressedOn);
}

TEST_F(EventTargetsTest, DeactivationResetsAndSendsOut)
{
    CountingButton b(0, 0, 50, 50);
    press(5, 5);
    // No mouse move is sent here, so the single out notice comes from the deactivation.
    EventObject::dispatch([](EventObject* o) { o->onActivate(false); });
    EXPECT_FALSE(b.isPressed());
    EXPECT_FALSE(b.isLButtonPressedInside());
    EXPECT_EQ(1, b.outs);
}

TEST_F(EventTargetsTest, RegistrationFollowsLifetime)
{
    // A reference to the live vector, so the later size checks see each registration and removal.
    auto& v = EventObject::getEventObjectVector();
    const std::size_t before = v.size();
    {
        CountingButton registered(0, 0, 1, 1);
        ClippingButton unregistered(0, 0, 1, 1, false);
        EXPECT_EQ(before + 1, v.size());
        EXPECT_EQ(&registered, v.back());
    }
    EXPECT_EQ(before, v.size());
}

// A handler that destroys a later target and creates a new one: the walk
// stays valid, the destroyed target hears nothing more, the new one waits for
// the next event.
TEST_F(EventTargetsTest, DispatchSurvivesTargetsCreatedAndDestroyedByHandlers)
{
    class Killer : public CountingButton {
    public:
        Killer() : CountingButton(0, 0, 100, 100) {}
        // Runs in the middle of the dispatch walk. The victim was registered after the killer and
        // so lies ahead in the walk when it is destroyed, while the new button joins the vector
        // during the same event.
        void onMouseClick(int x, int y) override
        {
            CountingButton::onMouseClick(x, y);
            victim.reset();
            born.reset(new CountingButton(0, 0, 100, 100));
        }
        std::unique_ptr<CountingButton> victim;
        std::unique_ptr<CountingButton> born;
    };
    Killer killer;
    killer.victim.reset(new CountingButton(0, 0, 100, 100));
    // Taken with killer and victim registered. One target leaves and one joins, so the size must
    // be the same afterwards.
    const std::size_t size = EventObject::getEventObjectVector().size();
    click(5, 5);
    EXPECT_EQ(1, killer.clicks);
    ASSERT_TRUE(killer.born);
    EXPECT_EQ(0, killer.born->clicks);
    EXPECT_EQ(size, EventObject::getEventObjectVector().size());
    // Entries of destroyed targets must be gone once the dispatch is over, not left behind as
    // null.
    for (EventObject* o : EventObject::getEventObjectVector())
        EXPECT_NE(nullptr, o);
}

} // namespace
