/*
 * Checks the board's storage, index arithmetic, labels and search for five equal squares in a
 * line, and the Move object. The squares lie row by row in one NUL-terminated text, index = row *
 * 19 + column, so the tests compare whole boards as strings and place stones by writing through
 * getData(). The line tables are checked against plain geometry, and findFives() is then tried on
 * known positions. Directions 0 to 3 mean row, main diagonal, column and anti-diagonal throughout.
 */
#include <gtest/gtest.h>

#include <cstring>
#include <set>
#include <string>
#include <vector>

#include "game/Board.h"
#include "game/Move.h"

using game::Board;
using game::Move;
using ot::RefPtr;

namespace {

// Writes straight into the board's data without a range check, so every index must lie between 0
// and 360.
RefPtr<Board> boardWith(char square, std::initializer_list<int> indices)
{
    RefPtr<Board> board = new Board(19, 19);
    for (int i : indices)
        board->getData()[i] = square;
    return board;
}

} // namespace

TEST(Board, NewBoardIsEmptyTextWithNul)
{
    Board board(19, 19);
    // Building a string from the data stops at the first NUL, so this also proves that none stands
    // among the 361 squares.
    EXPECT_EQ(std::string(361, 'N'), std::string(board.getData()));
    EXPECT_EQ('\0', board.getData()[361]);
    // Row 9, column 9: 9 * 19 + 9 = 180.
    EXPECT_EQ(180, board.getCenter());
    EXPECT_EQ(361, board.countSquares('N'));
    EXPECT_EQ(0, board.countSquares('X'));
}

TEST(Board, IndexRowColumnAndInside)
{
    Board board(19, 19);
    EXPECT_EQ(342, board.getIndex(18, 0));
    EXPECT_EQ(18, board.getRow(342));
    EXPECT_EQ(0, board.getColumn(342));
    EXPECT_TRUE(board.isInside(18, 0));
    EXPECT_FALSE(board.isInside(19, 0));
    EXPECT_FALSE(board.isInside(0, -1));
    EXPECT_EQ(9, Board::getMiddle(19));
}

TEST(Board, Labels)
{
    Board board(19, 19);
    char buf[16];
    struct Case { int row; const char* label; };
    // Row letters count up from the bottom: row 18 is "A", row 9 is the tenth letter "J" and row 0
    // the nineteenth, "S". Columns are numbered from 1, left to right.
    for (Case c : {Case{0, "S"}, Case{18, "A"}, Case{9, "J"}}) {
        board.getRowLabel(c.row, buf, sizeof buf);
        EXPECT_STREQ(c.label, buf) << "row " << c.row;
    }
    board.getColumnLabel(0, buf, sizeof buf);
    EXPECT_STREQ("1", buf);
    board.getColumnLabel(18, buf, sizeof buf);
    EXPECT_STREQ("19", buf);
    // Two bytes hold one character and the closing NUL, so "19" becomes "1".
    board.getColumnLabel(18, buf, 2); // cut to the buffer
    EXPECT_STREQ("1", buf);
}

TEST(Board, TextConstructorCopyAndShortText)
{
    std::string text(361, 'N');
    text[5] = 'X';
    text[360] = 'O';
    RefPtr<Board> board = new Board(text.c_str(), 19, 19);
    EXPECT_EQ(text, board->getData());

    RefPtr<Board> copy = new Board(board);
    EXPECT_EQ(text, copy->getData());
    copy->getData()[5] = 'N';
    EXPECT_EQ('X', board->getData()[5]) << "a copy shares no squares";

    // Text shorter than the board fills the first squares, and the other 359 are set to 'N'.
    Board shortOne("XO", 19, 19);
    EXPECT_EQ("XO" + std::string(359, 'N'), shortOne.getData());

    // The caller owns this array and must free it with delete[].
    char* data = board->copyData();
    EXPECT_EQ(text, data);
    delete[] data;
}

