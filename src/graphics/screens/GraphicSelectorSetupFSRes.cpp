/*
 * Offers the full-screen resolutions as toggle rows and remembers which one is picked, without
 * applying it. onShow builds the rows and reloads the pick from GameConfig, onClick changes it,
 * and the setup screen reads it through getSelectedResolution. A map from row id to resolution
 * index links the rows to GameConfig's numbering.
 */
#include "graphics/screens/GraphicSelectorSetupFSRes.h"

#include "game/GameConfig.h"
#include "gfx.h"
#include "graphics/toolkit/EventObject.h"
#include "graphics/toolkit/GraphicMenuInfo.h"
#include "graphics/toolkit/GraphicMenuItemButton.h"
#include "utils/utils.h"

#include <log4cpp/Category.hh>

namespace graphics {

namespace {
log4cpp::Category& logger()
{
    static log4cpp::Category& c = getCategory("graphic.GraphicSelectorSetupFSRes");
    return c;
}
} // namespace

GraphicSelectorSetupFSRes::GraphicSelectorSetupFSRes() : GraphicSelector(19, 34, 96, 11, 38, 383)
{
    logger().debug(format("Constructing GraphicSelectorSetupFSRes, eventVector size:%d",
                          static_cast<int>(EventObject::getEventObjectVector().size())));
    // No rows are built here; they first appear with onShow.
    selectedResolution = game::GameConfig::getFullscreenResolution();
}

GraphicSelectorSetupFSRes::~GraphicSelectorSetupFSRes() = default;

void GraphicSelectorSetupFSRes::fillResolutions()
{
    // Rows are deleted here, but the row counter, the next id and the id map are not reset. onShow
    // resets them before this call, which keeps positions and ids starting from the top.
    getSelectorMenuInfo()->deleteMenuItems();
    setTopIndex(0);
    for (int i = 0; i < game::GameConfig::NUMBER_OF_RESOLUTIONS; ++i)
        addResolution(i, game::GameConfig::getFullscreenResolutionName(i));
}

void GraphicSelectorSetupFSRes::addResolution(int dIndex, const std::string& sName)
{
    // After a reset, the first row gets y 96 and id 7, the fourth y 129 and id 10.
    const int row = rowCount++;
    const int id = nextItemId++;
    auto* item = new GraphicMenuItemButton(611, 96 + 11 * row, sName, 13, id, true, this);
    item->setToggleMode(1);
    item->setEventGroupId(1);
    updateItemVisibility(false, item);
    // Only the selector's row list owns the row.
    getSelectorMenuInfo()->addMenuItem(item);
    idToResolution[id] = dIndex;
    // A row added while the list is showing needs its visibility worked out at once.
    if (isVisible())
        refreshVisibility();
}

int GraphicSelectorSetupFSRes::getResolutionIndex(int dId)
{
    auto it = idToResolution.find(dId);
    return it == idToResolution.end() ? -1 : it->second;
}

int GraphicSelectorSetupFSRes::markSelectedResolution()
{
    // setSelected takes a position in the list, not an id, so n counts the rows passed so far,
    // leaving out null entries. When no row matches, the checks are cleared so that no other
    // resolution looks chosen.
    GraphicMenuInfo* rows = getSelectorMenuInfo();
    int n = 0;
    for (GraphicMenuItem* row : *rows) {
        if (row == nullptr)
            continue;
        if (getResolutionIndex(row->getId()) == selectedResolution) {
            setSelected(n, true);
            return 1;
        }
        ++n;
    }
    rows->setAllChecked(false);
    return 0;
}

int GraphicSelectorSetupFSRes::getSelectedResolution() { return selectedResolution; }
void GraphicSelectorSetupFSRes::setSelectedResolution(int dResolution) { selectedResolution = dResolution; }

void GraphicSelectorSetupFSRes::onShow()
{
    // The reset has to precede fillResolutions, which draws on these counters. Reading the
    // configured resolution afterwards discards a pick that was not applied.
    rowCount = 0;
    nextItemId = 7;
    idToResolution.clear();
    fillResolutions();
    selectedResolution = game::GameConfig::getFullscreenResolution();
    GraphicSelector::onShow();
}

void GraphicSelectorSetupFSRes::setVisible(bool b)
{
    // Read before the base call changes it. Only a change from hidden to visible marks the row; a
    // repeated setVisible(true) does not mark it again.
    const bool wasVisible = isVisible();
    GraphicSelector::setVisible(b);
    if (b && !wasVisible)
        markSelectedResolution();
}

void GraphicSelectorSetupFSRes::onClick(int dId)
{
    GraphicMenuInfo* rows = getSelectorMenuInfo();
    // The checked id is compared before the base class handles the click, since that may change
    // it. An unknown id or the row already checked leaves the pick alone.
    if (rows->getMenuItem(dId) != nullptr && dId != rows->getCheckedMenuItemId(1))
        selectedResolution = getResolutionIndex(dId);
    GraphicSelector::onClick(dId);
}

void GraphicSelectorSetupFSRes::draw()
{
    try {
        // The background goes first so that the rows are drawn over it.
        RECT rc = {0, 0, 216, 466};
        BltObject(582, 41, &rc, 29);
        GraphicSelector::draw();
    } catch (...) {
        logger().error("Caught unknown exception in GraphicSelectorSetupFSRes::draw()");
        throw;
    }
}

} // namespace graphics
