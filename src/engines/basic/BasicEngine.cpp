/*
 * Scores a position from scratch and picks a square from the result. move() fills a zeroed
 * evaluation for the side to play: evaluate() walks the four directions, and evaluateDirection()
 * slides a five-square window along each board line, adding weights to the squares it covers.
 * chooseBestSquare() then reads the sums. Scores accumulate, so the arrays must be zero before
 * evaluate() runs.
 */
#include "engines/basic/BasicEngine.h"

#include "game/Board.h"
#include "utils/utils.h"

#include <log4cpp/Category.hh>

namespace engines {
namespace basic {

namespace {

log4cpp::Category& logger = getCategory("engines.basic.BasicEngine");

// Entries 5 and 11 are 0: a finished five adds nothing to the sums and shows only in the state.
const double WEIGHTS[4][BasicEngine::WEIGHT_COUNT] = {
    {10, 76500, 300000, 10000000, 1000000000, 0, 1, 65025, 255000, 1000000, 100000000, 0},
    {2, 30, 100, 500, 10000, 0, 1, 20, 90, 400, 8000, 0},
    {1, 100, 10000, 1000000, 100000000, 0, 10, 1000, 100000, 10000000, 1000000000, 0},
    {10, 1000, 100000, 10000000, 1000000000, 0, 1, 100, 10000, 1000000, 100000000, 0},
};

} // namespace

// An out-of-range type uses row 0, though getWeightType() still returns the number given.
const double* BasicEngine::weightTable(int type) { return (type >= 0 && type < 4) ? WEIGHTS[type] : WEIGHTS[0]; }

BasicEngine::BasicEngine(int type) : AbstractEngine(0, 1), type(type), weights(weightTable(type))
{
    logger.debug(format("Constructing BasicEngine, type: %d", type));
}

int BasicEngine::move(const char* board, char square, long)
{
    GameStateEvaluation evaluation(0);
    evaluate(&evaluation, board, square, getOpponentSquare(square));
    return chooseBestSquare(board, &evaluation);
}

// With type 0 the bound is 2 * 1000000, so second must reach 2000000 as well as exceed first.
bool BasicEngine::isThreat(double first, double second) const { return first < second && second >= 2 * weights[9]; }

void BasicEngine::evaluate(GameStateEvaluation* evaluation, const char* board, char side, char opponent) const
{
    for (int direction = 0; direction < 4; ++direction)
        evaluateDirection(evaluation, board, direction, side, opponent);
}

void BasicEngine::evaluateDirection(GameStateEvaluation* evaluation, const char* board, int direction, char side,
                                    char opponent) const
{
    const int step = game::Board::getDirectionStep(direction);
    double* attack = evaluation->getAttack();
    double* defence = evaluation->getDefence();
    for (int line = 0; line < game::boardLineCounts[direction]; ++line) {
        const int first = game::boardLines[direction][line].first;
        const int windows = game::boardLines[direction][line].windows;
        int own = 0;
        int other = 0;
        for (int i = 0; i < 5; ++i) {
            const char c = board[first + i * step];
            own += c == side;
            other += c == opponent;
        }
        int start = first;
        for (int w = 0;; ++w) {
            double a = 0;
            double d = 0;
            // A window without stones passes both tests and adds both weights, 10 attack and 1
            // defence with type 0; a mixed one passes neither.
            if (other == 0) {
                a = weights[own];
                // Four own stones with no opponent stone are enough, as side moves next. A later
                // window can overwrite this state.
                if (own >= 4)
                    evaluation->setState(1);
            }
            if (own == 0) {
                d = weights[6 + other];
                if (other == 5)
                    evaluation->setState(2);
            }
            if (a != 0 || d != 0) {
                for (int i = 0; i < 5; ++i) {
                    attack[start + i * step] += a;
                    defence[start + i * step] += d;
                }
            }
            // Leave before sliding: after the last window, start + 5 * step lies past the end of
            // the line.
            if (w + 1 >= windows)
                break;
            const char out = board[start];
            const char in = board[start + 5 * step];
            own += (in == side) - (out == side);
            other += (in == opponent) - (out == opponent);
            start += step;
        }
    }
}

int BasicEngine::chooseBestSquare(const char* board, const GameStateEvaluation* evaluation)
{
    const double* attack = evaluation->getAttack();
    const double* defence = evaluation->getDefence();
    int best = -1;
    double bestValue = 0;
    int empty = 0;
    for (int i = 0; i < GameStateEvaluation::SQUARES; ++i) {
        if (board[i] != 'N')
            continue;
        ++empty;
        const double value = attack[i] + defence[i];
        // The best < 0 test admits the first empty square whatever its value.
        if (best < 0 || value > bestValue) {
            best = i;
            bestValue = value;
        }
    }
    // 180 is the centre, row 9 and column 9: 9 * 19 + 9.
    if (empty == GameStateEvaluation::SQUARES)
        return 180;
    return best;
}

} // namespace basic
} // namespace engines
