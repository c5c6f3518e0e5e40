// The service operations of the game server, called by the generated
// dispatcher on the server thread. They never answer from live game state:
// requests become incoming commands, answers come from outgoing commands.
// Every reply value is allocated in the SOAP context and freed with it.

#include <log4cpp/Category.hh>

#include "game/GameConfig.h"
#include "game/GameEngineInfo.h"
#include "game/net/GameEngineInfoInternet.h"
#include "game/net/InternetServer.h"
#include "game/ResourceBundle.h"
#include "game/net/AnimationInfoInternet.h"
#include "graphics/anim/Face.h"
#include "graphics/toolkit/GraphicSysCom.h"
#include "soap/soapH.h"

using game::InternetSenderCommandWS;
using game::InternetServer;

namespace {

log4cpp::Category& logger()
{
    static log4cpp::Category& category = getCategory(ROOT_LOGGER_ID);
    return category;
}

const LONG WS_CLIENT_VERSION = 1;
const LONG VERSION_WARNING_MILLIS = 10000;

// Logs the start and the end of an operation.
class OperationLog {
public:
    explicit OperationLog(const char* name) : sName(name) { logger().debug(sName + "(), start"); }
    ~OperationLog() { logger().debug(sName + "(), end"); }

private:
    String sName;
};

// A peer may only name one of the two sides: 255 would match any command.
bool isSide(char cSquare)
{
    return cSquare == 'X' || cSquare == 'O';
}

bool isGame(const ot::RefPtr<InternetServer>& server, int lGameId)
{
    return lGameId != -1 && lGameId == server->getGameId();
}

String blockText(const xsd__base64Binary* block, size_t maxLength)
{
    if (!block || !block->__ptr || block->__size <= 0)
        return String();
    const char* p = reinterpret_cast<const char*>(block->__ptr);
    size_t length = 0;
    while (length < static_cast<size_t>(block->__size) && length < maxLength && p[length] != '\0')
        ++length;
    return String(p, length);
}

xsd__base64Binary* contextBlock(struct soap* soap, const String& s)
{
    xsd__base64Binary* block = soap_new_xsd__base64Binary(soap);
    soap_default_xsd__base64Binary(soap, block);
    block->__ptr = reinterpret_cast<unsigned char*>(soap_strdup(soap, s.c_str()));
    block->__size = static_cast<int>(s.size() + 1);
    return block;
}

} // namespace

int ns__StartGameSync(struct soap*, int lVersionId, char cSquare, int dGameType, int lGameId, int lVorlaneId,
                      struct api__StartGameSyncResult& result)
{
    OperationLog log("ns__StartGameSync");
    (void)lVorlaneId;
    result.lVorlaneId = getInstanceId();
    result.dGameType = -1;
    result.lGameId = -1;
    result.dResult = -3;
    ot::RefPtr<InternetServer> server = vorlaneHelper::getInternetServer();
    if (!server || !isSide(cSquare))
        return SOAP_OK;
    ot::RefPtr<InternetSenderCommandWS> request = new InternetSenderCommandWS(game::WS_START_GAME_SYNC_ID, cSquare);
    request->setUnique(1);
    request->setGameType(dGameType);
    request->setGameId(lGameId);
    server->pushIncomingCommand(request);
    ot::RefPtr<InternetSenderCommandWS> answer = server->popOutgoingCommand(game::WS_START_GAME_SYNC_ID, cSquare);
    if (lVersionId != WS_CLIENT_VERSION) {
        logger().debug(format("ns__StartGameSync(), wrong version of the client, client version id: %s",
                              longToString(lVersionId)));
        result.dResult = -2;
        const LONG now = static_cast<LONG>(timeGetTime());
        std::atomic<LONG>& last = InternetServer::lastVersionWarning();
        if (last.load() == 0 || now - last.load() >= VERSION_WARNING_MILLIS) {
            graphics::GraphicSysCom::postMessage(game::ResourceBundle::getMessage("server.wrongclientversion"), 1);
            last.store(now == 0 ? 1 : now);
        }
        return SOAP_OK;
    }
    if (answer) {
        result.dGameType = answer->getGameType();
        result.lGameId = answer->getGameId();
        result.dResult = 0;
        logger().debug(format("ns__StartGameSync(), games synchronized -> starting to play, new gameId: %s",
                              longToString(result.lGameId)));
    }
    return SOAP_OK;
}

