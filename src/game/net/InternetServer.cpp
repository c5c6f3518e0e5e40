/*
 * Runs the listening side of a network game: one thread accepts connections, and each accepted
 * connection is served by a thread of its own. The head of a request is read and judged before the
 * SOAP runtime sees it, so the request is closed, refused, answered from its ids alone or served
 * in full. Which caller may do what follows from the sides, each bound to one peer by address and
 * instance id, and from a copy of the ended game that outlives the next unbinding. Commands from
 * peers go into the incoming queue, while moves and start answers for them are taken from the
 * outgoing one. The server's own lock guards the sides and is taken again in nested calls, while
 * the listening socket, the connection list and the told counter have their own mutexes. stop()
 * has to end the serving thread before the sides and queues are cleared.
 */
#include "game/net/InternetServer.h"

#include <malloc.h>
#include <poll.h>
#include <sys/socket.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <chrono>
#include <cstring>
#include <thread>

#include <log4cpp/Category.hh>

#include "engines/RemoteEngine.h"
#include "game/GameConfig.h"
#include "game/MessageDoor.h"
#include "game/ResourceBundle.h"
#include "game/net/WSClientgSoapWrapper.h"
#include "ot/AutoLock.h"
#include "ot/Thread.h"
#include "soap/soapH.h"

namespace game {

namespace {

// The category is looked up on the first call and the reference is kept for later ones.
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

// The returned reference is shared state: the callers here hold instanceMutex() while they read or
// replace it.
ot::RefPtr<InternetServer>& instance()
{
    static ot::RefPtr<InternetServer> server;
    return server;
}

// A peer that connects and then stays silent must not hold its connection.
const int SERVE_TIMEOUT_SECONDS = 5;
// The pause after a failed accept (no descriptor left, say).
const LONG ACCEPT_RETRY_MILLIS = 50;
// After a request that received or answered this much, the heaps are
// trimmed, so a burst of big transfers leaves no grown heap behind.
const size_t TRIM_AFTER_BYTES = 256 * 1024;

// Neither blocks on a full send buffer nor raises SIGPIPE when the caller has gone. The result is
// dropped because the connection is closed right after in either case.
void closeWithStatus(int socket, const char* status)
{
    const String answer = format("HTTP/1.1 %s\r\nContent-Length: 0\r\nConnection: close\r\n\r\n", status);
    ssize_t sent = ::send(socket, answer.data(), answer.size(), MSG_NOSIGNAL | MSG_DONTWAIT);
    (void)sent;
}

// Expects the address in host byte order, the highest byte first: for 0x7F000001 the first number
// printed is 127 and the last is 1.
String addressText(unsigned int uAddress)
{
    return format("%d.%d.%d.%d", static_cast<int>(uAddress >> 24), static_cast<int>((uAddress >> 16) & 255),
                  static_cast<int>((uAddress >> 8) & 255), static_cast<int>(uAddress & 255));
}

// Guarded by instanceMutex(), like the instance. An empty text makes bind() pass no host, which
// listens on every interface.
String& bindAddress()
{
    static String address;
    return address;
}

} // namespace

// State of one accepted connection. The connection list owns it, its thread works on it, and
// soap->user points back to it so that the static callbacks can find it. It is destroyed after
// reapConnections() has joined the thread.
struct InternetServer::Connection {
    struct soap* soap = nullptr;
    // Guarded by the connection list's lock once the connection is listed; -1 after closing, so
    // nobody shuts down a descriptor number that has since been reused.
    int socket = -1;
    unsigned int address = 0;
    InternetServer* server = nullptr;
    // The runtime's own callbacks, saved before the server's hooks replace them, because the hooks
    // still call them for the real work.
    int (*runtimeClose)(struct soap*, int) = nullptr;
    size_t (*runtimeRecv)(struct soap*, char*, size_t) = nullptr;
    // Given to the parser before anything more of the socket: the head that
    // was read, or the request made from its ids alone.
    std::string input;
    // Index of the first byte of input that receive() has not handed out yet.
    size_t inputPos = 0;
    // When set, the parser sees the end of the stream after input, and the rest of the socket is
    // never read for it.
    bool inputOnly = false;
    // Bytes that receive() took from the socket; those that readHead() took are not in it.
    size_t received = 0;
    // Decided once at accept, from whether the address held a side then; it selects the share the
    // connection counts against.
    bool peer = false;
    // Shut down to make room for a newer connection of its address; guarded
    // by the connection list's lock.
    bool evicted = false;
    // Start of the age that serveAccepted() compares with EVICTABLE_AFTER_MILLIS.
    std::chrono::steady_clock::time_point accepted = std::chrono::steady_clock::now();
    // Until the whole request has been read.
    std::atomic<bool> reading{true};
    // Whether the connection holds a place for a face transfer.
    bool face = false;
    // What its answer refers to.
    ot::RefPtr<ot::ManagedObject> kept;
    // Set once the answer is out: from then on the connection takes no
    // share, so a caller's next request finds its place free.
    std::atomic<bool> answered{false};
    // Set as the thread's last step, so a join after it hardly waits.
    std::atomic<bool> done{false};
    std::thread thread;
};

// Read by the next bind(); a socket that is already listening keeps its old address.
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

// The argument is ignored. The lock covers both the test and the creation, so two first callers
// get the same server; after releaseInstance() the next call creates a new one.
ot::RefPtr<InternetServer> InternetServer::getInstance(int)
{
    std::lock_guard<std::mutex> lock(instanceMutex());
    if (!instance())
        instance() = new InternetServer();
    return instance();
}

// Unlike getInstance(), this creates nothing and gives null while no server exists.
ot::RefPtr<InternetServer> InternetServer::getExistingInstance()
{
    std::lock_guard<std::mutex> lock(instanceMutex());
    return instance();
}

// The reference is moved to a local one that ends after the inner block. If it was the last, the
// destructor runs without instanceMutex() held and cannot block or deadlock the other users of
// that mutex.
void InternetServer::releaseInstance()
{
    ot::RefPtr<InternetServer> old;
    {
        std::lock_guard<std::mutex> lock(instanceMutex());
        old = instance();
        instance() = nullptr;
    }
}

// The context is allocated but not initialized here; prepareContext() does that before its first
// use.
InternetServer::InternetServer() : context(new struct soap), port(GameConfig::getServerPort()) { setPriority(6); }

// run() releases the context itself and clears contextReady, so the context is released here just
// when it was prepared and no run consumed it.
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
    // Not under the server's lock: stopping waits for the serving thread,
    // which takes that lock for each connection it accepts.
    if (dPort == port.load())
        return;
    // Taken before stop() changes the state, as it decides whether the server is started again.
    const bool running = !isStopped();
    if (running)
        stop();
    // Stored between stop and start, because the new thread reads the port in bind(). Restarting
    // also drops the bound sides and the queued moves and starts, as stop() does.
    port.store(dPort);
    if (running)
        start();
}

