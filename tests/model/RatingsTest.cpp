/*
 * Checks the rating fit from its parts up to whole runs: the probability of one game, the density
 * of a player's prior, fits of a single game, and the edge cases of no games, far trial steps and
 * vanishing probability. Players are shared by reference, so calculate leaves its results in the
 * rating and sigma of the objects the test passed in, and returns the likelihood.
 */
#include <gtest/gtest.h>

#include <cmath>

#include "game/rating/Ratings.h"

using game::rating::RGame;
using game::rating::RPlayer;
using game::rating::Ratings;
using ot::RefPtr;

namespace {

struct Fit {
    RefPtr<RPlayer> x;
    RefPtr<RPlayer> o;
    double likelihood;
};

// Fits one game between two fresh players; result 1 means that X won, 0 that O won.
Fit fitOne(double priorX, double priorO, int result) {
    RefPtr<RPlayer> x(new RPlayer("playerX", priorX));
    RefPtr<RPlayer> o(new RPlayer("playerO", priorO));
    Ratings::GameVector games{RefPtr<RGame>(new RGame(x, o, result))};
    RefPtr<Ratings> ratings(new Ratings(games, {x, o}));
    const double likelihood = ratings->calculate();
    return {x, o, likelihood};
}

} // namespace

TEST(RatingsTest, ProbabilityAndDensityFollowTheModel) {
    RefPtr<RPlayer> x(new RPlayer("a", 0.0));
    RefPtr<RPlayer> o(new RPlayer("b", 0.0));
    // Equal ratings: X is favoured by the advantage of half a unit.
    const double pX = 0.5 + std::erf(0.5 / 1.04 / std::sqrt(2.0)) / 2.0;
    // About 0.685 for a win of X, which leaves 0.315 for O.
    EXPECT_DOUBLE_EQ(RGame(x, o, 1).getProbability(), pX);
    EXPECT_DOUBLE_EQ(RGame(x, o, 0).getProbability(), 1.0 - pX);
    EXPECT_DOUBLE_EQ(x->getPriorDensity(), 1.0 / std::sqrt(2.0 * M_PI));
    x->rating = 2.0;
    x->sigma = 2.0;  // not divided by sigma
    // The rating is 2.0 from its prior, one sigma of 2.0, hence exp(-0.5). The value is about
    // 0.242; dividing by sigma would halve it.
    EXPECT_DOUBLE_EQ(x->getPriorDensity(), std::exp(-0.5) / std::sqrt(2.0 * M_PI));
    // Players are equal by name alone: another prior makes no difference.
    EXPECT_TRUE(x->equals(RefPtr<RPlayer>(new RPlayer("a", 5.0))));
    EXPECT_FALSE(x->equals(o));
}

// Reference values worked through the algorithm step by step, independently
// of this code; the step sizes are powers of two, so the fitted ratings are
// exact sums of steps.
TEST(RatingsTest, FitMatchesWorkedValues) {
    struct Case {
        double priorX, priorO;
        int result;
        double ratingX, ratingO, sigmaX, sigmaO;
    } cases[] = {
        {0.0, 0.0, 1, 0.2734375, -0.2734375, 0.87311761629098, 0.8731181792383171},
        {0.0, 0.0, 0, -0.5, 0.5, 0.8348524910209475, 0.8348522484944252},
        // A strong favourite that wins learns nothing.
        {5.0 / 3.0, -5.0 / 3.0, 1, 5.0 / 3.0, -5.0 / 3.0, 0.9924742153926612, 0.9924754758579851},
        {5.0 / 3.0, -5.0 / 3.0, 0, 0.24088541666666696, -0.24088541666666696, 0.7651182475477342,
         0.7651182369235192},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(testing::Message() << c.priorX << " vs " << c.priorO << " result " << c.result);
        Fit fit = fitOne(c.priorX, c.priorO, c.result);
        // The ratings are sums of steps and allow a much tighter bound than the sigmas.
        EXPECT_NEAR(fit.x->rating, c.ratingX, 1e-12);
        EXPECT_NEAR(fit.o->rating, c.ratingO, 1e-12);
        EXPECT_NEAR(fit.x->sigma, c.sigmaX, 1e-9);
        EXPECT_NEAR(fit.o->sigma, c.sigmaO, 1e-9);
    }
}

TEST(RatingsTest, WithoutGamesNobodyMoves) {
    RefPtr<RPlayer> a(new RPlayer("a", 0.0));
    RefPtr<RPlayer> b(new RPlayer("b", 2.0));
    RefPtr<Ratings> ratings(new Ratings({}, {a, b}));
    const double likelihood = ratings->calculate();
    EXPECT_EQ(a->rating, 0.0);
    EXPECT_EQ(b->rating, 2.0);
    // With no game to contribute a factor, the product of the two prior densities remains, each 1
    // / sqrt(2 * pi) at its peak.
    EXPECT_DOUBLE_EQ(likelihood, 1.0 / (2.0 * M_PI));
    EXPECT_NEAR(a->sigma, 0.999994050921361, 1e-9);
}

TEST(RatingsTest, TrialBeyondFourSigmaWidensThePriorForGood) {
    RefPtr<RPlayer> x(new RPlayer("x", 0.0));
    RefPtr<RPlayer> o(new RPlayer("o", 0.0));
    RefPtr<Ratings> ratings(new Ratings({RefPtr<RGame>(new RGame(x, o, 1))}, {x, o}));
    ratings->applySteps(0.0);
    ratings->getStepRatio(x, 4.0);  // exactly four sigma: unchanged
    EXPECT_EQ(x->sigma, 1.0);
    EXPECT_EQ(x->rating, 0.0);
    // 4.5 is beyond four times the sigma of 1.0, in the negative direction too. The wider sigma
    // outlasts the call, while the rating returns to 0.0 because the step was only tried.
    ratings->getStepRatio(x, -4.5);
    EXPECT_EQ(x->sigma, 2.25);
    EXPECT_EQ(x->rating, 0.0);
}

TEST(RatingsTest, UnderflowedProbabilityPushesWinnerUpAndLoserDown) {
    // X beats a player forty units stronger: the result's probability is 0.0.
    Fit fit = fitOne(0.0, 40.0, 1);
    // This equals 4 + 2 + 1 and so on, halving down to 1/256. The loser ends as far below 40 as
    // the winner ends above 0.
    EXPECT_EQ(fit.x->rating, 7.99609375);
    EXPECT_EQ(fit.o->rating, 32.00390625);
    // Four sigma must cover a move of almost 8 units, which takes a sigma of about 2.
    EXPECT_GE(fit.x->sigma, 2.0);
    EXPECT_EQ(fit.likelihood, 0.0);
}
