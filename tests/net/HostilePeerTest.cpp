// A stranger on another loopback address (127.0.0.2) against this copy's
// server while the real peer (127.0.0.1) holds the game.

#include <arpa/inet.h>
#include <netinet/in.h>
#include <poll.h>
#include <sys/socket.h>
#include <unistd.h>

#include <algorithm>
#include <atomic>
#include <cerrno>
#include <chrono>
#include <cstdio>
#include <fstream>
#include <functional>
#include <memory>
#include <set>
#include <string>
#include <thread>
#include <vector>

#include <gtest/gtest.h>

#include "LogCapture.h"
#include "NetTestSupport.h"
#include "PostedTexts.h"
#include "engines/EngineException.h"
#include "engines/RemoteEngine.h"
#include "game/GameConfig.h"
#include "game/GameEngineInfo.h"
#include "game/ResourceBundle.h"
#include "game/net/InternetClient.h"
#include "game/net/InternetServer.h"
#include "game/net/RemoteEngineClient.h"
#include "game/net/WSClientgSoapWrapper.h"
#include "graphics/faces/Face.h"
#include "graphics/faces/FlicAnimationInfo.h"
#include "soap/soapH.h"

using namespace game;

namespace {

const char* const STRANGER = "127.0.0.2";
const LONG PEER_INSTANCE = 1001;
const LONG STRANGER_INSTANCE = 2002;
const LONG GAME = 4242;

// One calling copy: its own context, source address and instance id.
class Caller {
public:
    Caller(int port, const char* sSource, LONG lInstance)
        : endpoint("http://127.0.0.1:" + std::to_string(port)), instance(lInstance)
    {
        soap_init(&soap);
        soap_set_mode(&soap, SOAP_XML_NOTYPE);
        source = sSource;
        soap.recv_timeout = 10;
    }
    ~Caller()
    {
        soap_destroy(&soap);
        soap_end(&soap);
        soap_done(&soap);
    }
    api__StartGameSyncResult start(int version = 1, char square = 'O')
    {
        api__StartGameSyncResult r;
        soap_default_api__StartGameSyncResult(&soap, &r);
        from();
        EXPECT_EQ(soap_call_ns__StartGameSync(&soap, endpoint.c_str(), "", version, square, 2, GAME, instance, r),
                  SOAP_OK);
        return r;
    }
    int setMove(int position, const std::string& board, char square = 'O')
    {
        int result = 99;
        from();
        EXPECT_EQ(
            soap_call_ns__SetClientMove(&soap, endpoint.c_str(), "", GAME, block(board), square, position, 5, &result),
            SOAP_OK);
        return result;
    }
    api__GetServerMoveResult getMove(char square = 'O', int gameId = GAME)
    {
        api__GetServerMoveResult r;
        soap_default_api__GetServerMoveResult(&soap, &r);
        from();
        EXPECT_EQ(soap_call_ns__GetServerMove(&soap, endpoint.c_str(), "", gameId, square, r), SOAP_OK);
        return r;
    }
    int say(const std::string& text)
    {
        int result = 99;
        from();
        EXPECT_EQ(soap_call_ns__SetChatMessage(&soap, endpoint.c_str(), "", instance, 'O', block(text), &result),
                  SOAP_OK);
        return result;
    }
    std::string hear()
    {
        ns__GetChatMessageResponse r;
        soap_default_ns__GetChatMessageResponse(&soap, &r);
        from();
        EXPECT_EQ(soap_call_ns__GetChatMessage(&soap, endpoint.c_str(), "", instance, 'O', r), SOAP_OK);
        return r.cMessage && r.cMessage->__ptr ? reinterpret_cast<const char*>(r.cMessage->__ptr) : "(none)";
    }

private:
    // The runtime forgets the source address after each connect.
    void from() { soap.client_addr = source; }
    xsd__base64Binary* block(const std::string& text)
    {
        xsd__base64Binary* b = soap_new_xsd__base64Binary(&soap);
        b->__ptr = reinterpret_cast<unsigned char*>(soap_strdup(&soap, text.c_str()));
        b->__size = static_cast<int>(text.size() + 1);
        return b;
    }

    struct soap soap;
    std::string endpoint;
    const char* source;
    LONG instance;
};

class HostilePeer : public ::testing::Test {
protected:
    void SetUp() override
    {
        // The texts the server posts; set before its thread reads them.
        applicationResourceBundle = new ResourceBundle(std::string(VORLANE_SOURCE_DIR) + "/data/messages", "en");
        port = nettest::freePort();
        InternetServer::setBindAddress(nettest::LOOPBACK);
        server = InternetServer::getInstance();
        server->setPort(port);
        ASSERT_TRUE(server->start());
        ASSERT_TRUE(nettest::waitForListening(port));
        server->setGameId(GAME);
    }
    void TearDown() override
    {
        server->stop();
        server->reset();
        server = nullptr;
        InternetServer::releaseInstance();
        applicationResourceBundle = nullptr;
    }
    // The serving engine's part of the game start: the waiting request is
    // answered for the peer that sent it.
    void answerStart()
    {
        InternetSenderCommandWSPtr request;
        ASSERT_TRUE(
            nettest::waitFor([&] { return bool(request = server->popIncomingCommand(WS_START_GAME_SYNC_ID, 'O')); }));
        InternetSenderCommandWSPtr answer = new InternetSenderCommandWS(WS_START_GAME_SYNC_ID, 'O');
        answer->setGameId(GAME);
        answer->setGameType(2);
        answer->setPeerAddress(request->getPeerAddress());
        answer->setPeerInstanceId(request->getPeerInstanceId());
        server->pushOutcomingCommand(answer);
    }
    // The peer's game start, asked before and after the answer: the peer
    // holds side O.
    void startGame(Caller& peer)
    {
        EXPECT_EQ(peer.start().dResult, -3);
        answerStart();
        EXPECT_EQ(peer.start().dResult, 0);
        server->removeIncomingCommands(WS_START_GAME_SYNC_ID);
    }
    void offerMove(int position)
    {
        InternetSenderCommandWSPtr move = new InternetSenderCommandWS(WS_GET_SERVER_MOVE_ID, 'O');
        move->setMovePosition(position);
        move->setBoard(std::string(361, 'N'));
        move->setMoveDuration(10);
        server->pushOutcomingCommand(move);
    }

    int port = -1;
    ot::RefPtr<InternetServer> server;
};

} // namespace

