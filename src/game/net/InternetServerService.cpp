// The service operations of the game server, called by the generated
// dispatcher on the server thread. They never answer from live game state:
// requests become incoming commands, answers come from outgoing commands.
// Every reply value is allocated in the SOAP context and freed with it.

#include <log4cpp/Category.hh>

#include "engines/RemoteEngine.h"
#include "game/GameConfig.h"
#include "game/GameEngineInfo.h"
#include "game/MessageDoor.h"
#include "game/ResourceBundle.h"
#include "game/net/AnimationInfoInternet.h"
#include "game/net/GameEngineInfoInternet.h"
#include "game/net/InternetServer.h"
#include "game/net/SoapBlocks.h"
#include "game/net/utilsNet.h"
#include "graphics/faces/Face.h"
#include "soap/soapH.h"

using game::blockText;
using game::contextBlock;
using game::InternetSenderCommandWS;
using game::InternetServer;
using game::WS_CLIENT_VERSION;
using game::WS_REFUSED;

namespace {

log4cpp::Category& logger()
{
    // Looked up on the first call and kept as a reference, so later calls cost no lookup and
    // nothing is fetched before the program first logs here.
    static log4cpp::Category& category = getCategory(ROOT_LOGGER_ID);
    return category;
}

// Shortest time between two wrong-version messages to the player. After one at 50000 ms, a call at
// 59999 stays silent and one at 60000 posts again.
const LONG VERSION_WARNING_MILLIS = 10000;
// A 19 x 19 board, so a peer's move names a square from 0 to 360.
const INT BOARD_SQUARES = 361;

// Logs the start and the end of an operation.
class OperationLog {
public:
    explicit OperationLog(const char* name) : sName(name) { logger().debug(sName + "(), start"); }
    // Runs on every way out of the operation, early returns included, so none of them logs its own
    // end.
    ~OperationLog() { logger().debug(sName + "(), end"); }

private:
    String sName;
};

// A peer may only name one of the two sides: 255 would match any command.
bool isSide(char cSquare) { return cSquare == 'X' || cSquare == 'O'; }

} // namespace

