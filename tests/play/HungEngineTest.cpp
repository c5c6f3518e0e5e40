// Engines that hang, take long or fail: the game is decided or ended without
// anyone waiting for them, and each engine object is initialised once and
// released when its game is replaced.
#include "LogCapture.h"
#include "PluginProbe.h"
#include "WaitFor.h"
#include "engines/AbstractEngine.h"
#include "engines/DllEngine.h"
#include "engines/EngineException.h"
#include "game/EngineCall.h"
#include "game/Game.h"
#include "game/GameEngineInfo.h"
#include "game/GameInfo.h"
#include "game/Referee.h"
#include "game/ResourceBundle.h"
#include "graphics/faces/Face.h"
#include "graphics/board/GraphicBoard.h"
#include "graphics/toolkit/GraphicSysCom.h"
#include "ot/Thread.h"
#include "vorlane.h"
#include "win32/win32.h"

#include <gtest/gtest.h>

#include <signal.h>

#include <atomic>
#include <cerrno>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <functional>
#include <memory>
#include <string>
#include <thread>
#include <unistd.h>

namespace fs = std::filesystem;

namespace {

// What a test engine did; outlives the engine, which its game deletes.
struct Trace {
    std::atomic<int> inits{0};
    std::atomic<int> moves{0};
    std::atomic<long> firstRemaining{-2};
    std::atomic<bool> deleted{false};
    std::atomic<bool> inMove{false};
    std::atomic<bool> inInit{false};
    // Opens what the engine hangs on, whatever it is.
    std::atomic<bool> released{false};
    std::atomic<int> pauseQuestions{0};
    std::atomic<bool> canPause{false};
};

enum class Hang { NONE, MOVE_UNTIL_STOPPED, MOVE_IGNORING_STOP, INIT, SET_STOPPED, PAUSE_QUESTION, MOVE_FAILS };

// Plays the first empty square, unless it hangs where told until the trace is
// released; or fails its init with the given reason.
class TestEngine : public engines::AbstractEngine {
public:
    TestEngine(std::shared_ptr<Trace> trace, Hang hang = Hang::NONE, const char* initFailure = nullptr)
        : AbstractEngine(0, 1), trace(std::move(trace)), hang(hang), initFailure(initFailure)
    {}
    ~TestEngine() override { trace->deleted = true; }
    void init(ot::RefPtr<game::Board> board) override
    {
        ++trace->inits;
        if (initFailure)
            throw engines::EngineException("TestEngine::init(..)", initFailure);
        if (hang == Hang::INIT) {
            trace->inInit = true;
            waitForRelease();
        }
        AbstractEngine::init(board);
    }
    int move(const char* board, char, long remaining) override
    {
        if (++trace->moves == 1)
            trace->firstRemaining = remaining;
        trace->inMove = true;
        if (hang == Hang::MOVE_FAILS)
            throw engines::EngineException("TestEngine::move(..)", "its host ended", "crashed in move");
        if (hang == Hang::MOVE_IGNORING_STOP)
            waitForRelease();
        else if (hang != Hang::NONE)
            while (!isStopped() && !trace->released)
                ot::Thread::sleep(2);
        trace->inMove = false;
        for (int i = 0; i < 361; ++i)
            if (board[i] == 'N')
                return i;
        return -1;
    }
    void setStopped(bool bStopped) override
    {
        if (hang == Hang::SET_STOPPED && bStopped)
            waitForRelease();
        AbstractEngine::setStopped(bStopped);
    }
    bool isPauseSupported() override
    {
        ++trace->pauseQuestions;
        if (hang == Hang::PAUSE_QUESTION)
            waitForRelease();
        return trace->canPause;
    }
    void moveBack() override {}
    const char* getType() override { return "TestEngine"; }

private:
    void waitForRelease()
    {
        // Bounded, so a broken test still ends.
        testutil::waitFor([this] { return trace->released.load(); }, 60000, 2);
    }
    std::shared_ptr<Trace> trace;
    Hang hang;
    const char* initFailure;
};

class HungEngineTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        oldDir = fs::current_path();
        dir = fs::temp_directory_path() / ("vorlane_hung_" + std::to_string(::getpid()) + "_" +
                                           ::testing::UnitTest::GetInstance()->current_test_info()->name());
        fs::remove_all(dir);
        fs::create_directories(dir);
        fs::current_path(dir);
        std::ofstream("messages_en.properties") << "game.started=STARTED\n"
                                                   "game.result.cancelled=CANCELLED\n"
                                                   "game.result.win=WINNER %c\n"
                                                   "game.result.win.time=WINNER ON TIME %c\n"
                                                   "game.paused.waiting=PAUSE WAITS\n"
                                                   "game.startfailed=START FAILED\n"
                                                   "game.startfailed.reason=%s: %s\n"
                                                   "game.waitingforengine=WAITING FOR %s\n"
                                                   "game.enginefailed=%s FAILED: %s\n";
        applicationResourceBundle = new game::ResourceBundle("./messages", "en");
        strip = graphics::GraphicSysCom::getInstance();
    }
    void TearDown() override
    {
        for (auto& t : traces)
            t->released = true;
        if (referee)
            referee->stopWithin(20000);
        referee = nullptr;
        g = nullptr;
        game::Referee::releaseInstance();
        EXPECT_TRUE(game::Referee::waitForAbandoned(20000));
        EXPECT_TRUE(game::EngineCall::waitForAll(20000, true));
        win32::resetTime();
        strip = nullptr;
        graphics::GraphicSysCom::releaseInstance();
        // stopGomokuGame resets the board view, made on first use.
        graphics::GraphicBoard::releaseInstance();
        applicationResourceBundle = nullptr;
        fs::current_path(oldDir);
        fs::remove_all(dir);
    }

    std::shared_ptr<Trace> trace()
    {
        traces.push_back(std::make_shared<Trace>());
        return traces.back();
    }

    // The current referee of a game between x and o that X starts, with a
    // time limit when limit is not -1.
    ot::RefPtr<game::Referee> play(engines::AbstractEngine* x, engines::AbstractEngine* o, long limit = -1)
    {
        g = new game::Game(x, new game::GameEngineInfo(40, 1, "PLAYER X", "", ot::RefPtr<graphics::Face>()), o,
                           new game::GameEngineInfo(41, 1, "PLAYER O", "", ot::RefPtr<graphics::Face>()));
        g->setGameInfo(limit == -1 ? new game::GameInfo(0, "NORMAL MODE", "", -1, "", false)
                                   : new game::GameInfo(2, "TIME GAME", "", limit, "", false));
        g->setStartSquare('X');
        g->setPlayingSquare('X');
        referee = new game::Referee(g);
        game::Referee::setInstance(referee);
        referee->start(false);
        return referee;
    }

    bool threadEnded(const ot::RefPtr<game::Referee>& r)
    {
        return testutil::waitFor([&] {
            ot::RefPtr<ot::Thread> t = r->getThread();
            return !t || !t->isAlive();
        });
    }

    // Runs action on a thread of its own; true when it returned within a
    // generous bound. The engines are let go before the thread is joined.
    bool returns(const std::function<void()>& action)
    {
        std::atomic<bool> done{false};
        std::thread caller([&] {
            action();
            done = true;
        });
        const bool inTime = testutil::waitFor([&] { return done.load(); });
        for (auto& t : traces)
            t->released = true;
        caller.join();
        return inTime;
    }

    bool posted(const std::string& text)
    {
        return testutil::waitFor([&] {
            strip->update();
            for (const std::string& t : strip->getShownTexts())
                if (t.substr(2) == text)
                    return true;
            return false;
        });
    }

    fs::path oldDir, dir;
    ot::RefPtr<graphics::GraphicSysCom> strip;
    std::vector<std::shared_ptr<Trace>> traces;
    ot::RefPtr<game::Game> g;
    ot::RefPtr<game::Referee> referee;
};

