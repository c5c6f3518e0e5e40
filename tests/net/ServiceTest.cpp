// The service operations of this copy's server, called over loopback through
// the generated client calls and through the client wrapper.

#include <arpa/inet.h>
#include <netinet/in.h>
#include <sys/socket.h>
#include <unistd.h>

#include <cstring>
#include <fstream>
#include <string>

#include <gtest/gtest.h>

#include "LogCapture.h"
#include "NetTestSupport.h"
#include "TestProxy.h"
#include "game/GameConfig.h"
#include "game/GameEngineInfo.h"
#include "game/net/AnimationInfoInternet.h"
#include "game/net/GameEngineInfoInternet.h"
#include "game/net/InternetServer.h"
#include "game/net/WSClientgSoapWrapper.h"
#include "game/net/utilsNet.h"
#include "graphics/faces/Face.h"
#include "graphics/faces/FlicAnimationInfo.h"
#include "soap/soapH.h"

using namespace game;

namespace {

// Runs one real server for the whole suite and talks to it over a loopback socket, while the tests
// look straight into its queues to see what a call left there or to offer an answer. The server
// outlives the single tests, so SetUp() has to bring its queues, game and bound peers back to a
// known state; the soap context is made anew for each test.
class Service : public ::testing::Test {
protected:
    // The address and port have to be set before the start. The server listens from a thread of
    // its own, so the wait keeps the first call from coming before the port is open.
    static void SetUpTestSuite()
    {
        port = nettest::freePort();
        InternetServer::setBindAddress(nettest::LOOPBACK);
        server = InternetServer::getInstance();
        server->setPort(port);
        server->start();
        nettest::waitForListening(port);
    }
    // The server is stopped first, and the suite's own reference is dropped before the instance is
    // released, so no static pointer is left holding it.
    static void TearDownTestSuite()
    {
        server->stop();
        server = nullptr;
        InternetServer::releaseInstance();
    }
    void SetUp() override
    {
        // A server that an earlier test brought down would make each later call fail for a
        // misleading reason, so the test ends here instead.
        ASSERT_FALSE(server->isStopped());
        // This empties the queues but keeps the game id, which is therefore set on its own next.
        server->reset();
        server->setGameId(55);
        // This test plays the peer that started game 55 on side O.
        server->unbindPeers();
        // 999 is the instance id that startGame() sends, so calls from this test match the peer
        // bound here.
        server->bindPeer('O', INADDR_LOOPBACK, 999);
        soap_init(&soap);
        // Leaves the xsi:type attributes out of what the client calls send.
        soap_set_mode(&soap, SOAP_XML_NOTYPE);
        endpoint = std::string("http://") + nettest::LOOPBACK + ":" + std::to_string(port);
    }
    void TearDown() override
    {
        soap_destroy(&soap);
        soap_end(&soap);
        soap_done(&soap);
    }
    // Text and block are allocated in the soap context and stay valid until TearDown(). The size
    // counts the NUL that soap_strdup() puts at the end.
    xsd__base64Binary* block(const std::string& text)
    {
        xsd__base64Binary* b = soap_new_xsd__base64Binary(&soap);
        b->__ptr = reinterpret_cast<unsigned char*>(soap_strdup(&soap, text.c_str()));
        b->__size = static_cast<int>(text.size() + 1);
        return b;
    }
    // Asks for a game of type 2 as the peer with instance id 999. The EXPECT covers just the
    // transport; whether the server agreed is in the dResult of the returned value.
    api__StartGameSyncResult startGame(int version, char square, int gameId)
    {
        api__StartGameSyncResult r;
        soap_default_api__StartGameSyncResult(&soap, &r);
        EXPECT_EQ(soap_call_ns__StartGameSync(&soap, endpoint.c_str(), "", version, square, 2, gameId, 999, r),
                  SOAP_OK);
        return r;
    }
    int setMove(int gameId, char square, int position, unsigned int duration)
    {
        // 99 is not an answer the tests expect, so a result that was never filled in cannot pass
        // for 0 or -3.
        int result = 99;
        EXPECT_EQ(soap_call_ns__SetClientMove(&soap, endpoint.c_str(), "", gameId, block(std::string(361, 'N')), square,
                                              position, duration, &result),
                  SOAP_OK);
        return result;
    }
    // A raw HTTP request; the whole answer.
    static std::string post(const std::string& body)
    {
        int fd = ::socket(AF_INET, SOCK_STREAM, 0);
        sockaddr_in address{};
        address.sin_family = AF_INET;
        address.sin_port = htons(static_cast<uint16_t>(port));
        inet_pton(AF_INET, nettest::LOOPBACK, &address.sin_addr);
        std::string answer;
        if (::connect(fd, reinterpret_cast<sockaddr*>(&address), sizeof(address)) == 0) {
            // With "Connection: close" the server ends the connection after its answer, and that
            // is what finishes the reading loop below.
            std::string request = "POST / HTTP/1.1\r\nHost: 127.0.0.1\r\nContent-Type: text/xml; charset=utf-8\r\n"
                                  "SOAPAction: \"\"\r\nConnection: close\r\nContent-Length: " +
                                  std::to_string(body.size()) + "\r\n\r\n" + body;
            // A failed connection or a partial send leaves the answer empty, which looks the same
            // to the caller as a server that closed without a word.
            if (::send(fd, request.data(), request.size(), 0) == static_cast<ssize_t>(request.size())) {
                char buffer[4096];
                ssize_t n;
                // Zero means the peer has closed and a negative value is an error; both end the
                // answer with what has arrived so far.
                while ((n = ::recv(fd, buffer, sizeof(buffer), 0)) > 0)
                    answer.append(buffer, static_cast<size_t>(n));
            }
        }
        ::close(fd);
        return answer;
    }
    // Wraps content without checking it, so it may be malformed. The prefix "other" is bound to a
    // second namespace for calls that carry a known name in the wrong one.
    static std::string envelope(const std::string& content)
    {
        return "<?xml version=\"1.0\"?><SOAP-ENV:Envelope "
               "xmlns:SOAP-ENV=\"http://schemas.xmlsoap.org/soap/envelope/\" xmlns:ns=\"urn:vorlane\" "
               "xmlns:other=\"urn:other\"><SOAP-ENV:Body>" +
               content + "</SOAP-ENV:Body></SOAP-ENV:Envelope>";
    }

