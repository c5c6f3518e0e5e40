/*
 * Checks that the list of played moves mirrors the current game after each update. The tests
 * install a game with currentGame, change it or replace it, call update by hand and read the rows
 * back. Row ids start at 4, so move n has id n + 3. The last test covers scrolling, where the list
 * follows new moves until the user moves away from the end.
 */
#include "SavesFixture.h"

#include "graphics/toolkit/GraphicMenuInfo.h"
#include "graphics/screens/GraphicMenuItemButtonMove.h"
#include "graphics/screens/GraphicSelectorMoves.h"

namespace {

using graphics::GraphicSelectorMoves;
using savestest::SavesFixture;

class MoveHistoryTest : public SavesFixture {
protected:
    void SetUp() override
    {
        SavesFixture::SetUp();
        history = GraphicSelectorMoves::getInstance();
        history->setVisible(true);
    }
    void TearDown() override
    {
        // The fixture's own reference goes first, then the singleton, and the base fixture is
        // taken down last.
        history = nullptr;
        GraphicSelectorMoves::releaseInstance();
        SavesFixture::TearDown();
    }

    int rows() { return history->getSelectorMenuInfo()->getMenuItemsCount(); }

    // n moves on distinct squares.
    static std::vector<std::pair<int, int>> moves(int n)
    {
        std::vector<std::pair<int, int>> m;
        // Fills the board line by line: i = 20 gives {1, 1}. Squares stay on the 19 by 19 board
        // for n up to 361.
        for (int i = 0; i < n; ++i)
            m.emplace_back(i / 19, i % 19);
        return m;
    }

    ot::RefPtr<GraphicSelectorMoves> history;
};

TEST_F(MoveHistoryTest, FollowsTheGameRowByRow)
{
    history->update();  // no referee: nothing
    EXPECT_EQ(rows(), 0);
    ot::RefPtr<game::Game> g = currentGame({{9, 9}, {9, 10}});
    history->update();
    ASSERT_EQ(rows(), 2);
    auto* first = dynamic_cast<graphics::GraphicMenuItemButtonMove*>(history->getSelectorMenuInfo()->getMenuItem(4));
    ASSERT_NE(first, nullptr);
    EXPECT_EQ(first->getText(), "     x 1.");
    // The zero-based 9 is shown as 10 for the number and as J, the tenth letter, for the other
    // part.
    EXPECT_EQ(first->getSecondText(), "(10,J)");
    EXPECT_EQ(first->getPosX(), 611);
    EXPECT_EQ(first->getPosY(), 96);
    auto* second = dynamic_cast<graphics::GraphicMenuItemButtonMove*>(history->getSelectorMenuInfo()->getMenuItem(5));
    EXPECT_EQ(second->getText(), "     o 2.");
    EXPECT_EQ(second->getPosY(), 107);
    // History rows are only read.
    EXPECT_FALSE(first->isActive());

    g->removeLastMove();
    // The list has to shrink as well as grow, since a move can be taken back.
    history->update();
    EXPECT_EQ(rows(), 1);
    // A new game without moves empties the list.
    currentGame({});
    history->update();
    EXPECT_EQ(rows(), 0);
}

TEST_F(MoveHistoryTest, AGameThatStartsWithMovesReplacesEveryRow)
{
    currentGame({{0, 0}, {0, 1}});
    history->update();
    // A loaded game: its own moves from the first frame on.
    currentGame({{9, 9}, {9, 10}, {10, 10}});
    history->update();
    // The new game is longer than the old one, so adding just a third row would give the right
    // count while the first row still named {0, 0}. The text check below rules that out.
    ASSERT_EQ(rows(), 3);
    auto* first = dynamic_cast<graphics::GraphicMenuItemButtonMove*>(history->getSelectorMenuInfo()->getMenuItem(4));
    ASSERT_NE(first, nullptr);
    EXPECT_EQ(first->getSecondText(), "(10,J)");
}

TEST_F(MoveHistoryTest, KeepsTheNewestMoveInViewUnlessTheUserScrolledAway)
{
    // 34 moves still fit with the top index at 0. The 35th pushes it to 1, so row id 4 is hidden
    // and id 38 is in view.
    ot::RefPtr<game::Game> g = currentGame(moves(34));
    history->update();
    EXPECT_EQ(history->getTopIndex(), 0);
    g->addMove(5, 5, 'X', 10);
    history->update();
    EXPECT_EQ(history->getTopIndex(), 1);
    EXPECT_TRUE(history->getSelectorMenuInfo()->getMenuItem(4 + 34)->isVisible());
    EXPECT_FALSE(history->getSelectorMenuInfo()->getMenuItem(4)->isVisible());

    history->scrollTo(0);
    // With the view moved back to the top, the 36th move must not pull it down again.
    g->addMove(5, 6, 'O', 10);
    history->update();
    EXPECT_EQ(history->getTopIndex(), 0);
}

} // namespace