TEST(Board, MoveSquare)
{
    Board board(19, 19);
    RefPtr<Move> move = new Move(9, 9, 'X', 1500);
    // The result points into the board's own data, so writing through it places the stone.
    char* square = board.getMoveSquare(move);
    ASSERT_NE(nullptr, square);
    *square = 'X';
    EXPECT_EQ('X', board.getData()[180]);
    // Without the bounds check these two would give index 361, the closing NUL, and index -1, in
    // front of the data.
    EXPECT_EQ(nullptr, board.getMoveSquare(new Move(19, 0, 'X', 0)));
    EXPECT_EQ(nullptr, board.getMoveSquare(new Move(0, -1, 'X', 0)));
}

TEST(Board, Differences)
{
    Board board(19, 19);
    std::string same(361, 'N');
    std::vector<int> indices;
    EXPECT_FALSE(board.getDifferences(same.c_str(), indices));
    EXPECT_TRUE(indices.empty());

    std::string changed = same;
    changed[200] = 'O';
    EXPECT_TRUE(board.getDifferences(changed, indices));
    EXPECT_EQ(std::vector<int>{200}, indices);
}

TEST(Board, DirectionTables)
{
    // Directions 4 to 7 are 0 to 3 walked backwards. The single index step must agree with the row
    // and column steps, for example 1 * 19 + 1 = 20 for the main diagonal.
    for (int d = 0; d < 8; ++d) {
        EXPECT_EQ(Board::getDirectionRowStep(d) * 19 + Board::getDirectionColumnStep(d), Board::getDirectionStep(d));
        if (d >= 4) {
            EXPECT_EQ(-Board::getDirectionStep(d - 4), Board::getDirectionStep(d));
        }
    }
}

// Every window of every line must be five squares of one straight line inside
// the board, every window of five on the board must be listed exactly once.
TEST(Board, LineTablesCoverEveryWindowOnce)
{
    std::set<std::vector<int>> seen;
    int total = 0;
    for (int d = 0; d < 4; ++d) {
        for (int l = 0; l < game::boardLineCounts[d]; ++l) {
            const game::BoardLine line = game::boardLines[d][l];
            // A line of n squares has n - 4 windows of five, so a full row of 19 has 15. Window w
            // starts w steps after the line's first square.
            for (int w = 0; w < line.windows; ++w) {
                std::vector<int> window;
                int row = line.first / 19 + w * game::directionRowSteps[d];
                int col = line.first % 19 + w * game::directionColumnSteps[d];
                for (int i = 0; i < 5; ++i) {
                    // Row and column are followed separately because an index alone hides a step
                    // over the edge: 18 + 1 = 19 is a valid square, but on the next row.
                    int r = row + i * game::directionRowSteps[d], c = col + i * game::directionColumnSteps[d];
                    ASSERT_TRUE(r >= 0 && r < 19 && c >= 0 && c < 19) << "direction " << d << " line " << l;
                    window.push_back(r * 19 + c);
                }
                // insert() reports false if the same five squares were already listed.
                EXPECT_TRUE(seen.insert(window).second);
                ++total;
            }
        }
    }
    // Rows and columns give 19 * 15 = 285 windows each, the two diagonal directions 15 * 15 = 225
    // each, together 1020. With no duplicates and none off the board, this total means that none
    // is missing.
    EXPECT_EQ(1020, total);
    // The corner lines are just five squares long: 266 is row 14, column 0, and 284 is row 14,
    // column 18.
    EXPECT_EQ(266, game::boardLines[1][0].first);
    EXPECT_EQ(1, game::boardLines[1][0].windows);
    EXPECT_EQ(284, game::boardLines[3][28].first);
    EXPECT_EQ(1, game::boardLines[3][28].windows);
}

