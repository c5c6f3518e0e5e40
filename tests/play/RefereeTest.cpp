#include "game/Referee.h"
#include "FileSizeLimit.h"
#include "FreePort.h"
#include "LogCapture.h"
#include "PluginProbe.h"
#include "TestPerson.h"
#include "WaitFor.h"
#include "engines/AbstractEngine.h"
#include "engines/CPauseException.h"
#include "engines/CStopException.h"
#include "engines/DllEngine.h"
#include "engines/RemoteEngine.h"
#include "game/EngineCall.h"
#include "game/Game.h"
#include "game/GameConfig.h"
#include "game/GameEngineInfo.h"
#include "game/GameInfo.h"
#include "game/RefereeScreenCommand.h"
#include "game/ResourceBundle.h"
#include "game/net/InternetServer.h"
#include "graphics/faces/Face.h"
#include "graphics/toolkit/GraphicSysCom.h"
#include "ot/Thread.h"
#include "win32/win32.h"

#include <gtest/gtest.h>

#include <atomic>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <deque>
#include <filesystem>
#include <fstream>
#include <functional>
#include <optional>
#include <string>
#include <tuple>
#include <vector>

namespace fs = std::filesystem;
using game::RefereeScreenCommand;

namespace {

// A computer engine that plays a script of squares; -100 in the script makes
// it wait until it is stopped, as an engine that thinks for ever.
class ScriptedEngine : public engines::AbstractEngine {
public:
    explicit ScriptedEngine(std::vector<int> script, bool pausable = false, int remote = 0)
        : AbstractEngine(remote, 1), script(script.begin(), script.end()), pausable(pausable)
    {
    }
    int move(const char* board, char square, long remainingTime) override
    {
        lastRemaining = remainingTime;
        (void)square;
        if (tamper)
            const_cast<char*>(board)[360] = 'O';
        if (isPaused() && pausable)
            throw engines::CPauseException("ScriptedEngine::move", "paused");
        if (script.empty())
            return -1;
        int next = script.front();
        script.pop_front();
        if (onMove)
            onMove();
        if (next == -100) {
            ++thinks;
            while (!isStopped() && !ignoreStop)
                ot::Thread::sleep(2);
            while (ignoreStop && !released)
                ot::Thread::sleep(2);
            return script.empty() ? 0 : script.front();
        }
        return next;
    }
    void moveBack() override { ++movesBack; }
    const char* getType() override { return "ScriptedEngine"; }
    bool isPauseSupported() override { return pausable; }

    std::deque<int> script;
    bool pausable;
    bool tamper = false;
    std::atomic<bool> ignoreStop{false};
    std::atomic<bool> released{false};
    long lastRemaining = 12345;
    std::atomic<int> movesBack{0};
    std::atomic<int> thinks{0};  // how often it began to think for ever
    std::function<void()> onMove; // runs on the referee thread as each move is taken
};

// A network opponent without a network: its moves come from a script.
class ScriptedRemote : public engines::RemoteEngine {
public:
    ScriptedRemote(std::vector<std::pair<int, long>> script) : RemoteEngine(TRUE, FALSE), script(script.begin(), script.end()) {}
    BOOL isConnected() override { return TRUE; }
    BOOL startSender(CHAR) override { return FALSE; }
    // The peer's side of the handshake: the game type and id it agrees to.
    void beforeGame(LONG, CHAR, INT* dGameType, LONG* lGameId) override
    {
        if (agreedType)
            *dGameType = *agreedType;
        if (agreedId)
            *lGameId = *agreedId;
    }
    void afterGame(const char*, CHAR, INT dMovePosition, LONG lMoveDuration) override
    {
        reported.emplace_back(dMovePosition, lMoveDuration);
    }
    INT moveRemote(ot::RefPtr<game::Board>, CHAR, INT, LONG, LONG* lMoveDuration) override
    {
        if (script.empty()) {
            while (!isStopped())
                ot::Thread::sleep(2);
            throw engines::CStopException("ScriptedRemote::moveRemote", "stopped");
        }
        auto next = script.front();
        script.pop_front();
        *lMoveDuration = next.second;
        if (++moves == stopSenderAfter)
            senderStopped = true;
        return next.first;
    }
    void endRemote(const char*, CHAR, INT dEnd) override { told.push_back(dEnd); }
    // The end its copy reports while this copy's side is to move.
    INT takePeerEnd(CHAR, LONG* lDuration) override
    {
        *lDuration = 40;
        return pendingEnd.exchange(0);
    }
    void disableSender() override {}
    BOOL isSenderStopped() override { return senderStopped; }
    const char* getType() override { return "ScriptedRemote"; }

    std::vector<int> told; // the ends without a move it was told
    std::atomic<int> pendingEnd{0};

