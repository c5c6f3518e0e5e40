// The client thread against a scripted wrapper: what it calls, retries and
// reports, without a network.

#include <chrono>
#include <deque>
#include <functional>
#include <mutex>
#include <thread>
#include <vector>

#include <gtest/gtest.h>

#include "game/net/InternetClient.h"
#include "win32/win32.h"
#include "NetTestSupport.h"

using namespace game;

namespace {

// Answers the calls from a script; once the script is used up every call is
// answered as the last entry says.
class ScriptedWrapper : public AbstractProtocolWrapper {
public:
    struct Answer {
        INT dResult;
        BOOL bSuccess;
        bool reply;
    };
    explicit ScriptedWrapper(std::vector<Answer> answers) : script(answers.begin(), answers.end()) {}

    void initialize() override {}
    void release() override {}
    InternetSenderCommandWSPtr executeCommand(const InternetSenderCommandWSPtr& command, const String&, CHAR, LONG,
                                              INT& dResult, BOOL& bSuccess, BOOL& bEndOfStream) override
    {
        std::function<void()> hook;
        std::function<void()> everyCallHook;
        Answer a{-3, 0, false};
        {
            std::lock_guard<std::mutex> lock(mutex);
            calls.push_back(command->getCommandId());
            a = script.front();
            if (script.size() > 1)
                script.pop_front();
            hook = onCall;
            onCall = nullptr;
            everyCallHook = onEveryCall;
        }
        if (everyCallHook)
            everyCallHook();
        if (hook)
            hook();
        dResult = a.dResult;
        bSuccess = a.bSuccess;
        bEndOfStream = 0;
        return a.reply ? InternetSenderCommandWSPtr(new InternetSenderCommandWS(command->getCommandId()))
                       : InternetSenderCommandWSPtr();
    }
    std::vector<INT> getCalls()
    {
        std::lock_guard<std::mutex> lock(mutex);
        return calls;
    }
    void setOnCall(std::function<void()> f)
    {
        std::lock_guard<std::mutex> lock(mutex);
        onCall = std::move(f);
    }
    // Runs at the start of every call, on the client thread.
    void setOnEveryCall(std::function<void()> f)
    {
        std::lock_guard<std::mutex> lock(mutex);
        onEveryCall = std::move(f);
    }

private:
    std::mutex mutex;
    std::deque<Answer> script;
    std::vector<INT> calls;
    std::function<void()> onCall;
    std::function<void()> onEveryCall;
};

} // namespace

TEST(ClientThread, WithoutItsSideACommandIsDroppedUncalled)
{
    ot::RefPtr<ScriptedWrapper> wrapper = new ScriptedWrapper({{0, 1, true}});
    ot::RefPtr<InternetClient> client = new InternetClient("127.0.0.1:1", wrapper);
    ASSERT_TRUE(client->start());
    client->pushOutcomingCommand(new InternetSenderCommandWS(WS_GET_CHAT_MESSAGE_ID));
    EXPECT_TRUE(nettest::waitFor([&] { return client->getOutgoingCount() == 0; }));
    client->disable();
    EXPECT_TRUE(wrapper->getCalls().empty());
    EXPECT_EQ(client->getIncomingCount(), 0);
}

