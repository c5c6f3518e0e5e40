/*
 * Lists a fixed set of information pages and plays the one clicked. onShow rebuilds the rows from
 * infoPages, and pageFileMap ties each row id to its animation file. That file name is the link to
 * the owner: checkSelected compares it with the one the owner reports, and onClick hands it over.
 */
#include "graphics/screens/GraphicSelectorInfo.h"

#include "game/ResourceBundle.h"
#include "graphics/screens/GraphicInfoMenu.h"
#include "graphics/toolkit/EventObject.h"
#include "graphics/toolkit/GraphicMenuInfo.h"
#include "graphics/toolkit/GraphicMenuItemButton.h"
#include "utils/utils.h"

#include <log4cpp/Category.hh>

namespace graphics {

namespace {

log4cpp::Category& logger()
{
    static log4cpp::Category& c = getCategory("graphic.GraphicSelectorInfo");
    return c;
}

struct InfoPage {
    const char* key;
    const char* file;
};

// Table order is display order: the first page gets id 7 and the last id 11.
const InfoPage infoPages[] = {
    {"info.version", "gfx/info/infovers.flc"}, {"info.authors", "gfx/info/infoauto.flc"},
    {"info.license", "gfx/info/infolic.flc"},  {"info.appendix", "gfx/info/infoapp.flc"},
    {"info.plugins", "gfx/info/infoplug.flc"},
};

} // namespace

GraphicSelectorInfo::GraphicSelectorInfo(GraphicInfoMenu* pOwner)
    : GraphicSelector(17, 34, 96, 11, 38, 383), owner(pOwner)
{
    logger().debug(format("Constructing GraphicSelectorInfo, eventVector size:%d",
                          static_cast<int>(EventObject::getEventObjectVector().size())));
    dRowCount = 0;
    dNextItemId = 7;
}

GraphicSelectorInfo::~GraphicSelectorInfo() = default;

void GraphicSelectorInfo::constructItemsMenu()
{
    setTopIndex(0);
    for (const InfoPage& page : infoPages)
        addPage(page.file, game::ResourceBundle::getMessage(page.key));
}

void GraphicSelectorInfo::addPage(const std::string& sFileName, const std::string& sCaption)
{
    // The third page, for instance, has row 2, id 9 and y = 96 + 11 * 2 = 118. The constructor
    // passes the same 96 and 11 to GraphicSelector.
    const int row = dRowCount++;
    const int id = dNextItemId++;
    auto* item = new GraphicMenuItemButton(611, 96 + 11 * row, sCaption, 13, id, true, this);
    item->setToggleMode(1);
    item->setEventGroupId(1);
    // Hidden until the selector lays the rows out.
    updateItemVisibility(false, item);
    getSelectorMenuInfo()->addMenuItem(item);
    pageFileMap[id] = sFileName;
    if (isVisible())
        refreshVisibility();
}

std::string GraphicSelectorInfo::getPageFileName(int dId)
{
    auto it = pageFileMap.find(dId);
    return it == pageFileMap.end() ? std::string() : it->second;
}

int GraphicSelectorInfo::checkSelected()
{
    GraphicMenuInfo* rows = getSelectorMenuInfo();
    if (rows == nullptr)
        return 0;
    const std::string current = owner ? owner->getAnimationInfo() : std::string();
    // Counts positions, not ids; null rows are skipped uncounted.
    int n = 0;
    for (GraphicMenuItem* row : *rows) {
        if (row == nullptr)
            continue;
        if (getPageFileName(row->getId()) == current) {
            setSelected(n, true);
            return 1;
        }
        ++n;
    }
    // Without a match, no row may keep a mark from an earlier selection.
    rows->setAllChecked(false);
    return 0;
}

void GraphicSelectorInfo::onShow()
{
    // Reset first, because addPage takes position and id from these counters; otherwise a second
    // showing would start at row 5 and id 12.
    dRowCount = 0;
    dNextItemId = 7;
    pageFileMap.clear();
    getSelectorMenuInfo()->deleteMenuItems();
    constructItemsMenu();
    GraphicSelector::onShow();
}

void GraphicSelectorInfo::setVisible(bool b)
{
    // Taken before the base call, so a repeated setVisible(true) does not select the row again.
    const bool wasVisible = isVisible();
    GraphicSelector::setVisible(b);
    if (b && !wasVisible)
        checkSelected();
}

void GraphicSelectorInfo::onClick(int dId)
{
    GraphicMenuInfo* rows = getSelectorMenuInfo();
    if (rows->getMenuItem(dId) != nullptr) {
        const std::string file = getPageFileName(dId);
        // The page already playing is not restarted.
        if (owner && dId != rows->getCheckedMenuItemId(1))
            owner->setAnimationInfo(file);
    }
    GraphicSelector::onClick(dId);
}

void GraphicSelectorInfo::draw() { GraphicSelector::draw(); }

} // namespace graphics
