#include "ot/Thread.h"

#include <pthread.h>
#include <sys/resource.h>
#include <sys/syscall.h>
#include <unistd.h>

#include <algorithm>
#include <chrono>
#include <cstdio>

#include "ot/IllegalArgumentException.h"

namespace ot {

namespace {

// Nice values for the scale 1..10. Raising a thread above normal needs a
// privilege the program does not ask for, so 6 to 10 stay normal; the order
// that matters (below-normal workers under normal ones) is kept.
int niceOf(int priority)
{
    static const int table[11] = {0, 19, 15, 10, 5, 0, 0, 0, 0, 0, 0};
    return table[priority];
}

} // namespace

Thread::Thread(const RefPtr<Runnable>& target, const std::string& name) : target(target), name(name) {}

Thread::Thread(const std::string& name) : name(name) {}

Thread::~Thread()
{
    if (thread.joinable()) {
        // The last reference may go on the thread itself, at the end of its
        // body; it cannot join itself.
        if (thread.get_id() == std::this_thread::get_id())
            thread.detach();
        else
            thread.join();
    }
}

void Thread::run()
{
    RefPtr<Runnable> body;
    {
        std::lock_guard<std::mutex> lock(targetMutex);
        body = target;
    }
    if (body)
        body->run();
}

void Thread::start()
{
    bool expected = false;
    if (!started.compare_exchange_strong(expected, true))
        throw Exception("thread already started");
    alive.store(true, std::memory_order_release);
    RefPtr<Thread> self(this);
    std::lock_guard<std::mutex> lock(joinMutex);
    try {
        thread = std::thread([self]() { self->body(); });
    } catch (...) {
        alive.store(false, std::memory_order_release);
        {
            std::lock_guard<std::mutex> ending(endMutex);
            ended = true;
        }
        throw Exception("the thread could not be created");
    }
}

void Thread::body()
{
    tid.store(static_cast<long>(syscall(SYS_gettid)), std::memory_order_release);
    pthread_setname_np(pthread_self(), name.substr(0, 15).c_str());
    applyPriority();
    try {
        run();
    } catch (...) {
        std::fputs("Uncaught exception ended a thread\n", stderr);
    }
    // Drop the runnable now: it may hold this thread, and the pair would keep
    // each other alive.
    {
        std::lock_guard<std::mutex> lock(targetMutex);
        target.reset();
    }
    alive.store(false, std::memory_order_release);
    std::lock_guard<std::mutex> lock(endMutex);
    ended = true;
    endCondition.notify_all();
}

void Thread::join()
{
    if (!started.load(std::memory_order_acquire))
        return;
    if (isCurrentThread())
        throw Exception("a thread cannot wait for itself");
    std::lock_guard<std::mutex> lock(joinMutex);
    if (thread.joinable())
        thread.join();
}

bool Thread::join(long milliseconds)
{
    if (!started.load(std::memory_order_acquire))
        return true;
    if (isCurrentThread())
        throw Exception("a thread cannot wait for itself");
    {
        std::unique_lock<std::mutex> lock(endMutex);
        if (!endCondition.wait_for(lock, std::chrono::milliseconds(std::max(0L, milliseconds)),
                                   [this] { return ended; }))
            return false;
    }
    // Only the return from the body is left to wait for.
    join();
    return true;
}

bool Thread::isCurrentThread() const
{
    const long own = tid.load(std::memory_order_acquire);
    return own != 0 && own == static_cast<long>(syscall(SYS_gettid));
}

void Thread::setPriority(int value)
{
    if (value < MIN_PRIORITY || value > MAX_PRIORITY)
        throw IllegalArgumentException("illegal priority value");
    priority.store(value, std::memory_order_release);
    if (isAlive())
        applyPriority();
}

void Thread::applyPriority()
{
    const long id = tid.load(std::memory_order_acquire);
    if (id != 0)
        setpriority(PRIO_PROCESS, static_cast<id_t>(id), niceOf(getPriority()));
}

void Thread::sleep(long milliseconds)
{
    if (milliseconds > 0)
        std::this_thread::sleep_for(std::chrono::milliseconds(milliseconds));
}

} // namespace ot