int ns__SetClientMove(struct soap*, int lGameId, struct xsd__base64Binary* cBoard, char cMoveSquare,
                      int dMovePosition, unsigned int lMoveDuration, int* dResult)
{
    OperationLog log("ns__SetClientMove");
    if (!dResult)
        return SOAP_OK;
    *dResult = -3;
    ot::RefPtr<InternetServer> server = vorlaneHelper::getInternetServer();
    if (!server || !cBoard) {
        logger().error("Error in ns_SetClientMove(), internetServer or board is null");
        return SOAP_OK;
    }
    if (!isGame(server, lGameId)) {
        logger().error(format("Error in ns_SetClientMove(), wrong gameId: %ld", lGameId));
        return SOAP_OK;
    }
    if (!isSide(cMoveSquare))
        return SOAP_OK;
    ot::RefPtr<InternetSenderCommandWS> move = new InternetSenderCommandWS(game::WS_SET_CLIENT_MOVE_ID, cMoveSquare);
    move->setMovePosition(dMovePosition);
    move->setBoard(blockText(cBoard, game::GameEngineInfoInternet::MAX_TEXT_LENGTH));
    move->setMoveDuration(static_cast<LONG>(lMoveDuration));
    if (server->pushIncomingCommand(move))
        *dResult = 0;
    return SOAP_OK;
}

int ns__GetServerMove(struct soap* soap, int lGameId, char cSquare, struct api__GetServerMoveResult& result)
{
    OperationLog log("ns__GetServerMove");
    result.dResult = -3;
    ot::RefPtr<InternetServer> server = vorlaneHelper::getInternetServer();
    if (!server)
        return SOAP_OK;
    if (!isGame(server, lGameId)) {
        logger().error(format("Error in ns_GetServerMove(), wrong gameId: %ld", lGameId));
        return SOAP_OK;
    }
    if (!isSide(cSquare))
        return SOAP_OK;
    ot::RefPtr<InternetSenderCommandWS> move = server->popOutgoingCommand(game::WS_GET_SERVER_MOVE_ID, cSquare);
    if (move) {
        result.cBoard = contextBlock(soap, move->getBoard());
        result.dMovePosition = move->getMovePosition();
        result.lMoveDuration = static_cast<unsigned int>(move->getMoveDuration());
        result.dResult = 0;
    }
    return SOAP_OK;
}

int ns__SetClientGameEngineInfo(struct soap*, int lGameId, char cSquare,
                                struct api__GameEngineInfoInternet* gameEngineInfo, int* dResult)
{
    OperationLog log("ns__SetClientGameEngineInfo");
    if (!dResult)
        return SOAP_OK;
    *dResult = -3;
    ot::RefPtr<InternetServer> server = vorlaneHelper::getInternetServer();
    if (!server || !gameEngineInfo)
        return SOAP_OK;
    if (!isGame(server, lGameId)) {
        logger().error(format("Error in ns__SetClientGameEngineInfo(), wrong gameId: %ld", lGameId));
        return SOAP_OK;
    }
    if (!isSide(cSquare))
        return SOAP_OK;
    ot::RefPtr<InternetSenderCommandWS> command =
        new InternetSenderCommandWS(game::WS_SET_CLIENT_GAME_ENGINE_INFO_ID, cSquare);
    command->setGameEngineInfoInternet(new game::GameEngineInfoInternet(gameEngineInfo));
    if (server->pushIncomingCommand(command))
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
    if (!isGame(server, lGameId)) {
        logger().error(format("Error in ns__GetServerGameEngineInfo(), wrong gameId: %ld", lGameId));
        return SOAP_OK;
    }
    if (!isSide(cSquare))
        return SOAP_OK;
    ot::RefPtr<InternetSenderCommandWS> command =
        server->popOutgoingCommand(game::WS_GET_SERVER_GAME_ENGINE_INFO_ID, cSquare);
    if (command && command->getGameEngineInfoInternet()) {
        command->getGameEngineInfoInternet()->fill(soap, &result);
        result.dResult = 0;
    }
    return SOAP_OK;
}