// Pairs a peer's wish to play with the game's answer. The return value is SOAP_OK on every path;
// the outcome is in dResult: 0 for an agreed game, -2 for another version, a non-zero challenge
// result as it came, and -3 for everything else, including a request that is queued but not
// answered yet.
int ns__StartGameSync(struct soap* soap, int lVersionId, char cSquare, int dGameType, int lGameId, int lVorlaneId,
                      struct api__StartGameSyncResult& result)
{
    OperationLog log("ns__StartGameSync");
    // Filled in before any check, so a caller that is turned away still learns this instance's id.
    result.lVorlaneId = getInstanceId();
    result.dGameType = -1;
    result.lGameId = -1;
    // The failure values stand until a path overwrites them; the early returns below rely on that.
    result.dResult = -3;
    // A caller of another version reaches no queue: it neither parks a
    // request nor takes the answer meant for the real peer.
    if (lVersionId != WS_CLIENT_VERSION) {
        logger().debug(format("ns__StartGameSync(), wrong version of the client, client version id: %ld", lVersionId));
        result.dResult = -2;
        // While a side is held, only its peer's address is news to the player.
        ot::RefPtr<InternetServer> server = InternetServer::getExistingInstance();
        // With no server, no held side, or a call from the peer's own address, control goes on to
        // the message for the player. Otherwise the call is only recorded through refuse.
        if (server && (server->isBound('X') || server->isBound('O')) && !server->isPeerAddress(soap->ip)) {
            server->refuse(soap->ip, lVersionId,
                           "Error in ns__StartGameSync(), another version of a caller that holds no side: %ld");
            return SOAP_OK;
        }
        const LONG now = static_cast<LONG>(timeGetTime());
        std::atomic<LONG>& last = InternetServer::lastVersionWarning();
        if (last.load() == 0 || now - last.load() >= VERSION_WARNING_MILLIS) {
            game::postMessage(game::ResourceBundle::getMessage("server.wrongclientversion"), 1);
            // 0 means that no warning was posted yet. A clock that reads exactly 0 is stored as 1,
            // or the next call would count as the first and post again at once.
            last.store(now == 0 ? 1 : now);
        }
        return SOAP_OK;
    }
    ot::RefPtr<InternetServer> server = vorlaneHelper::getInternetServer();
    // Without a server, or with a side other than X or O, the caller gets -3 and nothing is
    // queued.
    if (!server || !isSide(cSquare))
        return SOAP_OK;
    // A side held by another caller while its game runs: that caller waits,
    // or is told that the game is taken; a holder started again has left.
    if (server->isBound(cSquare) && !server->isGameOver(cSquare) &&
        !server->admitsChat(cSquare, soap->ip, lVorlaneId,
                            "Error in ns__StartGameSync(), game held by another peer, instance id: %ld")) {
        // Asked only when the side is bound, its game is still running and admitsChat did not
        // accept the caller. A non-zero result ends the call and goes to the peer unchanged.
        const INT challenge = server->challengeSide(cSquare, soap->ip, lVorlaneId);
        if (challenge != 0) {
            result.dResult = challenge;
            return SOAP_OK;
        }
        // A challenge result of 0 is not enough to go on: the game is looked at again, and the
        // request is queued only if it is over by now.
        if (!server->isGameOver(cSquare))
            return SOAP_OK;
    }
    ot::RefPtr<InternetSenderCommandWS> request = new InternetSenderCommandWS(game::WS_START_GAME_SYNC_ID, cSquare);
    // A peer that repeats the call while it waits for the player leaves one start request per
    // side, not a growing row of them.
    request->setUnique(1);
    request->setGameType(dGameType);
    request->setGameId(lGameId);
    request->setPeerInstanceId(lVorlaneId);
    server->pushPeerCommand(request, soap->ip);
    // The side, address, instance id and game id all go into the search, so that an answer is
    // matched to this caller. An empty result leaves -3, although the request above stays queued.
    ot::RefPtr<InternetSenderCommandWS> answer = server->takeStartAnswer(cSquare, soap->ip, lVorlaneId, lGameId);
    if (answer) {
        result.dGameType = answer->getGameType();
        result.lGameId = answer->getGameId();
        result.dResult = 0;
        logger().debug(
            format("ns__StartGameSync(), games synchronized -> starting to play, new gameId: %ld", result.lGameId));
    }
    return SOAP_OK;
}

// Checks a peer's move in steps and hands it to the server. A call that does not belong to a game
// here keeps -3; a move that can never be taken gets WS_REFUSED; otherwise dResult is whatever
// acceptClientMove gives.
int ns__SetClientMove(struct soap* soap, int lGameId, struct xsd__base64Binary* cBoard, char cMoveSquare,
                      int dMovePosition, unsigned int lMoveDuration, int* dResult)
{
    OperationLog log("ns__SetClientMove");
    // There is nowhere to put an outcome, so the call ends before it touches the server.
    if (!dResult)
        return SOAP_OK;
    *dResult = -3;
    ot::RefPtr<InternetServer> server = vorlaneHelper::getInternetServer();
    // An empty server skips this block and is logged with the missing board further down.
    if (server && !server->admits(lGameId, cMoveSquare, soap->ip, "Error in ns_SetClientMove(), wrong gameId: %ld")) {
        // Separates a game that has ended, answered with WS_REFUSED, from one that is simply not
        // the caller's, which keeps -3.
        if (server->isEndedGame(lGameId, cMoveSquare, soap->ip)) {
            server->refuse(soap->ip, lGameId, "Error in ns_SetClientMove(), refused: the game is over, gameId: %ld");
            *dResult = WS_REFUSED;
        }
        return SOAP_OK;
    }
    if (!server || !cBoard) {
        logger().error("Error in ns_SetClientMove(), internetServer or board is null");
        return SOAP_OK;
    }
    // Besides the squares, the position may carry an end code of the peer. 360 passes as a square;
    // 361 passes only if isPeerEnd accepts it.
    if ((dMovePosition < 0 || dMovePosition >= BOARD_SQUARES) && !engines::isPeerEnd(dMovePosition)) {
        server->refuse(soap->ip, dMovePosition, "Error in ns_SetClientMove(), refused: no such square: %ld");
        *dResult = WS_REFUSED;
        return SOAP_OK;
    }
    // Being admitted does not mean that the side's game still runs, so this is asked separately,
    // before a command is built.
    if (server->isGameOver(cMoveSquare)) {
        server->refuse(soap->ip, lGameId, "Error in ns_SetClientMove(), refused: the game is over, gameId: %ld");
        *dResult = WS_REFUSED;
        return SOAP_OK;
    }
    ot::RefPtr<InternetSenderCommandWS> move = new InternetSenderCommandWS(game::WS_SET_CLIENT_MOVE_ID, cMoveSquare);
    move->setMovePosition(dMovePosition);
    move->setBoard(blockText(cBoard));
    // The wire value is unsigned: 4294967295 becomes -1 (not known), and 20000000 ms is cut to the
    // limit of 10800000.
    move->setMoveDuration(game::peerMoveDuration(lMoveDuration));
    *dResult = server->acceptClientMove(move, soap->ip);
    if (*dResult == WS_REFUSED)
        server->refuse(soap->ip, dMovePosition,
                       "Error in ns_SetClientMove(), refused: the move was played already: %ld");
    return SOAP_OK;
}

