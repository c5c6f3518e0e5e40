#ifndef GAME_RATING_RATINGS_H
#define GAME_RATING_RATINGS_H

#include <vector>

#include "game/rating/RGame.h"
#include "game/rating/RPlayer.h"

namespace game {
namespace rating {

// Maximum-likelihood rating fit with a normal prior per player. A coordinate
// search with a halving step moves every player by +step, -step or not at all
// until the likelihood stops improving; then each player's width is measured
// by numeric integration. Ratings are in an abstract unit chosen by the
// caller (the game passes (rating - centre) / 30).
class Ratings : public virtual ot::ManagedObject {
public:
    typedef std::vector<ot::RefPtr<RGame>> GameVector;
    typedef std::vector<ot::RefPtr<RPlayer>> PlayerVector;

    // The objects are shared: the caller reads the fitted ratings from its
    // own references after calculate().
    Ratings(const GameVector& games, const PlayerVector& players);

    double getLikelihood() const;
    double getStepRatio(ot::RefPtr<RPlayer> player, double step);
    void applySteps(double step);
    void undoSteps(double step);
    double getSigma(ot::RefPtr<RPlayer> player);
    // Runs the whole fit; returns the final likelihood.
    double calculate();

    GameVector games;
    PlayerVector players;
};

} // namespace rating
} // namespace game

#endif