    std::deque<std::pair<int, long>> script;
    std::vector<std::pair<int, long>> reported;
    int moves = 0;
    std::optional<INT> agreedType;
    std::optional<LONG> agreedId;
    int stopSenderAfter = -1; // its sender stops with this move
    std::atomic<bool> senderStopped{false};
};

// Runs each test in a fresh folder with a small message bundle, so the
// catalogue written at the end of a game lands there.
class RefereeTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        oldDir = fs::current_path();
        dir = fs::temp_directory_path() / ("vorlane_referee_" + std::to_string(::getpid()) + "_" +
                                           ::testing::UnitTest::GetInstance()->current_test_info()->name());
        fs::remove_all(dir);
        fs::create_directories(dir);
        fs::current_path(dir);
        std::ofstream("messages_en.properties") << "hello=HELLO\n"
                                                   "game.started=STARTED\n"
                                                   "game.wrongmove=WRONG MOVE\n"
                                                   "game.opponentcheated=CHEATED\n"
                                                   "game.doubledengine=DOUBLED\n"
                                                   "game.invalidplayer=INVALID\n"
                                                   "game.result.win=WINNER %c\n"
                                                   "game.result.draw=DRAW\n"
                                                   "game.result.cancelled=CANCELLED\n"
                                                   "game.paused.waiting=PAUSE WAITS\n"
                                                   "game.enginefailed=%s FAILED: %s\n"
                                                   "game.opponentsboarddiffers=BOARDS DIFFER\n"
                                                   "game.opponentstopped=OPPONENT STOPPED\n"
                                                   "game.opponentrefusedmove=OPPONENT REFUSED\n"
                                                   "game.loopback=LOOPBACK\n"
                                                   "game.toolowrating=TOO LOW %c %d %d\n"
                                                   "game.opponentchangedtype=CHANGED TO %s\n"
                                                   "game.result.win.time=WINNER ON TIME %c\n"
                                                   "io.cataloguenotsaved=NOT SAVED %s\n"
                                                   "io.filenotwritten=NOT WRITTEN %s: %s\n";
        applicationResourceBundle = new game::ResourceBundle("./messages", "en");
        strip = graphics::GraphicSysCom::getInstance();
        RefereeScreenCommand::setExecutionRecorder(&executed);
    }
    void TearDown() override
    {
        if (referee)
            referee->stopWithin(20000);
        referee = nullptr;
        g = nullptr;
        game::Referee::releaseInstance();
        // The engines are released on their own threads.
        EXPECT_TRUE(game::EngineCall::waitForAll(20000, true));
        RefereeScreenCommand::setExecutionRecorder(nullptr);
        strip = nullptr;
        graphics::GraphicSysCom::releaseInstance();
        applicationResourceBundle = nullptr;
        fs::current_path(oldDir);
        fs::remove_all(dir);
    }

    ot::RefPtr<game::GameEngineInfo> player(const char* name)
    {
        return new game::GameEngineInfo(40, 1, name, "a test player", ot::RefPtr<graphics::Face>());
    }

    // A game of two scripted engines in game type 0 (or the given type).
    void makeGame(ScriptedEngine* x, ScriptedEngine* o, int type = 0, long limit = -1)
    {
        engineX = x;
        engineO = o;
        makeGameOf(x, o, type, limit);
    }
    void makeGameOf(engines::AbstractEngine* x, engines::AbstractEngine* o, int type = 0, long limit = -1)
    {
        makeGameOf(x, player("PLAYER X"), o, player("PLAYER O"),
                   new game::GameInfo(type, type == 1 ? "TRAINING MODE" : "NORMAL MODE", "", limit, "", false));
    }

    // The current referee of a game of these players that X starts.
    void makeGameOf(engines::AbstractEngine* x, ot::RefPtr<game::GameEngineInfo> infoX, engines::AbstractEngine* o,
                    ot::RefPtr<game::GameEngineInfo> infoO, game::GameInfo* type = nullptr)
    {
        g = new game::Game(x, infoX, o, infoO);
        g->setGameInfo(type ? type : new game::GameInfo(0, "NORMAL MODE", "", -1, "", false));
        g->setStartSquare('X');
        g->setPlayingSquare('X');
        referee = new game::Referee(g);
        game::Referee::setInstance(referee);
    }

    // A game of X against a network opponent.
    void makeNetworkGame(ScriptedEngine* x, ScriptedRemote* remote, game::GameInfo* type = nullptr)
    {
        engineX = x;
        makeGameOf(x, player("PLAYER X"), remote, new game::GameEngineInfo(1, 2, "PEER", "", ot::RefPtr<graphics::Face>()),
                   type);
    }

    // Waits (bounded) for the referee thread to end its game.
    bool waitForEnd(int dMillis = 20000)
    {
        return testutil::waitFor([this] {
            ot::RefPtr<ot::Thread> t = referee->getThread();
            return !t || !t->isAlive();
        }, dMillis);
    }

    bool waitUntil(const std::function<bool()>& condition, int dMillis = 5000)
    {
        for (int i = 0; i < dMillis / 5 && !condition(); ++i)
            ot::Thread::sleep(5);
        return condition();
    }

    std::vector<int> kinds()
    {
        executed.clear();
        referee->executeCommands();
        std::vector<int> k;
        for (auto& c : executed)
            k.push_back(c->getType());
        return k;
    }

    // The side and flag of every executed screen command of the kind.
    std::vector<std::pair<char, bool>> marks(int kind)
    {
        executed.clear();
        referee->executeCommands();
        std::vector<std::pair<char, bool>> m;
        for (auto& c : executed)
            if (c->getType() == kind)
                m.emplace_back(c->getSquare(), kind == game::LOW_RATING ? c->isLowRating() : c->isSenderStopped());
        return m;
    }

    std::vector<std::string> messages()
    {
        strip->update();
        std::vector<std::string> texts;
        for (const std::string& t : strip->getShownTexts())
            texts.push_back(t.substr(2));
        return texts;
    }

    bool posted(const std::string& text)
    {
        for (const std::string& t : messages())
            if (t == text)
                return true;
        return false;
    }

    fs::path oldDir, dir;
    ot::RefPtr<graphics::GraphicSysCom> strip;
    std::vector<ot::RefPtr<RefereeScreenCommand>> executed;
    ot::RefPtr<game::Game> g;
    ot::RefPtr<game::Referee> referee;
    ScriptedEngine* engineX = nullptr;
    ScriptedEngine* engineO = nullptr;
};

TEST_F(RefereeTest, NewRefereeQueuesTheStartCommandsInOrder)
{
    makeGame(new ScriptedEngine({}), new ScriptedEngine({}));
    referee->executeCommands();
    ASSERT_EQ(executed.size(), 6u);
    const int expectedKinds[] = {game::TIMER, game::ENGINE_CHANGED, game::ENGINE_CHANGED,
                                 game::GAME_TYPE, game::GAME_RESULT, game::GAME_RESULT};
    const char expectedSquares[] = {char(255), 'X', 'O', char(255), 'X', 'O'};
    for (size_t i = 0; i < 6; ++i) {
        EXPECT_EQ(executed[i]->getType(), expectedKinds[i]) << i;
        EXPECT_EQ(executed[i]->getSquare(), expectedSquares[i]) << i;
    }
    EXPECT_EQ(executed[3]->getGameType(), 0);
    EXPECT_EQ(executed[4]->getValue(), 0);
    EXPECT_EQ(executed[5]->getValue(), 0);
}

TEST_F(RefereeTest, WholeGameEndsWithFiveInARowAndTheResult)
{
    // X plays the top row, O the row below; X completes five first.
    makeGame(new ScriptedEngine({0, 1, 2, 3, 4}), new ScriptedEngine({19, 20, 21, 22}));
    referee->start();
    ASSERT_TRUE(waitForEnd());
    EXPECT_EQ(g->getStatus(), game::GAME_STATUS_FINISHED);
    EXPECT_EQ(g->getWinnerSquare(), 'X');
    EXPECT_EQ(g->getMovesCount(), 9);
    EXPECT_TRUE(posted("STARTED"));
    EXPECT_TRUE(posted("WINNER X"));
    // In an untimed game the engines are told there is no time limit.
    EXPECT_EQ(engineX->lastRemaining, -1);
    referee->executeCommands();
    // The faces: the winner is X.
    std::vector<std::pair<char, int>> results;
    for (auto& c : executed)
        if (c->getType() == game::GAME_RESULT)
            results.emplace_back(c->getSquare(), c->getValue());
    ASSERT_GE(results.size(), 2u);
    std::pair<char, int> last[2] = {results[results.size() - 2], results.back()};
    EXPECT_EQ(last[0].second + last[1].second, 3);
    for (auto& r : last)
        EXPECT_EQ(r.second, r.first == 'X' ? 1 : 2);
}

struct BadAnswer {
    const char* name;
    std::vector<int> scriptO;
    bool tamper;
    const char* message;
};

void PrintTo(const BadAnswer& a, std::ostream* os)
{
    *os << a.name;
}