TEST(ClientThread, RetriesUntilTheCallGoesThroughAndTracksTheConnection)
{
    // Success, then ten failures of the next command, then success again.
    std::vector<ScriptedWrapper::Answer> script = {{0, 1, true}};
    for (int i = 0; i < 10; ++i)
        script.push_back({-3, 0, false});
    script.push_back({0, 1, true});
    ot::RefPtr<ScriptedWrapper> wrapper = new ScriptedWrapper(script);
    ot::RefPtr<InternetClient> client = new InternetClient("127.0.0.1:1", wrapper);
    // What the client says of its connection as each call begins, seen by the
    // client thread itself, so no short state is missed by polling.
    std::mutex seenMutex;
    std::vector<bool> connectedAtCall;
    wrapper->setOnEveryCall([&] {
        std::lock_guard<std::mutex> lock(seenMutex);
        connectedAtCall.push_back(client->isConnected() != 0);
    });
    client->setSquare('O');
    client->pushOutcomingCommand(new InternetSenderCommandWS(WS_GET_SERVER_MOVE_ID));
    ASSERT_TRUE(client->start());
    EXPECT_TRUE(nettest::waitFor([&] { return client->getIncomingCount() == 1; }));
    EXPECT_TRUE(client->isConnected());
    client->pushOutcomingCommand(new InternetSenderCommandWS(WS_GET_SERVER_GAME_ENGINE_INFO_ID));
    EXPECT_TRUE(nettest::waitFor([&] { return client->getIncomingCount() == 2; }));
    EXPECT_TRUE(client->isConnected());
    client->disable();
    EXPECT_EQ(wrapper->getCalls().size(), 12u);
    // Not yet connected; connected through nine failures; lost after the tenth.
    std::vector<bool> expected(12, true);
    expected.front() = false;
    expected.back() = false;
    std::lock_guard<std::mutex> lock(seenMutex);
    EXPECT_EQ(connectedAtCall, expected);
}

TEST(ClientThread, NotReadyGoesBackBehindWhatWasQueuedMeanwhile)
{
    ot::RefPtr<ScriptedWrapper> wrapper = new ScriptedWrapper({{-3, 1, false}, {0, 1, false}});
    ot::RefPtr<InternetClient> client = new InternetClient("127.0.0.1:1", wrapper);
    client->setSquare('X');
    client->pushOutcomingCommand(new InternetSenderCommandWS(WS_GET_SERVER_MOVE_ID));
    wrapper->setOnCall([&] { client->pushOutcomingCommand(new InternetSenderCommandWS(WS_GET_CHAT_MESSAGE_ID)); });
    ASSERT_TRUE(client->start());
    EXPECT_TRUE(nettest::waitFor([&] { return wrapper->getCalls().size() >= 3; }));
    client->disable();
    std::vector<INT> calls = wrapper->getCalls();
    ASSERT_GE(calls.size(), 3u);
    EXPECT_EQ(calls[0], WS_GET_SERVER_MOVE_ID);
    EXPECT_EQ(calls[1], WS_GET_CHAT_MESSAGE_ID);
    EXPECT_EQ(calls[2], WS_GET_SERVER_MOVE_ID);
    EXPECT_EQ(client->getIncomingCount(), 0);
}

TEST(ClientThread, RegistryReachesClientsBySideAndForgetsDisabledOnes)
{
    ot::RefPtr<InternetClient> x = new InternetClient("127.0.0.1:1", new ScriptedWrapper({{-3, 0, false}}));
    ot::RefPtr<InternetClient> o = new InternetClient("127.0.0.1:1", new ScriptedWrapper({{-3, 0, false}}));
    x->setSquare('X');
    o->setSquare('O');
    EXPECT_EQ(InternetClient::getRegistrySize(), 2);
    InternetClient::pushOutcomingCommandToAll(new InternetSenderCommandWS(WS_SET_CHAT_MESSAGE_ID));
    InternetClient::pushOutcomingCommandToAll(new InternetSenderCommandWS(WS_SET_CHAT_MESSAGE_ID, 'X'));
    EXPECT_EQ(x->getOutgoingCount(), 2);
    EXPECT_EQ(o->getOutgoingCount(), 1);
    EXPECT_TRUE(InternetClient::areAllStopped());
    ASSERT_TRUE(x->start());
    EXPECT_FALSE(InternetClient::areAllStopped());
    x->disable();
    EXPECT_EQ(InternetClient::getRegistrySize(), 1);
    EXPECT_TRUE(InternetClient::areAllStopped());
}

TEST(ClientThread, APollAnsweredNotReadyWaitsBeforeItIsAskedAgain)
{
    ot::RefPtr<ScriptedWrapper> wrapper = new ScriptedWrapper({{-3, 1, false}});
    ot::RefPtr<InternetClient> client = new InternetClient("127.0.0.1:1", wrapper);
    client->setSquare('O');
    client->pushOutcomingCommand(new InternetSenderCommandWS(WS_GET_SERVER_MOVE_ID));
    const auto start = std::chrono::steady_clock::now();
    ASSERT_TRUE(client->start());
    EXPECT_TRUE(nettest::waitFor([&] { return wrapper->getCalls().size() >= 4; }));
    const auto spent = std::chrono::steady_clock::now() - start;
    client->disable();
    // Three waits of 100 ms lie between the first and the fourth call.
    EXPECT_GE(std::chrono::duration_cast<std::chrono::milliseconds>(spent).count(), 290);
}