TEST_F(HungEngineTest, ALossOnTimeIsDeclaredThoughTheEngineNeverReturns)
{
    auto tx = trace();
    play(new TestEngine(tx, Hang::MOVE_IGNORING_STOP), new TestEngine(trace()), 300);
    ASSERT_TRUE(testutil::waitFor([&] { return tx->inMove.load(); }));
    // The frame's clock check, as the main thread runs it.
    ASSERT_TRUE(testutil::waitFor([&] {
        checkGameTime(referee);
        return g->isFinished();
    }));
    EXPECT_EQ(g->getStatus(), game::GAME_STATUS_FINISHED_ON_TIME);
    EXPECT_EQ(g->getWinnerSquare(), 'O');
    // The game ends with its result although the engine still hangs.
    ASSERT_TRUE(threadEnded(referee));
    EXPECT_TRUE(posted("WINNER ON TIME O"));
    EXPECT_TRUE(tx->inMove);
    EXPECT_TRUE(g->getEngineCall('X')->isAbandoned());
    EXPECT_EQ(g->getMovesCount(), 0);
}

TEST_F(HungEngineTest, ANewGameStartsWhileTheOldEngineStillHangs)
{
    auto tx = trace();
    ot::RefPtr<game::Referee> old = play(new TestEngine(tx, Hang::MOVE_IGNORING_STOP), new TestEngine(trace()));
    ASSERT_TRUE(testutil::waitFor([&] { return tx->inMove.load(); }));
    stopGomokuGame();
    // The next game plays while the old engine is still inside its move.
    auto tn = trace();
    ot::RefPtr<game::Referee> next = play(new TestEngine(tn), new TestEngine(trace()));
    EXPECT_EQ(game::Referee::getInstance(), next);
    ASSERT_TRUE(testutil::waitFor([&] { return tn->moves.load() > 3; }));
    EXPECT_TRUE(tx->inMove);
    ASSERT_TRUE(threadEnded(old));
    EXPECT_EQ(old->getGame()->getStatus(), game::GAME_STATUS_STOPPED);
    // The abandoned engine is deleted only once its move has returned.
    EXPECT_FALSE(tx->deleted);
    tx->released = true;
    EXPECT_TRUE(testutil::waitFor([&] { return tx->deleted.load(); }));
}

