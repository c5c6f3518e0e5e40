/*
 * Checks how menus, their item lists and their items share events, visibility, state and
 * ownership. Each test builds its own menu, adds items through getMenuInfo and then sends input or
 * calls the list directly. Menus start hidden and receive no clicks until setVisible(true), so
 * tests that click must show the menu first. Handler calls are read back from the recording menu,
 * and the order of items from the list itself.
 */
#include "GuiTestSupport.h"

#include "graphics/toolkit/GraphicMenuInfo.h"
#include "graphics/toolkit/GraphicMenuItem.h"
#include "graphics/toolkit/GraphicMenuImpl.h"

#include <gtest/gtest.h>

#include <algorithm>

namespace {

using namespace guitest;
using graphics::GraphicMenuInfo;
using graphics::GraphicMenuItem;

class MenuTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        EventObject::setLButtonDown(false);
        // This point lies outside the items placed here, so none starts out under a pointer
        // position left by an earlier test.
        lastMouseX = lastMouseY = -1;
    }

    // Toggle items of one group at (10 + 30k, 10).
    static GraphicMenuItem* addToggle(RecordingMenu& m, int id, int group)
    {
        // Items are 20 wide and 30 apart, so they never overlap: id 1 starts at x = 40 and id 4 at
        // x = 130.
        auto* item = new GraphicMenuItem(10 + 30 * id, 10, 20, 20, id, false, &m);
        item->setToggleMode(1);
        item->setEventGroupId(group);
        m.getMenuInfo()->addMenuItem(item);
        return item;
    }

    static std::vector<int> ids(GraphicMenuInfo* info)
    {
        std::vector<int> v;
        for (GraphicMenuItem* i : *info)
            v.push_back(i->getId());
        return v;
    }
};

TEST_F(MenuTest, MenuRegistersBeforeItsItemListAndLaterMenusComeLater)
{
    auto& v = EventObject::getEventObjectVector();
    RecordingMenu first;
    RecordingMenu second;
    auto pos = [&](EventObject* o) { return std::find(v.begin(), v.end(), o) - v.begin(); };
    // The expected order is first, its item list, second, its item list. A list built before its
    // menu, or lists gathered at the end, would break it.
    EXPECT_LT(pos(&first), pos(first.getMenuInfo()));
    EXPECT_LT(pos(first.getMenuInfo()), pos(&second));
    EXPECT_LT(pos(&second), pos(second.getMenuInfo()));
    auto& g = graphics::GraphicObject::getGraphicObjectVector();
    // Drawables are drawn in registration order, so the later menu appears on top of the earlier
    // one.
    EXPECT_LT(std::find(g.begin(), g.end(), &first), std::find(g.begin(), g.end(), &second));
}

TEST_F(MenuTest, HiddenMenuReceivesNothingAndLogsExternalNotices)
{
    LogCapture log("graphic.GraphicMenu");
    RecordingMenu m;
    auto* item = new GraphicMenuItem(10, 10, 20, 20, 7, true, &m);
    m.getMenuInfo()->addMenuItem(item);
    click(15, 15);
    EXPECT_TRUE(m.clicks.empty());

    // The external forms check whether the menu handles events before they call a handler. Here
    // each one is refused and leaves only an error in the log.
    m.onClickExternal(7);
    m.onEnterExternal(7);
    m.onEscapeExternal(7);
    m.onBlurExternal(7);
    EXPECT_TRUE(m.clicks.empty() && m.enters.empty() && m.escapes.empty() && m.blurs.empty());
    EXPECT_TRUE(log.contains("Error in GraphicMenu::onClickExternal(INT dId), the menu does not handle events, dId: 7"));
    EXPECT_TRUE(log.contains("Error in GraphicMenu::onEnterExternal(INT dId), the menu does not handle events, dId: 7"));
    EXPECT_TRUE(log.contains("Error in GraphicMenu::onEscapeExternal(INT dId), the menu does not handle events, dId: 7"));
    EXPECT_TRUE(log.contains("Error in GraphicMenu::onBlurExternal(INT dId), the menu does not handle events, dId: 7"));

    m.setVisible(true);
    click(15, 15);
    EXPECT_EQ(std::vector<int>{7}, m.clicks);
}

TEST_F(MenuTest, OnShowRunsOnlyWhenAHiddenMenuIsShown)
{
    RecordingMenu m;
    m.setVisible(true);
    m.setVisible(true);
    EXPECT_EQ(1, m.shows);
    // A refresh counts as a new showing although the menu is already visible, so the count goes
    // from 1 to 2. With onShow disabled the same call leaves it at 2.
    m.refreshVisibility();
    EXPECT_EQ(2, m.shows);
    m.setOnShowEnabled(false);
    m.refreshVisibility();
    EXPECT_EQ(2, m.shows);
}

