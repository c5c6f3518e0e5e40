#pragma once

#include <atomic>
#include <condition_variable>
#include <mutex>
#include <vector>

#include "game/net/AbstractProtocolWrapper.h"
#include "game/net/InternetSender.h"

namespace game {

class GameEngineInfo;
class InternetClient;

typedef std::vector<InternetClient*> InternetClientVector;

// The calling side's worker thread: performs the outgoing commands as service
// calls, one at a time in queue order, repeats a call until it gets through
// and parks the answers in the incoming queue. Every live client is listed in
// a class-wide registry (lock order: registry lock, then a client's lock).
class InternetClient : public InternetSender {
public:
    static constexpr INT FAILURES_FOR_LOST_CONNECTION = 10;
    // Calls left unanswered this long (the serving side's silence limit too)
    // show that the opponent does not answer.
    static constexpr LONG SILENCE_MILLIS = 20000;
    // The wait of a pass with nothing to send or after a failed call.
    static constexpr long IDLE_MILLIS = 100;

    explicit InternetClient(const ot::RefPtr<GameEngineInfo>& info);
    InternetClient();
    // For tests: a given endpoint and wrapper.
    InternetClient(const String& sEndpoint, const ot::RefPtr<AbstractProtocolWrapper>& wrapper);
    ~InternetClient() override;

    void run() override;
    void setStopped(bool bStopped) override;
    const char* getName() override;
    void removeOutgoingCommands(INT dCommandId) override;
    void removeOutgoingCommands(INT dCommandId, CHAR cSquare) override;
    // Stops the thread and leaves the registry.
    void disable() override;

    virtual InternetSenderCommandWSPtr takeNextCommand();
    virtual BOOL requeueIfNotReady(INT dResult, const InternetSenderCommandWSPtr& command);
    virtual InternetSenderCommandWSPtr getCurrentCommand();
    virtual void setCurrentCommand(const InternetSenderCommandWSPtr& command);
    virtual LONG getLastSendTime();
    virtual void setLastSendTime(LONG lTime);
    virtual BOOL isBusy();
    virtual void setBusy(BOOL bBusy);

    // The serving copy's instance id from the game's start answer; an answer
    // naming another one shows that the peer was started again and has left
    // the game.
    void setPeerInstanceId(LONG lInstanceId);
    BOOL hasPeerLeft() const { return peerLeft.load(); }
    // The answer to a request for the serving copy's move whose result is not
    // queued (a watch while this copy's side is to move) when it was an end of
    // the game (a PeerEnd); taken once.
    InternetSenderCommandWSPtr takePeerEnd();
    // A move that tells the peer the end of the game: disable gives it up to
    // FAREWELL_MILLIS to go out before the thread stops.
    static constexpr long FAREWELL_MILLIS = 500;
    void pushFarewell(const InternetSenderCommandWSPtr& command);

    void setSquare(CHAR cSquare);
    CHAR getSquare();
    // The least time from the send of a call answered "not ready" to the next
    // call, unless a command not yet tried waits (for tests; 100 ms).
    void setPassMillis(long lMillis) { passMillis.store(lMillis); }
    String getEndpoint() const { return endpoint; }

    static ot::RefPtr<ot::SynchronizedObject> getSync();
    static InternetClientVector::iterator getRegistryBegin();
    static InternetClientVector::iterator getRegistryEnd();
    static INT getRegistrySize();
    static BOOL areAllStopped();
    static void pushOutcomingCommandToAll(const InternetSenderCommandWSPtr& command);

private:
    void registerClient(const ot::RefPtr<AbstractProtocolWrapper>& newWrapper);
    void unregisterClient();
    // Shows a silence of the peer once and clears it with the next answer.
    void trackSilence(BOOL bAnswered);
    // After a "not ready" answer: true when the queue holds a command of a
    // kind (id and square) not answered "not ready" yet (run thread).
    bool hasUntriedCommand();

    String endpoint;
    ot::RefPtr<AbstractProtocolWrapper> wrapper;
    CHAR square = NO_SQUARE;
    InternetSenderCommandWSPtr currentCommand;
    std::atomic<LONG> lastSendTime{-1};
    INT failures = 0;
    // One command of each kind answered "not ready" and queued again (run
    // thread).
    std::vector<InternetSenderCommandWSPtr> retried;
    std::atomic<long> passMillis{IDLE_MILLIS};
    LONG lastVersionWarning = 0;
    // The time of the first unanswered call since the last answer, or -1;
    // and whether the silence has been shown. Client thread only.
    LONG silentSince = -1;
    bool silenceShown = false;
    std::atomic<bool> busy{false};
    std::atomic<LONG> peerInstanceId{-1};
    std::atomic<bool> peerLeft{false};
    // Farewells queued and not tried yet; guarded by farewellMutex.
    std::mutex farewellMutex;
    std::condition_variable farewellSent;
    int farewells = 0;
    std::vector<InternetSenderCommandWSPtr> farewellCommands;
    // Guarded by the sender's lock.
    InternetSenderCommandWSPtr peerEnd;
    void noteServerInstance(LONG lInstanceId);
    void noteWatchAnswer(const InternetSenderCommandWSPtr& answer);
    void noteFarewellTried(const InternetSenderCommandWSPtr& command);
};

} // namespace game
