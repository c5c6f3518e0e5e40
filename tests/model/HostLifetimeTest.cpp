// When a plug-in's host starts and when it ends: the first init starts it on
// the caller's thread, a stop ends a start at once, a save asks nothing of a
// host inside a move, and a host never outlives the process that started it,
// whatever its plug-in is doing.
#include <gtest/gtest.h>

#include <signal.h>
#include <spawn.h>
#include <sys/prctl.h>
#include <sys/wait.h>
#include <unistd.h>

#include <atomic>
#include <cerrno>
#include <cstdlib>
#include <memory>
#include <string>
#include <thread>
#include <vector>

#include "LogCapture.h"
#include "PluginProbe.h"
#include "WaitFor.h"
#include "engines/CStopException.h"
#include "engines/DllEngine.h"
#include "engines/EngineException.h"
#include "game/Board.h"

extern char** environ;

using engines::DllEngine;

namespace {

const std::string kEmptyBoard(361, 'N');

// Sets an environment variable for the scope, for the hosts started meanwhile.
class ScopedEnv {
public:
    ScopedEnv(const char* name, const std::string& value) : name(name)
    {
        const char* before = std::getenv(name);
        had = before != nullptr;
        if (had)
            saved = before;
        setenv(name, value.c_str(), 1);
    }
    ~ScopedEnv()
    {
        if (had)
            setenv(name, saved.c_str(), 1);
        else
            unsetenv(name);
    }

private:
    const char* name;
    bool had = false;
    std::string saved;
};

// The pid of the journal's first line of that call, 0 when none.
long pidOf(const Probe& probe, const std::string& call)
{
    for (const Probe::Line& line : probe.lines())
        if (line.call == call)
            return line.pid;
    return 0;
}

// No process under that id, not even a zombie; one that this process became
// the parent of is reaped here.
bool gone(long pid)
{
    int status = 0;
    if (::waitpid(static_cast<pid_t>(pid), &status, WNOHANG) == pid)
        return true;
    return ::kill(static_cast<pid_t>(pid), 0) != 0 && errno == ESRCH;
}

class HostStartTest : public ::testing::Test {
protected:
    void SetUp() override { saved = DllEngine::getLimits(); }
    void TearDown() override { DllEngine::setLimits(saved); }
    DllEngine::Limits saved;
};

} // namespace

TEST_F(HostStartTest, AnEngineStartsNoHostBeforeItsInit)
{
    // Constructing it would fail, were a host started.
    ScopedEnv host("VORLANE_ENGINE_HOST", "/nonexistent/vorlane-engine-host");
    Probe probe(PROBE_SLOW_LOAD_PLUGIN);
    DllEngine engine(PROBE_SLOW_LOAD_PLUGIN, 0);
    EXPECT_EQ(engine.getFailure(), "");
    // The flags and the question before the start reach nothing and wait for nothing.
    LogCapture log("engines.DllEngine");
    engine.setPaused(true);
    engine.setPaused(false);
    EXPECT_FALSE(engine.isPauseSupported());
    engine.setStopped(false);
    EXPECT_EQ(log.count("unable to find DLL function name"), 0);
    EXPECT_EQ(probe.count("loading"), 0);
    std::string failure = "(no exception)";
    try {
        engine.init(ot::RefPtr<game::Board>(new game::Board(19, 19)));
    } catch (const engines::EngineException& e) {
        failure = e.getFailure();
    }
    EXPECT_EQ(failure, "could not be started");
}

