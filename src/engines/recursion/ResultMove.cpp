/*
 * Hands out the squares of one evaluation one at a time, each at most once between resets. Both
 * getters scan the whole board for the free square with the highest score, by total or by defence
 * alone, and share used and taken, so a square picked by one is closed to the other. The
 * evaluation must be set before either is called.
 */
#include "engines/recursion/ResultMove.h"

#include "utils/utils.h"

#include <log4cpp/Category.hh>

namespace engines {
namespace recursion {

namespace {

log4cpp::Category& logger = getCategory("engines.recursion.ResultMove");

// The empty square not yet taken with the highest score, the last of equal
// ones; -1 when there is none.
template <class Score>
int bestFreeSquare(const int* used, const char* board, int squares, Score score)
{
    int best = -1;
    double bestValue = 0;
    for (int i = 0; i < squares; ++i) {
        if (used[i] || board[i] != 'N')
            continue;
        const double value = score(i);
        // The best < 0 test accepts the first free square even when its score is negative.
        if (best < 0 || bestValue <= value) {
            best = i;
            bestValue = value;
        }
    }
    return best;
}

} // namespace

ResultMove::ResultMove()
{
    for (int i = 0; i < SQUARES; ++i) {
        used[i] = 0;
        taken[i] = 0;
    }
}

void ResultMove::reset()
{
    // Clears only the squares handed out, so used must be set nowhere but in take().
    for (int i = 0; i < count; ++i)
        used[taken[i]] = 0;
    count = 0;
}

int ResultMove::take(int square)
{
    // Callers have checked count against SQUARES, which keeps this write within taken.
    used[square] = 1;
    taken[count++] = square;
    return square;
}

ot::RefPtr<Move> ResultMove::getNextBestMove(const char* board)
{
    const double* attack = evaluation->getAttack();
    const double* defence = evaluation->getDefence();
    const int best = bestFreeSquare(used, board, SQUARES, [&](int i) { return attack[i] + defence[i]; });
    if (best < 0 || count >= SQUARES) {
        logger.error("No maxMove in ResultMove::getNextBestMove(..)");
        return ot::RefPtr<Move>();
    }
    take(best);
    return ot::RefPtr<Move>(new Move(best, attack[best], defence[best]));
}

ot::RefPtr<Move> ResultMove::getNextBestDefenceMove(const char* board)
{
    const double* attack = evaluation->getAttack();
    const double* defence = evaluation->getDefence();
    const int best = bestFreeSquare(used, board, SQUARES, [&](int i) { return defence[i]; });
    if (best < 0 || count >= SQUARES)
        return ot::RefPtr<Move>();
    take(best);
    return ot::RefPtr<Move>(new Move(best, attack[best], defence[best]));
}

} // namespace recursion
} // namespace engines
