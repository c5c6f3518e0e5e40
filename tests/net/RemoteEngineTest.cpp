// The network opponents' engines against their sender queues, with the
// answers of the peer put into the queues by hand. The client engine's
// client thread is never started here, so nothing goes on the wire.

#include <atomic>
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
        // Leaves all three out values set and returns a null reply, so a call that did come
        // through would count as failed, not as an answer of the peer.
        dResult = -3;
        bSuccess = 0;
        bEndOfStream = 0;
        return InternetSenderCommandWSPtr();
    }
};

// Each call makes a new board, so stones that one test sets do not show up in another. The tests
// take it to have the 361 squares that withStones writes.
ot::RefPtr<Board> emptyBoard()
{
    return new Board(Board::DEFAULT_ROWS, Board::DEFAULT_COLUMNS);
}

// Builds a queue entry as if it had come from the peer. The board text is the position after the
// move, so against the receiver's own board it must differ in just the square of that move. No
// game id is set here.
InternetSenderCommandWSPtr peerMove(INT id, CHAR square, INT position, const std::string& board, LONG duration)
{
    InternetSenderCommandWSPtr c = new InternetSenderCommandWS(id, square);
    c->setMovePosition(position);
    c->setBoard(board);
    c->setMoveDuration(duration);
    return c;
}

// Writes a board text with one character per square, the index being the position and 'N' an empty
// square. {{7, 'O'}} gives 361 characters with an O at index 7 and N elsewhere. Positions are not
// checked and must stay within 0 to 360; when a position is given twice, the later stone wins.
std::string withStones(std::initializer_list<std::pair<int, char>> stones)
{
    std::string text(361, 'N');
    for (const auto& s : stones)
        text[static_cast<size_t>(s.first)] = s.second;
    return text;
}

// This copy's server, serving on a free loopback port with empty queues.
ot::RefPtr<InternetServer> startedServer()
{
    // The address is set before the instance is fetched and started, so that the server listens on
    // loopback from the start.
    InternetServer::setBindAddress(nettest::LOOPBACK);
    ot::RefPtr<InternetServer> server = InternetServer::getInstance();
    server->setPort(nettest::freePort());
    // The result of the start is not looked at here; callers check isStopped() on the server they
    // get back before they rely on it.
    server->start();
    server->reset();
    return server;
}

// Takes the caller's pointer by reference, so that setting it to null drops the caller's own hold
// on the server before the shared instance is released. Engines that use the server should be gone
// by then, which is why the tests keep them in an inner scope.
void releaseServer(ot::RefPtr<InternetServer>& server)
{
    server->stop();
    server->reset();
    server = nullptr;
    InternetServer::releaseInstance();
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
    // A move on the board counts when the received text differs from the local board in that one
    // square: position 7 with an O at 7 gives 7. A text that does not fit turns the move into -2.
    // The codes -5 to -2 come back as they are, even with an empty text, while -6 lies outside
    // that range and becomes -2.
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
    // The position is printed on a failure, since many of the cases expect the same -2.
    for (const Case& c : cases)
        EXPECT_EQ(engines::RemoteEngine::checkMove(emptyBoard(), c.position, c.board), c.expected) << c.position;
}

