/*
 * Carries out one SOAP call per command over a single gSOAP context, turning a command object into
 * a request and the answer into a new command object or null. Calls run on one client thread,
 * while abort() may cut the open connection through a socket number shared under socketMutex. The
 * outcome travels beside the reply: dResult holds the peer's code or -3, and the context's error
 * decides bSuccess and bEndOfStream. initialize() adds time limits and proxy to the context,
 * executeCommand() uses it and frees each exchange, and release() tears it down so that it can be
 * set up anew. Setting up and tearing down contexts goes through one process-wide lock.
 */
#include "game/net/WSClientgSoapWrapper.h"

#include <sys/socket.h>

#include <cassert>
#include <cstring>

#include <log4cpp/Category.hh>

#include "game/GameConfig.h"
#include "game/net/AnimationInfoInternet.h"
#include "game/net/GameEngineInfoInternet.h"
#include "game/net/RequestHead.h"
#include "game/net/SoapBlocks.h"
#include "game/net/utilsNet.h"
#include "ot/AutoLock.h"
#include "soap/soapH.h"

namespace game {

namespace {

log4cpp::Category& logger()
{
    static log4cpp::Category& category = getCategory("game.WSClientgSoapWrapper");
    return category;
}

// The biggest message a peer may send: a face animation and its header.
const ULONG64 MAX_MESSAGE_LENGTH = MAX_FACE_REQUEST_LENGTH + REQUEST_HEAD_LIMIT;
// The header spells out 8 MiB by itself, so this stops the build when MAX_DATA_LENGTH leads to
// another encoded size. Base64 turns each started group of 3 bytes into 4 characters: 8388608
// characters and a NUL are 2796203 groups, or 11184812 bytes.
static_assert(FACE_DATA_WIRE_LENGTH == 4 * ((graphics::AnimationInfoInternet::MAX_DATA_LENGTH + 1 + 2) / 3),
              "a face transfer's limit follows the longest face text");

// A function-local static is built at its first use, so a caller that runs during static
// initialization still gets the lock, whatever the order of the source files.
ot::RefPtr<ot::SynchronizedObject>& gSoapSync()
{
    static ot::RefPtr<ot::SynchronizedObject> sync(new ot::SynchronizedObject());
    return sync;
}
// Created before main, as the lock must exist before any thread runs.
const ot::RefPtr<ot::SynchronizedObject> gSoapSyncInit = gSoapSync();

// Takes no lock itself: it hands back the shared object, and each syncSoap function then holds an
// AutoLock on it around its one step.
ot::RefPtr<ot::SynchronizedObject> lockedSync()
{
    ot::RefPtr<ot::SynchronizedObject> sync = getGSoapSync();
    if (!sync) {
        logger().fatal("Assertion failed: &(*getGSoapSync())!=0");
        assert(!"&(*getGSoapSync())!=0");
    }
    return sync;
}

// The id is the index into the table, so the order of the names must follow the numbers of the
// ids: 1 gives "WS_SET_CLIENT_MOVE_ID". An id outside 0 to 9 gives an empty text.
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

// Leaves out 2, 3 and 4, in idName's order the game sync and the two chat calls. The sync takes
// its game id from the command, and chat goes by the instance id, so lGameId may be -1 for them.
bool needsGameId(INT id) { return id == 0 || id == 1 || (id >= 5 && id <= 9); }

} // namespace

ot::RefPtr<ot::SynchronizedObject> getGSoapSync() { return gSoapSync(); }

void syncSoapInit(struct soap* soap)
{
    ot::RefPtr<ot::SynchronizedObject> sync = lockedSync();
    ot::AutoLock lock(sync);
    soap_init(soap);
    // Leaves xsi:type attributes out of what is written. The modes must be set after soap_init,
    // which resets them.
    soap_set_mode(soap, SOAP_XML_NOTYPE);
    // Messages are read as trees: no peer of this program sends multi-reference
    // ids and hrefs, and the runtime's handling of a malformed id copies the
    // id onto itself.
    soap_set_imode(soap, SOAP_XML_TREE);
    soap->accept_timeout = 2;
    // Zero means no time limit in gSOAP. WSClientgSoapWrapper::initialize() replaces both zeros
    // for client calls; other users of this function keep them unless they set their own.
    soap->send_timeout = 0;
    soap->recv_timeout = 0;
    soap->max_keep_alive = 5;
    // Comes to 11184812 + 32768 + 8192 = 11225772 bytes, beyond which the runtime refuses a
    // message instead of reading on.
    soap->recv_maxlength = MAX_MESSAGE_LENGTH;
    // A peer that closes its end, or a stop that shuts a socket down, while
    // an answer is being written must not end the program with SIGPIPE.
    soap->socket_flags = MSG_NOSIGNAL;
}

// First of the three teardown steps: it deletes the C++ objects the context manages, and must run
// before syncSoapEnd frees the remaining memory they may refer to.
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

// Last teardown step: afterwards the context needs syncSoapInit again before it can serve another
// call.
void syncSoapDone(struct soap* soap)
{
    ot::RefPtr<ot::SynchronizedObject> sync = lockedSync();
    ot::AutoLock lock(sync);
    soap_done(soap);
}

// Leaves the wrapper marked as initialized, so executeCommand() does not call initialize() on a
// new one. The time limits and the proxy apply once the owner has called initialize().
WSClientgSoapWrapper::WSClientgSoapWrapper() : context(new struct soap)
{
    proxyHost[0] = proxyUsername[0] = proxyPassword[0] = '\0';
    prepareContext();
}

void WSClientgSoapWrapper::prepareContext()
{
    // Running soap_init on a context in use would forget its open socket and its allocations, so a
    // second call does nothing until release() has cleared the flag.
    if (initialized)
        return;
    struct soap* soap = context.get();
    syncSoapInit(soap);
    // The hooks are static and find their wrapper through this pointer, so the wrapper must stay
    // at its address for as long as the context is in use.
    soap->user = this;
    // The runtime's own functions are in place only between soap_init and the two assignments
    // below. Saved any later, runtimeOpen would be openSocket itself, which would then call itself
    // without end.
    runtimeOpen = soap->fopen;
    runtimeClose = soap->fclosesocket;
    soap->fopen = &WSClientgSoapWrapper::openSocket;
    soap->fclosesocket = &WSClientgSoapWrapper::closeSocket;
    initialized = true;
}

String WSClientgSoapWrapper::toURL(const String& sEndpoint)
{
    if (sEndpoint.find("://") != String::npos)
        return sEndpoint;
    // The service sits at the root path, which a proxy needs named.
    return "http://" + sEndpoint + (sEndpoint.find('/') == String::npos ? "/" : "");
}

// Stands in for the runtime's open function, so that abort() can reach the socket. The mutex is
// held before and after the connect but not during it, or abort() would have to wait until the
// connect ends.
int WSClientgSoapWrapper::openSocket(struct soap* soap, const char* endpoint, const char* host, int port)
{
    WSClientgSoapWrapper* self = static_cast<WSClientgSoapWrapper*>(soap->user);
    {
        std::lock_guard<std::mutex> lock(self->socketMutex);
        if (self->aborted) {
            // The runtime reads the failure from the context, so the error is set along with the
            // invalid socket; executeCommand() then reports bSuccess as false.
            soap->error = SOAP_TCP_ERROR;
            return SOAP_INVALID_SOCKET;
        }
    }
    // Only the client thread opens and closes: the number cannot be reused
    // while it is published.
    int socket = self->runtimeOpen(soap, endpoint, host, port);
    std::lock_guard<std::mutex> lock(self->socketMutex);
    self->activeSocket = socket;
    // An abort() that came during the connect found no number of this socket to shut down, so its
    // flag is looked at once more. The socket is still returned: its next use fails, and the
    // runtime closes it in the normal way.
    if (self->aborted && socket >= 0)
        ::shutdown(socket, SHUT_RDWR);
    return socket;
}

// Withdraws the published number before the real close. In the other order the system could give
// the number to a new socket in between, and abort() would shut down a stranger's connection.
int WSClientgSoapWrapper::closeSocket(struct soap* soap, int socket)
{
    WSClientgSoapWrapper* self = static_cast<WSClientgSoapWrapper*>(soap->user);
    {
        std::lock_guard<std::mutex> lock(self->socketMutex);
        if (socket == self->activeSocket)
            self->activeSocket = -1;
    }
    return self->runtimeClose(soap, socket);
}

// Meant for a thread other than the one in a call. It shuts the socket down but does not close it:
// a blocked send or receive returns, and the client thread does the closing.
void WSClientgSoapWrapper::abort()
{
    std::lock_guard<std::mutex> lock(socketMutex);
    // Set under the same mutex that openSocket() publishes under, so either this function sees the
    // socket or openSocket() sees the flag. The flag stays until initialize() clears it, and
    // connects are refused until then.
    aborted = true;
    if (activeSocket >= 0)
        ::shutdown(activeSocket, SHUT_RDWR);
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
    // The longest value that fits has TEXT_FIELD_SIZE - 1 characters, as the copy below takes the
    // closing NUL along. The field must therefore have at least TEXT_FIELD_SIZE bytes.
    if (value.size() >= WSClientgSoapWrapper::TEXT_FIELD_SIZE) {
        field[0] = '\0';
        return false;
    }
    std::memcpy(field, value.c_str(), value.size() + 1);
    return true;
}

} // namespace