int ns__GetRequestedClientAnimation(struct soap*, int lGameId, char cSquare, struct api__AnimationId& result)
{
    OperationLog log("ns__GetRequestedClientAnimation");
    result.dResult = -3;
    ot::RefPtr<InternetServer> server = vorlaneHelper::getInternetServer();
    if (!server)
        return SOAP_OK;
    if (!isGame(server, lGameId)) {
        logger().error(format("Error in ns__GetRequestedClientAnimation(), wrong gameId: %ld", lGameId));
        return SOAP_OK;
    }
    if (!isSide(cSquare))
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

int ns__SetClientAnimation(struct soap*, int lGameId, char cSquare, struct api__Animation* animation, int* dResult)
{
    OperationLog log("ns__SetClientAnimation");
    if (!dResult)
        return SOAP_OK;
    *dResult = -3;
    ot::RefPtr<InternetServer> server = vorlaneHelper::getInternetServer();
    if (!server || !animation)
        return SOAP_OK;
    if (!isGame(server, lGameId)) {
        logger().error(format("Error in ns__SetClientAnimation(), wrong gameId: %ld", lGameId));
        return SOAP_OK;
    }
    if (!isSide(cSquare))
        return SOAP_OK;
    ot::RefPtr<InternetSenderCommandWS> command = new InternetSenderCommandWS(game::WS_SET_CLIENT_ANIMATION_ID, cSquare);
    // A whole file per request: one waits per side at most.
    command->setUnique(1);
    command->setAnimationInfoInternet(new graphics::AnimationInfoInternet(animation));
    if (server->pushIncomingCommand(command))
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
    if (!isGame(server, lGameId)) {
        logger().error(format("Error in ns__GetServerAnimation(), wrong gameId: %ld", lGameId));
        return SOAP_OK;
    }
    if (!isSide(cSquare))
        return SOAP_OK;
    const LONG lUniqueId = animationId ? animationId->lUniqueId : -1;
    ot::RefPtr<game::GameEngineInfo> info;
    ot::RefPtr<graphics::AnimationInfo> animationInfo;
    if (animationId && animationId->dType >= 0 && animationId->dType <= 3) {
        info = game::GameConfig::getGameEngineInfo(lUniqueId);
        ot::RefPtr<graphics::Face> face = info ? info->getFace() : ot::RefPtr<graphics::Face>();
        if (face)
            animationInfo = face->getAnimationInfo(animationId->dType);
    }
    if (!animationInfo) {
        logger().error(format("Error in ns__GetServerAnimation(), null gameEngineInfo, gameEngineInfo uniqueId: %ld",
                              lUniqueId));
        return SOAP_OK;
    }
    try {
        graphics::AnimationInfoInternet animation(animationId->dType, lUniqueId, animationInfo);
        animation.fillAnimation(soap, &result);
        result.dResult = 0;
    } catch (...) {
        logger().error(format("Error in ns__GetServerAnimation(), the animation cannot be read, uniqueId: %ld",
                              lUniqueId));
        soap_default_api__Animation(soap, &result);
        result.dResult = -3;
    }
    return SOAP_OK;
}

int ns__SetChatMessage(struct soap*, int lVorlaneId, char cSquare, struct xsd__base64Binary* cMessage, int* dResult)
{
    OperationLog log("ns__SetChatMessage");
    if (!dResult)
        return SOAP_OK;
    *dResult = -3;
    ot::RefPtr<InternetServer> server = vorlaneHelper::getInternetServer();
    if (!server || !cMessage)
        return SOAP_OK;
    if (lVorlaneId == getInstanceId()) {
        logger().info("Info in ns__SetChatMessage(), received a message from own instance of vorlane");
        return SOAP_OK;
    }
    if (!isSide(cSquare))
        return SOAP_OK;
    ot::RefPtr<InternetSenderCommandWS> command = new InternetSenderCommandWS(game::WS_SET_CHAT_MESSAGE_ID, cSquare);
    command->setMessage(blockText(cMessage, game::GameEngineInfoInternet::MAX_TEXT_LENGTH));
    if (server->pushIncomingCommand(command))
        *dResult = 0;
    return SOAP_OK;
}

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
    if (!isSide(cSquare))
        return SOAP_OK;
    ot::RefPtr<InternetSenderCommandWS> command = server->popOutgoingCommand(game::WS_GET_CHAT_MESSAGE_ID, cSquare);
    if (command)
        result.cMessage = contextBlock(soap, command->getMessage());
    return SOAP_OK;
}
