#include "game/net/WSClientgSoapWrapper.h"

#include <cassert>
#include <cstring>

#include <log4cpp/Category.hh>

#include "game/GameConfig.h"
#include "game/net/GameEngineInfoInternet.h"
#include "game/net/AnimationInfoInternet.h"
#include "ot/AutoLock.h"
#include "soap/soapH.h"

namespace game {

namespace {

log4cpp::Category& logger()
{
    static log4cpp::Category& category = getCategory("game.WSClientgSoapWrapper");
    return category;
}

const INT WS_CLIENT_VERSION = 1;
// The biggest message a peer may send: a face animation and some room.
const ULONG64 MAX_MESSAGE_LENGTH = 24 * 1024 * 1024;

ot::RefPtr<ot::SynchronizedObject>& gSoapSync()
{
    static ot::RefPtr<ot::SynchronizedObject> sync(new ot::SynchronizedObject());
    return sync;
}
// Created before main, as the lock must exist before any thread runs.
const ot::RefPtr<ot::SynchronizedObject> gSoapSyncInit = gSoapSync();

ot::RefPtr<ot::SynchronizedObject> lockedSync()
{
    ot::RefPtr<ot::SynchronizedObject> sync = getGSoapSync();
    if (!sync) {
        logger().fatal("Assertion failed: &(*getGSoapSync())!=0");
        assert(!"&(*getGSoapSync())!=0");
    }
    return sync;
}

// The text of a received block, up to its NUL and never beyond its size.
String blockText(const xsd__base64Binary* block)
{
    if (!block || !block->__ptr || block->__size <= 0)
        return String();
    const char* p = reinterpret_cast<const char*>(block->__ptr);
    size_t length = 0;
    while (length < static_cast<size_t>(block->__size) && p[length] != '\0')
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

const char* idName(INT id)
{
    static const char* const names[] = {"WS_GET_SERVER_MOVE_ID",
                                        "WS_SET_CLIENT_MOVE_ID",
                                        "WS_START_GAME_SYNC_ID",
                                        "WS_GET_CHAT_MESSAGE_ID",
                                        "WS_SET_CHAT_MESSAGE_ID",
                                        "WS_GET_REQUESTED_CLIENT_ANIMATION_ID",
                                        "WS_GET_SERVER_ANIMATION_ID",
                                        "WS_SET_CLIENT_ANIMATION_ID",
                                        "WS_GET_SERVER_GAME_ENGINE_INFO_ID",
                                        "WS_SET_CLIENT_GAME_ENGINE_INFO_ID"};
    return id >= 0 && id <= 9 ? names[id] : "";
}

bool needsGameId(INT id)
{
    return id == 0 || id == 1 || (id >= 5 && id <= 9);
}

} // namespace

ot::RefPtr<ot::SynchronizedObject> getGSoapSync()
{
    return gSoapSync();
}

void syncSoapInit(struct soap* soap)
{
    ot::RefPtr<ot::SynchronizedObject> sync = lockedSync();
    ot::AutoLock lock(sync);
    soap_init(soap);
    soap_set_mode(soap, SOAP_XML_NOTYPE);
    soap->accept_timeout = 2;
    soap->send_timeout = 0;
    soap->recv_timeout = 0;
    soap->max_keep_alive = 5;
    soap->recv_maxlength = MAX_MESSAGE_LENGTH;
}

void syncSoapDestroy(struct soap* soap)
{
    ot::RefPtr<ot::SynchronizedObject> sync = lockedSync();
    ot::AutoLock lock(sync);
    soap_destroy(soap);
}

void syncSoapEnd(struct soap* soap)
{
    ot::RefPtr<ot::SynchronizedObject> sync = lockedSync();
    ot::AutoLock lock(sync);
    soap_end(soap);
}

void syncSoapDone(struct soap* soap)
{
    ot::RefPtr<ot::SynchronizedObject> sync = lockedSync();
    ot::AutoLock lock(sync);
    soap_done(soap);
}

WSClientgSoapWrapper::WSClientgSoapWrapper() : context(new struct soap)
{
    proxyHost[0] = proxyUsername[0] = proxyPassword[0] = '\0';
    syncSoapInit(context.get());
    initialized = true;
}

WSClientgSoapWrapper::~WSClientgSoapWrapper()
{
    logger().debug("Destroying WSClientgSoapWrapper");
    release();
}

namespace {

// Settings that do not fit the fields leave the proxy unused.
bool copyField(char* field, const String& value)
{
    if (value.size() >= WSClientgSoapWrapper::TEXT_FIELD_SIZE) {
        field[0] = '\0';
        return false;
    }
    std::memcpy(field, value.c_str(), value.size() + 1);
    return true;
}

} // namespace

void WSClientgSoapWrapper::initialize()
{
    if (!initialized) {
        syncSoapInit(context.get());
        initialized = true;
    }
    struct soap* soap = context.get();
    // A peer that stops answering must not hold the client thread for ever.
    soap->connect_timeout = CALL_TIMEOUT_SECONDS;
    soap->send_timeout = CALL_TIMEOUT_SECONDS;
    soap->recv_timeout = CALL_TIMEOUT_SECONDS;
    bool fits = copyField(proxyHost, GameConfig::getProxyHost());
    fits = copyField(proxyUsername, GameConfig::getProxyUsername()) && fits;
    fits = copyField(proxyPassword, GameConfig::getProxyPassword()) && fits;
    if (GameConfig::isProxyUsed() && fits && proxyHost[0] != '\0') {
        soap->proxy_host = proxyHost;
        soap->proxy_port = GameConfig::getProxyPort();
        soap->proxy_userid = proxyUsername;
        soap->proxy_passwd = proxyPassword;
        logger().info(format("WSClientgSoapWrapper::initialize(), initialization of proxy, host: %s, port: %d, "
                             "username: %s",
                             proxyHost, soap->proxy_port, proxyUsername));
    }
}

bool WSClientgSoapWrapper::isProxySet() const
{
    return context->proxy_host != nullptr;
}

void WSClientgSoapWrapper::release()
{
    if (!initialized)
        return;
    struct soap* soap = context.get();
    try {
        syncSoapDestroy(soap);
    } catch (...) {
        logger().error("Caught unknown exception in WSProcolHelper::release(), during WS closure destroy()");
    }
    try {
        syncSoapEnd(soap);
    } catch (...) {
        logger().error("Caught unknown exception in WSProcolHelper::release(), during WS closure end()");
    }
    try {
        syncSoapDone(soap);
    } catch (...) {
        logger().error("Caught unknown exception in WSProcolHelper::release(), during WS closure done()");
    }
    soap->proxy_host = nullptr;
    soap->proxy_userid = nullptr;
    soap->proxy_passwd = nullptr;
    initialized = false;
}

ot::RefPtr<InternetSenderCommandWS> WSClientgSoapWrapper::executeCommand(
    const ot::RefPtr<InternetSenderCommandWS>& command, const String& sEndpoint, CHAR cSquare, LONG lGameId,
    INT& dResult, BOOL& bSuccess, BOOL& bEndOfStream)
{
    ot::RefPtr<InternetSenderCommandWS> reply;
    if (!command)
        return reply;
    if (!initialized)
        initialize();
    struct soap* soap = context.get();
    dResult = -3;
    soap->error = SOAP_OK;
    const INT id = command->getCommandId();
    if (needsGameId(id) && lGameId == -1) {
        logger().error(format("Error in WSClientgSoapWrapper::executeCommand(...),%s called without gameId", idName(id)));
    } else if (id >= 0 && id <= 9) {
        // A peer address must name a host; an empty one would go to the local
        // machine's default port.
        reply = call(id, command, sEndpoint.c_str(), cSquare, lGameId, dResult);
    }
    bSuccess = soap->error == SOAP_OK;
    bEndOfStream = soap->error == SOAP_EOF;
    // Nothing of a reply refers into the context: free the exchange now.
    soap_destroy(soap);
    soap_end(soap);
    return reply;
}

ot::RefPtr<InternetSenderCommandWS> WSClientgSoapWrapper::call(INT id, const ot::RefPtr<InternetSenderCommandWS>& command,
                                                               const char* endpoint, CHAR cSquare, LONG lGameId,
                                                               INT& dResult)
{
    struct soap* soap = context.get();
    const char* action = "";
    ot::RefPtr<InternetSenderCommandWS> reply;
    const String prefix = "WSClientgSoapWrapper::executeCommand(...), ";
    switch (id) {
    case WS_GET_SERVER_MOVE_ID: {
        logger().debug(prefix + "WS_GET_SERVER_MOVE_ID call");
        api__GetServerMoveResult result;
        soap_default_api__GetServerMoveResult(soap, &result);
        result.dResult = -3;
        if (soap_call_ns__GetServerMove(soap, endpoint, action, lGameId, cSquare, result) == SOAP_OK) {
            logger().debug(prefix + "WS_GET_SERVER_MOVER_ID done");
            dResult = result.dResult;
            if (!result.cBoard) {
                logger().debug("WSClientgSoapWrapper::executeCommand(...),WS_GET_SERVER_MOVE_ID returned null result");
                dResult = -3;
            } else if (dResult >= 0) {
                reply = new InternetSenderCommandWS(WS_GET_SERVER_MOVE_ID);
                reply->setMovePosition(result.dMovePosition);
                reply->setMoveDuration(static_cast<LONG>(result.lMoveDuration));
                reply->setBoard(blockText(result.cBoard));
            }
        }
        break;
    }
    case WS_SET_CLIENT_MOVE_ID: {
        logger().debug(format(prefix + "WS_SET_CLIENT_MOVE_ID call, movePosition: %d, square: %c",
                              command->getMovePosition(), command->getSquare()));
        int result = -3;
        if (soap_call_ns__SetClientMove(soap, endpoint, action, lGameId, contextBlock(soap, command->getBoard()),
                                        cSquare, command->getMovePosition(),
                                        static_cast<unsigned int>(command->getMoveDuration()), &result) == SOAP_OK) {
            dResult = result;
            logger().debug(format(prefix + "WS_SET_CLIENT_MOVE_ID done, dResult: %d", dResult));
        } else {
            dResult = result;
            logger().error(format("Error in WSClientgSoapWrapper::executeCommand(...),WS_SET_CLIENT_MOVE_ID called, but "
                                  "error occurs, soap.error: %d",
                                  soap->error));
        }
        break;
    }
    case WS_START_GAME_SYNC_ID: {
        logger().debug(prefix + "WS_START_GAME_SYNC_ID call");
        api__StartGameSyncResult result;
        soap_default_api__StartGameSyncResult(soap, &result);
        result.dResult = -3;
        if (soap_call_ns__StartGameSync(soap, endpoint, action, WS_CLIENT_VERSION, cSquare, command->getGameType(),
                                        command->getGameId(), getInstanceId(), result) == SOAP_OK) {
            logger().debug(prefix + "WS_START_GAME_SYNC_ID done");
            dResult = result.dResult;
            if (dResult >= 0) {
                reply = new InternetSenderCommandWS(WS_START_GAME_SYNC_ID);
                reply->setGameType(result.dGameType);
                reply->setGameId(result.lGameId);
                reply->setPeerInstanceId(result.lVorlaneId);
            }
        }
        break;
    }
    case WS_GET_CHAT_MESSAGE_ID: {
        ns__GetChatMessageResponse result;
        soap_default_ns__GetChatMessageResponse(soap, &result);
        if (soap_call_ns__GetChatMessage(soap, endpoint, action, getInstanceId(), cSquare, result) == SOAP_OK &&
            result.cMessage && result.cMessage->__ptr) {
            dResult = 0;
            reply = new InternetSenderCommandWS(WS_GET_CHAT_MESSAGE_ID, cSquare);
            String text = blockText(result.cMessage);
            if (text.size() > GameEngineInfoInternet::MAX_TEXT_LENGTH)
                text.resize(GameEngineInfoInternet::MAX_TEXT_LENGTH);
            reply->setMessage(text);
        }
        break;
    }
    case WS_SET_CHAT_MESSAGE_ID: {
        int result = -3;
        if (soap_call_ns__SetChatMessage(soap, endpoint, action, getInstanceId(), cSquare,
                                         contextBlock(soap, command->getMessage()), &result) != SOAP_OK)
            logger().error(format("Error in WSClientgSoapWrapper::executeCommand(...),WS_SET_CHAT_MESSAGE_ID called, but "
                                  "error occurs, soap.error: %d",
                                  soap->error));
        dResult = result;
        break;
    }
    case WS_GET_REQUESTED_CLIENT_ANIMATION_ID: {
        logger().debug(prefix + "WS_GET_REQUESTED_CLIENT_ANIMATION_ID call");
        api__AnimationId result;
        soap_default_api__AnimationId(soap, &result);
        result.dResult = -3;
        if (soap_call_ns__GetRequestedClientAnimation(soap, endpoint, action, lGameId, cSquare, result) == SOAP_OK) {
            logger().debug(prefix + "WS_GET_REQUESTED_CLIENT_ANIMATION_ID done");
            dResult = result.dResult;
            if (dResult >= 0 && !(result.dType == -1 && result.lUniqueId == -1)) {
                reply = new InternetSenderCommandWS(WS_GET_REQUESTED_CLIENT_ANIMATION_ID);
                reply->setAnimationType(result.dType);
                reply->setAnimationUniqueId(result.lUniqueId);
                logger().debug(format("WSClientgSoapWrapper::executeCommand(...),WS_GET_REQUESTED_CLIENT_ANIMATION_ID, "
                                      "dType: %d, lUniqueId: %ld",
                                      result.dType, result.lUniqueId));
            }
        }
        break;
    }
    case WS_GET_SERVER_ANIMATION_ID: {
        logger().debug(prefix + "WS_GET_SERVER_ANIMATION_ID call");
        api__AnimationId* wanted = soap_new_api__AnimationId(soap);
        soap_default_api__AnimationId(soap, wanted);
        wanted->dType = command->getAnimationType();
        wanted->lUniqueId = command->getAnimationUniqueId();
        wanted->dResult = 0;
        api__Animation result;
        soap_default_api__Animation(soap, &result);
        result.dResult = -3;
        if (soap_call_ns__GetServerAnimation(soap, endpoint, action, lGameId, cSquare, wanted, result) == SOAP_OK) {
            logger().debug(prefix + "WS_GET_SERVER_ANIMATION_ID done");
            dResult = result.dResult;
            if (!result.animFileName || !result.cData || !result.id)
                dResult = -3;
            if (dResult >= 0) {
                reply = new InternetSenderCommandWS(WS_GET_SERVER_ANIMATION_ID);
                reply->setAnimationInfoInternet(new graphics::AnimationInfoInternet(&result));
            }
        }
        break;
    }
    case WS_SET_CLIENT_ANIMATION_ID: {
        logger().debug(prefix + "WS_SET_CLIENT_ANIMATION_ID call");
        api__Animation* animation = soap_new_api__Animation(soap);
        ot::RefPtr<graphics::AnimationInfoInternet> info = command->getAnimationInfoInternet();
        if (info)
            info->fillAnimation(soap, animation);
        else
            soap_default_api__Animation(soap, animation);
        int result = -3;
        if (soap_call_ns__SetClientAnimation(soap, endpoint, action, lGameId, cSquare, info ? animation : nullptr,
                                             &result) == SOAP_OK)
            logger().debug(prefix + "WS_SET_CLIENT_ANIMATION_ID done");
        else
            logger().error(format("Error in WSClientgSoapWrapper::executeCommand(...),WS_SET_CLIENT_ANIMATION_ID called, "
                                  "but error occurs, soap.error: %d",
                                  soap->error));
        dResult = result;
        break;
    }
    case WS_GET_SERVER_GAME_ENGINE_INFO_ID: {
        logger().debug(prefix + "WS_GET_SERVER_GAME_ENGINE_INFO_ID call");
        api__GameEngineInfoInternet result;
        soap_default_api__GameEngineInfoInternet(soap, &result);
        result.dResult = -3;
        if (soap_call_ns__GetServerGameEngineInfo(soap, endpoint, action, lGameId, cSquare, result) == SOAP_OK) {
            logger().debug(prefix + "WS_GET_SERVER_GAME_ENGINE_INFO_ID done");
            dResult = result.dResult;
            if (!result.name || !result.description || !result.faceName || !result.faceDescription ||
                !result.animFileNameNormal || !result.animFileNameWin || !result.animFileNameLose ||
                !result.animFileNameMouseOver) {
                logger().error("Error in WSClientgSoapWrapper::executeCommand(...),WS_GET_SERVER_GAME_ENGINE_INFO_ID "
                               "returned null result");
                dResult = -3;
            } else if (dResult >= 0) {
                reply = new InternetSenderCommandWS(WS_GET_SERVER_GAME_ENGINE_INFO_ID);
                reply->setGameEngineInfoInternet(new GameEngineInfoInternet(&result));
            }
        }
        break;
    }
    case WS_SET_CLIENT_GAME_ENGINE_INFO_ID: {
        logger().debug(prefix + "WS_SET_CLIENT_GAME_ENGINE_INFO_ID call");
        ot::RefPtr<GameEngineInfoInternet> info = command->getGameEngineInfoInternet();
        api__GameEngineInfoInternet* wire = soap_new_api__GameEngineInfoInternet(soap);
        if (info)
            info->fill(soap, wire);
        else
            soap_default_api__GameEngineInfoInternet(soap, wire);
        int result = -3;
        if (soap_call_ns__SetClientGameEngineInfo(soap, endpoint, action, lGameId, cSquare, info ? wire : nullptr,
                                                  &result) == SOAP_OK)
            logger().debug(prefix + "WS_SET_CLIENT_GAME_ENGINE_INFO_ID done");
        else
            logger().error(format("Error in WSClientgSoapWrapper::executeCommand(...),WS_SET_CLIENT_GAME_ENGINE_INFO_ID "
                                  "called, but error occurs, soap.error: %d",
                                  soap->error));
        dResult = result;
        break;
    }
    default:
        break;
    }
    return reply;
}

} // namespace game
