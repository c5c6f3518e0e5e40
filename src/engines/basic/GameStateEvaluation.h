#pragma once

#include "engines/basic/GameState.h"

namespace engines {
namespace basic {

// Attack and defence value of every square of a 19 x 19 board for one side.
class GameStateEvaluation : public GameState {
public:
    static constexpr int SQUARES = 361;

    GameStateEvaluation();
    explicit GameStateEvaluation(int state);
    // copy true: own copies of the arrays; false: share the other's arrays
    // (the other object must outlive this one).
    GameStateEvaluation(const GameStateEvaluation& other, bool copy);
    ~GameStateEvaluation() override;

    void clear();

    double* getAttack() { return attack; }
    double* getDefence() { return defence; }
    const double* getAttack() const { return attack; }
    const double* getDefence() const { return defence; }
    bool ownsArrays() const { return owns; }

    GameStateEvaluation(const GameStateEvaluation&) = delete;
    GameStateEvaluation& operator=(const GameStateEvaluation&) = delete;

private:
    double* attack;
    double* defence;
    bool owns;
};

} // namespace basic
} // namespace engines