TEST_F(MenuTest, CheckingAToggleItemUpdatesItsGroup)
{
    RecordingMenu m;
    GraphicMenuItem* a = addToggle(m, 1, 1);
    GraphicMenuItem* b = addToggle(m, 2, 1);
    GraphicMenuItem* c = addToggle(m, 3, 1);
    GraphicMenuItem* other = addToggle(m, 4, 2);
    auto* push = new GraphicMenuItem(200, 10, 20, 20, 5, false, &m);
    // This item shares group 1 but has no toggle mode, so the group rules must pass over it.
    push->setEventGroupId(1);
    m.getMenuInfo()->addMenuItem(push);
    GraphicMenuInfo* info = m.getMenuInfo();

    EXPECT_EQ(-1, info->getCheckedMenuItemId(1));
    info->setChecked(2, true);
    EXPECT_TRUE(!a->isChecked() && b->isChecked() && !c->isChecked() && !other->isChecked());
    EXPECT_EQ(2, info->getCheckedMenuItemId(1));
    EXPECT_EQ(graphics::ITEM_STATE_PRESSED, b->getState());

    // The named item takes the given value and the other toggles of its group take the opposite.
    // Unchecking 2 therefore checks both 1 and 3, so a group can hold more than one checked item.
    info->setChecked(2, false);
    EXPECT_TRUE(a->isChecked() && !b->isChecked() && c->isChecked() && !other->isChecked());

    // A push item in the group: nothing changes, not even the item itself.
    info->setChecked(5, true);
    EXPECT_FALSE(push->isChecked());
    EXPECT_TRUE(a->isChecked() && c->isChecked());
    // The item's own setChecked bypasses the group rules, which is how a push item can become
    // checked at all.
    push->setChecked(true);
    info->setChecked(1, true);
    EXPECT_EQ(1, info->getCheckedMenuItemId(1));  // the checked push item is ignored
}

TEST_F(MenuTest, PopMovesAllItemsOfAnIdToTheEndInOrder)
{
    RecordingMenu m;
    GraphicMenuInfo* info = m.getMenuInfo();
    GraphicMenuItem* firstSeven = nullptr;
    for (int id : {7, 1, 7, 2}) {
        auto* item = new GraphicMenuItem(0, 0, 1, 1, id, false, &m);
        if (id == 7 && firstSeven == nullptr)
            firstSeven = item;
        info->addMenuItem(item);
    }
    // The list 7, 1, 7, 2 becomes 1, 2, 7, 7. The moved items keep their relative order, so the
    // first 7 added is now at index 2. An unknown id changes nothing.
    info->popMenuItem(7);
    EXPECT_EQ((std::vector<int>{1, 2, 7, 7}), ids(info));
    EXPECT_EQ(firstSeven, *(info->begin() + 2));
    info->popMenuItem(42);
    EXPECT_EQ((std::vector<int>{1, 2, 7, 7}), ids(info));
}

TEST_F(MenuTest, RemovalFormsAndEventGroups)
{
    LogCapture log("graphic.GraphicMenuInfo");
    RecordingMenu m;
    GraphicMenuInfo* info = m.getMenuInfo();
    for (int id = 1; id <= 4; ++id) {
        auto* item = new GraphicMenuItem(0, 0, 1, 1, id, false, &m);
        // Odd ids go to group 1 and even ids to group 0, so removing group 1 leaves 2 and 4.
        item->setEventGroupId(id % 2);
        info->addMenuItem(item);
    }
    info->removeEventGroup(1);
    EXPECT_EQ((std::vector<int>{2, 4}), ids(info));
    // The logged size is the one before the removal, 4 and not 2.
    EXPECT_TRUE(log.contains("removeEventGroup(INT dEventGroupId), menuVector size: 4"));
    info->removeEventGroup(9);
    EXPECT_EQ(2, info->getMenuItemsCount());

    GraphicMenuItem* kept = info->getMenuItem(2);
    // Passing false takes the item off the list without deleting it, so the pointer stays valid
    // and the caller must delete it.
    info->removeMenuItem(kept, false);
    EXPECT_EQ(nullptr, info->getMenuItem(2));
    delete kept;  // handed back to the caller
    info->removeMenuItem(4);
    info->removeMenuItem(nullptr);
    EXPECT_EQ(0, info->getMenuItemsCount());
}

