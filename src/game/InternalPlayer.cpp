/*
 * Plays one side of a game: it times the side, gets a position from its engine, checks the answer
 * and records the move. play() is the centre; it runs beforeGame() while that is not done, starts
 * the clock, asks the engine and touches the shared board only once the answer has passed its
 * checks. Engine calls that may take long go through callEngine(), whose jobs own or share their
 * data because an abandoned engine can still be running them. For a network opponent, peerEnded
 * and refusal carry the way the game ended from play() and endByPeer() to afterGame() and
 * tellEnd().
 */
#include "game/InternalPlayer.h"

#include "engines/AbstractEngine.h"
#include "engines/CPauseException.h"
#include "engines/CStopException.h"
#include "engines/EngineException.h"
#include "engines/RemoteEngine.h"
#include "game/Board.h"
#include "game/EngineCall.h"
#include "game/GBScreenCommandType.h"
#include "game/Game.h"
#include "game/GameConfig.h"
#include "game/GameEngineInfo.h"
#include "game/GameInfo.h"
#include "game/MessageDoor.h"
#include "game/Referee.h"
#include "game/RefereeScreenCommand.h"
#include "game/ResourceBundle.h"
#include "utils/utils.h"

#include <log4cpp/Category.hh>

#include <atomic>
#include <cstring>
#include <memory>
#include <xercesc/dom/DOM.hpp>

