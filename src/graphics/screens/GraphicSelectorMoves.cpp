/*
 * Mirrors the moves of the referee's current game as rows in a scrolling list. update() compares
 * the number of rows with the number of moves, then appends rows through addMove() or drops them
 * from the end through removeLastRow(), and both of these refresh the scroll thumb and buttons.
 * The comparison is by count, so it relies on moves being added and removed at the end of the
 * game. rowsGame covers the other case, a different game object, by emptying the list first.
 */
#include "graphics/screens/GraphicSelectorMoves.h"

#include "game/Board.h"
#include "game/Game.h"
#include "game/Move.h"
#include "game/Referee.h"
#include "gfx.h"
#include "graphics/faces/FlicAnimationInfo.h"
#include "graphics/screens/GraphicMenuItemButtonMove.h"
#include "graphics/toolkit/GraphicMenuInfo.h"
#include "graphics/toolkit/GraphicMenuItemAnimation.h"
#include "ot/AutoLock.h"
#include "utils/utils.h"

#include <log4cpp/Category.hh>

namespace graphics {

namespace {

log4cpp::Category& logger()
{
    static log4cpp::Category& c = getCategory("graphic.GraphicSelectorMoves");
    return c;
}

// Returns a reference, so that getInstance() can fill and releaseInstance() can clear the same
// static pointer.
ot::RefPtr<GraphicSelectorMoves>& instanceRef()
{
    static ot::RefPtr<GraphicSelectorMoves> instance;
    return instance;
}

} // namespace

ot::RefPtr<GraphicSelectorMoves> GraphicSelectorMoves::getInstance()
{
    if (!instanceRef())
        instanceRef() = new GraphicSelectorMoves();
    return instanceRef();
}

ot::RefPtr<GraphicSelectorMoves> GraphicSelectorMoves::getExistingInstance() { return instanceRef(); }

void GraphicSelectorMoves::releaseInstance() { instanceRef() = nullptr; }

GraphicSelectorMoves::GraphicSelectorMoves() : GraphicSelector(6, 34, 96, 11, 38, 383)
{
    logger().debug(format("Constructing GraphicSelectorMoves, eventVector size:%d",
                          static_cast<int>(EventObject::getEventObjectVector().size())));
    createTitleItem();
    updateScrollButtons();
}

GraphicSelectorMoves::~GraphicSelectorMoves() = default;

void GraphicSelectorMoves::createTitleItem()
{
    ot::RefPtr<AnimationInfo> info(new FlicAnimationInfo("gfx/menu_items/butt02.flc", 0, 206, 22));
    auto* title = new GraphicMenuItemAnimation(585, 470, 206, 22, 0, -1, true, this, info, info);
    title->setEnabled(false);
    getMenuInfo()->addMenuItem(title);
}

void GraphicSelectorMoves::update()
{
    ot::RefPtr<game::Referee> referee = game::Referee::getInstance();
    if (!referee)
        return;
    ot::RefPtr<game::Game> game = referee->getGame();
    if (!game)
        return;
    ot::RefPtr<game::Board> board = game->getBoard();
    if (!board)
        return;
    // Counts cannot tell two games apart: with 10 old rows and 12 moves in the new game, two rows
    // would be added and the first ten would still show the old moves.
    if (game != rowsGame) {
        while (getSelectorMenuInfo()->getMenuItemsCount() > 0)
            removeLastRow();
        rowsGame = game;
    }
    // The referee thread appends moves under this lock.
    ot::AutoLock lock(*game);
    game::Game::MoveVector* moves = game->getMoves();
    // A null move vector counts as zero moves, so the second loop then removes the rows there are.
    const int n = moves ? static_cast<int>(moves->size()) : 0;
    const int r = getSelectorMenuInfo()->getMenuItemsCount();
    // At most one of the two loops runs. With 3 rows and 5 moves, k takes 3 and 4 and adds the
    // fourth and fifth move; with 5 rows and 3 moves, the other loop removes two rows.
    for (int k = r; k < n; ++k)
        addMove((*moves)[static_cast<std::size_t>(k)], board);
    for (int k = n; k < r; ++k)
        removeLastRow();
}

void GraphicSelectorMoves::addMove(const ot::RefPtr<game::Move>& move, const ot::RefPtr<game::Board>& board)
{
    if (!move || !board)
        return;
    GraphicMenuInfo* rows = getSelectorMenuInfo();
    const int k = rows->getMenuItemsCount();
    GraphicMenuItem* last = rows->getLastMenuItem();
    // Placed relative to where the last row is now, not by index, so the new row lands directly
    // below it even after scrolling has moved the rows. The first row goes to 96, the second to
    // 107.
    const int y = last ? last->getPosY() + 11 : 96;
    const String caption = format("     %c %d.", move->getSquare() == 'X' ? 'x' : 'o', k + 1);
    auto* row = new GraphicMenuItemButtonMove(611, y, caption, 13, k + 4, true, this);
    row->setToggleMode(1);
    row->setEventGroupId(1);
    // A history row is only read, never clicked.
    row->setBlockingOwner(this);
    row->setTextCentered(false);
    char column[16] = {0};
    char rowLabel[16] = {0};
    board->getColumnLabel(move->getColumn(), column, sizeof column);
    board->getRowLabel(move->getRow(), rowLabel, sizeof rowLabel);
    row->setSecondText(format("(%s,%s)", column, rowLabel));
    row->setSecondTextX(707);
    updateItemVisibility(true, row);
    rows->addMenuItem(row);
    // The new row can raise the maximum by one. If top and maximum were both 4 and the maximum is
    // now 5, the view follows; a user who had scrolled up to 2 stays there.
    if (getMaxTopIndex() == getTopIndex() + 1) {
        // The end of the list was in view: follow the newest move.
        if (setTopIndex(getMaxTopIndex()))
            layoutItems(getTopIndex());
    }
    updateThumbPosition();
    updateScrollButtons();
}

void GraphicSelectorMoves::removeLastRow()
{
    GraphicMenuInfo* rows = getSelectorMenuInfo();
    GraphicMenuItem* last = rows->getLastMenuItem();
    if (!last)
        return;
    rows->removeMenuItem(last, true);
    // Moves the view to the end of the shortened list, since the old top index may now lie past
    // the maximum.
    if (setTopIndex(getMaxTopIndex()))
        layoutItems(getTopIndex());
    updateThumbPosition();
    updateScrollButtons();
}

void GraphicSelectorMoves::draw()
{
    try {
        RECT source = {0, 0, 216, 466};
        BltObject(582, 41, &source, 3);
        GraphicSelector::draw();
    } catch (...) {
        // Logged here for the place, then rethrown so that the caller still sees the failure.
        logger().error("Caught unknown exception in GraphicSelectorMoves::draw()");
        throw;
    }
}

} // namespace graphics
