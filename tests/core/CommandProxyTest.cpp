/*
 * Tests the command queue, its reference-counted variant and the listener registry. Commands are
 * added from one or more threads and run later by executeCommands(), which takes the commands
 * waiting at that moment as one batch and runs them in the order added. The test commands wrap
 * lambdas that write to local variables of the test, so what ran, and in which order, can be read
 * afterwards. Listeners enter a process-wide list on construction and leave it on destruction.
 */
#include <gtest/gtest.h>

#include <atomic>
#include <functional>
#include <mutex>
#include <string>
#include <thread>
#include <vector>

#include "LogCapture.h"
#include "game/Command.h"
#include "game/CommandProxy.h"
#include "game/CommandProxyManaged.h"
#include "game/Listener.h"
#include "ot/Thread.h"

using game::Command;
using game::CommandProxy;
using ot::RefPtr;

namespace {

// Lets a test give the body of a command as a lambda. Those lambdas often capture locals by
// reference, so the locals must still exist when the queue runs.
class FnCommand : public Command {
public:
    FnCommand(int type, std::function<void()> fn) : Command(type), fn(std::move(fn)) {}
    void execute() override { fn(); }

private:
    std::function<void()> fn;
};

// The new object goes straight into a counted reference, so no caller has to delete it.
RefPtr<Command> command(int type, std::function<void()> fn)
{
    return new FnCommand(type, std::move(fn));
}

} // namespace

TEST(Command, TypeDefaultsToMinusOne)
{
    // FnCommand always passes a type, so a separate class is needed to reach the default
    // constructor.
    class Plain : public Command {
    public:
        Plain() = default;
        void execute() override {}
    };
    RefPtr<Command> plain = new Plain();
    EXPECT_EQ(-1, plain->getType());
    EXPECT_EQ(7, command(7, [] {})->getType());
}

TEST(CommandProxy, RunsInOrderOnceAndEmpties)
{
    CommandProxy proxy;
    proxy.executeCommands(); // empty: nothing happens
    std::string order;
    // The letter is captured by value because the loop variable is gone when the command runs;
    // order is captured by reference to collect the results.
    for (char c : std::string("ABC"))
        proxy.addCommand(command(c, [&order, c] { order += c; }));
    EXPECT_EQ(3, proxy.getCommandsCount());
    proxy.executeCommands();
    EXPECT_EQ("ABC", order);
    EXPECT_EQ(0, proxy.getCommandsCount());
    proxy.executeCommands();
    EXPECT_EQ("ABC", order);
}

TEST(CommandProxy, ClearDropsWithoutRunning)
{
    CommandProxy proxy;
    bool ran = false;
    proxy.addCommand(command(1, [&] { ran = true; }));
    proxy.clearCommands();
    // Running after the clear shows that the command is really gone, not just left out of the
    // count.
    proxy.executeCommands();
    EXPECT_FALSE(ran);
}

// A command that throws must not block the queue for good.
TEST(CommandProxy, ThrowingCommandIsLoggedDroppedAndTheRestRun)
{
    LogCapture log("game.CommandProxy");
    CommandProxy proxy;
    std::string order;
    proxy.addCommand(command(1, [&] { order += "1"; }));
    // Commands 2, 3 and 4 throw a CException, a C string and an int, which are logged in three
    // different ways. The type number in each message tells which command failed.
    proxy.addCommand(command(2, [] { throw utils::CException("Cmd::execute()", "broken", "bad"); }));
    proxy.addCommand(command(3, [] { throw "text"; }));
    proxy.addCommand(command(4, [] { throw 42; }));
    proxy.addCommand(command(5, [&] { order += "5"; }));
    // An empty reference may be queued too; it is passed over and must not stop the batch.
    proxy.addCommand(RefPtr<Command>());
    proxy.executeCommands();
    EXPECT_EQ("15", order);
    EXPECT_EQ(0, proxy.getCommandsCount());
    EXPECT_TRUE(log.contains(log4cpp::Priority::ERROR, "CException in CommandProxy::executeCommands(), command type: 2, reason: "
                             "CException type: Cmd::execute(), method: broken, reason: bad "));
    EXPECT_TRUE(log.contains("StringException in CommandProxy::executeCommands(), command type: 3, string: text"));
    EXPECT_TRUE(log.contains("Caught unknown exception in CommandProxy::executeCommands(), command type: 4"));
    proxy.executeCommands();
    EXPECT_EQ("15", order) << "nothing is retried";
}

TEST(CommandProxy, CommandsQueuedDuringABatchRunNextTime)
{
    CommandProxy proxy;
    std::string order;
    proxy.addCommand(command(1, [&] {
        order += "1";
        proxy.addCommand(command(2, [&] { order += "2"; }));
    }));
    // Only "1" appears, since the command added meanwhile is not part of the running batch. A
    // command that queues itself again therefore cannot keep one call going for ever.
    proxy.executeCommands();
    EXPECT_EQ("1", order);
    proxy.executeCommands();
    EXPECT_EQ("12", order);
}

