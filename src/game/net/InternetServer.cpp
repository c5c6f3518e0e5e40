#include "game/net/InternetServer.h"

#include <sys/socket.h>
#include <unistd.h>

#include <chrono>
#include <thread>

#include <log4cpp/Category.hh>

#include "game/GameConfig.h"
#include "game/MessageDoor.h"
#include "game/ResourceBundle.h"
#include "game/net/WSClientgSoapWrapper.h"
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

// A peer that connects and then stays silent must not hold its connection.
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

struct InternetServer::Connection {
    struct soap* soap = nullptr;
    int socket = -1;
    unsigned int address = 0;
    InternetServer* server = nullptr;
    int (*runtimeClose)(struct soap*, int) = nullptr;
    std::atomic<bool> done{false};
    std::thread thread;
};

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

InternetServer::InternetServer() : context(new struct soap), port(GameConfig::getServerPort()) { setPriority(6); }

InternetServer::~InternetServer()
{
    if (contextReady) {
        syncSoapDestroy(context.get());
        syncSoapEnd(context.get());
        syncSoapDone(context.get());
    }
}

const char* InternetServer::getName() { return "InternetServer"; }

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

void InternetServer::prepareContext()
{
    if (contextReady)
        return;
    syncSoapInit(context.get());
    context->send_timeout = SERVE_TIMEOUT_SECONDS;
    context->recv_timeout = SERVE_TIMEOUT_SECONDS;
    context->transfer_timeout = REQUEST_DEADLINE_SECONDS;
    context->bind_flags = SO_REUSEADDR;
    contextReady = true;
}

BOOL InternetServer::init()
{
    try {
        prepareContext();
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
        game::postMessage(format(ResourceBundle::getMessage("server.bindingfailed"), dPort), 1);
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
    game::postMessage(ResourceBundle::getMessage("server.bindingOK"));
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
        prepareContext();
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
        wakeWaiters();
        try {
            // Ends a pending accept and every connection being served; the
            // threads themselves close the sockets and release the contexts,
            // which no one else touches.
            {
                std::lock_guard<std::mutex> lock(masterMutex);
                if (masterSocket >= 0)
                    ::shutdown(masterSocket, SHUT_RDWR);
            }
            std::lock_guard<std::mutex> lock(connectionsMutex);
            for (const std::unique_ptr<Connection>& c : connections)
                if (c->socket >= 0)
                    ::shutdown(c->socket, SHUT_RDWR);
        } catch (...) {
            logger().error("Caught unknown exception in InternetServer::setStopped()");
        }
    }
    logger().debug("InternetServer::setStopped(), end");
}

int InternetServer::sideIndex(CHAR cSquare) { return cSquare == 'X' ? 0 : cSquare == 'O' ? 1 : -1; }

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

InternetSenderCommandWSPtr InternetServer::takeServerMove(CHAR cSquare, long lWaitMillis)
{
    const auto end = std::chrono::steady_clock::now() + std::chrono::milliseconds(lWaitMillis);
    for (;;) {
        const uint64_t seen = getOutgoingPushes();
        {
            ot::AutoLock lock(*this);
            const int i = sideIndex(cSquare);
            if (i < 0)
                return nullptr;
            InternetSenderCommandWSPtr move = popOutgoingCommand(WS_GET_SERVER_MOVE_ID, cSquare);
            if (move)
                sides[i].servedMove = move;
            if (sides[i].servedMove)
                return sides[i].servedMove;
        }
        const auto left = std::chrono::duration_cast<std::chrono::milliseconds>(end - std::chrono::steady_clock::now());
        if (isStopped() || left.count() <= 0 || !waitForOutgoing(seen, static_cast<long>(left.count())))
            return nullptr;
    }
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
                        game::postMessage(ResourceBundle::getMessage("server.connectionOK"));
                    setConnected(1);
                    serveAccepted(soap);
                    lastRequestTime = static_cast<LONG>(timeGetTime());
                } else {
                    // errnum 0 is the accept time-out; anything else means
                    // listening afresh on the next pass.
                    if (soap->errnum != 0)
                        closeListening();
                    soap->error = SOAP_OK;
                }
            }
            reapConnections(false);
            const LONG now = static_cast<LONG>(timeGetTime());
            if (isConnected() && now - lastRequestTime > CONNECTION_SILENCE_MILLIS) {
                setConnected(0);
                game::postMessage(ResourceBundle::getMessage("server.connectionNOK"));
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
    reapConnections(true);
    soap_destroy(soap);
    syncSoapEnd(soap);
    syncSoapDone(soap);
    contextReady = false;
    setConnected(0);
}

