// Both copies of a network game in this process, over loopback: the serving
// copy (this process's server; its network opponent plays X) and the calling
// copy (its network opponent plays O at that server). Each has a person of
// its own and a referee. The calling copy's client names the server as
// another instance, as two processes would; a server started again names a
// new one.

#include <arpa/inet.h>

#include <chrono>
#include <string>
#include <thread>
#include <vector>

#include <gtest/gtest.h>

#include "NetTestSupport.h"
#include "PostedTexts.h"
#include "TestPerson.h"
#include "engines/RemoteEngine.h"
#include "game/Game.h"
#include "game/GameConfig.h"
#include "game/GameEngineInfo.h"
#include "game/GameInfo.h"
#include "game/Referee.h"
#include "game/ResourceBundle.h"
#include "game/net/InternetClient.h"
#include "game/net/InternetServer.h"
#include "game/net/RemoteEngineClient.h"
#include "game/net/RemoteEngineServer.h"
#include "game/net/WSClientgSoapWrapper.h"
#include "graphics/faces/Face.h"
#include "ot/Thread.h"
#include "soap/soapH.h"

using namespace game;

namespace {

// The calling copy's calls; the serving copy's instance id as another
// process would have it.
class OtherInstance : public AbstractProtocolWrapper {
public:
    void initialize() override { inner->initialize(); }
    void release() override { inner->release(); }
    void abort() override { inner->abort(); }
    ot::RefPtr<InternetSenderCommandWS> executeCommand(const ot::RefPtr<InternetSenderCommandWS>& command,
                                                       const String& sEndpoint, CHAR cSquare, LONG lGameId,
                                                       INT& dResult, BOOL& bSuccess, BOOL& bEndOfStream) override
    {
        const bool start = command && command->getCommandId() == WS_START_GAME_SYNC_ID;
        if (start && startsLeft.load() <= 0) {
            // The link holds the call.
            dResult = -3;
            bSuccess = 0;
            bEndOfStream = 0;
            ot::Thread::sleep(20);
            return nullptr;
        }
        ot::RefPtr<InternetSenderCommandWS> reply =
            inner->executeCommand(command, sEndpoint, cSquare, lGameId, dResult, bSuccess, bEndOfStream);
        if (start && bSuccess)
            --startsLeft;
        if (start && bSuccess && dResult == 0 && answersLost.load() > 0) {
            // The server answered, and the link lost the answer.
            --answersLost;
            dResult = -3;
            bSuccess = 0;
            return nullptr;
        }
        if (reply && reply->getCommandId() == WS_START_GAME_SYNC_ID)
            reply->setPeerInstanceId(named(reply->getPeerInstanceId()));
        return reply;
    }
    LONG getPeerInstanceId() override { return named(inner->getPeerInstanceId()); }
    // The serving copy was started again.
    void restart() { offset += 1; }
    // Only this many game starts are answered; later ones are held.
    std::atomic<int> startsLeft{1 << 30};
    // This many game start answers are lost on the way back.
    std::atomic<int> answersLost{0};

private:
    LONG named(LONG lId) const { return lId == getInstanceId() ? lId + offset.load() : lId; }
    ot::RefPtr<WSClientgSoapWrapper> inner = new WSClientgSoapWrapper();
    std::atomic<LONG> offset{1};
};

// One copy: its person, its network opponent and its running game.
struct Copy {
    TestPerson* person = new TestPerson();
    engines::RemoteEngine* remote = nullptr;
    ot::RefPtr<GameEngineInfo> local;
    ot::RefPtr<Game> game;
    ot::RefPtr<Referee> referee;

