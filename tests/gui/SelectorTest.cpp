/*
 * Drives a scrolling list with simulated mouse input and direct calls, then checks the rows in
 * view, the thumb position and the arrow states. The scrolling tests fill a selector and show it
 * before any input arrives. The top index ties the checks together: arrows, wheel, track clicks,
 * thumb drops, selection and removal all change it, and it decides which rows are visible. Its
 * largest value is the row count minus the rows in view.
 */
#include "GuiTestSupport.h"

#include "graphics/toolkit/GraphicMenuInfo.h"
#include "graphics/toolkit/GraphicMenuItemButton.h"
#include "graphics/toolkit/GraphicSelector.h"

#include <gtest/gtest.h>

namespace {

using namespace guitest;
using graphics::GraphicMenuItem;
using graphics::GraphicSelector;

class SelectorTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        graphics::GraphicMenuItemButton::initAnimationInfos();
        // The button state is static, so a press left over from one test would otherwise reach the
        // next.
        EventObject::setLButtonDown(false);
        lastMouseX = lastMouseY = -1;
    }
    // A selector local to a test body is destroyed before this runs, so its buttons are gone when
    // the animation infos are released.
    void TearDown() override { graphics::GraphicMenuItemButton::releaseAnimationInfos(); }

    // The common list kind: 34 rows of 11 pixels from y 96, track 38 to 383.
    static void fill(GraphicSelector& s, int count)
    {
        for (int k = 0; k < count; ++k) {
            // Row k gets the id 4 + k; removeItem takes this id, while row() and setSelected take
            // the index.
            auto* row = new graphics::GraphicMenuItemButton(611, 0, "ROW", 13, 4 + k, true, &s);
            row->setToggleMode(1);
            row->setEventGroupId(1);
            s.getSelectorMenuInfo()->addMenuItem(row);
        }
        // The rows went straight into the menu info, so positions and arrow states are brought up
        // to date here.
        s.layoutItems(s.getTopIndex());
        s.updateScrollButtons();
    }

    static GraphicMenuItem* row(GraphicSelector& s, int k) { return *(s.getSelectorMenuInfo()->begin() + k); }
};

TEST_F(SelectorTest, GeometryOfTheCommonKind)
{
    GraphicSelector s(34, 96, 11, 38, 383);
    EXPECT_EQ(79, s.getUpButton()->getPosY());
    EXPECT_EQ(424, s.getDownButton()->getPosY());
    EXPECT_EQ(126, s.getThumbMinY());
    EXPECT_EQ(400, s.getThumbMaxY());
    EXPECT_EQ(295, s.getTrack()->getPosHeight());
    EXPECT_EQ(81, s.getRotorUp().y);
    EXPECT_EQ(444, s.getRotorDown().y);
    EXPECT_EQ(5, s.getMenuId());
}

TEST_F(SelectorTest, ShortListDisablesBothArrows)
{
    GraphicSelector s(34, 96, 11, 38, 383);
    fill(s, 34);
    s.setVisible(true);
    EXPECT_EQ(3, s.getUpButton()->getState());
    EXPECT_EQ(3, s.getDownButton()->getState());
    // 34 rows exactly fill the view, so 0 is the only valid top index.
    EXPECT_FALSE(s.scrollTo(1));
    EXPECT_EQ(126, s.getThumb()->getPosY());
}

TEST_F(SelectorTest, ArrowsScrollOneRowAndRowsOutOfViewAreHidden)
{
    GraphicSelector s(34, 96, 11, 38, 383);
    fill(s, 40);
    s.setVisible(true);
    EXPECT_EQ(3, s.getUpButton()->getState());
    EXPECT_EQ(0, s.getDownButton()->getState());
    EXPECT_TRUE(row(s, 33)->isVisible());
    EXPECT_FALSE(row(s, 34)->isVisible());
    EXPECT_FALSE(row(s, 34)->isActive());

    click(770, 430);  // down arrow
    EXPECT_EQ(1, s.getTopIndex());
    EXPECT_FALSE(row(s, 0)->isVisible());
    EXPECT_TRUE(row(s, 34)->isVisible());
    EXPECT_TRUE(row(s, 34)->isActive());
    EXPECT_EQ(96, row(s, 1)->getPosY());
    EXPECT_TRUE(row(s, 1)->contains(615, 97));  // the hit area moved with it
    s.onWheelUp(700, 200);
    EXPECT_EQ(0, s.getTopIndex());
}