namespace game {

namespace {

log4cpp::Category& logger() { return getCategory("game.InternalPlayer"); }

void post(const char* key, int type = 0) { game::postMessage(ResourceBundle::getMessage(key), type); }

} // namespace

InternalPlayer::InternalPlayer(Referee* aReferee, engines::AbstractEngine* anEngine, char cSquare)
    : engine(anEngine), square(cSquare), referee(aReferee)
{
    board = referee->getBoard();
    game = referee->getGame();
    // call is set only when the game has this same engine registered for the square. Otherwise it
    // stays null: initEngine() does nothing, callEngine() throws, and stop and pause go straight
    // to the engine.
    if (game && engine && game->getEngine(cSquare) == engine)
        call = game->getEngineCall(cSquare);
}

InternalPlayer::~InternalPlayer() = default;

namespace {

// The engine as a network opponent, or null for every other engine.
engines::RemoteEngine* remoteOf(engines::AbstractEngine* engine)
{
    // The result can be null even for an engine that reports itself remote, if its type does not
    // match, so callers test the result and not isRemote().
    if (!engine || !engine->isRemote())
        return nullptr;
    return dynamic_cast<engines::RemoteEngine*>(engine);
}

} // namespace

void InternalPlayer::init()
{
    try {
        engines::RemoteEngine* remote = remoteOf(engine);
        // The waiting text appears only when startSender() returns true, and it names the other
        // end: a client waits for the server, a server for the client.
        if (remote && remote->startSender(square))
            post(remote->isClient() ? "game.waitingforserver" : "game.waitingforclient");
    } catch (...) {
        logger().error("Caught uknown exception in InternalPlayer::init()");
        throw;
    }
}

void InternalPlayer::beforeGame()
{
    engines::RemoteEngine* remote = remoteOf(engine);
    if (!remote)
        return;
    try {
        ot::RefPtr<GameInfo> info = game->getGameInfo();
        // -1 stands for "not known here" in the type, the game id and the local engine id alike.
        INT gameType = info ? static_cast<INT>(info->getType()) : -1;
        LONG gameId = game->getGameId();
        // This object stands for the network opponent, so the local player is the other side: with
        // square 'O', local is 'X'.
        char local = getOpponentSquare(square);
        ot::RefPtr<GameEngineInfo> localInfo = game->getGameEngineInfo(local);
        const LONG localId = localInfo ? localInfo->getUniqueId() : -1;
        // The pair goes in with this side's values and comes back with the agreed ones. The job
        // shares ownership, so the two pointers it hands out stay valid even if the call is
        // abandoned.
        auto agreed = std::make_shared<std::pair<INT, LONG>>(gameType, gameId);
        callEngine("beforeGame", [agreed, localId, local](engines::AbstractEngine* e) {
            dynamic_cast<engines::RemoteEngine*>(e)->beforeGame(localId, local, &agreed->first, &agreed->second);
        });
        gameType = agreed->first;
        gameId = agreed->second;
        // The peer's game is adopted only when it has an id and this one has none. With own id -1
        // and agreed id 42, type and id are taken over; with own id 7 nothing changes, whatever
        // came back.
        if (gameId != -1 && game->getGameId() == -1) {
            if (!info || gameType != info->getType()) {
                ot::RefPtr<GameInfo> imposed = GameConfig::getGameInfo(gameType);
                if (imposed) {
                    game->setGameInfo(imposed);
                    game::postMessage(format(ResourceBundle::getMessage("game.opponentchangedtype").c_str(),
                                             imposed->getName().c_str()));
                }
                RefereeScreenCommand* c = new RefereeScreenCommand(GAME_TYPE);
                c->setGameType(gameType);
                referee->addCommand(c);
            }
            game->setGameId(gameId);
        }
        // Reached only after a complete exchange, so a failed one is tried again by the next
        // play().
        bBeforeGameDone = true;
    } catch (engines::EngineException& e) {
        logger().debug(format("EngineException in InternalPlayer::beforeGame(), reason: %s", e.toString().c_str()));
        // Loopback decides only how loudly the failure is logged; the exception goes on to the
        // caller either way.
        if (referee->isLoopback(true))
            logger().debug(format("Loopback in InternalPlayer::beforeGame(), reason: %s", e.toString().c_str()));
        else
            logger().error(format("No loopback in InternalPlayer::beforeGame(), but engineException, reason: %s",
                                  e.toString().c_str()));
        throw;
    } catch (...) {
        logger().error("Caught uknown exception in InternalPlayer::beforeGame()");
        throw;
    }
}

void InternalPlayer::setStopped(bool bStopped)
{
    // The engine learns it on a thread of its own: a stop never waits for it.
    if (call)
        call->setStopped(bStopped);
    else if (engine)
        engine->setStopped(bStopped);
    // Set before wake(), because the end condition in callEngine() reads this flag; a waiter woken
    // earlier could still find it false.
    stopped = bStopped;
    if (call)
        call->wake();
}

void InternalPlayer::setPaused(bool bPaused)
{
    if (call)
        call->setPaused(bPaused);
    else if (engine)
        engine->setPaused(bPaused);
    paused = bPaused;
}

bool InternalPlayer::isPauseSupported()
{
    // Without a call there is no flag thread to have stored an answer, so the engine is asked
    // directly on the caller's thread.
    if (!call)
        return engine && engine->isPauseSupported();
    return pauseAnswer->load() == 1;
}

void InternalPlayer::callEngine(const char* sCall, const EngineCall::Job& job, int dSlowMs,
                                const std::function<void()>& onSlow, const std::function<bool()>& bEnd)
{
    if (!call)
        throw engines::EngineException("InternalPlayer::callEngine()", "no engine");
    const bool answered = call->run(
        job,
        [this, &bEnd] {
            // Either flag ends the wait: this side's own stop or one of the whole game at the
            // referee.
            if (stopped.load() || referee->isStopped())
                return true;
            if (!bEnd || !bEnd())
                return false;
            // Here nobody has told the engine to stop yet. The member stopped is left alone, so
            // play() can tell a peer's end from a real stop.
            call->setStopped(true);
            return true;
        },
        STOP_GRACE_MS, dSlowMs, onSlow);
    if (!answered) {
        // The first call given up is the one the engine hangs in.
        const char* none = nullptr;
        // Only null is replaced, so if "init" and later "afterGame" are given up, "init" stays.
        // The bare pointer is kept, so sCall must outlive this player, as the string literals
        // passed here do.
        abandonedCall.compare_exchange_strong(none, sCall);
        throw engines::CStopException(
            "InternalPlayer::callEngine()",
            format("The engine %s did not answer the stop and is abandoned", engine->getType()));
    }
}

void InternalPlayer::initEngine()
{
    if (!call)
        return;
    // The initialised mark lives in the EngineCall and not in this player, so another player given
    // the same call does not initialise the engine again.
    if (!call->isInitialised()) {
        ot::RefPtr<Board> gameBoard = board;
        XERCES_CPP_NAMESPACE_QUALIFIER DOMElement* element = nullptr;
        // element points into the document, so the job captures saved along with it to keep the
        // tree alive. If element stays null there is nothing to load and the engine is only
        // initialised.
        std::shared_ptr<XERCES_CPP_NAMESPACE_QUALIFIER DOMDocument> saved = game->getSavedPlayers(square, &element);
        ot::RefPtr<GameEngineInfo> info = game->getGameEngineInfo(square);
        const String name = info ? info->getName() : String(1, square);
        callEngine(
            "init",
            [gameBoard, saved, element](engines::AbstractEngine* e) {
                e->init(gameBoard);
                if (element)
                    e->load(element);
            },
            SLOW_INIT_MS,
            [name] { game::postMessage(format(ResourceBundle::getMessage("game.waitingforengine"), name.c_str())); });
        // An init given up after a stop throws past this line, so the engine does not count as
        // initialised.
        call->setInitialised();
    }
    if (!pauseAsked) {
        // Set before the answer is in, so the question is put once per player even if the engine
        // never replies.
        pauseAsked = true;
        // Kept for PAUSE, which the window's thread asks for and never waits on.
        std::shared_ptr<std::atomic<int>> answer = pauseAnswer;
        call->runOnFlagThread(
            [answer](engines::AbstractEngine* e) {
                bool supported = false;
                // A throwing engine counts as one that cannot pause; catching here makes sure the
                // store below is reached and the answer does not stay at -1.
                try {
                    supported = e->isPauseSupported();
                } catch (...) {
                    logger().error("Caught unknown exception in InternalPlayer::initEngine(), isPauseSupported");
                }
                answer->store(supported ? 1 : 0);
            },
            0);
    }
}

bool InternalPlayer::play()
{
    if (!bBeforeGameDone)
        beforeGame();
    referee->setGameStatus(GAME_STATUS_RUNNING);
    // The clock runs before the engine is asked. The exits below stop it, except a pause, which
    // only holds it.
    game->startMoveClock(square);
    referee->addCommand(new RefereeScreenCommand(TIMER));

    std::unique_ptr<char[]> squares;
    try {
        // -1 means no move and no known duration; a position still at -1 is refused as a wrong
        // move further down.
        int position = -1;
        long duration = -1;
        // Both copies are taken before the engine is asked. The one matching the kind of engine is
        // later compared with the board to detect squares the engine changed.
        squares.reset(board->copyData());
        ot::RefPtr<Board> boardCopy = new Board(board);
        if (game->getGameInfo() && game->getGameInfo()->isAutoAdvice()) {
            ot::RefPtr<CommandProxyManaged> view = referee->getGraphicBoard();
            if (ot::RefPtr<Command> c = Referee::makeBoardCommand(view, graphics::GB_DRAW_ADVICE))
                view->addCommand(c);
        }
        bool remote = engine->isRemote();
        // A network opponent's copy that ends the game meanwhile ends it here.
        const std::function<bool()> peerEnded = [this] { return referee->hasPeerEnded(); };
        if (!remote) {
            // The engine reads its own copy: one it is abandoned with must not
            // be freed under it.
            std::shared_ptr<char> text(board->copyData(), std::default_delete<char[]>());
            // Shared with the job for the same reason as the text; it keeps -1 if the engine never
            // returns a move.
            auto answer = std::make_shared<std::atomic<int>>(-1);
            const char side = square;
            const long remaining = game->getRemainingTime(square);
            try {
                callEngine(
                    "move",
                    [text, answer, side, remaining](engines::AbstractEngine* e) {
                        answer->store(e->move(text.get(), side, remaining));
                    },
                    -1, nullptr, peerEnded);
            } catch (engines::CStopException&) {
                // callEngine() throws the same exception for a stop and for a peer's end. Only the
                // stop is passed on; a peer's end continues to endAsPeer() below.
                if (!referee->hasPeerEnded())
                    throw;
            }
            position = answer->load();
            duration = game->stopMoveClock(square);
            // Brings back whatever the engine left in its copy, so the comparison below sees any
            // square it wrote to.
            std::memcpy(squares.get(), text.get(), static_cast<size_t>(board->getSize()));
        } else if (remoteOf(engine)) {
            auto answer = std::make_shared<std::pair<std::atomic<int>, std::atomic<long>>>(-1, -1);
            const char side = square;
            // The peer is sent the last move and the time the local side spent on it, hence the
            // opponent's square in the next line.
            const int lastIndex = game->getLastMoveIndex();
            const long lastDuration = game->getLastMoveDuration(getOpponentSquare(square));
            try {
                callEngine(
                    "move",
                    [answer, boardCopy, side, lastIndex, lastDuration](engines::AbstractEngine* e) {
                        LONG remoteDuration = -1;
                        answer->first.store(dynamic_cast<engines::RemoteEngine*>(e)->moveRemote(
                            boardCopy, side, lastIndex, lastDuration, &remoteDuration));
                        answer->second.store(remoteDuration);
                    },
                    -1, nullptr, peerEnded);
            } catch (engines::CStopException&) {
                if (!referee->hasPeerEnded())
                    throw;
            }
            position = answer->first.load();
            // The time is the one the peer reported, so the local clock's result is dropped and
            // the time on the network is not charged to the mover.
            duration = answer->second.load();
            game->stopMoveClock(square);
        } else {
            // position is still -1, which is not below -1, so this case skips endByPeer() and ends
            // as a wrong move.
            logger().error("Error in InternalPlayer::play(), NULL remote engine");
            game->stopMoveClock(square);
        }
        // Nor is a move that comes after the other copy's end: that end is the
        // game's.
        if (referee->hasPeerEnded()) {
            game->stopMoveClock(square);
            return referee->endAsPeer();
        }
        // A move that arrives after the game was stopped is not played.
        if (referee->isStopped() || stopped)
            throw engines::CStopException("InternalPlayer::play()", "The move came after the stop");

        // The special answers belong to a network opponent only; from any
        // other engine they are just wrong moves, caught below.
        if (remote && position < -1)
            return endByPeer(position, duration);

        // The new stone is not on the board yet, so the copy must match it exactly; a single
        // differing square refuses the move.
        std::vector<int> differences;
        if (remote)
            board->getDifferences(boardCopy->getData(), differences);
        else
            board->getDifferences(squares.get(), differences);
        if (!differences.empty()) {
            // Kept for tellEnd(), which sends a refusal in preference to the end code it is given.
            refusal = engines::PEER_REFUSED_MOVE;
            post("game.opponentcheated", 1);
            throw engines::EngineException("Player cheated and changed the board", engine->getType());
        }
        // The range test comes first and guards the index. With a size of 100, positions 0 to 99
        // pass it and 100 is refused; the square must then still hold 'N' to take a stone.
        if (position < 0 || position >= board->getSize() || board->getData()[position] != 'N') {
            logger().error(
                format("Error in InternalPlayer::play(), invalid move position: %d, returned from the engine: %s.",
                       position, engine->getType()));
            refusal = engines::PEER_REFUSED_MOVE;
            post("game.wrongmove", 1);
            throw engines::EngineException("Player moved to the wrong position", engine->getType());
        }
        // First write to the shared board: a refused move leaves it as it was.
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
        logger().debug(format("Plays %c,[%d,%d] move time=%d [ms]", square, row, column, static_cast<int>(duration)));
        // Evaluated after addMove(), so the move just recorded can be the one that finishes the
        // game.
        game->checkGameStatus();
        bool finished = game->isFinished();
        // The stone before this one belongs to the other side and gets its ordinary look back; a
        // negative index is ignored there.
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
        // A pause holds the clock instead of stopping it, since the move is still to come.
        game->pauseMoveClock(square);
        throw;
    } catch (...) {
        game->stopMoveClock(square);
        throw;
    }
}

bool InternalPlayer::endByPeer(int position, long duration)
{
    // Codes by which the peer's copy ended the game set peerEnded, which keeps afterGame() and
    // tellEnd() silent. The other codes set refusal, which tellEnd() then reports. Only running
    // out of time returns normally, because it has a winner; the rest throw.
    if (position == engines::PEER_LOST_ON_TIME) {
        // The side's own copy measured its time: its last thinking time
        // counts here too.
        peerEnded = true;
        // A negative duration means none was sent, and the recorded time is left as it is.
        if (duration >= 0)
            game->setMoveDuration(square, static_cast<int>(duration));
        referee->setGameStatus(GAME_STATUS_FINISHED_ON_TIME);
        game->setWinnerSquare(getOpponentSquare(square));
        return false;
    }
    if (position == engines::PEER_STOPPED) {
        peerEnded = true;
        post("game.opponentstopped", 1);
        throw engines::CStopException("InternalPlayer::play()", "The opponent stopped the game");
    }
    std::string reason;
    if (position == engines::PEER_LEFT) {
        // Its engine has said so.
        peerEnded = true;
        reason = "InternalPlayer play() the opponent left the game";
    } else if (position == engines::PEER_BOARD_DIFFERS) {
        post("game.opponentsboarddiffers", 1);
        // peerEnded stays false here, so the peer still gets this code back through tellEnd().
        refusal = engines::PEER_BOARD_DIFFERS;
        reason = "InternalPlayer play() opponent's board differs";
    } else if (position == engines::PEER_REFUSED_MOVE) {
        peerEnded = true;
        post("game.opponentrefusedmove", 1);
        reason = "InternalPlayer play() the opponent refused a move";
    } else {
        logger().error(
            format("Error in InternalPlayer::play(), invalid move position: %d, returned from the engine: %s.",
                   position, engine->getType()));
        refusal = engines::PEER_REFUSED_MOVE;
        reason = "InternalPlayer play() wrong move position";
    }
    throw engines::EngineException(reason, engine->getType());
}

int InternalPlayer::takePeerEnd(long* lDuration)
{
    engines::RemoteEngine* remote = remoteOf(engine);
    if (!remote)
        return 0;
    // Stays -1 if the engine supplies no duration. lDuration may be null, and it is not written at
    // all for an engine that is not remote.
    LONG duration = -1;
    const int end = remote->takePeerEnd(square, &duration);
    if (lDuration)
        *lDuration = duration;
    return end;
}

long InternalPlayer::afterGame(bool bFinishedOnTime)
{
    // Only a network opponent is told the end of the game, and not when its
    // own copy ended it.
    engines::RemoteEngine* remote = remoteOf(engine);
    if (remote && !peerEnded) {
        // The peer is told about the local side's last move, because that is the one it has not
        // been sent by a further play().
        char local = getOpponentSquare(square);
        // The last move, or the thinking time that ran out: as measured here.
        INT position = bFinishedOnTime ? engines::PEER_LOST_ON_TIME : game->getLastMoveIndex();
        LONG duration = bFinishedOnTime ? game->getCurrentMoveDuration(local) : game->getLastMoveDuration(local);
        std::shared_ptr<char> text(board->copyData(), std::default_delete<char[]>());
        const char side = square;
        callEngine("afterGame", [text, side, position, duration](engines::AbstractEngine* e) {
            dynamic_cast<engines::RemoteEngine*>(e)->afterGame(text.get(), side, position, duration);
        });
    }
    // Done for every kind of engine, whether or not a peer was told.
    return game->stopMoveClock(square);
}

void InternalPlayer::tellEnd(int dEnd)
{
    engines::RemoteEngine* remote = remoteOf(engine);
    if (!remote || peerEnded || remote->hasPeerLeft())
        return;
    try {
        // Called directly on the caller's thread, not through callEngine(), so the live board data
        // can be passed without a copy. A failure is only logged and does not reach the caller.
        remote->endRemote(board->getData(), square, refusal != 0 ? refusal : dEnd);
    } catch (...) {
        logger().error("Caught unknown exception in InternalPlayer::tellEnd()");
    }
}

void InternalPlayer::setNormalSquare(int index, char cSquare)
{
    if (index < 0 || (cSquare != 'X' && cSquare != 'O'))
        return;
    logger().debug(format("InternalPlayer::setNormalSquare() start [pos,pol]: [%d,%c]", index, cSquare));
    // Queued at the referee and not drawn here; 'X' selects the STONE_X texture and 'O' the
    // STONE_O one.
    referee->queueSquareType(index, referee->getTextureIndex(cSquare == 'X' ? STONE_X : STONE_O));
    logger().debug(format("InternalPlayer::setNormalSquare() end [pos,pol]: [%d,%c]", index, cSquare));
}

} // namespace game
