#include "game/net/InternetServer.h"

#include <sys/socket.h>

#include <log4cpp/Category.hh>

#include "game/GameConfig.h"
#include "game/ResourceBundle.h"
#include "game/net/WSClientgSoapWrapper.h"
#include "graphics/toolkit/GraphicSysCom.h"
#include "ot/AutoLock.h"
#include "ot/Thread.h"
#include "soap/soapH.h"

namespace game {

namespace {

log4cpp::Category& logger()
{
    static log4cpp::Category& category = getCategory("game.InternetServer");
    return category;
}

std::mutex& instanceMutex()
{
    static std::mutex m;
    return m;
}

ot::RefPtr<InternetServer>& instance()
{
    static ot::RefPtr<InternetServer> server;
    return server;
}

// A peer that connects and then stays silent must not hold the server.
const int SERVE_TIMEOUT_SECONDS = 5;
const LONG PASS_MILLIS = 50;

String addressText(unsigned int uAddress)
{
    return format("%d.%d.%d.%d", static_cast<int>(uAddress >> 24), static_cast<int>((uAddress >> 16) & 255),
                  static_cast<int>((uAddress >> 8) & 255), static_cast<int>(uAddress & 255));
}

String& bindAddress()
{
    static String address;
    return address;
}

} // namespace

void InternetServer::setBindAddress(const String& sAddress)
{
    std::lock_guard<std::mutex> lock(instanceMutex());
    bindAddress() = sAddress;
}

std::atomic<LONG>& InternetServer::lastVersionWarning()
{
    static std::atomic<LONG> time{0};
    return time;
}

ot::RefPtr<InternetServer> InternetServer::getInstance(int)
{
    std::lock_guard<std::mutex> lock(instanceMutex());
    if (!instance())
        instance() = new InternetServer();
    return instance();
}

ot::RefPtr<InternetServer> InternetServer::getExistingInstance()
{
    std::lock_guard<std::mutex> lock(instanceMutex());
    return instance();
}

void InternetServer::releaseInstance()
{
    ot::RefPtr<InternetServer> old;
    {
        std::lock_guard<std::mutex> lock(instanceMutex());
        old = instance();
        instance() = nullptr;
    }
}

InternetServer::InternetServer() : context(new struct soap), port(GameConfig::getServerPort())
{
    setPriority(6);
}

InternetServer::~InternetServer()
{
    if (contextReady) {
        syncSoapDestroy(context.get());
        syncSoapEnd(context.get());
        syncSoapDone(context.get());
    }
}

const char* InternetServer::getName()
{
    return "InternetServer";
}

void InternetServer::disable() {}

INT InternetServer::getPort()
{
    ot::AutoLock lock(*this);
    return port.load();
}

void InternetServer::setPort(INT dPort)
{
    ot::AutoLock lock(*this);
    if (dPort == port.load())
        return;
    const bool running = !isStopped();
    if (running)
        stop();
    port.store(dPort);
    if (running)
        start();
}

BOOL InternetServer::init()
{
    try {
        if (!contextReady) {
            syncSoapInit(context.get());
            context->send_timeout = SERVE_TIMEOUT_SECONDS;
            context->recv_timeout = SERVE_TIMEOUT_SECONDS;
            context->bind_flags = SO_REUSEADDR;
            contextReady = true;
        }
        return bind();
    } catch (const utils::CException& e) {
        logger().error(format("CException in InternetServer::init(), reason: %s", e.toString()));
        setStopped(true);
        throw;
    } catch (...) {
        logger().error("Caught unknown exception in InternetServer::init()");
        setStopped(true);
        throw;
    }
}

BOOL InternetServer::bind()
{
    if (isStopped())
        return 0;
    {
        std::lock_guard<std::mutex> lock(masterMutex);
        if (masterSocket >= 0)
            return 1;
    }
    const INT dPort = port.load();
    String address;
    {
        std::lock_guard<std::mutex> lock(instanceMutex());
        address = bindAddress();
    }
    SOAP_SOCKET master = soap_bind(context.get(), address.empty() ? nullptr : address.c_str(), dPort, 100);
    if (!soap_valid_socket(master)) {
        if (isStopped()) {
            logger().debug("InternetServer::bind() - bind() failed due to stopped InternetServer");
            return 0;
        }
        logger().error("Error in InternetServer::bind(), soap binding failed");
        graphics::GraphicSysCom::postMessage(format(ResourceBundle::getMessage("server.bindingfailed"), dPort), 1);
        throw utils::CException("Exception in InternetServer::bind(), soap binding failed");
    }
    {
        std::lock_guard<std::mutex> lock(masterMutex);
        masterSocket = master;
    }
    // A stop that came while binding found no socket to shut down.
    if (isStopped()) {
        closeListening();
        return 0;
    }
    graphics::GraphicSysCom::postMessage(ResourceBundle::getMessage("server.bindingOK"));
    return 1;
}

void InternetServer::closeListening()
{
    std::lock_guard<std::mutex> lock(masterMutex);
    masterSocket = -1;
    soap_closesock(context.get());
    if (soap_valid_socket(context->master)) {
        context->fclosesocket(context.get(), context->master);
        context->master = SOAP_INVALID_SOCKET;
    }
}

bool InternetServer::start()
{
    ot::AutoLock lock(*this);
    try {
        if (!isStopped())
            return true;
        // A thread that is still finishing owns the context until it ends.
        if (getThread())
            Threadable::stop();
        if (!contextReady) {
            syncSoapInit(context.get());
            context->send_timeout = SERVE_TIMEOUT_SECONDS;
            context->recv_timeout = SERVE_TIMEOUT_SECONDS;
            context->bind_flags = SO_REUSEADDR;
            contextReady = true;
        }
        // The listening socket is bound by the thread.
        return Threadable::start();
    } catch (const utils::CException& e) {
        logger().error(format("CException in InternetServer::start(), reason: %s", e.toString()));
    } catch (const char* text) {
        logger().error(format("StringException in InternetServer::start(), string: %s", text));
    } catch (...) {
        logger().error("Caught unknown exception in InternetServer::start()");
    }
    return false;
}

void InternetServer::setStopped(bool bStopped)
{
    Threadable::setStopped(bStopped);
    logger().debug("InternetServer::setStopped(), start");
    if (bStopped) {
        try {
            // Ends a pending accept; the server thread itself closes the
            // socket and releases the context, which no one else touches.
            std::lock_guard<std::mutex> lock(masterMutex);
            if (masterSocket >= 0)
                ::shutdown(masterSocket, SHUT_RDWR);
        } catch (...) {
            logger().error("Caught unknown exception in InternetServer::setStopped()");
        }
    }
    logger().debug("InternetServer::setStopped(), end");
}

int InternetServer::sideIndex(CHAR cSquare)
{
    return cSquare == 'X' ? 0 : cSquare == 'O' ? 1 : -1;
}

void InternetServer::setGameId(LONG lGameId)
{
    ot::AutoLock lock(*this);
    if (lGameId != getGameId())
        unbindPeers();
    InternetSender::setGameId(lGameId);
}

void InternetServer::unbindPeers()
{
    ot::AutoLock lock(*this);
    sides = std::array<Side, 2>();
    refusedAddresses.clear();
}

bool InternetServer::bindPeer(CHAR cSquare, unsigned int uAddress, LONG lInstanceId)
{
    ot::AutoLock lock(*this);
    const int i = sideIndex(cSquare);
    if (i < 0)
        return false;
    Side& side = sides[i];
    if (side.bound)
        return side.address == uAddress && side.instanceId == lInstanceId;
    side.bound = true;
    side.address = uAddress;
    side.instanceId = lInstanceId;
    logger().debug(format("InternetServer::bindPeer(), square: %c, address: %s, instance id: %ld", cSquare,
                          addressText(uAddress), lInstanceId));
    return true;
}

bool InternetServer::isBound(CHAR cSquare)
{
    ot::AutoLock lock(*this);
    const int i = sideIndex(cSquare);
    return i >= 0 && sides[i].bound;
}

void InternetServer::logRefusal(unsigned int uAddress, LONG lGameId, const char* sRefusal)
{
    // Bounded: a flood from many addresses logs no more than this.
    const size_t MAX_REFUSED_ADDRESSES = 256;
    if (refusedAddresses.count(uAddress) || refusedAddresses.size() >= MAX_REFUSED_ADDRESSES)
        return;
    refusedAddresses.insert(uAddress);
    logger().error(format("%s, address: %s", format(sRefusal, lGameId), addressText(uAddress)));
}

bool InternetServer::admits(LONG lGameId, CHAR cSquare, unsigned int uAddress, const char* sRefusal)
{
    ot::AutoLock lock(*this);
    const int i = sideIndex(cSquare);
    if (lGameId != -1 && lGameId == getGameId() && i >= 0 && sides[i].bound && sides[i].address == uAddress)
        return true;
    logRefusal(uAddress, lGameId, sRefusal);
    return false;
}

bool InternetServer::admitsChat(CHAR cSquare, unsigned int uAddress, LONG lInstanceId, const char* sRefusal)
{
    ot::AutoLock lock(*this);
    const int i = sideIndex(cSquare);
    if (i >= 0 && sides[i].bound && sides[i].address == uAddress && sides[i].instanceId == lInstanceId)
        return true;
    logRefusal(uAddress, lInstanceId, sRefusal);
    return false;
}

bool InternetServer::pushPeerCommand(const InternetSenderCommandWSPtr& command, unsigned int uAddress)
{
    if (!command)
        return false;
    ot::AutoLock lock(*this);
    command->setPeerAddress(uAddress);
    if (getIncomingCountFrom(uAddress) >= MAX_QUEUED_PER_PEER) {
        logger().error(format("Error in InternetServer::pushPeerCommand(), too many commands of address %s, "
                              "dCommandId: %d dropped",
                              addressText(uAddress), command->getCommandId()));
        return false;
    }
    return pushIncomingCommand(command);
}

InternetSenderCommandWSPtr InternetServer::takeServerMove(CHAR cSquare)
{
    ot::AutoLock lock(*this);
    const int i = sideIndex(cSquare);
    if (i < 0)
        return nullptr;
    InternetSenderCommandWSPtr move = popOutgoingCommand(WS_GET_SERVER_MOVE_ID, cSquare);
    if (move)
        sides[i].servedMove = move;
    return sides[i].servedMove;
}

bool InternetServer::acceptClientMove(const InternetSenderCommandWSPtr& move, unsigned int uAddress)
{
    ot::AutoLock lock(*this);
    const int i = sideIndex(move ? move->getSquare() : NO_SQUARE);
    if (i < 0)
        return false;
    Side& side = sides[i];
    const InternetSenderCommandWSPtr& last = side.acceptedMove;
    if (last && last->getMovePosition() == move->getMovePosition() && last->getBoard() == move->getBoard())
        return true;
    if (!pushPeerCommand(move, uAddress))
        return false;
    side.acceptedMove = move;
    side.servedMove = nullptr;
    return true;
}

InternetSenderCommandWSPtr InternetServer::takeStartAnswer(CHAR cSquare, unsigned int uAddress, LONG lInstanceId)
{
    ot::AutoLock lock(*this);
    const int i = sideIndex(cSquare);
    if (i < 0)
        return nullptr;
    InternetSenderCommandWSPtr answer = popOutgoingCommand(WS_START_GAME_SYNC_ID, cSquare);
    // An answer to another peer's request stays for that peer.
    if (answer && answer->getPeerAddress() != 0 &&
        (answer->getPeerAddress() != uAddress || answer->getPeerInstanceId() != lInstanceId)) {
        pushOutcomingCommand(answer);
        answer = nullptr;
    }
    if (answer && !bindPeer(cSquare, uAddress, lInstanceId)) {
        pushOutcomingCommand(answer);
        answer = nullptr;
    }
    return answer;
}

void InternetServer::stop()
{
    Threadable::stop();
    unbindPeers();
    removeIncomingCommands(WS_GET_SERVER_MOVE_ID);
    removeOutgoingCommands(WS_GET_SERVER_MOVE_ID);
    removeIncomingCommands(WS_SET_CLIENT_MOVE_ID);
    removeOutgoingCommands(WS_SET_CLIENT_MOVE_ID);
    removeIncomingCommands(WS_START_GAME_SYNC_ID);
    removeOutgoingCommands(WS_START_GAME_SYNC_ID);
}

void InternetServer::run()
{
    struct soap* soap = context.get();
    try {
        while (!isStopped()) {
            const LONG start = static_cast<LONG>(timeGetTime());
            bind();
            SOAP_SOCKET slave = SOAP_INVALID_SOCKET;
            if (!isStopped())
                slave = soap_accept(soap);
            if (!isStopped()) {
                if (soap_valid_socket(slave)) {
                    logger().debug(format("Socket connection successful: slave socket = %d", static_cast<int>(slave)));
                    if (lastRequestTime == -1 || !isConnected())
                        graphics::GraphicSysCom::postMessage(ResourceBundle::getMessage("server.connectionOK"));
                    setConnected(1);
                    soap_serve(soap);
                    soap_destroy(soap);
                    syncSoapEnd(soap);
                    lastRequestTime = static_cast<LONG>(timeGetTime());
                } else {
                    // errnum 0 is the accept time-out; anything else means
                    // listening afresh on the next pass.
                    if (soap->errnum != 0)
                        closeListening();
                    soap->error = SOAP_OK;
                }
            }
            const LONG now = static_cast<LONG>(timeGetTime());
            if (isConnected() && now - lastRequestTime > CONNECTION_SILENCE_MILLIS) {
                setConnected(0);
                graphics::GraphicSysCom::postMessage(ResourceBundle::getMessage("server.connectionNOK"));
            }
            const LONG spent = now - start;
            if (!isStopped() && spent > 0 && spent < PASS_MILLIS)
                ot::Thread::sleep(PASS_MILLIS - spent);
        }
    } catch (const utils::CException& e) {
        logger().error(format("CException in InternetServer::run(), reason: %s", e.toString()));
        setStopped(true);
    } catch (...) {
        logger().error("Caught unknown exception in InternetServer::run()");
        setStopped(true);
    }
    closeListening();
    soap_destroy(soap);
    syncSoapEnd(soap);
    syncSoapDone(soap);
    contextReady = false;
    setConnected(0);
}

} // namespace game