// May be called again on a live context: prepareContext() then does nothing, while an earlier
// abort is cleared and the limits and proxy settings are taken afresh.
void WSClientgSoapWrapper::initialize()
{
    prepareContext();
    struct soap* soap = context.get();
    {
        std::lock_guard<std::mutex> lock(socketMutex);
        aborted = false;
    }
    // A peer that stops answering, or answers byte by byte, must not hold the
    // client thread for ever.
    soap->connect_timeout = CALL_TIMEOUT_SECONDS;
    soap->send_timeout = CALL_TIMEOUT_SECONDS;
    soap->recv_timeout = CALL_TIMEOUT_SECONDS;
    // The send and receive limits start anew with every wait, so a peer that sends a byte now and
    // then would never reach them. This one bounds the transfer as a whole.
    soap->transfer_timeout = CALL_DEADLINE_SECONDS;
    bool fits = copyField(proxyHost, GameConfig::getProxyHost());
    // The copy stands before "&& fits" so that it runs even when an earlier value was too long;
    // the other way round the field would keep its old text.
    fits = copyField(proxyUsername, GameConfig::getProxyUsername()) && fits;
    fits = copyField(proxyPassword, GameConfig::getProxyPassword()) && fits;
    if (GameConfig::isProxyUsed() && fits && proxyHost[0] != '\0') {
        // The context gets pointers into the wrapper's fields, not copies, so the fields must
        // outlive their use; release() sets the pointers back to null.
        soap->proxy_host = proxyHost;
        soap->proxy_port = GameConfig::getProxyPort();
        soap->proxy_userid = proxyUsername;
        soap->proxy_passwd = proxyPassword;
        logger().info(format("WSClientgSoapWrapper::initialize(), initialization of proxy, host: %s, port: %d, "
                             "username: %s",
                             proxyHost, soap->proxy_port, proxyUsername));
    }
}