    // Static because the suite's setup and teardown, which run outside any single test, share it
    // with the tests.
    static int port;
    static ot::RefPtr<InternetServer> server;
    struct soap soap;
    std::string endpoint;
};

int Service::port = -1;
ot::RefPtr<InternetServer> Service::server;

} // namespace

TEST_F(Service, GameStartChecksTheVersionAndAnswersOnlyOnceTheServingSideHas)
{
    // SetUp() has bound side 'O', but this test is about how a side becomes bound, so it begins
    // with both open.
    server->unbindPeers();
    // A peer repeats its request until it is answered. Each try gets -3 for not ready and no game
    // id, but already learns the instance id of the serving copy.
    for (int i = 0; i < 3; ++i) {
        api__StartGameSyncResult r = startGame(1, 'O', -1);
        EXPECT_EQ(r.dResult, -3);
        EXPECT_EQ(r.lGameId, -1);
        EXPECT_EQ(r.lVorlaneId, getInstanceId());
    }
    // Three equal requests leave one entry, so repeated asking does not fill the queue.
    EXPECT_EQ(server->getIncomingCount(), 1);
    InternetSenderCommandWSPtr request = server->popIncomingCommand(WS_START_GAME_SYNC_ID, 'O');
    ASSERT_TRUE(request);
    EXPECT_EQ(request->getGameType(), 2);

    // The serving side agrees by pushing an outgoing command with the same id, carrying the game
    // id and type for the peer.
    InternetSenderCommandWSPtr answer = new InternetSenderCommandWS(WS_START_GAME_SYNC_ID, 'O');
    answer->setGameId(31);
    answer->setGameType(4);
    server->pushOutcomingCommand(answer);
    // Another version is answered with -2 even though an agreed game is waiting.
    api__StartGameSyncResult wrong = startGame(2, 'O', -1);
    EXPECT_EQ(wrong.dResult, -2);
    EXPECT_EQ(wrong.lGameId, -1);
    EXPECT_EQ(wrong.dGameType, -1);
    // A refused caller neither parks a request nor takes the waiting answer.
    EXPECT_EQ(server->getOutgoingCount(), 1);
    EXPECT_EQ(server->getIncomingCount(), 0);
    EXPECT_FALSE(server->isBound('O'));

    // The same call as in the loop now takes the waiting answer, and with it side 'O' becomes
    // bound to this caller.
    api__StartGameSyncResult agreed = startGame(1, 'O', -1);
    EXPECT_EQ(agreed.dResult, 0);
    EXPECT_EQ(agreed.lGameId, 31);
    EXPECT_EQ(agreed.dGameType, 4);
    EXPECT_TRUE(server->isBound('O'));
}

