#pragma once

#include <string>
#include <vector>

#include "game/Move.h"
#include "ot/ManagedObject.h"
#include "ot/RefPtr.h"

namespace game {

// One line of a 19 x 19 board that can hold five stones: its first square
// (where the line's direction starts) and how many runs of five it holds.
struct BoardLine {
    int first;
    int windows;
};

// Step directions 0..7: right, down-right, down, down-left, then the same
// four reversed. The index step is row step * 19 + column step.
extern const int directionRowSteps[8];
extern const int directionColumnSteps[8];
extern const int directionSteps[8];

// For the line directions 0..3, every line of at least five squares of a
// 19 x 19 board; boardLineCounts[d] entries of boardLines[d] are used.
extern const int boardLineCounts[4];
extern const BoardLine boardLines[4][29];

// The playing field: rows x columns square characters ('X', 'O', 'N' for
// empty) stored row after row and followed by a NUL, so the squares are also
// the board text.
class Board : public ot::ManagedObject {
public:
    static constexpr int DEFAULT_ROWS = 19;
    static constexpr int DEFAULT_COLUMNS = 19;

    // Every square empty.
    Board(int dRows, int dColumns);
    // The squares from a board text; a text shorter than the board leaves the
    // rest empty.
    Board(const char* cData, int dRows, int dColumns);
    // A deep copy.
    explicit Board(const ot::RefPtr<Board>& other);
    ~Board() override;

    Board(const Board&) = delete;
    Board& operator=(const Board&) = delete;

    int getRows() const { return dRows; }
    int getColumns() const { return dColumns; }
    int getSize() const { return dRows * dColumns; }
    // The squares themselves; callers may write through it.
    char* getData() { return cData; }
    const char* getData() const { return cData; }

    int getIndex(int dRow, int dColumn) const { return dRow * dColumns + dColumn; }
    int getRow(int dIndex) const { return dIndex / dColumns; }
    int getColumn(int dIndex) const { return dIndex % dColumns; }
    bool isInside(int dColumn, int dRow) const;
    // The square of the move, for writing; null when the move lies outside.
    char* getMoveSquare(const ot::RefPtr<Move>& move);
    int getCenter() const { return getSize() / 2; }
    static int getMiddle(int n) { return n / 2; }

    // Column labels count from 1; row labels are letters with A at the bottom.
    void getColumnLabel(int dColumn, char* cBuffer, int dSize) const;
    void getRowLabel(int dRow, char* cBuffer, int dSize) const;

    // A new[] copy of the board text with its NUL; the caller deletes it.
    char* copyData() const;
    void clear();

    int countSquares(char cSquare) const;
    static int countChars(char c, const char* cData, int dLength);

    // Appends, in index order, every index at which the board and the other
    // text (at least as long) differ; true when any does.
    bool getDifferences(const char* cOther, std::vector<int>& indices) const;
    bool getDifferences(const std::string& sOther, std::vector<int>& indices) const;

    static int getDirectionStep(int dDirection) { return directionSteps[dDirection]; }
    static int getDirectionRowStep(int dDirection) { return directionRowSteps[dDirection]; }
    static int getDirectionColumnStep(int dDirection) { return directionColumnSteps[dDirection]; }

    // Every run of five squares holding cSquare along the four line
    // directions: returns their number and appends their five indices each.
    // Six in a row are two runs. Only a 19 x 19 board is searched.
    int findFives(char cSquare, std::vector<int>& indices) const;
    int findFivesInDirection(int dDirection, char cSquare, std::vector<int>& indices) const;

private:
    int dRows;
    int dColumns;
    char* cData;
};

} // namespace game
