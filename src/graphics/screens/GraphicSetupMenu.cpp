/*
 * Joins the setup frame, its two panels and the resolution list into one screen and drives them
 * from the done and cancel buttons. Done makes the panels queue and run their own commands, adds
 * one command for screen mode and resolution, closes the screen, runs that command and stores the
 * settings. Cancel empties the queues and closes the screen. The one shared instance is created on
 * first request and kept until releaseInstance.
 */
#include "graphics/screens/GraphicSetupMenu.h"

#include "game/GameConfig.h"
#include "game/ResourceBundle.h"
#include "gfx.h"
#include "graphics/screens/GraphicMainMenu.h"
#include "graphics/screens/GraphicSelectorSetupFSRes.h"
#include "graphics/screens/GraphicSetupMenuSub.h"
#include "graphics/screens/GraphicSetupMenuSubCommand.h"
#include "graphics/toolkit/EventObject.h"
#include "graphics/toolkit/GraphicMenuInfo.h"
#include "graphics/toolkit/GraphicMenuItemButton.h"
#include "utils/utils.h"

#include <log4cpp/Category.hh>

namespace graphics {

namespace {

log4cpp::Category& logger()
{
    static log4cpp::Category& c = getCategory("graphic.GraphicSetupMenu");
    return c;
}

ot::RefPtr<GraphicSetupMenu>& instanceRef()
{
    static ot::RefPtr<GraphicSetupMenu> instance;
    return instance;
}

} // namespace

ot::RefPtr<GraphicSetupMenu> GraphicSetupMenu::getInstance(int)
{
    // The int argument has no effect. Code that must not create the screen as a side effect uses
    // getExistingInstance.
    if (!instanceRef())
        instanceRef() = new GraphicSetupMenu();
    return instanceRef();
}

ot::RefPtr<GraphicSetupMenu> GraphicSetupMenu::getExistingInstance() { return instanceRef(); }

// Only the shared reference is dropped; a caller still holding a RefPtr keeps the screen alive,
// and the next getInstance builds a new one.
void GraphicSetupMenu::releaseInstance() { instanceRef() = nullptr; }

GraphicSetupMenu::GraphicSetupMenu() : GraphicMenu(3, 115, 41, 467, 466)
{
    logger().debug(format("Constructing GraphicSetupMenu, eventVector size:%d",
                          static_cast<int>(EventObject::getEventObjectVector().size())));
    getMenuInfo()->addMenuItem(
        new GraphicMenuItemButton(129, 447, game::ResourceBundle::getMessage("setup.button.done"), 8, 1, true, this));
    getMenuInfo()->addMenuItem(
        new GraphicMenuItemButton(129, 470, game::ResourceBundle::getMessage("setup.button.cancel"), 8, 0, true, this));
    // The numbers select which items a panel builds: 1 gives port, server and download, 2 gives
    // full screen and move numbers.
    networkPanel = new GraphicSetupMenuSub(1);
    displayPanel = new GraphicSetupMenuSub(2);
    resolutionList = new GraphicSelectorSetupFSRes();
}

GraphicSetupMenu::~GraphicSetupMenu() = default;

ot::RefPtr<GraphicSetupMenuSub> GraphicSetupMenu::getNetworkPanel() { return networkPanel; }
ot::RefPtr<GraphicSetupMenuSub> GraphicSetupMenu::getDisplayPanel() { return displayPanel; }
ot::RefPtr<GraphicSelectorSetupFSRes> GraphicSetupMenu::getResolutionList() { return resolutionList; }

void GraphicSetupMenu::setVisible(bool b)
{
    resolutionList->setVisible(b);
    networkPanel->setVisible(b);
    displayPanel->setVisible(b);
    GraphicMenu::setVisible(b);
}

void GraphicSetupMenu::onShow()
{
    // The panels switch off their own onShow handling in their constructor, so these calls are
    // what rebuilds their items and loads the current values.
    networkPanel->onShow();
    displayPanel->onShow();
    GraphicMenu::onShow();
}

void GraphicSetupMenu::onClick(int dId)
{
    if (getMenuInfo()->getMenuItem(dId) == nullptr)
        return;
    logger().debug(format("onMouseClick on menu item dId %d", dId));
    // The ids match the buttons added in the constructor: 0 is cancel, 1 is done.
    if (dId == 0)
        clearCommands();
    else if (dId == 1)
        update();
}

void GraphicSetupMenu::onEnter(int dId) { logger().debug(format("onEnter on setup menu item dId %d", dId)); }

void GraphicSetupMenu::onMouseClick(int x, int y) { logger().debug(format("onMouseClick on menu [%d,%d]", x, y)); }

void GraphicSetupMenu::update()
{
    // Each panel turns its items into commands here. The full-screen choice is not among them and
    // is handled below, because it belongs together with the resolution.
    networkPanel->update();
    displayPanel->update();
    resolutionList->update();
    try {
        // Compares the full-screen radio with the mode in GameConfig. With the radio on and
        // GameConfig windowed they differ and the command gets type 2; when they agree it gets
        // type 3. Either way it carries the chosen resolution. isFullScreenResolution throws when
        // the radio is missing, and then no command is added.
        const bool bSameMode = displayPanel->isFullScreenResolution() == (game::GameConfig::isFullscreen() != 0);
        ot::RefPtr<GraphicSetupMenuSubCommand> c = new GraphicSetupMenuSubCommand(bSameMode ? 3 : 2);
        c->setResolution(resolutionList->getSelectedResolution());
        addCommand(c);
    } catch (utils::CException& e) {
        // The screen mode stays as it is; the other settings still apply.
        logger().error(format("CException in GraphicSetupMenu::update(), reason: %s", e.toString().c_str()));
    }
    // The command added above is still queued at this point; the base class update handles it
    // after the main menu has been told to close the screen.
    if (ot::RefPtr<GraphicMainMenu> menu = GraphicMainMenu::getInstance())
        menu->closeMenu(getMenuId());
    GraphicMenu::update();
    // Storing comes last so that the file receives the settings as the commands left them.
    game::GameConfig::store();
}

void GraphicSetupMenu::clearCommands()
{
    // Edits sit in the panels' items until done turns them into commands, and the next onShow
    // rebuilds those items from the current settings, so cancel has no values to restore.
    GraphicMenu::clearCommands();
    networkPanel->clearCommands();
    displayPanel->clearCommands();
    if (ot::RefPtr<GraphicMainMenu> menu = GraphicMainMenu::getInstance())
        menu->closeMenu(getMenuId());
}

void GraphicSetupMenu::draw()
{
    try {
        // Draws the frame's background and its own two buttons only; the panels and the list are
        // menus of their own.
        RECT rc = {0, 0, 466, 466};
        BltObject(115, 41, &rc, 19);
        getMenuInfo()->draw();
    } catch (...) {
        logger().error("Caught unknown exception in GraphicSetupMenu::draw()");
        throw;
    }
}

} // namespace graphics