// Answers with the end of the game or with the next move of this side's opponent engine or player,
// as the server hands it out. If neither comes within the wait, dResult stays -3.
int ns__GetServerMove(struct soap* soap, int lGameId, char cSquare, struct api__GetServerMoveResult& result)
{
    OperationLog log("ns__GetServerMove");
    result.dResult = -3;
    result.lVorlaneId = getInstanceId();
    ot::RefPtr<InternetServer> server = vorlaneHelper::getInternetServer();
    if (!server)
        return SOAP_OK;
    // The verdict is kept rather than acted on at once, because a caller whose game has ended may
    // no longer be admitted and must still receive that end.
    const bool admitted = server->admits(lGameId, cSquare, soap->ip, "Error in ns_GetServerMove(), wrong gameId: %ld");
    // A game that ended here answers with its end, also after the next start,
    // and also when it ends while the request waits for a move.
    const auto answerEnd = [&] {
        String board;
        // 0 means no end for this caller. Any other value travels in dMovePosition, where a square
        // would stand, together with the board.
        const INT end = server->getGameEnd(lGameId, cSquare, soap->ip, &board);
        if (end == 0)
            return false;
        result.cBoard = contextBlock(soap, board);
        result.dMovePosition = end;
        // Goes out as 4294967295, the marker for a duration that is not known.
        result.lMoveDuration = static_cast<unsigned int>(-1);
        result.dResult = 0;
        return true;
    };
    // The end is tried first, so it wins over both the refusal and any move still queued.
    if (answerEnd() || !admitted)
        return SOAP_OK;
    ot::RefPtr<InternetSenderCommandWS> move = server->takeServerMove(cSquare, InternetServer::MOVE_WAIT_MILLIS);
    if (move) {
        result.cBoard = contextBlock(soap, move->getBoard());
        result.dMovePosition = move->getMovePosition();
        result.lMoveDuration = static_cast<unsigned int>(move->getMoveDuration());
        result.dResult = 0;
    } else {
        // Its result is not needed: either the end has filled the answer, or -3 remains.
        answerEnd();
    }
    return SOAP_OK;
}

int ns__SetClientGameEngineInfo(struct soap* soap, int lGameId, char cSquare,
                                struct api__GameEngineInfoInternet* gameEngineInfo, int* dResult)
{
    OperationLog log("ns__SetClientGameEngineInfo");
    if (!dResult)
        return SOAP_OK;
    *dResult = -3;
    ot::RefPtr<InternetServer> server = vorlaneHelper::getInternetServer();
    if (!server ||
        !server->admits(lGameId, cSquare, soap->ip, "Error in ns__SetClientGameEngineInfo(), wrong gameId: %ld") ||
        !gameEngineInfo)
        return SOAP_OK;
    ot::RefPtr<InternetSenderCommandWS> command =
        new InternetSenderCommandWS(game::WS_SET_CLIENT_GAME_ENGINE_INFO_ID, cSquare);
    command->setGameEngineInfoInternet(new game::GameEngineInfoInternet(gameEngineInfo));
    // Success is reported only when the server took the command; otherwise the peer sees -3.
    if (server->pushPeerCommand(command, soap->ip))
        *dResult = 0;
    return SOAP_OK;
}