// The stranger asks first and again before the real peer: the answer made
// for the peer's request stays for the peer, and once it holds the game the
// stranger reaches nothing of it.
TEST_F(HostilePeer, AStrangerCannotTakeOverReadOrEndTheGame)
{
    LogCapture log("game.InternetServer");
    Caller peer(port, nettest::LOOPBACK, PEER_INSTANCE);
    Caller stranger(port, STRANGER, STRANGER_INSTANCE);
    EXPECT_EQ(peer.start().dResult, -3);
    answerStart();
    EXPECT_EQ(stranger.start().dResult, -3);
    EXPECT_EQ(stranger.start().dResult, -3);
    api__StartGameSyncResult agreed = peer.start();
    EXPECT_EQ(agreed.dResult, 0);
    EXPECT_EQ(agreed.lGameId, GAME);
    ASSERT_TRUE(server->isBound('O'));
    server->removeIncomingCommands(WS_START_GAME_SYNC_ID);

    // The stranger's game start is told that the game is taken; forged moves
    // (an "ended on time" among them), a move taken before the peer and chat
    // all fail.
    EXPECT_EQ(stranger.start().dResult, WS_REFUSED);
    EXPECT_EQ(stranger.setMove(-3, std::string(361, 'N')), -3);
    EXPECT_EQ(stranger.setMove(20, std::string(20, 'N') + "O" + std::string(340, 'N')), -3);
    offerMove(100);
    EXPECT_EQ(stranger.getMove().dResult, -3);
    EXPECT_EQ(stranger.say("hello from a stranger"), -3);
    InternetSenderCommandWSPtr line = new InternetSenderCommandWS(WS_GET_CHAT_MESSAGE_ID, 'O');
    line->setMessage("for the peer");
    server->pushOutcomingCommand(line);
    EXPECT_EQ(stranger.hear(), "(none)");
    EXPECT_EQ(server->getIncomingCount(), 0);

    // The real game goes on.
    api__GetServerMoveResult move = peer.getMove();
    EXPECT_EQ(move.dResult, 0);
    EXPECT_EQ(move.dMovePosition, 100);
    EXPECT_EQ(peer.hear(), "for the peer");
    EXPECT_EQ(peer.say("hello"), 0);
    EXPECT_EQ(peer.setMove(7, std::string(7, 'N') + "X" + std::string(353, 'N')), 0);
    EXPECT_EQ(server->getIncomingCount(), 2);
    // Every refusal of the stranger was logged, each reason once.
    std::vector<std::string> refusals;
    for (const std::string& line : log.lines())
        if (line.find("127.0.0.2") != std::string::npos)
            refusals.push_back(line.substr(0, line.find(", ")));
    EXPECT_FALSE(refusals.empty());
    EXPECT_EQ(std::set<std::string>(refusals.begin(), refusals.end()).size(), refusals.size());
}

TEST_F(HostilePeer, WithoutANetworkGameNoChatIsAccepted)
{
    Caller stranger(port, STRANGER, STRANGER_INSTANCE);
    EXPECT_EQ(stranger.say("hello"), -3);
    server->pushOutcomingCommand(new InternetSenderCommandWS(WS_GET_CHAT_MESSAGE_ID, 'O'));
    EXPECT_EQ(stranger.hear(), "(none)");
    EXPECT_EQ(server->getIncomingCount(), 0);
}

// Wrong-version callers never take the answer that waits for the real peer,
// and one peer's flood fills only its own share of the queue.
TEST_F(HostilePeer, FloodsNeitherLockOutThePeerNorFillTheQueue)
{
    Caller peer(port, nettest::LOOPBACK, PEER_INSTANCE);
    Caller stranger(port, STRANGER, STRANGER_INSTANCE);
    EXPECT_EQ(peer.start().dResult, -3);
    answerStart();
    for (int i = 0; i < 20; ++i)
        EXPECT_EQ(stranger.start(2).dResult, -2);
    EXPECT_EQ(peer.start().dResult, 0);

    server->removeIncomingCommands(WS_START_GAME_SYNC_ID);
    LogCapture log("game.InternetSender");
    for (int i = 0; i < InternetSender::MAX_CHAT_QUEUED + 10; ++i)
        peer.say("line " + std::to_string(i));
    EXPECT_EQ(server->getIncomingCountFrom(INADDR_LOOPBACK), InternetSender::MAX_CHAT_QUEUED);
    EXPECT_EQ(log.count("chat queue full"), 1);
    // The chat that fills its queue costs the peer's move nothing.
    EXPECT_EQ(peer.setMove(7, std::string(7, 'N') + "X" + std::string(353, 'N')), 0);
    EXPECT_TRUE(server->popIncomingCommand(WS_SET_CLIENT_MOVE_ID, 'O'));
}

// A move answer lost on the way is given again to the repeated request until
// the peer's next move shows that it arrived; a repeated move is queued once.
TEST_F(HostilePeer, TheMoveExchangeSurvivesRepeatedCalls)
{
    Caller peer(port, nettest::LOOPBACK, PEER_INSTANCE);
    startGame(peer);
    offerMove(100);
    EXPECT_EQ(peer.getMove().dMovePosition, 100);
    EXPECT_EQ(peer.getMove().dMovePosition, 100); // the answer was lost: asked again
    const std::string board = std::string(7, 'N') + "X" + std::string(353, 'N');
    EXPECT_EQ(peer.setMove(7, board), 0);
    EXPECT_EQ(peer.setMove(7, board), WS_REFUSED); // played already: nothing happens
    EXPECT_EQ(server->getIncomingCount(), 1);
    EXPECT_EQ(peer.getMove().dResult, -3); // the peer has the move: none waits now
    offerMove(101);
    EXPECT_EQ(peer.getMove().dMovePosition, 101);
}

// The request for the serving side's move waits for the move, so a move
// made meanwhile is answered at once; a stop ends the wait.
TEST_F(HostilePeer, ARequestForTheMoveWaitsForItUntilAStop)
{
    Caller peer(port, nettest::LOOPBACK, PEER_INSTANCE);
    EXPECT_EQ(peer.start().dResult, -3);
    answerStart();
    EXPECT_EQ(peer.start().dResult, 0);
    InternetSenderCommandWSPtr taken;
    std::thread asker([&] { taken = server->takeServerMove('O', 60000); });
    EXPECT_TRUE(nettest::waitFor([&] { return server->getWaitCount() == 1; }));
    offerMove(100);
    asker.join();
    ASSERT_TRUE(taken);
    EXPECT_EQ(taken->getMovePosition(), 100);

    // The peer's move confirms the served one: the next request waits again.
    EXPECT_EQ(peer.setMove(7, std::string(7, 'N') + "X" + std::string(353, 'N')), 0);
    std::thread waiting([&] { taken = server->takeServerMove('O', 60000); });
    EXPECT_TRUE(nettest::waitFor([&] { return server->getWaitCount() == 1; }));
    const auto stop = std::chrono::steady_clock::now();
    server->stop();
    waiting.join();
    EXPECT_FALSE(taken);
    EXPECT_LT(std::chrono::steady_clock::now() - stop, std::chrono::seconds(30));
}

