/*
 * Runs an engine's blocking calls on up to two detached threads, started when first needed, which
 * take tasks from the queues calls and flags. A caller puts a task in through submit, then waits
 * on doneCondition for the shared Outcome; drain on the thread side waits on workCondition. One
 * mutex guards queues, outcomes and the disposing state, and is released while a job runs. After
 * dispose the flag thread ends first, then the call thread empties its queue and deletes the
 * engine. Process-wide counters let waitForAll wait for these threads, which nobody joins.
 */
#include "game/EngineCall.h"

#include "engines/AbstractEngine.h"
#include "utils/utils.h"

#include <log4cpp/Category.hh>

#include <chrono>
#include <cstdlib>
#include <exception>
#include <memory>
#include <thread>

namespace game {

namespace {

log4cpp::Category& logger() { return getCategory("game.EngineCall"); }

// Allocated once and not deleted, so a detached thread that ends during process exit still finds
// the mutex; the same holds for the condition below.
std::mutex& liveMutex()
{
    static auto* m = new std::mutex();
    return *m;
}

std::condition_variable& liveCondition()
{
    static auto* c = new std::condition_variable();
    return *c;
}

// Threads of engine calls, and how many of them are inside a call that was
// abandoned: those may never end.
int live = 0;
int abandonedLive = 0;

// Called by the starter before the thread exists, so waitForAll cannot see a zero count between
// the creation and the thread's first step.
void threadBegins()
{
    static std::once_flag atExit;
    // Engines being released finish before the statics of the process (and
    // of the libraries it loaded) go; later than this a release would meet
    // them gone.
    std::call_once(atExit, [] { std::atexit([] { EngineCall::waitForAll(5000); }); });
    std::lock_guard<std::mutex> lock(liveMutex());
    ++live;
}

// Also undoes threadBegins when the thread could not be created.
void threadEnds(bool bAbandoned = false)
{
    std::lock_guard<std::mutex> lock(liveMutex());
    --live;
    if (bAbandoned)
        --abandonedLive;
    liveCondition().notify_all();
}

// Raising the count can end a wait by itself: with one live thread, abandonedLive going from 0 to
// 1 makes the two equal, which is what waitForAll looks for by default.
void threadAbandoned()
{
    std::lock_guard<std::mutex> lock(liveMutex());
    ++abandonedLive;
    liveCondition().notify_all();
}

} // namespace

// What a caller waits for.
struct EngineCall::Outcome {
    bool done = false;
    std::exception_ptr error;
};

EngineCall::EngineCall(engines::AbstractEngine* anEngine) : engine(anEngine) {}

EngineCall::~EngineCall()
{
    // Only an engine that no thread deleted is still here: no thread of this
    // object runs any more, so it goes now.
    if (!deleted)
        delete engine;
}

// The mutex is held by the caller. The first task for a queue starts its thread, and bFlags
// chooses the loop that thread runs.
void EngineCall::post(std::deque<std::function<void()>>& queue, std::function<void()> task, bool& started, bool bFlags)
{
    queue.push_back(std::move(task));
    workCondition.notify_all();
    if (started)
        return;
    started = true;
    // The thread holds its own reference, so this object outlives the last outside one for as long
    // as the loop runs.
    ot::RefPtr<EngineCall> self(this);
    threadBegins();
    try {
        std::thread([self, bFlags] {
            if (bFlags)
                self->flagLoop();
            else
                self->callLoop();
        }).detach();
    } catch (...) {
        // Without a thread the task would stay queued unseen. It is still the last entry, as the
        // lock was held throughout, so pop_back removes exactly this one.
        threadEnds();
        started = false;
        queue.pop_back();
        throw;
    }
}

// The lock is held on entry and on return. Waiting tasks come before bDone, so what was queued
// before the disposal still runs.
void EngineCall::drain(std::unique_lock<std::mutex>& lock, std::deque<std::function<void()>>& queue,
                       const std::function<bool()>& bDone)
{
    for (;;) {
        workCondition.wait(lock, [&] { return !queue.empty() || bDone(); });
        if (queue.empty())
            return;
        std::function<void()> task = std::move(queue.front());
        queue.pop_front();
        lock.unlock();
        task();
        lock.lock();
    }
}

void EngineCall::callLoop()
{
    std::unique_lock<std::mutex> lock(mutex);
    // The engine goes after the last call and after the flag thread.
    drain(lock, calls, [this] { return disposing && flagThreadDone; });
    // Set before the delete and under the lock, so the destructor does not delete the engine a
    // second time, even if the delete throws.
    deleted = true;
    const bool wasAbandoned = abandoned.load();
    lock.unlock();
    try {
        delete engine;
    } catch (...) {
        logger().error("Caught unknown exception in EngineCall::callLoop(), while deleting the engine");
    }
    // Counted down only after the delete, so waitForAll covers the engine's release too.
    threadEnds(wasAbandoned);
}

void EngineCall::flagLoop()
{
    std::unique_lock<std::mutex> lock(mutex);
    drain(lock, flags, [this] { return disposing; });
    // Lets callLoop go on to the delete; from here on no flag task can touch the engine.
    flagThreadDone = true;
    workCondition.notify_all();
    lock.unlock();
    threadEnds();
}

// Three stages: poll until the job is done or bGiveUp holds, wait out the grace time, then
// abandon.
bool EngineCall::run(const Job& job, const Condition& bGiveUp, int dGraceMs, int dSlowMs,
                     const std::function<void()>& onSlow)
{
    if (abandoned.load())
        return false;
    auto outcome = std::make_shared<Outcome>();
    std::unique_lock<std::mutex> lock(mutex);
    if (!submit(false, job, outcome))
        return false;
    engines::AbstractEngine* target = engine;
    const auto begin = std::chrono::steady_clock::now();
    bool slowSeen = dSlowMs < 0 || !onSlow;
    while (!outcome->done) {
        // Both callbacks run without the lock: they may call back into this object, and the mutex
        // is not recursive.
        lock.unlock();
        const bool giveUp = bGiveUp && bGiveUp();
        lock.lock();
        // The job may have ended while the lock was free, and its notification would then have
        // gone unheard.
        if (giveUp || outcome->done)
            break;
        auto wait = std::chrono::milliseconds(100);
        if (!slowSeen) {
            auto slowAt = begin + std::chrono::milliseconds(dSlowMs);
            auto now = std::chrono::steady_clock::now();
            if (now >= slowAt) {
                slowSeen = true;
                lock.unlock();
                onSlow();
                lock.lock();
                continue;
            }
            // With dSlowMs 250 the waits are 100, 100 and 50 + 1 ms. The extra millisecond makes
            // up for the truncation, which could otherwise give a wait of 0.
            wait = std::min<std::chrono::milliseconds>(
                wait,
                std::chrono::duration_cast<std::chrono::milliseconds>(slowAt - now) + std::chrono::milliseconds(1));
        }
        doneCondition.wait_for(lock, wait);
    }
    if (!outcome->done)
        doneCondition.wait_for(lock, std::chrono::milliseconds(dGraceMs), [&] { return outcome->done; });
    // The job sets done under this same lock, so it either counts as finished here or is
    // abandoned, not both.
    if (!outcome->done) {
        // Decided under the lock the call thread ends under.
        abandoned.store(true);
        threadAbandoned();
        logger().error(format("Error in EngineCall::run(..), the engine %s did not answer within %d ms of the stop; "
                              "it is abandoned",
                              target->getType(), dGraceMs));
        return false;
    }
    // Taken out under the lock, so the exception ends on this thread only.
    std::exception_ptr error = std::move(outcome->error);
    outcome->error = nullptr;
    lock.unlock();
    if (error)
        std::rethrow_exception(error);
    return true;
}

// Nobody waits for this job, so its exception is only logged. After a disposal or an abandonment
// the job is silently dropped.
void EngineCall::queue(const Job& job)
{
    std::lock_guard<std::mutex> lock(mutex);
    if (disposing || abandoned.load())
        return;
    engines::AbstractEngine* target = engine;
    post(
        calls,
        [job, target] {
            try {
                job(target);
            } catch (...) {
                logger().error("Caught unknown exception in EngineCall::queue(..)");
            }
        },
        callThreadStarted, false);
}

// True means that the job ended, not that it succeeded: an exception is logged and still gives
// true. A timeout does not abandon the engine.
bool EngineCall::runOnFlagThread(const Job& job, int dTimeoutMs)
{
    auto outcome = std::make_shared<Outcome>();
    std::unique_lock<std::mutex> lock(mutex);
    if (!submit(true, job, outcome))
        return false;
    if (!doneCondition.wait_for(lock, std::chrono::milliseconds(dTimeoutMs), [&] { return outcome->done; }))
        return false;
    std::exception_ptr error = std::move(outcome->error);
    outcome->error = nullptr;
    lock.unlock();
    if (error)
        logger().error("Caught unknown exception in EngineCall::runOnFlagThread(..)");
    return true;
}

bool EngineCall::submit(bool bFlags, const Job& job, const std::shared_ptr<Outcome>& outcome)
{
    if (disposing)
        return false;
    engines::AbstractEngine* target = engine;
    // The task holds a share of the outcome, so a job that ends after its caller left still has a
    // place to write its result.
    post(
        bFlags ? flags : calls,
        [this, job, outcome, target] {
            std::exception_ptr error;
            try {
                job(target);
            } catch (...) {
                error = std::current_exception();
            }
            std::lock_guard<std::mutex> done(mutex);
            // Moved, so no reference to the exception stays on this thread.
            outcome->error = std::move(error);
            outcome->done = true;
            doneCondition.notify_all();
        },
        bFlags ? flagThreadStarted : callThreadStarted, bFlags);
    return true;
}

void EngineCall::wake()
{
    // A wake that falls between the look at bGiveUp and the wait is not remembered; the 100 ms
    // limit in run() covers it.
    std::lock_guard<std::mutex> lock(mutex);
    doneCondition.notify_all();
}

void EngineCall::setStopped(bool bStopped) { setFlag(true, bStopped); }

void EngineCall::setPaused(bool bPaused) { setFlag(false, bPaused); }

// The qualified calls bypass virtual dispatch, so an engine's own override runs only on the flag
// thread.
void EngineCall::setFlag(bool bStop, bool bValue)
{
    std::lock_guard<std::mutex> lock(mutex);
    if (disposing)
        return;
    // The flag itself at once, so a waiting caller and the engine's next
    // check see it; the engine's own handling on the flag thread.
    if (bStop)
        engine->AbstractEngine::setStopped(bValue);
    else
        engine->AbstractEngine::setPaused(bValue);
    engines::AbstractEngine* target = engine;
    post(
        flags,
        [target, bStop, bValue] {
            if (bStop)
                target->setStopped(bValue);
            else
                target->setPaused(bValue);
        },
        flagThreadStarted, true);
    doneCondition.notify_all();
}

void EngineCall::dispose()
{
    std::lock_guard<std::mutex> lock(mutex);
    if (disposing)
        return;
    disposing = true;
    // No flag thread can start after disposing is set, so callLoop would otherwise wait for one
    // without end.
    if (!flagThreadStarted)
        flagThreadDone = true;
    if (!callThreadStarted) {
        // The engine is deleted on a thread of its own, as after calls.
        callThreadStarted = true;
        ot::RefPtr<EngineCall> self(this);
        threadBegins();
        try {
            std::thread([self] { self->callLoop(); }).detach();
        } catch (...) {
            threadEnds();
            logger().error("Error in EngineCall::dispose(), no thread for the engine's release");
            // The engine is then deleted by the destructor, when the last reference goes.
            callThreadStarted = false;
        }
    }
    workCondition.notify_all();
    doneCondition.notify_all();
}

// With three live threads, one of them abandoned, the default wait ends when one is left, and the
// result is still false.
bool EngineCall::waitForAll(int dTimeoutMs, bool bAbandonedToo)
{
    std::unique_lock<std::mutex> lock(liveMutex());
    liveCondition().wait_for(lock, std::chrono::milliseconds(dTimeoutMs),
                             [bAbandonedToo] { return live == (bAbandonedToo ? 0 : abandonedLive); });
    return live == 0;
}

int EngineCall::liveThreads()
{
    std::lock_guard<std::mutex> lock(liveMutex());
    return live;
}

} // namespace game
