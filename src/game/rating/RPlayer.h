#ifndef GAME_RATING_RPLAYER_H
#define GAME_RATING_RPLAYER_H

#include <string>

#include "ot/ManagedObject.h"
#include "ot/RefPtr.h"

namespace game {
namespace rating {

enum RatingDirection { NONE = 0, UP = 1, DOWN = 2 };

// One player of a rating fit, in the fit's abstract unit (see Ratings).
// The fields are public: the fit walks them in tight loops and the caller
// reads the fitted rating and width straight back.
class RPlayer : public virtual ot::ManagedObject {
public:
    RPlayer(const std::string& name, double rating);

    // Normal prior density of the current rating, deliberately not divided
    // by sigma: only ratios and the argmax matter to the fit.
    double getPriorDensity() const;
    bool equals(const ot::RefPtr<RPlayer>& other) const;

    double rating;
    double density;
    double previousDensity;
    double priorMean;
    double sigma;
    std::string name;
    RatingDirection direction;
};

} // namespace rating
} // namespace game

#endif