TEST_F(MenuTest, ShowingReshowsHiddenItemsAndStateRoundTripRestoresThem)
{
    RecordingMenu m;
    auto* item = new GraphicMenuItem(10, 10, 20, 20, 1, true, &m);
    m.getMenuInfo()->addMenuItem(item);
    m.setVisible(true);
    // Hiding a single item does not survive its menu being hidden and shown again; the menu makes
    // all its items visible.
    item->setVisible(false);
    m.setVisible(false);
    m.setVisible(true);
    EXPECT_TRUE(item->isVisible());
    EXPECT_TRUE(item->isActive());

    // State 3 turns the items inactive and state 0 wakes them again, provided the menu is visible.
    m.setMenuState(3);
    EXPECT_FALSE(item->isActive());
    EXPECT_EQ(3, item->getState());
    m.setMenuState(0);
    EXPECT_TRUE(item->isActive());
    EXPECT_EQ(0, item->getState());
}

// The state change of a hidden menu must not wake its invisible items.
TEST_F(MenuTest, StateChangeOfAHiddenMenuLeavesItsItemsInactive)
{
    RecordingMenu m;
    auto* item = new GraphicMenuItem(10, 10, 20, 20, 1, true, &m);
    m.getMenuInfo()->addMenuItem(item);
    m.setMenuState(3);
    m.setMenuState(0);
    EXPECT_FALSE(item->isActive());
    EXPECT_FALSE(m.getMenuInfo()->isActive());
    // The click falls inside the item, so an empty list shows that the item is inactive and not
    // that the click missed.
    click(15, 15);
    EXPECT_TRUE(m.clicks.empty());
}

// A screen's onClick that removes the whole group being walked, and adds new
// items: no item is touched after its deletion.
TEST_F(MenuTest, ItemsRemovedByAClickHandlerGetNoMoreEvents)
{
    class Rebuilding : public RecordingMenu {
    public:
        void onClick(int dId) override
        {
            // The removal below deletes the clicked item while its own click is still being
            // delivered, so the handler works only with the menu and the id afterwards.
            RecordingMenu::onClick(dId);
            getMenuInfo()->removeEventGroup(1);
            getMenuInfo()->addMenuItem(new GraphicMenuItem(10, 10, 20, 20, 50, true, this));
        }
    };
    Rebuilding m;
    for (int id = 1; id <= 3; ++id) {
        // All three items cover the same spot, so without the removal 2 and 3 could receive this
        // click as well.
        auto* item = new GraphicMenuItem(10, 10, 20, 20, id, true, &m);
        item->setEventGroupId(1);
        m.getMenuInfo()->addMenuItem(item);
    }
    m.setVisible(true);
    click(15, 15);
    EXPECT_EQ(std::vector<int>{1}, m.clicks);
    EXPECT_EQ(std::vector<int>{50}, ids(m.getMenuInfo()));
    // Item 50 was added under the pointer during the first click but did not report it. This click
    // reaches it once, and the second 50 that the handler now adds stays silent in the same way.
    click(15, 15);
    EXPECT_EQ((std::vector<int>{1, 50}), m.clicks);
}

TEST_F(MenuTest, DisabledItemKeepsItsLookButStillReportsClicks)
{
    RecordingMenu m;
    auto* item = new GraphicMenuItem(10, 10, 20, 20, 3, true, &m);
    m.getMenuInfo()->addMenuItem(item);
    m.setVisible(true);
    item->setEnabled(false);
    // Hover, press and release would normally change the state; a disabled item keeps the 3 set
    // here, yet its click still reaches the menu.
    item->setState(3);
    move(15, 15);
    press(15, 15);
    EXPECT_EQ(3, item->getState());
    release(15, 15);
    EXPECT_EQ(3, item->getState());
    EXPECT_EQ(std::vector<int>{3}, m.clicks);
}

TEST_F(MenuTest, CheckedToggleStaysPressedWhateverTheMouseDoes)
{
    RecordingMenu m;
    GraphicMenuItem* t = addToggle(m, 1, 1);
    m.setVisible(true);
    m.getMenuInfo()->setChecked(1, true);
    // The pointer enters the item at x = 41, leaves it, and then clicks far away. None of this may
    // take a checked toggle out of the pressed state, which is 2; unchecking it returns it to 0.
    move(t->getPosX() + 1, 11);
    move(500, 500);
    press(500, 500);
    release(500, 500);
    EXPECT_EQ(2, t->getState());
    t->setChecked(false);
    EXPECT_EQ(0, t->getState());
}

TEST_F(MenuTest, MenuImplCoversTheScreen)
{
    graphics::GraphicMenuImpl intro(-1);
    EXPECT_EQ(-1, intro.getMenuId());
    EXPECT_TRUE(intro.contains(0, 0));
    // The right edge is exclusive: on the 800 by 600 area x = 799 is inside and x = 800 is not.
    EXPECT_TRUE(intro.contains(799, 599));
    EXPECT_FALSE(intro.contains(800, 599));
    EXPECT_FALSE(intro.isVisible());
}

} // namespace
