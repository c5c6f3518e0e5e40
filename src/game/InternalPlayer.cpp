#include "game/InternalPlayer.h"

#include "engines/AbstractEngine.h"
#include "engines/CPauseException.h"
#include "engines/CStopException.h"
#include "engines/EngineException.h"
#include "game/Board.h"
#include "game/Game.h"
#include "game/GameInfo.h"
#include "game/Referee.h"
#include "game/RefereeScreenCommand.h"
#include "game/ResourceBundle.h"
#include "graphics/GBScreenCommand.h"
#include "graphics/GraphicBoard.h"
#include "graphics/GraphicSysCom.h"
#include "utils/utils.h"

#include <log4cpp/Category.hh>

#include <cstring>
#include <memory>

namespace game {

namespace {

log4cpp::Category& logger()
{
    return getCategory("game.InternalPlayer");
}

void post(const char* key, int type = 0)
{
    graphics::GraphicSysCom::postMessage(ResourceBundle::getMessage(key), type);
}

} // namespace

InternalPlayer::InternalPlayer(Referee* aReferee, engines::AbstractEngine* anEngine, char cSquare)
    : engine(anEngine), square(cSquare), referee(aReferee)
{
    board = referee->getBoard();
    game = referee->getGame();
}

InternalPlayer::~InternalPlayer() = default;

// A network opponent would start its connection here; no engine of this
// build is one, so only the remote check remains.
void InternalPlayer::init()
{
    try {
        if (!engine || !engine->isRemote())
            return;
    } catch (...) {
        logger().error("Caught uknown exception in InternalPlayer::init()");
        throw;
    }
}

void InternalPlayer::beforeGame()
{
    if (!engine || !engine->isRemote())
        return;
    // The start-of-game handshake belongs to the network opponent's engine.
}

void InternalPlayer::setStopped(bool bStopped)
{
    if (engine)
        engine->setStopped(bStopped);
    stopped = bStopped;
}

void InternalPlayer::setPaused(bool bPaused)
{
    if (engine)
        engine->setPaused(bPaused);
    paused = bPaused;
}

bool InternalPlayer::play()
{
    if (!bBeforeGameDone)
        beforeGame();
    referee->setGameStatus(GAME_STATUS_RUNNING);
    game->startMoveClock(square);
    referee->addCommand(new RefereeScreenCommand(TIMER));

    std::unique_ptr<char[]> squares;
    try {
        int position = -1;
        long duration = -1;
        squares.reset(board->copyData());
        ot::RefPtr<Board> boardCopy = new Board(board);
        if (game->getGameInfo() && game->getGameInfo()->isAutoAdvice()) {
            ot::RefPtr<graphics::GraphicBoard> view = referee->getGraphicBoard();
            if (view)
                view->addCommand(new graphics::GBScreenCommand(view, 9));
        }
        bool remote = engine->isRemote();
        if (!remote) {
            position = engine->move(squares.get(), square, game->getRemainingTime(square));
            duration = game->stopMoveClock(square);
        } else {
            logger().error("Error in InternalPlayer::play(), NULL remote engine");
            game->stopMoveClock(square);
        }
        // A move that arrives after the game was stopped is not played.
        if (referee->isStopped() || stopped)
            throw engines::CStopException("InternalPlayer::play()", "The move came after the stop");

        // The special answers belong to a network opponent only; from any
        // other engine they are just wrong moves, caught below.
        if (remote && position < -1) {
            if (position == -3) {
                referee->setGameStatus(GAME_STATUS_FINISHED_ON_TIME);
                game->setWinnerSquare(getOpponentSquare(square));
                return false;
            }
            std::string reason;
            if (position == -2) {
                post("game.opponentsboarddiffers", 1);
                reason = "InternalPlayer play() opponent's board differs";
            } else {
                logger().error(format(
                    "Error in InternalPlayer::play(), invalid move position: %d, returned from the engine: %s.",
                    position, engine->getType()));
                reason = "InternalPlayer play() wrong move position";
            }
            throw engines::EngineException(reason, engine->getType());
        }

        std::vector<int> differences;
        if (remote)
            board->getDifferences(boardCopy->getData(), differences);
        else
            board->getDifferences(squares.get(), differences);
        if (!differences.empty()) {
            post("game.opponentcheated", 1);
            throw engines::EngineException("Player cheated and changed the board", engine->getType());
        }
        if (position < 0 || position >= board->getSize() || board->getData()[position] != 'N') {
            logger().error(
                format("Error in InternalPlayer::play(), invalid move position: %d, returned from the engine: %s.",
                              position, engine->getType()));
            post("game.wrongmove", 1);
            throw engines::EngineException("Player moved to the wrong position", engine->getType());
        }
        board->getData()[position] = square;
        int row = board->getRow(position);
        int column = board->getColumn(position);
        if (duration == -1) {
            // Recorded as 0 so the side's spent time is not reduced.
            logger().error("InternalPlayer::play(), Duration of opponent move is not defined");
            duration = 0;
        }
        game->addMove(row, column, square, duration);
        referee->addCommand(new RefereeScreenCommand(TIMER));
        referee->drawLastMove();
        logger().debug(format("Plays %c,[%d,%d] move time=%d [ms]", square, row, column,
                                     static_cast<int>(duration)));
        game->checkGameStatus();
        bool finished = game->isFinished();
        setNormalSquare(game->getPreviousMoveIndex(), getOpponentSquare(square));
        referee->redrawFinishedGame();
        return !finished;
    } catch (engines::CStopException& e) {
        logger().info(format("CStopException in InternalPlayer::run(), reason: %s", e.toString().c_str()));
        game->checkGameStatus();
        game->stopMoveClock(square);
        if (game->isFinished())
            return true;
        throw;
    } catch (engines::CPauseException&) {
        game->pauseMoveClock(square);
        throw;
    } catch (...) {
        game->stopMoveClock(square);
        throw;
    }
}

long InternalPlayer::afterGame(bool /*bFinishedOnTime*/)
{
    // Only a network opponent is told the end of the game.
    return game->stopMoveClock(square);
}

void InternalPlayer::setNormalSquare(int index, char cSquare)
{
    if (index < 0 || (cSquare != 'X' && cSquare != 'O'))
        return;
    logger().debug(format("InternalPlayer::setNormalSquare() start [pos,pol]: [%d,%c]", index, cSquare));
    referee->queueSquareType(index, referee->getTextureIndex(cSquare == 'X' ? STONE_X : STONE_O));
    logger().debug(format("InternalPlayer::setNormalSquare() end [pos,pol]: [%d,%c]", index, cSquare));
}

} // namespace game
