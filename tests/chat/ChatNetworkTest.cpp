// Chat through the sender queues: what the strip queues on the server and on
// the clients, what it takes from them each frame, and both directions over
// real threads (a client thread with a scripted peer, the server on loopback).

#include "ChatSupport.h"

#include "../net/NetTestSupport.h"

#include "game/net/AbstractProtocolWrapper.h"
#include "game/net/InternetClient.h"
#include "game/net/InternetSenderCommandWS.h"
#include "soap/soapH.h"
#include "utils/utils.h"

#include <netinet/in.h>

#include <memory>
#include <mutex>

using chattest::ChatFixture;
using game::InternetSenderCommandWS;
using game::InternetSenderCommandWSPtr;
using graphics::GraphicChatMessage;

namespace {

// In the poll test this is the square that a queued poll carries, as a poll is not tied to a side.
const char NONE = GraphicChatMessage::NO_SQUARE;

// The peer's side of a client thread's calls: keeps the texts set on it and
// gives out the texts it was told to, one a poll.
class ScriptedPeer : public game::AbstractProtocolWrapper {
public:
    void initialize() override {}
    void release() override {}
    // Answers only the two chat commands. A set stores the text and reports 0 without a reply
    // object; a poll hands over the oldest waiting text. Any other command, and a poll with
    // nothing to give, succeeds with result -3 and a null reply.
    ot::RefPtr<InternetSenderCommandWS> executeCommand(const ot::RefPtr<InternetSenderCommandWS>& command,
                                                       const String&, CHAR cSquare, LONG, INT& dResult, BOOL& bSuccess,
                                                       BOOL& bEndOfStream) override
    {
        // The client's thread runs this while the test's thread reads and fills the two lists, so
        // each access to them takes the lock.
        std::lock_guard<std::mutex> lock(mutex);
        bSuccess = 1;
        bEndOfStream = 0;
        dResult = -3;
        if (command->getCommandId() == game::WS_SET_CHAT_MESSAGE_ID) {
            received.push_back(command->getMessage());
            dResult = 0;
        } else if (command->getCommandId() == game::WS_GET_CHAT_MESSAGE_ID && !toGive.empty()) {
            // The reply repeats the square of the request, which is where the calling side then
            // shows the text.
            ot::RefPtr<InternetSenderCommandWS> reply = new InternetSenderCommandWS(game::WS_GET_CHAT_MESSAGE_ID, cSquare);
            reply->setMessage(toGive.front());
            toGive.erase(toGive.begin());
            dResult = 0;
            return reply;
        }
        return nullptr;
    }
    // Returns a copy made under the lock, so the caller can look through it while the client's
    // thread goes on adding.
    std::vector<std::string> receivedTexts()
    {
        std::lock_guard<std::mutex> lock(mutex);
        return received;
    }
    void give(const std::string& text)
    {
        std::lock_guard<std::mutex> lock(mutex);
        toGive.push_back(text);
    }

private:
    std::mutex mutex;
    std::vector<std::string> received;
    std::vector<std::string> toGive;
};

// Has a server and one client for each side, none of them started by the setup. Commands therefore
// stay in the queues until a test drains them or calls update(), which makes their number exact.
class ChatQueues : public ChatFixture {
protected:
    void SetUp() override
    {
        ChatFixture::SetUp();
        // A skip inside the base setup only returns from that function, so it has to be asked for
        // here before the rest is built.
        if (IsSkipped())
            return;
        server = game::InternetServer::getInstance();
        server->reset();
        peerX = new ScriptedPeer();
        peerO = new ScriptedPeer();
        clientX = new game::InternetClient("127.0.0.1:1", peerX);
        clientX->setSquare('X');
        clientO = new game::InternetClient("127.0.0.1:1", peerO);
        clientO->setSquare('O');
    }
    void TearDown() override
    {
        // The references go first, because the base teardown releases the server singleton.
        clientX = nullptr;
        clientO = nullptr;
        server = nullptr;
        ChatFixture::TearDown();
    }

