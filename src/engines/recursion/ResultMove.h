#pragma once

#include "engines/recursion/ResultMoveBase.h"

namespace engines {
namespace recursion {

// Ranked candidate list of one evaluation: hands out the empty squares in
// order of value, each at most once until reset(). One pass over the board
// per candidate instead of a sort, since only a few are ever taken.
class ResultMove : public ResultMoveBase {
public:
    static constexpr int SQUARES = 361;

    ResultMove();

    // Best remaining square by attack plus defence, ties to the highest
    // index; empty when none is left.
    ot::RefPtr<Move> getNextBestMove(const char* board);
    // The same ranked by defence alone.
    ot::RefPtr<Move> getNextBestDefenceMove(const char* board);
    bool hasMoreMoves() const { return count < maxCount; }
    void reset();

private:
    int take(int square);

    int used[SQUARES];
    int taken[SQUARES];
};

} // namespace recursion
} // namespace engines
