/*
 * Exercises the start, stop, restart, priority and release of a Threadable with a small Worker
 * whose loop the tests control. A test sets the worker's options, calls start(), waits for the
 * running flag, checks, and calls stop(). Results pass between the threads through atomics, or
 * through plain fields written before such a flag is set. The log lines of game.Threadable show
 * which way stop() went.
 */
#include <gtest/gtest.h>

#include <pthread.h>
#include <sys/resource.h>
#include <sys/syscall.h>
#include <unistd.h>

#include <atomic>
#include <functional>
#include <string>

#include "LogCapture.h"
#include "WaitFor.h"
#include "game/Threadable.h"
#include "ot/Thread.h"

using ot::RefPtr;

namespace {

// Loops until stopped, or once when asked to end by itself.
class Worker : public game::Threadable {
public:
    void run() override
    {
        char name[32] = {0};
        pthread_getname_np(pthread_self(), name, sizeof name);
        threadName = name;
        // Linux keeps the nice value per thread, so asking with the thread id gives the value of
        // this thread and not that of the main one.
        nice = getpriority(PRIO_PROCESS, static_cast<id_t>(syscall(SYS_gettid)));
        ++runs;
        // Set after threadName and nice are written. Both are plain fields, and a test that has
        // seen this atomic flag as true may read them.
        running = true;
        while (!isStopped() && !endByItself)
            ot::Thread::sleep(1);
        // Held until the stopping thread has found this one alive (bounded).
        if (holdUntil)
            testutil::waitFor(holdUntil);
        running = false;
    }
    void setStopped(bool bStopped) override
    {
        // Counts requests to stop only, so that calls which clear the flag do not disturb the
        // number.
        if (bStopped)
            ++stopRequests;
        Threadable::setStopped(bStopped);
    }
    const char* getName() override { return "Worker"; }

    std::atomic<int> runs{0};
    std::atomic<int> stopRequests{0};
    std::atomic<bool> running{false};
    std::atomic<bool> endByItself{false};
    std::string threadName;
    int nice = -100;
    // Set it before start(), because run() reads it without a lock.
    std::function<bool()> holdUntil;
};

// Gives up after 10000 sleeps without reporting it; the checks that follow in the test have to
// notice.
void waitUntil(const std::atomic<bool>& flag, bool value)
{
    for (int i = 0; i < 10000 && flag != value; ++i)
        ot::Thread::sleep(1);
}

} // namespace

TEST(Threadable, StartsOnceRunsUnderItsNameAndStops)
{
    RefPtr<Worker> worker = new Worker();
    LogCapture log("game.Threadable");
    // Without this hold the worker could end before stop() looks at it, and stop() would report a
    // thread that is already dead. The function refers to log, so the worker must have ended
    // before log goes out of scope.
    worker->holdUntil = [&log] { return log.contains(log4cpp::Priority::DEBUG, "Threadable Thread is active, killing"); };
    EXPECT_TRUE(worker->isStopped());
    EXPECT_FALSE(worker->isPaused());
    EXPECT_EQ(5, worker->getPriority());
    EXPECT_TRUE(worker->getThread().isNull());

    ASSERT_TRUE(worker->start());
    // This extra reference keeps the thread object available after stop() has cleared the worker's
    // own.
    RefPtr<ot::Thread> first = worker->getThread();
    ASSERT_FALSE(first.isNull());
    waitUntil(worker->running, true);
    EXPECT_TRUE(worker->start()) << "a running worker stays as it is";
    EXPECT_EQ(first, worker->getThread());

    worker->stop();
    EXPECT_EQ(1, worker->runs);
    // The system thread carries this fixed name, not the "Worker" that getName() returns.
    EXPECT_EQ("Threadable", worker->threadName);
    EXPECT_TRUE(worker->isStopped());
    EXPECT_TRUE(worker->getThread().isNull());
    EXPECT_FALSE(first->isAlive());
    EXPECT_EQ(1, worker->stopRequests) << "stop goes through the overridable setStopped";
    EXPECT_TRUE(log.contains(log4cpp::Priority::DEBUG, "Threadable Thread is active, killing"));
    EXPECT_TRUE(log.contains(log4cpp::Priority::DEBUG, "Threadable Thread is death"));
}

TEST(Threadable, StopWithoutAThreadSaysNothingAboutIt)
{
    RefPtr<Worker> worker = new Worker();
    LogCapture log("game.Threadable");
    worker->stop();
    EXPECT_TRUE(worker->isStopped());
    EXPECT_TRUE(worker->getThread().isNull());
    for (const std::string& line : log.lines())
        EXPECT_EQ(std::string::npos, line.find("Threadable Thread")) << line;
}

