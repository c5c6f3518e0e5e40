#pragma once

#include <string>

#include "engines/basic/GameState.h"

namespace engines {
namespace recursion {

// Result record of one root candidate, shared by every level below it: each
// level leaves its own outcome in it when it returns.
// State: 0 undecided, 1 the root side wins, 2 it loses, 3 draw.
class GameStateRecursion : public basic::GameState {
public:
    explicit GameStateRecursion(int state = 0) : GameState(state) {}

    std::string stateValue() const;

    double score = 0;
    double winValue = 0;
    int W = 0;
    int L = 0;
    int D = 0;
    int LD = 0;
    int moves = 0;
    int maxReachedDepth = 0;
    unsigned int remainingTime = 0;
    unsigned int startTime = 0;
};

} // namespace recursion
} // namespace engines