namespace {

// Sends its text one byte per 100 ms over a loopback connection until it is
// done, the other side closes, or it is told to stop; at most 30 s.
class Trickler {
public:
    Trickler(int port, const std::string& text)
    {
        fd = ::socket(AF_INET, SOCK_STREAM, 0);
        sockaddr_in address{};
        address.sin_family = AF_INET;
        address.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
        address.sin_port = htons(static_cast<uint16_t>(port));
        connected = ::connect(fd, reinterpret_cast<sockaddr*>(&address), sizeof(address)) == 0;
        worker = std::thread([this, text] {
            const auto end = std::chrono::steady_clock::now() + std::chrono::seconds(30);
            for (size_t i = 0;
                 connected && i < text.size() && !stopping.load() && std::chrono::steady_clock::now() < end; ++i) {
                if (::send(fd, text.data() + i, 1, MSG_NOSIGNAL) != 1)
                    break;
                sent.fetch_add(1);
                std::this_thread::sleep_for(std::chrono::milliseconds(100));
            }
            cutOff.store(true);
        });
    }
    ~Trickler()
    {
        stopping.store(true);
        worker.join();
        ::close(fd);
    }
    bool connected = false;
    std::atomic<int> sent{0};
    std::atomic<bool> cutOff{false};

private:
    int fd = -1;
    std::atomic<bool> stopping{false};
    std::thread worker;
};

std::string slowRequest()
{
    return "POST / HTTP/1.1\r\nHost: 127.0.0.1\r\nContent-Type: text/xml\r\nContent-Length: 900\r\n\r\n" +
           std::string(900, ' ');
}

long millisSince(std::chrono::steady_clock::time_point start)
{
    return static_cast<long>(
        std::chrono::duration_cast<std::chrono::milliseconds>(std::chrono::steady_clock::now() - start).count());
}

} // namespace

namespace {

// A connection from the source address; a small receive buffer, when
// given, is set before connecting.
int connectFrom(int port, const char* source, int receiveBuffer = 0)
{
    int fd = ::socket(AF_INET, SOCK_STREAM, 0);
    if (receiveBuffer > 0)
        ::setsockopt(fd, SOL_SOCKET, SO_RCVBUF, &receiveBuffer, sizeof(receiveBuffer));
    sockaddr_in local{};
    local.sin_family = AF_INET;
    inet_pton(AF_INET, source, &local.sin_addr);
    sockaddr_in address{};
    address.sin_family = AF_INET;
    address.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
    address.sin_port = htons(static_cast<uint16_t>(port));
    if (::bind(fd, reinterpret_cast<sockaddr*>(&local), sizeof(local)) != 0 ||
        ::connect(fd, reinterpret_cast<sockaddr*>(&address), sizeof(address)) != 0) {
        ::close(fd);
        return -1;
    }
    return fd;
}

// What arrives on the socket within the time, until the other side closes.
std::string answerWithin(int fd, int millis)
{
    std::string answer;
    const auto end = std::chrono::steady_clock::now() + std::chrono::milliseconds(millis);
    char buffer[4096];
    for (;;) {
        const long left = static_cast<long>(
            std::chrono::duration_cast<std::chrono::milliseconds>(end - std::chrono::steady_clock::now()).count());
        pollfd p{fd, POLLIN, 0};
        if (left <= 0 || ::poll(&p, 1, static_cast<int>(left)) <= 0)
            return answer;
        const ssize_t n = ::recv(fd, buffer, sizeof(buffer), 0);
        if (n <= 0)
            return answer;
        answer.append(buffer, static_cast<size_t>(n));
    }
}

// Pushes up to `total` more bytes for at most 10 s; the bytes the socket
// took before the other side closed.
size_t pump(int fd, size_t total)
{
    const std::string chunk(64 * 1024, 'A');
    size_t sent = 0;
    const auto end = std::chrono::steady_clock::now() + std::chrono::seconds(10);
    while (sent < total && std::chrono::steady_clock::now() < end) {
        pollfd p{fd, POLLOUT, 0};
        if (::poll(&p, 1, 100) <= 0)
            continue;
        const ssize_t n = ::send(fd, chunk.data(), std::min(chunk.size(), total - sent), MSG_NOSIGNAL | MSG_DONTWAIT);
        if (n < 0 && (errno == EAGAIN || errno == EWOULDBLOCK))
            continue;
        if (n <= 0)
            break;
        sent += static_cast<size_t>(n);
    }
    return sent;
}

const size_t HUGE_BODY = 100 * 1024 * 1024;

} // namespace

// Who before what: a request is judged by its caller's address and the ids
// at the start of its body. A stranger's big request is answered from the
// ids, or closed, after a few kilobytes; a request of the peer longer than
// any of its kind is refused before its body. None of it reaches a queue.
TEST_F(HostilePeer, ARequestIsJudgedByItsHeadBeforeItsBodyIsRead)
{
    server->bindPeer('O', INADDR_LOOPBACK, PEER_INSTANCE);
    const std::string padding(2000, 'A');
    const std::string game = "<lGameId>" + std::to_string(GAME) + "</lGameId><cSquare>79</cSquare>";
    struct Case {
        const char* source;
        std::string start;
        size_t length;
        const char* answer;
    };
    const Case cases[] = {
        {STRANGER, "<ns:SetClientAnimation>" + game + "<animation><animFileName>f.flc</animFileName><cData>" + padding,
         HUGE_BODY, "<dResult>-3</dResult>"},
        {STRANGER, "<ns:SetClientMove>" + game.substr(0, game.find("<cSquare>")) + "<cBoard>" + std::string(9000, 'A'),
         HUGE_BODY, " 403 "},
        {STRANGER,
         "<ns:SetClientMove>" + game.substr(0, game.find("<cSquare>")) + "<cMoveSquare>79</cMoveSquare><cBoard>" +
             padding,
         HUGE_BODY, "<dResult>-3</dResult>"},
        {STRANGER,
         "<ns:SetChatMessage><lVorlaneId>" + std::to_string(STRANGER_INSTANCE) +
             "</lVorlaneId><cSquare>79</cSquare><cMessage>" + padding,
         HUGE_BODY, "<dResult>-3</dResult>"},
        {STRANGER,
         "<ns:StartGameSync><lVersionId>1</lVersionId><cSquare>79</cSquare><dGameType>2</dGameType><lGameId>" +
             std::to_string(GAME) + "</lGameId><lVorlaneId>" + std::to_string(STRANGER_INSTANCE) +
             "</lVorlaneId><padding>" + padding,
         HUGE_BODY, "<dResult>-4</dResult>"}, // told that the game is taken
        {STRANGER, "<ns:Flood>" + padding, HUGE_BODY, " 403 "},
        {nettest::LOOPBACK, "<ns:SetClientGameEngineInfo>" + game + "<gameEngineInfo><name>" + padding, HUGE_BODY,
         " 413 "},
        {nettest::LOOPBACK, "<ns:SetClientAnimation>" + game + "<animation><cData>" + padding,
         MAX_FACE_REQUEST_LENGTH + 1, " 413 "},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.start.substr(0, 40));
        const std::string start = "<?xml version=\"1.0\"?><SOAP-ENV:Envelope "
                                  "xmlns:SOAP-ENV=\"http://schemas.xmlsoap.org/soap/envelope/\" "
                                  "xmlns:ns=\"urn:vorlane\"><SOAP-ENV:Body>" +
                                  c.start;
        const std::string head = "POST / HTTP/1.1\r\nHost: 127.0.0.1\r\nContent-Type: text/xml\r\nContent-Length: " +
                                 std::to_string(c.length) + "\r\n\r\n" + start;
        int fd = connectFrom(port, c.source);
        ASSERT_GE(fd, 0);
        int small = 16 * 1024;
        ::setsockopt(fd, SOL_SOCKET, SO_SNDBUF, &small, sizeof(small));
        ASSERT_EQ(::send(fd, head.data(), head.size(), MSG_NOSIGNAL), static_cast<ssize_t>(head.size()));
        // The answer comes while the body is still unsent.
        const std::string answer = answerWithin(fd, 10000);
        EXPECT_NE(answer.find(c.answer), std::string::npos) << answer;
        // The rest of the body finds the connection closed: what the socket
        // took is what the buffers hold, not the body.
        EXPECT_LT(pump(fd, c.length - start.size()), 4u * 1024 * 1024);
        ::close(fd);
    }
    EXPECT_EQ(server->getIncomingCount(), 0);
}

