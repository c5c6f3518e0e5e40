/*
 * Keeps an evaluation current as stones are added, rescoring only the five-square windows that
 * contain the new stone. The constructor tabulates those windows for each square and direction.
 * evaluateBestMove() scores a whole board once; move() then applies an own stone and the
 * opponent's reply through applyMovePair(), and takes the best next move from the result. Each
 * applied stone first saves the scores it may change on restoreStack, so restoreSquares() can undo
 * stones in reverse order.
 */
#include "engines/recursion/FastEngine.h"

#include <algorithm>

#include "game/Board.h"
#include "utils/utils.h"

#include <log4cpp/Category.hh>

namespace engines {
namespace recursion {

namespace {

log4cpp::Category& logger = getCategory("engines.recursion.FastEngine");

// Marker for the opponent's square while the own stone is applied: it
// counts for neither side.
const char MARKER = 'T';

// Steps by which a point lies off the 19 x 19 board, 0 when on it: row -2, column 3 gives 2.
int overhang(int row, int column) { return std::max({0, -row, -column, row - 18, column - 18}); }

} // namespace

FastEngine::FastEngine(int type) : BasicEngine(type)
{
    logger.debug("Constructing FastEngine");
    for (int d = 0; d < 4; ++d) {
        const int dx = game::Board::getDirectionColumnStep(d);
        const int dy = game::Board::getDirectionRowStep(d);
        for (int s = 0; s < 361; ++s) {
            const int row = s / 19;
            const int column = s % 19;
            // Windows containing s can begin up to four steps behind it, less the steps cut off by
            // the edge. For row 0, column 1 and a step of one column, back is 3 and forward 0:
            // start is 1 + (3 - 4) = 0 and count is 2, the windows beginning at columns 0 and 1.
            // Short diagonals near a corner get count 0.
            const int back = overhang(row - 4 * dy, column - 4 * dx);
            const int forward = overhang(row + 4 * dy, column + 4 * dx);
            windowTable[d][s].start = s + (back - 4) * (dx + 19 * dy);
            windowTable[d][s].count = std::max(0, 5 - back - forward);
        }
    }
}

int FastEngine::evaluateBestMove(ResultMove* result, const char* board, int emptyCount, char side)
{
    ot::RefPtr<basic::GameStateEvaluation> evaluation(new basic::GameStateEvaluation(0));
    evaluate(evaluation.get(), board, side, getOpponentSquare(side));
    result->reset();
    result->setEvaluation(evaluation);
    result->setMaxCount(emptyCount);
    const int best = chooseBestSquare(board, evaluation.get());
    result->setPosition(best);
    // On a full board best is -1, which must not index the arrays.
    if (best >= 0) {
        result->setAttack(evaluation->getAttack()[best]);
        result->setDefence(evaluation->getDefence()[best]);
    }
    result->setEngine(this);
    return best;
}

// Pushes one save per stone, holding scores only; the evaluation's state is not saved. The square
// itself is stored once for each direction with windows, harmlessly, because all copies are taken
// before any update.
void FastEngine::saveSquares(basic::GameStateEvaluation* evaluation, int square)
{
    const double* attack = evaluation->getAttack();
    const double* defence = evaluation->getDefence();
    Move* entry = restoreStack->beginSave();
    int written = 0;
    for (int d = 0; d < 4; ++d) {
        const WindowSpan& span = windowTable[d][square];
        if (span.count <= 0)
            continue;
        const int step = game::Board::getDirectionStep(d);
        // Overlapping windows cover count + 4 squares, so five windows span nine; four directions
        // write at most 36 entries.
        for (int i = 0, s = span.start; i < span.count + 4; ++i, s += step) {
            entry[written].setPosition(s);
            entry[written].setAttack(attack[s]);
            entry[written].setDefence(defence[s]);
            ++written;
        }
    }
    restoreStack->endSave(written);
}

// Undoes the latest applied stone only, so a move pair takes two calls.
void FastEngine::restoreSquares(basic::GameStateEvaluation* evaluation)
{
    int size = 0;
    Move* entry = restoreStack->lastSave(size);
    if (entry == nullptr)
        return;
    double* attack = evaluation->getAttack();
    double* defence = evaluation->getDefence();
    for (int i = 0; i < size; ++i) {
        const int s = entry[i].getPosition();
        attack[s] = entry[i].getAttack();
        defence[s] = entry[i].getDefence();
    }
    restoreStack->popSave();
}

// Expects the new stone to be on the board already, and scores to match the position without it.
// Adds the difference between new and old weights to every window through the square.
void FastEngine::updateLine(basic::GameStateEvaluation* evaluation, int square, int direction, const char* board,
                            char side, char other, bool own) const
{
    const WindowSpan& span = windowTable[direction][square];
    if (span.count <= 0)
        return;
    const int step = game::Board::getDirectionStep(direction);
    double* attack = evaluation->getAttack();
    double* defence = evaluation->getDefence();
    int k = 0;
    int j = 0;
    int markers = 0;
    int start = span.start;
    for (int i = 0; i < 5; ++i) {
        const char c = board[start + i * step];
        k += c == side;
        j += c == other;
        markers += c == MARKER;
    }
    for (int w = 0;; ++w) {
        const double a = j == 0 ? weights[k] : 0;
        const double e = k == 0 ? weights[6 + j] : 0;
        if (own) {
            // Four own stones count only if the fifth square is not the marker, since the
            // opponent's reply is about to fill it.
            if (j == 0 && (k == 5 || (k == 4 && markers == 0)))
                evaluation->setState(1);
        } else if (k == 0 && j == 5) {
            evaluation->setState(2);
        }
        // Every window here contains the new stone, so the old count is one less. With type 0, a
        // first own stone in a bare window changes attack by 76500 - 10 = 76490 and defence by 0 -
        // 1 = -1.
        const int oldK = own ? k - 1 : k;
        const int oldJ = own ? j : j - 1;
        const double oldA = oldJ == 0 ? weights[oldK] : 0;
        const double oldE = oldK == 0 ? weights[6 + oldJ] : 0;
        const double deltaA = a - oldA;
        const double deltaE = e - oldE;
        if (deltaA != 0 || deltaE != 0) {
            for (int i = 0; i < 5; ++i) {
                attack[start + i * step] += deltaA;
                defence[start + i * step] += deltaE;
            }
        }
        if (w + 1 >= span.count)
            break;
        const char out = board[start];
        const char in = board[start + 5 * step];
        k += (in == side) - (out == side);
        j += (in == other) - (out == other);
        markers += (in == MARKER) - (out == MARKER);
        start += step;
    }
}

void FastEngine::applyStone(basic::GameStateEvaluation* evaluation, const char* board, char side, char other,
                            int square, bool own)
{
    // Must precede the updates: the directions cross at this square, so a later save would record
    // scores already changed.
    saveSquares(evaluation, square);
    for (int d = 0; d < 4; ++d)
        if (windowTable[d][square].count > 0)
            updateLine(evaluation, square, d, board, side, other, own);
}

// The own stone must already stand on ownSquare, or updateLine() could look up a stone count of
// -1. The board ends with the opponent's stone in place.
void FastEngine::applyMovePair(basic::GameStateEvaluation* evaluation, char* board, char side, char other,
                               int ownSquare, int opponentSquare)
{
    // The scores do not include the reply yet, so it must stay uncounted while the own stone's
    // differences are computed.
    board[opponentSquare] = MARKER;
    applyStone(evaluation, board, side, other, ownSquare, true);
    board[opponentSquare] = other;
    applyStone(evaluation, board, side, other, opponentSquare, false);
}

void FastEngine::move(ResultMove* result, char* board, int emptyCount, char side, int ownSquare, int opponentSquare,
                      const ot::RefPtr<basic::GameStateEvaluation>& evaluation)
{
    evaluation->setState(0);
    // A full board is marked on the evaluation the result already holds; no stone is applied and
    // nothing is saved for undoing.
    if (emptyCount == 0) {
        result->evaluationPtr()->setState(3);
        return;
    }
    applyMovePair(evaluation.get(), board, side, getOpponentSquare(side), ownSquare, opponentSquare);
    result->setEvaluation(evaluation);
    result->setEngine(this);
    result->setMaxCount(emptyCount);
    ot::RefPtr<Move> best = result->getNextBestMove(board);
    if (best.isNull()) {
        logger.error("null/empty bestMove in  FastEngine::move(..)");
        return;
    }
    // best keeps its own reference, so its values can still be read after the reset.
    result->reset();
    result->setPosition(best->getPosition());
    result->setAttack(best->getAttack());
    result->setDefence(best->getDefence());
}

} // namespace recursion
} // namespace engines
