#pragma once

#include "ot/ManagedObject.h"

namespace engines {
namespace basic {

// Outcome found by an evaluation: 0 nothing, 1 the evaluated side can
// complete (or has) five, 2 the opponent has five. The search adds 3, a
// full board.
class GameState : public ot::ManagedObject {
public:
    explicit GameState(int state = 0) : state(state) {}

    int getState() const { return state; }
    void setState(int newState) { state = newState; }

protected:
    int state;
};

} // namespace basic
} // namespace engines