int InternetServer::getConnectionCount()
{
    std::lock_guard<std::mutex> lock(connectionsMutex);
    return static_cast<int>(connections.size());
}

void InternetServer::serveAccepted(struct soap* soap)
{
    const unsigned int address = soap->ip;
    int fromPeer = 0;
    size_t all = 0;
    {
        std::lock_guard<std::mutex> lock(connectionsMutex);
        all = connections.size();
        for (const std::unique_ptr<Connection>& c : connections)
            if (!c->done.load() && c->address == address)
                ++fromPeer;
    }
    if (all >= static_cast<size_t>(MAX_CONNECTIONS) || fromPeer >= MAX_CONNECTIONS_PER_PEER) {
        logger().debug(
            format("InternetServer::run(), too many connections, address %s closed unserved", addressText(address)));
        soap_closesock(soap);
        return;
    }
    struct soap* copy = nullptr;
    {
        ot::RefPtr<ot::SynchronizedObject> sync = getGSoapSync();
        ot::AutoLock lock(sync);
        copy = soap_copy(soap);
    }
    // The accepted socket now belongs to the copy alone.
    soap->socket = SOAP_INVALID_SOCKET;
    if (!copy) {
        logger().error("Error in InternetServer::run(), no context for a connection");
        return;
    }
    std::unique_ptr<Connection> connection(new Connection);
    Connection* c = connection.get();
    c->soap = copy;
    c->socket = copy->socket;
    c->address = address;
    c->server = this;
    c->runtimeClose = copy->fclosesocket;
    copy->user = c;
    copy->fclosesocket = &InternetServer::closeConnectionSocket;
    std::lock_guard<std::mutex> lock(connectionsMutex);
    connections.push_back(std::move(connection));
    c->thread = std::thread(&InternetServer::serveConnection, this, c);
}

int InternetServer::closeConnectionSocket(struct soap* soap, int socket)
{
    Connection* c = static_cast<Connection*>(soap->user);
    {
        std::lock_guard<std::mutex> lock(c->server->connectionsMutex);
        if (c->socket == socket)
            c->socket = -1;
    }
    return c->runtimeClose(soap, socket);
}

void InternetServer::serveConnection(InternetServer* server, Connection* connection)
{
    struct soap* soap = connection->soap;
    // A stop that came before the thread began finds the socket shut down.
    if (server->isStopped())
        ::shutdown(soap->socket, SHUT_RDWR);
    soap_serve(soap);
    soap_destroy(soap);
    soap_end(soap);
    soap_closesock(soap);
    {
        ot::RefPtr<ot::SynchronizedObject> sync = getGSoapSync();
        ot::AutoLock lock(sync);
        soap_free(soap);
    }
    connection->done.store(true);
}

void InternetServer::reapConnections(bool bAll)
{
    std::list<std::unique_ptr<Connection>> finished;
    {
        std::lock_guard<std::mutex> lock(connectionsMutex);
        for (auto it = connections.begin(); it != connections.end();) {
            if (bAll && (*it)->socket >= 0)
                ::shutdown((*it)->socket, SHUT_RDWR);
            if (bAll || (*it)->done.load()) {
                finished.push_back(std::move(*it));
                it = connections.erase(it);
            } else {
                ++it;
            }
        }
    }
    for (const std::unique_ptr<Connection>& c : finished)
        if (c->thread.joinable())
            c->thread.join();
}

} // namespace game
