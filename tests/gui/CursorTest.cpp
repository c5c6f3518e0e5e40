/*
 * Drives a GraphicCursor through its public calls and checks the picture's position, the type, the
 * visibility and the shape that event targets choose. The cursor depends on globals that outlive a
 * test: the application state, the left button flag, the pointer probe and the graphicCursor
 * pointer. The fixture sets the first two before each test, saves the probe, and puts things back
 * afterwards. Each test then works on its own cursor on the stack.
 */
#include "GuiTestSupport.h"

#include "graphics/anim/Animation.h"
#include "graphics/toolkit/ClippingButton.h"
#include "graphics/toolkit/GraphicCursor.h"

#include <gtest/gtest.h>

namespace {

using graphics::GraphicCursor;
using namespace guitest;

class CursorTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        applicationState = APP_STATE_RUNNING;
        EventObject::setLButtonDown(false);
        savedProbe = GraphicCursor::pointerInsideWindow;
    }
    void TearDown() override
    {
        GraphicCursor::pointerInsideWindow = savedProbe;
        // A test may have left this pointing at its stack cursor, which is already destroyed when
        // TearDown runs.
        graphicCursor = nullptr;
        GraphicCursor::releaseAnimationInfos();
        applicationState = APP_STATE_INTRO;
    }
    std::function<int()> savedProbe;
};

TEST_F(CursorTest, PictureSitsAtThePositionMinusTheHotSpot)
{
    GraphicCursor cursor;
    EXPECT_EQ(1, cursor.getType());
    cursor.setPosition(100, 100);
    cursor.setType(6);
    ASSERT_NE(nullptr, cursor.getAnimation());
    // The position minus the hot spot of type 6, which is (14, 3): 100 - 14 = 86 and 100 - 3 = 97.
    EXPECT_EQ(86, cursor.getAnimation()->getX());
    EXPECT_EQ(97, cursor.getAnimation()->getY());
    cursor.setType(12);
    ASSERT_NE(nullptr, cursor.getAnimation());
    EXPECT_EQ(89, cursor.getAnimation()->getX());  // moved by (3, -7)
    EXPECT_EQ(90, cursor.getAnimation()->getY());
    struct Case {
        int type, dx, dy;
    } cases[] = {{0, 0, 0}, {5, 0, 0}, {11, 14, 3}, {13, 11, 10}, {14, 13, 16}};
    for (const Case& c : cases) {
        int dx, dy;
        GraphicCursor::getHotSpot(c.type, &dx, &dy);
        EXPECT_EQ(c.dx, dx) << c.type;
        EXPECT_EQ(c.dy, dy) << c.type;
    }
}

TEST_F(CursorTest, SameTypeKeepsTheAnimationAndBadTypesAreRefused)
{
    LogCapture log("graphic.GraphicCursor");
    GraphicCursor cursor;
    cursor.setType(7);
    graphics::Animation* a = cursor.getAnimation();
    cursor.setType(7);
    // Asking for the current type again must not build a new animation, so the pointer itself is
    // compared.
    EXPECT_EQ(a, cursor.getAnimation());
    cursor.setType(15);
    cursor.setType(-1);
    EXPECT_EQ(7, cursor.getType());
    EXPECT_EQ(a, cursor.getAnimation());
    EXPECT_TRUE(log.contains("unknown cursor type: 15"));
}

TEST_F(CursorTest, ShowingWaitsForTheRunningState)
{
    GraphicCursor cursor;
    for (int state : {APP_STATE_INTRO, APP_STATE_OUTRO}) {
        applicationState = state;
        cursor.setVisible(true);
        EXPECT_FALSE(cursor.isVisible()) << state;
    }
    applicationState = APP_STATE_RUNNING;
    cursor.setVisible(true);
    EXPECT_TRUE(cursor.isVisible());
    applicationState = APP_STATE_OUTRO;
    // The state holds back showing but not hiding.
    cursor.setVisible(false);
    EXPECT_FALSE(cursor.isVisible());
}

TEST_F(CursorTest, PointerOutsideTheWindowHidesTheCursorUntilItMovesBack)
{
    GraphicCursor cursor;
    cursor.setVisible(true);
    GraphicCursor::pointerInsideWindow = [] { return 0; };
    cursor.draw();
    EXPECT_FALSE(cursor.isVisible());
    // With -1 draw() leaves the visibility alone, so the mouse move is what brings the cursor
    // back.
    GraphicCursor::pointerInsideWindow = [] { return -1; };  // unknown: no test
    cursor.onMouseMove(400, 300);
    cursor.draw();
    EXPECT_TRUE(cursor.isVisible());
    EXPECT_EQ(400, cursor.getX());
}

TEST_F(CursorTest, EventTargetsPickThePointerShape)
{
    GraphicCursor cursor;
    // updateCursorIfOver() is given no cursor and reaches this one through the global.
    graphicCursor = &cursor;
    ClippingButton target(0, 0, 100, 100, false);
    struct Case {
        bool down, active;
        int type;
    } cases[] = {{true, true, 7}, {true, false, 11}, {false, true, 6}, {false, false, 8}};
    for (const Case& c : cases) {
        EventObject::setLButtonDown(c.down);
        target.updateCursorIfOver(50, 50, c.active);
        EXPECT_EQ(c.type, cursor.getType());
    }
    cursor.setType(1);
    // x = 150 lies outside the 100 pixel wide target, so the type set just before stays.
    target.updateCursorIfOver(150, 50, true);
    EXPECT_EQ(1, cursor.getType());
}

TEST_F(CursorTest, DeactivationHidesTheCursor)
{
    GraphicCursor cursor;
    cursor.setVisible(true);
    cursor.onActivate(false);
    EXPECT_FALSE(cursor.isVisible());
    cursor.onActivate(true);
    EXPECT_TRUE(cursor.isVisible());
}

} // namespace
