/*
 * Answers a board without stones with its centre and passes any other position to the
 * PatternEvaluator the engine owns. The stop and pause flags are tested once, before scoring
 * starts, and the board shape is checked before the text is read.
 */
#include "engines/sha/ShaEngine.h"

#include "engines/CPauseException.h"
#include "engines/CStopException.h"
#include "engines/EngineException.h"
#include "game/Board.h"
#include "utils/utils.h"

#include <log4cpp/Category.hh>

namespace engines {
namespace sha {

namespace {
log4cpp::Category& logger = getCategory("engines.sha.ShaEngine");
}

ShaEngine::ShaEngine() : AbstractEngine(0, 1), evaluator(new PatternEvaluator())
{
    logger.debug("Constructing ShaEngine");
}

ShaEngine::~ShaEngine() { delete evaluator; }

int ShaEngine::move(const char* board, char square, long)
{
    if (stopped)
        throw CStopException("ShaEngine::move()", "ShaEngine engine has been stopped.");
    if (paused)
        throw CPauseException("ShaEngine::move()", "ShaEngine engine has been paused.");
    ot::RefPtr<game::Board> shape = getBoard();
    if (shape.isNull())
        throw EngineException("ShaEngine::move()", "No board given to the engine.");
    if (shape->getColumns() != shape->getRows()) {
        logger.fatal("Different board row and column length");
        throw EngineException("ShaEngine::move()", "Different board row and column length.");
    }
    const int n = shape->getColumns();
    // The evaluator's arrays hold MAX_SIZE squares per side, so a larger n would index past them.
    if (n <= 0 || n > PatternEvaluator::MAX_SIZE)
        throw EngineException("ShaEngine::move()", "Board too large for the pattern engine.");

    bool stones = false;
    for (int i = 0; i < n * n && !stones; ++i)
        stones = board[i] == 'X' || board[i] == 'O';
    // With no stones all squares score equally, and the evaluator would draw from the first
    // sixteen it scans: on a 19 x 19 board, rows 0 to 15 of the left column.
    if (!stones)
        return shape->getCenter();
    // Own stones read as 'x' whichever side the engine plays.
    const char own = square == 'X' ? 'X' : 'O';
    return evaluator->chooseSquare(board, n, own, own == 'X' ? 'O' : 'X');
}

} // namespace sha
} // namespace engines
