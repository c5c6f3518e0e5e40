#pragma once

#include "ot/ManagedObject.h"
#include "ot/RefPtr.h"
#include "win32/win32.h"

namespace game {

// One played (or suggested) move: where the stone went, whose it is and how
// long the mover took. The fields are public record data and not changed after
// construction.
class Move : public ot::ManagedObject {
public:
    Move(int dRow, int dColumn, char cSquare, LONG lDuration);
    // A copy of the four fields.
    explicit Move(const ot::RefPtr<Move>& other);
    ~Move() override;

    int getRow() const { return dRow; }
    int getColumn() const { return dColumn; }
    char getSquare() const { return cSquare; }
    LONG getDuration() const { return lDuration; }

    int dRow;       // 0 = top row
    int dColumn;    // 0 = left column
    LONG lDuration; // milliseconds the mover spent; 0 for suggestions
    char cSquare;   // 'X' or 'O'
};

} // namespace game
