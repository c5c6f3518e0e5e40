// The network opponents' engines against their sender queues, with the
// answers of the peer put into the queues by hand. The client engine's
// client thread is never started here, so nothing goes on the wire.

#include <string>
#include <thread>

#include <gtest/gtest.h>

#include "engines/CStopException.h"
#include "game/Board.h"
#include "game/GameConfig.h"
#include "game/GameEngineInfo.h"
#include "game/net/InternetClient.h"
#include "game/net/InternetServer.h"
#include "game/net/RemoteEngineClient.h"
#include "game/net/RemoteEngineServer.h"
#include "graphics/faces/Face.h"

#include "NetTestSupport.h"
#include <memory>

using namespace game;

namespace {

// A wrapper that is never called: the tests drive the queues themselves.
class NoCalls : public AbstractProtocolWrapper {
public:
    void initialize() override {}
    void release() override {}
    InternetSenderCommandWSPtr executeCommand(const InternetSenderCommandWSPtr&, const String&, CHAR, LONG, INT& dResult,
                                              BOOL& bSuccess, BOOL& bEndOfStream) override
    {
        dResult = -3;
        bSuccess = 0;
        bEndOfStream = 0;
        return InternetSenderCommandWSPtr();
    }
};

ot::RefPtr<Board> emptyBoard()
{
    return new Board(Board::DEFAULT_ROWS, Board::DEFAULT_COLUMNS);
}

InternetSenderCommandWSPtr peerMove(INT id, CHAR square, INT position, const std::string& board, LONG duration)
{
    InternetSenderCommandWSPtr c = new InternetSenderCommandWS(id, square);
    c->setMovePosition(position);
    c->setBoard(board);
    c->setMoveDuration(duration);
    return c;
}

std::string withStones(std::initializer_list<std::pair<int, char>> stones)
{
    std::string text(361, 'N');
    for (const auto& s : stones)
        text[static_cast<size_t>(s.first)] = s.second;
    return text;
}

} // namespace

// What a received move turns into, on the board before it (empty here).
TEST(RemoteEngine, ReceivedMovesAreCheckedAgainstTheBoard)
{
    struct Case {
        INT position;
        std::string board;
        INT expected;
    };
    const Case cases[] = {
        {7, withStones({{7, 'O'}}), 7},
        {7, withStones({{7, 'O'}, {8, 'X'}}), -2},  // two differences
        {7, withStones({{9, 'O'}}), -2},            // another square
        {7, withStones({}), -2},                    // no difference
        {7, withStones({{7, 'O'}}).substr(0, 200), -2},  // short board text
        {7, withStones({{7, 'O'}, {8, 'Q'}}), -2},       // not a square character
        {361, withStones({{7, 'O'}}), -2},               // off the board
        {-6, withStones({}), -2},
        {-5, "", -5},
        {-4, "", -4},
        {-3, "", -3},
        {-2, "", -2},
    };
    for (const Case& c : cases)
        EXPECT_EQ(engines::RemoteEngine::checkMove(emptyBoard(), c.position, c.board), c.expected) << c.position;
}

TEST(RemoteEngine, ClientHandsOverTheLocalMoveExceptAsFirstMover)
{
    ot::RefPtr<InternetClient> client = new InternetClient("127.0.0.1:1", new NoCalls());
    engines::RemoteEngineClient engine(1, client);
    EXPECT_EQ(std::string(engine.getType()), "remoteEngineClient");
    EXPECT_THROW(engine.move(nullptr, 'O', 0), engines::EngineException);
    engine.setFirstMove(1);

    client->pushIncomingCommand(peerMove(WS_GET_SERVER_MOVE_ID, NO_SQUARE, 180, withStones({{180, 'O'}}), 55));
    LONG duration = 0;
    EXPECT_EQ(engine.moveRemote(emptyBoard(), 'O', -1, -1, &duration), 180);
    EXPECT_EQ(duration, 55);
    EXPECT_FALSE(engine.isFirstMove());
    EXPECT_FALSE(client->hasOutgoingCommand(WS_SET_CLIENT_MOVE_ID));
    EXPECT_TRUE(client->hasOutgoingCommand(WS_GET_SERVER_MOVE_ID));
    client->reset();

    // The second call hands the local move over first; -3 passes unchecked.
    ot::RefPtr<Board> board = emptyBoard();
    board->getData()[180] = 'O';
    board->getData()[181] = 'X';
    client->pushIncomingCommand(peerMove(WS_GET_SERVER_MOVE_ID, NO_SQUARE, -3, "", 0));
    EXPECT_EQ(engine.moveRemote(board, 'O', 181, 900, &duration), -3);
    InternetSenderCommandWSPtr local = client->popOutgoingCommand(WS_SET_CLIENT_MOVE_ID);
    ASSERT_TRUE(local);
    EXPECT_EQ(local->getMovePosition(), 181);
    EXPECT_EQ(local->getMoveDuration(), 900);
    EXPECT_EQ(local->getSquare(), 'O');
    EXPECT_EQ(local->isResultQueued(), 0);
    EXPECT_EQ(local->getBoard(), withStones({{180, 'O'}, {181, 'X'}}));

    client->reset();
    engine.afterGame(board->getData(), 'O', -1, 0);
    EXPECT_EQ(client->getOutgoingCount(), 0);
    engine.afterGame(board->getData(), 'O', 200, 10);
    EXPECT_TRUE(client->hasOutgoingCommand(WS_SET_CLIENT_MOVE_ID, 'O'));
}