TEST_F(SelectorTest, TrackClicksPageByOneRowLessThanAView)
{
    GraphicSelector s(34, 96, 11, 38, 383);
    fill(s, 100);
    s.setVisible(true);
    // A page is 34 - 1 = 33 rows, so one row stays in view as an overlap.
    click(770, 300);  // below the thumb
    EXPECT_EQ(33, s.getTopIndex());
    EXPECT_GT(s.getThumb()->getPosY(), 126);
    // This needs the click before it: with the thumb still at 126, y 130 would hit the thumb
    // itself.
    click(770, 130);  // above the thumb
    EXPECT_EQ(0, s.getTopIndex());
}

TEST_F(SelectorTest, DraggingTheThumbSpinsTheRotorsAndDropsToTheLastPage)
{
    GraphicSelector s(34, 96, 11, 38, 383);
    fill(s, 60);
    s.setVisible(true);
    move(770, 130);
    press(770, 130);
    move(770, 135);
    // The thumb keeps its distance from the mouse: grabbed 4 pixels below its top, it stands at
    // 135 - 4 = 131.
    EXPECT_EQ(131, s.getThumb()->getPosY());
    // 131 / 5 is 26, and 26 % 8 gives phase 2.
    EXPECT_EQ((131 / 5) % 8, s.getRotorUp().getPhase());
    EXPECT_EQ(0, s.getTopIndex());  // rows wait for the drop
    // The mouse is far past the end of the track, so the thumb is held at its maximum of 400.
    move(770, 500);
    EXPECT_EQ(400, s.getThumb()->getPosY());
    release(770, 500);
    EXPECT_EQ(s.getMaxTopIndex(), s.getTopIndex());
    // 60 rows less the 34 in view.
    EXPECT_EQ(26, s.getTopIndex());
    EXPECT_FALSE(s.getThumb()->isChecked());
}

TEST_F(SelectorTest, SelectingARowOutsideTheViewScrollsItToTheNearEdge)
{
    LogCapture log("graphic.GraphicSelector");
    GraphicSelector s(34, 96, 11, 38, 383);
    fill(s, 80);
    s.setVisible(true);
    EXPECT_TRUE(s.setSelected(50, true));
    // Scrolls just far enough: 50 - 34 + 1 = 17.
    EXPECT_EQ(17, s.getTopIndex());  // row 50 is the last in view
    EXPECT_TRUE(row(s, 50)->isChecked());
    EXPECT_TRUE(s.setSelected(5, true));
    EXPECT_EQ(5, s.getTopIndex());  // first in view
    EXPECT_FALSE(row(s, 50)->isChecked());
    EXPECT_FALSE(s.setSelected(80, true));
    EXPECT_TRUE(log.contains("Error in GraphicSelector::setSelected(INT dIndex, BOOL bSelected), index out of bounds, index: 80"));
}

TEST_F(SelectorTest, RemovingRowsKeepsTheViewInsideTheList)
{
    GraphicSelector s(34, 96, 11, 38, 383);
    fill(s, 40);
    s.setVisible(true);
    s.scrollTo(6);
    // Ids 4 to 9 are the first six rows. That leaves 34, so the top index must fall from 6 to 0,
    // and row 0 is then the one with id 10.
    for (int id = 4; id < 10; ++id)
        s.removeItem(id);
    EXPECT_EQ(0, s.getMaxTopIndex());
    EXPECT_EQ(0, s.getTopIndex());
    EXPECT_EQ(96, row(s, 0)->getPosY());
    EXPECT_TRUE(row(s, 0)->isVisible());
    EXPECT_EQ(126, s.getThumb()->getPosY());
    EXPECT_EQ(3, s.getDownButton()->getState());
}

TEST_F(SelectorTest, EmptyThumbRangeAndRotorPhasesStayInBounds)
{
    // A track so short that the thumb cannot move: no division by zero.
    GraphicSelector s(2, 96, 11, 38, 86);
    fill(s, 10);
    // Ten rows do not fit a view of two, yet the thumb position can tell nothing about the top
    // row.
    EXPECT_FALSE(s.updateTopFromThumb());
    graphics::GraphicSelectorRotor r;
    r.setKind(1);
    BlitRecorder rec;
    for (int phase = 0; phase < 8; ++phase) {
        r.setPhase(phase);
        r.draw();
    }
    // An unknown kind is ignored and the previous one stays.
    r.setKind(9);
    EXPECT_EQ(1, r.getKind());
}

} // namespace