class RefereeBadAnswerTest : public RefereeTest, public ::testing::WithParamInterface<BadAnswer> {};

TEST_P(RefereeBadAnswerTest, EndsTheGameCancelledWithAMessage)
{
    const BadAnswer& c = GetParam();
    auto* o = new ScriptedEngine(c.scriptO);
    o->tamper = c.tamper;
    makeGame(new ScriptedEngine({0, 1, 2}), o);
    referee->start();
    ASSERT_TRUE(waitForEnd());
    EXPECT_EQ(g->getStatus(), game::GAME_STATUS_CANCELLED);
    EXPECT_TRUE(posted(c.message));
    EXPECT_TRUE(posted("CANCELLED"));
    // Nothing of the bad answer was recorded.
    EXPECT_EQ(g->getMovesCount(), 1);
}

INSTANTIATE_TEST_SUITE_P(
    Answers, RefereeBadAnswerTest,
    ::testing::Values(BadAnswer{"occupied", {0}, false, "WRONG MOVE"}, BadAnswer{"minusOne", {-1}, false, "WRONG MOVE"},
                      BadAnswer{"outside", {361}, false, "WRONG MOVE"},
                      // -2 and -3 mean something only from a network opponent.
                      BadAnswer{"lostOnTimeFromLocal", {-3}, false, "WRONG MOVE"},
                      BadAnswer{"boardDiffersFromLocal", {-2}, false, "WRONG MOVE"},
                      BadAnswer{"tampered", {100}, true, "CHEATED"}),
    [](const ::testing::TestParamInfo<BadAnswer>& i) { return std::string(i.param.name); });

struct RemoteAnswer {
    const char* name;
    std::vector<std::pair<int, long>> script;
    int status;
    int moves;
    const char* message;
    std::vector<int> told; // what the network opponent is told of the end
};

void PrintTo(const RemoteAnswer& a, std::ostream* os)
{
    *os << a.name;
}

class RemoteAnswerTest : public RefereeTest, public ::testing::WithParamInterface<RemoteAnswer> {};

TEST_P(RemoteAnswerTest, NetworkOpponentsSpecialAnswers)
{
    const RemoteAnswer& c = GetParam();
    auto* remote = new ScriptedRemote(c.script);
    makeNetworkGame(new ScriptedEngine({0, 1, 2, -100}), remote, new game::GameInfo(2, "TIME GAME 10S", "", 10000, "", false));
    referee->start();
    // Either answer ends the game, and with it the referee's thread.
    ASSERT_TRUE(waitForEnd());
    EXPECT_TRUE(referee->stopWithin(20000));
    EXPECT_EQ(g->getStatus(), c.status);
    EXPECT_GE(g->getMovesCount(), c.moves);
    if (c.message) {
        EXPECT_TRUE(posted(c.message));
    }
    EXPECT_EQ(remote->told, c.told);
    if (c.status == game::GAME_STATUS_FINISHED_ON_TIME) {
        EXPECT_TRUE(remote->reported.empty()) << "its own copy ended the game";
    }
}

INSTANTIATE_TEST_SUITE_P(
    Answers, RemoteAnswerTest,
    ::testing::Values(
        // The peer reports the end on time: the local side wins, no move.
        RemoteAnswer{"lostOnTime", {{-3, 0}}, game::GAME_STATUS_FINISHED_ON_TIME, 1, "WINNER ON TIME X", {}},
        // Boards that differ are said to both copies.
        RemoteAnswer{"boardsDiffer", {{-2, 0}}, game::GAME_STATUS_CANCELLED, 1, "BOARDS DIFFER", {-2}},
        // The peer's copy stopped or refused: nothing to tell it back.
        RemoteAnswer{"opponentStopped", {{-4, 0}}, game::GAME_STATUS_STOPPED, 1, "OPPONENT STOPPED", {}},
        RemoteAnswer{"opponentRefused", {{-5, 0}}, game::GAME_STATUS_CANCELLED, 1, "OPPONENT REFUSED", {}},
        // A move refused here is told as refused.
        RemoteAnswer{"offTheBoard", {{400, 0}}, game::GAME_STATUS_CANCELLED, 1, "WRONG MOVE", {-5}},
        RemoteAnswer{"occupied", {{0, 0}}, game::GAME_STATUS_CANCELLED, 1, "WRONG MOVE", {-5}},
        RemoteAnswer{"unknownEnd", {{-9, 0}}, game::GAME_STATUS_CANCELLED, 1, nullptr, {-5}}),
    [](const ::testing::TestParamInfo<RemoteAnswer>& i) { return std::string(i.param.name); });

// The end of a game writes the catalogue; a full disk loses the rating
// changes, and the message strip says which file.
TEST_F(RefereeTest, AFullDiskAtTheEndOfAGameIsToldOnTheStrip)
{
    const std::string engines = "<engines><engine name=\"PLAYER X\" sort=\"COMPUTER\" type=\"40\"/>"
                                "<engine name=\"PLAYER O\" sort=\"COMPUTER\" type=\"40\"/></engines>";
    const std::string users = "<engines><engine name=\"ANNA\" sort=\"LOCAL\" type=\"0\"/></engines>";
    std::ofstream("engines.xml") << engines;
    std::ofstream("engines_user.xml") << users;
    GameConfig::initAllEnginesXML();
    engineX = new ScriptedEngine({0, 1, 2, 3, 4});
    engineO = new ScriptedEngine({19, 20, 21, 22});
    makeGameOf(engineX, GameConfig::getGameEngineInfoByName("PLAYER X"), engineO,
               GameConfig::getGameEngineInfoByName("PLAYER O"));
    {
        FileSizeLimit limit(32);
        referee->start();
        ASSERT_TRUE(waitForEnd());
        // The store runs on a thread of its own.
        GameConfig::finishBackgroundStores();
    }
    EXPECT_EQ(g->getWinnerSquare(), 'X');
    EXPECT_TRUE(posted("NOT WRITTEN ./engines.xml: File too large")) << ::testing::PrintToString(messages());
    EXPECT_TRUE(posted("NOT WRITTEN ./engines_user.xml: File too large"));
    std::ifstream in("engines.xml");
    EXPECT_EQ(std::string(std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>()), engines);
    GameConfig::cleanup();
}

TEST_F(RefereeTest, AMoveWithoutADurationCountsAsNoTime)
{
    auto* remote = new ScriptedRemote({{19, -1}});
    makeNetworkGame(new ScriptedEngine({0, -100}), remote);
    referee->start();
    testutil::waitFor([&] { return g->getMovesCount() >= 2; });
    ASSERT_EQ(g->getMovesCount(), 2);
    EXPECT_EQ(g->getMove(1)->getDuration(), 0);
    EXPECT_TRUE(referee->stopWithin(20000));
}

