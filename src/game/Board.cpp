/*
 * Keeps a board as one row-after-row run of square characters closed by a NUL, and answers
 * questions about it: labels, counts, differences and runs of five. Construction settles the size
 * first, turning an unusable one into a 0 x 0 board, and fills the squares with 'N' before any
 * text is copied over them. The search for fives follows the lines listed in boardLines by adding
 * a fixed index step, so it needs no coordinate tests but works on a 19 x 19 board alone.
 */
#include "game/Board.h"

#include <algorithm>
#include <cstdio>
#include <cstring>

namespace game {

const int directionRowSteps[8] = {0, 1, 1, 1, 0, -1, -1, -1};
const int directionColumnSteps[8] = {1, 1, 0, -1, -1, -1, 0, 1};
const int directionSteps[8] = {1, 20, 19, 18, -1, -20, -19, -18};

// A 19 x 19 board has 37 diagonals each way; the four shortest at either end hold fewer than five
// squares, which leaves 29.
const int boardLineCounts[4] = {19, 29, 19, 29};

// Rows top to bottom; main diagonals from the bottom-left corner up the left
// column, then along the top row; columns left to right; anti-diagonals along
// the top row, then down the right column.
const BoardLine boardLines[4][29] = {
    {
        {0, 15},   {19, 15},  {38, 15},  {57, 15},  {76, 15},  {95, 15},  {114, 15}, {133, 15}, {152, 15}, {171, 15},
        {190, 15}, {209, 15}, {228, 15}, {247, 15}, {266, 15}, {285, 15}, {304, 15}, {323, 15}, {342, 15}, {0, 0},
        {0, 0},    {0, 0},    {0, 0},    {0, 0},    {0, 0},    {0, 0},    {0, 0},    {0, 0},    {0, 0},
    },
    {
        {266, 1}, {247, 2}, {228, 3}, {209, 4}, {190, 5}, {171, 6}, {152, 7}, {133, 8}, {114, 9}, {95, 10},
        {76, 11}, {57, 12}, {38, 13}, {19, 14}, {0, 15},  {1, 14},  {2, 13},  {3, 12},  {4, 11},  {5, 10},
        {6, 9},   {7, 8},   {8, 7},   {9, 6},   {10, 5},  {11, 4},  {12, 3},  {13, 2},  {14, 1},
    },
    {
        {0, 15},  {1, 15},  {2, 15},  {3, 15},  {4, 15},  {5, 15},  {6, 15},  {7, 15},  {8, 15},  {9, 15},
        {10, 15}, {11, 15}, {12, 15}, {13, 15}, {14, 15}, {15, 15}, {16, 15}, {17, 15}, {18, 15}, {0, 0},
        {0, 0},   {0, 0},   {0, 0},   {0, 0},   {0, 0},   {0, 0},   {0, 0},   {0, 0},   {0, 0},
    },
    {
        {4, 1},   {5, 2},   {6, 3},   {7, 4},   {8, 5},   {9, 6},   {10, 7},  {11, 8},  {12, 9},  {13, 10},
        {14, 11}, {15, 12}, {16, 13}, {17, 14}, {18, 15}, {37, 14}, {56, 13}, {75, 12}, {94, 11}, {113, 10},
        {132, 9}, {151, 8}, {170, 7}, {189, 6}, {208, 5}, {227, 4}, {246, 3}, {265, 2}, {284, 1},
    },
};

namespace {

// The product is formed in 64 bits, so two huge factors cannot overflow before the limit is
// applied.
int checkedSize(int dRows, int dColumns)
{
    // The game's board is 19 x 19; anything absurd becomes an empty board.
    if (dRows <= 0 || dColumns <= 0 || static_cast<long long>(dRows) * dColumns > (1 << 20))
        return 0;
    return dRows * dColumns;
}

} // namespace

// The names in the initializers are the parameters, so each member repeats the check; rows and
// columns end up both valid or both 0. The extra byte holds the NUL, which even an empty board
// has.
Board::Board(int dRows, int dColumns)
    : dRows(checkedSize(dRows, dColumns) ? dRows : 0), dColumns(checkedSize(dRows, dColumns) ? dColumns : 0),
      cData(new char[checkedSize(dRows, dColumns) + 1])
{
    clear();
}

// The delegated constructor has already written 'N' and the NUL. Copying just the text's
// characters keeps both: "XO" gives X, O and then 359 empty squares on a 19 x 19 board. Longer
// text is cut at the board's size.
Board::Board(const char* cText, int dRows, int dColumns) : Board(dRows, dColumns)
{
    if (!cText)
        return;
    const size_t size = static_cast<size_t>(getSize());
    const size_t length = strnlen(cText, size);
    std::memcpy(cData, cText, length);
}

Board::Board(const ot::RefPtr<Board>& other) : Board(other->getData(), other->getRows(), other->getColumns()) {}

Board::~Board() { delete[] cData; }

// Takes the column first, while getIndex takes the row first.
bool Board::isInside(int dColumn, int dRow) const
{
    return dColumn >= 0 && dColumn < dColumns && dRow >= 0 && dRow < dRows;
}

char* Board::getMoveSquare(const ot::RefPtr<Move>& move)
{
    if (!isInside(move->dColumn, move->dRow))
        return nullptr;
    return cData + getIndex(move->dRow, move->dColumn);
}

void Board::getColumnLabel(int dColumn, char* cBuffer, int dSize) const
{
    if (cBuffer && dSize > 0)
        std::snprintf(cBuffer, static_cast<size_t>(dSize), "%d", dColumn + 1);
}

// 64 is one below 'A': on 19 rows, row 18 gives 1 + 64 = 'A' and row 0 gives 19 + 64 = 'S'.
void Board::getRowLabel(int dRow, char* cBuffer, int dSize) const
{
    if (cBuffer && dSize > 0)
        std::snprintf(cBuffer, static_cast<size_t>(dSize), "%c", dRows - dRow + 64);
}

char* Board::copyData() const
{
    char* copy = new char[getSize() + 1];
    std::memcpy(copy, cData, static_cast<size_t>(getSize()) + 1);
    return copy;
}

void Board::clear()
{
    std::memset(cData, 'N', static_cast<size_t>(getSize()));
    cData[getSize()] = '\0';
}

int Board::countSquares(char cSquare) const { return countChars(cSquare, cData, getSize()); }

int Board::countChars(char c, const char* cText, int dLength)
{
    if (!cText || dLength <= 0)
        return 0;
    return static_cast<int>(std::count(cText, cText + dLength, c));
}

// indices is appended to, not cleared. cOther must have getSize() readable characters, as its NUL
// is not looked for.
bool Board::getDifferences(const char* cOther, std::vector<int>& indices) const
{
    if (!cOther)
        return false;
    bool differs = false;
    for (int i = 0; i < getSize(); ++i) {
        if (cData[i] != cOther[i]) {
            indices.push_back(i);
            differs = true;
        }
    }
    return differs;
}

bool Board::getDifferences(const std::string& sOther, std::vector<int>& indices) const
{
    if (sOther.size() < static_cast<size_t>(getSize())) {
        // Squares beyond the end of the other text count as different.
        std::string padded = sOther;
        padded.resize(static_cast<size_t>(getSize()), '\0');
        return getDifferences(padded.c_str(), indices);
    }
    return getDifferences(sOther.c_str(), indices);
}

// A square shared by runs in several directions is listed once for each run.
int Board::findFives(char cSquare, std::vector<int>& indices) const
{
    int count = 0;
    for (int d = 0; d < 4; ++d)
        count += findFivesInDirection(d, cSquare, indices);
    return count;
}

// Slides a window of five along each line, with k counting the matching squares in it, so each
// move costs two comparisons instead of five. With X on squares 3 to 8 of row 0, the windows at 3
// and 4 reach k = 5: two runs, ten indices.
int Board::findFivesInDirection(int dDirection, char cSquare, std::vector<int>& indices) const
{
    // The tables describe a 19 x 19 board; any other size would be read out of
    // its bounds.
    if (dRows != DEFAULT_ROWS || dColumns != DEFAULT_COLUMNS || dDirection < 0 || dDirection > 3)
        return 0;
    const int step = directionSteps[dDirection];
    int count = 0;
    for (int line = 0; line < boardLineCounts[dDirection]; ++line) {
        int p = boardLines[dDirection][line].first;
        const int windows = boardLines[dDirection][line].windows;
        int k = 0;
        for (int i = 0; i < 5; ++i)
            if (cData[p + i * step] == cSquare)
                ++k;
        for (int w = 0;; ++w) {
            if (k == 5) {
                ++count;
                for (int i = 0; i < 5; ++i)
                    indices.push_back(p + i * step);
            }
            // Must come before the slide: in row 0 the last window starts at 14, and p + 5 would
            // be 19, the first square of the next row.
            if (w + 1 >= windows)
                break;
            if (cData[p] == cSquare)
                --k;
            if (cData[p + 5 * step] == cSquare)
                ++k;
            p += step;
        }
    }
    return count;
}

} // namespace game