TEST_F(Service, MovesNeedTheCurrentGameAndTheirOwnSide)
{
    // A game id of -1 is refused twice: against game 55, and then against a server without a game,
    // where the two values are equal but must not count as a match.
    EXPECT_EQ(setMove(-1, 'O', 10, 5), -3);
    server->setGameId(-1);
    EXPECT_EQ(setMove(-1, 'O', 10, 5), -3);
    server->setGameId(55);
    EXPECT_FALSE(server->isBound('O')); // a game change opens both sides
    // The game id is right here, but no peer is bound to the side yet.
    EXPECT_EQ(setMove(55, 'O', 10, 5), -3);
    server->bindPeer('O', INADDR_LOOPBACK, 999);
    // The side is bound again and the game id is wrong.
    EXPECT_EQ(setMove(56, 'O', 10, 5), -3);
    EXPECT_EQ(setMove(55, static_cast<char>(-1), 10, 5), -3); // a wildcard side is refused
    EXPECT_EQ(setMove(55, 'Z', 10, 5), -3);
    EXPECT_EQ(server->getIncomingCount(), 0);
    // The largest unsigned value is how a peer reports an unknown duration; the move is accepted
    // and its duration reads as -1.
    EXPECT_EQ(setMove(55, 'O', 10, static_cast<unsigned int>(-1)), 0);
    InternetSenderCommandWSPtr move = server->popIncomingCommand(WS_SET_CLIENT_MOVE_ID, 'O');
    ASSERT_TRUE(move);
    EXPECT_EQ(move->getMoveDuration(), -1);
    EXPECT_EQ(move->getMovePosition(), 10);
    EXPECT_EQ(move->getBoard(), std::string(361, 'N'));

    InternetSenderCommandWSPtr offer = new InternetSenderCommandWS(WS_GET_SERVER_MOVE_ID, 'O');
    offer->setBoard(std::string(360, 'N') + "X");
    offer->setMovePosition(360);
    offer->setMoveDuration(1234);
    server->pushOutcomingCommand(offer);
    api__GetServerMoveResult r;
    soap_default_api__GetServerMoveResult(&soap, &r);
    // The offer is for 'O' and so is the binding. Asking as 'X' gets -3 and no board, and the
    // offer stays in the queue for its rightful side.
    ASSERT_EQ(soap_call_ns__GetServerMove(&soap, endpoint.c_str(), "", 55, 'X', r), SOAP_OK);
    EXPECT_EQ(r.dResult, -3);
    EXPECT_EQ(r.cBoard, nullptr);
    EXPECT_EQ(server->getOutgoingCount(), 1);
    ASSERT_EQ(soap_call_ns__GetServerMove(&soap, endpoint.c_str(), "", 55, 'O', r), SOAP_OK);
    EXPECT_EQ(r.dResult, 0);
    ASSERT_NE(r.cBoard, nullptr);
    // The board has 360 + 1 = 361 characters, and the closing NUL at index 361 makes the block 362
    // bytes long.
    EXPECT_EQ(r.cBoard->__size, 362);
    EXPECT_EQ(r.cBoard->__ptr[361], 0);
    EXPECT_EQ(r.dMovePosition, 360);
    EXPECT_EQ(r.lMoveDuration, 1234u);
}

TEST_F(Service, AnOperationLogsItsStartAndItsEnd)
{
    // Captures at the root logger, so the messages are found whichever logger below it writes
    // them.
    LogCapture log(ROOT_LOGGER_ID);
    api__GetServerMoveResult r;
    soap_default_api__GetServerMoveResult(&soap, &r);
    // Game 54 is not the current one, so the operation is refused. Its end must be logged on this
    // path as well.
    ASSERT_EQ(soap_call_ns__GetServerMove(&soap, endpoint.c_str(), "", 54, 'O', r), SOAP_OK);
    EXPECT_EQ(r.dResult, -3);
    EXPECT_EQ(log.count("ns__GetServerMove(), start"), 1);
    EXPECT_EQ(log.count("ns__GetServerMove(), end"), 1);
}