namespace {

// Connections from one address that each trickle a request a byte every
// 100 ms, connecting again whenever the server closes one, until stopped.
class TricklingCrowd {
public:
    TricklingCrowd(int port, const std::vector<std::string>& sources, int perSource)
    {
        for (const std::string& source : sources)
            for (int i = 0; i < perSource; ++i)
                workers.emplace_back([this, port, source] {
                    const std::string text = slowRequest();
                    while (!stopping.load()) {
                        int fd = connectFrom(port, source.c_str());
                        for (size_t k = 0; fd >= 0 && k < text.size() && !stopping.load(); ++k) {
                            if (::send(fd, text.data() + k, 1, MSG_NOSIGNAL) != 1)
                                break;
                            std::this_thread::sleep_for(std::chrono::milliseconds(100));
                        }
                        if (fd >= 0)
                            ::close(fd);
                        std::this_thread::sleep_for(std::chrono::milliseconds(20));
                    }
                });
    }
    ~TricklingCrowd()
    {
        stopping.store(true);
        for (std::thread& t : workers)
            t.join();
    }

private:
    std::atomic<bool> stopping{false};
    std::vector<std::thread> workers;
};

std::string crowdAddress(int i) { return "127.0.6." + std::to_string(i + 1); }

} // namespace

// The peer first: 64 trickling connections from 16 addresses and idle ones
// from more take none of the peer's turns. The times are the benchmark's;
// here every call must go through, within a generous bound.
TEST_F(HostilePeer, ThePeersMovesGoThroughBesideTricklingAndIdleConnections)
{
    Caller peer(port, nettest::LOOPBACK, PEER_INSTANCE);
    startGame(peer);
    std::vector<std::string> trickling;
    for (int i = 0; i < 16; ++i)
        trickling.push_back(crowdAddress(i));
    TricklingCrowd crowd(port, trickling, 4);
    std::vector<int> idleSockets;
    for (int i = 0; i < 200; ++i)
        idleSockets.push_back(connectFrom(port, crowdAddress(16 + i % 20).c_str()));
    std::this_thread::sleep_for(std::chrono::milliseconds(300));

    std::string board(361, 'N');
    for (int turn = 0; turn < 6; ++turn) {
        const auto start = std::chrono::steady_clock::now();
        offerMove(100 + turn);
        api__GetServerMoveResult move = peer.getMove();
        EXPECT_EQ(move.dResult, 0);
        EXPECT_EQ(move.dMovePosition, 100 + turn);
        board[static_cast<size_t>(turn)] = 'X';
        EXPECT_EQ(peer.setMove(turn, board), 0);
        EXPECT_TRUE(server->popIncomingCommand(WS_SET_CLIENT_MOVE_ID, 'O'));
        EXPECT_LT(millisSince(start), 5000);
    }
    for (int fd : idleSockets)
        if (fd >= 0)
            ::close(fd);
}

// While a game runs, another version's game start from a stranger is
// refused without a word on this copy's strip; from the peer's address it
// is the peer's news and is told.
TEST_F(HostilePeer, AStrangersOtherVersionIsNoNewsDuringTheGame)
{
    testsupport::PostedTexts posted;
    InternetServer::lastVersionWarning().store(0);
    Caller peer(port, nettest::LOOPBACK, PEER_INSTANCE);
    startGame(peer);
    const std::string text = ResourceBundle::getMessage("server.wrongclientversion");
    auto told = [&] {
        const std::vector<std::string> texts = posted.texts();
        return std::count(texts.begin(), texts.end(), text);
    };
    Caller stranger(port, STRANGER, STRANGER_INSTANCE);
    for (int i = 0; i < 3; ++i)
        EXPECT_EQ(stranger.start(2).dResult, -2);
    EXPECT_EQ(told(), 0);
    EXPECT_EQ(peer.start(2).dResult, -2);
    EXPECT_EQ(told(), 1);
    EXPECT_EQ(server->getIncomingCount(), 0);
}

// Someone at the peer's own address (behind the same NAT) who holds more
// connections open than the peer's share, with the game's ids and without:
// the peer's requests are still served on their first call.
TEST_F(HostilePeer, SlowRequestsFromThePeersOwnAddressTakeNoneOfItsTurns)
{
    const char* const address = "127.0.41.1";
    Caller peer(port, address, PEER_INSTANCE);
    startGame(peer);
    const std::string envelope = "POST / HTTP/1.1\r\nHost: 127.0.0.1\r\nContent-Type: text/xml\r\nContent-Length: "
                                 "9000\r\n\r\n<?xml version=\"1.0\"?><SOAP-ENV:Envelope "
                                 "xmlns:SOAP-ENV=\"http://schemas.xmlsoap.org/soap/envelope/\" "
                                 "xmlns:ns=\"urn:vorlane\"><SOAP-ENV:Body>";
    const std::string withIds = envelope + "<ns:SetClientMove><lGameId>" + std::to_string(GAME) +
                                "</lGameId><cMoveSquare>79</cMoveSquare><cBoard>";
    const std::string withoutIds = envelope + "<!-- " + std::string(REQUEST_HEAD_LIMIT, 'z');
    std::vector<int> held;
    for (int i = 0; i < InternetServer::MAX_PEER_CONNECTIONS + 4; ++i) {
        const std::string& text = i % 2 ? withIds : withoutIds;
        held.push_back(connectFrom(port, address));
        ASSERT_GE(held.back(), 0);
        ASSERT_EQ(::send(held.back(), text.data(), text.size(), MSG_NOSIGNAL), static_cast<ssize_t>(text.size()));
    }
    const auto opened = std::chrono::steady_clock::now();
    ASSERT_TRUE(nettest::waitFor([&] { return server->getConnectionCount() == InternetServer::MAX_PEER_CONNECTIONS; }));
    // Only a connection that has been sending its request for a while gives way.
    ASSERT_TRUE(nettest::waitFor([&] { return millisSince(opened) > InternetServer::EVICTABLE_AFTER_MILLIS; }));

    std::string board(361, 'N');
    for (int turn = 0; turn < 3; ++turn) {
        offerMove(100 + turn);
        EXPECT_EQ(peer.getMove().dMovePosition, 100 + turn);
        board[static_cast<size_t>(turn)] = 'X';
        EXPECT_EQ(peer.setMove(turn, board), 0);
        EXPECT_TRUE(server->popIncomingCommand(WS_SET_CLIENT_MOVE_ID, 'O'));
    }
    for (int h : held)
        ::close(h);
}