TEST(RemoteEngine, ClientHandsOverTheLocalMoveExceptAsFirstMover)
{
    ot::RefPtr<InternetClient> client = new InternetClient("127.0.0.1:1", new NoCalls());
    engines::RemoteEngineClient engine(1, client);
    EXPECT_EQ(std::string(engine.getType()), "remoteEngineClient");
    // A plain move() is refused with an exception; this engine gets its moves through moveRemote,
    // which also takes the local move to hand over.
    EXPECT_THROW(engine.move(nullptr, 'O', 0), engines::EngineException);
    // As first mover the engine has no local move to pass on, so the next moveRemote just asks for
    // the peer's move. That call also clears the flag, which makes the second call below behave
    // differently.
    engine.setFirstMove(1);

    // The answer has to be queued before the call, because moveRemote waits for it and no other
    // thread here would supply it.
    client->pushIncomingCommand(peerMove(WS_GET_SERVER_MOVE_ID, NO_SQUARE, 180, withStones({{180, 'O'}}), 55));
    LONG duration = 0;
    EXPECT_EQ(engine.moveRemote(emptyBoard(), 'O', -1, -1, &duration), 180);
    EXPECT_EQ(duration, 55);
    EXPECT_FALSE(engine.isFirstMove());
    EXPECT_FALSE(client->hasOutgoingCommand(WS_SET_CLIENT_MOVE_ID));
    // The request for the peer's move stays in the queue, as nothing sends it. The reset that
    // follows clears it, so the checks on the second call see just what that call queued.
    EXPECT_TRUE(client->hasOutgoingCommand(WS_GET_SERVER_MOVE_ID));
    client->reset();

    // The second call hands the local move over first; -3 passes unchecked.
    ot::RefPtr<Board> board = emptyBoard();
    // The local board now holds the peer's stone at 180 and the local answer at 181, which is the
    // position that goes out with the move.
    board->getData()[180] = 'O';
    board->getData()[181] = 'X';
    client->pushIncomingCommand(peerMove(WS_GET_SERVER_MOVE_ID, NO_SQUARE, -3, "", 0));
    // 181 is the local move to hand over and 900 its duration; both turn up again in the queued
    // command.
    EXPECT_EQ(engine.moveRemote(board, 'O', 181, 900, &duration), -3);
    InternetSenderCommandWSPtr local = client->popOutgoingCommand(WS_SET_CLIENT_MOVE_ID);
    ASSERT_TRUE(local);
    EXPECT_EQ(local->getMovePosition(), 181);
    EXPECT_EQ(local->getMoveDuration(), 900);
    EXPECT_EQ(local->getSquare(), 'O');
    EXPECT_EQ(local->isResultQueued(), 0);
    // The text already includes the local move at 181, so a receiver whose board has just the
    // stone at 180 finds a single difference.
    EXPECT_EQ(local->getBoard(), withStones({{180, 'O'}, {181, 'X'}}));

    client->reset();
    // Position -1 means that there is no last move to tell, so nothing is queued. With 200 the
    // move is queued and the call returns although nobody fetches it, unlike the server engine's
    // afterGame, which waits.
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
    // One thread stops both engines while the two waits below run one after the other. The server
    // engine may thus be stopped already when its moveRemote begins, and must throw in that case
    // too.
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
    // On a stopped engine beforeGame returns without an exception, and the id left at -1 tells the
    // caller that no game was agreed.
    clientEngine.beforeGame(-1, 'X', &type, &id);
    EXPECT_EQ(id, -1);
    // The server instance is shared and stays alive after this test, so whatever the waits queued
    // is removed here.
    server->reset();
}