TEST(CommandProxy, ClearFromARunningCommandDropsTheRestOfTheBatch)
{
    CommandProxy proxy;
    std::string order;
    // Command 2 already belongs to the running batch here, so clearing has to reach that batch as
    // well as the queue. The second run below shows that it was dropped and not merely put off.
    proxy.addCommand(command(1, [&] {
        order += "1";
        proxy.clearCommands();
    }));
    proxy.addCommand(command(2, [&] { order += "2"; }));
    proxy.executeCommands();
    proxy.executeCommands();
    EXPECT_EQ("1", order);
}

// A worker holds its own lock while it queues; the main thread runs a command
// that needs that lock. Running the batch outside the queue's lock keeps the
// two from waiting on each other for ever.
TEST(CommandProxy, WorkerHoldingALockWhileQueueingDoesNotDeadlock)
{
    CommandProxy proxy;
    std::mutex workerLock;
    std::atomic<bool> commandStarted{false};
    std::atomic<bool> workerHoldsLock{false};
    std::atomic<bool> done{false};
    // The two flags force the dangerous overlap: the command is running before the worker takes
    // its lock, and the command asks for that lock only once the worker has it.
    proxy.addCommand(command(1, [&] {
        commandStarted = true;
        while (!workerHoldsLock)
            ot::Thread::sleep(1);
        std::lock_guard<std::mutex> lock(workerLock); // waits until the worker has queued
    }));
    std::thread worker([&] {
        while (!commandStarted)
            ot::Thread::sleep(1);
        std::lock_guard<std::mutex> lock(workerLock);
        workerHoldsLock = true;
        proxy.addCommand(command(2, [&] { done = true; }));
    });
    proxy.executeCommands();
    worker.join();
    // The worker queues its command while the first batch is running, so it takes a second run.
    // Joining first makes sure that it has been added.
    proxy.executeCommands();
    EXPECT_TRUE(done);
}

TEST(CommandProxy, ConcurrentProducersLoseNothing)
{
    CommandProxy proxy;
    std::atomic<int> ran{0};
    std::vector<std::thread> producers;
    // Four threads add 500 commands each, 2000 in all, while the consumer empties the queue again
    // and again.
    for (int t = 0; t < 4; ++t)
        producers.emplace_back([&] {
            for (int i = 0; i < 500; ++i)
                proxy.addCommand(command(i, [&] { ++ran; }));
        });
    std::atomic<bool> producing{true};
    std::thread consumer([&] {
        while (producing)
            proxy.executeCommands();
    });
    for (std::thread& p : producers)
        p.join();
    producing = false;
    consumer.join();
    // The consumer may see the flag and stop before taking the last commands. With both sides
    // joined, this run picks up whatever is left.
    proxy.executeCommands();
    EXPECT_EQ(2000, ran);
}

TEST(CommandProxyManaged, HeldByACountedReference)
{
    RefPtr<game::CommandProxyManaged> proxy = new game::CommandProxyManaged();
    bool ran = false;
    proxy->addCommand(command(1, [&] { ran = true; }));
    // The proxy must also convert to a reference to the common base class.
    RefPtr<ot::ManagedObject> asManaged = proxy;
    proxy->executeCommands();
    EXPECT_TRUE(ran);
}

namespace {

// Writes its name into a list shared by the listeners of a test, so the list shows the order of
// the calls.
class CountingListener : public game::Listener {
public:
    explicit CountingListener(std::vector<std::string>& calls, std::string name) : calls(calls), name(name) {}
    void notify() override { calls.push_back(name); }

private:
    std::vector<std::string>& calls;
    std::string name;
};

} // namespace

TEST(Listener, NotifiesLiveListenersInCreationOrder)
{
    // Other code in the process may have registered listeners already, so sizes are compared with
    // this starting value, not with zero.
    const size_t before = game::Listener::getListenerVector().size();
    game::Listener::notifyAll(); // none of ours: nothing happens
    std::vector<std::string> calls;
    LogCapture log("game.Listener");
    {
        CountingListener a(calls, "a");
        // Created with new so that it can be destroyed before "a" and "c", leaving a gap in the
        // middle of the list.
        auto* b = new CountingListener(calls, "b");
        CountingListener c(calls, "c");
        EXPECT_EQ(before + 3, game::Listener::getListenerVector().size());
        EXPECT_TRUE(log.contains(log4cpp::Priority::DEBUG, format("Constructing Listener, listenerVector size:%d", before + 3)));
        game::Listener::notifyAll();
        EXPECT_EQ((std::vector<std::string>{"a", "b", "c"}), calls);
        delete b;
        EXPECT_TRUE(log.contains(log4cpp::Priority::DEBUG, format("Destroying Listener, listenerVector size:%d", before + 2)));
        // Emptied so that the second round is judged by itself.
        calls.clear();
        game::Listener::notifyAll();
        EXPECT_EQ((std::vector<std::string>{"a", "c"}), calls);
    }
    EXPECT_EQ(before, game::Listener::getListenerVector().size());
}
