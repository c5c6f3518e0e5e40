#pragma once

#include <atomic>
#include <condition_variable>
#include <mutex>
#include <string>
#include <thread>

#include "ot/RefPtr.h"
#include "ot/Runnable.h"

namespace ot {

// A platform thread running a Runnable, which it keeps alive until its run()
// returns. Priorities use the scale 1 (lowest) to 10 (highest), 5 normal; they
// are applied to the running thread as far as the system allows (lower than
// normal always, higher only with the privilege for it).
class Thread : public Runnable {
public:
    static constexpr int MIN_PRIORITY = 1;
    static constexpr int NORM_PRIORITY = 5;
    static constexpr int MAX_PRIORITY = 10;

    Thread(const RefPtr<Runnable>& target, const std::string& name);
    explicit Thread(const std::string& name);
    ~Thread() override;

    Thread(const Thread&) = delete;
    Thread& operator=(const Thread&) = delete;

    // Runs the target; a subclass without a target overrides it.
    void run() override;

    // Starts the thread once; a second start throws ot::Exception.
    void start();
    bool isAlive() const { return alive.load(std::memory_order_acquire); }
    // Waits without a time limit for the end of run(). Returns at once when
    // the thread never started; throws ot::Exception when called on the thread
    // itself, which would wait forever.
    void join();
    // Waits at most milliseconds for the end of run() and then joins; false
    // when it still runs. True at once when the thread never started.
    bool join(long milliseconds);
    bool isCurrentThread() const;

    // 1 to 10; any other value throws IllegalArgumentException and changes
    // nothing.
    void setPriority(int priority);
    int getPriority() const { return priority.load(std::memory_order_acquire); }
    std::string getName() const { return name; }

    static void sleep(long milliseconds);

private:
    void body();
    void applyPriority();

    RefPtr<Runnable> target;
    std::mutex targetMutex;
    const std::string name;
    std::atomic<int> priority{NORM_PRIORITY};
    std::atomic<bool> started{false};
    std::atomic<bool> alive{false};
    std::atomic<long> tid{0};
    std::mutex joinMutex;
    // Signalled when the body ends.
    std::mutex endMutex;
    std::condition_variable endCondition;
    bool ended = false;
    std::thread thread;
};

} // namespace ot
