#pragma once

#include "ot/ManagedObject.h"
#include "ot/RefPtr.h"

#include <atomic>
#include <condition_variable>
#include <deque>
#include <functional>
#include <memory>
#include <mutex>

namespace engines {
class AbstractEngine;
}

namespace game {

// Owns one engine and runs the calls that may block in it (init, move,
// moveBack, the stop and pause flags, release) on two threads of its own: one
// for the calls of the game, one for the flags, which reach the engine while
// it computes. A caller waits only as long as it chooses. An engine that does
// not answer is abandoned: it is kept, with its threads, until the call
// returns, and deleted only after every call queued before the disposal.
class EngineCall : public virtual ot::ManagedObject {
public:
    using Job = std::function<void(engines::AbstractEngine*)>;
    using Condition = std::function<bool()>;

    explicit EngineCall(engines::AbstractEngine* engine);
    ~EngineCall() override;

    // The engine; not to be used once disposed.
    engines::AbstractEngine* getEngine() const { return engine; }

    // Runs job on the call thread and waits for it. When bGiveUp holds (it is
    // looked at on every wake() and every 100 ms) the wait goes on for at most
    // dGraceMs; a job still running then is abandoned and false returned. When
    // dSlowMs passes first, onSlow runs once on the waiting thread. The job's
    // exception is thrown on here. An abandoned engine refuses every later
    // call (false at once).
    bool run(const Job& job, const Condition& bGiveUp, int dGraceMs, int dSlowMs = -1,
             const std::function<void()>& onSlow = nullptr);
    // Queues job on the call thread after what is queued, without waiting.
    void queue(const Job& job);
    // Runs job on the flag thread and waits for it at most dTimeoutMs; false
    // when it did not end by then (it still runs).
    bool runOnFlagThread(const Job& job, int dTimeoutMs);
    // Wakes the callers waiting in run() to look at their condition again.
    void wake();

    // The engine's own flag changes at once; the engine is told on the flag
    // thread, in the order of the calls.
    void setStopped(bool bStopped);
    void setPaused(bool bPaused);

    bool isAbandoned() const { return abandoned.load(); }
    // Whether init has run, so it runs once per engine.
    bool isInitialised() const { return initialised.load(); }
    void setInitialised() { initialised.store(true); }

    // Hands the engine over for deletion on the call thread, after all that
    // was queued before. Returns at once; later calls are refused.
    void dispose();

    // Waits at most dTimeoutMs until the threads of every engine call have
    // ended, those inside an abandoned call only when bAbandonedToo; true
    // when none is left.
    static bool waitForAll(int dTimeoutMs, bool bAbandonedToo = false);
    static int liveThreads();

private:
    struct Outcome;
    // Queues job for the call or the flag thread; false when the engine
    // takes no more calls. The lock is held.
    bool submit(bool bFlags, const Job& job, const std::shared_ptr<Outcome>& outcome);
    void post(std::deque<std::function<void()>>& queue, std::function<void()> task, bool& started, bool bFlags);
    void setFlag(bool bStop, bool bValue);
    // Runs the queue's tasks, without the lock, until it is empty and bDone
    // holds.
    void drain(std::unique_lock<std::mutex>& lock, std::deque<std::function<void()>>& queue,
               const std::function<bool()>& bDone);
    void callLoop();
    void flagLoop();

    // Set once; deleted by the call thread after the disposal.
    engines::AbstractEngine* const engine;
    bool deleted = false;
    std::mutex mutex;
    std::condition_variable workCondition;
    std::condition_variable doneCondition;
    std::deque<std::function<void()>> calls;
    std::deque<std::function<void()>> flags;
    bool callThreadStarted = false;
    bool flagThreadStarted = false;
    bool flagThreadDone = false;
    bool disposing = false;
    std::atomic<bool> abandoned{false};
    std::atomic<bool> initialised{false};
};

} // namespace game