TEST_F(RefereeTest, CallingThisProgramsOwnServerIsALoopBack)
{
    ot::RefPtr<game::InternetServer> server = game::InternetServer::getInstance();
    game::InternetServer::setBindAddress("127.0.0.1");
    server->setPort(testutil::freePort());
    struct Case {
        const char* address;
        bool serverRunning;
        bool loopback;
    };
    const Case cases[] = {{"LocalHost", true, true}, {"127.0.0.1", true, true}, {"192.0.2.7", true, false},
                          {"localhost", false, false}};
    for (const Case& c : cases) {
        if (c.serverRunning && server->isStopped()) {
            ASSERT_TRUE(server->start()) << "the test's port is taken";
        }
        if (!c.serverRunning)
            server->stop();
        ot::RefPtr<game::GameEngineInfo> peer = new game::GameEngineInfo(1, 2, "PEER", "", ot::RefPtr<graphics::Face>());
        peer->setAddress(c.address);
        peer->setPort(server->getPort());
        g = new game::Game(new ScriptedEngine({}), player("PLAYER X"), new ScriptedEngine({}), peer);
        g->setGameInfo(new game::GameInfo(0, "NORMAL MODE", "", -1, "", false));
        referee = new game::Referee(g);
        EXPECT_EQ(referee->isLoopback(false), c.loopback) << c.address;
    }
    server->stop();
    game::InternetServer::releaseInstance();
    game::InternetServer::setBindAddress("");
}

using Marks = std::vector<std::pair<char, bool>>;

TEST_F(RefereeTest, ANetworkSenderThatStopsBetweenTurnsCancelsTheGameAndMarksBothSides)
{
    auto* remote = new ScriptedRemote({{19, 5}, {20, 5}});
    remote->stopSenderAfter = 1;
    makeNetworkGame(new ScriptedEngine({0, 1, -100}), remote);
    referee->start();
    ASSERT_TRUE(waitForEnd());
    EXPECT_EQ(g->getStatus(), game::GAME_STATUS_CANCELLED);
    EXPECT_EQ(g->getMovesCount(), 2) << "the check runs before the next turn";
    // The check marks the stopped side; the cancelled game then marks both.
    EXPECT_EQ(marks(game::SENDER_STOPPED), (Marks{{'O', true}, {'X', true}, {'O', true}}));
}

struct RatingFloor {
    int sortX, ratingX, sortO, ratingO;
    char refused; // the side marked, or 0 when the game starts
};

TEST_F(RefereeTest, RatingFloorRefusesTheStartAndMarksTheWeakSide)
{
    // A person may not play a computer rated more than 200 above.
    const RatingFloor cases[] = {
        {1, 1500, 0, 1299, 'O'}, {1, 1500, 0, 1300, 0}, {0, 1000, 1, 1201, 'X'},
        {0, 1000, 1, 1200, 0},   {1, 2000, 1, 1000, 0}, {0, 1000, 0, 2000, 0},
        // Catalogue ratings at the ends of the int range compare without overflow.
        {1, 1000, 0, INT32_MAX, 0}, {0, INT32_MAX, 1, 1000, 0}, {1, INT32_MAX, 0, INT32_MIN, 'O'},
    };
    for (const RatingFloor& c : cases) {
        ot::RefPtr<game::GameEngineInfo> x = new game::GameEngineInfo(40, c.sortX, "X", "", ot::RefPtr<graphics::Face>());
        ot::RefPtr<game::GameEngineInfo> o = new game::GameEngineInfo(41, c.sortO, "O", "", ot::RefPtr<graphics::Face>());
        x->setRating(c.ratingX);
        o->setRating(c.ratingO);
        makeGameOf(new ScriptedEngine({}), x, new ScriptedEngine({}), o);
        const std::string label = std::to_string(c.ratingX) + " vs " + std::to_string(c.ratingO);
        if (c.refused) {
            EXPECT_THROW(referee->start(), engines::CStopException) << label;
            EXPECT_EQ(g->getStatus(), game::GAME_STATUS_CANCELLED) << label;
            const int weak = c.refused == 'X' ? c.ratingX : c.ratingO;
            const int strong = c.refused == 'X' ? c.ratingO : c.ratingX;
            EXPECT_TRUE(posted(std::string("TOO LOW ") + c.refused + " " + std::to_string(weak) + " " +
                               std::to_string(strong)))
                << label;
            EXPECT_EQ(marks(game::LOW_RATING), (Marks{{c.refused, true}})) << label;
        } else {
            // The game starts; its engines have no move, which ends it.
            EXPECT_NO_THROW(referee->start()) << label;
            EXPECT_TRUE(waitForEnd()) << label;
            EXPECT_EQ(marks(game::LOW_RATING), Marks{}) << label;
        }
    }
    referee = nullptr;
}

TEST_F(RefereeTest, RatingFloorIsCheckedAgainBeforeEveryTurn)
{
    // X is a network opponent until its description arrives with its first
    // move: it turns out to be a computer rated 400 above the person.
    ot::RefPtr<game::GameEngineInfo> x = new game::GameEngineInfo(40, 2, "PEER", "", ot::RefPtr<graphics::Face>());
    ot::RefPtr<game::GameEngineInfo> o = new game::GameEngineInfo(41, 0, "PERSON", "", ot::RefPtr<graphics::Face>());
    x->setRating(1600);
    o->setRating(1200);
    engineX = new ScriptedEngine({0, 1, -100});
    engineX->onMove = [x] {
        x->setRemoteSort(1);
        x->setRemoteInfoValid(TRUE);
    };
    makeGameOf(engineX, x, new ScriptedEngine({19, -100}), o);
    referee->start();
    ASSERT_TRUE(waitForEnd());
    EXPECT_EQ(g->getStatus(), game::GAME_STATUS_CANCELLED);
    EXPECT_EQ(g->getMovesCount(), 1);
    EXPECT_TRUE(posted("TOO LOW O 1200 1600"));
    referee->executeCommands();
    Marks low, stopped;
    for (auto& c : executed) {
        if (c->getType() == game::LOW_RATING)
            low.emplace_back(c->getSquare(), c->isLowRating());
        if (c->getType() == game::SENDER_STOPPED)
            stopped.emplace_back(c->getSquare(), c->isSenderStopped());
    }
    EXPECT_EQ(low, (Marks{{'O', true}}));
    EXPECT_EQ(stopped, (Marks{{'X', true}, {'O', true}}));
}

TEST_F(RefereeTest, ADrawLosesOnBothFaces)
{
    makeGame(new ScriptedEngine({}), new ScriptedEngine({}));
    g->forceStatus(game::GAME_STATUS_DRAW);
    referee = new game::Referee(g);
    std::vector<std::pair<char, int>> results;
    referee->executeCommands();
    for (auto& c : executed)
        if (c->getType() == game::GAME_RESULT)
            results.emplace_back(c->getSquare(), c->getValue());
    EXPECT_EQ(results, (std::vector<std::pair<char, int>>{{'X', 2}, {'O', 2}}));
}

