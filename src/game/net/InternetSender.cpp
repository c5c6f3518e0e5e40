/*
 * Holds the incoming and outgoing command queues that a network thread shares with the code
 * playing through it. A push checks for a waiting duplicate and for room, appends at the back and
 * raises a push count; pops and removals search from the oldest entry by id and square. The
 * sender's re-entrant lock guards the queues, while a separate mutex guards the counts and the
 * waits, so a thread waiting for a push does not block the queues.
 */
#include "game/net/InternetSender.h"

#include <algorithm>

#include <chrono>

#include <log4cpp/Category.hh>

#include "ot/AutoLock.h"

namespace game {

namespace {

log4cpp::Category& logger()
{
    static log4cpp::Category& category = getCategory("game.InternetSender");
    return category;
}

const CHAR ANY_SQUARE = static_cast<CHAR>(-1);

} // namespace

InternetSender::InternetSender() = default;

InternetSender::~InternetSender()
{
    ot::AutoLock lock(*this);
    incomingCommandVector.clear();
    outgoingCommandVector.clear();
}

// Returns the oldest match. An id of -1 matches whatever the square is. With a definite id and
// square, a command carrying NO_SQUARE matches too, as it belongs to no square in particular. The
// caller must hold the lock for as long as it uses the iterator.
InternetSender::CommandVector::iterator InternetSender::find(CommandVector& queue, INT dCommandId, CHAR cSquare)
{
    return std::find_if(queue.begin(), queue.end(), [&](const InternetSenderCommandWSPtr& c) {
        return dCommandId == -1 ||
               (c->getCommandId() == dCommandId &&
                (cSquare == ANY_SQUARE || c->getSquare() == NO_SQUARE || c->getSquare() == cSquare));
    });
}

InternetSenderCommandWSPtr InternetSender::pop(CommandVector& queue, INT dCommandId, CHAR cSquare)
{
    auto it = find(queue, dCommandId, cSquare);
    if (it == queue.end())
        return InternetSenderCommandWSPtr();
    InternetSenderCommandWSPtr result = *it;
    queue.erase(it);
    return result;
}

// Stricter than find: a queued command with NO_SQUARE does not count when a definite square is
// asked for. So a unique command for one square is not refused because of a NO_SQUARE one of the
// same id, and this can say false where a pop would still find something.
bool InternetSender::has(const CommandVector& queue, INT dCommandId, CHAR cSquare)
{
    for (const InternetSenderCommandWSPtr& c : queue)
        if (dCommandId == -1 ||
            (c->getCommandId() == dCommandId && (cSquare == ANY_SQUARE || c->getSquare() == cSquare)))
            return true;
    return false;
}

InternetSenderCommandWSPtr InternetSender::popIncomingCommand(INT dCommandId)
{
    return popIncomingCommand(dCommandId, ANY_SQUARE);
}

InternetSenderCommandWSPtr InternetSender::popIncomingCommand(INT dCommandId, CHAR cSquare)
{
    ot::AutoLock lock(*this);
    return pop(incomingCommandVector, dCommandId, cSquare);
}

InternetSenderCommandWSPtr InternetSender::peekIncomingCommand(INT dCommandId, CHAR cSquare)
{
    ot::AutoLock lock(*this);
    auto it = find(incomingCommandVector, dCommandId, cSquare);
    return it == incomingCommandVector.end() ? InternetSenderCommandWSPtr() : *it;
}

InternetSenderCommandWSPtr InternetSender::popOutgoingCommand() { return popOutgoingCommand(-1, ANY_SQUARE); }

InternetSenderCommandWSPtr InternetSender::popOutgoingCommand(INT dCommandId)
{
    return popOutgoingCommand(dCommandId, ANY_SQUARE);
}

InternetSenderCommandWSPtr InternetSender::popOutgoingCommand(INT dCommandId, CHAR cSquare)
{
    ot::AutoLock lock(*this);
    return pop(outgoingCommandVector, dCommandId, cSquare);
}

// The duplicate check, the room check and the append share one hold of the lock, so two threads
// pushing the same unique command cannot both find it missing. hasIncomingCommand locks again,
// which relies on the lock being re-entrant.
bool InternetSender::pushIncomingCommand(const InternetSenderCommandWSPtr& command)
{
    if (!command)
        return false;
    ot::AutoLock lock(*this);
    if (command->isUnique() && hasIncomingCommand(command->getCommandId(), command->getSquare()))
        return false;
    if (!hasRoom(incomingCommandVector, command->getCommandId(), incomingChatDropSaid, "pushIncomingCommand"))
        return false;
    incomingCommandVector.push_back(command);
    // Takes pushMutex while the sender's lock is held. Code that holds pushMutex must therefore
    // not ask for the sender's lock, or two threads could block each other.
    notePush(incomingPushes);
    logger().debug(format("InternetSender::pushIncomingCommand(), dCommandId: %d, incomingCommandVector size: %d",
                          command->getCommandId(), static_cast<INT>(incomingCommandVector.size())));
    return true;
}

bool InternetSender::pushOutcomingCommand(const InternetSenderCommandWSPtr& command)
{
    try {
        if (!command)
            return false;
        ot::AutoLock lock(*this);
        if (command->isUnique() && hasOutgoingCommand(command->getCommandId(), command->getSquare()))
            return false;
        if (!hasRoom(outgoingCommandVector, command->getCommandId(), outgoingChatDropSaid, "pushOutcomingCommand"))
            return false;
        outgoingCommandVector.push_back(command);
        notePush(outgoingPushes);
        return true;
    } catch (...) {
        logger().error("Caught uknown exception in InternetSender::pushOutcomingCommand()");
        // Logged here, but still the caller's to handle.
        throw;
    }
}

bool InternetSender::isChat(INT dCommandId)
{
    return dCommandId == WS_GET_CHAT_MESSAGE_ID || dCommandId == WS_SET_CHAT_MESSAGE_ID;
}

bool InternetSender::isMove(INT dCommandId)
{
    return dCommandId == WS_GET_SERVER_MOVE_ID || dCommandId == WS_SET_CLIENT_MOVE_ID;
}

// Chat is counted against chat, and everything else, moves included, against the general bound.
// With 200 moves and 56 other commands queued, another such command is refused at 256, while a
// move still goes in.
bool InternetSender::hasRoom(const CommandVector& queue, INT dCommandId, bool& chatDropSaid, const char* sPush)
{
    if (isMove(dCommandId))
        return true;
    const bool chat = isChat(dCommandId);
    const INT n =
        static_cast<INT>(std::count_if(queue.begin(), queue.end(), [chat](const InternetSenderCommandWSPtr& c) {
            return isChat(c->getCommandId()) == chat;
        }));
    if (!chat) {
        if (n < MAX_QUEUE_LENGTH)
            return true;
        logger().error(format("Error in InternetSender::%s(), queue full, dCommandId: %d dropped", sPush, dCommandId));
        return false;
    }
    // Said once per flood: only a drained queue ends it, not the room a
    // reader makes now and then while the flood goes on.
    if (n == 0)
        chatDropSaid = false;
    // With 32 chat commands queued the next is dropped and logged. If a reader takes one, the next
    // push fits and the one after is dropped silently, until a chat push finds no chat left in the
    // queue.
    if (n < MAX_CHAT_QUEUED)
        return true;
    if (!chatDropSaid)
        logger().error(
            format("Error in InternetSender::%s(), chat queue full, chat dropped until there is room", sPush));
    chatDropSaid = true;
    return false;
}

void InternetSender::removeIncomingCommands(INT dCommandId) { removeIncomingCommands(dCommandId, ANY_SQUARE); }

// Takes out one match at a time until a pop comes back null. The outer lock spans the whole loop,
// so no push from another thread slips in between; an id of -1 empties the queue.
void InternetSender::removeIncomingCommands(INT dCommandId, CHAR cSquare)
{
    ot::AutoLock lock(*this);
    while (popIncomingCommand(dCommandId, cSquare)) {
    }
}

void InternetSender::removeOutgoingCommands(INT dCommandId) { removeOutgoingCommands(dCommandId, ANY_SQUARE); }

void InternetSender::removeOutgoingCommands(INT dCommandId, CHAR cSquare)
{
    ot::AutoLock lock(*this);
    while (popOutgoingCommand(dCommandId, cSquare)) {
    }
}

BOOL InternetSender::hasIncomingCommand(INT dCommandId) { return hasIncomingCommand(dCommandId, ANY_SQUARE); }

BOOL InternetSender::hasIncomingCommand(INT dCommandId, CHAR cSquare)
{
    ot::AutoLock lock(*this);
    return has(incomingCommandVector, dCommandId, cSquare);
}

BOOL InternetSender::hasOutgoingCommand(INT dCommandId) { return hasOutgoingCommand(dCommandId, ANY_SQUARE); }

BOOL InternetSender::hasOutgoingCommand(INT dCommandId, CHAR cSquare)
{
    ot::AutoLock lock(*this);
    return has(outgoingCommandVector, dCommandId, cSquare);
}

// The count changes under the mutex that waiters hold while testing it, so a push cannot fall
// unnoticed between a waiter's test and its sleep.
void InternetSender::notePush(uint64_t& count)
{
    {
        std::lock_guard<std::mutex> lock(pushMutex);
        ++count;
    }
    // Waiters for both queues share this condition variable; waking just one could pick a thread
    // waiting for the other queue and leave the right one asleep.
    pushed.notify_all();
}

uint64_t InternetSender::getIncomingPushes()
{
    std::lock_guard<std::mutex> lock(pushMutex);
    return incomingPushes;
}

uint64_t InternetSender::getOutgoingPushes()
{
    std::lock_guard<std::mutex> lock(pushMutex);
    return outgoingPushes;
}

// The count is a reference to the member, so each test reads its present value. With seen at 4 and
// the count already 5 it returns true without sleeping; a time of zero or less makes one test and
// returns. False means the time ran out or a wake-up came, so a caller that can be stopped has to
// check its own flag.
bool InternetSender::waitFor(const uint64_t& count, uint64_t seen, long lMillis)
{
    std::unique_lock<std::mutex> lock(pushMutex);
    // Wake-ups are compared with their number on entry, so one that came earlier does not end this
    // wait.
    const uint64_t wakeUpsBefore = wakeUps;
    ++waiting;
    pushed.wait_for(lock, std::chrono::milliseconds(lMillis > 0 ? lMillis : 0),
                    [&] { return count != seen || wakeUps != wakeUpsBefore; });
    --waiting;
    return count != seen;
}

bool InternetSender::waitForIncoming(uint64_t seen, long lMillis) { return waitFor(incomingPushes, seen, lMillis); }

bool InternetSender::waitForOutgoing(uint64_t seen, long lMillis) { return waitFor(outgoingPushes, seen, lMillis); }

// The raised counter, not the notification, tells waiters that they are meant to leave; a spurious
// wake-up changes no counter and they sleep on. One raise ends the waits on both queues.
void InternetSender::wakeWaiters()
{
    {
        std::lock_guard<std::mutex> lock(pushMutex);
        ++wakeUps;
    }
    pushed.notify_all();
}

int InternetSender::getWaitCount()
{
    std::lock_guard<std::mutex> lock(pushMutex);
    return waiting;
}

// There is nothing to shut down at this level; InternetClient overrides it to stop its thread.
void InternetSender::disable() {}

INT InternetSender::getIncomingCount()
{
    ot::AutoLock lock(*this);
    return static_cast<INT>(incomingCommandVector.size());
}

// Counts by walking the queue each time, so no tally per peer has to be kept in step with pops and
// removals.
INT InternetSender::getIncomingCountFrom(unsigned int uPeerAddress, bool bAllKinds)
{
    ot::AutoLock lock(*this);
    INT n = 0;
    for (const InternetSenderCommandWSPtr& c : incomingCommandVector)
        if (c->getPeerAddress() == uPeerAddress &&
            (bAllKinds || (!isChat(c->getCommandId()) && !isMove(c->getCommandId()))))
            ++n;
    return n;
}

INT InternetSender::getOutgoingCount()
{
    ot::AutoLock lock(*this);
    return static_cast<INT>(outgoingCommandVector.size());
}

// The list is a copy, but its entries point to the same command objects as the queue.
std::vector<InternetSenderCommandWSPtr> InternetSender::getOutgoingCommands()
{
    ot::AutoLock lock(*this);
    return outgoingCommandVector;
}

// The push counts are not set back, so a count read before the reset still works for a wait after
// it. Waiting threads are not woken.
void InternetSender::reset()
{
    ot::AutoLock lock(*this);
    incomingCommandVector.clear();
    outgoingCommandVector.clear();
}

LONG InternetSender::getGameId()
{
    ot::AutoLock lock(*this);
    return lGameId;
}

void InternetSender::setGameId(LONG l)
{
    ot::AutoLock lock(*this);
    lGameId = l;
}

// The id starts as -1, which stands for no game; 0 counts as an id.
BOOL InternetSender::hasGameId() { return getGameId() != -1; }

} // namespace game
