/*
 * Shows one page picture at a time beside a page list and a cancel button, on a screen built at
 * the first getInstance() call. The picture is a menu item under a fixed id, and changing the page
 * means removing that item and adding a new one for another file. This class keeps no other copy
 * of the current file name, so getAnimationInfo() reads it back from the item, and setVisible()
 * hands it to setAnimationInfo() to restart the page. Cancel goes through clearCommands() to the
 * main menu, which hides this screen and restores what it covered.
 */
#include "graphics/screens/GraphicInfoMenu.h"

#include "game/ResourceBundle.h"
#include "gfx.h"
#include "graphics/anim/Animation.h"
#include "graphics/faces/AnimationInfo.h"
#include "graphics/faces/FlicAnimationInfo.h"
#include "graphics/screens/GraphicMainMenu.h"
#include "graphics/screens/GraphicSelectorInfo.h"
#include "graphics/toolkit/EventObject.h"
#include "graphics/toolkit/GraphicMenuInfo.h"
#include "graphics/toolkit/GraphicMenuItemAnimation.h"
#include "graphics/toolkit/GraphicMenuItemButton.h"
#include "utils/utils.h"

#include <log4cpp/Category.hh>

namespace graphics {

namespace {

log4cpp::Category& logger()
{
    static log4cpp::Category& c = getCategory("graphic.GraphicInfoMenu");
    return c;
}

ot::RefPtr<GraphicInfoMenu>& instanceRef()
{
    static ot::RefPtr<GraphicInfoMenu> instance;
    return instance;
}

const int PICTURE_ID = 1;

} // namespace

ot::RefPtr<GraphicInfoMenu> GraphicInfoMenu::getInstance()
{
    if (!instanceRef())
        instanceRef() = new GraphicInfoMenu();
    return instanceRef();
}

ot::RefPtr<GraphicInfoMenu> GraphicInfoMenu::getExistingInstance() { return instanceRef(); }

void GraphicInfoMenu::releaseInstance() { instanceRef() = nullptr; }

// The first argument is the menu id and equals MENU_INFO; clearCommands() later passes it to
// closeMenu() through getMenuId().
GraphicInfoMenu::GraphicInfoMenu() : GraphicMenu(16, 115, 41, 467, 466)
{
    logger().debug(format("Constructing GraphicInfoMenu, eventVector size:%d",
                          static_cast<int>(EventObject::getEventObjectVector().size())));
    getMenuInfo()->addMenuItem(
        new GraphicMenuItemButton(585, 470, game::ResourceBundle::getMessage("info.button.cancel"), 23, 0, true, this));
    setAnimationInfo("gfx/info/infovers.flc");
    // Built after the screen, so it is drawn over the screen's background.
    pagesList = new GraphicSelectorInfo(this);
}

GraphicInfoMenu::~GraphicInfoMenu() = default;

ot::RefPtr<GraphicSelectorInfo> GraphicInfoMenu::getPagesList() { return pagesList; }

std::string GraphicInfoMenu::getAnimationInfo()
{
    // A null is passed on from step to step, since dynamic_cast of a null pointer gives null, so a
    // missing item, animation or info ends in the one check below.
    auto* item = dynamic_cast<GraphicMenuItemAnimation*>(getMenuInfo()->getMenuItem(PICTURE_ID));
    ot::RefPtr<Animation> animation = item ? item->getAnimation() : ot::RefPtr<Animation>();
    ot::RefPtr<AnimationInfo> info = animation ? animation->getAnimationInfo() : ot::RefPtr<AnimationInfo>();
    if (!info) {
        logger().error("Null menuItemAnimation in GraphicInfoMenu::getAnimationInfo()");
        return std::string();
    }
    return info->getFileName();
}

void GraphicInfoMenu::setAnimationInfo(const std::string& sFileName)
{
    // The old picture goes first because both carry PICTURE_ID, and a lookup by id has to find the
    // new one.
    getMenuInfo()->removeMenuItem(PICTURE_ID);
    ot::RefPtr<AnimationInfo> info = new FlicAnimationInfo(sFileName, 0, 466, 466);
    auto* item = new GraphicMenuItemAnimation(115, 41, info->getWidth(), info->getHeight(), 0, PICTURE_ID, isVisible(),
                                              this, info, info);
    // The picture only shows; clicks on it reach nothing.
    item->setBlockingOwner(this);
    getMenuInfo()->addMenuItem(item);
}

void GraphicInfoMenu::setVisible(bool b)
{
    // The base call comes first because setAnimationInfo() reads isVisible() when it builds the
    // new picture.
    GraphicMenu::setVisible(b);
    // Rebuilt from the same file: it follows the screen's visibility and
    // starts from its first frame at each showing.
    setAnimationInfo(getAnimationInfo());
    if (pagesList)
        pagesList->setVisible(b);
}

void GraphicInfoMenu::onClick(int dId)
{
    if (getMenuInfo()->getMenuItem(dId) == nullptr)
        return;
    logger().debug(format("onMouseClick on menu item dId %d", dId));
    if (dId == 0)
        clearCommands();
}

void GraphicInfoMenu::onEnter(int dId) { logger().debug(format("onEnter on info menu item dId %d", dId)); }

void GraphicInfoMenu::clearCommands()
{
    GraphicMenu::clearCommands();
    if (ot::RefPtr<GraphicMainMenu> menu = GraphicMainMenu::getInstance())
        menu->closeMenu(getMenuId());
}

void GraphicInfoMenu::onShow() { GraphicMenu::onShow(); }

void GraphicInfoMenu::onMouseClick(int x, int y) { logger().debug(format("onMouseClick on menu [%d,%d]", x, y)); }

void GraphicInfoMenu::draw()
{
    try {
        // The column background goes down before the items, which are drawn over it.
        RECT rc = {0, 0, 216, 466};
        BltObject(582, 41, &rc, 28);
        getMenuInfo()->draw();
    } catch (...) {
        logger().error("Caught unknown exception in GraphicInfoMenu::draw()");
        throw;
    }
}

} // namespace graphics