TEST_F(Service, ChatFromThisVeryCopyIsIgnored)
{
    int result = 99;
    // The sender's id equals the server's own instance id, so the message is refused rather than
    // shown to the player who wrote it.
    ASSERT_EQ(soap_call_ns__SetChatMessage(&soap, endpoint.c_str(), "", getInstanceId(), 'O', block("me"), &result),
              SOAP_OK);
    EXPECT_EQ(result, -3);
    // A waiting chat message must not be handed to the copy that offers it: the call below gets no
    // text, and the message stays queued.
    server->pushOutcomingCommand(new InternetSenderCommandWS(WS_GET_CHAT_MESSAGE_ID, 'O'));
    ns__GetChatMessageResponse r;
    soap_default_ns__GetChatMessageResponse(&soap, &r);
    ASSERT_EQ(soap_call_ns__GetChatMessage(&soap, endpoint.c_str(), "", getInstanceId(), 'O', r), SOAP_OK);
    EXPECT_EQ(r.cMessage, nullptr);
    EXPECT_EQ(server->getIncomingCount(), 0);
    EXPECT_EQ(server->getOutgoingCount(), 1);
}

TEST_F(Service, UnknownOperationsGetAFaultAndReachNothing)
{
    // The first name merely begins like a known operation, and the second is a known name in
    // another namespace. Neither may be matched.
    const std::string requests[] = {
        envelope("<ns:SetClientMoves><lGameId>55</lGameId></ns:SetClientMoves>"),
        envelope("<other:SetClientMove><lGameId>55</lGameId></other:SetClientMove>"),
    };
    for (const std::string& request : requests) {
        std::string answer = post(request);
        EXPECT_NE(answer.find("Fault"), std::string::npos) << answer;
        EXPECT_NE(answer.find("not implemented"), std::string::npos) << answer;
    }
    // Members in reverse order with an element the type does not know.
    std::string answer = post(envelope("<ns:SetClientMove><lMoveDuration>7</lMoveDuration><extra>1</extra>"
                                       "<dMovePosition>3</dMovePosition><cMoveSquare>79</cMoveSquare>"
                                       "<cBoard>TgA=</cBoard><lGameId>55</lGameId></ns:SetClientMove>"));
    // The order of the members does not matter and the unknown element is skipped, so this move is
    // accepted.
    EXPECT_NE(answer.find("<dResult>0</dResult>"), std::string::npos) << answer;
    InternetSenderCommandWSPtr move = server->popIncomingCommand(WS_SET_CLIENT_MOVE_ID, 'O');
    ASSERT_TRUE(move);
    EXPECT_EQ(move->getMovePosition(), 3);
    EXPECT_EQ(move->getBoard(), "N");
    EXPECT_EQ(server->getIncomingCount(), 0);
}

// A move's duration as the other copy reports it, both ways: what no clock
// measures (beyond 2^31 ms on the wire) is not known, and the longest counts
// as MAX_PEER_MOVE_MILLIS, so a side's moves add up within its clock.
TEST_F(Service, AMoveDurationOfThePeerIsKeptWithinTheClocksRange)
{
    // The same wire value is sent in both directions. 2147483647 is the last one that still counts
    // as a duration and is cut to the maximum; one more is already unknown. Read as a signed
    // 32-bit number, 4294967295 is -1, the mark for unknown, and 4294967290 is -6.
    const struct {
        unsigned int wire;
        LONG kept;
    } cases[] = {
        {0, 0},
        {5, 5},
        {MAX_PEER_MOVE_MILLIS, MAX_PEER_MOVE_MILLIS},
        {MAX_PEER_MOVE_MILLIS + 1, MAX_PEER_MOVE_MILLIS},
        {2147483647u, MAX_PEER_MOVE_MILLIS},
        {2147483648u, -1},
        {4294967290u, -1},
        {4294967295u, -1},
    };
    ot::RefPtr<WSClientgSoapWrapper> wrapper = new WSClientgSoapWrapper();
    wrapper->initialize();
    const std::string address = std::string(nettest::LOOPBACK) + ":" + std::to_string(port);
    // Rises with each move in either direction, so no move repeats the position of an earlier one.
    int position = 0;
    for (const auto& c : cases) {
        SCOPED_TRACE(c.wire);
        // First direction: the peer's client reports a move, and the server limits its duration
        // before it is queued.
        EXPECT_EQ(setMove(55, 'O', position++, c.wire), 0);
        InternetSenderCommandWSPtr move = server->popIncomingCommand(WS_SET_CLIENT_MOVE_ID, 'O');
        ASSERT_TRUE(move);
        EXPECT_EQ(move->getMoveDuration(), c.kept);

        // Second direction: the server offers a move, and the client wrapper limits the duration
        // it receives.
        InternetSenderCommandWSPtr offer = new InternetSenderCommandWS(WS_GET_SERVER_MOVE_ID, 'O');
        offer->setMovePosition(position++);
        offer->setBoard(std::string(361, 'N'));
        offer->setMoveDuration(static_cast<LONG>(c.wire));
        server->pushOutcomingCommand(offer);
        INT dResult = 0;
        BOOL bSuccess = 0, bEndOfStream = 0;
        // The command itself has no square; the side and the game id are passed beside it. The
        // last three arguments are outputs.
        InternetSenderCommandWSPtr reply = wrapper->executeCommand(new InternetSenderCommandWS(WS_GET_SERVER_MOVE_ID),
                                                                   address, 'O', 55, dResult, bSuccess, bEndOfStream);
        ASSERT_TRUE(reply);
        EXPECT_EQ(reply->getMoveDuration(), c.kept);
        // The served move is confirmed, so the next request waits for a new one.
        EXPECT_EQ(setMove(55, 'O', position++, 0), 0);
        // Takes out the confirming move, so that the pop in the next round finds the move of that
        // round.
        server->removeIncomingCommands(WS_SET_CLIENT_MOVE_ID);
    }
    wrapper->release();
}

