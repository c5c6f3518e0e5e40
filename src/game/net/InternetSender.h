#pragma once

#include <atomic>
#include <condition_variable>
#include <cstdint>
#include <mutex>
#include <vector>

#include "game/Threadable.h"
#include "game/net/InternetSenderCommandWS.h"

namespace game {

typedef ot::RefPtr<InternetSenderCommandWS> InternetSenderCommandWSPtr;

// The two command queues between a network thread and the code that plays
// through it. Every operation holds the sender's re-entrant lock throughout.
// A square of -1 (255) asks for any square, an id of -1 for any id.
class InternetSender : public Threadable {
public:
    // A peer cannot grow a queue beyond this; further pushes are dropped.
    // Chat has a bound of its own in each queue, and moves none: a flood of
    // chat never costs a move its room.
    static constexpr INT MAX_QUEUE_LENGTH = 256;
    static constexpr INT MAX_CHAT_QUEUED = 32;

    InternetSender();
    ~InternetSender() override;

    virtual InternetSenderCommandWSPtr popIncomingCommand(INT dCommandId);
    virtual InternetSenderCommandWSPtr popIncomingCommand(INT dCommandId, CHAR cSquare);
    // The incoming command that popIncomingCommand would take, left queued.
    InternetSenderCommandWSPtr peekIncomingCommand(INT dCommandId, CHAR cSquare);
    virtual InternetSenderCommandWSPtr popOutgoingCommand();
    virtual InternetSenderCommandWSPtr popOutgoingCommand(INT dCommandId);
    virtual InternetSenderCommandWSPtr popOutgoingCommand(INT dCommandId, CHAR cSquare);
    // False when the command was dropped (unique and already waiting, or no
    // room for its kind; dropped chat is logged once until the chat of the
    // queue has drained).
    virtual bool pushIncomingCommand(const InternetSenderCommandWSPtr& command);
    virtual bool pushOutcomingCommand(const InternetSenderCommandWSPtr& command);
    virtual void removeIncomingCommands(INT dCommandId);
    virtual void removeIncomingCommands(INT dCommandId, CHAR cSquare);
    virtual void removeOutgoingCommands(INT dCommandId);
    virtual void removeOutgoingCommands(INT dCommandId, CHAR cSquare);
    virtual BOOL hasIncomingCommand(INT dCommandId);
    virtual BOOL hasIncomingCommand(INT dCommandId, CHAR cSquare);
    virtual BOOL hasOutgoingCommand(INT dCommandId);
    virtual BOOL hasOutgoingCommand(INT dCommandId, CHAR cSquare);
    virtual void disable();
    virtual INT getIncomingCount();
    // The incoming commands that came from one peer address; with
    // bAllKinds false only those that are neither chat nor moves.
    INT getIncomingCountFrom(unsigned int uPeerAddress, bool bAllKinds = true);
    virtual INT getOutgoingCount();
    // A copy of the outgoing queue, oldest first.
    std::vector<InternetSenderCommandWSPtr> getOutgoingCommands();
    // Empties both queues; the connection flag and the game id stay.
    virtual void reset();
    virtual LONG getGameId();
    virtual void setGameId(LONG lGameId);
    virtual BOOL hasGameId();

    // Counts of the pushes into each queue so far. A poll reads the count,
    // looks into the queue, and when it found nothing waits for a push after
    // that count: a command pushed in between is never slept through.
    uint64_t getIncomingPushes();
    uint64_t getOutgoingPushes();
    // Wait until a push after `seen`, a wake-up or `lMillis`; true when a
    // push came.
    bool waitForIncoming(uint64_t seen, long lMillis);
    bool waitForOutgoing(uint64_t seen, long lMillis);
    // Ends every wait at once (a stop).
    void wakeWaiters();
    // The threads in one of the waits now.
    int getWaitCount();

    BOOL isConnected() const { return connected.load(); }
    void setConnected(BOOL bConnected) { connected.store(bConnected != 0); }

private:
    typedef std::vector<InternetSenderCommandWSPtr> CommandVector;
    static CommandVector::iterator find(CommandVector& queue, INT dCommandId, CHAR cSquare);
    InternetSenderCommandWSPtr pop(CommandVector& queue, INT dCommandId, CHAR cSquare);
    static bool has(const CommandVector& queue, INT dCommandId, CHAR cSquare);
    static bool isChat(INT dCommandId);
    static bool isMove(INT dCommandId);
    static bool hasRoom(const CommandVector& queue, INT dCommandId, bool& chatDropSaid, const char* sPush);
    void notePush(uint64_t& count);
    bool waitFor(const uint64_t& count, uint64_t seen, long lMillis);

    std::mutex pushMutex;
    std::condition_variable pushed;
    uint64_t incomingPushes = 0;
    uint64_t outgoingPushes = 0;
    uint64_t wakeUps = 0;
    int waiting = 0;

    CommandVector incomingCommandVector;
    CommandVector outgoingCommandVector;
    bool incomingChatDropSaid = false;
    bool outgoingChatDropSaid = false;
    std::atomic<bool> connected{false};
    LONG lGameId = -1;
};

} // namespace game