// A face on its way to the peer, read slowly, while the share of the peer's
// address fills with requests that trickle: the newcomers make room among
// the requests still being sent, never by cutting the answer.
TEST_F(HostilePeer, AnAnswerOnItsWayIsNeverClosedForANewcomer)
{
    const std::string file = "net-hostile-slow-face.flc";
    std::ofstream(file, std::ios::binary) << std::string(2 * 1024 * 1024, 'F');
    ot::RefPtr<graphics::Face> face = new graphics::Face("face", "a face");
    face->setAnimationInfo(0, new graphics::FlicAnimationInfo(file, 1, 154, 157));
    ot::RefPtr<GameEngineInfo> player = new GameEngineInfo(0, 0, "SLOW FACE", "", face);
    GameConfig::addGameEngineInfo(player);
    const char* const address = "127.0.41.1";
    server->bindPeer('O', ntohl(inet_addr(address)), PEER_INSTANCE);
    const std::string envelope = "<?xml version=\"1.0\"?><SOAP-ENV:Envelope "
                                 "xmlns:SOAP-ENV=\"http://schemas.xmlsoap.org/soap/envelope/\" "
                                 "xmlns:ns=\"urn:vorlane\"><SOAP-ENV:Body>";
    const std::string ids = "<lGameId>" + std::to_string(GAME) + "</lGameId><cSquare>79</cSquare>";
    const std::string body = envelope + "<ns:GetServerAnimation>" + ids + "<animationId><dType>0</dType><lUniqueId>" +
                             std::to_string(player->getUniqueId()) +
                             "</lUniqueId></animationId></ns:GetServerAnimation></SOAP-ENV:Body></SOAP-ENV:Envelope>";
    const std::string ask = "POST / HTTP/1.1\r\nHost: 127.0.0.1\r\nContent-Type: text/xml\r\nContent-Length: " +
                            std::to_string(body.size()) + "\r\n\r\n" + body;
    const std::string slow = "POST / HTTP/1.1\r\nHost: 127.0.0.1\r\nContent-Type: text/xml\r\nContent-Length: "
                             "9000\r\n\r\n" +
                             envelope + "<ns:SetClientMove><lGameId>" + std::to_string(GAME) +
                             "</lGameId><cMoveSquare>79</cMoveSquare><cBoard>";
    int reader = connectFrom(port, address, 4096);
    ASSERT_GE(reader, 0);
    ASSERT_EQ(::send(reader, ask.data(), ask.size(), MSG_NOSIGNAL), static_cast<ssize_t>(ask.size()));
    char first[64];
    ASSERT_GT(::recv(reader, first, sizeof(first), 0), 0); // on its way; read on later
    std::vector<int> held;
    auto hold = [&](int count) {
        for (int i = 0; i < count; ++i) {
            held.push_back(connectFrom(port, address));
            ASSERT_GE(held.back(), 0);
            ASSERT_EQ(::send(held.back(), slow.data(), slow.size(), MSG_NOSIGNAL), static_cast<ssize_t>(slow.size()));
        }
    };
    hold(InternetServer::MAX_PEER_CONNECTIONS - 1);
    const auto opened = std::chrono::steady_clock::now();
    ASSERT_TRUE(nettest::waitFor([&] { return server->getConnectionCount() == InternetServer::MAX_PEER_CONNECTIONS; }));
    ASSERT_TRUE(nettest::waitFor([&] { return millisSince(opened) > InternetServer::EVICTABLE_AFTER_MILLIS; }));
    hold(4);
    ASSERT_TRUE(nettest::waitFor([&] { return server->getConnectionCount() == InternetServer::MAX_PEER_CONNECTIONS; }));
    const std::string answer = answerWithin(reader, 30000);
    EXPECT_NE(answer.find("<dResult>0</dResult>"), std::string::npos) << answer.size();
    EXPECT_NE(answer.find("</SOAP-ENV:Envelope>"), std::string::npos) << answer.size();
    ::close(reader);
    for (int h : held)
        ::close(h);
    GameConfig::removeGameEngineInfo(player->getUniqueId());
    std::remove(file.c_str());
}

// A connection that trickles its request delays no other peer, is cut off
// at the request deadline, and does not hold up a stop.
TEST_F(HostilePeer, ATricklingConnectionDelaysNoOneAndIsCutOff)
{
    Trickler slow(port, slowRequest());
    ASSERT_TRUE(slow.connected);
    ASSERT_TRUE(nettest::waitFor([&] { return slow.sent.load() >= 3; }));
    Caller peer(port, nettest::LOOPBACK, PEER_INSTANCE);
    EXPECT_EQ(peer.start().dResult, -3);
    EXPECT_FALSE(slow.cutOff.load()); // served while the trickle goes on
    EXPECT_TRUE(
        nettest::waitFor([&] { return slow.cutOff.load(); },
                         (InternetServer::REQUEST_DEADLINE_SECONDS + InternetServer::REQUEST_DEADLINE_SECONDS) * 1000));
    EXPECT_LT(slow.sent.load(), static_cast<int>(slowRequest().size()));
}

TEST_F(HostilePeer, TheServerStopsAtOnceBesideTricklingConnections)
{
    Trickler first(port, slowRequest());
    Trickler second(port, slowRequest());
    ASSERT_TRUE(nettest::waitFor([&] { return server->getConnectionCount() == 2; }));
    const auto start = std::chrono::steady_clock::now();
    server->stop();
    EXPECT_LT(millisSince(start), 1000);
    EXPECT_EQ(server->getConnectionCount(), 0);
}

