/*
 * Runs a screen made of one clickable rectangle, a list of items and a queue of commands. Showing,
 * hiding and activating the menu is passed on to the GraphicMenuInfo, which the menu creates and
 * deletes and which receives events as a target of its own. Item events come back through the
 * External methods and reach the hooks onClick, onEnter, onEscape and onBlur only while the menu
 * is active. Queued commands wait until update or executeCommands is called.
 */
#include "graphics/toolkit/GraphicMenu.h"

#include "game/CommandProxyManaged.h"
#include "graphics/toolkit/GraphicMenuInfo.h"
#include "utils/utils.h"

#include <log4cpp/Category.hh>

namespace graphics {

namespace {
log4cpp::Category& logger()
{
    static log4cpp::Category& c = getCategory("graphic.GraphicMenu");
    return c;
}
} // namespace

GraphicMenu::GraphicMenu(int dMenuId, int x, int y, int w, int h)
    : GraphicClippingButton(x, y, w, h), menuId(dMenuId), commandProxy(new game::CommandProxyManaged())
{
    // Built after the menu's own event part, so the menu sees each event first.
    menuInfo = new GraphicMenuInfo();
    // Needs menuInfo to exist, since both setVisible and the setActive it leads to use it.
    setVisible(false);
}

GraphicMenu::~GraphicMenu()
{
    onDestroy();
    commandProxy = ot::RefPtr<game::CommandProxyManaged>();
    // The items still in the list are deleted along with it.
    delete menuInfo;
}

void GraphicMenu::onDestroy() {}

void GraphicMenu::onEscape(int dId) { logger().debug(format("onEscape on menu item dId %d", dId)); }

void GraphicMenu::onBlur(int dId) { logger().debug(format("onBlur on menu item dId %d", dId)); }

int GraphicMenu::getMenuId() { return menuId; }
char GraphicMenu::getMenuState() { return menuState; }

// Only state 0 lets the items take events. In another state a visible menu keeps its own active
// flag, so it still gets pointer events while its items do not.
void GraphicMenu::setMenuState(char dState)
{
    menuInfo->setState(dState);
    // A hidden menu's items stay inactive whatever its state.
    menuInfo->setActive(dState == 0 && GraphicObject::isVisible());
    menuState = dState;
}

ot::RefPtr<game::CommandProxyManaged> GraphicMenu::getCommandProxy() { return commandProxy; }

void GraphicMenu::addCommand(const ot::RefPtr<game::Command>& command) { commandProxy->addCommand(command); }

void GraphicMenu::update() { executeCommands(); }
void GraphicMenu::clearCommands() { commandProxy->clearCommands(); }
void GraphicMenu::onShow() {}
void GraphicMenu::executeCommands() { commandProxy->executeCommands(); }
GraphicMenuInfo* GraphicMenu::getMenuInfo() { return menuInfo; }

// Hiding first makes the second call a real change from hidden to shown, which is what runs onShow
// again.
void GraphicMenu::refreshVisibility()
{
    if (GraphicObject::isVisible()) {
        setVisible(false);
        setVisible(true);
    }
}

bool GraphicMenu::isOnShowEnabled() { return onShowEnabled; }
void GraphicMenu::setOnShowEnabled(bool b) { onShowEnabled = b; }

// An inactive list gets no pointer events and so cannot update the cursor. The menu does it
// instead, passing false as the list does for a disabled item.
void GraphicMenu::cursorOverInactiveList(int x, int y)
{
    if (!menuInfo->isActive())
        updateCursorIfOver(x, y, false);
}

void GraphicMenu::onLButtonDown(int x, int y)
{
    cursorOverInactiveList(x, y);
    ClippingButton::onLButtonDown(x, y);
}

void GraphicMenu::onLButtonUp(int x, int y)
{
    cursorOverInactiveList(x, y);
    ClippingButton::onLButtonUp(x, y);
}

void GraphicMenu::onMouseMove(int x, int y)
{
    cursorOverInactiveList(x, y);
    ClippingButton::onMouseMove(x, y);
}

void GraphicMenu::onRButtonDown(int x, int y)
{
    cursorOverInactiveList(x, y);
    ClippingButton::onRButtonDown(x, y);
}

void GraphicMenu::onRButtonUp(int x, int y)
{
    cursorOverInactiveList(x, y);
    ClippingButton::onRButtonUp(x, y);
}

// Item list and menu are switched together, whether the call comes from outside or from
// setVisible.
void GraphicMenu::setActive(bool b)
{
    menuInfo->setActive(b);
    EventObject::setActive(b);
}

void GraphicMenu::onPressedOff(int x, int y) { ClippingButton::onPressedOff(x, y); }

void GraphicMenu::onMouseClick(int x, int y)
{
    logger().debug(format("onMouseClick on menu [%d,%d], id:%d", x, y, menuId));
}

void GraphicMenu::draw()
{
    try {
        menuInfo->draw();
    } catch (...) {
        logger().error("Caught unknown exception in GraphicMenu::draw()");
        throw;
    }
}

void GraphicMenu::setVisible(bool b)
{
    const bool wasVisible = GraphicObject::isVisible();
    // onShow runs before anything becomes visible, so an override can still prepare the items. It
    // is skipped when the menu is already shown.
    if (b && !wasVisible && onShowEnabled)
        onShow();
    menuInfo->setVisible(b);
    // The base version calls the virtual setActive, which comes back to GraphicMenu::setActive and
    // so switches the items too.
    GraphicClippingButton::setVisible(b);
}

// This method and the three after it drop the request with a logged error when the menu is
// inactive.
void GraphicMenu::onClickExternal(int dId)
{
    if (isActive())
        onClick(dId);
    else
        logger().error(
            format("Error in GraphicMenu::onClickExternal(INT dId), the menu does not handle events, dId: %d", dId));
}

void GraphicMenu::onEnterExternal(int dId)
{
    if (isActive())
        onEnter(dId);
    else
        logger().error(
            format("Error in GraphicMenu::onEnterExternal(INT dId), the menu does not handle events, dId: %d", dId));
}

void GraphicMenu::onEscapeExternal(int dId)
{
    if (isActive())
        onEscape(dId);
    else
        logger().error(
            format("Error in GraphicMenu::onEscapeExternal(INT dId), the menu does not handle events, dId: %d", dId));
}

void GraphicMenu::onBlurExternal(int dId)
{
    if (isActive())
        onBlur(dId);
    else
        logger().error(
            format("Error in GraphicMenu::onBlurExternal(INT dId), the menu does not handle events, dId: %d", dId));
}

} // namespace graphics
