/*
 * Plays the remote opponent by queuing commands on an internet client and polling its incoming
 * queue for the answers. A game begins with beforeGame, which agrees on the game id and type with
 * the peer; moveRemote then sends the local move and waits for the opponent's, and afterGame or
 * endRemote sends what closes the game. Data for the peer travels in WS_SET commands, while data
 * wanted from it is asked for with WS_GET commands and comes back under the same command id. The
 * waits are cut into POLL_MILLIS slices so that a stop request is noticed.
 */
#include "game/net/RemoteEngineClient.h"

#include <log4cpp/Category.hh>

#include "engines/CStopException.h"
#include "engines/EngineException.h"
#include "game/Board.h"
#include "game/GameConfig.h"
#include "game/GameEngineInfo.h"
#include "game/MessageDoor.h"
#include "game/ResourceBundle.h"
#include "game/net/GameEngineInfoInternet.h"
#include "ot/Thread.h"

namespace engines {

namespace {

log4cpp::Category& logger()
{
    static log4cpp::Category& category = getCategory("engines.RemoteEngineClient");
    return category;
}

using game::InternetSenderCommandWS;
using game::InternetSenderCommandWSPtr;

} // namespace

RemoteEngineClient::RemoteEngineClient(BOOL bComputer, const ot::RefPtr<game::InternetClient>& client)
    : RemoteEngine(1, bComputer), internetClient(client)
{
    // Both downloaders work on the same client as this engine and run from construction on; their
    // square is set later, in beforeGame.
    downloader0 = new game::GameEngineInfoDownloader(internetClient, 1, 0);
    downloader1 = new game::GameEngineInfoDownloader(internetClient, 1, 1);
    downloader0->start();
    downloader1->start();
}

RemoteEngineClient::~RemoteEngineClient()
{
    // The client is stopped before the downloaders that were built on it, and each reference is
    // dropped only after its object was told to stop.
    if (internetClient)
        internetClient->stop();
    internetClient = nullptr;
    downloader0->stop();
    downloader0 = nullptr;
    downloader1->stop();
    downloader1 = nullptr;
}

const char* RemoteEngineClient::getType() { return "remoteEngineClient"; }

BOOL RemoteEngineClient::isConnected() { return internetClient ? internetClient->isConnected() : 0; }

BOOL RemoteEngineClient::isSenderStopped() { return internetClient ? internetClient->isStopped() : 0; }

void RemoteEngineClient::disableSender()
{
    if (internetClient)
        internetClient->disable();
}

BOOL RemoteEngineClient::startSender(CHAR cSquare)
{
    if (!internetClient)
        return 0;
    // The square is set before the start, so the client already has it when it begins to run.
    internetClient->setSquare(cSquare);
    return internetClient->start();
}

// Agrees on the game with the peer. On entry *lGameId is the known game or -1; with -1, the id and
// type are taken over from the answer. If the engine or client is stopped first, both values stay
// as they were. A refusal and an answer from this very program end in an EngineException.
void RemoteEngineClient::beforeGame(LONG lUniqueIdOther, CHAR cSquareOther, INT* dGameType, LONG* lGameId)
{
    // cSquareOther is the local player's square, so the downloaders, which serve the remote
    // player, get the opposite one.
    const CHAR cRemote = getOpponentSquare(cSquareOther);
    downloader0->setSquare(cRemote);
    downloader1->setSquare(cRemote);
    if (!internetClient) {
        logger().error("Null internetClient in RemoteEngineClient::beforeGame()");
        logger().error("Null internetClient in RemoteEngineClient::beforeGame() during sending WS_START_GAME_SYNC");
        logger().error("Null internetClient in RemoteEngineClient::beforeGame() during receiving WS_START_GAME_SYNC");
        return;
    }
    InternetSenderCommandWSPtr answer;
    try {
        InternetSenderCommandWSPtr start = new InternetSenderCommandWS(game::WS_START_GAME_SYNC_ID);
        start->setUnique(1);
        start->setGameType(*dGameType);
        start->setGameId(*lGameId);
        internetClient->pushOutcomingCommand(start);
        uint64_t seen = internetClient->getIncomingPushes();
        while (!isStopped() && !internetClient->isStopped()) {
            internetClient->waitForIncoming(seen, POLL_MILLIS);
            // The counter is read before the queue is searched, so an answer pushed after the
            // search is newer than the value handed to the next wait.
            seen = internetClient->getIncomingPushes();
            answer = internetClient->popIncomingCommand(game::WS_START_GAME_SYNC_ID);
            // When both sides hold -1, neither knows which game to play, so the answer is dropped
            // and the wait goes on. With -1 here and 7 in the answer it is kept, and 7 is taken
            // over below. A refusal, or an answer with our own instance id, is kept as well,
            // because the checks after the loop must see it.
            if (answer && answer->getResult() == 0 && *lGameId == -1 && answer->getGameId() == -1 &&
                answer->getPeerInstanceId() != getInstanceId())
                answer = nullptr;
            if (answer)
                break;
        }
    } catch (...) {
        logger().error("Caught uknown exception in RemoteEngineClient::beforeGame() - a wait for command");
        throw;
    }
    if (answer && answer->getResult() == game::WS_REFUSED) {
        game::postMessage(game::ResourceBundle::getMessage("game.taken"), 1);
        throw EngineException("RemoteEngineClient::beforeGame(..)", "The game is held by another caller");
    }
    if (answer && answer->getPeerInstanceId() == getInstanceId())
        throw EngineException("RemoteEngineClient::beforeGame(..)", "Internet client loopback to the local server");
    try {
        // A stop during the wait leaves without an exception and before any game id is set on the
        // client.
        if (isStopped() || internetClient->isStopped() || !answer)
            return;
        internetClient->setPeerInstanceId(answer->getPeerInstanceId());
        if (*lGameId == -1) {
            *lGameId = answer->getGameId();
            *dGameType = answer->getGameType();
        }
        // The id is set on the client before the commands below are queued; takePeerEnd and
        // endRemote do nothing until the client has one.
        internetClient->setGameId(*lGameId);
        ot::RefPtr<game::GameEngineInfo> other = game::GameConfig::getGameEngineInfo(lUniqueIdOther);
        if (other) {
            // Only a player who is not itself an internet player is described to the peer and has
            // its animation asked for.
            if (other->getSort() != game::INTERNET) {
                InternetSenderCommandWSPtr own = new InternetSenderCommandWS(game::WS_SET_CLIENT_GAME_ENGINE_INFO_ID);
                own->setUnique(1);
                own->setGameEngineInfoInternet(new game::GameEngineInfoInternet(other, cSquareOther));
                internetClient->pushOutcomingCommand(own);
                InternetSenderCommandWSPtr ask =
                    new InternetSenderCommandWS(game::WS_GET_REQUESTED_CLIENT_ANIMATION_ID);
                ask->setUnique(1);
                internetClient->pushOutcomingCommand(ask);
            }
        } else {
            logger().fatal(format("RemoteEngineClient::beforeGame(), null GameEngineInfoOther, uniqueId of "
                                  "gameEngineInfoOther: %ld, WS method setClientGameEngineInfo will not be called!",
                                  lUniqueIdOther));
        }
        // The peer's player is asked for even if the local one was not found.
        InternetSenderCommandWSPtr server = new InternetSenderCommandWS(game::WS_GET_SERVER_GAME_ENGINE_INFO_ID);
        server->setUnique(1);
        internetClient->pushOutcomingCommand(server);
    } catch (...) {
        logger().error("Caught uknown exception in RemoteEngineClient::beforeGame() - after receiving "
                       "WS_START_GAME_SYNC_ID");
        throw;
    }
}

// Sends the local move, if there is one, then blocks until the opponent's move, an end of the
// game, a departure or a stop. Returns the position that checkMove settles on, or the peer's end
// code. Throws CStopException on a stop and EngineException when the peer has left or there is no
// client.
INT RemoteEngineClient::moveRemote(ot::RefPtr<game::Board> board, CHAR cSquare, INT dLastMovePosition,
                                   LONG lLastMoveDuration, LONG* lMoveDuration)
{
    if (!internetClient)
        throw EngineException("Error in RemoteEngineClient::move(), null pointer to internetClient.", getType());
    // The watch of the local turn ends before the local move goes out: its
    // request would hold back the one asked below, whose answer is queued.
    internetClient->removeOutgoingCommands(game::WS_GET_SERVER_MOVE_ID);
    // A position of -1 means that no local move was made. While the first-move flag is set nothing
    // is sent either; the flag is cleared below once an opponent's move has been checked.
    if (dLastMovePosition != -1 && !isFirstMove()) {
        InternetSenderCommandWSPtr local = new InternetSenderCommandWS(0, game::WS_SET_CLIENT_MOVE_ID, cSquare);
        local->setMovePosition(dLastMovePosition);
        local->setBoard(board ? String(board->getData()) : String());
        local->setMoveDuration(lLastMoveDuration);
        internetClient->pushOutcomingCommand(local);
    }
    // Queued after the local move, since the peer can only reply to a move it has received.
    InternetSenderCommandWSPtr ask = new InternetSenderCommandWS(game::WS_GET_SERVER_MOVE_ID);
    ask->setUnique(1);
    internetClient->pushOutcomingCommand(ask);
    InternetSenderCommandWSPtr answer;
    uint64_t seen = internetClient->getIncomingPushes();
    while (!isStopped()) {
        internetClient->waitForIncoming(seen, POLL_MILLIS);
        seen = internetClient->getIncomingPushes();
        answer = internetClient->popIncomingCommand(game::WS_GET_SERVER_MOVE_ID);
        // An end of the game can also arrive outside the answer to this request, so it is looked
        // for whenever no answer is queued.
        if (!answer)
            answer = internetClient->takePeerEnd();
        if (answer)
            break;
        // Tested only after both lookups came back empty, so a last move or end that already
        // arrived still counts although the peer is gone.
        if (internetClient->hasPeerLeft()) {
            game::postMessage(game::ResourceBundle::getMessage("game.opponentleft"), 1);
            throw EngineException("RemoteEngineClient::move()", "the opponent left the game");
        }
    }
    if (!answer)
        throw CStopException("RemoteEngineClient::move()", "RemoteEngineClient has been stopped.");
    if (lMoveDuration)
        *lMoveDuration = answer->getMoveDuration();
    const INT position = answer->getMovePosition();
    // An end code is not a place on the board, so it must leave before checkMove; the first-move
    // flag stays as it is.
    if (isPeerEnd(position))
        return position;
    INT result = checkMove(board, position, answer->getBoard());
    if (result != position)
        logger().debug("RemoteEngineClient::move(), opponent's board is not the same");
    setFirstMove(0);
    return result;
}

BOOL RemoteEngineClient::hasPeerLeft() { return internetClient ? internetClient->hasPeerLeft() : 0; }

// Looks without blocking whether the peer ended the game, for use while the local side is on turn.
// Returns 0 if nothing is known, PEER_LEFT after a departure, or else the end code. When nothing
// is found it queues another request, so an end can only show up in a later call; moveRemote
// removes that request before it sends its own.
INT RemoteEngineClient::takePeerEnd(CHAR, LONG* lDuration)
{
    if (!internetClient || !internetClient->hasGameId())
        return 0;
    if (internetClient->hasPeerLeft()) {
        game::postMessage(game::ResourceBundle::getMessage("game.opponentleft"), 1);
        return PEER_LEFT;
    }
    if (InternetSenderCommandWSPtr end = internetClient->takePeerEnd()) {
        if (lDuration)
            *lDuration = end->getMoveDuration();
        return end->getMovePosition();
    }
    // The serving copy answers a request for its move with the end of its
    // game, and names itself; the answer is not queued, only looked at.
    InternetSenderCommandWSPtr watch = new InternetSenderCommandWS(0, game::WS_GET_SERVER_MOVE_ID, game::NO_SQUARE);
    watch->setUnique(1);
    internetClient->pushOutcomingCommand(watch);
    return 0;
}

// Tells the peer that the local side ends the game, by sending dEnd in the place of a move
// position. Nothing is sent without a running client and an agreed game.
void RemoteEngineClient::endRemote(const char* sBoard, CHAR cSquare, INT dEnd)
{
    if (!internetClient || internetClient->isStopped() || !internetClient->hasGameId())
        return;
    InternetSenderCommandWSPtr end = new InternetSenderCommandWS(0, game::WS_SET_CLIENT_MOVE_ID, cSquare);
    end->setMovePosition(dEnd);
    end->setBoard(sBoard ? String(sBoard) : String());
    internetClient->pushFarewell(end);
}

void RemoteEngineClient::afterGame(const char* sBoard, CHAR cSquare, INT dMovePosition, LONG lMoveDuration)
{
    // With -1 there is no final move that the peer still has to learn about.
    if (!internetClient || dMovePosition == -1)
        return;
    InternetSenderCommandWSPtr last = new InternetSenderCommandWS(game::WS_SET_CLIENT_MOVE_ID, cSquare);
    last->setMovePosition(dMovePosition);
    last->setBoard(sBoard ? String(sBoard) : String());
    last->setMoveDuration(lMoveDuration);
    internetClient->pushOutcomingCommand(last);
}

} // namespace engines