// A peer that stops reading in the middle of a long answer: the stop shuts
// the socket down under the writing thread, which must neither hang nor end
// the program with SIGPIPE.
// Callers at the peer's address that ask for a big face and never read the
// answer: one face is on its way at a time, every other request for a face,
// asked or sent, is answered not ready at once without its file, and the
// next face goes out once the first connection has ended.
TEST_F(HostilePeer, FaceTransfersGoOneAtATime)
{
    const std::string file = "net-hostile-one-face.flc";
    std::ofstream(file, std::ios::binary) << std::string(4 * 1024 * 1024, 'F');
    ot::RefPtr<graphics::Face> face = new graphics::Face("face", "a face");
    face->setAnimationInfo(0, new graphics::FlicAnimationInfo(file, 1, 154, 157));
    ot::RefPtr<GameEngineInfo> player = new GameEngineInfo(0, 0, "ONE FACE", "", face);
    GameConfig::addGameEngineInfo(player);
    const char* const source = "127.0.41.1";
    server->bindPeer('O', ntohl(inet_addr(source)), PEER_INSTANCE);
    auto request = [&](const std::string& operation) {
        const std::string body =
            "<?xml version=\"1.0\"?><SOAP-ENV:Envelope xmlns:SOAP-ENV=\"http://schemas.xmlsoap.org/soap/envelope/\" "
            "xmlns:ns=\"urn:vorlane\"><SOAP-ENV:Body>" +
            operation + "</SOAP-ENV:Body></SOAP-ENV:Envelope>";
        return "POST / HTTP/1.1\r\nHost: 127.0.0.1\r\nContent-Type: text/xml\r\nContent-Length: " +
               std::to_string(body.size()) + "\r\n\r\n" + body;
    };
    const std::string ids = "<lGameId>" + std::to_string(GAME) + "</lGameId><cSquare>79</cSquare>";
    const std::string ask =
        request("<ns:GetServerAnimation>" + ids + "<animationId><dType>0</dType><lUniqueId>" +
                std::to_string(player->getUniqueId()) + "</lUniqueId></animationId></ns:GetServerAnimation>");
    const std::string send =
        request("<ns:SetClientAnimation>" + ids + "<animation><animFileName>f.flc</animFileName><cData>" +
                std::string(4000, 'A') + "</cData></animation></ns:SetClientAnimation>");
    auto open = [&](const std::string& text) {
        int fd = connectFrom(port, source, 4096);
        EXPECT_GE(fd, 0);
        if (fd >= 0) {
            EXPECT_EQ(::send(fd, text.data(), text.size(), MSG_NOSIGNAL), static_cast<ssize_t>(text.size()));
        }
        return fd;
    };
    int held = open(ask);
    char first[64];
    ASSERT_GT(::recv(held, first, sizeof(first), 0), 0); // the face is on its way; no more is read
    for (const std::string* text : {&ask, &ask, &send, &ask}) {
        int fd = open(*text);
        const std::string answer = answerWithin(fd, 10000);
        EXPECT_NE(answer.find("<dResult>-3</dResult>"), std::string::npos) << answer.substr(0, 300);
        EXPECT_LT(answer.size(), 4096u);
        ::close(fd);
    }
    EXPECT_EQ(server->getIncomingCount(), 0);
    ::close(held);
    std::string answer;
    EXPECT_TRUE(nettest::waitFor([&] {
        int fd = open(ask);
        answer = answerWithin(fd, 10000);
        ::close(fd);
        return answer.find("<dResult>0</dResult>") != std::string::npos;
    }));
    EXPECT_GT(answer.size(), 4u * 1024 * 1024);
    GameConfig::removeGameEngineInfo(player->getUniqueId());
    std::remove(file.c_str());
}

TEST_F(HostilePeer, TheServerStopsAtOnceWhileWritingToAPeerThatDoesNotRead)
{
    const std::string file = "net-hostile-big-face.flc";
    std::ofstream(file, std::ios::binary) << std::string(6 * 1024 * 1024, 'F');
    ot::RefPtr<graphics::Face> face = new graphics::Face("face", "a face");
    face->setAnimationInfo(0, new graphics::FlicAnimationInfo(file, 1, 154, 157));
    ot::RefPtr<GameEngineInfo> player = new GameEngineInfo(0, 0, "BIG FACE", "", face);
    GameConfig::addGameEngineInfo(player);
    server->bindPeer('O', INADDR_LOOPBACK, PEER_INSTANCE);
    const std::string body =
        "<?xml version=\"1.0\"?><SOAP-ENV:Envelope xmlns:SOAP-ENV=\"http://schemas.xmlsoap.org/soap/envelope/\" "
        "xmlns:ns=\"urn:vorlane\"><SOAP-ENV:Body><ns:GetServerAnimation><lGameId>" +
        std::to_string(GAME) + "</lGameId><cSquare>79</cSquare><animationId><dType>0</dType><lUniqueId>" +
        std::to_string(player->getUniqueId()) +
        "</lUniqueId></animationId></ns:GetServerAnimation></SOAP-ENV:Body>"
        "</SOAP-ENV:Envelope>";
    int fd = ::socket(AF_INET, SOCK_STREAM, 0);
    int small = 4096;
    ::setsockopt(fd, SOL_SOCKET, SO_RCVBUF, &small, sizeof(small));
    sockaddr_in address{};
    address.sin_family = AF_INET;
    address.sin_port = htons(static_cast<uint16_t>(port));
    address.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
    ASSERT_EQ(::connect(fd, reinterpret_cast<sockaddr*>(&address), sizeof(address)), 0);
    const std::string request = "POST / HTTP/1.1\r\nHost: 127.0.0.1\r\nContent-Type: text/xml\r\nContent-Length: " +
                                std::to_string(body.size()) + "\r\n\r\n" + body;
    ASSERT_EQ(::send(fd, request.data(), request.size(), MSG_NOSIGNAL), static_cast<ssize_t>(request.size()));
    char first[64];
    EXPECT_GT(::recv(fd, first, sizeof(first), 0), 0); // the answer has begun; no more is read
    std::this_thread::sleep_for(std::chrono::milliseconds(300));
    const auto start = std::chrono::steady_clock::now();
    server->stop();
    EXPECT_LT(millisSince(start), 1000);
    ::close(fd);
    GameConfig::removeGameEngineInfo(player->getUniqueId());
    std::remove(file.c_str());
}