bool WSClientgSoapWrapper::isProxySet() const { return context->proxy_host != nullptr; }

// Ends the context in the order gSOAP needs: managed objects, other memory, then the context's own
// state. Each step has its own try block, so that an exception in one does not keep the next from
// running.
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
    // These pointed into the wrapper's fields. With the host null, isProxySet() says false until
    // initialize() sets a proxy again.
    soap->proxy_host = nullptr;
    soap->proxy_userid = nullptr;
    soap->proxy_passwd = nullptr;
    initialized = false;
}

// Returns a reply only for calls that fetch something; the set calls return null even when they
// succeed. Callers judge those by bSuccess and dResult, not by the reply.
ot::RefPtr<InternetSenderCommandWS>
WSClientgSoapWrapper::executeCommand(const ot::RefPtr<InternetSenderCommandWS>& command, const String& sEndpoint,
                                     CHAR cSquare, LONG lGameId, INT& dResult, BOOL& bSuccess, BOOL& bEndOfStream)
{
    ot::RefPtr<InternetSenderCommandWS> reply;
    // Returns before dResult, bSuccess and bEndOfStream are written, so with a null command they
    // keep the caller's values.
    if (!command)
        return reply;
    // Reached with a false flag after release(): the context is then built again, time limits and
    // proxy included.
    if (!initialized)
        initialize();
    struct soap* soap = context.get();
    dResult = -3;
    // The outcome is read from this field at the end, even when no call was made, so an error left
    // by the previous command must not remain.
    soap->error = SOAP_OK;
    peerInstanceId = 0;
    const INT id = command->getCommandId();
    if (needsGameId(id) && lGameId == -1) {
        logger().error(
            format("Error in WSClientgSoapWrapper::executeCommand(...),%s called without gameId", idName(id)));
    } else {
        // Keeps the text alive for the whole switch, since u points into it.
        const String url = toURL(sEndpoint);
        const char* u = url.c_str();
        switch (id) {
        case WS_GET_SERVER_MOVE_ID: reply = getServerMove(u, cSquare, lGameId, dResult); break;
        case WS_SET_CLIENT_MOVE_ID: reply = setClientMove(command, u, cSquare, lGameId, dResult); break;
        case WS_START_GAME_SYNC_ID: reply = startGameSync(command, u, cSquare, dResult); break;
        case WS_GET_CHAT_MESSAGE_ID: reply = getChatMessage(u, cSquare, dResult); break;
        case WS_SET_CHAT_MESSAGE_ID: reply = setChatMessage(command, u, cSquare, dResult); break;
        case WS_GET_REQUESTED_CLIENT_ANIMATION_ID:
            reply = getRequestedClientAnimation(u, cSquare, lGameId, dResult);
            break;
        case WS_GET_SERVER_ANIMATION_ID: reply = getServerAnimation(command, u, cSquare, lGameId, dResult); break;
        case WS_SET_CLIENT_ANIMATION_ID: reply = setClientAnimation(command, u, cSquare, lGameId, dResult); break;
        case WS_GET_SERVER_GAME_ENGINE_INFO_ID: reply = getServerGameEngineInfo(u, cSquare, lGameId, dResult); break;
        case WS_SET_CLIENT_GAME_ENGINE_INFO_ID:
            reply = setClientGameEngineInfo(command, u, cSquare, lGameId, dResult);
            break;
        default: break;
        }
    }
    // Speaks of the exchange alone. A command turned down for its missing game id makes no call
    // and leaves bSuccess true with dResult -3, so both have to be looked at.
    bSuccess = soap->error == SOAP_OK;
    bEndOfStream = soap->error == SOAP_EOF;
    // Nothing of a reply refers into the context: free the exchange now.
    soap_destroy(soap);
    // Must follow soap_destroy, and both must follow the building of the reply, whose sources lie
    // in the context's memory.
    soap_end(soap);
    return reply;
}