TEST_F(RefereeTest, TheGameTypeTheNetworkOpponentAgreesToReplacesTheLocalOne)
{
    game::GameConfig::addGameInfo(new game::GameInfo(2, "TIME GAME 10S", "", 10000, "", false));
    struct Case {
        INT agreedType;
        LONG agreedId;
        int type;     // the game's type afterwards
        long id;      // the game's id afterwards
        bool changed; // announced and shown
    };
    // The announcing case last: the strip keeps what it showed.
    const Case cases[] = {{0, 78, 0, 78, false}, {2, -1, 0, -1, false}, {2, 77, 2, 77, true}};
    for (const Case& c : cases) {
        auto* remote = new ScriptedRemote({});
        remote->agreedType = c.agreedType;
        remote->agreedId = c.agreedId;
        // The peer plays X: a game that waits for the peer's id.
        makeGameOf(remote, new game::GameEngineInfo(1, 2, "PEER", "", ot::RefPtr<graphics::Face>()),
                   new ScriptedEngine({-100}), player("PLAYER O"));
        ASSERT_EQ(g->getGameId(), -1);
        strip->update();
        referee->start();
        ASSERT_TRUE(waitUntil([&] { return g->getStatus() == game::GAME_STATUS_RUNNING; })) << c.agreedId;
        EXPECT_TRUE(referee->stopWithin(5000));
        EXPECT_EQ(g->getGameInfo()->getType(), c.type) << c.agreedId;
        EXPECT_EQ(g->getGameId(), c.id) << c.agreedId;
        EXPECT_EQ(posted("CHANGED TO TIME GAME 10S"), c.changed) << c.agreedId;
        referee->executeCommands();
        int shownType2 = 0;
        for (auto& command : executed)
            shownType2 += command->getType() == game::GAME_TYPE && command->getGameType() == 2;
        EXPECT_EQ(shownType2, c.changed ? 1 : 0) << c.agreedId;
        executed.clear();
    }
    game::GameConfig::removeGameInfo(2);
}

TEST_F(RefereeTest, SameDescriptionOnBothSidesIsRefusedExceptInTraining)
{
    for (int type : {0, 1}) {
        auto* x = new ScriptedEngine({0});
        auto* o = new ScriptedEngine({1});
        ot::RefPtr<game::GameEngineInfo> same = player("TWIN");
        g = new game::Game(x, same, o, same);
        g->setGameInfo(new game::GameInfo(type, "T", "", -1, "", false));
        g->setStartSquare('X');
        referee = new game::Referee(g);
        if (type == 0) {
            EXPECT_THROW(referee->start(), utils::CException);
            EXPECT_EQ(g->getStatus(), game::GAME_STATUS_CANCELLED);
            EXPECT_TRUE(posted("DOUBLED"));
        } else {
            EXPECT_NO_THROW(referee->start());
            EXPECT_TRUE(referee->stopWithin(20000));
        }
    }
}

TEST_F(RefereeTest, StopDuringAPauseEndsTheGameStoppedAndRunsTheEnd)
{
    makeGame(new ScriptedEngine({0, -100}, true), new ScriptedEngine({19, 20}, true));
    referee->setPaused(true);
    referee->start();
    EXPECT_TRUE(testutil::waitFor([&] { return g->getStatus() == game::GAME_STATUS_PAUSED; }));
    EXPECT_TRUE(referee->stopWithin(20000));
    EXPECT_EQ(g->getStatus(), game::GAME_STATUS_STOPPED);
    EXPECT_EQ(g->getMovesCount(), 0);
    std::vector<int> k = kinds();
    EXPECT_NE(std::find(k.begin(), k.end(), game::PAUSE), k.end());
}

TEST_F(RefereeTest, PauseOfAnEngineThatCannotPauseWaitsForItsMove)
{
    auto* x = new ScriptedEngine({-100, 5});
    makeGame(x, new ScriptedEngine({19, 20}));
    referee->start();
    ASSERT_TRUE(testutil::waitFor([&] { return x->thinks == 1; }));
    referee->setPaused(true);
    referee->setPaused(true);
    // Only the first request announces the wait.
    int waits = 0;
    for (const std::string& t : messages())
        waits += t == "PAUSE WAITS";
    EXPECT_EQ(waits, 1);
    x->ignoreStop = true;
    x->released = true;
    referee->setPaused(false);
    EXPECT_TRUE(referee->stopWithin(20000));
}

TEST_F(RefereeTest, MoveComputedAfterTheStopIsNotPlayed)
{
    auto* x = new ScriptedEngine({-100, 7});
    x->ignoreStop = true;
    makeGame(x, new ScriptedEngine({19}));
    referee->start();
    ASSERT_TRUE(testutil::waitFor([&] { return x->thinks == 1; }));
    referee->setStopped(true);
    x->released = true;
    ASSERT_TRUE(waitForEnd());
    EXPECT_EQ(g->getMovesCount(), 0);
    EXPECT_EQ(g->getStatus(), game::GAME_STATUS_STOPPED);
}

TEST_F(RefereeTest, AnEngineThatIgnoresTheStopIsAbandonedAfterTheTimeout)
{
    auto* x = new ScriptedEngine({-100});
    x->ignoreStop = true;
    makeGame(x, new ScriptedEngine({19}));
    referee->start();
    ASSERT_TRUE(testutil::waitFor([&] { return x->thinks == 1; }));
    EXPECT_FALSE(referee->stopWithin(100));
    // Let it go so the process ends cleanly; the referee stays referenced.
    x->released = true;
    ASSERT_TRUE(waitForEnd());
    referee = nullptr;
}

// The click only asks the thread to stop; the first frame after its end takes
// the two moves back and restarts it.
TEST_F(RefereeTest, MoveBackInTrainingTakesBackOneMoveOfEachSide)
{
    auto* x = new ScriptedEngine({0, 1, -100, -100});
    makeGame(x, new ScriptedEngine({19, 20}), 1);
    referee->start();
    ASSERT_TRUE(testutil::waitFor([&] { return x->thinks == 1; }));
    ASSERT_EQ(g->getMovesCount(), 4);
    ot::RefPtr<ot::Thread> old = referee->getThread();
    referee->moveBack();
    EXPECT_TRUE(referee->isMoveBackPending());
    ASSERT_TRUE(testutil::waitFor([&] { return !old->isAlive(); }));
    EXPECT_EQ(g->getMovesCount(), 4);
    referee->executeCommands();
    EXPECT_FALSE(referee->isMoveBackPending());
    EXPECT_EQ(g->getMovesCount(), 2);
    EXPECT_EQ(g->getBoard()->getData()[1], 'N');
    EXPECT_EQ(g->getBoard()->getData()[20], 'N');
    // Told on its own thread, before its next move.
    EXPECT_TRUE(testutil::waitFor([&] { return x->movesBack == 1 && engineO->movesBack == 1; }));
    // The same referee plays on with a new thread (X thinks again).
    ASSERT_TRUE(referee->getThread());
    EXPECT_NE(referee->getThread(), old);
    EXPECT_TRUE(testutil::waitFor([&] { return x->thinks == 2; }));
    EXPECT_EQ(referee, game::Referee::getInstance());
}