// Does nothing while the context is ready, so init() and start() may both call it. After a run has
// released the context, it must be called again before the context is used.
void InternetServer::prepareContext()
{
    if (contextReady)
        return;
    syncSoapInit(context.get());
    // Positive values are seconds. The first two bound a single wait for the socket, the third the
    // transfer of a whole message, so a caller that sends a byte now and then is still cut off.
    context->send_timeout = SERVE_TIMEOUT_SECONDS;
    context->recv_timeout = SERVE_TIMEOUT_SECONDS;
    context->transfer_timeout = REQUEST_DEADLINE_SECONDS;
    // Lets the port be bound again while connections of an earlier run linger in the TCP stack.
    context->bind_flags = SO_REUSEADDR;
    contextReady = true;
}

// Binds on the caller's thread and gives 0 when the server is stopped. A failure marks the server
// stopped and is thrown on, whereas start() turns exceptions into a false result.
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

// Gives 1 when the server listens and 0 when it is stopped, and throws when the port cannot be
// bound. run() calls it on each pass, where an existing socket makes it return at once.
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
    // Done without masterMutex, so a stop is not held up by the binding. The check further down
    // catches a stop that came in the meantime.
    SOAP_SOCKET master = soap_bind(context.get(), address.empty() ? nullptr : address.c_str(), dPort, SOMAXCONN);
    if (!soap_valid_socket(master)) {
        // A failure during a stop is expected and is not shown to the player.
        if (isStopped()) {
            logger().debug("InternetServer::bind() - bind() failed due to stopped InternetServer");
            return 0;
        }
        logger().error("Error in InternetServer::bind(), soap binding failed");
        game::postMessage(format(ResourceBundle::getMessage("server.bindingfailed"), dPort), 1);
        throw utils::CException("Exception in InternetServer::bind(), soap binding failed");
    }
    {
        // From here on setStopped() can find the socket and end a pending accept.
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

// Clears masterSocket under the lock before closing, so setStopped() cannot shut down a number
// that already belongs to another socket. The next bind() then sees -1 and listens anew.
void InternetServer::closeListening()
{
    std::lock_guard<std::mutex> lock(masterMutex);
    masterSocket = -1;
    // Closes a connection socket still held by the context; the listening socket is closed
    // separately below.
    soap_closesock(context.get());
    if (soap_valid_socket(context->master)) {
        context->fclosesocket(context.get(), context->master);
        context->master = SOAP_INVALID_SOCKET;
    }
}

bool InternetServer::start()
{
    // A thread that is still finishing owns the context until it ends; it is
    // waited for outside the lock, which it takes for each connection.
    if (isStopped() && getThread())
        Threadable::stop();
    ot::AutoLock lock(*this);
    try {
        // Starting a running server is a success that changes nothing.
        if (!isStopped())
            return true;
        // The previous run released the context at its end, so it is set up again before the
        // thread begins.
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

// Besides setting the flag, a stop has to wake whatever blocks: move requests waiting on the
// queue, the accept, and reads or writes on connections. init() and run() also come here when they
// fail.
void InternetServer::setStopped(bool bStopped)
{
    // The flag goes first, so that a woken waiter sees the stop instead of waiting again.
    Threadable::setStopped(bStopped);
    logger().debug("InternetServer::setStopped(), start");
    if (bStopped) {
        wakeWaiters();
        try {
            // Ends a pending accept and every connection being served; the
            // threads themselves close the sockets and release the contexts,
            // which no one else touches.
            {
                // Released before the connection list's lock is taken, so the two are not held
                // together.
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

// Gives 0 for 'X', 1 for 'O' and -1 for anything else, NO_SQUARE included. A caller must rule out
// -1 before it indexes sides.
int InternetServer::sideIndex(CHAR cSquare) { return cSquare == 'X' ? 0 : cSquare == 'O' ? 1 : -1; }

// A different id frees both sides for new peers; setting the same id again keeps the bindings. One
// lock spans both steps, so no request meets the new game with the old peers.
void InternetServer::setGameId(LONG lGameId)
{
    ot::AutoLock lock(*this);
    if (lGameId != getGameId())
        unbindPeers();
    InternetSender::setGameId(lGameId);
}

// Resets everything kept per side, including the served move and the start answer. endedGameId and
// endedSides stay, so the peer of the last game can still be told its end.
void InternetServer::unbindPeers()
{
    ot::AutoLock lock(*this);
    sides = std::array<Side, 2>();
    // Lets a refusal be logged once more in the next game.
    refusedAddresses.clear();
}

// The first caller gets the side and keeps it until unbindPeers(). Later calls succeed just for
// the same address and instance id: after a bind with instance 7, instance 8 at the same address
// gets false.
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
    // Counts as the first sign of life, from which challengeSide() measures silence.
    side.heard = static_cast<LONG>(timeGetTime());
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

// Logs one line per address and kind of refusal until the sides are unbound. The caller must hold
// the server's lock.
void InternetServer::logRefusal(unsigned int uAddress, LONG lGameId, const char* sRefusal)
{
    // Bounded: a flood from many addresses logs no more than this.
    const size_t MAX_REFUSED_ADDRESSES = 256;
    // The key holds the text before the id is filled in, so a caller that tries many ids still
    // causes one line.
    const std::pair<unsigned int, String> key(uAddress, String(sRefusal));
    if (refusedAddresses.count(key) || refusedAddresses.size() >= MAX_REFUSED_ADDRESSES)
        return;
    refusedAddresses.insert(key);
    // The refusal text is itself a format and must take exactly one LONG.
    logger().error(format("%s, address: %s", format(sRefusal, lGameId), addressText(uAddress)));
}

// An id of -1 means no game and never matches, even while this server has no game itself. The
// instance id is not compared here.
bool InternetServer::holdsGame(LONG lGameId, CHAR cSquare, unsigned int uAddress)
{
    ot::AutoLock lock(*this);
    const int i = sideIndex(cSquare);
    return lGameId != -1 && lGameId == getGameId() && i >= 0 && sides[i].bound && sides[i].address == uAddress;
}

// Compares the instance id instead of the game id, which tells a restarted program at the same
// address from the one that was bound.
bool InternetServer::holdsSide(CHAR cSquare, unsigned int uAddress, LONG lInstanceId)
{
    ot::AutoLock lock(*this);
    const int i = sideIndex(cSquare);
    return i >= 0 && sides[i].bound && sides[i].address == uAddress && sides[i].instanceId == lInstanceId;
}

void InternetServer::refuse(unsigned int uAddress, LONG lValue, const char* sRefusal)
{
    ot::AutoLock lock(*this);
    logRefusal(uAddress, lValue, sRefusal);
}

// Admitting a call also marks the peer as heard, which keeps challengeSide() from taking it for
// gone. A late call for the ended game gets false too, but is not logged as a refusal.
bool InternetServer::admits(LONG lGameId, CHAR cSquare, unsigned int uAddress, const char* sRefusal)
{
    ot::AutoLock lock(*this);
    if (holdsGame(lGameId, cSquare, uAddress)) {
        // The index cannot be -1 here, since holdsGame() has already checked it.
        sides[sideIndex(cSquare)].heard = static_cast<LONG>(timeGetTime());
        return true;
    }
    if (!isEndedGame(lGameId, cSquare, uAddress))
        logRefusal(uAddress, lGameId, sRefusal);
    return false;
}

// Goes by instance id and not by game id, so a bound peer's chat does not depend on the game it
// names. The id written to the log is therefore the instance id.
bool InternetServer::admitsChat(CHAR cSquare, unsigned int uAddress, LONG lInstanceId, const char* sRefusal)
{
    ot::AutoLock lock(*this);
    if (holdsSide(cSquare, uAddress, lInstanceId)) {
        sides[sideIndex(cSquare)].heard = static_cast<LONG>(timeGetTime());
        return true;
    }
    logRefusal(uAddress, lInstanceId, sRefusal);
    return false;
}

bool InternetServer::isPeerAddress(unsigned int uAddress)
{
    ot::AutoLock lock(*this);
    for (const Side& side : sides)
        if (side.bound && side.address == uAddress)
            return true;
    return false;
}

// Decides from the head alone, before the body is read, and sets the largest body length accepted
// for the request. ANSWER_FROM_IDS makes the service answer a short request built from the ids, so
// a caller without a claim cannot make the server read a big body.
InternetServer::Admission InternetServer::admitHead(const RequestHead& head, unsigned int uAddress, size_t& limit)
{
    ot::AutoLock lock(*this);
    limit = MAX_SMALL_REQUEST_LENGTH;
    const bool anyBound = sides[0].bound || sides[1].bound;
    // Without its ids a request is read only where no side is held, or from
    // a peer that holds one.
    if (!head.knowsCaller())
        return anyBound && !isPeerAddress(uAddress) ? Admission::CLOSE : Admission::SERVE;
    const long long square = head.value(RequestHead::SQUARE);
    // A value outside 0 to 255 becomes NO_SQUARE instead of being cut to a byte: 344 would
    // otherwise turn into 88, which is 'X'.
    const CHAR cSquare = square >= 0 && square <= 255 ? static_cast<CHAR>(square) : NO_SQUARE;
    const LONG instance = static_cast<LONG>(head.value(RequestHead::INSTANCE_ID));
    switch (head.operation) {
    case RequestHead::START_GAME_SYNC:
        // A free side is served to anyone, since its holder is not settled yet; a held one is
        // served in full to its own peer.
        return isBound(cSquare) && !holdsSide(cSquare, uAddress, instance) ? Admission::ANSWER_FROM_IDS
                                                                           : Admission::SERVE;
    case RequestHead::GET_CHAT_MESSAGE:
    case RequestHead::SET_CHAT_MESSAGE:
        // A caller that shows this server's own instance id is not given a full reading either.
        return instance == getInstanceId() || !holdsSide(cSquare, uAddress, instance) ? Admission::ANSWER_FROM_IDS
                                                                                      : Admission::SERVE;
    default: {
        // The peer of the game that ended here is still told its end.
        const LONG lGameId = static_cast<LONG>(head.value(RequestHead::GAME_ID));
        if (!holdsGame(lGameId, cSquare, uAddress) && !isEndedGame(lGameId, cSquare, uAddress))
            return Admission::ANSWER_FROM_IDS;
        // The larger limit applies to a caller already known to belong to the current or the ended
        // game.
        if (head.operation == RequestHead::SET_CLIENT_ANIMATION)
            limit = MAX_FACE_REQUEST_LENGTH;
        return Admission::SERVE;
    }
    }
}

// Records how a side's game ended; an end of 0 means there is nothing to tell the peer. The call
// may be repeated, and a real end is not overwritten.
void InternetServer::endGame(CHAR cSquare, INT dEnd, const String& sBoard)
{
    ot::AutoLock lock(*this);
    const int i = sideIndex(cSquare);
    if (i < 0)
        return;
    Side& side = sides[i];
    // After a first call with 0, a call with 5 replaces the end and its board; a further call with
    // 7 leaves 5 in place.
    if (!side.over || (dEnd != 0 && side.end == 0)) {
        side.end = dEnd;
        side.endBoard = sBoard;
        // A new end has not reached the peer yet, even if an earlier state did.
        side.told = false;
    }
    side.over = true;
    // Its start answer that was not taken is void: no caller starts a game
    // that is over, while the next game waits for its start.
    removeOutgoingCommands(WS_START_GAME_SYNC_ID, cSquare);
    logger().debug(format("InternetServer::endGame(), square: %c, end: %d", cSquare, side.end));
    // Copied because the next setGameId() clears sides, while the peer may ask for the end after
    // that.
    if (side.bound) {
        endedGameId = getGameId();
        endedSides[i] = side;
    }
    // A request for a move that waits here answers with the end.
    if (side.end != 0)
        wakeWaiters();
}

// Counts events, so a waiter can notice one that came before it began to wait. It may be called
// with the server's lock held, hence no code may take that lock while it holds toldMutex.
void InternetServer::noteTold()
{
    {
        std::lock_guard<std::mutex> lock(toldMutex);
        ++toldEvents;
    }
    toldChanged.notify_all();
}

// True when each bound peer of the ended game with an end to hear has been told or has left, and
// no listed connection still owes its answer. The second test matters because told is set while
// the answer is being made, before it is sent.
bool InternetServer::endsTold()
{
    {
        ot::AutoLock lock(*this);
        for (const Side& side : endedSides)
            if (endedGameId != -1 && side.bound && side.over && side.end != 0 && !side.told && !side.left)
                return false;
    }
    std::lock_guard<std::mutex> lock(connectionsMutex);
    for (const std::unique_ptr<Connection>& c : connections)
        if (!c->answered.load())
            return false;
    return true;
}

// Gives true as soon as the ends are told, or the state found when the time is up.
bool InternetServer::waitForEndsTold(long lMillis)
{
    const auto deadline = std::chrono::steady_clock::now() + std::chrono::milliseconds(lMillis);
    // The state is read without toldMutex, which its writers take while they
    // hold the server's lock.
    for (;;) {
        // Read before the state is checked: an event between the check and the wait makes the
        // counter differ from seen, so the wait returns at once instead of missing it.
        uint64_t seen;
        {
            std::lock_guard<std::mutex> lock(toldMutex);
            seen = toldEvents;
        }
        if (endsTold())
            return true;
        std::unique_lock<std::mutex> lock(toldMutex);
        // On time-out the state is checked one last time, after toldMutex is released, because
        // endsTold() takes the server's lock.
        if (!toldChanged.wait_until(lock, deadline, [&] { return toldEvents != seen; })) {
            lock.unlock();
            return endsTold();
        }
    }
}

bool InternetServer::isGameOver(CHAR cSquare)
{
    ot::AutoLock lock(*this);
    const int i = sideIndex(cSquare);
    return i >= 0 && sides[i].over;
}

// Matches the remembered copy and not the live sides, so it still holds after the next game has
// begun.
bool InternetServer::isEndedGame(LONG lGameId, CHAR cSquare, unsigned int uAddress)
{
    ot::AutoLock lock(*this);
    const int i = sideIndex(cSquare);
    return i >= 0 && lGameId != -1 && lGameId == endedGameId && endedSides[i].bound &&
           endedSides[i].address == uAddress;
}

// Gives 0 while the game goes on and also when it is over with nothing to tell. The board is
// filled in both for a real end and for an end of 0, as long as the game is over; sBoard may be
// null.
INT InternetServer::getGameEnd(LONG lGameId, CHAR cSquare, unsigned int uAddress, String* sBoard)
{
    ot::AutoLock lock(*this);
    const int i = sideIndex(cSquare);
    if (i < 0)
        return 0;
    Side* side = nullptr;
    const bool current = lGameId != -1 && lGameId == getGameId() && sides[i].bound && sides[i].address == uAddress;
    // Between endGame() and the next setGameId() both tests hold, because the ended game is still
    // the current one. That is why both told flags are set below; with one left unset, endsTold()
    // could stay false.
    const bool ended = isEndedGame(lGameId, cSquare, uAddress);
    if (current)
        side = &sides[i];
    else if (ended)
        side = &endedSides[i];
    if (!side || !side->over)
        return 0;
    if (sBoard)
        *sBoard = side->endBoard;
    if (side->end != 0) {
        if (current)
            sides[i].told = true;
        if (ended)
            endedSides[i].told = true;
        // Wakes waitForEndsTold(), which then checks the state again.
        noteTold();
    }
    return side->end;
}

// Settles what happens when a start request meets a held side: WS_REFUSED turns the caller away, 0
// lets it go on or try again. The same address with a new instance id may be a restarted peer, so
// the silence of the old one decides.
INT InternetServer::challengeSide(CHAR cSquare, unsigned int uAddress, LONG lInstanceId)
{
    ot::AutoLock lock(*this);
    const int i = sideIndex(cSquare);
    if (i < 0)
        return 0;
    Side& side = sides[i];
    // A free side, or one whose game is over, has no holder to defend.
    if (!side.bound || side.over)
        return 0;
    const LONG now = static_cast<LONG>(timeGetTime());
    if (side.address != uAddress) {
        logRefusal(uAddress, lInstanceId, "Error in ns__StartGameSync(), game held by another peer, instance id: %ld");
        return WS_REFUSED;
    }
    // The holder has been silent long enough, so the caller at its address is taken for the same
    // peer started anew.
    if (now - side.heard >= PEER_LEFT_SILENCE_MILLIS) {
        logger().info(format("InternetServer::challengeSide(), the peer of square %c was started again, old instance "
                             "id: %ld, new instance id: %ld",
                             cSquare, side.instanceId, lInstanceId));
        // Set before endGame(), which copies the side: the copy then says that the peer left, and
        // endsTold() does not wait for it.
        side.left = true;
        endGame(cSquare, 0, side.endBoard);
        game::postMessage(ResourceBundle::getMessage("game.opponentleft"), 1);
        return 0;
    }
    // Each new challenger starts its own period; repeated requests of the same one leave the start
    // time alone.
    if (side.challenger != lInstanceId) {
        side.challenger = lInstanceId;
        side.challengedSince = now;
    }
    // The holder kept speaking during the challenge. With a limit of T, a challenge begun at time
    // 0 and a holder last heard at T/2, a request at T is refused.
    if (now - side.challengedSince >= PEER_LEFT_SILENCE_MILLIS) {
        logRefusal(uAddress, lInstanceId, "Error in ns__StartGameSync(), game held by another peer, instance id: %ld");
        return WS_REFUSED;
    }
    return 0;
}

bool InternetServer::hasPeerLeft(CHAR cSquare)
{
    ot::AutoLock lock(*this);
    const int i = sideIndex(cSquare);
    return i >= 0 && sides[i].left;
}

// Stamps the sender's address on the command and queues it, giving false when it is null or finds
// no room. The lock spans count and push, so parallel requests cannot both take the last place.
bool InternetServer::pushPeerCommand(const InternetSenderCommandWSPtr& command, unsigned int uAddress)
{
    if (!command)
        return false;
    ot::AutoLock lock(*this);
    // Set before the push, as a queued command may be read or counted by its address at once.
    command->setPeerAddress(uAddress);
    // Chat and moves have their own rule of room.
    const INT id = command->getCommandId();
    if (id != WS_SET_CHAT_MESSAGE_ID && id != WS_SET_CLIENT_MOVE_ID &&
        getIncomingCountFrom(uAddress, false) >= MAX_QUEUED_PER_PEER) {
        logger().error(format("Error in InternetServer::pushPeerCommand(), too many commands of address %s, "
                              "dCommandId: %d dropped",
                              addressText(uAddress), command->getCommandId()));
        return false;
    }
    return pushIncomingCommand(command);
}

// Waits up to lWaitMillis for the local move of a side. Null means an unknown side, a game that
// ended with something to tell, a stop or the end of the time.
InternetSenderCommandWSPtr InternetServer::takeServerMove(CHAR cSquare, long lWaitMillis)
{
    const auto end = std::chrono::steady_clock::now() + std::chrono::milliseconds(lWaitMillis);
    for (;;) {
        // Read before the queue is looked at, so a push that falls between the look and the wait
        // is not missed.
        const uint64_t seen = getOutgoingPushes();
        {
            // Held for the look at the queue and released before the wait; otherwise endGame() and
            // all other requests would be blocked meanwhile.
            ot::AutoLock lock(*this);
            const int i = sideIndex(cSquare);
            if (i < 0)
                return nullptr;
            InternetSenderCommandWSPtr move = popOutgoingCommand(WS_GET_SERVER_MOVE_ID, cSquare);
            // Kept after it leaves the queue: if the answer is lost and the peer asks again, it
            // gets the same move. acceptClientMove() clears it.
            if (move)
                sides[i].servedMove = move;
            if (sides[i].servedMove)
                return sides[i].servedMove;
            // An end of 0 does not stop the wait, which matches endGame() waking waiters just for
            // other ends.
            if (sides[i].over && sides[i].end != 0)
                return nullptr;
        }
        // Computed anew on each pass, so wake-ups for other commands do not lengthen the total
        // wait.
        const auto left = std::chrono::duration_cast<std::chrono::milliseconds>(end - std::chrono::steady_clock::now());
        if (isStopped() || left.count() <= 0 || !waitForOutgoing(seen, static_cast<long>(left.count())))
            return nullptr;
    }
}

// Gives 0 for a queued move, WS_REFUSED for a repeat of the last one, and -3 when the move is
// null, names no side or finds no room.
INT InternetServer::acceptClientMove(const InternetSenderCommandWSPtr& move, unsigned int uAddress)
{
    ot::AutoLock lock(*this);
    const int i = sideIndex(move ? move->getSquare() : NO_SQUARE);
    if (i < 0)
        return -3;
    Side& side = sides[i];
    const InternetSenderCommandWSPtr& last = side.acceptedMove;
    // Position and board must both match. If a peer sends position 12 with the same board twice,
    // because the first answer was lost, the second gets WS_REFUSED and the game sees the move
    // once.
    if (last && last->getMovePosition() == move->getMovePosition() && last->getBoard() == move->getBoard())
        return WS_REFUSED;
    if (!pushPeerCommand(move, uAddress))
        return -3;
    // Remembered after the push succeeded; were it set before, a move that found no room would be
    // refused as a repeat when sent again.
    side.acceptedMove = move;
    // The peer has moved on from the served move. Left in place, it would be returned again by
    // takeServerMove() instead of a wait for the next one.
    side.servedMove = nullptr;
    return 0;
}

// Finds the start answer for this caller and binds the side to it, or gives null when there is
// none for it yet. The answer is popped first and pushed back when it belongs to someone else, all
// under one lock, so no other request sees it missing.
InternetSenderCommandWSPtr InternetServer::takeStartAnswer(CHAR cSquare, unsigned int uAddress, LONG lInstanceId,
                                                           LONG lGameId)
{
    ot::AutoLock lock(*this);
    const int i = sideIndex(cSquare);
    if (i < 0)
        return nullptr;
    Side& side = sides[i];
    InternetSenderCommandWSPtr answer = popOutgoingCommand(WS_START_GAME_SYNC_ID, cSquare);
    // With an answer at hand, the caller is the peer if the answer was meant for it; without one,
    // it must hold the side already.
    const bool fromPeer = answer ? answer->getPeerAddress() == uAddress && answer->getPeerInstanceId() == lInstanceId
                                 : holdsSide(cSquare, uAddress, lInstanceId);
    // The peer asks again for the start it was answered, whose answer it
    // never got: it gets the same answer while the game waits for its first
    // move.
    if (!answer && fromPeer && side.startAnswer && !side.over && !side.acceptedMove &&
        (lGameId == -1 || lGameId == getGameId()) && side.startAnswer->getGameId() == getGameId()) {
        logger().info(format("InternetServer::takeStartAnswer(), the peer of square %c asks again to start game %ld",
                             cSquare, getGameId()));
        // The repeated request is parked in the incoming queue as well and would otherwise look
        // like a wish for another game.
        removeIncomingCommands(WS_START_GAME_SYNC_ID, cSquare);
        return side.startAnswer;
    }
    // The peer of the game answered or played here asks to start another:
    // it gave this one up, as its end, which never came, would have said.
    if (fromPeer && lGameId != -1 && getGameId() != -1 && lGameId != getGameId() && !side.over) {
        logger().info(format("InternetServer::takeStartAnswer(), the peer of square %c starts game %ld, so it "
                             "stopped game %ld",
                             cSquare, lGameId, getGameId()));
        // Puts a stop into the incoming queue as if the peer had sent it, so the local game learns
        // of it the way it learns of moves.
        InternetSenderCommandWSPtr end = new InternetSenderCommandWS(WS_SET_CLIENT_MOVE_ID, cSquare);
        end->setMovePosition(engines::PEER_STOPPED);
        end->setPeerAddress(uAddress);
        pushIncomingCommand(end);
        // The end is 0 because the peer itself gave up, so there is nothing to tell it and
        // endsTold() does not wait. An answer popped above is dropped with the old game.
        endGame(cSquare, 0, String());
        return nullptr;
    }
    // An answer to another peer's request stays for that peer.
    if (answer && answer->getPeerAddress() != 0 &&
        (answer->getPeerAddress() != uAddress || answer->getPeerInstanceId() != lInstanceId)) {
        pushOutcomingCommand(answer);
        answer = nullptr;
    }
    // Fails when another peer holds the side; the answer then goes back to the queue.
    if (answer && !bindPeer(cSquare, uAddress, lInstanceId)) {
        pushOutcomingCommand(answer);
        answer = nullptr;
    }
    // The request parked with this call is answered: the next game must not
    // take it for one of its own.
    if (answer) {
        removeIncomingCommands(WS_START_GAME_SYNC_ID, cSquare);
        // Kept for a peer that asks again because this answer got lost.
        side.startAnswer = answer;
    }
    return answer;
}

// The thread is ended first, so no connection can bind a side or queue a move after the clean-up.
// Moves and starts are removed from both queues; commands of other kinds, such as chat, stay.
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

// The accept loop. It owns the context from start to end, and the order of its clean-up matters:
// no new connections, then no running ones, then the context they were copied from.
void InternetServer::run()
{
    struct soap* soap = context.get();
    try {
        while (!isStopped()) {
            bool failed = false;
            // Returns at once while the socket listens; after closeListening() this is where the
            // server recovers.
            bind();
            SOAP_SOCKET slave = SOAP_INVALID_SOCKET;
            if (!isStopped())
                slave = soap_accept(soap);
            if (!isStopped()) {
                if (soap_valid_socket(slave)) {
                    logger().debug(format("Socket connection successful: slave socket = %d", static_cast<int>(slave)));
                    // The message appears at the first connection and after a silence, not for
                    // each request.
                    if (lastRequestTime == -1 || !isConnected())
                        game::postMessage(ResourceBundle::getMessage("server.connectionOK"));
                    setConnected(1);
                    serveAccepted(soap);
                    lastRequestTime = static_cast<LONG>(timeGetTime());
                } else {
                    // errnum 0 is the accept time-out; anything else means
                    // listening afresh on the next pass.
                    failed = soap->errnum != 0;
                    // Running out of descriptors does not harm the listening socket, so it is kept
                    // and the accept is tried again after the pause.
                    if (failed && soap->errnum != EMFILE && soap->errnum != ENFILE)
                        closeListening();
                    // Cleared so the error of this accept is not carried into the next call on the
                    // same context.
                    soap->error = SOAP_OK;
                }
            }
            // Joins finished threads on each pass, so they do not pile up while the server runs.
            reapConnections(false);
            const LONG now = static_cast<LONG>(timeGetTime());
            // Measured from the last accepted connection. The test runs after an accept has
            // returned, not during one.
            if (isConnected() && now - lastRequestTime > CONNECTION_SILENCE_MILLIS) {
                setConnected(0);
                game::postMessage(ResourceBundle::getMessage("server.connectionNOK"));
            }
            if (failed && !isStopped())
                ot::Thread::sleep(ACCEPT_RETRY_MILLIS);
        }
    } catch (const utils::CException& e) {
        logger().error(format("CException in InternetServer::run(), reason: %s", e.toString()));
        setStopped(true);
    } catch (...) {
        logger().error("Caught unknown exception in InternetServer::run()");
        setStopped(true);
    }
    closeListening();
    // Must come before the context is released, since connection threads may still be working
    // until they are joined here.
    reapConnections(true);
    soap_destroy(soap);
    syncSoapEnd(soap);
    syncSoapDone(soap);
    // Makes a later start() prepare the context again and keeps the destructor from releasing it
    // twice.
    contextReady = false;
    setConnected(0);
}

// Finished connections that await reaping are still in the list and are left out.
int InternetServer::getConnectionCount()
{
    std::lock_guard<std::mutex> lock(connectionsMutex);
    return static_cast<int>(std::count_if(connections.begin(), connections.end(),
                                          [](const std::unique_ptr<Connection>& c) { return !c->done.load(); }));
}

// Applies the connection limits, gives the accepted socket to a copy of the context and starts a
// thread for it. It runs on the accepting thread, so it does nothing that waits for the caller.
void InternetServer::serveAccepted(struct soap* soap)
{
    const unsigned int address = soap->ip;
    const bool peer = isPeerAddress(address);
    int fromAddress = 0, strangers = 0, peers = 0;
    {
        std::lock_guard<std::mutex> lock(connectionsMutex);
        const auto now = std::chrono::steady_clock::now();
        Connection* oldest = nullptr;
        for (const std::unique_ptr<Connection>& c : connections) {
            // Connections that are answered, done or evicted take no share, even though their
            // threads may still be cleaning up.
            if (c->done.load() || c->answered.load() || c->evicted)
                continue;
            // Peers and strangers are counted apart, so strangers who fill their share cannot keep
            // a bound peer out.
            ++(c->peer ? peers : strangers);
            if (c->address != address)
                continue;
            ++fromAddress;
            // New connections are appended, so the first match is the oldest. The minimum age
            // keeps a request that has just arrived from being pushed out.
            if (!oldest && c->reading.load() && now - c->accepted >= std::chrono::milliseconds(EVICTABLE_AFTER_MILLIS))
                oldest = c.get();
        }
        // The real peer keeps a few connections at a time: a full share at
        // its address is someone else's there, holding theirs open. The
        // oldest one that is still sending its request gives way, so the
        // fresh request is served; one whose request is being answered
        // never does.
        if (peer && peers >= MAX_PEER_CONNECTIONS && oldest) {
            // Marked so that later counts skip it. The shutdown makes its thread fail and clean up
            // by itself; this thread neither closes the socket nor waits.
            oldest->evicted = true;
            if (oldest->socket >= 0)
                ::shutdown(oldest->socket, SHUT_RDWR);
            // Its place is free at once, which lets the new connection pass the limit below.
            --peers;
            logger().debug(format("InternetServer::run(), the oldest connection of address %s closed for a new one",
                                  addressText(address)));
        }
    }
    // A peer is held to the common share of peers; a stranger is held both to the total for
    // strangers and to the share of its address.
    if (peer ? peers >= MAX_PEER_CONNECTIONS
             : strangers >= MAX_CONNECTIONS || fromAddress >= MAX_CONNECTIONS_PER_PEER) {
        logger().debug(
            format("InternetServer::run(), too many connections, address %s closed unserved", addressText(address)));
        soap_closesock(soap);
        return;
    }
    struct soap* copy = nullptr;
    {
        // Copying a context is serialized with the other users of this lock, among them the
        // release in serveConnection().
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
    c->peer = peer;
    c->server = this;
    c->runtimeClose = copy->fclosesocket;
    c->runtimeRecv = copy->frecv;
    // Must be set before the thread starts, because the hooks installed below reach their
    // connection through it.
    copy->user = c;
    copy->fclosesocket = &InternetServer::closeConnectionSocket;
    copy->frecv = &InternetServer::receive;
    copy->fserveloop = &InternetServer::endServing;
    copy->fpreparefinalrecv = &InternetServer::endReceiving;
    // The connection is listed before its thread starts, so a stop from then on finds its socket;
    // an earlier stop is noticed by the thread itself.
    std::lock_guard<std::mutex> lock(connectionsMutex);
    connections.push_back(std::move(connection));
    c->thread = std::thread(&InternetServer::serveConnection, this, c);
}

// The runtime's close hook. It forgets the socket under the list's lock before closing it;
// otherwise a stop or an eviction could shut down a newer connection that was given the same
// number.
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

// The life of one connection: read the head, let admitHead() judge it, refuse or serve it, then
// release everything. A head that does not arrive in time is closed without an answer.
void InternetServer::serveConnection(InternetServer* server, Connection* connection)
{
    struct soap* soap = connection->soap;
    // A stop that came before the thread began finds the socket shut down.
    if (server->isStopped())
        ::shutdown(soap->socket, SHUT_RDWR);
    RequestHead head;
    if (server->readHead(connection, head)) {
        size_t limit = 0;
        Admission admission = server->admitHead(head, connection->address, limit);
        if (admission == Admission::CLOSE) {
            logger().debug(format("InternetServer::serveConnection(), request of address %s closed unread",
                                  addressText(connection->address)));
            closeWithStatus(soap->socket, "403 Forbidden");
        } else if (admission == Admission::SERVE && !head.isServable(limit)) {
            logger().debug(format("InternetServer::serveConnection(), request of address %s refused, length: %lld",
                                  addressText(connection->address), head.contentLength));
            // The 413 answer is for a proper POST whose length was understood but is not accepted;
            // anything malformed gets 400.
            closeWithStatus(soap->socket,
                            head.post && head.lengthValid ? "413 Request Entity Too Large" : "400 Bad Request");
        } else {
            // A face's file is read only while no other is in flight.
            if (admission == Admission::SERVE && head.operation == RequestHead::SET_CLIENT_ANIMATION &&
                !server->takeFaceTransfer(soap))
                admission = Admission::ANSWER_FROM_IDS;
            if (admission == Admission::ANSWER_FROM_IDS) {
                // Replaces the bytes read so far with a short request made from the ids, and
                // inputOnly keeps the parser from the real body.
                connection->input = head.requestFromIds();
                connection->inputOnly = true;
            }
            // The header, and the framing of a chunked body, come on top.
            soap->recv_maxlength = head.headerLength + limit + REQUEST_HEAD_LIMIT;
            soap_serve(soap);
        }
    }
    // Also reached when nothing was served; without it endsTold() would count this connection as
    // still owing an answer.
    connection->answered.store(true);
    server->noteTold();
    // The runtime's count is that of the answer by now.
    const size_t transferred = connection->received + static_cast<size_t>(soap->count);
    // Objects made while reading the request go first, then the temporary data, then the socket,
    // and at last the context itself.
    soap_destroy(soap);
    soap_end(soap);
    soap_closesock(soap);
    {
        ot::RefPtr<ot::SynchronizedObject> sync = getGSoapSync();
        ot::AutoLock lock(sync);
        soap_free(soap);
    }
    // Released after the context, whose answer may have pointed into the object.
    connection->kept = nullptr;
    // Hands free heap pages back to the system, which costs time and is therefore not done for
    // small requests.
    if (transferred >= TRIM_AFTER_BYTES)
        malloc_trim(0);
    // The place is given back after the memory is released, so the limit also bounds the memory in
    // use for faces.
    if (connection->face)
        server->faceTransfers.fetch_sub(1);
    connection->done.store(true);
}

// Reserves one of the MAX_FACE_TRANSFERS places for the connection, and serveConnection() gives it
// back at the end. A second call for the same connection succeeds without taking another place.
bool InternetServer::takeFaceTransfer(struct soap* soap)
{
    Connection* c = soap ? static_cast<Connection*>(soap->user) : nullptr;
    if (!c || c->server != this)
        return false;
    if (c->face)
        return true;
    int n = faceTransfers.load();
    do {
        // On a failed exchange n holds the current count, so the limit is tested again before each
        // try. Two threads that compete for the last place cannot both get it.
        if (n >= MAX_FACE_TRANSFERS)
            return false;
    } while (!faceTransfers.compare_exchange_weak(n, n + 1));
    c->face = true;
    return true;
}

// Holds one object per connection until its answer is out; a second call replaces the first
// object. False means the context is not one of this server's connections, so nothing is kept.
bool InternetServer::keepUntilAnswered(struct soap* soap, const ot::RefPtr<ot::ManagedObject>& object)
{
    Connection* c = soap ? static_cast<Connection*>(soap->user) : nullptr;
    if (!c || c->server != this)
        return false;
    c->kept = object;
    return true;
}

// Reads from the socket directly until the scanner has enough, the buffer is full or the caller
// stops sending. True needs a complete header and a running server.
bool InternetServer::readHead(Connection* connection, RequestHead& head)
{
    const int socket = connection->soap->socket;
    // One deadline for the whole head, so sending it in small pieces gains a caller no time.
    const auto deadline = std::chrono::steady_clock::now() + std::chrono::milliseconds(HEAD_DEADLINE_MILLIS);
    char buffer[REQUEST_HEAD_LIMIT];
    size_t size = 0;
    while (size < sizeof(buffer) && !isStopped()) {
        const auto left =
            std::chrono::duration_cast<std::chrono::milliseconds>(deadline - std::chrono::steady_clock::now()).count();
        if (left <= 0)
            return false;
        pollfd p{socket, POLLIN, 0};
        const int ready = ::poll(&p, 1, static_cast<int>(left));
        if (ready < 0 && errno == EINTR)
            continue;
        if (ready <= 0)
            return false;
        // Does not block even if the data that poll() announced is not there; the loop then waits
        // again for the time left.
        const ssize_t n = ::recv(socket, buffer + size, sizeof(buffer) - size, MSG_DONTWAIT);
        if (n < 0 && (errno == EAGAIN || errno == EWOULDBLOCK || errno == EINTR))
            continue;
        // A caller that has finished sending may still have delivered a complete header, so the
        // result is decided below.
        if (n <= 0)
            break;
        size += static_cast<size_t>(n);
        // Scans from the beginning each time, because a header line may be split between two
        // reads.
        head = scanRequestHead(buffer, size);
        if (head.isEnough(size))
            break;
    }
    // The bytes are gone from the socket, so they are kept for receive() to hand to the parser;
    // they may include the start of the body.
    connection->input.assign(buffer, size);
    return head.headerComplete && !isStopped();
}

// The runtime's read hook: stored input first, then the socket. With 700 bytes stored and room for
// 4096, the first call gives 700 and the next one reads the socket.
size_t InternetServer::receive(struct soap* soap, char* buffer, size_t length)
{
    Connection* c = static_cast<Connection*>(soap->user);
    if (c->inputPos < c->input.size()) {
        const size_t n = std::min(length, c->input.size() - c->inputPos);
        std::memcpy(buffer, c->input.data() + c->inputPos, n);
        c->inputPos += n;
        return n;
    }
    // Zero tells the parser that the stream has ended.
    if (c->inputOnly)
        return 0;
    const size_t n = c->runtimeRecv(soap, buffer, length);
    c->received += n;
    return n;
}

// From here on serveAccepted() no longer picks this connection to make room.
int InternetServer::endReceiving(struct soap* soap)
{
    static_cast<Connection*>(soap->user)->reading.store(false);
    return SOAP_OK;
}

// Called by the runtime once a request has been served. Marking the connection answered here frees
// its share before the thread has finished cleaning up.
int InternetServer::endServing(struct soap* soap)
{
    // One request per connection: the next one passes the head check anew.
    soap->keep_alive = 0;
    static_cast<Connection*>(soap->user)->answered.store(true);
    return SOAP_OK;
}

// Finished connections, or all of them with bAll, leave the list under the lock but are joined
// after it is released. Their threads take that lock in closeConnectionSocket(), so joining under
// it would deadlock.
void InternetServer::reapConnections(bool bAll)
{
    std::list<std::unique_ptr<Connection>> finished;
    {
        std::lock_guard<std::mutex> lock(connectionsMutex);
        for (auto it = connections.begin(); it != connections.end();) {
            // Ends blocked reads and writes, so the joins below do not have to wait for time-outs.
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