namespace {

// A hostile server: accepts calls and answers each one byte per 100 ms.
class TricklingServer {
public:
    TricklingServer()
    {
        listener = ::socket(AF_INET, SOCK_STREAM, 0);
        sockaddr_in address{};
        address.sin_family = AF_INET;
        address.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
        socklen_t length = sizeof(address);
        ::bind(listener, reinterpret_cast<sockaddr*>(&address), sizeof(address));
        ::listen(listener, 4);
        ::getsockname(listener, reinterpret_cast<sockaddr*>(&address), &length);
        port = ntohs(address.sin_port);
        acceptor = std::thread([this] {
            pollfd p{listener, POLLIN, 0};
            while (!stopping.load()) {
                if (::poll(&p, 1, 50) <= 0)
                    continue;
                int fd = ::accept(listener, nullptr, nullptr);
                if (fd >= 0)
                    answers.push_back(std::unique_ptr<Trickle>(new Trickle(fd, stopping)));
            }
        });
    }
    ~TricklingServer()
    {
        stopping.store(true);
        acceptor.join();
        answers.clear();
        ::close(listener);
    }
    int port = -1;

private:
    struct Trickle {
        Trickle(int socket, std::atomic<bool>& stop) : fd(socket)
        {
            worker = std::thread([this, &stop] {
                const std::string answer =
                    "HTTP/1.1 200 OK\r\nContent-Type: text/xml\r\nContent-Length: 900\r\n\r\n" + std::string(900, ' ');
                const auto end = std::chrono::steady_clock::now() + std::chrono::seconds(30);
                for (size_t i = 0; i < answer.size() && !stop.load() && std::chrono::steady_clock::now() < end; ++i) {
                    if (::send(fd, answer.data() + i, 1, MSG_NOSIGNAL) != 1)
                        break;
                    std::this_thread::sleep_for(std::chrono::milliseconds(100));
                }
            });
        }
        ~Trickle()
        {
            worker.join();
            ::close(fd);
        }
        int fd;
        std::thread worker;
    };
    int listener = -1;
    std::atomic<bool> stopping{false};
    std::thread acceptor;
    std::vector<std::unique_ptr<Trickle>> answers;
};

} // namespace

// Against a server that trickles its answers, a call ends at its deadline and
// stopping the client ends the call in flight at once.
TEST(HostileServer, ACallEndsAtItsDeadlineAndAStopAtOnce)
{
    TricklingServer hostile;
    const std::string address = "127.0.0.1:" + std::to_string(hostile.port);
    ot::RefPtr<WSClientgSoapWrapper> wrapper = new WSClientgSoapWrapper();
    wrapper->initialize();
    INT dResult = 0;
    BOOL bSuccess = 1;
    BOOL bEndOfStream = 0;
    auto start = std::chrono::steady_clock::now();
    wrapper->executeCommand(new InternetSenderCommandWS(WS_START_GAME_SYNC_ID), address, 'O', -1, dResult, bSuccess,
                            bEndOfStream);
    EXPECT_FALSE(bSuccess);
    EXPECT_LT(millisSince(start), (WSClientgSoapWrapper::CALL_DEADLINE_SECONDS + 3) * 1000);
    wrapper->release();

    ot::RefPtr<InternetClient> client = new InternetClient(address, new WSClientgSoapWrapper());
    client->setSquare('O');
    client->pushOutcomingCommand(new InternetSenderCommandWS(WS_START_GAME_SYNC_ID));
    ASSERT_TRUE(client->start());
    ASSERT_TRUE(nettest::waitFor([&] { return client->isBusy() != 0; }));
    std::this_thread::sleep_for(std::chrono::milliseconds(300));
    start = std::chrono::steady_clock::now();
    client->stop();
    EXPECT_LT(millisSince(start), 1000);
    client->disable();
}

// A network game waiting on a server that trickles: stopping the game's
// network player and its sender returns at once.
TEST(HostileServer, ANetworkGameStopsAtOnceWhileThePeerTrickles)
{
    TricklingServer hostile;
    ot::RefPtr<InternetClient> client =
        new InternetClient("127.0.0.1:" + std::to_string(hostile.port), new WSClientgSoapWrapper());
    {
        engines::RemoteEngineClient engine(1, client);
        ASSERT_TRUE(engine.startSender('O'));
        std::thread game([&] {
            INT type = 1;
            LONG id = -1;
            engine.beforeGame(-1, 'X', &type, &id);
        });
        EXPECT_TRUE(nettest::waitFor([&] { return client->isBusy() != 0; }));
        std::this_thread::sleep_for(std::chrono::milliseconds(300));
        const auto start = std::chrono::steady_clock::now();
        engine.setStopped(true);
        engine.disableSender();
        game.join();
        EXPECT_LT(millisSince(start), 1000);
        EXPECT_TRUE(engine.isSenderStopped());
    }
    client = nullptr;
}

namespace {

const std::string NO_STONES(361, 'N');

std::string stoneAt(int square, char side = 'X')
{
    std::string board = NO_STONES;
    board[static_cast<size_t>(square)] = side;
    return board;
}

} // namespace

// Requests that would change nothing are refused, not accepted, and each
// reason is logged once per address.
TEST_F(HostilePeer, RequestsThatChangeNothingAreRefused)
{
    LogCapture log("game.InternetServer");
    Caller peer(port, nettest::LOOPBACK, PEER_INSTANCE);
    startGame(peer);
    struct Case {
        const char* what;
        int position;
        std::string board;
        int result;
    };
    const Case cases[] = {
        {"a move", 7, stoneAt(7), 0},
        {"the same move again", 7, stoneAt(7), WS_REFUSED},
        {"the same square on another board", 7, stoneAt(7, 'O'), 0},
        {"a square off the board", 361, NO_STONES, WS_REFUSED},
        {"a square off the board again", 400, NO_STONES, WS_REFUSED},
        {"no square", -1, NO_STONES, WS_REFUSED},
        {"an unknown end", -6, NO_STONES, WS_REFUSED},
    };
    for (const Case& c : cases)
        EXPECT_EQ(peer.setMove(c.position, c.board), c.result) << c.what;
    EXPECT_EQ(server->getIncomingCount(), 2);
    EXPECT_EQ(log.count("no such square"), 1);

    // After the end of the game here, moves and a forged end on time change
    // nothing either.
    server->endGame('O', 0, NO_STONES);
    EXPECT_EQ(peer.setMove(8, stoneAt(8)), WS_REFUSED);
    EXPECT_EQ(peer.setMove(engines::PEER_LOST_ON_TIME, NO_STONES), WS_REFUSED);
    EXPECT_EQ(server->getIncomingCount(), 2);
    EXPECT_EQ(log.count("the game is over"), 1);
}

// A game that ends on this copy is told to the peer at its next request for
// a move, also after this copy's next game began; the answer names this copy.
TEST_F(HostilePeer, AGameEndedHereIsToldToThePeersNextRequest)
{
    Caller peer(port, nettest::LOOPBACK, PEER_INSTANCE);
    Caller stranger(port, STRANGER, STRANGER_INSTANCE);
    startGame(peer);
    server->endGame('O', engines::PEER_STOPPED, stoneAt(5));
    for (int round = 0; round < 2; ++round) {
        api__GetServerMoveResult end = peer.getMove();
        EXPECT_EQ(end.dResult, 0);
        EXPECT_EQ(end.dMovePosition, engines::PEER_STOPPED);
        ASSERT_NE(end.cBoard, nullptr);
        EXPECT_EQ(std::string(reinterpret_cast<const char*>(end.cBoard->__ptr)), stoneAt(5));
        EXPECT_EQ(end.lVorlaneId, getInstanceId());
        // This copy's next game begins.
        server->setGameId(GAME + 1);
    }
    EXPECT_EQ(stranger.getMove().dResult, -3);
    api__GetServerMoveResult unknown = peer.getMove('O', GAME + 7);
    EXPECT_EQ(unknown.dResult, -3);
    EXPECT_EQ(unknown.lVorlaneId, getInstanceId());
}