TEST_F(Service, WrapperTurnsCommandsIntoCallsAndAnswersIntoReplies)
{
    ot::RefPtr<WSClientgSoapWrapper> wrapper = new WSClientgSoapWrapper();
    wrapper->initialize();
    const std::string address = std::string(nettest::LOOPBACK) + ":" + std::to_string(port);
    INT dResult = 0;
    BOOL bSuccess = 0;
    BOOL bEndOfStream = 0;

    // No game id: no call at all, reported as not ready.
    InternetSenderCommandWSPtr ask = new InternetSenderCommandWS(WS_GET_SERVER_MOVE_ID);
    EXPECT_FALSE(wrapper->executeCommand(ask, address, 'O', -1, dResult, bSuccess, bEndOfStream));
    // bSuccess tells whether the exchange went without a transport failure, dResult what the
    // answer was. A call skipped for want of a game id counts as a success with result -3.
    EXPECT_EQ(bSuccess, 1);
    EXPECT_EQ(dResult, -3);

    // Sets texts, a number, a square and one animation file, so the trip to the server and back
    // covers each kind of value.
    ot::RefPtr<GameEngineInfoInternet> own = new GameEngineInfoInternet();
    own->setName("Server Player");
    own->setFaceDescription("a face");
    own->setAnimationFile(1, "gfx/local/good.flc");
    own->setRating(1500);
    own->setSquare('O');
    InternetSenderCommandWSPtr offer = new InternetSenderCommandWS(WS_GET_SERVER_GAME_ENGINE_INFO_ID, 'O');
    offer->setGameEngineInfoInternet(own);
    server->pushOutcomingCommand(offer);
    InternetSenderCommandWSPtr reply =
        wrapper->executeCommand(new InternetSenderCommandWS(8), address, 'O', 55, dResult, bSuccess, bEndOfStream);
    EXPECT_EQ(bSuccess, 1);
    EXPECT_EQ(dResult, 0);
    ASSERT_TRUE(reply && reply->getGameEngineInfoInternet());
    ot::RefPtr<GameEngineInfoInternet> got = reply->getGameEngineInfoInternet();
    EXPECT_EQ(got->getName(), "Server Player");
    EXPECT_EQ(got->getFaceDescription(), "a face");
    EXPECT_EQ(got->getAnimationFile(1), "gfx/local/good.flc");
    EXPECT_EQ(got->getRating(), 1500);
    EXPECT_EQ(got->getSquare(), 'O');
    // The side is found in the received description; the reply command around it has none.
    EXPECT_EQ(reply->getSquare(), NO_SQUARE);

    // Nothing offered: not ready and no reply.
    EXPECT_FALSE(
        wrapper->executeCommand(new InternetSenderCommandWS(8), address, 'O', 55, dResult, bSuccess, bEndOfStream));
    EXPECT_EQ(dResult, -3);
    // An animation of a player this copy does not know.
    InternetSenderCommandWSPtr animation = new InternetSenderCommandWS(WS_GET_SERVER_ANIMATION_ID);
    // The server finds animations by the unique id of a player it knows. For an unknown id the
    // call still goes through and gives -3 without a reply.
    animation->setAnimationType(0);
    animation->setAnimationUniqueId(987654);
    EXPECT_FALSE(wrapper->executeCommand(animation, address, 'O', 55, dResult, bSuccess, bEndOfStream));
    EXPECT_EQ(dResult, -3);

    // A port where nothing listens.
    const std::string nowhere = std::string(nettest::LOOPBACK) + ":" + std::to_string(nettest::freePort());
    EXPECT_FALSE(wrapper->executeCommand(new InternetSenderCommandWS(WS_START_GAME_SYNC_ID), nowhere, 'O', -1, dResult,
                                         bSuccess, bEndOfStream));
    // Starting a game needs no game id, so this call is really made, and its failure shows in
    // bSuccess.
    EXPECT_EQ(bSuccess, 0);
    wrapper->release();
}