// What the player does while a take back waits for the thread: the take back
// is done once (or given up with the game), the game's moves, its board and
// the engines' moveBack calls agree.
TEST_F(RefereeTest, ActionsWhileATakeBackIsPendingKeepTheGameConsistent)
{
    struct Case {
        const char* name;
        std::function<void(game::Referee&)> action;
        int moves;     // the game's moves afterwards
        int movesBack; // moveBack calls of each engine
        int status;    // the game's status afterwards
    };
    const Case cases[] = {
        {"TAKE BACK again", [](game::Referee& r) { r.moveBack(); }, 2, 1, game::GAME_STATUS_RUNNING},
        {"PAUSE", [](game::Referee& r) { r.setPaused(true); }, 2, 1, game::GAME_STATUS_PAUSED},
        // NEW GAME, LOAD and QUIT stop the game this way before they replace or end it.
        {"NEW GAME", [](game::Referee& r) { EXPECT_TRUE(r.stopWithin(20000)); }, 4, 0,
         game::GAME_STATUS_STOPPED},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        auto* x = new ScriptedEngine({0, 1, -100, -100}, true);
        makeGame(x, new ScriptedEngine({19, 20}, true), 1);
        referee->start();
        ASSERT_TRUE(testutil::waitFor([&] { return x->thinks == 1; }));
        referee->moveBack();
        c.action(*referee);
        // Frames go on.
        ASSERT_TRUE(testutil::waitFor([&] {
            referee->executeCommands();
            return !referee->isMoveBackPending() && g->getStatus() == c.status;
        }));
        for (int frame = 0; frame < 3; ++frame)
            referee->executeCommands();
        EXPECT_EQ(g->getMovesCount(), c.moves);
        int stones = 0;
        for (int i = 0; i < g->getBoard()->getSize(); ++i)
            stones += g->getBoard()->getData()[i] != 'N';
        EXPECT_EQ(stones, c.moves);
        if (c.movesBack) {
            EXPECT_TRUE(testutil::waitFor(
                [&] { return x->movesBack == c.movesBack && engineO->movesBack == c.movesBack; }));
        }
        EXPECT_EQ(x->movesBack, c.movesBack);
        EXPECT_EQ(engineO->movesBack, c.movesBack);
        EXPECT_TRUE(referee->stopWithin(20000));
        referee->setPaused(false);
    }
}

// An engine that hangs in its move and ignores the stop: the click returns
// while it still hangs; once it is given up the player is told, and nothing
// of the game is taken back.
TEST_F(RefereeTest, ATakeBackNeverWaitsForAnEngineThatIgnoresTheStop)
{
    auto* x = new ScriptedEngine({0, 1, -100});
    x->ignoreStop = true;
    makeGame(x, new ScriptedEngine({19, 20}), 1);
    referee->start();
    ASSERT_TRUE(testutil::waitFor([&] { return x->thinks == 1; }));
    ot::RefPtr<ot::Thread> thread = referee->getThread();
    referee->moveBack();
    EXPECT_TRUE(referee->isMoveBackPending());
    EXPECT_EQ(g->getMovesCount(), 4);
    ASSERT_TRUE(testutil::waitFor([&] {
        referee->executeCommands();
        return !referee->isMoveBackPending();
    }));
    EXPECT_FALSE(thread->isAlive());
    EXPECT_TRUE(posted("PLAYER X FAILED: stopped answering in move"));
    EXPECT_EQ(g->getStatus(), game::GAME_STATUS_STOPPED);
    // A second take back changes nothing either.
    referee->moveBack();
    referee->executeCommands();
    EXPECT_FALSE(referee->isMoveBackPending());
    EXPECT_EQ(g->getMovesCount(), 4);
    EXPECT_EQ(g->getBoard()->getData()[1], 'X');
    EXPECT_EQ(g->getBoard()->getData()[20], 'O');
    EXPECT_EQ(x->movesBack, 0);
    EXPECT_EQ(engineO->movesBack, 0);
    EXPECT_FALSE(referee->getThread());
    x->released = true;
}

// A thread that does not end within the limit, however the frames come, is
// abandoned with its game as it is, and its player named.
TEST_F(RefereeTest, ATakeBackGivesUpAThreadThatDoesNotEndWithinTheLimit)
{
    struct Blocking : ScriptedRemote {
        using ScriptedRemote::ScriptedRemote;
        // Runs on the referee thread at the end of a game without a result.
        void endRemote(const char*, CHAR, INT) override
        {
            inEnd = true;
            testutil::waitFor([this] { return released.load(); }, 60000, 2);
        }
        std::atomic<bool> inEnd{false};
        std::atomic<bool> released{false};
    };
    auto* remote = new Blocking({{19, 5}});
    makeNetworkGame(new ScriptedEngine({0, -100}), remote, new game::GameInfo(1, "TRAINING MODE", "", -1, "", false));
    referee->start();
    ASSERT_TRUE(waitUntil([&] { return engineX->thinks == 1; }));
    win32::setFakeTime(100000);
    referee->moveBack();
    ASSERT_TRUE(testutil::waitFor([&] { return remote->inEnd.load(); }));
    referee->executeCommands();
    EXPECT_TRUE(referee->isMoveBackPending());
    win32::advanceFakeTime(game::Referee::MOVE_BACK_STOP_MS);
    referee->executeCommands();
    EXPECT_FALSE(referee->isMoveBackPending());
    EXPECT_TRUE(posted("PLAYER X FAILED: stopped answering in move"));
    EXPECT_FALSE(referee->getGraphicBoard());
    EXPECT_EQ(g->getMovesCount(), 2);
    // Nothing more happens on later clicks but the reason told again.
    referee->moveBack();
    referee->executeCommands();
    EXPECT_FALSE(referee->isMoveBackPending());
    EXPECT_EQ(g->getMovesCount(), 2);
    remote->released = true;
    win32::resetTime();
    EXPECT_TRUE(game::Referee::waitForAbandoned(20000));
}

// A plug-in with only the three required exports, on both sides. X thinks
// until the test opens the probe's gate, so the referee meets it on turn.
class MinimalPluginRefereeTest : public RefereeTest {
protected:
    void SetUp() override
    {
        RefereeTest::SetUp();
        probe.openGate(false);
        makeGameOf(new engines::DllEngine(PROBE_MINIMAL_PLUGIN, PROBE_GATED),
                   new engines::DllEngine(PROBE_MINIMAL_PLUGIN, PROBE_FIRST_EMPTY));
        referee->start();
        testutil::waitFor([&] { return probe.waiting() != 0; });
        ASSERT_EQ(probe.waiting(), 1);
    }
    void TearDown() override
    {
        probe.openGate(true);
        RefereeTest::TearDown();
    }
    bool waitForStatus(int status)
    {
        return testutil::waitFor([&] { return g->getStatus() == status; });
    }