    Copy(bool bServes, engines::RemoteEngine* engine) : remote(engine)
    {
        local =
            new GameEngineInfo(0, 0, bServes ? "SERVING PERSON" : "CALLING PERSON", "", ot::RefPtr<graphics::Face>());
        GameConfig::addGameEngineInfo(local);
        ot::RefPtr<GameEngineInfo> opponent =
            new GameEngineInfo(1, 2, bServes ? "SERVER" : "CLIENT", "", ot::RefPtr<graphics::Face>());
        opponent->setServer(bServes ? 1 : 0);
        if (bServes)
            game = new Game(engine, opponent, person, local);
        else
            game = new Game(person, local, engine, opponent);
        game->setGameInfo(new GameInfo(0, "NORMAL MODE", "", -1, "", false));
        game->setStartSquare('X');
        game->setPlayingSquare('X');
        referee = new Referee(game);
    }
    ~Copy()
    {
        referee->stopWithin(20000);
        referee = nullptr;
        game = nullptr;
        GameConfig::removeGameEngineInfo(local->getUniqueId());
    }
    bool ended()
    {
        ot::RefPtr<ot::Thread> thread = referee->getThread();
        return !thread || !thread->isAlive();
    }
    // This copy's person plays the square once it is to move, and the move
    // reaches both copies.
    bool play(int square, Copy& other)
    {
        const int count = game->getMovesCount() + 1;
        if (!nettest::waitFor([&] { return person->waiting.load(); }))
            return false;
        person->click = square;
        return nettest::waitFor([&] { return game->getMovesCount() == count && other.game->getMovesCount() == count; });
    }
};

// A start for O without a game id from the instance at the calling copy's
// address.
int startAs(int port, LONG lInstanceId)
{
    struct soap soap;
    soap_init(&soap);
    soap.recv_timeout = 10;
    api__StartGameSyncResult result;
    soap_default_api__StartGameSyncResult(&soap, &result);
    const std::string endpoint = "http://127.0.0.1:" + std::to_string(port);
    int answer = soap_call_ns__StartGameSync(&soap, endpoint.c_str(), "", WS_CLIENT_VERSION, 'O', 0, -1, lInstanceId,
                                             result) == SOAP_OK
                     ? result.dResult
                     : -99;
    soap_destroy(&soap);
    soap_end(&soap);
    soap_done(&soap);
    return answer;
}

// A new instance at the calling copy's address asks for the game: the
// calling copy started again.
int startAsNewInstance(int port) { return startAs(port, getInstanceId() + 77); }

// EXIT: the program ends right after its game, stopping its server or its
// client as it does on its way out.
enum class Leaving { QUIT, EXIT, RESTART };

struct EndCase {
    const char* name;
    // The copy that ends the game, and how; the other copy's person is to
    // move (or, with bOwnTurn, the leaving copy's).
    bool bServerLeaves;
    Leaving leaving;
    bool bOwnTurn;
    int status;
    const char* message;
};

void PrintTo(const EndCase& c, std::ostream* os) { *os << c.name; }

class PeerEnd : public ::testing::TestWithParam<EndCase> {
protected:
    void SetUp() override
    {
        applicationResourceBundle = new ResourceBundle(std::string(VORLANE_SOURCE_DIR) + "/data/messages", "en");
        GameConfig::setDownloadAnimations(0);
        port = nettest::freePort();
        InternetServer::setBindAddress(nettest::LOOPBACK);
        server = InternetServer::getInstance();
        server->setPort(port);
        wrapper = new OtherInstance();
        client = new InternetClient(std::string(nettest::LOOPBACK) + ":" + std::to_string(port), wrapper);
        serving.reset(new Copy(true, new engines::RemoteEngineServer(1, server)));
        calling.reset(new Copy(false, new engines::RemoteEngineClient(1, client)));
        Referee::setInstance(calling->referee);
    }
    void TearDown() override
    {
        calling.reset();
        serving.reset();
        Referee::releaseInstance();
        client = nullptr;
        server->stop();
        server->reset();
        server = nullptr;
        InternetServer::releaseInstance();
        applicationResourceBundle = nullptr;
    }
    // Starts both games; X (the calling copy) plays 0, O 19 unless the
    // serving copy is to stay on move.
    void begin(bool bServingToMove)
    {
        ASSERT_TRUE(serving->referee->start());
        ASSERT_TRUE(calling->referee->start());
        ASSERT_TRUE(calling->play(0, *serving));
        if (!bServingToMove) {
            ASSERT_TRUE(serving->play(19, *calling));
        }
        ASSERT_TRUE(nettest::waitFor([&] { return (bServingToMove ? serving : calling)->person->waiting.load(); }));
    }