TEST(ClientWrapper, UsesTheProxyOnlyWithAHost)
{
    struct Case {
        BOOL used;
        const char* host;
        bool expected;
    };
    // The flag without a host and the host without the flag both mean a direct connection.
    const Case cases[] = {{1, "", false}, {0, "proxy.example", false}, {1, "proxy.example", true}};
    for (const Case& c : cases) {
        // The settings are in place before initialize(), because the wrapper decides there whether
        // it has a proxy.
        GameConfig::setProxyUsed(c.used);
        GameConfig::setProxyHost(c.host);
        GameConfig::setProxyPort(3128);
        GameConfig::setProxyUsername("user");
        GameConfig::setProxyPassword("secret");
        ot::RefPtr<WSClientgSoapWrapper> wrapper = new WSClientgSoapWrapper();
        wrapper->initialize();
        EXPECT_EQ(wrapper->isProxySet(), c.expected) << c.host;
        wrapper->release();
    }
    // GameConfig is global, so a proxy left here would also catch the calls of later tests.
    GameConfig::setProxyUsed(0);
    GameConfig::setProxyHost("");
}

// Through an HTTP proxy a call names the whole address on its request line
// and carries the proxy credentials; the proxy here checks both.
TEST_F(Service, CallsGoThroughAnHttpProxyWithItsCredentials)
{
    // Passes what it accepts on to the suite's server, so a correct call gets a real answer.
    nettest::TestProxy proxy(port);
    const std::string target = std::string("http://") + nettest::LOOPBACK + ":" + std::to_string(port) + "/";
    // Runs for each request that reaches the proxy. Returning false refuses it with the status set
    // here; returning true forwards the request, which may have been changed.
    proxy.onRequest = [&](std::string& request, std::string& status) {
        const std::string line = "POST " + target + " HTTP/1.1\r\n";
        // "user:secret" in Base64.
        if (request.compare(0, line.size(), line) != 0 ||
            request.find("\r\nProxy-Authorization: Basic dXNlcjpzZWNyZXQ=\r\n") == std::string::npos) {
            status = "407 Proxy Authentication Required";
            return false;
        }
        // The server behind the proxy gets the plain path in place of the full address, as in a
        // direct call.
        request.replace(0, line.size(), "POST / HTTP/1.1\r\n");
        return true;
    };
    GameConfig::setProxyUsed(1);
    GameConfig::setProxyHost(nettest::LOOPBACK);
    GameConfig::setProxyPort(proxy.port());
    GameConfig::setProxyUsername("user");
    GameConfig::setProxyPassword("secret");
    ot::RefPtr<WSClientgSoapWrapper> wrapper = new WSClientgSoapWrapper();
    wrapper->initialize();
    // The wrapper took its proxy settings in initialize(), so clearing the global ones now does
    // not affect it and leaves nothing behind if an assertion below ends the test.
    GameConfig::setProxyUsed(0);
    GameConfig::setProxyHost("");
    InternetSenderCommandWSPtr offer = new InternetSenderCommandWS(WS_GET_SERVER_MOVE_ID, 'O');
    offer->setBoard(std::string(361, 'N'));
    offer->setMovePosition(12);
    server->pushOutcomingCommand(offer);
    INT dResult = 0;
    BOOL bSuccess = 0;
    BOOL bEndOfStream = 0;
    const std::string address = std::string(nettest::LOOPBACK) + ":" + std::to_string(port);
    InternetSenderCommandWSPtr reply = wrapper->executeCommand(new InternetSenderCommandWS(WS_GET_SERVER_MOVE_ID),
                                                               address, 'O', 55, dResult, bSuccess, bEndOfStream);
    wrapper->release();
    // A call that went around the proxy would also have found the offer, so the reply alone proves
    // nothing; the recorded request does.
    ASSERT_EQ(proxy.requests().size(), 1u);
    EXPECT_EQ(bSuccess, 1) << proxy.requests()[0];
    ASSERT_TRUE(reply) << proxy.requests()[0];
    EXPECT_EQ(reply->getMovePosition(), 12);
}

