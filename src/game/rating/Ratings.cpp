/*
 * Fits the players' ratings to the recorded games by a step search. calculate() starts the players
 * at their prior means, lets getStepRatio choose a direction for each, moves them together with
 * applySteps and takes a worsening move back with undoSteps. The current densities and
 * probabilities are cached in the player and game objects; getLikelihood and getStepRatio read
 * these caches, so applySteps has to run first.
 */
#include "game/rating/Ratings.h"

#include <cmath>

namespace game {
namespace rating {

Ratings::Ratings(const GameVector& vGames, const PlayerVector& vPlayers) : games(vGames), players(vPlayers) {}

double Ratings::getLikelihood() const
{
    double likelihood = 1.0;
    for (const auto& player : players)
        likelihood *= player->density;
    for (const auto& game : games)
        likelihood *= game->probability;
    return likelihood;
}

double Ratings::getStepRatio(ot::RefPtr<RPlayer> player, double step)
{
    const double saved = player->rating;
    player->rating += step;
    // A trial far out in the prior's tail widens the prior for good; the fit's
    // numbers depend on this staying after the trial.
    const double dev = std::fabs(player->rating - player->priorMean);
    if (dev / player->sigma > 4.0)
        player->sigma = dev / 2.0;

    // Only factors that contain this player change, so the ratio of new to cached likelihood needs
    // just the player's prior and own games. Above 1 the trial is better.
    double ratio = player->getPriorDensity() / player->density;
    for (const auto& game : games) {
        if (!game->isPlayer(player))
            continue;
        if (game->probability != 0.0) {
            ratio = game->getProbability() / game->probability * ratio;
        } else {
            // The cached probability underflowed: push the winner up and the
            // loser down whatever the other factors say.
            const bool won = game->isWinner(player);
            if (won)
                ratio = step > 0.0 ? 10000.0 : -10000.0;
            else
                ratio = step > 0.0 ? -10000.0 : 10000.0;
        }
    }
    player->rating = saved;
    return ratio;
}

void Ratings::applySteps(double step)
{
    for (const auto& player : players) {
        if (player->direction == UP)
            player->rating += step;
        else if (player->direction == DOWN)
            player->rating -= step;
        // One level of history: undoSteps can take back only the latest applySteps, and needs the
        // directions unchanged since.
        player->previousDensity = player->density;
        player->density = player->getPriorDensity();
    }
    for (const auto& game : games) {
        game->previousProbability = game->probability;
        game->probability = game->getProbability();
    }
}

void Ratings::undoSteps(double step)
{
    for (const auto& player : players) {
        if (player->direction == UP)
            player->rating -= step;
        else if (player->direction == DOWN)
            player->rating += step;
        player->density = player->previousDensity;
    }
    for (const auto& game : games)
        game->probability = game->previousProbability;
}

double Ratings::getSigma(ot::RefPtr<RPlayer> player)
{
    const double s = player->sigma;
    const double w = 5.0 * s;
    const double c = player->rating;
    double sum2 = 0.0;
    double sum = 0.0;
    // Samples from -5.05 to 4.95 widths around the fitted rating. The spacing is constant, so it
    // cancels out in sum2 / sum.
    for (double x = -w - s / 20.0; x <= w; x += s / 10.0) {
        player->rating = c + x;
        double weight = player->getPriorDensity();
        for (const auto& game : games)
            if (game->isPlayer(player))
                weight *= game->getProbability();
        sum2 += x * x * weight;
        sum += weight;
    }
    player->rating = c;
    return std::sqrt(sum2 / sum);
}

double Ratings::calculate()
{
    for (const auto& player : players) {
        player->rating = player->priorMean;
        player->direction = NONE;
    }
    // A zero step moves nobody but fills the caches.
    applySteps(0.0);
    double best = getLikelihood();
    double step = 4.0;
    // Halving from 4.0, the last step tried is 0.00390625; the next, about 0.00195, ends the loop.
    while (step >= 0.002) {
        // Every direction is decided against the same ratings before anyone moves.
        for (const auto& player : players) {
            const double up = getStepRatio(player, step);
            const double down = getStepRatio(player, -step);
            // Equal ratios of 1 or more go down.
            if (up < 1.0 && down < 1.0)
                player->direction = NONE;
            else
                player->direction = up > down ? UP : DOWN;
        }
        applySteps(step);
        const double candidate = getLikelihood();
        // A clear gain keeps the step size; a gain within 1e-15 keeps the move but halves the
        // step, so rounding noise cannot prolong the search; a loss is undone first.
        if (candidate > best + 1e-15) {
            best = candidate;
        } else if (candidate >= best) {
            step /= 2.0;
        } else {
            undoSteps(step);
            step /= 2.0;
        }
    }
    for (const auto& player : players)
        player->sigma = getSigma(player);
    return best;
}

} // namespace rating
} // namespace game
