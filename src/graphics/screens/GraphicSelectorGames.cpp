/*
 * Shows a row for each game type and lets a click choose one. onShow rebuilds the rows, the
 * counters and gameInfoMap together, and the map then leads from a row's id to its GameInfo for
 * checkSelected and onClick. A click queues a command for the configuration but changes the owner,
 * the game-type tab, directly; the tab's current type is in turn what checkSelected marks when the
 * list appears.
 */
#include "graphics/screens/GraphicSelectorGames.h"

#include "game/CommandProxyManaged.h"
#include "game/GameConfig.h"
#include "game/GameInfo.h"
#include "gfx.h"
#include "graphics/screens/GraphicOptionsMenu.h"
#include "graphics/screens/GraphicOptionsMenuGame.h"
#include "graphics/screens/GraphicSelectorGamesCommand.h"
#include "graphics/toolkit/EventObject.h"
#include "graphics/toolkit/GraphicMenuInfo.h"
#include "graphics/toolkit/GraphicMenuItemButton.h"

#include <log4cpp/Category.hh>

namespace graphics {

namespace {

log4cpp::Category& logger()
{
    static log4cpp::Category& c = getCategory("graphic.GraphicSelectorGames");
    return c;
}

const INT TEXTURE_EXTENSION_MENU_GAME = 27;

} // namespace

GraphicSelectorGames::GraphicSelectorGames(GraphicOptionsMenuGame* owner, BOOL)
    : GraphicSelector(18, 34, 96, 11, 38, 383), owner(owner)
{
    logger().debug(format("Constructing GraphicSelectorGames, eventVector size:%d",
                          static_cast<int>(EventObject::getEventObjectVector().size())));
}

GraphicSelectorGames::~GraphicSelectorGames() = default;

GraphicOptionsMenu* GraphicSelectorGames::getOptionsMenu() { return owner->getOptionsMenu(); }

void GraphicSelectorGames::onShow()
{
    // Counters and map are reset before the rows are built, so ids start at 7 again and no
    // leftover map entry can answer for an id that has lost its row.
    dRowCount = 0;
    dNextItemId = FIRST_ROW_ID;
    gameInfoMap.clear();
    getSelectorMenuInfo()->deleteMenuItems();
    constructItemsMenu();
    GraphicSelector::onShow();
}

void GraphicSelectorGames::constructItemsMenu()
{
    const INT n = game::GameConfig::getNumberOfGameInfos();
    for (INT i = 0; i < n; ++i) {
        ot::RefPtr<game::GameInfo> info = game::GameConfig::getGameInfo(i);
        if (!info.isNull())
            addGameInfo(info);
    }
    setTopIndex(0);
}

void GraphicSelectorGames::addGameInfo(const ot::RefPtr<game::GameInfo>& info)
{
    if (info.isNull())
        return;
    // Null infos have returned by now, so positions and ids have no gaps: the third type added
    // gets index 2 and id 9, two row heights below the top.
    const INT index = dRowCount++;
    const INT id = dNextItemId++;
    auto* row = new GraphicMenuItemButton(611, getTopY() + getRowHeight() * index, info->getName(), 13, id, true, this);
    row->setToggleMode(1);
    row->setEventGroupId(1);
    updateItemVisibility(false, row);
    getSelectorMenuInfo()->addMenuItem(row);
    gameInfoMap[id] = info;
    if (isVisible())
        refreshVisibility();
}

ot::RefPtr<game::GameInfo> GraphicSelectorGames::getGameInfo(INT dId)
{
    // find is used because operator[] would insert a null entry for an unknown id.
    auto it = gameInfoMap.find(dId);
    return it == gameInfoMap.end() ? ot::RefPtr<game::GameInfo>() : it->second;
}

// Searches in ascending id order, so the row added first wins if two share a type; gives -1 when
// none matches.
INT GraphicSelectorGames::getMenuItemId(LONG lGameType)
{
    for (auto& entry : gameInfoMap)
        if (!entry.second.isNull() && entry.second->getType() == lGameType)
            return entry.first;
    logger().error(
        format("Error in GraphicSelectorGames::getMenuItemId(LONG lGameType), unknown lGameType: %ld", lGameType));
    return -1;
}

INT GraphicSelectorGames::checkSelected()
{
    // A settings file may name a game type that does not exist: then the tab
    // has none and no row is checked.
    ot::RefPtr<game::GameInfo> current = owner->getGameInfo();
    // setSelected is given the row's position among the non-null rows, not its id: with ids from
    // 7, id 9 is position 2.
    int k = 0;
    for (GraphicMenuItem* row : *getSelectorMenuInfo()) {
        if (row == nullptr)
            continue;
        ot::RefPtr<game::GameInfo> info = getGameInfo(row->getId());
        if (!info.isNull() && !current.isNull() && current->equals(info)) {
            setSelected(k, true);
            return 1;
        }
        ++k;
    }
    getSelectorMenuInfo()->setAllChecked(false);
    return 0;
}

void GraphicSelectorGames::setVisible(bool b)
{
    // Read before the base call changes it, so the check runs only on the step from hidden to
    // shown.
    const bool wasVisible = isVisible();
    GraphicSelector::setVisible(b);
    if (b && !wasVisible)
        checkSelected();
}

void GraphicSelectorGames::onClick(int dId)
{
    GraphicMenuInfo* rows = getSelectorMenuInfo();
    ot::RefPtr<game::GameInfo> info = getGameInfo(dId);
    if (rows->getMenuItem(dId) != nullptr && !info.isNull()) {
        // Compared before GraphicSelector::onClick handles the click. Clicking the checked row
        // still queues a command but does not change the tab again.
        const bool changed = dId != rows->getCheckedMenuItemId(1);
        getOptionsMenu()->getCommandProxy()->addCommand(
            ot::RefPtr<game::Command>(new GraphicSelectorGamesCommand(info->getType())));
        if (changed)
            owner->changeGameInfo(info);
    }
    GraphicSelector::onClick(dId);
}

void GraphicSelectorGames::draw()
{
    try {
        RECT rc = {0, 0, 216, 466};
        BltObject(582, 41, &rc, TEXTURE_EXTENSION_MENU_GAME);
        GraphicSelector::draw();
    } catch (...) {
        logger().error("Caught unknown exception in GraphicSelectorGames::draw()");
        throw;
    }
}

} // namespace graphics
