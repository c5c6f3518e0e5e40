/*
 * Keeps one player's rating and prior for the fit, which changes the fields directly.
 */
#include "game/rating/RPlayer.h"

#include <cmath>

namespace game {
namespace rating {

RPlayer::RPlayer(const std::string& sName, double dRating)
    : rating(dRating), density(0.0), previousDensity(0.0), priorMean(dRating), sigma(1.0), name(sName), direction(NONE)
{}

double RPlayer::getPriorDensity() const
{
    const double z = (rating - priorMean) / sigma;
    return std::exp(-z * z / 2.0) / std::sqrt(6.283185307179586);
}

// Players match by name, not by object; an empty reference equals nobody.
bool RPlayer::equals(const ot::RefPtr<RPlayer>& other) const { return other && name == other->name; }

} // namespace rating
} // namespace game