    int port = 0;
    ot::RefPtr<InternetServer> server;
    ot::RefPtr<OtherInstance> wrapper;
    ot::RefPtr<InternetClient> client;
    std::unique_ptr<Copy> serving;
    std::unique_ptr<Copy> calling;

    // The calling copy's next game, through a client of its own.
    void newCallingGame()
    {
        calling->referee->stopWithin(20000);
        wrapper = new OtherInstance();
        client = new InternetClient(std::string(nettest::LOOPBACK) + ":" + std::to_string(port), wrapper);
        calling.reset(new Copy(false, new engines::RemoteEngineClient(1, client)));
        Referee::setInstance(calling->referee);
        ASSERT_TRUE(calling->referee->start());
    }
    // The serving copy's game answers a start that the calling copy never
    // takes; then the next game, with the link back before it starts or
    // while it waits for a start.
    void nextGameAfterAnUntakenAnswer(bool bLinkBackBeforeNextGame)
    {
        // The calling copy's first start reaches the server before the
        // serving copy's game runs, so it stays unanswered; the link holds the
        // later ones, and the answer that follows is not taken.
        wrapper->startsLeft = 1;
        ASSERT_TRUE(server->start());
        ASSERT_TRUE(calling->referee->start());
        ASSERT_TRUE(nettest::waitFor([&] { return wrapper->startsLeft.load() <= 0; }));
        ASSERT_TRUE(serving->referee->start());
        ASSERT_TRUE(nettest::waitFor([&] { return server->hasOutgoingCommand(WS_START_GAME_SYNC_ID); }));
        ASSERT_TRUE(serving->referee->stopWithin(20000));
        if (bLinkBackBeforeNextGame) {
            // One start reaches the server between the two games.
            wrapper->startsLeft = 1;
            ASSERT_TRUE(nettest::waitFor([&] { return wrapper->startsLeft.load() <= 0; }));
        }
        newServingGame();
        ASSERT_TRUE(nettest::waitFor([&] { return server->getWaitCount() > 0; }));
        wrapper->startsLeft = 1 << 30;
        ASSERT_TRUE(calling->play(0, *serving));
        EXPECT_EQ(serving->game->getGameId(), calling->game->getGameId());
    }
    // The calling copy's first start answer is lost; a new instance at its
    // address is not answered meanwhile.
    void startAfterALostAnswer(bool bCallerNamesTheGame)
    {
        if (!bCallerNamesTheGame) {
            // The serving copy names the game.
            serving->game->setGameId(424242);
            calling->game->setGameId(-1);
        }
        wrapper->answersLost = 1;
        ASSERT_TRUE(serving->referee->start());
        ASSERT_TRUE(calling->referee->start());
        ASSERT_TRUE(nettest::waitFor([&] { return wrapper->answersLost.load() == 0; }));
        const LONG gameId = server->getGameId();
        EXPECT_NE(gameId, -1);
        EXPECT_NE(startAsNewInstance(port), 0);
        ASSERT_TRUE(calling->play(0, *serving));
        // Once its move came, the peer's start is a new one.
        EXPECT_NE(startAs(port, getInstanceId()), 0);
        ASSERT_TRUE(serving->play(19, *calling));
        EXPECT_EQ(calling->game->getGameId(), gameId);
        EXPECT_EQ(serving->game->getGameId(), gameId);
        EXPECT_EQ(server->getGameId(), gameId);
    }
    // The serving copy's next game.
    void newServingGame()
    {
        serving.reset(new Copy(true, new engines::RemoteEngineServer(1, server)));
        ASSERT_TRUE(serving->referee->start());
    }
};

int count(const std::vector<std::string>& texts, const char* key)
{
    return static_cast<int>(std::count(texts.begin(), texts.end(), ResourceBundle::getMessage(key)));
}

} // namespace

