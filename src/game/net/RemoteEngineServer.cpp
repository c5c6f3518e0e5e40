/*
 * Plays the remote opponent from the serving side: the peer's calls arrive as commands in the
 * server's incoming queue, and answers are laid ready in its outgoing queue for the peer to fetch.
 * The roles of the command ids are therefore mirrored: the opponent's move comes in as
 * WS_SET_CLIENT_MOVE_ID, and the local move goes out as WS_GET_SERVER_MOVE_ID. Commands are filed
 * under the square of the local player, so methods that are given the remote square turn it round
 * first. beforeGame opens the game, moveRemote exchanges moves, and afterGame closes the game and
 * waits until the last move was fetched.
 */
#include "game/net/RemoteEngineServer.h"

#include <log4cpp/Category.hh>

#include "engines/CStopException.h"
#include "engines/EngineException.h"
#include "game/Board.h"
#include "game/GameConfig.h"
#include "game/GameEngineInfo.h"
#include "game/MessageDoor.h"
#include "game/ResourceBundle.h"
#include "game/net/GameEngineInfoInternet.h"
#include "ot/AutoLock.h"
#include "ot/Thread.h"

namespace engines {

namespace {

log4cpp::Category& logger()
{
    static log4cpp::Category& category = getCategory("engines.RemoteEngineServer");
    return category;
}

using game::InternetSenderCommandWS;
using game::InternetSenderCommandWSPtr;

} // namespace

RemoteEngineServer::RemoteEngineServer(BOOL bComputer, const ot::RefPtr<game::InternetServer>& server)
    : RemoteEngine(0, bComputer), internetServer(server)
{
    downloader = new game::GameEngineInfoDownloader(internetServer, 0, 0);
    downloader->start();
}

RemoteEngineServer::~RemoteEngineServer()
{
    logger().debug("RemoteEngineServer::~RemoteEngineServer(void) start");
    // The downloader is stopped before the server reference is dropped. The server itself keeps
    // running, because it serves the whole program and not just this engine.
    downloader->stop();
    downloader = nullptr;
    logger().debug("RemoteEngineServer::~RemoteEngineServer(void) end");
    internetServer = nullptr;
}

const char* RemoteEngineServer::getType() { return "remoteEngineServer"; }

BOOL RemoteEngineServer::isConnected() { return internetServer ? internetServer->isConnected() : 0; }

BOOL RemoteEngineServer::isSenderStopped() { return internetServer ? internetServer->isStopped() : 0; }

void RemoteEngineServer::disableSender()
{
    if (internetServer)
        internetServer->disable();
}

BOOL RemoteEngineServer::startSender(CHAR) { return internetServer ? internetServer->start() : 0; }

// Waits for a peer's start request for the local player's side and answers it. If *lGameId is -1,
// the id and type come from the request; otherwise the local values stand and the answer carries
// them. Returns without a game when the engine or the server is stopped.
void RemoteEngineServer::beforeGame(LONG lUniqueIdOther, CHAR cSquareOther, INT* dGameType, LONG* lGameId)
{
    const CHAR cRemote = getOpponentSquare(cSquareOther);
    downloader->setSquare(cRemote);
    if (!internetServer)
        return;
    // The previous game's peers no longer hold a side, and its answers that
    // were not taken are void.
    internetServer->unbindPeers();
    internetServer->removeOutgoingCommands(game::WS_START_GAME_SYNC_ID, cSquareOther);
    ot::RefPtr<game::GameEngineInfo> other = game::GameConfig::getGameEngineInfo(lUniqueIdOther);
    // The clash of sides is watched for only when the local player is known and is not an internet
    // player itself.
    const bool watch = other && other->getSort() != game::INTERNET;
    LONG warningTime = static_cast<LONG>(timeGetTime());
    InternetSenderCommandWSPtr request;
    do {
        // Read before the queues are searched, so a request that comes in between the search and
        // the wait is newer than this value.
        const uint64_t seen = internetServer->getIncomingPushes();
        // A request filed under the remote square comes from a peer that wants the side already
        // taken here. If the local player has X, a request under X fits and one under O is a
        // clash; it is taken off the queue and not answered.
        if (watch && internetServer->popIncomingCommand(game::WS_START_GAME_SYNC_ID, cRemote)) {
            const LONG now = static_cast<LONG>(timeGetTime());
            // The first clash is reported at once, later ones at most every 10000 ms. After a
            // report at 5000, a clash at 12000 is dropped quietly and one at 15000 is reported
            // again.
            if (now - warningTime >= 0) {
                warningTime = now + SAME_SQUARE_WARNING_MILLIS;
                game::postMessage(
                    format(game::ResourceBundle::getMessage("game.opponentsamesquare"), cSquareOther, cRemote), 1);
            }
        }
        request = internetServer->popIncomingCommand(game::WS_START_GAME_SYNC_ID, cSquareOther);
        // Neither side knows a game id, so this request cannot open a game; the loop waits for one
        // that names it.
        if (request && *lGameId == -1 && request->getGameId() == -1)
            request = nullptr;
        if (request)
            break;
        internetServer->waitForIncoming(seen, POLL_MILLIS);
    } while (!isStopped() && !internetServer->isStopped());
    if (isStopped() || internetServer->isStopped() || !request)
        return;
    if (*lGameId == -1) {
        *lGameId = request->getGameId();
        *dGameType = request->getGameType();
    }
    // The server learns the id before the answer is queued, so it knows the game by the time the
    // peer can act on it.
    internetServer->setGameId(*lGameId);
    // Old moves and repeated start requests are cleared before the answer goes out. The peer sends
    // moves only after it has the answer, so none of the new game are lost here.
    internetServer->removeIncomingCommands(game::WS_SET_CLIENT_MOVE_ID, cSquareOther);
    internetServer->removeIncomingCommands(game::WS_START_GAME_SYNC_ID, cSquareOther);
    InternetSenderCommandWSPtr answer = new InternetSenderCommandWS(game::WS_START_GAME_SYNC_ID, cSquareOther);
    answer->setUnique(1);
    answer->setGameType(*dGameType);
    answer->setGameId(*lGameId);
    // Only the peer whose request this answers may take it.
    answer->setPeerAddress(request->getPeerAddress());
    answer->setPeerInstanceId(request->getPeerInstanceId());
    internetServer->pushOutcomingCommand(answer);
    if (other) {
        if (other->getSort() != game::INTERNET) {
            // Laid ready without being asked for: the peer requests the server's player under this
            // same command id.
            InternetSenderCommandWSPtr own =
                new InternetSenderCommandWS(game::WS_GET_SERVER_GAME_ENGINE_INFO_ID, cSquareOther);
            own->setUnique(1);
            own->setGameEngineInfoInternet(new game::GameEngineInfoInternet(other, cSquareOther));
            internetServer->pushOutcomingCommand(own);
        }
    } else {
        logger().fatal(format("RemoteEngineServer::beforeGame(char board[]), null GameEngineInfoOther, uniqueId of "
                              "gameEngineInfoOther: %ld",
                              lUniqueIdOther));
    }
}

// Lays the local move ready for the peer, then blocks until the peer delivers its own. Returns the
// position that checkMove settles on, or the peer's end code. Throws CStopException on a stop and
// EngineException when the peer has left or there is no server.
INT RemoteEngineServer::moveRemote(ot::RefPtr<game::Board> board, CHAR cSquare, INT dLastMovePosition,
                                   LONG lLastMoveDuration, LONG* lMoveDuration)
{
    if (!internetServer)
        throw EngineException("RemoteEngineServer cannot run, internetServer is null.", getType());
    const CHAR cLocal = getOpponentSquare(cSquare);
    // There is nothing to hand over if no local move was made, or as long as no opponent's move
    // has been checked in this game.
    if (dLastMovePosition != -1 && !isFirstMove()) {
        InternetSenderCommandWSPtr local = new InternetSenderCommandWS(game::WS_GET_SERVER_MOVE_ID, cLocal);
        local->setBoard(board ? String(board->getData()) : String());
        local->setMoveDuration(lLastMoveDuration);
        local->setMovePosition(dLastMovePosition);
        internetServer->pushOutcomingCommand(local);
    }
    InternetSenderCommandWSPtr answer;
    while (!isStopped()) {
        const uint64_t seen = internetServer->getIncomingPushes();
        answer = internetServer->popIncomingCommand(game::WS_SET_CLIENT_MOVE_ID, cLocal);
        if (answer)
            break;
        // Asked only when no move is queued, so a move delivered just before the peer left is
        // still played.
        if (internetServer->hasPeerLeft(cLocal))
            throw EngineException("RemoteEngineServer::move()", "the opponent left the game");
        internetServer->waitForIncoming(seen, POLL_MILLIS);
    }
    if (!answer)
        throw CStopException("RemoteEngineServer::move()", "RemoteEngineServer engine has been stopped.");
    if (lMoveDuration)
        *lMoveDuration = answer->getMoveDuration();
    const INT position = answer->getMovePosition();
    if (isPeerEnd(position)) {
        // The peer ended the game: there is nothing to tell it.
        internetServer->endGame(cLocal, 0, answer->getBoard());
        return position;
    }
    INT result = checkMove(board, position, answer->getBoard());
    if (result != position)
        logger().debug("RemoteEngineServer::move(), opponent's board is not the same");
    setFirstMove(0);
    return result;
}

BOOL RemoteEngineServer::hasPeerLeft()
{
    if (!internetServer)
        return 0;
    // No square is given here, so a peer missing on either side counts.
    return internetServer->hasPeerLeft('X') || internetServer->hasPeerLeft('O');
}

// Looks without blocking whether the peer ended the game. Returns 0 if it goes on, PEER_LEFT after
// a departure, or the end code. A departure is tested first and so wins over an end that is still
// queued.
INT RemoteEngineServer::takePeerEnd(CHAR cSquare, LONG* lDuration)
{
    if (!internetServer)
        return 0;
    const CHAR cLocal = getOpponentSquare(cSquare);
    if (internetServer->hasPeerLeft(cLocal))
        return PEER_LEFT;
    // Only an end waits at the front: a move out of turn stays for moveRemote.
    ot::AutoLock lock(*internetServer);
    // The lock is held from this look to the removal below, so that the command examined and the
    // one removed are the same.
    InternetSenderCommandWSPtr next = internetServer->peekIncomingCommand(game::WS_SET_CLIENT_MOVE_ID, cLocal);
    if (!next || !isPeerEnd(next->getMovePosition()))
        return 0;
    internetServer->popIncomingCommand(game::WS_SET_CLIENT_MOVE_ID, cLocal);
    internetServer->endGame(cLocal, 0, next->getBoard());
    if (lDuration)
        *lDuration = next->getMoveDuration();
    return next->getMovePosition();
}

void RemoteEngineServer::endRemote(const char* sBoard, CHAR cSquare, INT dEnd)
{
    // Unlike the other calls of endGame here, this one passes a real end code, since the end comes
    // from the local side and the peer has yet to learn of it.
    if (internetServer)
        internetServer->endGame(getOpponentSquare(cSquare), dEnd, sBoard ? String(sBoard) : String());
}

// Closes the game and holds the caller until the peer has fetched the last move. Leaving earlier
// would let the next beforeGame unbind the peer while that move is still waiting.
void RemoteEngineServer::afterGame(const char* sBoard, CHAR cSquare, INT dMovePosition, LONG lMoveDuration)
{
    if (!internetServer)
        return;
    const CHAR cLocal = getOpponentSquare(cSquare);
    // Later calls for the game are refused; its last move is still served.
    internetServer->endGame(cLocal, 0, sBoard ? String(sBoard) : String());
    if (dMovePosition != -1) {
        InternetSenderCommandWSPtr last = new InternetSenderCommandWS(game::WS_GET_SERVER_MOVE_ID, cLocal);
        last->setBoard(sBoard ? String(sBoard) : String());
        last->setMoveDuration(lMoveDuration);
        last->setMovePosition(dMovePosition);
        internetServer->pushOutcomingCommand(last);
    }
    // Sleeps at least once, even with no move to deliver. The wait ends when the queued move is
    // gone, the peer has left or the engine is stopped; a stop is reported by an exception even if
    // the move was fetched.
    do {
        ot::Thread::sleep(POLL_MILLIS);
    } while (internetServer->hasOutgoingCommand(game::WS_GET_SERVER_MOVE_ID, cLocal) && !isStopped() &&
             !internetServer->hasPeerLeft(cLocal));
    if (isStopped())
        throw CStopException("RemoteEngineServer::afterGame()", "RemoteEngineServer has been stopped.");
}

} // namespace engines
