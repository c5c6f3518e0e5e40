/*
 * Shows the moves of a replayed game as rows and turns a click on one into a position of the
 * replay. Row k, counted from zero, has the id k + 4 and shows move k + 1; onClick() undoes this
 * mapping and calls the owner, which selects the matching row here in return. updateMoves()
 * decides by counts alone, so the owner empties the list before it passes another game.
 */
#include "graphics/screens/GraphicSelectorReplayMoves.h"

#include "game/Board.h"
#include "game/Game.h"
#include "game/Move.h"
#include "graphics/screens/GraphicMenuItemButtonMove.h"
#include "graphics/screens/GraphicSelectorReplayMenu.h"
#include "graphics/toolkit/GraphicMenuInfo.h"
#include "ot/AutoLock.h"
#include "utils/utils.h"

#include <log4cpp/Category.hh>

namespace graphics {

namespace {
log4cpp::Category& logger()
{
    static log4cpp::Category& c = getCategory("graphic.GraphicSelectorReplayMoves");
    return c;
}
} // namespace

GraphicSelectorReplayMoves::GraphicSelectorReplayMoves(GraphicSelectorReplayMenu* pOwner)
    : GraphicSelector(6, 34, 96, 11, 38, 383), owner(pOwner)
{
    logger().debug(format("Constructing GraphicSelectorReplayMoves, eventVector size:%d",
                          static_cast<int>(EventObject::getEventObjectVector().size())));
    constructItemsMenu();
}

GraphicSelectorReplayMoves::~GraphicSelectorReplayMoves() = default;

// The rows come from the game at every opening.
void GraphicSelectorReplayMoves::constructItemsMenu() {}

void GraphicSelectorReplayMoves::updateMoves(const ot::RefPtr<game::Game>& game)
{
    if (!game)
        return;
    ot::RefPtr<game::Board> board = game->getBoard();
    if (!board)
        return;
    GraphicMenuInfo* rows = getSelectorMenuInfo();
    {
        ot::AutoLock lock(*game);
        // Set before the loop, since addMove() takes its column and row labels from this board.
        labelBoard = board;
        game::Game::MoveVector* moves = game->getMoves();
        const int n = moves ? static_cast<int>(moves->size()) : 0;
        const int r = rows->getMenuItemsCount();
        for (int k = r; k < n; ++k)
            addMove((*moves)[static_cast<std::size_t>(k)]);
        for (int k = n; k < r; ++k)
            removeLastMove();
    }
    const int count = rows->getMenuItemsCount();
    // An empty list has no last row, and count - 1 would be -1.
    if (count > 0)
        setSelected(count - 1, true);
}

void GraphicSelectorReplayMoves::addMove(const ot::RefPtr<game::Move>& move)
{
    if (!move)
        return;
    GraphicMenuInfo* rows = getSelectorMenuInfo();
    const int k = rows->getMenuItemsCount();
    GraphicMenuItem* last = rows->getLastMenuItem();
    const int y = last ? last->getPosY() + 11 : 96;
    auto* row = new GraphicMenuItemButtonMove(
        611, y, format("     %c %d.", move->getSquare() == 'X' ? 'x' : 'o', k + 1), 13, k + 4, true, this);
    row->setTextCentered(false);
    // Covers a call to addMove() before updateMoves() has supplied a board. The substitute stays
    // until updateMoves() replaces it.
    if (!labelBoard)
        labelBoard = new game::Board(19, 19);
    char column[16] = {0};
    char rowLabel[16] = {0};
    labelBoard->getColumnLabel(move->getColumn(), column, sizeof column);
    labelBoard->getRowLabel(move->getRow(), rowLabel, sizeof rowLabel);
    row->setSecondText(format("(%s,%s)", column, rowLabel));
    row->setSecondTextX(707);
    row->setToggleMode(1);
    row->setEventGroupId(1);
    updateItemVisibility(true, row);
    rows->addMenuItem(row);
    // True when the view stood at the end before this row raised the maximum by one; a view
    // scrolled further up is left where it is.
    if (getMaxTopIndex() == getTopIndex() + 1)
        scrollTo(getMaxTopIndex());
    updateThumbPosition();
    updateScrollButtons();
}

void GraphicSelectorReplayMoves::removeLastMove()
{
    GraphicMenuInfo* rows = getSelectorMenuInfo();
    GraphicMenuItem* last = rows->getLastMenuItem();
    if (!last)
        return;
    rows->removeMenuItem(last, true);
    scrollTo(getMaxTopIndex());
    // When the thumb was not updated and the list has nothing left to scroll, the thumb is put at
    // its upper limit, so that it does not keep the place it had in the longer list.
    if (!updateThumbPosition() && getMaxTopIndex() == 0)
        setThumbY(getThumbMinY());
    updateScrollButtons();
}

void GraphicSelectorReplayMoves::onClick(int dId)
{
    // Ids up to 3 belong to no move row, so id 4 gives position 1 and id 9 gives position 6. The
    // lookup also turns away larger ids without a row.
    if (dId > 3 && getSelectorMenuInfo()->getMenuItem(dId) != nullptr && owner)
        owner->showReplayPosition(dId - 3);
    GraphicSelector::onClick(dId);
}

} // namespace graphics
