/*
 * Runs real threads through start, both forms of join, naming, priority and the release of the
 * body and the thread object. Apart from one test with its own body, the tests share a gated one:
 * it records what its thread sees, raises a flag, then sleeps in a loop until the test releases
 * it. The usual order is therefore start, wait for the flag, look at the live thread, release,
 * join. A global count of living bodies shows when the last reference to one has gone.
 */
#include <gtest/gtest.h>

#include <pthread.h>
#include <sys/resource.h>
#include <sys/syscall.h>
#include <unistd.h>

#include <atomic>
#include <string>
#include <thread>

#include "ot/Exception.h"
#include "ot/IllegalArgumentException.h"
#include "ot/RefPtr.h"
#include "ot/Thread.h"

using ot::RefPtr;

namespace {

// Atomic because the last reference to a body may go on the thread under test. The tests that
// expect 0 need the earlier tests to have let go of their bodies.
std::atomic<int> livingBodies{0};

// Waits until released by the test, recording what the thread saw.
class Body : public ot::Runnable {
public:
    Body() { ++livingBodies; }
    ~Body() override { --livingBodies; }
    void run() override
    {
        char name[32] = {0};
        pthread_getname_np(pthread_self(), name, sizeof name);
        threadName = name;
        // Linux keeps the nice value per thread, so the kernel's thread id is asked for; the
        // process id would give the main thread's value.
        nice = getpriority(PRIO_PROCESS, static_cast<id_t>(syscall(SYS_gettid)));
        // Set after threadName and nice, which are plain fields: a test that has seen this atomic
        // flag may read both.
        running = true;
        while (!release)
            ot::Thread::sleep(1);
        // Null except in the self-join test, so elsewhere run() ends as soon as it is released.
        if (self)
            try {
                self->join();
            } catch (const ot::Exception&) {
                selfJoinThrew = true;
            }
    }

    std::atomic<bool> running{false};
    std::atomic<bool> release{false};
    std::atomic<bool> selfJoinThrew{false};
    RefPtr<ot::Thread> self;
    std::string threadName;
    // Outside the nice range of -20 to 19, so a value that was never recorded cannot pass for a
    // real one.
    int nice = -100;
};

// Gives up after 10000 sleeps without reporting it; the expectations after the call then have to
// fail.
void waitFor(const std::atomic<bool>& flag)
{
    for (int i = 0; i < 10000 && !flag; ++i)
        ot::Thread::sleep(1);
}

} // namespace

TEST(Thread, RunsTheBodyUnderItsNameAndJoins)
{
    RefPtr<Body> body = new Body();
    RefPtr<ot::Thread> thread = new ot::Thread(body, "Threadable");
    EXPECT_FALSE(thread->isAlive());
    thread->join(); // never started: returns at once
    thread->start();
    // The body cannot have ended yet, since release is still unset, so this second start meets a
    // thread in use.
    EXPECT_THROW(thread->start(), ot::Exception);
    waitFor(body->running);
    EXPECT_TRUE(thread->isAlive());
    body->release = true;
    thread->join();
    EXPECT_FALSE(thread->isAlive());
    EXPECT_EQ("Threadable", body->threadName);
}

// The bounded join gives up while the body runs and returns once it ended,
// woken by the end rather than by its bound.
TEST(Thread, ABoundedJoinWaitsForTheEndOnlyAsLongAsAsked)
{
    RefPtr<Body> body = new Body();
    RefPtr<ot::Thread> thread = new ot::Thread(body, "Threadable");
    EXPECT_TRUE(thread->join(0)); // never started
    thread->start();
    waitFor(body->running);
    EXPECT_FALSE(thread->join(0));
    EXPECT_FALSE(thread->join(20));
    EXPECT_TRUE(thread->isAlive());
    std::atomic<bool> joined{false};
    // The bound is far longer than the body needs once released, so a true result means that the
    // end was noticed, whether the waiter was already inside the join or only about to enter it.
    std::thread waiter([&] { joined = thread->join(60000); });
    body->release = true;
    waiter.join();
    EXPECT_TRUE(joined);
    EXPECT_FALSE(thread->isAlive());
    EXPECT_TRUE(thread->join(0));
}

TEST(Thread, ABoundedJoinOnTheThreadItselfThrows)
{
    struct SelfJoin : ot::Runnable {
        RefPtr<ot::Thread> self;
        std::atomic<bool> threw{false};
        void run() override
        {
            try {
                self->join(10);
            } catch (const ot::Exception&) {
                threw = true;
            }
        }
    };
    RefPtr<SelfJoin> body = new SelfJoin();
    RefPtr<ot::Thread> thread = new ot::Thread(body, "Threadable");
    // Set before start, because the new thread reads this plain field. The body then holds the
    // thread that was given the body, a cycle that the last line of the test breaks.
    body->self = thread;
    thread->start();
    EXPECT_TRUE(thread->join(60000));
    EXPECT_TRUE(body->threw);
    body->self = nullptr;
}

TEST(Thread, PriorityIsValidatedAndApplied)
{
    RefPtr<Body> body = new Body();
    RefPtr<ot::Thread> thread = new ot::Thread(body, "Threadable");
    for (int bad : {0, 11, -1})
        EXPECT_THROW(thread->setPriority(bad), ot::IllegalArgumentException) << bad;
    try {
        thread->setPriority(42);
    } catch (const ot::IllegalArgumentException& e) {
        EXPECT_EQ("illegal priority value", e.getDescription());
    }
    // None of the four refused calls may have touched the stored priority.
    EXPECT_EQ(ot::Thread::NORM_PRIORITY, thread->getPriority());
    thread->setPriority(4);
    thread->start();
    waitFor(body->running);
    body->release = true;
    thread->join();
    EXPECT_EQ(4, thread->getPriority());
    // A higher nice value means a lower priority. Raising it needs no privilege, so this direction
    // can be tested under an ordinary account.
    EXPECT_GT(body->nice, 0) << "a priority below normal lowers the thread";
}

TEST(Thread, KeepsItsBodyAliveUntilTheBodyEnds)
{
    RefPtr<ot::Thread> thread;
    {
        RefPtr<Body> body = new Body();
        thread = new ot::Thread(body, "Threadable");
        thread->start();
        waitFor(body->running);
        body->release = true;
    }
    thread->join();
    // Read while the test still holds the thread object, so the body must go when the thread ends
    // and not only when the thread object is destroyed.
    EXPECT_EQ(0, livingBodies) << "the body is released once run() returns";
}

TEST(Thread, JoiningItselfThrowsInsteadOfHanging)
{
    RefPtr<Body> body = new Body();
    RefPtr<ot::Thread> thread = new ot::Thread(body, "Threadable");
    body->self = thread;
    thread->start();
    body->release = true;
    thread->join();
    EXPECT_TRUE(body->selfJoinThrew);
    // Breaks the cycle between body and thread; otherwise the two could keep each other alive and
    // upset the body count of later tests.
    body->self.reset();
}

// With no reference left there is nothing to join, so the end is found by polling the body count.
TEST(Thread, LastReferenceMayGoOnTheThreadItself)
{
    {
        RefPtr<Body> body = new Body();
        RefPtr<ot::Thread> thread = new ot::Thread(body, "Threadable");
        thread->start();
        waitFor(body->running);
        body->release = true;
    }
    // Nobody holds the thread now; it deletes itself when it ends.
    for (int i = 0; i < 10000 && livingBodies > 0; ++i)
        ot::Thread::sleep(1);
    EXPECT_EQ(0, livingBodies);
}
