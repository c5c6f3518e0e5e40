/*
 * Holds the two score arrays and settles who frees them: an object either owns its pair or borrows
 * another's, and the destructor deletes only an owned pair.
 */
#include "engines/basic/GameStateEvaluation.h"

#include <algorithm>

namespace engines {
namespace basic {

GameStateEvaluation::GameStateEvaluation() : GameStateEvaluation(0) {}

// The trailing () zeroes both arrays, which evaluators that add to them rely on.
GameStateEvaluation::GameStateEvaluation(int state)
    : GameState(state), attack(new double[SQUARES]()), defence(new double[SQUARES]()), owns(true)
{}

GameStateEvaluation::GameStateEvaluation(const GameStateEvaluation& other, bool copy)
    : GameState(other.state), attack(other.attack), defence(other.defence), owns(copy)
{
    if (copy) {
        attack = new double[SQUARES];
        defence = new double[SQUARES];
        std::copy(other.attack, other.attack + SQUARES, attack);
        std::copy(other.defence, other.defence + SQUARES, defence);
    }
}

GameStateEvaluation::~GameStateEvaluation()
{
    if (owns) {
        delete[] attack;
        delete[] defence;
    }
}

// Leaves the state as it is; on borrowed arrays it also zeroes the lender's scores.
void GameStateEvaluation::clear()
{
    std::fill(attack, attack + SQUARES, 0.0);
    std::fill(defence, defence + SQUARES, 0.0);
}

} // namespace basic
} // namespace engines