    Probe probe{PROBE_MINIMAL_PLUGIN};
    LogCapture log{"engines.DllEngine"};
};

TEST_F(MinimalPluginRefereeTest, PausesWhileOnTurnContinuesAndPlaysToTheEnd)
{
    // It cannot pause: the referee waits for its move, then holds the game.
    ASSERT_NO_THROW(referee->setPaused(true));
    EXPECT_TRUE(posted("PAUSE WAITS"));
    probe.openGate(true);
    ASSERT_TRUE(waitForStatus(game::GAME_STATUS_PAUSED));
    EXPECT_EQ(g->getMovesCount(), 1);
    referee->setPaused(false);
    // Both play the first empty square: X completes the diagonal from 4 to 76.
    ASSERT_TRUE(waitForEnd(20000));
    EXPECT_EQ(g->getStatus(), game::GAME_STATUS_FINISHED);
    EXPECT_EQ(g->getWinnerSquare(), 'X');
    EXPECT_EQ(g->getMovesCount(), 77);
    EXPECT_TRUE(posted("WINNER X"));
    referee->stopWithin(20000);
    EXPECT_TRUE(log.atLeast(log4cpp::Priority::ERROR).empty());
    // Each engine names a missing export once, however often it was asked;
    // the stop reaches each on its flag thread.
    EXPECT_TRUE(testutil::waitFor([&] { return log.count("unable to find DLL function name: setStopped") >= 2; }));
    EXPECT_EQ(log.count("unable to find DLL function name: setStopped"), 2);
    EXPECT_EQ(log.count("unable to find DLL function name: isPauseSupported"), 2);
}

TEST_F(MinimalPluginRefereeTest, StopWhileOnTurnEndsTheGameWithoutItsMove)
{
    referee->setStopped(true);
    probe.openGate(true);
    ASSERT_TRUE(waitForEnd());
    EXPECT_EQ(g->getStatus(), game::GAME_STATUS_STOPPED);
    EXPECT_EQ(g->getMovesCount(), 0);
    EXPECT_TRUE(log.atLeast(log4cpp::Priority::ERROR).empty());
}

} // namespace

namespace {

// A plug-in that crashes or hangs costs its game, never the program: the game
// is cancelled or stopped, the log says why, and the next game plays.
class MisbehavingPluginRefereeTest : public RefereeTest {
protected:
    void SetUp() override
    {
        RefereeTest::SetUp();
        saved = engines::DllEngine::getLimits();
        engines::DllEngine::Limits quick = saved;
        quick.stopGraceMs = 300;
        engines::DllEngine::setLimits(quick);
    }
    void TearDown() override
    {
        RefereeTest::TearDown();
        engines::DllEngine::setLimits(saved);
    }
    engines::DllEngine::Limits saved;
    Probe probe{PROBE_MINIMAL_PLUGIN};
    LogCapture log{"engines.DllEngine"};
};

TEST_F(MisbehavingPluginRefereeTest, ACrashInMoveCancelsTheGameAndTheNextGamePlays)
{
    for (int behaviour : {PROBE_CRASHES, PROBE_ABORTS, PROBE_THIRD_MOVE_CRASHES}) {
        SCOPED_TRACE(behaviour);
        log.clear();
        auto* x = new engines::DllEngine(PROBE_MINIMAL_PLUGIN, behaviour);
        makeGameOf(x, new engines::DllEngine(PROBE_MINIMAL_PLUGIN, PROBE_FIRST_EMPTY));
        referee->start();
        ASSERT_TRUE(waitForEnd());
        EXPECT_EQ(g->getStatus(), game::GAME_STATUS_CANCELLED);
        EXPECT_EQ(x->getFailure(), "crashed in move");
        EXPECT_EQ(log.count("Error in DllEngine::move(..), the plug-in's host ended ("), 1);
        referee->stopWithin(20000);
    }
    // The program plays on: the next game between sound plug-ins ends with a winner.
    makeGameOf(new engines::DllEngine(PROBE_MINIMAL_PLUGIN, PROBE_FIRST_EMPTY),
               new engines::DllEngine(PROBE_MINIMAL_PLUGIN, PROBE_FIRST_EMPTY));
    referee->start();
    ASSERT_TRUE(waitForEnd());
    EXPECT_EQ(g->getStatus(), game::GAME_STATUS_FINISHED);
    referee->stopWithin(20000);
}

TEST_F(MisbehavingPluginRefereeTest, AStopEndsAMoveThatHangsWithoutHonouringIt)
{
    auto* x = new engines::DllEngine(PROBE_MINIMAL_PLUGIN, PROBE_HANGS);
    makeGameOf(x, new engines::DllEngine(PROBE_MINIMAL_PLUGIN, PROBE_FIRST_EMPTY));
    referee->start();
    ASSERT_TRUE(testutil::waitFor([&] { return probe.waiting() != 0; }));
    referee->setStopped(true);
    // Far less than the probe's two minutes of hanging.
    ASSERT_TRUE(waitForEnd(60000));
    EXPECT_EQ(g->getStatus(), game::GAME_STATUS_STOPPED);
    EXPECT_EQ(x->getFailure(), "stopped answering in move");
    referee->stopWithin(20000);
}

} // namespace
// The network opponent's copy ends the game while this copy's side is to
// move: a person waiting for a click, a computer engine thinking, or a pause.
// The game ends at once as that copy ended it, without this side's move.
struct PeerEndCase {
    const char* name;
    int end;
    int status;
    const char* message;
    std::vector<int> told;
};

void PrintTo(const PeerEndCase& c, std::ostream* os)
{
    *os << c.name;
}

enum class LocalTurn { PERSON, COMPUTER, PAUSED };

using PeerEndParam = std::tuple<PeerEndCase, LocalTurn>;

std::string peerEndName(const PeerEndParam& p)
{
    const char* turns[] = {"Person", "Computer", "Paused"};
    return std::string(std::get<0>(p).name) + turns[static_cast<int>(std::get<1>(p))];
}

class PeerEndTest : public RefereeTest, public ::testing::WithParamInterface<PeerEndParam> {};