    // Pops matching commands, oldest first, until the queue returns null. This empties it for that
    // id and square, so the next case in a loop starts from nothing.
    std::vector<InternetSenderCommandWSPtr> drainOutgoing(game::InternetSender& sender, int id, char square)
    {
        std::vector<InternetSenderCommandWSPtr> out;
        while (InternetSenderCommandWSPtr c = sender.popOutgoingCommand(id, square))
            out.push_back(c);
        return out;
    }

    ot::RefPtr<game::InternetServer> server;
    ot::RefPtr<ScriptedPeer> peerX, peerO;
    ot::RefPtr<game::InternetClient> clientX, clientO;
};

struct SendCase {
    const char* typed;
    const char* text;
    // The server's sides are seen from the peer that fetches, so they are the reverse of the typed
    // prefix: "xx" waits for the peer asking as O, "oo" for the one asking as X.
    bool serverX, serverO;    // a text waits on the server for that side
    bool clientX, clientO;    // that client got command 4
};

TEST_F(ChatQueues, SendingQueuesOnTheServerAndOnTheClients)
{
    // Without a prefix a text goes to both sides and both clients. "xxto you" loses its prefix and
    // gives one command on the server for O and one on client X, with nothing for the other two.
    // The empty text is queued like any other.
    const SendCase cases[] = {
        {"hello", "hello", true, true, true, true},
        {"xxto you", "to you", false, true, true, false},
        {"OO back", "back", true, false, false, true},
        {"", "", true, true, true, true},
    };
    for (const SendCase& c : cases) {
        SCOPED_TRACE(c.typed);
        chat->sendMessage(new GraphicChatMessage(c.typed, 0));
        const bool wanted[2] = {c.serverX, c.serverO};
        const char squares[2] = {'X', 'O'};
        for (int i = 0; i < 2; ++i) {
            std::vector<InternetSenderCommandWSPtr> q = drainOutgoing(*server, game::WS_GET_CHAT_MESSAGE_ID, squares[i]);
            // Fatal, since q[0] is read below and does not exist when the queue is empty.
            ASSERT_EQ(q.size(), wanted[i] ? 1u : 0u) << squares[i];
            if (wanted[i]) {
                EXPECT_EQ(q[0]->getMessage(), c.text);
                EXPECT_EQ(q[0]->getSquare(), squares[i]);
                EXPECT_FALSE(q[0]->isResultQueued());
            }
        }
        const bool got[2] = {c.clientX, c.clientO};
        game::InternetClient* clients[2] = {clientX.get(), clientO.get()};
        for (int i = 0; i < 2; ++i) {
            std::vector<InternetSenderCommandWSPtr> q = drainOutgoing(*clients[i], game::WS_SET_CHAT_MESSAGE_ID, -1);
            ASSERT_EQ(q.size(), got[i] ? 1u : 0u) << "client " << squares[i];
            if (got[i]) {
                EXPECT_EQ(q[0]->getMessage(), c.text);
                EXPECT_FALSE(q[0]->isResultQueued());
            }
        }
        // Both squares were drained above, so anything left would be a command under an id or
        // square that the case did not expect.
        EXPECT_EQ(server->getOutgoingCount(), 0);
    }
    // Four texts were sent, but only three can show up after this frame, because the empty one is
    // sent without being kept.
    chat->update();
    EXPECT_EQ(chat->getMessages().size(), 3u) << "the empty text stays out of the history";
}

TEST_F(ChatQueues, TextsNobodyFetchesStayBoundedOnTheServer)
{
    // With no prefix each text waits once for X and once for O, and each side has its own limit.
    // The oldest are dropped: m24 to m39 are the last 16 of the 40.
    for (int i = 0; i < 40; ++i)
        chat->sendMessage(new GraphicChatMessage("m" + std::to_string(i), 0));
    for (char square : {'X', 'O'}) {
        std::vector<InternetSenderCommandWSPtr> q = drainOutgoing(*server, game::WS_GET_CHAT_MESSAGE_ID, square);
        ASSERT_EQ(q.size(), static_cast<size_t>(graphics::GraphicChat::MAX_WAITING_PER_SQUARE));
        EXPECT_EQ(q.front()->getMessage(), "m24");
        EXPECT_EQ(q.back()->getMessage(), "m39");
    }
}

TEST_F(ChatQueues, EachFrameTakesOneTextFromTheServerAndOneFromEachClient)
{
    // The three texts are a plain one, one with a control code inside, and one that is empty once
    // cleaned. They are queued as if the peer playing X had sent them.
    for (const char* text : {"first", "sec\x0bond", "\x01\x02"}) {
        InternetSenderCommandWSPtr c = new InternetSenderCommandWS(game::WS_SET_CHAT_MESSAGE_ID, 'X');
        c->setMessage(text);
        server->pushIncomingCommand(c);
    }
    InternetSenderCommandWSPtr fromClient = new InternetSenderCommandWS(game::WS_GET_CHAT_MESSAGE_ID, 'X');
    // The prefix names O while the command's square is X. The checks below show that the prefix is
    // removed and the command's square wins.
    fromClient->setMessage("ooover here");
    clientX->pushIncomingCommand(fromClient);

    // The server's text is added before the client's, so the client's is the newer and stands at
    // index 0.
    chat->update();
    std::vector<ot::RefPtr<GraphicChatMessage>> h = chat->getMessages();
    ASSERT_EQ(h.size(), 2u);
    // The serving side shows the peer on the other square; the calling side
    // on the square it asked for.
    EXPECT_EQ(h[1]->getText(), "first");
    EXPECT_EQ(h[1]->getSquare(), 'O');
    EXPECT_EQ(h[1]->isReceived(), 1);
    EXPECT_EQ(h[0]->getText(), "over here");
    EXPECT_EQ(h[0]->getSquare(), 'X');
    EXPECT_EQ(h[0]->isReceived(), 1);

    // The second frame takes "second" and the third takes the text of control codes. That one
    // leaves the queue without entering the history, hence three lines and no incoming command.
    chat->update();
    chat->update();
    h = chat->getMessages();
    ASSERT_EQ(h.size(), 3u) << "a text of control codes only is empty and dropped";
    EXPECT_EQ(h[0]->getText(), "second");
    EXPECT_EQ(server->getIncomingCount(), 0);
}

TEST_F(ChatQueues, OnePollWaitsOnEachRunningClient)
{
    chat->update();
    EXPECT_EQ(clientX->getOutgoingCount(), 0) << "no poll while every client is stopped";

    clientX->setStopped(false);  // counts as running; no thread takes the poll
    for (int i = 0; i < 5; ++i)
        chat->update();
    // Five frames ran with nothing taking the poll, yet only one is waiting, so a new poll is not
    // added while the old one is still queued.
    std::vector<InternetSenderCommandWSPtr> polls = drainOutgoing(*clientX, game::WS_GET_CHAT_MESSAGE_ID, -1);
    ASSERT_EQ(polls.size(), 1u);
    EXPECT_TRUE(polls[0]->isResultQueued());
    EXPECT_TRUE(polls[0]->isUnique());
    EXPECT_EQ(polls[0]->getSquare(), NONE);
    // This client is still stopped but has a poll too: one running client is enough for polls to
    // be queued on both.
    EXPECT_EQ(drainOutgoing(*clientO, game::WS_GET_CHAT_MESSAGE_ID, -1).size(), 1u);
    clientX->setStopped(true);
}

TEST_F(ChatQueues, ChatBothWaysThroughAClientThread)
{
    // Leaves X's client as the only one in use, so one sent text means exactly one arrival at a
    // peer.
    clientO = nullptr;
    ASSERT_TRUE(clientX->start());
    peerX->give("xxgreetings from afar");
    chat->sendMessage(new GraphicChatMessage("hello over there", 0));
    // Each try runs a frame, because the poll is queued and its answer shown only by update(). The
    // two history lines are the sent text and the peer's.
    const bool arrived = nettest::waitFor([&] {
        chat->update();
        return chat->getMessages().size() == 2 && peerX->receivedTexts().size() == 1;
    });
    // Stops the thread before the fatal check, as a failed ASSERT leaves the function at once.
    clientX->stop();
    ASSERT_TRUE(arrived);
    EXPECT_EQ(peerX->receivedTexts()[0], "hello over there");
    const auto h = chat->getMessages();
    EXPECT_EQ(h[0]->getText(), "greetings from afar");
    EXPECT_EQ(h[0]->getSquare(), 'X');
    EXPECT_EQ(h[0]->isReceived(), 1);
}

// This copy serves; a peer calls its service on loopback under an instance id
// of its own (the service ignores chat from this very copy).
TEST_F(ChatFixture, ChatBothWaysThroughTheServerOnLoopback)
{
    const int port = nettest::freePort();
    ASSERT_GT(port, 0);
    // Set before start(), so that the server listens on the loopback address only.
    game::InternetServer::setBindAddress(nettest::LOOPBACK);
    ot::RefPtr<game::InternetServer> server = game::InternetServer::getInstance();
    server->setPort(port);
    ASSERT_TRUE(server->start());
    ASSERT_TRUE(nettest::waitForListening(port));
    const std::string endpoint = std::string("http://") + nettest::LOOPBACK + ":" + std::to_string(port);
    const int peerId = static_cast<int>(getInstanceId()) + 1;
    // Chat is served only to the peer holding a side of a network game.
    server->bindPeer('X', INADDR_LOOPBACK, peerId);

    struct soap soap;
    soap_init(&soap);
    soap_set_mode(&soap, SOAP_XML_NOTYPE);

    // A line typed for O waits for the peer asking as X, the same reversal as in the queue tests.
    chat->sendMessage(new GraphicChatMessage("ooyour move", 0));  // for the peer playing X
    ns__GetChatMessageResponse answer;
    // Clears the answer's pointers, so that after a failed call the null checks below stop the
    // test instead of reading garbage.
    soap_default_ns__GetChatMessageResponse(&soap, &answer);
    EXPECT_EQ(soap_call_ns__GetChatMessage(&soap, endpoint.c_str(), "", peerId, 'X', answer), SOAP_OK);
    ASSERT_NE(answer.cMessage, nullptr);
    ASSERT_NE(answer.cMessage->__ptr, nullptr);
    EXPECT_EQ(std::string(reinterpret_cast<const char*>(answer.cMessage->__ptr)), "your move");

    xsd__base64Binary* block = soap_new_xsd__base64Binary(&soap);
    const std::string text = "thanks\x09\x0a I see it";
    block->__ptr = reinterpret_cast<unsigned char*>(soap_strdup(&soap, text.c_str()));
    // Counts the terminating zero, so the block carries a complete C string.
    block->__size = static_cast<int>(text.size() + 1);
    // A start value the service is not expected to return, so that the 0 checked below must have
    // come from the call.
    int result = 99;
    EXPECT_EQ(soap_call_ns__SetChatMessage(&soap, endpoint.c_str(), "", peerId, 'X', block, &result), SOAP_OK);
    EXPECT_EQ(result, 0);
    // Frees what the context allocated, including the block and the answer's text, so neither may
    // be read after this.
    soap_destroy(&soap);
    soap_end(&soap);
    soap_done(&soap);
    server->stop();

    // The server has already stopped, but the received text is still in its incoming queue and
    // this frame takes it.
    chat->update();
    const auto h = chat->getMessages();
    ASSERT_EQ(h.size(), 2u);
    // The tab and newline are dropped, not turned into blanks; the one space left is the one typed
    // after them.
    EXPECT_EQ(h[0]->getText(), "thanks I see it");
    EXPECT_EQ(h[0]->getSquare(), 'O') << "the peer playing X is shown on the other square";
    EXPECT_EQ(h[0]->isReceived(), 1);
    EXPECT_EQ(h[1]->getText(), "your move");
    // The address was set through a static call and not on this server object, so it is put back
    // for the tests that follow.
    game::InternetServer::setBindAddress("");
}

} // namespace