TEST(Threadable, RestartRunsTheLoopOnANewThread)
{
    RefPtr<Worker> worker = new Worker();
    ASSERT_TRUE(worker->start());
    RefPtr<ot::Thread> first = worker->getThread();
    worker->stop();
    ASSERT_TRUE(worker->start());
    // Since first still holds the old thread, its address cannot be reused, and different pointers
    // do mean different threads.
    EXPECT_NE(first, worker->getThread());
    waitUntil(worker->running, true);
    worker->stop();
    EXPECT_EQ(2, worker->runs);
}

TEST(Threadable, LoopThatEndsByItselfKeepsItsThreadUntilStop)
{
    RefPtr<Worker> worker = new Worker();
    worker->endByItself = true;
    ASSERT_TRUE(worker->start());
    RefPtr<ot::Thread> thread = worker->getThread();
    thread->join();
    // The end of run() does not set the stopped flag, so the worker still counts as started.
    EXPECT_FALSE(worker->isStopped());
    // Returns true although no loop is running; a new run needs stop() first, and runs stays at 1.
    EXPECT_TRUE(worker->start());
    EXPECT_EQ(thread, worker->getThread()) << "no second thread before stop";
    LogCapture log("game.Threadable");
    worker->stop();
    EXPECT_TRUE(log.contains(log4cpp::Priority::DEBUG, "Threadable Thread is already death"));
    EXPECT_EQ(1, worker->runs);
}

TEST(Threadable, PriorityBeforeAndDuringTheRun)
{
    RefPtr<Worker> worker = new Worker();
    worker->setPriority(4);
    ASSERT_TRUE(worker->start());
    // The nice value is valid only after run() has stored it, so wait for the flag before reading
    // it.
    waitUntil(worker->running, true);
    EXPECT_EQ(4, worker->getThread()->getPriority());
    EXPECT_GT(worker->nice, 0) << "below normal reaches the running thread";
    worker->setPriority(6);
    EXPECT_EQ(6, worker->getThread()->getPriority());
    EXPECT_EQ(6, worker->getPriority());
    worker->stop();
}

TEST(Threadable, IllegalPriorityIsRefusedBeforeTheStart)
{
    RefPtr<Worker> worker = new Worker();
    LogCapture log("game.Threadable");
    // 0 and 11 lie just outside the accepted range from 1 to 10; the priority has to stay at its
    // initial 5.
    for (int bad : {0, 11, -5})
        worker->setPriority(bad);
    EXPECT_EQ(5, worker->getPriority());
    EXPECT_TRUE(log.contains(log4cpp::Priority::ERROR, "Error in Threadable::setPriority(INT dPriority), illegal priority value: 11"));
    ASSERT_TRUE(worker->start());
    EXPECT_EQ(5, worker->getThread()->getPriority());
    worker->stop();
}

TEST(Threadable, WorkerWithoutACountedOwnerIsNotStarted)
{
    // No RefPtr holds this object, so a thread could not keep it alive beyond the end of the
    // scope.
    Worker onTheStack;
    LogCapture log("game.Threadable");
    EXPECT_FALSE(onTheStack.start());
    EXPECT_TRUE(onTheStack.isStopped());
    EXPECT_TRUE(onTheStack.getThread().isNull());
    EXPECT_TRUE(log.contains(log4cpp::Priority::ERROR, "Error in Threadable::start()"));
}

TEST(Threadable, PauseFlag)
{
    RefPtr<Worker> worker = new Worker();
    worker->setPaused(true);
    EXPECT_TRUE(worker->isPaused());
    worker->setPaused(false);
    EXPECT_FALSE(worker->isPaused());
    EXPECT_STREQ("Worker", worker->getName());
}

TEST(Threadable, WorkerReleasedWhileRunningLivesUntilStopped)
{
    RefPtr<ot::Thread> thread;
    {
        RefPtr<Worker> worker = new Worker();
        ASSERT_TRUE(worker->start());
        thread = worker->getThread();
        waitUntil(worker->running, true);
        // Asks the loop to end but does not wait. The worker's last outside reference goes at the
        // brace below while run() may still use its members, so the running thread must hold a
        // reference itself.
        worker->setStopped(true);
    }
    thread->join();
    EXPECT_FALSE(thread->isAlive());
}
