#ifndef GAME_RATING_RGAME_H
#define GAME_RATING_RGAME_H

#include "game/rating/RPlayer.h"

namespace game {
namespace rating {

// One decided game between two RPlayers; draws are not rated.
class RGame : public virtual ot::ManagedObject {
public:
    // dResult non-zero: X won; 0: O won.
    RGame(ot::RefPtr<RPlayer> x, ot::RefPtr<RPlayer> o, int dResult);

    // Probability of the recorded result at the players' current ratings.
    double getProbability() const;
    bool isPlayer(const ot::RefPtr<RPlayer>& player) const;
    // True when the player took part and won this game.
    bool isWinner(const ot::RefPtr<RPlayer>& player) const;

    double advantage; // -0.5: X moves first and is favoured by half a unit
    double probability;
    double previousProbability;
    ot::RefPtr<RPlayer> playerX;
    ot::RefPtr<RPlayer> playerO;
    int result;
};

} // namespace rating
} // namespace game

#endif