namespace {

const char* const ACTION = "";
const String PREFIX = "WSClientgSoapWrapper::executeCommand(...), ";

} // namespace

// Reads the error from the context, so it must be called right after the failed call, before
// anything resets it.
void WSClientgSoapWrapper::logCallError(const char* sIdName)
{
    logger().error(format("Error in WSClientgSoapWrapper::executeCommand(...),%s called, but error occurs, "
                          "soap.error: %d",
                          sIdName, context->error));
}

WSClientgSoapWrapper::Reply WSClientgSoapWrapper::getServerMove(const char* url, CHAR cSquare, LONG lGameId,
                                                                INT& dResult)
{
    struct soap* soap = context.get();
    logger().debug(PREFIX + "WS_GET_SERVER_MOVE_ID call");
    api__GetServerMoveResult result;
    soap_default_api__GetServerMoveResult(soap, &result);
    result.dResult = -3;
    // On a failed call dResult is not touched here, so the -3 set by executeCommand() stands. The
    // other fetching calls leave the same way.
    if (soap_call_ns__GetServerMove(soap, url, ACTION, lGameId, cSquare, result) != SOAP_OK)
        return nullptr;
    logger().debug(PREFIX + "WS_GET_SERVER_MOVER_ID done");
    // Taken before the answer is judged, so the peer's instance is known even when no reply comes
    // of it.
    peerInstanceId = result.lVorlaneId;
    dResult = result.dResult;
    // Tested before the sign of dResult, so an answer without a board ends as -3 whatever code the
    // peer gave, 0 or another negative one.
    if (!result.cBoard) {
        logger().debug("WSClientgSoapWrapper::executeCommand(...),WS_GET_SERVER_MOVE_ID returned null result");
        dResult = -3;
        return nullptr;
    }
    if (dResult < 0)
        return nullptr;
    Reply reply = new InternetSenderCommandWS(WS_GET_SERVER_MOVE_ID);
    reply->setMovePosition(result.dMovePosition);
    reply->setMoveDuration(peerMoveDuration(result.lMoveDuration));
    // blockText copies the characters, at most MAX_BLOCK_TEXT of them, so the board outlives the
    // freeing of the context.
    reply->setBoard(blockText(result.cBoard));
    return reply;
}

