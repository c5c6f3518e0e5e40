#pragma once

#include "game/Move.h"
#include "ot/RefPtr.h"

namespace game {

// Read-only view of a move list.
class AbstractMovesInfo {
public:
    virtual ~AbstractMovesInfo() = default;
    // Index 0 is the first move played; empty outside the list.
    virtual ot::RefPtr<Move> getMove(int dIndex) = 0;
    // -1 when there is no list.
    virtual int getMovesCount() = 0;
};

} // namespace game
