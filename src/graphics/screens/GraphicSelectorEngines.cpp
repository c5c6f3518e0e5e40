/*
 * Fills a selector column with one row for each engine description of a single sort and keeps the
 * checked row in step with the options menu. onShow rebuilds the rows, and a map leads from each
 * row's item id to its description, so rows and map must change together. Clicks, selection by
 * description and the follow-up to a removal all pass through selectMenuItem. It queues a command,
 * notes the choice in the options menu and has the player tab show the new description.
 */
#include "graphics/screens/GraphicSelectorEngines.h"

#include "game/CommandProxyManaged.h"
#include "game/GameEngineInfo.h"
#include "graphics/screens/GraphicMenuItemButtonEngine.h"
#include "graphics/screens/GraphicOptionsMenu.h"
#include "graphics/screens/GraphicOptionsMenuPlayer.h"
#include "graphics/screens/GraphicSelectorEnginesCommand.h"
#include "graphics/toolkit/EventObject.h"
#include "graphics/toolkit/GraphicMenuInfo.h"

#include <log4cpp/Category.hh>

namespace graphics {

namespace {

log4cpp::Category& logger()
{
    static log4cpp::Category& c = getCategory("graphic.GraphicSelectorEngines");
    return c;
}

} // namespace

GraphicSelectorEngines::GraphicSelectorEngines(INT dSort, CHAR cSquare, GraphicOptionsMenuPlayer* optionsMenuPlayer,
                                               BOOL)
    : GraphicSelector(7, 29, 151, 11, 93, 383), dSort(dSort), cSquare(cSquare), optionsMenuPlayer(optionsMenuPlayer)
{
    logger().debug(format("Constructing GraphicSelectorEngines, eventVector size:%d",
                          static_cast<int>(EventObject::getEventObjectVector().size())));
}

GraphicSelectorEngines::~GraphicSelectorEngines() = default;

INT GraphicSelectorEngines::getSort() { return dSort; }
CHAR GraphicSelectorEngines::getSquare() { return cSquare; }
GraphicOptionsMenu* GraphicSelectorEngines::getOptionsMenu() { return optionsMenuPlayer->getOptionsMenu(); }

// ---- rows -----------------------------------------------------------------------------------------

void GraphicSelectorEngines::addGameEngineInfoItem(const ot::RefPtr<game::GameEngineInfo>& info)
{
    if (info.isNull())
        return;
    GraphicMenuInfo* rows = getSelectorMenuInfo();
    // The count of rows already present gives the position: with three rows the new one starts
    // three row heights below getTopY().
    const int r = rows->getMenuItemsCount();
    // Ids run on without gaps and start again only in onShow. removeGameEngineInfo relies on this
    // when it looks for neighbours at id + 1 and id - 1.
    const INT id = dNextMenuItemId++;
    auto* row =
        new GraphicMenuItemButtonEngine(611, getTopY() + getRowHeight() * r, info->getName(), 13, id, true, this);
    row->setToggleMode(1);
    row->setEventGroupId(1);
    if (getOptionsMenu()->getGameEngineInfoId(cSquare) == info->getUniqueId())
        row->setChecked(true);
    updateItemVisibility(false, row);
    rows->addMenuItem(row);
    gameEngineInfoMap[id] = info;
    // setVisible applies the rating limits and the selection only on a change from hidden to
    // shown, so the list is hidden first to bring the new row under them.
    if (isVisible()) {
        setVisible(false);
        setVisible(true);
    }
}

void GraphicSelectorEngines::constructItemsMenu()
{
    GraphicOptionsMenu* options = getOptionsMenu();
    const INT n = options->getNumberOfGameEngineInfos();
    // The options menu lists all sorts together; the filter keeps its order for the rows.
    for (INT i = 0; i < n; ++i) {
        ot::RefPtr<game::GameEngineInfo> copy = options->getGameEngineInfoSortedByRating(i);
        if (!copy.isNull() && copy->getSort() == dSort)
            addGameEngineInfoItem(copy);
    }
    setTopIndex(0);
}

ot::RefPtr<game::GameEngineInfo> GraphicSelectorEngines::getGameEngineInfo(INT dMenuItemId)
{
    auto it = gameEngineInfoMap.find(dMenuItemId);
    return it == gameEngineInfoMap.end() ? ot::RefPtr<game::GameEngineInfo>() : it->second;
}

// Searches the map backwards, from unique engine id to row id. An unknown engine is logged and
// gives -1, which callers must expect.
INT GraphicSelectorEngines::getMenuItemId(LONG lUniqueEngineId)
{
    for (auto& entry : gameEngineInfoMap)
        if (!entry.second.isNull() && entry.second->getUniqueId() == lUniqueEngineId)
            return entry.first;
    logger().error(format("Error in GraphicSelectorEngines::getMenuItemId(LONG lUniqueEngineId), unknown "
                          "lUniqueEngineId: %ld",
                          lUniqueEngineId));
    return -1;
}

void GraphicSelectorEngines::onShow()
{
    // Counter, map and rows are reset together; a leftover map entry would tie a new row's id to
    // an old description.
    dNextMenuItemId = FIRST_ROW_ID;
    gameEngineInfoMap.clear();
    getSelectorMenuInfo()->deleteMenuItems();
    constructItemsMenu();
    GraphicSelector::onShow();
}

void GraphicSelectorEngines::setVisible(bool b)
{
    // Read before the base call, which changes the visibility.
    const bool wasVisible = isVisible();
    GraphicSelector::setVisible(b);
    if (b && !wasVisible) {
        const CHAR opponent = ::getOpponentSquare(cSquare);
        GraphicOptionsMenu* options = getOptionsMenu();
        setMaxComputerRating(options->getMaxComputerRating(opponent));
        setMinLocalRating(options->getMinLocalRating(opponent));
        checkSelected();
    }
}

// Marks COMPUTER rows strictly above the limit: with 1500, a rating of 1500 stays unmarked and
// 1501 is marked. Rows of other sorts are left alone.
void GraphicSelectorEngines::setMaxComputerRating(INT dMaxRating)
{
    for (GraphicMenuItem* item : *getSelectorMenuInfo()) {
        auto* row = dynamic_cast<GraphicMenuItemButtonEngine*>(item);
        if (row == nullptr)
            continue;
        ot::RefPtr<game::GameEngineInfo> info = getGameEngineInfo(row->getId());
        if (!info.isNull() && info->getSort() == game::COMPUTER)
            row->setAboveRatingLimit(info->getRating() > dMaxRating);
    }
}

// The counterpart for LOCAL rows: with a minimum of 1200, 1199 is marked and 1200 is not.
void GraphicSelectorEngines::setMinLocalRating(INT dMinRating)
{
    for (GraphicMenuItem* item : *getSelectorMenuInfo()) {
        auto* row = dynamic_cast<GraphicMenuItemButtonEngine*>(item);
        if (row == nullptr)
            continue;
        ot::RefPtr<game::GameEngineInfo> info = getGameEngineInfo(row->getId());
        if (!info.isNull() && info->getSort() == game::LOCAL)
            row->setBelowRatingLimit(info->getRating() < dMinRating);
    }
}

// Returns 1 if the side's chosen player has a row here. Otherwise it unchecks all rows and returns
// 0, as happens when the choice is of another sort.
INT GraphicSelectorEngines::checkSelected()
{
    const LONG chosen = getOptionsMenu()->getGameEngineInfoId(cSquare);
    // setSelected is given the position in the list, not the item id, so the rows are counted
    // along the way.
    int k = 0;
    for (GraphicMenuItem* row : *getSelectorMenuInfo()) {
        if (row == nullptr)
            continue;
        ot::RefPtr<game::GameEngineInfo> info = getGameEngineInfo(row->getId());
        if (!info.isNull() && info->getUniqueId() == chosen) {
            setSelected(k, true);
            return 1;
        }
        ++k;
    }
    getSelectorMenuInfo()->setAllChecked(false);
    return 0;
}

// ---- choosing -------------------------------------------------------------------------------------

void GraphicSelectorEngines::onClick(int dId)
{
    if (getSelectorMenuInfo()->getMenuItem(dId) != nullptr)
        selectMenuItem(dId);
    GraphicSelector::onClick(dId);
}

// An id without a description, such as the -1 of getMenuItemId, queues nothing and only has the
// check marks set again.
void GraphicSelectorEngines::selectMenuItem(INT dMenuItemId)
{
    ot::RefPtr<game::GameEngineInfo> player = getGameEngineInfo(dMenuItemId);
    bool changed = false;
    if (!player.isNull()) {
        // Compared before checkSelected moves the mark. Choosing the same row again still queues a
        // command but does not rebuild the player tab.
        changed = dMenuItemId != getSelectorMenuInfo()->getCheckedMenuItemId(1);
        GraphicOptionsMenu* options = getOptionsMenu();
        options->getCommandProxy()->addCommand(
            ot::RefPtr<game::Command>(new GraphicSelectorEnginesCommand(cSquare, player->getUniqueId())));
        // Must be noted before checkSelected, which asks the options menu for the chosen id.
        options->setGameEngineInfoId(cSquare, player->getUniqueId());
    }
    if (changed && optionsMenuPlayer != nullptr)
        optionsMenuPlayer->changeGameEngineInfo(player);
    checkSelected();
}

void GraphicSelectorEngines::selectGameEngineInfo(const ot::RefPtr<game::GameEngineInfo>& info)
{
    if (!info.isNull())
        selectMenuItem(getMenuItemId(info->getUniqueId()));
}

// Passes the selection to the next row, or else to the previous one: of the ids 5, 6 and 7,
// removing 6 selects 7, and removing 7 selects 6. If neither neighbour is left, the player tab is
// emptied.
void GraphicSelectorEngines::removeGameEngineInfo(LONG lUniqueEngineId)
{
    const INT id = getMenuItemId(lUniqueEngineId);
    if (id == -1)
        return;
    GraphicMenuInfo* rows = getSelectorMenuInfo();
    GraphicMenuItem* row = rows->getMenuItem(id);
    if (row == nullptr)
        return;
    gameEngineInfoMap.erase(id);
    rows->removeMenuItem(row);
    if (rows->getMenuItemsCount() == 0) {
        optionsMenuPlayer->changeGameEngineInfo(ot::RefPtr<game::GameEngineInfo>());
    } else if (gameEngineInfoMap.count(id + 1) != 0) {
        selectMenuItem(id + 1);
    } else if (gameEngineInfoMap.count(id - 1) != 0) {
        selectMenuItem(id - 1);
    } else {
        optionsMenuPlayer->changeGameEngineInfo(ot::RefPtr<game::GameEngineInfo>());
    }
    refreshVisibility();
}

void GraphicSelectorEngines::setGameEngineInfoName(LONG lUniqueEngineId, const String& sName)
{
    const INT id = getMenuItemId(lUniqueEngineId);
    if (id == -1)
        return;
    // Changes the row's caption only; the description in the map is left to the caller.
    if (auto* row = dynamic_cast<GraphicMenuItemButton*>(getSelectorMenuInfo()->getMenuItem(id)))
        row->setText(sName);
}

void GraphicSelectorEngines::onEnter(int dId) { GraphicSelector::onEnter(dId); }
void GraphicSelectorEngines::draw() { GraphicSelector::draw(); }
void GraphicSelectorEngines::onMouseClick(int x, int y) { GraphicSelector::onMouseClick(x, y); }

} // namespace graphics