TEST(ServerThread, ANewPortRestartsTheServerWithoutItsGameCommands)
{
    InternetServer::setBindAddress(nettest::LOOPBACK);
    ot::RefPtr<InternetServer> server = InternetServer::getInstance();
    const int first = nettest::freePort();
    server->setPort(first);
    ASSERT_TRUE(server->start());
    ASSERT_TRUE(nettest::waitForListening(first));
    // One command of each id from 0 to 3, to see which of them outlast a restart.
    for (INT id : {0, 1, 2, 3})
        server->pushOutcomingCommand(new InternetSenderCommandWS(id, 'X'));
    server->pushIncomingCommand(new InternetSenderCommandWS(1, 'X'));
    // Setting the port already in use changes nothing, and all four commands stay.
    server->setPort(first);
    EXPECT_EQ(server->getOutgoingCount(), 4);

    const int second = nettest::freePort();
    // A different port restarts the running server without an explicit stop() or start(). The
    // incoming queue is emptied, and of the outgoing commands just id 3 remains.
    server->setPort(second);
    EXPECT_EQ(server->getPort(), second);
    EXPECT_FALSE(server->isStopped());
    EXPECT_TRUE(nettest::waitForListening(second));
    EXPECT_EQ(server->getIncomingCount(), 0);
    ASSERT_EQ(server->getOutgoingCount(), 1);
    EXPECT_EQ(server->popOutgoingCommand()->getCommandId(), 3);
    server->stop();
    EXPECT_TRUE(server->isStopped());
    // Later tests ask for the instance again and must not meet this server's queues or port.
    InternetServer::releaseInstance();
}

TEST(ServerThread, APortInUseEndsTheServerThread)
{
    // Keeps a port occupied until release(), so the server cannot bind it.
    nettest::HeldPort held;
    ASSERT_GT(held.port(), 0);
    InternetServer::setBindAddress(nettest::LOOPBACK);
    ot::RefPtr<InternetServer> server = InternetServer::getInstance();
    server->setPort(held.port());
    // start() succeeds because the thread does begin. The bind fails inside that thread, so the
    // failure can be seen only afterwards, as a server that has stopped by itself.
    EXPECT_TRUE(server->start());
    EXPECT_TRUE(nettest::waitFor([&] { return server->isStopped() != 0; }));
    EXPECT_FALSE(server->isConnected());
    // The thread has already ended, but stop() is still called before the server is set up again.
    server->stop();
    held.release();
    // Once the port is free the server starts again.
    const int port = nettest::freePort();
    server->setPort(port);
    EXPECT_TRUE(server->start());
    EXPECT_TRUE(nettest::waitForListening(port));
    server->stop();
    InternetServer::releaseInstance();
}

TEST_F(Service, AFaceAnimationOfAKnownPlayerIsServedWithItsFile)
{
    // Written to the working directory and removed at the end of the test.
    const std::string file = "net-service-face.flc";
    // The temporary stream is closed at the end of this statement, so the whole file is on disk
    // before the server reads it.
    std::ofstream(file, std::ios::binary) << std::string(3000, 'F');
    ot::RefPtr<graphics::Face> face = new graphics::Face("face", "a face");
    // Just animation type 2 gets a file; the other types of this face stay empty.
    face->setAnimationInfo(2, new graphics::FlicAnimationInfo(file, 1, 154, 157));
    ot::RefPtr<GameEngineInfo> player = new GameEngineInfo(0, 0, "FACED", "", face);
    // The server looks players up here by unique id, so an unregistered player's animation could
    // not be served.
    GameConfig::addGameEngineInfo(player);
    ot::RefPtr<WSClientgSoapWrapper> wrapper = new WSClientgSoapWrapper();
    wrapper->initialize();
    const std::string address = std::string(nettest::LOOPBACK) + ":" + std::to_string(port);
    INT dResult = 0;
    BOOL bSuccess = 0;
    BOOL bEndOfStream = 0;
    struct Case {
        INT type;
        bool served;
    };
    // Type 2 is served. For 0, 4 and -1 the face has nothing to give, and the answer is -3 without
    // a reply, not a failed call.
    const Case cases[] = {{2, true}, {0, false}, {4, false}, {-1, false}};
    for (const Case& c : cases) {
        InternetSenderCommandWSPtr ask = new InternetSenderCommandWS(WS_GET_SERVER_ANIMATION_ID);
        ask->setAnimationType(c.type);
        ask->setAnimationUniqueId(player->getUniqueId());
        InternetSenderCommandWSPtr reply =
            wrapper->executeCommand(ask, address, 'O', 55, dResult, bSuccess, bEndOfStream);
        EXPECT_EQ(bSuccess, 1);
        EXPECT_EQ(dResult, c.served ? 0 : -3) << c.type;
        // Ends the test on a mismatch, since the checks below read from the reply.
        ASSERT_EQ(bool(reply), c.served) << c.type;
        if (!reply)
            continue;
        ot::RefPtr<graphics::AnimationInfoInternet> animation = reply->getAnimationInfoInternet();
        ASSERT_TRUE(animation);
        EXPECT_EQ(animation->getFileName(), file);
        EXPECT_EQ(animation->getPlayMode(), 1);
        EXPECT_EQ(animation->getAnimationType(), 2);
        EXPECT_EQ(animation->getUniqueId(), player->getUniqueId());
        // The data is still in Base64, where 3 bytes become 4 characters: 3000 / 3 * 4 = 4000.
        EXPECT_EQ(animation->getData().size(), 4000u);
    }
    wrapper->release();
    // The player list is global, so the player is taken out again for the tests that follow.
    GameConfig::removeGameEngineInfo(player->getUniqueId());
    std::remove(file.c_str());
}