TEST(RemoteEngine, ServerOffersTheLocalMoveAndWaitsForItsFetchAtTheEnd)
{
    ot::RefPtr<InternetServer> server = InternetServer::getInstance();
    server->reset();
    {
        // The inner scope ends the engine before the server instance is released.
        engines::RemoteEngineServer engine(1, server);
        EXPECT_EQ(std::string(engine.getType()), "remoteEngineServer");
        ot::RefPtr<Board> board = emptyBoard();
        board->getData()[10] = 'O';
        // The command is marked 'O', the side the network opponent plays in the calling copy,
        // although the stone it brings is an X. Against the local board with an O at 10, the text
        // adds just the X at 11, so moveRemote returns 11.
        server->pushIncomingCommand(peerMove(WS_SET_CLIENT_MOVE_ID, 'O', 11, withStones({{10, 'O'}, {11, 'X'}}), 3));
        LONG duration = 0;
        EXPECT_EQ(engine.moveRemote(board, 'X', 10, 77, &duration), 11);
        // The local move, position 10 with duration 77, was put out for the client to fetch.
        // Popping it also empties the queue for the counts below.
        InternetSenderCommandWSPtr offer = server->popOutgoingCommand(WS_GET_SERVER_MOVE_ID, 'O');
        ASSERT_TRUE(offer);
        EXPECT_EQ(offer->getMovePosition(), 10);
        EXPECT_EQ(offer->getMoveDuration(), 77);

        // Nothing to hand over: one pass and back.
        engine.afterGame(board->getData(), 'X', -1, 0);
        EXPECT_EQ(server->getOutgoingCount(), 0);
        // A last move waits until the client fetched it.
        std::thread fetcher([&] {
            // Polls, because the move appears in the queue only once afterGame below has put it
            // there. Without this thread afterGame would go on waiting for the fetch.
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
    ot::RefPtr<InternetServer> server = startedServer();
    ASSERT_TRUE(server && !server->isStopped());
    server->reset();
    // With no game id of its own, the server has to take over the one that the peer's start names.
    server->setGameId(-1);
    {
        engines::RemoteEngineServer engine(1, server);
        // Queued ahead of the start, this move must neither be taken for the request nor stay
        // behind for the new game; the incoming count of 0 below shows that it is gone.
        server->pushIncomingCommand(peerMove(WS_SET_CLIENT_MOVE_ID, 'O', 1, "", 0));  // a stale move
        InternetSenderCommandWSPtr start = new InternetSenderCommandWS(WS_START_GAME_SYNC_ID, 'O');
        start->setGameId(900);
        start->setGameType(2);
        server->pushIncomingCommand(start);
        INT type = -1;
        LONG id = -1;
        // Server stop would end it; the request is already there.
        engine.beforeGame(-1, 'O', &type, &id);
        // Type and id went in as -1 and come back as the peer's 2 and 900. The server keeps the
        // same id, and its answer carries it back to the client.
        EXPECT_EQ(id, 900);
        EXPECT_EQ(type, 2);
        EXPECT_EQ(server->getGameId(), 900);
        EXPECT_EQ(server->getIncomingCount(), 0);
        InternetSenderCommandWSPtr answer = server->popOutgoingCommand(WS_START_GAME_SYNC_ID, 'O');
        ASSERT_TRUE(answer);
        EXPECT_EQ(answer->getGameId(), 900);
    }
    releaseServer(server);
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
        // The caller owns the engine that the factory returns, hence the unique_ptr.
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
        // Building the engine does not connect it, so the address needs no server behind it.
        EXPECT_FALSE(c->isConnected());
    }
    GameConfig::removeGameEngineInfo(served->getUniqueId());
    GameConfig::removeGameEngineInfo(called->getUniqueId());
    // Both engines ended with the scope above, and the client that the factory made for the second
    // one must have left the registry with it.
    EXPECT_EQ(InternetClient::getRegistrySize(), 0);
    InternetServer::releaseInstance();
}

// Neither copy has a game id: the start requests and answers without one are
// passed over, so no game -1 starts, and both wait until stopped.
TEST(RemoteEngine, AStartWithoutAGameIdOnEitherSideStartsNoGame)
{
    ot::RefPtr<InternetServer> server = startedServer();
    ASSERT_TRUE(server && !server->isStopped());
    server->reset();
    server->setGameId(-1);
    ot::RefPtr<InternetClient> client = new InternetClient("127.0.0.1:1", new NoCalls());
    {
        engines::RemoteEngineServer serverEngine(1, server);
        engines::RemoteEngineClient clientEngine(1, client);
        // No game id is set on this request nor on the answer below, which is the case under test;
        // the game type alone must not be enough to start a game.
        InternetSenderCommandWSPtr request = new InternetSenderCommandWS(WS_START_GAME_SYNC_ID, 'O');
        request->setGameType(2);
        server->pushIncomingCommand(request);
        InternetSenderCommandWSPtr answer = new InternetSenderCommandWS(WS_START_GAME_SYNC_ID);
        answer->setGameType(2);
        // Names an instance other than this one, as a peer in another process would.
        answer->setPeerInstanceId(getInstanceId() + 1);
        client->pushIncomingCommand(answer);
        ASSERT_TRUE(clientEngine.startSender('O'));
        LONG serverId = -1, clientId = -1;
        INT serverType = 0, clientType = 0;
        // Counts the beforeGame calls that came back. It is atomic because both threads raise it
        // while this one reads it.
        std::atomic<int> returned{0};
        std::thread serving([&] {
            serverEngine.beforeGame(-1, 'O', &serverType, &serverId);
            ++returned;
        });
        std::thread calling([&] {
            clientEngine.beforeGame(-1, 'X', &clientType, &clientId);
            ++returned;
        });
        // Both took the other's message and wait on.
        EXPECT_TRUE(nettest::waitFor([&] { return server->getIncomingCount() == 0 && client->getIncomingCount() == 0; }));
        // The queues are empty, so both messages were taken, yet neither call has returned: each
        // was passed over and the wait goes on.
        EXPECT_EQ(returned.load(), 0);
        // Both engines must be stopped before the joins, since nothing else ends the two waits.
        serverEngine.setStopped(true);
        clientEngine.setStopped(true);
        serving.join();
        calling.join();
        EXPECT_EQ(serverId, -1);
        EXPECT_EQ(clientId, -1);
        EXPECT_EQ(server->getGameId(), -1);
        EXPECT_FALSE(server->hasOutgoingCommand(WS_START_GAME_SYNC_ID));
    }
    client->disable();
    releaseServer(server);
}

// The start handshake offers the description of the local player as it is
// now; a network player on the local side has only a placeholder here, so
// nothing is offered for it (its peer's own description is passed on when it
// arrives).
TEST(RemoteEngine, TheStartOffersAFreshDescriptionOfTheLocalPlayerOnly)
{
    ot::RefPtr<GameEngineInfo> person =
        new GameEngineInfo(0, 0, "PERSON", "a person here", ot::RefPtr<graphics::Face>());
    ot::RefPtr<GameEngineInfo> network =
        new GameEngineInfo(1, 2, "NETWORK", "a network player", ot::RefPtr<graphics::Face>());
    GameConfig::addGameEngineInfo(person);
    GameConfig::addGameEngineInfo(network);
    ot::RefPtr<InternetClient> client = new InternetClient("127.0.0.1:1", new NoCalls());
    ot::RefPtr<InternetServer> server = startedServer();
    ASSERT_TRUE(server && !server->isStopped());
    {
        engines::RemoteEngineClient clientEngine(1, client);
        engines::RemoteEngineServer serverEngine(1, server);
        ASSERT_TRUE(clientEngine.startSender('O'));
        // Runs both sides of a start one after the other on this thread. Each side's message is
        // queued before its beforeGame, so neither call has to wait for the other, and both sides
        // already agree on game 77. The resets remove what an earlier round left.
        auto handshake = [&](const ot::RefPtr<GameEngineInfo>& local) {
            client->reset();
            server->reset();
            InternetSenderCommandWSPtr answer = new InternetSenderCommandWS(WS_START_GAME_SYNC_ID);
            answer->setGameId(77);
            client->pushIncomingCommand(answer);
            INT type = 2;
            LONG id = 77;
            clientEngine.beforeGame(local->getUniqueId(), 'X', &type, &id);
            InternetSenderCommandWSPtr request = new InternetSenderCommandWS(WS_START_GAME_SYNC_ID, 'X');
            request->setGameId(77);
            server->pushIncomingCommand(request);
            serverEngine.beforeGame(local->getUniqueId(), 'X', &type, &id);
        };
        // The second round changes the rating of the same player from 1200 to 1500. A description
        // kept from the first round would still say 1200 and fail the checks.
        for (int rating : {1200, 1500}) {
            person->setRating(rating);
            handshake(person);
            InternetSenderCommandWSPtr own = client->popOutgoingCommand(WS_SET_CLIENT_GAME_ENGINE_INFO_ID);
            ASSERT_TRUE(own && own->getGameEngineInfoInternet());
            EXPECT_EQ(own->getGameEngineInfoInternet()->getRating(), rating);
            InternetSenderCommandWSPtr served = server->popOutgoingCommand(WS_GET_SERVER_GAME_ENGINE_INFO_ID, 'X');
            ASSERT_TRUE(served && served->getGameEngineInfoInternet());
            EXPECT_EQ(served->getGameEngineInfoInternet()->getRating(), rating);
        }
        handshake(network);
        EXPECT_FALSE(client->hasOutgoingCommand(WS_SET_CLIENT_GAME_ENGINE_INFO_ID));
        // The client still asks for the server's description, even though it offers none of its
        // own for a network player.
        EXPECT_TRUE(client->hasOutgoingCommand(WS_GET_SERVER_GAME_ENGINE_INFO_ID));
        EXPECT_FALSE(server->hasOutgoingCommand(WS_GET_SERVER_GAME_ENGINE_INFO_ID));
    }
    client->disable();
    releaseServer(server);
    GameConfig::removeGameEngineInfo(person->getUniqueId());
    GameConfig::removeGameEngineInfo(network->getUniqueId());
}