TEST(RemoteEngine, EveryWaitEndsWithTheStop)
{
    ot::RefPtr<InternetClient> client = new InternetClient("127.0.0.1:1", new NoCalls());
    engines::RemoteEngineClient clientEngine(1, client);
    ot::RefPtr<InternetServer> server = InternetServer::getInstance();
    engines::RemoteEngineServer serverEngine(1, server);
    std::thread stopper([&] {
        std::this_thread::sleep_for(std::chrono::milliseconds(300));
        clientEngine.setStopped(true);
        serverEngine.setStopped(true);
    });
    EXPECT_THROW(clientEngine.moveRemote(emptyBoard(), 'O', -1, -1, nullptr), engines::CStopException);
    EXPECT_THROW(serverEngine.moveRemote(emptyBoard(), 'X', -1, -1, nullptr), engines::CStopException);
    stopper.join();
    INT type = -1;
    LONG id = -1;
    clientEngine.beforeGame(-1, 'X', &type, &id);
    EXPECT_EQ(id, -1);
    server->reset();
}

TEST(RemoteEngine, ServerOffersTheLocalMoveAndWaitsForItsFetchAtTheEnd)
{
    ot::RefPtr<InternetServer> server = InternetServer::getInstance();
    server->reset();
    {
        engines::RemoteEngineServer engine(1, server);
        EXPECT_EQ(std::string(engine.getType()), "remoteEngineServer");
        ot::RefPtr<Board> board = emptyBoard();
        board->getData()[10] = 'O';
        server->pushIncomingCommand(peerMove(WS_SET_CLIENT_MOVE_ID, 'O', 11, withStones({{10, 'O'}, {11, 'X'}}), 3));
        LONG duration = 0;
        EXPECT_EQ(engine.moveRemote(board, 'X', 10, 77, &duration), 11);
        InternetSenderCommandWSPtr offer = server->popOutgoingCommand(WS_GET_SERVER_MOVE_ID, 'O');
        ASSERT_TRUE(offer);
        EXPECT_EQ(offer->getMovePosition(), 10);
        EXPECT_EQ(offer->getMoveDuration(), 77);

        // Nothing to hand over: one pass and back.
        engine.afterGame(board->getData(), 'X', -1, 0);
        EXPECT_EQ(server->getOutgoingCount(), 0);
        // A last move waits until the client fetched it.
        std::thread fetcher([&] {
            nettest::waitFor([&] { return bool(server->popOutgoingCommand(WS_GET_SERVER_MOVE_ID, 'O')); });
        });
        engine.afterGame(board->getData(), 'X', 12, 5);
        fetcher.join();
        EXPECT_EQ(server->getOutgoingCount(), 0);
    }
    server->reset();
    InternetServer::releaseInstance();
}

TEST(RemoteEngine, ServerStartAdoptsThePeersGameAndAnswersIt)
{
    InternetServer::setBindAddress(nettest::LOOPBACK);
    ot::RefPtr<InternetServer> server = InternetServer::getInstance();
    server->setPort(nettest::freePort());
    ASSERT_TRUE(server->start());
    server->reset();
    server->setGameId(-1);
    {
        engines::RemoteEngineServer engine(1, server);
        server->pushIncomingCommand(peerMove(WS_SET_CLIENT_MOVE_ID, 'O', 1, "", 0));  // a stale move
        InternetSenderCommandWSPtr start = new InternetSenderCommandWS(WS_START_GAME_SYNC_ID, 'O');
        start->setGameId(900);
        start->setGameType(2);
        server->pushIncomingCommand(start);
        INT type = -1;
        LONG id = -1;
        // Server stop would end it; the request is already there.
        engine.beforeGame(-1, 'O', &type, &id);
        EXPECT_EQ(id, 900);
        EXPECT_EQ(type, 2);
        EXPECT_EQ(server->getGameId(), 900);
        EXPECT_EQ(server->getIncomingCount(), 0);
        InternetSenderCommandWSPtr answer = server->popOutgoingCommand(WS_START_GAME_SYNC_ID, 'O');
        ASSERT_TRUE(answer);
        EXPECT_EQ(answer->getGameId(), 900);
    }
    server->stop();
    server->reset();
    InternetServer::releaseInstance();
}

TEST(RemoteEngine, FactoryBuildsTheOpponentByTheServerFlag)
{
    ot::RefPtr<GameEngineInfo> served = new GameEngineInfo(1, 2, "SERVED", "", ot::RefPtr<graphics::Face>());
    served->setServer(1);
    ot::RefPtr<GameEngineInfo> called = new GameEngineInfo(1, 2, "CALLED", "", ot::RefPtr<graphics::Face>());
    called->setServer(0);
    called->setServerURL("127.0.0.1:9123");
    GameConfig::addGameEngineInfo(served);
    GameConfig::addGameEngineInfo(called);
    {
        std::unique_ptr<engines::AbstractEngine> server(GameConfig::createGameEngine(served->getUniqueId()));
        auto* s = dynamic_cast<engines::RemoteEngineServer*>(server.get());
        ASSERT_NE(s, nullptr);
        EXPECT_EQ(s->getId(), served->getUniqueId());
        EXPECT_TRUE(s->isRemote());
        EXPECT_FALSE(s->isClient());

        std::unique_ptr<engines::AbstractEngine> client(GameConfig::createGameEngine(called->getUniqueId()));
        auto* c = dynamic_cast<engines::RemoteEngineClient*>(client.get());
        ASSERT_NE(c, nullptr);
        EXPECT_TRUE(c->isClient());
        ASSERT_TRUE(c->getInternetClient());
        EXPECT_NE(c->getInternetClient()->getEndpoint().find("127.0.0.1:9123"), std::string::npos);
        EXPECT_FALSE(c->isConnected());
    }
    GameConfig::removeGameEngineInfo(served->getUniqueId());
    GameConfig::removeGameEngineInfo(called->getUniqueId());
    EXPECT_EQ(InternetClient::getRegistrySize(), 0);
    InternetServer::releaseInstance();
}
