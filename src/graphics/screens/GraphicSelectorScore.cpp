/*
 * Lists the players known to GameConfig as toggle rows and reports a clicked row to the hall of
 * fame as a rating position. Row ids are the position plus 4: rebuild assigns them and onClick
 * subtracts the 4 again, so both must change together. The rows are a snapshot taken under
 * GameConfig's sync lock, and onShow takes a fresh one.
 */
#include "graphics/screens/GraphicSelectorScore.h"

#include "game/GameConfig.h"
#include "game/GameEngineInfo.h"
#include "graphics/screens/GraphicHallOfFame.h"
#include "graphics/toolkit/EventObject.h"
#include "graphics/toolkit/GraphicMenuInfo.h"
#include "graphics/toolkit/GraphicMenuItemButton.h"
#include "ot/AutoLock.h"
#include "utils/utils.h"

#include <log4cpp/Category.hh>

namespace graphics {

namespace {
log4cpp::Category& logger()
{
    static log4cpp::Category& c = getCategory("graphic.GraphicSelectorScore");
    return c;
}
} // namespace

GraphicSelectorScore::GraphicSelectorScore(GraphicHallOfFame* pHallOfFame) : GraphicSelector(7, 34, 96, 11, 38, 383)
{
    logger().debug(format("Constructing GraphicSelectorScore, eventVector size:%d",
                          static_cast<int>(EventObject::getEventObjectVector().size())));
    rebuild();
    hallOfFame = pHallOfFame;
}

GraphicSelectorScore::~GraphicSelectorScore() = default;

void GraphicSelectorScore::rebuild()
{
    {
        // The reference is declared before the lock and so outlives it, which keeps the sync
        // object alive until it is unlocked.
        ot::RefPtr<ot::SynchronizedObject> sync = game::GameConfig::getSync();
        ot::AutoLock lock(sync.get());
        // Best first: row k is the hall of fame's position k.
        int k = 0;
        // Walks from the end to the beginning, so the last entry becomes row 0 with y 96 and id 4,
        // and the one before it gets y 107 and id 5. Null entries are skipped without advancing k,
        // which leaves no gap in rows or ids.
        for (auto it = game::GameConfig::endGameEngineInfos(); it != game::GameConfig::beginGameEngineInfos();) {
            const ot::RefPtr<game::GameEngineInfo>& info = *--it;
            if (!info)
                continue;
            // A network opponent that never connected has no peer name yet.
            std::string caption = info->getSort() == game::INTERNET ? info->getRemoteName() : info->getName();
            if (caption.empty())
                caption = info->getName();
            auto* row = new GraphicMenuItemButton(611, 96 + 11 * k, caption, 13, k + 4, true, this);
            row->setToggleMode(1);
            row->setEventGroupId(1);
            updateItemVisibility(false, row);
            getSelectorMenuInfo()->addMenuItem(row);
            ++k;
        }
    }
    setTopIndex(0);
}

void GraphicSelectorScore::onShow()
{
    // rebuild only appends, so without this the old rows would stay and their ids would occur
    // twice.
    getSelectorMenuInfo()->deleteMenuItems();
    rebuild();
    GraphicSelector::onShow();
}

void GraphicSelectorScore::onClick(int dId)
{
    GraphicSelector::onClick(dId);
    if (getSelectorMenuInfo()->getMenuItem(dId) == nullptr || dId < 4)
        return;
    // The position is looked up again because the rows are only as fresh as the last rebuild. Id
    // 6, for example, asks for position 2.
    if (game::GameConfig::getGameEngineInfoSortedByRating(dId - 4, 1) && hallOfFame)
        hallOfFame->setWantedFromScoreRow(dId - 4);
}

void GraphicSelectorScore::draw() { GraphicSelector::draw(); }

} // namespace graphics