// The board goes out in a block allocated in the context, which executeCommand() frees after the
// call. The peer's answer is a single number, handed on through dResult.
WSClientgSoapWrapper::Reply WSClientgSoapWrapper::setClientMove(const Reply& command, const char* url, CHAR cSquare,
                                                                LONG lGameId, INT& dResult)
{
    struct soap* soap = context.get();
    logger().debug(format(PREFIX + "WS_SET_CLIENT_MOVE_ID call, movePosition: %d, square: %c",
                          command->getMovePosition(), command->getSquare()));
    int result = -3;
    if (soap_call_ns__SetClientMove(soap, url, ACTION, lGameId, contextBlock(soap, command->getBoard()), cSquare,
                                    command->getMovePosition(), static_cast<unsigned int>(command->getMoveDuration()),
                                    &result) == SOAP_OK)
        logger().debug(format(PREFIX + "WS_SET_CLIENT_MOVE_ID done, dResult: %d", result));
    else
        logCallError("WS_SET_CLIENT_MOVE_ID");
    dResult = result;
    return nullptr;
}

// Takes the game id from the command rather than from executeCommand()'s lGameId, and sends the
// client version and the own instance id along with it.
WSClientgSoapWrapper::Reply WSClientgSoapWrapper::startGameSync(const Reply& command, const char* url, CHAR cSquare,
                                                                INT& dResult)
{
    struct soap* soap = context.get();
    logger().debug(PREFIX + "WS_START_GAME_SYNC_ID call");
    api__StartGameSyncResult result;
    soap_default_api__StartGameSyncResult(soap, &result);
    result.dResult = -3;
    if (soap_call_ns__StartGameSync(soap, url, ACTION, WS_CLIENT_VERSION, cSquare, command->getGameType(),
                                    command->getGameId(), getInstanceId(), result) != SOAP_OK)
        return nullptr;
    logger().debug(PREFIX + "WS_START_GAME_SYNC_ID done");
    peerInstanceId = result.lVorlaneId;
    dResult = result.dResult;
    // A refusal is an answer too: the side is taken.
    if (dResult < 0 && dResult != WS_REFUSED)
        return nullptr;
    Reply reply = new InternetSenderCommandWS(WS_START_GAME_SYNC_ID);
    // The reply carries the code itself, as it can be WS_REFUSED; whoever gets the reply must
    // check it before using the game id.
    reply->setResult(dResult);
    reply->setGameType(result.dGameType);
    reply->setGameId(result.lGameId);
    reply->setPeerInstanceId(result.lVorlaneId);
    return reply;
}

