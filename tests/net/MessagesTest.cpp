// What the network threads tell the user on the message strip, and how
// seldom.

#include <algorithm>
#include <string>
#include <thread>
#include <vector>

#include <gtest/gtest.h>

#include "NetTestSupport.h"
#include "PostedTexts.h"
#include "game/GameConfig.h"
#include "game/GameEngineInfo.h"
#include "game/ResourceBundle.h"
#include "game/net/InternetClient.h"
#include "game/net/InternetServer.h"
#include "game/net/RemoteEngineServer.h"
#include "graphics/faces/Face.h"
#include "soap/soapH.h"

using namespace game;

namespace {

// Counts the messages that the network client and server post for the user, and checks that a
// repeated cause is not reported each time. The fixture loads the English texts, collects what is
// posted, and finds a message again by the start of its text. Client tests replace the protocol
// wrapper with a fake that gives fixed results, so no network is needed; server tests run the real
// server on a loopback port, or push commands straight into its queue. The silence tests move a
// fake clock instead of waiting. The server is a single shared instance, so each test that uses it
// stops and releases it at the end.
class Messages : public ::testing::Test {
protected:
    void SetUp() override
    {
        applicationResourceBundle = new ResourceBundle(std::string(VORLANE_SOURCE_DIR) + "/data/messages", "en");
    }
    void TearDown() override
    {
        applicationResourceBundle = nullptr;
    }
    int posted(const std::string& key)
    {
        const std::string text = ResourceBundle::getMessage(key);
        std::vector<std::string> texts = messages.texts();
        return static_cast<int>(std::count_if(texts.begin(), texts.end(), [&](const std::string& t) {
            // Looks for just the first 20 characters of the message, so a text whose later part
            // has been filled in with values still counts.
            return t.find(text.substr(0, 20)) != std::string::npos;
        }));
    }
    // Holds the texts together with a number for their kind; the fixture makes a new one for each
    // test, so counts start at zero.
    testsupport::PostedTexts messages;
};

// Answers every start with the version refusal.
class RefusingWrapper : public AbstractProtocolWrapper {
public:
    void initialize() override {}
    void release() override {}
    // The call itself succeeds and the refusal is in dResult. The null command means there is
    // nothing for the client to put in its incoming queue.
    InternetSenderCommandWSPtr executeCommand(const InternetSenderCommandWSPtr&, const String&, CHAR, LONG, INT& dResult,
                                              BOOL& bSuccess, BOOL& bEndOfStream) override
    {
        ++calls;
        dResult = -2;
        bSuccess = 1;
        bEndOfStream = 0;
        return InternetSenderCommandWSPtr();
    }
    // Raised on the client's thread and read by the test, hence atomic.
    std::atomic<int> calls{0};
};

} // namespace

// Three refusals in a row on each side must give one message per side: first the client with a
// fake wrapper, then the server with real SOAP calls.
TEST_F(Messages, VersionRefusalsAreShownOnceOnEitherSide)
{
    ot::RefPtr<RefusingWrapper> wrapper = new RefusingWrapper();
    ot::RefPtr<InternetClient> client = new InternetClient("127.0.0.1:1", wrapper);
    client->setSquare('O');
    ASSERT_TRUE(client->start());
    for (int i = 0; i < 3; ++i) {
        client->pushOutcomingCommand(new InternetSenderCommandWS(WS_START_GAME_SYNC_ID));
        // Waits until call number i + 1 has been made before the next start is pushed, so the
        // three starts are handled one by one and the count ends at exactly 3.
        nettest::waitFor([&] { return wrapper->calls.load() > i; });
    }
    client->disable();
    EXPECT_EQ(wrapper->calls.load(), 3);
    EXPECT_EQ(posted("client.wrongclientversion"), 1);
    // A refusal is still an answer from the other side, so the connection is reported as working,
    // once.
    EXPECT_EQ(posted("client.connectionOK"), 1);
    EXPECT_EQ(client->getIncomingCount(), 0);

    InternetServer::lastVersionWarning().store(0);  // no warning yet in this process
    const int port = nettest::freePort();
    InternetServer::setBindAddress(nettest::LOOPBACK);
    ot::RefPtr<InternetServer> server = InternetServer::getInstance();
    server->setPort(port);
    ASSERT_TRUE(server->start());
    ASSERT_TRUE(nettest::waitForListening(port));
    const std::string endpoint = std::string("http://") + nettest::LOOPBACK + ":" + std::to_string(port);
    for (int i = 0; i < 3; ++i) {
        struct soap soap;
        soap_init(&soap);
        api__StartGameSyncResult r;
        soap_default_api__StartGameSyncResult(&soap, &r);
        // The refusal is not a SOAP fault: the call returns SOAP_OK and the -2 comes in the result
        // structure.
        EXPECT_EQ(soap_call_ns__StartGameSync(&soap, endpoint.c_str(), "", 2, 'O', 1, -1, 99, r), SOAP_OK);
        EXPECT_EQ(r.dResult, -2);
        // gSOAP needs this order: first the C++ objects, then the other data of the call, then the
        // context itself. Every round makes a fresh context.
        soap_destroy(&soap);
        soap_end(&soap);
        soap_done(&soap);
    }
    EXPECT_EQ(posted("server.wrongclientversion"), 1);
    EXPECT_EQ(server->getIncomingCount(), 0);  // a refused version reaches no queue
    server->stop();
    server->reset();
    InternetServer::releaseInstance();
}