TEST(Board, FindFives)
{
    struct Case {
        const char* name;
        std::vector<int> stones;
        int direction;  // the only direction with hits, -1 for none
        int count;
        // Five entries for each hit, in the order found, so squares shared by overlapping windows
        // appear more than once.
        std::vector<int> indices;
    };
    // Six in a row counts as two windows, 0 to 4 and 1 to 5. Stones 17 to 21 have consecutive
    // indices, but 17 and 18 end row 0 while 19 to 21 begin row 1, so they form no line.
    const std::vector<Case> cases = {
        {"row", {0, 1, 2, 3, 4}, 0, 1, {0, 1, 2, 3, 4}},
        {"six in a row", {0, 1, 2, 3, 4, 5}, 0, 2, {0, 1, 2, 3, 4, 1, 2, 3, 4, 5}},
        {"four", {0, 1, 2, 3}, -1, 0, {}},
        {"gap", {0, 1, 2, 4, 5}, -1, 0, {}},
        {"wraps from one row to the next", {17, 18, 19, 20, 21}, -1, 0, {}},
        {"main diagonal", {0, 20, 40, 60, 80}, 1, 1, {0, 20, 40, 60, 80}},
        {"shortest anti-diagonal", {4, 22, 40, 58, 76}, 3, 1, {4, 22, 40, 58, 76}},
        {"column at the bottom right", {284, 303, 322, 341, 360}, 2, 1, {284, 303, 322, 341, 360}},
        {"last main diagonal", {266, 286, 306, 326, 346}, 1, 1, {266, 286, 306, 326, 346}},
    };
    for (const Case& c : cases) {
        RefPtr<Board> board = new Board(19, 19);
        for (int i : c.stones)
            board->getData()[i] = 'X';
        std::vector<int> indices;
        EXPECT_EQ(c.count, board->findFives('X', indices)) << c.name;
        EXPECT_EQ(c.indices, indices) << c.name;
        std::vector<int> none;
        EXPECT_EQ(0, board->findFives('O', none)) << c.name;
        // Searching each direction alone shows that the hit is credited to the right one; with -1
        // all four must find nothing.
        for (int d = 0; d < 4; ++d) {
            std::vector<int> dirIndices;
            EXPECT_EQ(d == c.direction ? c.count : 0, board->findFivesInDirection(d, 'X', dirIndices))
                << c.name << " direction " << d;
        }
    }
}

TEST(Board, StoneCompletingTwoLinesYieldsBoth)
{
    // A row and a column that share their first stone, 180. Directions are searched in order, so
    // the row's indices come before the column's and 180 is listed twice.
    RefPtr<Board> board = boardWith('O', {180, 181, 182, 183, 184, 199, 218, 237, 256});
    std::vector<int> indices;
    EXPECT_EQ(2, board->findFives('O', indices));
    EXPECT_EQ((std::vector<int>{180, 181, 182, 183, 184, 180, 199, 218, 237, 256}), indices);
}

TEST(Board, OtherSizesAreNotSearched)
{
    // A full 5 by 5 board does contain fives, but the line tables describe 19 by 19 only, so the
    // search must return nothing instead of using them here.
    Board small(5, 5);
    std::memset(small.getData(), 'X', 25);
    std::vector<int> indices;
    EXPECT_EQ(0, small.findFives('X', indices));
    EXPECT_TRUE(indices.empty());
}

TEST(Move, FieldsAndCopy)
{
    RefPtr<Move> move = new Move(9, 9, 'X', 1500);
    EXPECT_EQ(9, move->getRow());
    EXPECT_EQ(9, move->getColumn());
    EXPECT_EQ('X', move->getSquare());
    EXPECT_EQ(1500, move->getDuration());
    EXPECT_EQ(180, move->dRow * 19 + move->dColumn);

    RefPtr<Move> copy = new Move(move);
    EXPECT_NE(move, copy);
    EXPECT_EQ(move->dRow, copy->dRow);
    EXPECT_EQ(move->dColumn, copy->dColumn);
    EXPECT_EQ(move->cSquare, copy->cSquare);
    EXPECT_EQ(move->lDuration, copy->lDuration);
}