TEST_F(HungEngineTest, AStopNeverWaitsForTheEnginesOwnSetStopped)
{
    auto tx = trace();
    play(new TestEngine(tx, Hang::SET_STOPPED), new TestEngine(trace()));
    ASSERT_TRUE(testutil::waitFor([&] { return tx->inMove.load(); }));
    // Returns although the engine's setStopped does not; the flag is set.
    EXPECT_TRUE(returns([&] {
        referee->setStopped(true);
        EXPECT_TRUE(g->getEngineX()->isStopped());
    }));
    ASSERT_TRUE(threadEnded(referee));
    EXPECT_EQ(g->getStatus(), game::GAME_STATUS_STOPPED);
}

TEST_F(HungEngineTest, APauseDoesNotWaitForTheEnginesAnswer)
{
    auto tx = trace();
    play(new TestEngine(tx, Hang::PAUSE_QUESTION), new TestEngine(trace()));
    ASSERT_TRUE(testutil::waitFor([&] { return tx->inMove.load(); }));
    // An engine that does not say whether it can pause is taken as one that
    // cannot: the pause waits for its move.
    EXPECT_TRUE(returns([&] { referee->setPaused(true); }));
    EXPECT_TRUE(posted("PAUSE WAITS"));
    EXPECT_TRUE(referee->isPaused());
}

// Whether an engine can pause is asked once, after its init, on its flag
// thread; PAUSE uses the answer.
TEST_F(HungEngineTest, ThePauseQuestionIsAskedOnceAfterTheInit)
{
    for (bool canPause : {true, false}) {
        SCOPED_TRACE(canPause);
        auto tx = trace();
        auto to = trace();
        tx->canPause = canPause;
        play(new TestEngine(tx, Hang::MOVE_UNTIL_STOPPED), new TestEngine(to));
        ASSERT_TRUE(testutil::waitFor([&] { return tx->inMove && tx->pauseQuestions == 1 && to->pauseQuestions == 1; }));
        referee->setPaused(true);
        // The text is posted at once or not at all; the strip keeps it, so
        // the engine that can pause comes first.
        strip->update();
        bool waits = false;
        for (const std::string& t : strip->getShownTexts())
            waits = waits || t.substr(2) == "PAUSE WAITS";
        EXPECT_EQ(waits, !canPause);
        referee->setPaused(false);
        referee->setPaused(true);
        EXPECT_EQ(tx->pauseQuestions, 1);
        referee->setPaused(false);
        EXPECT_TRUE(referee->stopWithin(20000));
    }
}

TEST_F(HungEngineTest, ASlowInitShowsAWaitingTextAndIsNotChargedToThePlayer)
{
    win32::setFakeTime(100000);
    auto tx = trace();
    play(new TestEngine(tx, Hang::INIT), new TestEngine(trace()), 10000);
    ASSERT_TRUE(testutil::waitFor([&] { return tx->inInit.load(); }));
    EXPECT_TRUE(posted("WAITING FOR PLAYER X"));
    EXPECT_EQ(g->getStatus(), game::GAME_STATUS_NOT_STARTED);
    // Five seconds pass on the clock while it gets ready.
    win32::advanceFakeTime(5000);
    checkGameTime(referee);
    tx->released = true;
    ASSERT_TRUE(testutil::waitFor([&] { return tx->moves.load() > 0; }));
    EXPECT_EQ(tx->firstRemaining, 10000);
    EXPECT_FALSE(g->isFinished());
}

TEST_F(HungEngineTest, AFailedInitNamesThePlayerAndTheReason)
{
    auto to = trace();
    play(new TestEngine(trace()), new TestEngine(to, Hang::NONE, "the licence file is missing"));
    ASSERT_TRUE(threadEnded(referee));
    EXPECT_TRUE(posted("START FAILED PLAYER O: the licence file is missing"));
    EXPECT_EQ(g->getStatus(), game::GAME_STATUS_CANCELLED);
    EXPECT_EQ(to->moves, 0);
}