// The copy whose person is to move ends the game as soon as the other copy
// ended it, with the same result and its reason, and without a move of its
// own; the other copy's own end is not told back.
TEST_P(PeerEnd, TheOtherCopyEndsTheGameAtOnce)
{
    const EndCase& c = GetParam();
    testsupport::PostedTexts posted;
    Copy& leaving = c.bServerLeaves ? *serving : *calling;
    Copy& staying = c.bServerLeaves ? *calling : *serving;
    // Who is to move: the staying copy's person, or the leaving one's.
    const bool servingToMove = c.bServerLeaves == c.bOwnTurn;
    begin(servingToMove);
    const int moves = staying.game->getMovesCount();
    if (c.leaving == Leaving::QUIT || c.leaving == Leaving::EXIT) {
        ASSERT_TRUE(leaving.referee->stopWithin(20000));
        EXPECT_EQ(leaving.game->getStatus(), GAME_STATUS_STOPPED);
        if (c.leaving == Leaving::EXIT && c.bServerLeaves) {
            EXPECT_TRUE(server->waitForEndsTold(20000));
            server->stop();
        } else if (c.leaving == Leaving::EXIT) {
            leaving.game->stopRemoteEngines();
        }
    } else if (c.bServerLeaves) {
        // Killed: nothing goes out. The port serves a new instance.
        server->stop();
        server->reset();
        wrapper->restart();
        server->setGameId(-1);
        ASSERT_TRUE(server->start());
    } else {
        // Killed: its client falls silent, and the new copy asks for the game.
        client->setStopped(true);
        ASSERT_TRUE(nettest::waitFor([&] {
            EXPECT_NE(startAsNewInstance(port), WS_REFUSED);
            return staying.ended();
        }));
    }
    const auto began = std::chrono::steady_clock::now();
    ASSERT_TRUE(nettest::waitFor([&] { return staying.ended(); }, 10000)) << "it waits for its person's move";
    const auto took =
        std::chrono::duration_cast<std::chrono::milliseconds>(std::chrono::steady_clock::now() - began).count();
    RecordProperty("millisToTheEnd", static_cast<int>(took));
    // A click after the end is not played.
    staying.person->click = 100;
    EXPECT_EQ(staying.game->getMovesCount(), moves);
    EXPECT_EQ(staying.game->getStatus(), c.status);
    const std::vector<std::string> texts = posted.texts();
    EXPECT_EQ(count(texts, c.message), 1) << ::testing::PrintToString(texts);
    // Neither copy was told an end by the other that it did not make.
    EXPECT_EQ(count(texts, "game.opponentstopped") + count(texts, "game.opponentleft"), 1);
}

INSTANTIATE_TEST_SUITE_P(
    Ends, PeerEnd,
    ::testing::Values(
        EndCase{"serverQuits", true, Leaving::QUIT, false, GAME_STATUS_STOPPED, "game.opponentstopped"},
        EndCase{"clientQuits", false, Leaving::QUIT, false, GAME_STATUS_STOPPED, "game.opponentstopped"},
        EndCase{"serverRestarts", true, Leaving::RESTART, false, GAME_STATUS_CANCELLED, "game.opponentleft"},
        EndCase{"clientRestarts", false, Leaving::RESTART, false, GAME_STATUS_CANCELLED, "game.opponentleft"},
        EndCase{"serverExits", true, Leaving::EXIT, false, GAME_STATUS_STOPPED, "game.opponentstopped"},
        EndCase{"clientExits", false, Leaving::EXIT, false, GAME_STATUS_STOPPED, "game.opponentstopped"},
        // NEW GAME right after the other copy's move, which that copy waits for.
        EndCase{"serverQuitsOnItsTurn", true, Leaving::QUIT, true, GAME_STATUS_STOPPED, "game.opponentstopped"},
        EndCase{"clientQuitsOnItsTurn", false, Leaving::QUIT, true, GAME_STATUS_STOPPED, "game.opponentstopped"}),
    [](const ::testing::TestParamInfo<EndCase>& i) { return std::string(i.param.name); });

// Both copies quit at once: each ends stopped, and neither waits for the
// other.
TEST_F(PeerEnd, BothCopiesQuitAtOnce)
{
    begin(false);
    std::thread other([&] { EXPECT_TRUE(serving->referee->stopWithin(20000)); });
    EXPECT_TRUE(calling->referee->stopWithin(20000));
    other.join();
    EXPECT_EQ(serving->game->getStatus(), GAME_STATUS_STOPPED);
    EXPECT_EQ(calling->game->getStatus(), GAME_STATUS_STOPPED);
    EXPECT_EQ(serving->game->getMovesCount(), calling->game->getMovesCount());
}