// A second copy at the peer's own address (one NAT) has another instance id:
// it reaches nothing of the game, and while the peer goes on talking it is
// told that the game is taken.
TEST_F(HostilePeer, ASecondCopyAtThePeersAddressIsToldTheGameIsTaken)
{
    Caller peer(port, nettest::LOOPBACK, PEER_INSTANCE);
    Caller second(port, nettest::LOOPBACK, STRANGER_INSTANCE);
    startGame(peer);
    InternetSenderCommandWSPtr line = new InternetSenderCommandWS(WS_GET_CHAT_MESSAGE_ID, 'O');
    line->setMessage("for the peer");
    server->pushOutcomingCommand(line);
    EXPECT_EQ(second.say("hello"), -3);
    EXPECT_EQ(second.hear(), "(none)");
    int answer = -3;
    EXPECT_TRUE(nettest::waitFor([&] {
        peer.hear();
        answer = second.start().dResult;
        return answer != -3;
    }));
    EXPECT_EQ(answer, WS_REFUSED);
    EXPECT_FALSE(server->isGameOver('O'));
    EXPECT_FALSE(server->hasPeerLeft('O'));
    EXPECT_EQ(server->getIncomingCount(), 0);
}

// A copy started again at the peer's address has a new instance id: once the
// old one is silent its game ends here (the opponent left), and the new copy
// waits for the next game like any caller.
TEST_F(HostilePeer, APeerStartedAgainHasLeftTheGame)
{
    testsupport::PostedTexts posted;
    Caller peer(port, nettest::LOOPBACK, PEER_INSTANCE);
    startGame(peer);
    Caller restarted(port, nettest::LOOPBACK, STRANGER_INSTANCE);
    const auto began = std::chrono::steady_clock::now();
    EXPECT_TRUE(nettest::waitFor([&] {
        EXPECT_EQ(restarted.start().dResult, -3);
        return server->hasPeerLeft('O');
    }));
    EXPECT_LT(millisSince(began), 30000);
    EXPECT_TRUE(server->isGameOver('O'));
    const std::vector<std::string> texts = posted.texts();
    EXPECT_EQ(std::count(texts.begin(), texts.end(), ResourceBundle::getMessage("game.opponentleft")), 1);
    InternetSenderCommandWSPtr waiting = server->popIncomingCommand(WS_START_GAME_SYNC_ID, 'O');
    ASSERT_TRUE(waiting);
    EXPECT_EQ(waiting->getPeerInstanceId(), STRANGER_INSTANCE);
    EXPECT_EQ(peer.setMove(7, stoneAt(7)), WS_REFUSED);
}

// The calling side sees a serving copy that was started again: an answer
// that names another instance than the game's start answer did.
TEST_F(HostilePeer, AClientSeesAServerStartedAgain)
{
    ot::RefPtr<InternetClient> client =
        new InternetClient(std::string(nettest::LOOPBACK) + ":" + std::to_string(port), new WSClientgSoapWrapper());
    client->setSquare('O');
    client->setGameId(GAME);
    client->setPeerInstanceId(getInstanceId() + 1);
    InternetSenderCommandWSPtr ask = new InternetSenderCommandWS(WS_GET_SERVER_MOVE_ID);
    ask->setUnique(1);
    client->pushOutcomingCommand(ask);
    ASSERT_TRUE(client->start());
    EXPECT_TRUE(nettest::waitFor([&] { return client->hasPeerLeft() != 0; }));
    client->disable();

    ot::RefPtr<InternetClient> same =
        new InternetClient(std::string(nettest::LOOPBACK) + ":" + std::to_string(port), new WSClientgSoapWrapper());
    same->setSquare('O');
    same->setGameId(GAME);
    same->setPeerInstanceId(getInstanceId());
    same->pushOutcomingCommand(ask);
    ASSERT_TRUE(same->start());
    EXPECT_TRUE(nettest::waitFor([&] { return same->isConnected() != 0; }));
    EXPECT_FALSE(same->hasPeerLeft());
    same->disable();
}

// A network game that ends on the calling copy without a move tells the
// serving copy before its client stops.
TEST_F(HostilePeer, TheCallingCopysEndReachesTheServerBeforeItsClientStops)
{
    ot::RefPtr<InternetClient> client =
        new InternetClient(std::string(nettest::LOOPBACK) + ":" + std::to_string(port), new WSClientgSoapWrapper());
    server->bindPeer('O', INADDR_LOOPBACK, getInstanceId());
    {
        engines::RemoteEngineClient engine(1, client);
        ASSERT_TRUE(engine.startSender('O'));
        client->setGameId(GAME);
        engine.endRemote(stoneAt(3).c_str(), 'O', engines::PEER_STOPPED);
        engine.disableSender();
    }
    InternetSenderCommandWSPtr end = server->popIncomingCommand(WS_SET_CLIENT_MOVE_ID, 'O');
    ASSERT_TRUE(end);
    EXPECT_EQ(end->getMovePosition(), engines::PEER_STOPPED);
    EXPECT_EQ(end->getBoard(), stoneAt(3));
    client = nullptr;
}

// A calling copy whose side another caller holds says so and ends the start.
TEST_F(HostilePeer, AClientRefusedForATakenGameSaysSo)
{
    testsupport::PostedTexts posted;
    server->bindPeer('O', ntohl(inet_addr(STRANGER)), STRANGER_INSTANCE);
    ot::RefPtr<InternetClient> client =
        new InternetClient(std::string(nettest::LOOPBACK) + ":" + std::to_string(port), new WSClientgSoapWrapper());
    {
        engines::RemoteEngineClient engine(1, client);
        ASSERT_TRUE(engine.startSender('O'));
        INT type = 2;
        LONG id = -1;
        std::atomic<bool> refused{false};
        std::atomic<bool> done{false};
        std::thread start([&] {
            try {
                engine.beforeGame(-1, 'X', &type, &id);
            } catch (const engines::EngineException&) {
                refused = true;
            }
            done = true;
        });
        EXPECT_TRUE(nettest::waitFor([&] { return done.load(); }));
        engine.setStopped(true);
        start.join();
        EXPECT_TRUE(refused);
        EXPECT_EQ(id, -1);
        engine.disableSender();
    }
    const std::vector<std::string> texts = posted.texts();
    EXPECT_EQ(std::count(texts.begin(), texts.end(), ResourceBundle::getMessage("game.taken")), 1);
    client = nullptr;
}