TEST_F(HostStartTest, ALibraryThatLoadsSlowlyPlaysTimesOutOrIsStopped)
{
    enum Stop { NONE, BEFORE, WHILE_LOADING };
    struct Case {
        const char* name;
        long loadMs;
        long startMs;
        Stop stop;
        const char* outcome;
    } cases[] = {
        {"slow, within the limit", 1500, 60000, NONE, "plays"},
        {"past the limit", 120000, 500, NONE, "could not be started"},
        // Either stop ends the start long before its limit or the load.
        {"stopped before", 120000, 90000, BEFORE, "stopped"},
        {"stopped while it loads", 120000, 90000, WHILE_LOADING, "stopped"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        ScopedEnv load("VORLANE_PROBE_LOAD_MS", std::to_string(c.loadMs));
        DllEngine::Limits limits = saved;
        limits.startMs = c.startMs;
        DllEngine::setLimits(limits);
        Probe probe(PROBE_SLOW_LOAD_PLUGIN);
        LogCapture log("engines.DllEngine");
        auto engine = std::make_unique<DllEngine>(PROBE_SLOW_LOAD_PLUGIN, 0);
        if (c.stop == BEFORE)
            engine->setStopped(true);
        std::string outcome = "(running)";
        std::atomic<bool> done{false};
        std::thread caller([&] {
            try {
                engine->init(ot::RefPtr<game::Board>(new game::Board(19, 19)));
                outcome = "plays";
            } catch (const engines::CStopException&) {
                outcome = "stopped";
            } catch (const engines::EngineException& e) {
                outcome = e.getFailure();
            }
            done = true;
        });
        if (c.stop == WHILE_LOADING) {
            EXPECT_TRUE(testutil::waitFor([&] { return probe.count("loading") != 0; }));
            // Nothing waits for the host meanwhile.
            engine->setPaused(true);
            EXPECT_FALSE(engine->isPauseSupported());
            engine->setStopped(true);
        }
        EXPECT_TRUE(testutil::waitFor([&] { return done.load(); }, 60000));
        caller.join();
        EXPECT_EQ(outcome, c.outcome);
        if (outcome == "plays") {
            EXPECT_EQ(engine->move(kEmptyBoard.c_str(), 'X', -1), 0);
        }
        if (c.stop == BEFORE) {
            EXPECT_EQ(probe.count("loading"), 0) << "no host was started";
        }
        if (c.stop != NONE) {
            // A stop is no failure of the plug-in's.
            EXPECT_EQ(engine->getFailure(), "");
            EXPECT_TRUE(log.atLeast(log4cpp::Priority::WARN).empty());
        }
        if (outcome == "could not be started") {
            EXPECT_EQ(log.count(std::string("Error in DllEngine(String sDllName), unable to load DLL name: ") +
                                PROBE_SLOW_LOAD_PLUGIN),
                      1);
        }
        // Once a start has ended, so has its host; after the engine, every host.
        const long host = pidOf(probe, "loading");
        if (outcome != "plays" && host != 0) {
            EXPECT_TRUE(gone(host));
        }
        engine.reset();
        if (host != 0) {
            EXPECT_TRUE(testutil::waitFor([&] { return gone(host); }));
        }
    }
}

TEST_F(HostStartTest, ASaveWhileThePlugInThinksWaitsForNothingAndTheMoveGoesOn)
{
    Probe probe(PROBE_PLUGIN);
    DllEngine engine(PROBE_PLUGIN, PROBE_WAIT_FOR_STOP);
    engine.init(ot::RefPtr<game::Board>(new game::Board(19, 19)));
    std::atomic<bool> moveEnded{false};
    std::thread referee([&] {
        try {
            engine.move(kEmptyBoard.c_str(), 'X', -1);
        } catch (const engines::EngineException&) {
        }
        moveEnded = true;
    });
    ASSERT_TRUE(testutil::waitFor([&] { return probe.waiting() != 0; }));
    LogCapture log("engines.DllEngine");
    std::atomic<bool> saved{false};
    bool stored = true;
    std::thread window([&] {
        stored = engine.store(nullptr, nullptr);
        saved = true;
    });
    // A broken store waits for the move, which only the stop below ends.
    EXPECT_TRUE(testutil::waitFor([&] { return saved.load(); }));
    engine.setStopped(true);
    window.join();
    referee.join();
    EXPECT_FALSE(stored);
    EXPECT_EQ(log.count("Error in DllEngine::store(..), the plug-in is inside another call, its part of the game is "
                        "not saved"),
              1);
    // The move was not disturbed: it answered the stop, and its host still serves.
    EXPECT_TRUE(moveEnded.load());
    EXPECT_EQ(probe.count("waited"), 1);
    EXPECT_EQ(engine.getFailure(), "");
    EXPECT_NO_THROW(engine.moveBack());
}

namespace {

// This process adopts what the killed parent leaves, so it can see a host
// end and reap it.
class HostLifetimeTest : public ::testing::Test {
protected:
    void SetUp() override { ASSERT_EQ(::prctl(PR_SET_CHILD_SUBREAPER, 1), 0); }
    void TearDown() override { ::prctl(PR_SET_CHILD_SUBREAPER, 0); }

    pid_t startParent(const char* library, int parameter)
    {
        const std::string program = HOST_PARENT;
        const std::string given = std::to_string(parameter);
        std::vector<char*> argv = {const_cast<char*>(program.c_str()), const_cast<char*>(library),
                                   const_cast<char*>(given.c_str()), nullptr};
        pid_t pid = -1;
        EXPECT_EQ(::posix_spawn(&pid, program.c_str(), nullptr, nullptr, argv.data(), environ), 0);
        return pid;
    }
};

} // namespace

TEST_F(HostLifetimeTest, AHostEndsWhenTheProcessThatStartedItIsKilled)
{
    struct Case {
        const char* name;
        const char* library;
        int parameter;
        long loadMs;
        // The journal's line that shows the host busy as the case says.
        const char* busy;
    } cases[] = {
        {"hanging in move", PROBE_PLUGIN, PROBE_HANGS, 0, "waiting"},
        {"deaf to SIGTERM, hanging in move", PROBE_SLOW_LOAD_PLUGIN, PROBE_HANGS, 0, "waiting"},
        {"deaf to SIGTERM, hanging in its library's load", PROBE_SLOW_LOAD_PLUGIN, 0, 120000, "loading"},
        {"idle between moves", PROBE_SLOW_LOAD_PLUGIN, 0, 0, "move"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        ScopedEnv load("VORLANE_PROBE_LOAD_MS", std::to_string(c.loadMs));
        Probe probe(c.library);
        const pid_t parent = startParent(c.library, c.parameter);
        ASSERT_GT(parent, 0);
        EXPECT_TRUE(testutil::waitFor([&] { return pidOf(probe, c.busy) != 0; }, 60000));
        const long host = pidOf(probe, c.busy);
        ASSERT_NE(host, 0);
        ASSERT_EQ(::kill(parent, SIGKILL), 0);
        int status = 0;
        ASSERT_EQ(::waitpid(parent, &status, 0), parent);
        EXPECT_TRUE(WIFSIGNALED(status) && WTERMSIG(status) == SIGKILL);
        // Well before the plug-in's two minutes of hanging.
        EXPECT_TRUE(testutil::waitFor([&] { return gone(host); }, 30000)) << "host " << host << " is left";
        if (!gone(host)) {
            ::kill(static_cast<pid_t>(host), SIGKILL);
            testutil::waitFor([&] { return gone(host); });
        }
    }
}