// A port that another program holds: the server says which, as a failure,
// and its thread ends.
TEST_F(Messages, APortInUseIsToldWithItsNumber)
{
    // Keeps the port bound and listening until the end of the test, so the server cannot get it.
    nettest::HeldPort held;
    const int port = held.port();
    ASSERT_GT(port, 0);
    InternetServer::setBindAddress(nettest::LOOPBACK);
    ot::RefPtr<InternetServer> server = InternetServer::getInstance();
    server->setPort(port);
    // The start succeeds even though the port is taken, because binding fails later on the
    // server's own thread; the wait below is for that thread to give up.
    EXPECT_TRUE(server->start());
    EXPECT_TRUE(nettest::waitFor([&] { return server->isStopped() != 0; }));
    // A post matches when both its text, with the port number filled in, and its kind are equal;
    // the 1 marks a failure.
    const testsupport::PostedTexts::Post told{format(ResourceBundle::getMessage("server.bindingfailed"), port), 1};
    const std::vector<testsupport::PostedTexts::Post> posts = messages.posts();
    EXPECT_EQ(std::count(posts.begin(), posts.end(), told), 1) << told.first;
    server->stop();
    InternetServer::releaseInstance();
}

// Both copies' local players on one side: the serving side says so once per
// ten seconds, however often the peer asks, and waits until stopped.
TEST_F(Messages, TheSameSideOnBothCopiesIsReportedOnce)
{
    ot::RefPtr<GameEngineInfo> local = new GameEngineInfo(0, 0, "LOCAL O", "", ot::RefPtr<graphics::Face>());
    // Registered so that the engine can find the local player by its id; taken out again at the
    // end because the catalogue outlives the test.
    GameConfig::addGameEngineInfo(local);
    const int port = nettest::freePort();
    InternetServer::setBindAddress(nettest::LOOPBACK);
    ot::RefPtr<InternetServer> server = InternetServer::getInstance();
    server->setPort(port);
    ASSERT_TRUE(server->start());
    {
        engines::RemoteEngineServer engine(1, server);
        std::thread peer([&] {
            // Eight requests 150 ms apart take about 1.2 seconds, well within the ten seconds in
            // which the message may appear once.
            for (int i = 0; i < 8; ++i) {
                InternetSenderCommandWSPtr start = new InternetSenderCommandWS(WS_START_GAME_SYNC_ID, 'X');
                start->setUnique(1);
                server->pushIncomingCommand(start);
                std::this_thread::sleep_for(std::chrono::milliseconds(150));
            }
            // beforeGame below does not return on its own while the sides clash; this stop ends
            // its wait, and the id stays -1.
            engine.setStopped(true);
        });
        INT type = -1;
        LONG id = -1;
        engine.beforeGame(local->getUniqueId(), 'O', &type, &id);
        // The thread refers to the engine, so it must be finished before the engine's block ends.
        peer.join();
        EXPECT_EQ(id, -1);
    }
    EXPECT_EQ(posted("game.opponentsamesquare"), 1);
    server->stop();
    server->reset();
    InternetServer::releaseInstance();
    GameConfig::removeGameEngineInfo(local->getUniqueId());
}