TEST_P(PeerEndTest, EndsTheGameAtOnceWhileThisSideIsToMove)
{
    const PeerEndCase& c = std::get<0>(GetParam());
    const LocalTurn turn = std::get<1>(GetParam());
    auto* remote = new ScriptedRemote({{19, 5}});
    TestPerson* person = turn != LocalTurn::COMPUTER ? new TestPerson() : nullptr;
    // Stopped, it answers 40.
    ScriptedEngine* computer = person ? nullptr : new ScriptedEngine({0, -100, 40});
    makeGameOf(person ? static_cast<engines::AbstractEngine*>(person) : computer, player("PLAYER X"), remote,
               new game::GameEngineInfo(1, 2, "PEER", "", ot::RefPtr<graphics::Face>()),
               new game::GameInfo(2, "TIME GAME", "", 600000, "", false));
    referee->start();
    if (person) {
        ASSERT_TRUE(testutil::waitFor([&] { return person->waiting.load(); }));
        person->click = 0;
        ASSERT_TRUE(testutil::waitFor([&] { return g->getMovesCount() == 2 && person->waiting.load(); }));
    } else {
        ASSERT_TRUE(testutil::waitFor([&] { return computer->thinks == 1; }));
    }
    if (turn == LocalTurn::PAUSED) {
        referee->setPaused(true);
        ASSERT_TRUE(testutil::waitFor([&] { return g->getStatus() == game::GAME_STATUS_PAUSED; }));
    }
    kinds();
    remote->pendingEnd = c.end;
    ASSERT_TRUE(waitForEnd(10000)) << "the game waits for this side's move";
    // A click that comes after the end is not played.
    if (person)
        person->click = 40;
    EXPECT_EQ(g->getMovesCount(), 2);
    EXPECT_EQ(g->getStatus(), c.status);
    if (c.message) {
        EXPECT_TRUE(posted(c.message));
    }
    EXPECT_EQ(remote->told, c.told);
    EXPECT_TRUE(remote->reported.empty()) << "its own copy ended the game";
    if (c.status == game::GAME_STATUS_FINISHED_ON_TIME) {
        EXPECT_EQ(g->getWinnerSquare(), 'X');
    }
    kinds();
    std::vector<bool> pauses;
    for (auto& command : executed)
        if (command->getType() == game::PAUSE)
            pauses.push_back(command->isPaused());
    // A pause is taken off the screen with the end.
    EXPECT_EQ(pauses, turn == LocalTurn::PAUSED ? std::vector<bool>{false} : std::vector<bool>{});
}

INSTANTIATE_TEST_SUITE_P(
    Ends, PeerEndTest,
    ::testing::Combine(
        ::testing::Values(
            PeerEndCase{"stopped", engines::PEER_STOPPED, game::GAME_STATUS_STOPPED, "OPPONENT STOPPED", {}},
            PeerEndCase{"refusedMove", engines::PEER_REFUSED_MOVE, game::GAME_STATUS_CANCELLED, "OPPONENT REFUSED", {}},
            // Boards that differ are said to both copies.
            PeerEndCase{"boardsDiffer", engines::PEER_BOARD_DIFFERS, game::GAME_STATUS_CANCELLED, "BOARDS DIFFER",
                        {engines::PEER_BOARD_DIFFERS}},
            PeerEndCase{"lostOnTime", engines::PEER_LOST_ON_TIME, game::GAME_STATUS_FINISHED_ON_TIME,
                        "WINNER ON TIME X", {}},
            // Its engine has said that the opponent left.
            PeerEndCase{"left", engines::PEER_LEFT, game::GAME_STATUS_CANCELLED, "CANCELLED", {}}),
        ::testing::Values(LocalTurn::PERSON, LocalTurn::COMPUTER, LocalTurn::PAUSED)),
    [](const ::testing::TestParamInfo<PeerEndParam>& i) { return peerEndName(i.param); });

// A stop while the network opponent thinks is told to it as a stop.
TEST_F(RefereeTest, AStopIsToldToTheNetworkOpponent)
{
    auto* remote = new ScriptedRemote({});
    makeNetworkGame(new ScriptedEngine({0}), remote);
    referee->start();
    ASSERT_TRUE(waitUntil([&] { return g->getMovesCount() == 1; }));
    EXPECT_TRUE(referee->stopWithin(20000));
    EXPECT_EQ(g->getStatus(), game::GAME_STATUS_STOPPED);
    EXPECT_EQ(remote->told, std::vector<int>{engines::PEER_STOPPED});
}

// A stop that comes after a move was played and before the next turn ends
// the game as stopped, as one during a move does.
TEST_F(RefereeTest, AStopBetweenTwoTurnsEndsTheGameAsStopped)
{
    // Stops the game as the first move's clock is shown, on the game's thread.
    class StopsAfterTheFirstMove : public game::Referee {
    public:
        using Referee::Referee;
        void addCommand(const ot::RefPtr<game::Command>& command) override
        {
            if (getGame() && getGame()->getMovesCount() == 1 && !isStopped())
                setStopped(true);
            Referee::addCommand(command);
        }
    };
    auto* remote = new ScriptedRemote({});
    engineX = new ScriptedEngine({0});
    g = new game::Game(engineX, player("PLAYER X"), remote,
                       new game::GameEngineInfo(1, 2, "PEER", "", ot::RefPtr<graphics::Face>()));
    g->setGameInfo(new game::GameInfo(0, "NORMAL MODE", "", -1, "", false));
    g->setStartSquare('X');
    g->setPlayingSquare('X');
    referee = new StopsAfterTheFirstMove(g);
    game::Referee::setInstance(referee);
    referee->start();
    ASSERT_TRUE(waitForEnd());
    EXPECT_EQ(g->getMovesCount(), 1);
    EXPECT_EQ(g->getStatus(), game::GAME_STATUS_STOPPED);
    EXPECT_EQ(remote->told, std::vector<int>{engines::PEER_STOPPED});
}

// When the local side's clock runs out, as the main thread finds it, the
// network opponent is told the end on time with the thinking time measured
// here, so that both copies count the same time.
TEST_F(RefereeTest, ALossOnTimeIsToldToTheNetworkOpponentWithTheThinkingTime)
{
    auto* remote = new ScriptedRemote({{19, 5}});
    auto* x = new ScriptedEngine({0, -100});
    makeNetworkGame(x, remote, new game::GameInfo(2, "TIME GAME", "", 300, "", false));
    referee->start();
    ASSERT_TRUE(waitUntil([&] { return x->thinks.load() == 1; }));
    char winner = -1;
    ASSERT_TRUE(waitUntil([&] { return g->checkGameStatusTime(&winner) == game::GAME_STATUS_FINISHED_ON_TIME; }));
    referee->setGameStatus(game::GAME_STATUS_FINISHED_ON_TIME);
    g->setWinnerSquare(winner);
    referee->setStopped(true);
    ASSERT_TRUE(waitForEnd());
    EXPECT_EQ(winner, 'O');
    ASSERT_EQ(remote->reported.size(), 1u);
    EXPECT_EQ(remote->reported[0].first, engines::PEER_LOST_ON_TIME);
    EXPECT_GT(remote->reported[0].second, 0);
    EXPECT_EQ(remote->reported[0].second, g->getCurrentMoveDuration('X'));
    EXPECT_TRUE(remote->told.empty());
}
