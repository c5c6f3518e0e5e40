/*
 * Holds one decided game and computes how likely its result is from the two players' current
 * ratings.
 */
#include "game/rating/RGame.h"

#include <cmath>

namespace game {
namespace rating {

RGame::RGame(ot::RefPtr<RPlayer> x, ot::RefPtr<RPlayer> o, int dResult)
    : advantage(-0.5), probability(0.0), previousProbability(0.0), playerX(x), playerO(o), result(dResult)
{}

double RGame::getProbability() const
{
    const double d = playerX->rating - playerO->rating - advantage;
    // Normal distribution function of d with deviation 1.04: equal ratings give d = 0.5 and p of
    // about 0.68 for X, so 0.32 when O won.
    const double p = std::erf(d / 1.04 / std::sqrt(2.0)) / 2.0 + 0.5;
    return result != 0 ? p : 1.0 - p;
}

bool RGame::isPlayer(const ot::RefPtr<RPlayer>& player) const
{
    return player->equals(playerX) || player->equals(playerO);
}

bool RGame::isWinner(const ot::RefPtr<RPlayer>& player) const
{
    if (player->equals(playerX))
        return result != 0;
    if (player->equals(playerO))
        return result == 0;
    return false;
}

} // namespace rating
} // namespace game