// With a pass of a minute, the next call comes at once only when the pass
// need not wait: a command not tried yet waits behind the poll, or the poll's
// call itself took the whole pass (a peer that held it for its answer).
TEST(ClientThread, ThePassAfterANotReadyAnswerWaitsOnlyWhenItMust)
{
    struct Case {
        const char* name;
        std::vector<INT> queued;
        bool longCall;
        INT next;
    };
    for (const Case& c : {Case{"an untried command", {WS_GET_SERVER_MOVE_ID, WS_SET_CLIENT_MOVE_ID}, false,
                               WS_SET_CLIENT_MOVE_ID},
                          Case{"a call as long as the pass", {WS_GET_SERVER_MOVE_ID}, true, WS_GET_SERVER_MOVE_ID}}) {
        SCOPED_TRACE(c.name);
        ot::RefPtr<ScriptedWrapper> wrapper = new ScriptedWrapper({{-3, 1, false}});
        ot::RefPtr<InternetClient> client = new InternetClient("127.0.0.1:1", wrapper);
        client->setPassMillis(60000);
        client->setSquare('O');
        for (INT id : c.queued)
            client->pushOutcomingCommand(new InternetSenderCommandWS(id));
        if (c.longCall)
            wrapper->setOnCall([&] { client->setLastSendTime(static_cast<LONG>(timeGetTime()) - 60000); });
        ASSERT_TRUE(client->start());
        EXPECT_TRUE(nettest::waitFor([&] { return wrapper->getCalls().size() >= 2; }));
        client->disable();
        std::vector<INT> calls = wrapper->getCalls();
        calls.resize(2, -1);
        EXPECT_EQ(calls[1], c.next);
    }
}

// The chat strip pushes a fresh copy of its poll while the poll is in
// flight; that copy waits its pass like the poll itself.
TEST(ClientThread, AFreshCopyOfAPollAnsweredNotReadyWaitsItsPass)
{
    ot::RefPtr<ScriptedWrapper> wrapper = new ScriptedWrapper({{-3, 1, false}});
    ot::RefPtr<InternetClient> client = new InternetClient("127.0.0.1:1", wrapper);
    client->setPassMillis(60000);
    client->setSquare('O');
    auto poll = [] {
        InternetSenderCommandWSPtr c = new InternetSenderCommandWS(WS_GET_CHAT_MESSAGE_ID);
        c->setUnique(1);
        return c;
    };
    client->pushOutcomingCommand(poll());
    wrapper->setOnCall([&] { client->pushOutcomingCommand(poll()); });
    ASSERT_TRUE(client->start());
    EXPECT_TRUE(nettest::waitFor([&] { return client->getWaitCount() == 1; }));
    EXPECT_EQ(wrapper->getCalls().size(), 1u);
    EXPECT_EQ(client->getOutgoingCount(), 1);
    client->disable();
}

TEST(ClientThread, APushEndsTheWaitOfTheQueue)
{
    ot::RefPtr<InternetSender> sender = new InternetSender();
    const uint64_t seen = sender->getOutgoingPushes();
    std::thread pusher([&] {
        std::this_thread::sleep_for(std::chrono::milliseconds(20));
        sender->pushOutcomingCommand(new InternetSenderCommandWS(WS_GET_CHAT_MESSAGE_ID));
    });
    const auto start = std::chrono::steady_clock::now();
    EXPECT_TRUE(sender->waitForOutgoing(seen, 60000));
    pusher.join();
    EXPECT_LT(std::chrono::steady_clock::now() - start, std::chrono::seconds(30));
    // A push before the wait is not slept through; an idle wait ends by time.
    EXPECT_TRUE(sender->waitForOutgoing(seen, 60000));
    EXPECT_FALSE(sender->waitForIncoming(sender->getIncomingPushes(), 10));
}