int ns__GetServerGameEngineInfo(struct soap* soap, int lGameId, char cSquare,
                                struct api__GameEngineInfoInternet& result)
{
    OperationLog log("ns__GetServerGameEngineInfo");
    result.dResult = -3;
    ot::RefPtr<InternetServer> server = vorlaneHelper::getInternetServer();
    if (!server)
        return SOAP_OK;
    if (!server->admits(lGameId, cSquare, soap->ip, "Error in ns__GetServerGameEngineInfo(), wrong gameId: %ld"))
        return SOAP_OK;
    ot::RefPtr<InternetSenderCommandWS> command =
        server->popOutgoingCommand(game::WS_GET_SERVER_GAME_ENGINE_INFO_ID, cSquare);
    if (command && command->getGameEngineInfoInternet()) {
        command->getGameEngineInfoInternet()->fill(soap, &result);
        // Set after fill, so the 0 stands whatever fill wrote to the result.
        result.dResult = 0;
    }
    return SOAP_OK;
}

// Tells the peer which animation file the server wants from it. Here -3 is also the ordinary
// answer when nothing is wanted.
int ns__GetRequestedClientAnimation(struct soap* soap, int lGameId, char cSquare, struct api__AnimationId& result)
{
    OperationLog log("ns__GetRequestedClientAnimation");
    result.dResult = -3;
    ot::RefPtr<InternetServer> server = vorlaneHelper::getInternetServer();
    if (!server)
        return SOAP_OK;
    if (!server->admits(lGameId, cSquare, soap->ip, "Error in ns__GetRequestedClientAnimation(), wrong gameId: %ld"))
        return SOAP_OK;
    ot::RefPtr<InternetSenderCommandWS> command =
        server->popOutgoingCommand(game::WS_GET_REQUESTED_CLIENT_ANIMATION_ID, cSquare);
    if (command) {
        result.dType = command->getAnimationType();
        result.lUniqueId = command->getAnimationUniqueId();
        result.dResult = 0;
        logger().debug(format("ns__GetRequestedClientAnimation(), server requires the animation, dType: %d, "
                              "lUniqueId: %ld",
                              result.dType, result.lUniqueId));
    } else {
        logger().debug("ns__GetRequestedClientAnimation(), no animation required");
    }
    return SOAP_OK;
}

int ns__SetClientAnimation(struct soap* soap, int lGameId, char cSquare, struct api__Animation* animation, int* dResult)
{
    OperationLog log("ns__SetClientAnimation");
    if (!dResult)
        return SOAP_OK;
    *dResult = -3;
    ot::RefPtr<InternetServer> server = vorlaneHelper::getInternetServer();
    if (!server ||
        !server->admits(lGameId, cSquare, soap->ip, "Error in ns__SetClientAnimation(), wrong gameId: %ld") ||
        !animation)
        return SOAP_OK;
    ot::RefPtr<InternetSenderCommandWS> command =
        new InternetSenderCommandWS(game::WS_SET_CLIENT_ANIMATION_ID, cSquare);
    // A whole file per request: one waits per side at most.
    command->setUnique(1);
    command->setAnimationInfoInternet(new graphics::AnimationInfoInternet(animation));
    if (server->pushPeerCommand(command, soap->ip))
        *dResult = 0;
    return SOAP_OK;
}