// The server notices a silent peer only by the time since its last request.
TEST_F(Messages, ASilentPeerIsReportedAfterTwentySecondsAndTheNextRequestAgain)
{
    // Set before the server starts, so that the time of its first request is already taken from
    // the fake clock.
    win32::setFakeTime(100000);
    const int port = nettest::freePort();
    InternetServer::setBindAddress(nettest::LOOPBACK);
    ot::RefPtr<InternetServer> server = InternetServer::getInstance();
    server->setPort(port);
    ASSERT_TRUE(server->start());
    // The bare connect made by this helper is the sole traffic in the test and is enough for the
    // server to count a peer as present.
    ASSERT_TRUE(nettest::waitForListening(port));
    EXPECT_TRUE(nettest::waitFor([&] { return server->isConnected() != 0; }));
    EXPECT_EQ(posted("server.connectionOK"), 1);
    // The served request notes its time only when it is done: move the clock
    // on until the silence has been seen.
    EXPECT_TRUE(nettest::waitFor([&] {
        if (server->isConnected() == 0)
            return true;
        win32::advanceFakeTime(InternetServer::CONNECTION_SILENCE_MILLIS + 1);
        return false;
    }));
    // The flag drops before the message is posted.
    EXPECT_TRUE(nettest::waitFor([&] { return posted("server.connectionNOK") == 1; }));
    // Called for its connect, not its result: one new connection ends the silence. The counts are
    // totals, so the second "connection OK" makes 2 while the silence message stays at 1.
    nettest::waitForListening(port);
    EXPECT_TRUE(nettest::waitFor([&] { return server->isConnected() != 0; }));
    EXPECT_EQ(posted("server.connectionOK"), 2);
    EXPECT_EQ(posted("server.connectionNOK"), 1);
    server->stop();
    InternetServer::releaseInstance();
    win32::resetTime();
}

namespace {

// Answers as a peer that is there, or as one stopped dead: every call ends
// by its time-out.
class SilentWrapper : public AbstractProtocolWrapper {
public:
    void initialize() override {}
    void release() override {}
    // Returns no command in either state. The flag decides whether the call counts as completed or
    // as failed with the end of the stream, and the short sleep keeps the client's loop from
    // spinning.
    InternetSenderCommandWSPtr executeCommand(const InternetSenderCommandWSPtr&, const String&, CHAR, LONG, INT& dResult,
                                              BOOL& bSuccess, BOOL& bEndOfStream) override
    {
        const bool there = answering.load();
        dResult = -3;
        bSuccess = there ? 1 : 0;
        bEndOfStream = there ? 0 : 1;
        std::this_thread::sleep_for(std::chrono::milliseconds(10));
        return nullptr;
    }
    // Switched by the test while the client's thread is calling, hence atomic.
    std::atomic<bool> answering{true};
};

} // namespace

// Time-outs are no answer: after the silence limit the opponent is shown as
// not answering, once, and the next answer shows the connection again.
TEST_F(Messages, APeerThatStopsAnsweringIsShownAndItsReturnToo)
{
    win32::setFakeTime(100000);
    ot::RefPtr<SilentWrapper> wrapper = new SilentWrapper();
    ot::RefPtr<InternetClient> client = new InternetClient("127.0.0.1:1", wrapper);
    client->setSquare('O');
    InternetSenderCommandWSPtr ask = new InternetSenderCommandWS(WS_GET_SERVER_MOVE_ID);
    // No other request is pushed in this test, so the later steps depend on the client repeating
    // this one while it gets no move.
    client->pushOutcomingCommand(ask);
    ASSERT_TRUE(client->start());
    EXPECT_TRUE(nettest::waitFor([&] { return client->isConnected() != 0; }));
    wrapper->answering.store(false);
    EXPECT_TRUE(nettest::waitFor([&] {
        if (posted("client.noanswer") > 0)
            return true;
        // Goes in quarter steps, so four polls add one full silence limit and the client's thread
        // can run between them. The loop stops moving the clock once the message is there.
        win32::advanceFakeTime(InternetClient::SILENCE_MILLIS / 4);
        return false;
    }));
    EXPECT_FALSE(client->isConnected());
    // Two more limits pass on the fake clock, and 200 ms of real time leave room for up to twenty
    // further calls of 10 ms; none of them may repeat the message.
    win32::advanceFakeTime(InternetClient::SILENCE_MILLIS * 2);
    std::this_thread::sleep_for(std::chrono::milliseconds(200));
    EXPECT_EQ(posted("client.noanswer"), 1);
    EXPECT_EQ(posted("client.connectionOK"), 1);
    wrapper->answering.store(true);
    EXPECT_TRUE(nettest::waitFor([&] { return client->isConnected() != 0; }));
    // A total again: one from the first contact and one from the return.
    EXPECT_EQ(posted("client.connectionOK"), 2);
    client->disable();
    win32::resetTime();
}