// A hostile or broken peer gets a fault or a refusal, and the server goes on.
TEST_F(Service, MalformedRequestsAreRefusedAndTheServerGoesOn)
{
    // 5000 elements opened inside one another and never closed, to reach the parser's handling of
    // depth.
    std::string deep;
    for (int i = 0; i < 5000; ++i)
        deep += "<a>";
    // The requests fail at different stages: text that is no XML, elements cut off, numbers that
    // are malformed or too large, the wildcard side -1, operations without their main member, and
    // values given by reference instead of in place.
    const std::string requests[] = {
        "this is not XML at all",
        envelope("<ns:SetClientMove><lGameId>55</lGameId><cBoard>"),
        envelope("<ns:SetClientMove><lGameId>not a number</lGameId></ns:SetClientMove>"),
        envelope("<ns:SetClientMove><lGameId>99999999999999</lGameId></ns:SetClientMove>"),
        envelope("<ns:GetServerMove><lGameId>55</lGameId><cSquare>-1</cSquare></ns:GetServerMove>"),
        envelope("<ns:GetServerAnimation><lGameId>55</lGameId><cSquare>79</cSquare></ns:GetServerAnimation>"),
        envelope("<ns:SetClientGameEngineInfo><lGameId>55</lGameId><cSquare>79</cSquare>"
                 "</ns:SetClientGameEngineInfo>"),
        envelope("<ns:SetClientAnimation><lGameId>55</lGameId><cSquare>79</cSquare><animation>"
                 "<animFileName>../../etc/passwd</animFileName><cData>!!!!</cData></animation>"
                 "</ns:SetClientAnimation>"),
        envelope("<ns:SetChatMessage><lVorlaneId>1</lVorlaneId><cSquare>79</cSquare></ns:SetChatMessage>"),
        envelope(deep),
        std::string(1, '\0') + "\xff\xfe<",
        // Attributes of multi-reference encoding, one without a value (found
        // by the service fuzz target: the runtime copied an id onto itself).
        envelope("<ns:GetServerAnimation\nid=7\n><a\nid/"),
        envelope("<ns:GetServerMove id=\"m\"><lGameId href=\"#m\"/><cSquare>79</cSquare></ns:GetServerMove>"),
    };
    for (const std::string& request : requests) {
        // Each request uses a connection of its own, so one that the server drops does not disturb
        // the next.
        std::string answer = post(request);
        // Either the connection is closed unanswered or the answer refuses.
        const bool refused = answer.empty() || answer.find("Fault") != std::string::npos ||
                             answer.find("<dResult>-3</dResult>") != std::string::npos ||
                             answer.find(" 4") != std::string::npos || answer.find(" 5") != std::string::npos;
        // Just the first 80 characters are shown, because the nested request is very long.
        EXPECT_TRUE(refused) << request.substr(0, 80) << "\n" << answer;
    }
    // Nothing reached the queues but the one animation, whose name the
    // downloader would refuse to write.
    EXPECT_LE(server->getIncomingCount(), 1);
    // An ordinary move is still accepted after all of them, which shows that the server answers as
    // before and that the game and the bound side have survived.
    EXPECT_EQ(setMove(55, 'O', 1, 2), 0);
    EXPECT_FALSE(server->isStopped());
}