// The calling copy gives its game up in the start, before the serving copy's
// answer reached it (a held link), and starts its next game: the serving
// copy's game ends as stopped, its answer is not handed to the next game,
// and the copies play that next game together.
TEST_F(PeerEnd, AStartGivenUpBeforeItsAnswerEndsTheServingCopysGame)
{
    testsupport::PostedTexts posted;
    wrapper->startsLeft = 1;
    ASSERT_TRUE(serving->referee->start());
    ASSERT_TRUE(calling->referee->start());
    ASSERT_TRUE(nettest::waitFor([&] { return server->getGameId() != -1; }));
    newCallingGame();
    ASSERT_TRUE(nettest::waitFor([&] { return serving->ended(); }, 10000));
    EXPECT_EQ(serving->game->getStatus(), GAME_STATUS_STOPPED);
    EXPECT_EQ(count(posted.texts(), "game.opponentstopped"), 1);
    EXPECT_FALSE(calling->ended());
    newServingGame();
    ASSERT_TRUE(calling->play(0, *serving));
    EXPECT_EQ(serving->game->getGameId(), calling->game->getGameId());
}

// The calling copy starts its next game while its last one runs here, and
// the end of that one never came (its farewell was lost): the serving copy
// ends it as stopped, also while its own person is to move.
TEST_F(PeerEnd, ANextGameOfTheCallingCopyEndsTheOneThatRunsHere)
{
    testsupport::PostedTexts posted;
    begin(true);
    // Gone without a farewell.
    client->setStopped(true);
    newCallingGame();
    ASSERT_TRUE(nettest::waitFor([&] { return serving->ended(); }, 10000));
    EXPECT_EQ(serving->game->getStatus(), GAME_STATUS_STOPPED);
    EXPECT_EQ(serving->game->getMovesCount(), 1);
    EXPECT_EQ(count(posted.texts(), "game.opponentstopped"), 1);
    newServingGame();
    ASSERT_TRUE(calling->play(0, *serving));
}

// The serving copy quits while the calling copy's move is on its way: the
// calling copy ends stopped with the reason, whether the move still went in
// or came too late, and the serving copy has at most the moves it was sent.
TEST_F(PeerEnd, AnEndThatCrossesAMoveOnTheWire)
{
    testsupport::PostedTexts posted;
    begin(false);
    calling->person->click = 1;
    EXPECT_TRUE(serving->referee->stopWithin(20000));
    ASSERT_TRUE(nettest::waitFor([&] { return calling->ended(); }, 10000));
    EXPECT_EQ(calling->game->getStatus(), GAME_STATUS_STOPPED);
    EXPECT_EQ(serving->game->getStatus(), GAME_STATUS_STOPPED);
    EXPECT_EQ(count(posted.texts(), "game.opponentstopped"), 1);
    EXPECT_LE(serving->game->getMovesCount(), calling->game->getMovesCount());
}

// The serving copy answered a start that the calling copy has not taken (a
// held link) and starts its next game: that answer is void, whether the link
// comes back before the next game asks for a start or while it waits, and the
// calling copy's start is answered by the next game, which both then play.
TEST_F(PeerEnd, AnAnswerOfAGameThatEndedIsNotHandedToTheNextOne) { nextGameAfterAnUntakenAnswer(false); }

TEST_F(PeerEnd, AnAnswerOfAGameThatEndedIsNotHandedOutBeforeTheNextOne) { nextGameAfterAnUntakenAnswer(true); }

// The serving copy's answer to the calling copy's start is lost on the way
// back, and the calling copy asks again, naming its game or none: it gets the
// same answer, and both copies play that game.
TEST_F(PeerEnd, AStartWhoseAnswerWasLostIsAnsweredAgain) { startAfterALostAnswer(true); }

TEST_F(PeerEnd, AStartWithoutAGameIdWhoseAnswerWasLostIsAnsweredAgain) { startAfterALostAnswer(false); }