// This answer has no result code. A block with data counts as success and sets dResult to 0, even
// if its text is empty; without one dResult stays -3 and no reply is made.
WSClientgSoapWrapper::Reply WSClientgSoapWrapper::getChatMessage(const char* url, CHAR cSquare, INT& dResult)
{
    struct soap* soap = context.get();
    ns__GetChatMessageResponse result;
    soap_default_ns__GetChatMessageResponse(soap, &result);
    if (soap_call_ns__GetChatMessage(soap, url, ACTION, getInstanceId(), cSquare, result) != SOAP_OK ||
        !result.cMessage || !result.cMessage->__ptr)
        return nullptr;
    dResult = 0;
    Reply reply = new InternetSenderCommandWS(WS_GET_CHAT_MESSAGE_ID, cSquare);
    reply->setMessage(blockText(result.cMessage));
    return reply;
}

// Addresses the conversation by the own instance id and the side, with no game id. Only a failure
// is logged.
WSClientgSoapWrapper::Reply WSClientgSoapWrapper::setChatMessage(const Reply& command, const char* url, CHAR cSquare,
                                                                 INT& dResult)
{
    struct soap* soap = context.get();
    int result = -3;
    if (soap_call_ns__SetChatMessage(soap, url, ACTION, getInstanceId(), cSquare,
                                     contextBlock(soap, command->getMessage()), &result) != SOAP_OK)
        logCallError("WS_SET_CHAT_MESSAGE_ID");
    dResult = result;
    return nullptr;
}

WSClientgSoapWrapper::Reply WSClientgSoapWrapper::getRequestedClientAnimation(const char* url, CHAR cSquare,
                                                                              LONG lGameId, INT& dResult)
{
    struct soap* soap = context.get();
    logger().debug(PREFIX + "WS_GET_REQUESTED_CLIENT_ANIMATION_ID call");
    api__AnimationId result;
    soap_default_api__AnimationId(soap, &result);
    result.dResult = -3;
    if (soap_call_ns__GetRequestedClientAnimation(soap, url, ACTION, lGameId, cSquare, result) != SOAP_OK)
        return nullptr;
    logger().debug(PREFIX + "WS_GET_REQUESTED_CLIENT_ANIMATION_ID done");
    dResult = result.dResult;
    // Type and id both -1 mean that nothing is requested: the reply is null although dResult is
    // not negative. Type -1 with id 7 would still give a reply.
    if (dResult < 0 || (result.dType == -1 && result.lUniqueId == -1))
        return nullptr;
    Reply reply = new InternetSenderCommandWS(WS_GET_REQUESTED_CLIENT_ANIMATION_ID);
    reply->setAnimationType(result.dType);
    reply->setAnimationUniqueId(result.lUniqueId);
    logger().debug(format("WSClientgSoapWrapper::executeCommand(...),WS_GET_REQUESTED_CLIENT_ANIMATION_ID, "
                          "dType: %d, lUniqueId: %ld",
                          result.dType, result.lUniqueId));
    return reply;
}

WSClientgSoapWrapper::Reply WSClientgSoapWrapper::getServerAnimation(const Reply& command, const char* url,
                                                                     CHAR cSquare, LONG lGameId, INT& dResult)
{
    struct soap* soap = context.get();
    logger().debug(PREFIX + "WS_GET_SERVER_ANIMATION_ID call");
    api__AnimationId* wanted = soap_new_api__AnimationId(soap);
    soap_default_api__AnimationId(soap, wanted);
    wanted->dType = command->getAnimationType();
    wanted->lUniqueId = command->getAnimationUniqueId();
    wanted->dResult = 0;
    api__Animation result;
    soap_default_api__Animation(soap, &result);
    result.dResult = -3;
    if (soap_call_ns__GetServerAnimation(soap, url, ACTION, lGameId, cSquare, wanted, result) != SOAP_OK)
        return nullptr;
    logger().debug(PREFIX + "WS_GET_SERVER_ANIMATION_ID done");
    dResult = result.dResult;
    // An answer lacking its file name, data or id cannot be used, so it is turned into a failure
    // even when the peer reported 0. This keeps the constructor below from getting null members.
    if (!result.animFileName || !result.cData || !result.id)
        dResult = -3;
    if (dResult < 0)
        return nullptr;
    Reply reply = new InternetSenderCommandWS(WS_GET_SERVER_ANIMATION_ID);
    reply->setAnimationInfoInternet(new graphics::AnimationInfoInternet(&result));
    return reply;
}