TEST_F(HungEngineTest, AnEngineThatCanNoLongerPlayIsNamedWithWhatHappened)
{
    play(new TestEngine(trace(), Hang::MOVE_FAILS), new TestEngine(trace()));
    ASSERT_TRUE(threadEnded(referee));
    EXPECT_TRUE(posted("PLAYER X FAILED: crashed in move"));
    EXPECT_EQ(g->getStatus(), game::GAME_STATUS_CANCELLED);
}

TEST_F(HungEngineTest, EachEngineIsInitialisedOnceAndReleasedWhenItsGameIsReplaced)
{
    auto tx = trace();
    auto to = trace();
    ot::RefPtr<game::Referee> first = play(new TestEngine(tx, Hang::MOVE_UNTIL_STOPPED), new TestEngine(to));
    ASSERT_TRUE(testutil::waitFor([&] { return tx->inMove.load(); }));
    // Taking back restarts the thread on the same engines: no second init.
    first->moveBack();
    ASSERT_TRUE(testutil::waitFor([&] {
        first->executeCommands();
        return tx->moves.load() == 2;
    }));
    EXPECT_EQ(tx->inits, 1);
    EXPECT_EQ(to->inits, 1);
    ot::RefPtr<game::Game> firstGame = g;
    stopGomokuGame();
    play(new TestEngine(trace()), new TestEngine(trace()));
    // The replaced game is still referenced here, but its engines are gone.
    EXPECT_TRUE(testutil::waitFor([&] { return tx->deleted && to->deleted; }));
    EXPECT_EQ(firstGame->getEngineX(), nullptr);
}

// A plug-in's host starts on its engine's thread once the board shows.
class PluginStartTest : public HungEngineTest {
protected:
    void SetUp() override
    {
        HungEngineTest::SetUp();
        saved = engines::DllEngine::getLimits();
        setenv("VORLANE_PROBE_LOAD_MS", "120000", 1);
    }
    void TearDown() override
    {
        HungEngineTest::TearDown();
        unsetenv("VORLANE_PROBE_LOAD_MS");
        engines::DllEngine::setLimits(saved);
    }
    // A game of the plug-in as X against the minimal probe.
    void playPlugin(const char* library)
    {
        play(new engines::DllEngine(library, 0), new engines::DllEngine(PROBE_MINIMAL_PLUGIN, PROBE_FIRST_EMPTY));
    }
    bool shown(const std::string& prefix)
    {
        strip->update();
        for (const std::string& t : strip->getShownTexts())
            if (t.compare(2, prefix.size(), prefix) == 0)
                return true;
        return false;
    }
    static bool gone(long pid) { return ::kill(static_cast<pid_t>(pid), 0) != 0 && errno == ESRCH; }

    engines::DllEngine::Limits saved;
};

TEST_F(PluginStartTest, ALibraryThatLoadsSlowlyShowsTheWaitingTextAndANewGameEndsItsHost)
{
    Probe probe(PROBE_SLOW_LOAD_PLUGIN);
    playPlugin(PROBE_SLOW_LOAD_PLUGIN);
    ASSERT_TRUE(testutil::waitFor([&] { return probe.count("loading") != 0; }));
    EXPECT_TRUE(posted("WAITING FOR PLAYER X"));
    EXPECT_EQ(g->getStatus(), game::GAME_STATUS_NOT_STARTED);
    long host = 0;
    for (const Probe::Line& line : probe.lines())
        if (line.call == "loading")
            host = line.pid;
    // NEW GAME and QUIT stop it so: the start ends with its host, long before
    // the load would.
    stopGomokuGame();
    EXPECT_TRUE(threadEnded(referee));
    EXPECT_EQ(g->getStatus(), game::GAME_STATUS_STOPPED);
    EXPECT_TRUE(testutil::waitFor([&] { return gone(host); })) << "host " << host;
    EXPECT_FALSE(shown("START FAILED"));
}

TEST_F(PluginStartTest, APlugInThatDoesNotStartNamesThePlayerAndTheReason)
{
    struct Case {
        const char* library;
        long startMs;
        const char* message;
    } cases[] = {
        {"/nonexistent/libx.so", 10000, "START FAILED PLAYER X: could not be loaded"},
        {PROBE_SLOW_LOAD_PLUGIN, 300, "START FAILED PLAYER X: could not be started"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.library);
        engines::DllEngine::Limits limits = saved;
        limits.startMs = c.startMs;
        engines::DllEngine::setLimits(limits);
        LogCapture log("engines.DllEngine");
        playPlugin(c.library);
        EXPECT_TRUE(posted(c.message));
        EXPECT_TRUE(threadEnded(referee));
        EXPECT_EQ(g->getStatus(), game::GAME_STATUS_CANCELLED);
        EXPECT_EQ(log.count(std::string("Error in DllEngine(String sDllName), unable to load DLL name: ") + c.library),
                  1);
        stopGomokuGame();
    }
}

} // namespace