int ns__GetServerAnimation(struct soap* soap, int lGameId, char cSquare, struct api__AnimationId* animationId,
                           struct api__Animation& result)
{
    OperationLog log("ns__GetServerAnimation");
    result.dResult = -3;
    ot::RefPtr<InternetServer> server = vorlaneHelper::getInternetServer();
    if (!server)
        return SOAP_OK;
    if (!server->admits(lGameId, cSquare, soap->ip, "Error in ns__GetServerAnimation(), wrong gameId: %ld"))
        return SOAP_OK;
    const LONG lUniqueId = animationId ? animationId->lUniqueId : -1;
    ot::RefPtr<game::GameEngineInfo> info;
    ot::RefPtr<graphics::AnimationInfo> animationInfo;
    // Types 0 to 3 are looked up; any other type, or a missing id, leaves animationInfo empty and
    // ends in the error below.
    if (animationId && animationId->dType >= 0 && animationId->dType <= 3) {
        info = game::GameConfig::getGameEngineInfo(lUniqueId);
        // Each step of the lookup may come back empty, and all such cases meet in the one check of
        // animationInfo.
        ot::RefPtr<graphics::Face> face = info ? info->getFace() : ot::RefPtr<graphics::Face>();
        if (face)
            animationInfo = face->getAnimationInfo(animationId->dType);
    }
    if (!animationInfo) {
        logger().error(
            format("Error in ns__GetServerAnimation(), null gameEngineInfo, gameEngineInfo uniqueId: %ld", lUniqueId));
        return SOAP_OK;
    }
    // Another face on its way: this one is asked for again later.
    if (!server->takeFaceTransfer(soap)) {
        logger().debug("ns__GetServerAnimation(), another face transfer in flight, not ready");
        return SOAP_OK;
    }
    try {
        ot::RefPtr<graphics::AnimationInfoInternet> animation =
            new graphics::AnimationInfoInternet(animationId->dType, lUniqueId, animationInfo);
        // The answer refers to the file's text, kept until it has been sent.
        animation->fillAnimation(soap, &result, !server->keepUntilAnswered(soap, animation));
        result.dResult = 0;
    } catch (...) {
        logger().error(
            format("Error in ns__GetServerAnimation(), the animation cannot be read, uniqueId: %ld", lUniqueId));
        // The exception may have come after part of the answer was filled in. The reset clears
        // that part, and -3 must follow it because the reset writes dResult too.
        soap_default_api__Animation(soap, &result);
        result.dResult = -3;
    }
    return SOAP_OK;
}

int ns__SetChatMessage(struct soap* soap, int lVorlaneId, char cSquare, struct xsd__base64Binary* cMessage,
                       int* dResult)
{
    OperationLog log("ns__SetChatMessage");
    if (!dResult)
        return SOAP_OK;
    *dResult = -3;
    ot::RefPtr<InternetServer> server = vorlaneHelper::getInternetServer();
    if (!server)
        return SOAP_OK;
    // A program connected to itself is turned away before admitsChat, so it is logged as
    // information and not as a foreign peer.
    if (lVorlaneId == getInstanceId()) {
        logger().info("Info in ns__SetChatMessage(), received a message from own instance of vorlane");
        return SOAP_OK;
    }
    if (!server->admitsChat(cSquare, soap->ip, lVorlaneId,
                            "Error in ns__SetChatMessage(), no network game of the "
                            "peer, instance id: %ld") ||
        !cMessage)
        return SOAP_OK;
    ot::RefPtr<InternetSenderCommandWS> command = new InternetSenderCommandWS(game::WS_SET_CHAT_MESSAGE_ID, cSquare);
    command->setMessage(blockText(cMessage));
    if (server->pushPeerCommand(command, soap->ip))
        *dResult = 0;
    return SOAP_OK;
}

// There is no result code here: a null cMessage means no message. An empty message still gives a
// block, of size 1 for its NUL, and "hi" gives one of size 3. One call carries at most one
// message.
int ns__GetChatMessage(struct soap* soap, int lVorlaneId, char cSquare, struct ns__GetChatMessageResponse& result)
{
    OperationLog log("ns__GetChatMessage");
    result.cMessage = nullptr;
    ot::RefPtr<InternetServer> server = vorlaneHelper::getInternetServer();
    if (!server)
        return SOAP_OK;
    if (lVorlaneId == getInstanceId()) {
        logger().info("Info in ns__GetChatMessage(), received a message from own instance of vorlane");
        return SOAP_OK;
    }
    if (!server->admitsChat(cSquare, soap->ip, lVorlaneId,
                            "Error in ns__GetChatMessage(), no network game of the "
                            "peer, instance id: %ld"))
        return SOAP_OK;
    ot::RefPtr<InternetSenderCommandWS> command = server->popOutgoingCommand(game::WS_GET_CHAT_MESSAGE_ID, cSquare);
    if (command)
        result.cMessage = contextBlock(soap, command->getMessage());
    return SOAP_OK;
}
