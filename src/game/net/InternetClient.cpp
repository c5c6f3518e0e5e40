/*
 * Runs the calling side's network loop: a worker thread takes the oldest queued command, calls the
 * service through the wrapper until it succeeds or a stop comes, then requeues the command, hands
 * on its answer or drops both. Game code reaches that thread through the inherited queues, a few
 * atomics and fields under the client's lock. A shutdown gives a queued farewell a short time,
 * stops the thread and takes the client off the registry; the run thread itself releases the
 * wrapper on its way out. The registry has a lock of its own and lets one command be pushed to
 * several clients.
 */
#include "game/net/InternetClient.h"

#include <algorithm>
#include <cassert>
#include <chrono>

#include <log4cpp/Category.hh>

#include "engines/RemoteEngine.h"
#include "game/GameConfig.h"
#include "game/GameEngineInfo.h"
#include "game/MessageDoor.h"
#include "game/ResourceBundle.h"
#include "game/net/WSClientgSoapWrapper.h"
#include "ot/AutoLock.h"
#include "ot/Thread.h"

namespace game {

namespace {

log4cpp::Category& logger()
{
    static log4cpp::Category& category = getCategory("game.InternetClient");
    return category;
}

const LONG ATTEMPT_MILLIS = 50;
const LONG VERSION_WARNING_MILLIS = 10000;

InternetClientVector& registry()
{
    static InternetClientVector clients;
    return clients;
}

ot::RefPtr<ot::SynchronizedObject>& registrySync()
{
    static ot::RefPtr<ot::SynchronizedObject> sync(new ot::SynchronizedObject());
    return sync;
}
// Creates the lock while this file's statics are set up. The local static in registrySync still
// serves a caller that runs earlier, from another file's initializer.
const ot::RefPtr<ot::SynchronizedObject> registrySyncInit = registrySync();

ot::RefPtr<ot::SynchronizedObject> checkedSync()
{
    ot::RefPtr<ot::SynchronizedObject> sync = InternetClient::getSync();
    if (!sync) {
        logger().fatal("Assertion failed: &(*getSync())!=0");
        assert(!"&(*getSync())!=0");
    }
    return sync;
}

void post(const char* key, int type) { game::postMessage(ResourceBundle::getMessage(key), type); }

// Commands of one id for one square: a unique poll and its fresh copy.
bool sameKind(const InternetSenderCommandWSPtr& a, const InternetSenderCommandWSPtr& b)
{
    return a->getCommandId() == b->getCommandId() && a->getSquare() == b->getSquare();
}

} // namespace

// A null info is accepted and leaves the endpoint default-constructed.
InternetClient::InternetClient(const ot::RefPtr<GameEngineInfo>& info)
    : endpoint(info ? info->getServerURL() : String())
{
    registerClient(new WSClientgSoapWrapper());
}

InternetClient::InternetClient() : endpoint("LOCALHOST:" + intToString(GameConfig::getServerPortDefault()))
{
    registerClient(new WSClientgSoapWrapper());
}

InternetClient::InternetClient(const String& sEndpoint, const ot::RefPtr<AbstractProtocolWrapper>& newWrapper)
    : endpoint(sEndpoint)
{
    registerClient(newWrapper);
}

// The constructors all end here. The registry keeps a plain pointer and owns nothing, so the entry
// has to be gone before the object is; the destructor sees to that through disable.
void InternetClient::registerClient(const ot::RefPtr<AbstractProtocolWrapper>& newWrapper)
{
    ot::RefPtr<ot::SynchronizedObject> sync = checkedSync();
    ot::AutoLock lock(sync);
    setPriority(6);
    wrapper = newWrapper;
    registry().push_back(this);
    logger().debug(format("Constructing registered InternetClient, internetClientVector size:%d",
                          static_cast<INT>(registry().size())));
}

void InternetClient::unregisterClient()
{
    ot::RefPtr<ot::SynchronizedObject> sync = checkedSync();
    ot::AutoLock lock(sync);
    InternetClientVector& clients = registry();
    // A second call finds no entry and changes nothing, which matters because disable can be
    // called by hand and runs again in the destructor.
    clients.erase(std::remove(clients.begin(), clients.end(), this), clients.end());
}

InternetClient::~InternetClient()
{
    logger().debug(format("Destroying InternetClient, internetClientVector size:%d", getRegistrySize()));
    disable();
}

const char* InternetClient::getName() { return "InternetClient"; }

void InternetClient::setSquare(CHAR cSquare)
{
    ot::AutoLock lock(*this);
    square = cSquare;
}

CHAR InternetClient::getSquare()
{
    ot::AutoLock lock(*this);
    return square;
}

// Popping and recording happen under one lock, so removeOutgoingCommands finds a command either in
// the queue or as the current one, not in a gap between the two. The result is null when the queue
// is empty.
InternetSenderCommandWSPtr InternetClient::takeNextCommand()
{
    ot::AutoLock lock(*this);
    currentCommand = popOutgoingCommand();
    return currentCommand;
}

// Puts a command answered with -3 at the back of the queue, so the others get their turn before it
// is asked again. Returns 1 also when the push was refused because a unique copy already waits.
BOOL InternetClient::requeueIfNotReady(INT dResult, const InternetSenderCommandWSPtr& command)
{
    ot::AutoLock lock(*this);
    // currentCommand is null here when removeOutgoingCommands withdrew the command during its
    // call; the command is then not queued again.
    if (!isStopped() && dResult == -3 && currentCommand && command &&
        currentCommand->getCommandId() == command->getCommandId()) {
        // A copy pushed meanwhile (a unique poll) stands in for the command.
        pushOutcomingCommand(command);
        if (std::find_if(retried.begin(), retried.end(),
                         [&](const InternetSenderCommandWSPtr& c) { return sameKind(c, command); }) == retried.end())
            retried.push_back(command);
        return 1;
    }
    return 0;
}

InternetSenderCommandWSPtr InternetClient::getCurrentCommand()
{
    ot::AutoLock lock(*this);
    return currentCommand;
}

void InternetClient::setCurrentCommand(const InternetSenderCommandWSPtr& command)
{
    ot::AutoLock lock(*this);
    currentCommand = command;
}

LONG InternetClient::getLastSendTime() { return lastSendTime.load(); }

void InternetClient::setLastSendTime(LONG lTime) { lastSendTime.store(lTime); }

BOOL InternetClient::isBusy() { return busy.load(); }

void InternetClient::setBusy(BOOL bBusy) { busy.store(bBusy != 0); }

void InternetClient::removeOutgoingCommands(INT dCommandId)
{
    removeOutgoingCommands(dCommandId, static_cast<CHAR>(-1));
}

// A command in flight has already left the queue, so removing queued entries would miss it.
// Clearing currentCommand keeps requeueIfNotReady from bringing it back; the call itself runs on.
void InternetClient::removeOutgoingCommands(INT dCommandId, CHAR cSquare)
{
    ot::AutoLock lock(*this);
    if (currentCommand && currentCommand->getCommandId() == dCommandId)
        currentCommand = nullptr;
    InternetSender::removeOutgoingCommands(dCommandId, cSquare);
}

void InternetClient::setStopped(bool bStopped)
{
    // The flag must be set before the waiters are woken: a run thread woken first would find
    // itself not stopped and start another pass.
    Threadable::setStopped(bStopped);
    logger().debug("InternetClient::setStopped(), start");
    if (bStopped) {
        wakeWaiters();
        // The call in flight ends at once: its socket is shut down. The
        // client thread then releases the wrapper itself, so the context is
        // never torn down under a call.
        setConnected(0);
        if (wrapper)
            wrapper->abort();
    }
    logger().debug("InternetClient::setStopped(), end");
}

// The order counts: wait for farewells while the thread can still send, then stop it, then leave
// the registry. Without a pending farewell, or once stopped, there is no wait.
void InternetClient::disable()
{
    logger().debug("Disabling InternetClient");
    {
        // A farewell goes out first, but the stop never waits long for it.
        std::unique_lock<std::mutex> lock(farewellMutex);
        // The wait gives up farewellMutex while it sleeps; the run thread needs that mutex in
        // noteFarewellTried to report the farewell.
        if (farewells > 0 && !isStopped())
            farewellSent.wait_for(lock, std::chrono::milliseconds(FAREWELL_MILLIS), [this] { return farewells == 0; });
    }
    Threadable::stop();
    unregisterClient();
}

void InternetClient::pushFarewell(const InternetSenderCommandWSPtr& command)
{
    if (!command)
        return;
    // Held across both the push and the count. The run thread may take and finish the command at
    // once, and its report must not come before the farewell is listed. A refused push is not
    // counted, so disable does not wait for it.
    std::lock_guard<std::mutex> lock(farewellMutex);
    if (pushOutcomingCommand(command)) {
        farewellCommands.push_back(command);
        ++farewells;
    }
}

// Called for each command that leaves the retry loop, by success or by a stop; one that was not
// pushed as a farewell is not in the list and is passed over. The counter and the list change
// together, so farewells equals the list's length.
void InternetClient::noteFarewellTried(const InternetSenderCommandWSPtr& command)
{
    std::lock_guard<std::mutex> lock(farewellMutex);
    auto it = std::find(farewellCommands.begin(), farewellCommands.end(), command);
    if (it == farewellCommands.end())
        return;
    farewellCommands.erase(it);
    --farewells;
    farewellSent.notify_all();
}

// Begins with a new peer: a departure or an end noted for the former one must not be reported for
// this one.
void InternetClient::setPeerInstanceId(LONG lInstanceId)
{
    peerInstanceId.store(lInstanceId);
    peerLeft.store(false);
    ot::AutoLock lock(*this);
    peerEnd = nullptr;
}

void InternetClient::noteWatchAnswer(const InternetSenderCommandWSPtr& answer)
{
    if (!answer || !engines::isPeerEnd(answer->getMovePosition()))
        return;
    ot::AutoLock lock(*this);
    // The first end stays until takePeerEnd fetches it; later ones do not replace it.
    if (!peerEnd)
        peerEnd = answer;
}

InternetSenderCommandWSPtr InternetClient::takePeerEnd()
{
    ot::AutoLock lock(*this);
    InternetSenderCommandWSPtr end = peerEnd;
    peerEnd = nullptr;
    return end;
}

// Compares the id of an answer with the one from the start of the game. With 7 known, an answer
// from 9 sets peerLeft, while 0 or -1 in the answer, or -1 as the known id, proves nothing and is
// ignored. Once set, peerLeft holds until setPeerInstanceId, so the change is logged once.
void InternetClient::noteServerInstance(LONG lInstanceId)
{
    const LONG known = peerInstanceId.load();
    if (lInstanceId == 0 || lInstanceId == -1 || known == -1 || lInstanceId == known || peerLeft.load())
        return;
    logger().info(format("InternetClient::run(), the server was started again, instance id: %ld, before: %ld",
                         lInstanceId, known));
    peerLeft.store(true);
}

void InternetClient::run()
{
    try {
        // The stopped flag was cleared by start; clearing it here would lose a
        // stop that came before the thread began.
        wrapper->initialize();
        while (!isStopped()) {
            // Read before looking into the queue. If this is 4 and a push lands just after the
            // queue was found empty, the count is 5 and the wait below returns at once.
            const uint64_t seen = getOutgoingPushes();
            InternetSenderCommandWSPtr command = takeNextCommand();
            const CHAR cSquare = getSquare();
            if (!command || cSquare == NO_SQUARE) {
                // Nothing to send: a new command ends the wait.
                waitForOutgoing(seen, IDLE_MILLIS);
                continue;
            }
            const INT id = command->getCommandId();
            INT dResult = -3;
            BOOL bSuccess = 0;
            BOOL bEndOfStream = 0;
            // Counts failed attempts in a row for this one command; a time-out that still passes
            // for contact also sets it back.
            failures = 0;
            InternetSenderCommandWSPtr answer;
            do {
                // Stamped anew for each attempt, so the pauses below are measured from the latest
                // send.
                setLastSendTime(static_cast<LONG>(timeGetTime()));
                setBusy(1);
                answer =
                    wrapper->executeCommand(command, endpoint, cSquare, getGameId(), dResult, bSuccess, bEndOfStream);
                setBusy(0);
                noteServerInstance(wrapper->getPeerInstanceId());
                if (id == WS_START_GAME_SYNC_ID && dResult == -2) {
                    const LONG now = static_cast<LONG>(timeGetTime());
                    // Repeated calls get the same refusal, so the message is shown again only
                    // after VERSION_WARNING_MILLIS. Zero means not shown yet, which is why a clock
                    // reading of 0 is stored as 1.
                    if (lastVersionWarning == 0 || now - lastVersionWarning > VERSION_WARNING_MILLIS) {
                        post("client.wrongclientversion", 1);
                        lastVersionWarning = now == 0 ? 1 : now;
                    }
                }
                // Must run before the connection step, which reads silenceShown and the connection
                // flag that trackSilence may change.
                if (!isStopped())
                    trackSilence(bSuccess);
                if (!isStopped()) {
                    // A time-out passes for contact until the silence has been shown. After that
                    // it is handled as a failure; otherwise the next time-out would post
                    // client.connectionOK right after client.noanswer.
                    if (bSuccess || (bEndOfStream && !silenceShown)) {
                        failures = 0;
                        if (!isConnected()) {
                            setConnected(1);
                            post("client.connectionOK", 0);
                        }
                        if (bEndOfStream)
                            logger().debug(
                                format("InternetClient::run(), Timeout to connect to the server, commandId: %d", id));
                    } else {
                        ++failures;
                        // The tenth failure in a row reports the loss, at least 900 ms after the
                        // first because of the pauses of 100 ms. Testing isConnected keeps it to
                        // one message, and a client that was not connected posts none.
                        if (failures >= FAILURES_FOR_LOST_CONNECTION && isConnected()) {
                            setConnected(0);
                            post("client.connectionNOK", 1);
                        }
                        logger().debug(
                            format("InternetClient::run(), Could not connect to the server, attempts: %d", failures));
                        ot::Thread::sleep(IDLE_MILLIS);
                    }
                }
                // Spaces out attempts that end quickly: a time-out after 20 ms sleeps another 30.
                // The failure branch has already slept longer than ATTEMPT_MILLIS, so it adds
                // nothing here.
                if (!isStopped() && !bSuccess) {
                    const LONG spent = static_cast<LONG>(timeGetTime()) - getLastSendTime();
                    if (spent > 0 && spent < ATTEMPT_MILLIS)
                        ot::Thread::sleep(ATTEMPT_MILLIS - spent);
                }
            } while (!isStopped() && !bSuccess);
            noteFarewellTried(command);
            if (requeueIfNotReady(dResult, command)) {
                // Answered "not ready": the pass lasts its period from the
                // send, unless a command waits that was not tried yet; a
                // push ends the wait.
                const uint64_t pushes = getOutgoingPushes();
                const long spent =
                    std::max(0L, static_cast<long>(static_cast<LONG>(timeGetTime()) - getLastSendTime()));
                // With 100 ms per pass and an answer after 30 ms, 70 ms are left. Taking a
                // negative difference as 0 above keeps the rest from exceeding passMillis.
                const long rest = passMillis.load() - spent;
                if (rest > 0 && !hasUntriedCommand())
                    waitForOutgoing(pushes, rest);
            } else if (bSuccess && command->isResultQueued() && answer) {
                pushIncomingCommand(answer);
            } else if (bSuccess && id == WS_GET_SERVER_MOVE_ID) {
                noteWatchAnswer(answer);
            }
        }
    } catch (const utils::CException& e) {
        logger().error(format("CException in InternetClient::run(), reason: %s", e.toString()));
    } catch (...) {
        logger().error("Caught unknown exception in InternetClient::run()");
    }
    // Reached after a normal stop and after a caught exception alike. An exception leaves the
    // loop, so commands still queued are not sent by this run.
    wrapper->release();
    logger().debug("InternetClient::run() is finishing");
}

// Works on a copy of the queue, so the searches run without the sender's lock. With the polls for
// squares 1 and 2 queued and only the first in retried, the result is true; with both there, or an
// empty queue, it is false.
bool InternetClient::hasUntriedCommand()
{
    const std::vector<InternetSenderCommandWSPtr> queued = getOutgoingCommands();
    auto answeredNotReady = [&](const InternetSenderCommandWSPtr& c) {
        return std::any_of(retried.begin(), retried.end(),
                           [&](const InternetSenderCommandWSPtr& r) { return sameKind(r, c); });
    };
    // Kinds no longer queued are forgotten.
    retried.erase(std::remove_if(retried.begin(), retried.end(),
                                 [&](const InternetSenderCommandWSPtr& r) {
                                     return std::none_of(
                                         queued.begin(), queued.end(),
                                         [&](const InternetSenderCommandWSPtr& c) { return sameKind(r, c); });
                                 }),
                  retried.end());
    return !std::all_of(queued.begin(), queued.end(), answeredNotReady);
}

// The caller passes bSuccess, so refused connections add to the silence just as time-outs do.
void InternetClient::trackSilence(BOOL bAnswered)
{
    const LONG now = static_cast<LONG>(timeGetTime());
    if (bAnswered) {
        silentSince = -1;
        if (silenceShown) {
            // The next step reports the connection as back.
            silenceShown = false;
            setConnected(0);
        }
        return;
    }
    // A time-out is no answer: a stopped peer must not look like a thinking one.
    if (silentSince == -1)
        silentSince = now;
    // With the first unanswered call noted at 1000, the message comes with the first unanswered
    // call that ends at 21000 or later. Clearing the connection flag also keeps run from posting
    // client.connectionNOK on top of it.
    if (!silenceShown && now - silentSince >= SILENCE_MILLIS) {
        silenceShown = true;
        setConnected(0);
        post("client.noanswer", 1);
    }
}

ot::RefPtr<ot::SynchronizedObject> InternetClient::getSync() { return registrySync(); }

// Takes no lock: the caller must hold the one from getSync for the whole walk, since a client
// registering or leaving meanwhile invalidates the iterators.
InternetClientVector::iterator InternetClient::getRegistryBegin() { return registry().begin(); }

InternetClientVector::iterator InternetClient::getRegistryEnd() { return registry().end(); }

INT InternetClient::getRegistrySize()
{
    ot::RefPtr<ot::SynchronizedObject> sync = checkedSync();
    ot::AutoLock lock(sync);
    return static_cast<INT>(registry().size());
}

// An empty registry counts as all stopped.
BOOL InternetClient::areAllStopped()
{
    ot::RefPtr<ot::SynchronizedObject> sync = checkedSync();
    ot::AutoLock lock(sync);
    for (InternetClient* client : registry())
        if (!client->isStopped())
            return 0;
    return 1;
}

void InternetClient::pushOutcomingCommandToAll(const InternetSenderCommandWSPtr& command)
{
    if (!command)
        return;
    ot::RefPtr<ot::SynchronizedObject> sync = checkedSync();
    ot::AutoLock lock(sync);
    // Matching clients queue the same command object, not copies of it. A refusal by one client is
    // ignored and the others still get the command.
    for (InternetClient* client : registry())
        if (command->getSquare() == NO_SQUARE || client->getSquare() == command->getSquare())
            client->pushOutcomingCommand(command);
}

} // namespace game