WSClientgSoapWrapper::Reply WSClientgSoapWrapper::setClientAnimation(const Reply& command, const char* url,
                                                                     CHAR cSquare, LONG lGameId, INT& dResult)
{
    struct soap* soap = context.get();
    logger().debug(PREFIX + "WS_SET_CLIENT_ANIMATION_ID call");
    api__Animation* animation = soap_new_api__Animation(soap);
    ot::RefPtr<graphics::AnimationInfoInternet> info = command->getAnimationInfoInternet();
    if (info)
        info->fillAnimation(soap, animation);
    else
        soap_default_api__Animation(soap, animation);
    int result = -3;
    // With no animation in the command a null element is sent, not the default-filled one, so the
    // peer can tell nothing from an empty animation.
    if (soap_call_ns__SetClientAnimation(soap, url, ACTION, lGameId, cSquare, info ? animation : nullptr, &result) ==
        SOAP_OK)
        logger().debug(PREFIX + "WS_SET_CLIENT_ANIMATION_ID done");
    else
        logCallError("WS_SET_CLIENT_ANIMATION_ID");
    dResult = result;
    return nullptr;
}

WSClientgSoapWrapper::Reply WSClientgSoapWrapper::getServerGameEngineInfo(const char* url, CHAR cSquare, LONG lGameId,
                                                                          INT& dResult)
{
    struct soap* soap = context.get();
    logger().debug(PREFIX + "WS_GET_SERVER_GAME_ENGINE_INFO_ID call");
    api__GameEngineInfoInternet result;
    soap_default_api__GameEngineInfoInternet(soap, &result);
    result.dResult = -3;
    if (soap_call_ns__GetServerGameEngineInfo(soap, url, ACTION, lGameId, cSquare, result) != SOAP_OK)
        return nullptr;
    logger().debug(PREFIX + "WS_GET_SERVER_GAME_ENGINE_INFO_ID done");
    dResult = result.dResult;
    // All eight texts must be present, though they may be empty. The test precedes the sign check,
    // so a peer's -1 without a name reaches the caller as -3.
    if (!result.name || !result.description || !result.faceName || !result.faceDescription ||
        !result.animFileNameNormal || !result.animFileNameWin || !result.animFileNameLose ||
        !result.animFileNameMouseOver) {
        logger().error("Error in WSClientgSoapWrapper::executeCommand(...),WS_GET_SERVER_GAME_ENGINE_INFO_ID "
                       "returned null result");
        dResult = -3;
        return nullptr;
    }
    if (dResult < 0)
        return nullptr;
    Reply reply = new InternetSenderCommandWS(WS_GET_SERVER_GAME_ENGINE_INFO_ID);
    reply->setGameEngineInfoInternet(new GameEngineInfoInternet(&result));
    return reply;
}

// Works like setClientAnimation(): the description is filled into an object owned by the context,
// and a command without one sends null in its place.
WSClientgSoapWrapper::Reply WSClientgSoapWrapper::setClientGameEngineInfo(const Reply& command, const char* url,
                                                                          CHAR cSquare, LONG lGameId, INT& dResult)
{
    struct soap* soap = context.get();
    logger().debug(PREFIX + "WS_SET_CLIENT_GAME_ENGINE_INFO_ID call");
    ot::RefPtr<GameEngineInfoInternet> info = command->getGameEngineInfoInternet();
    api__GameEngineInfoInternet* wire = soap_new_api__GameEngineInfoInternet(soap);
    if (info)
        info->fill(soap, wire);
    else
        soap_default_api__GameEngineInfoInternet(soap, wire);
    int result = -3;
    if (soap_call_ns__SetClientGameEngineInfo(soap, url, ACTION, lGameId, cSquare, info ? wire : nullptr, &result) ==
        SOAP_OK)
        logger().debug(PREFIX + "WS_SET_CLIENT_GAME_ENGINE_INFO_ID done");
    else
        logCallError("WS_SET_CLIENT_GAME_ENGINE_INFO_ID");
    // Set on the failed path as well, so bSuccess is what tells whether the number came from the
    // peer.
    dResult = result;
    return nullptr;
}

} // namespace game
