#include <gtest/gtest.h>

#include <signal.h>
#include <unistd.h>

#include <algorithm>
#include <atomic>
#include <cerrno>
#include <filesystem>
#include <functional>
#include <chrono>
#include <memory>
#include <string>
#include <thread>

#include "engines/CPauseException.h"
#include "engines/CStopException.h"
#include "engines/DllEngine.h"
#include "engines/vorlane_plugin.h"
#include "game/Board.h"
#include "LogCapture.h"
#include "PluginProbe.h"
#include "WaitFor.h"

using engines::CPauseException;
using engines::CStopException;
using engines::DllEngine;
using engines::EngineException;

namespace {

ot::RefPtr<game::Board> newBoard() { return ot::RefPtr<game::Board>(new game::Board(19, 19)); }

std::unique_ptr<DllEngine> started(const char* path, int parameter) {
    std::unique_ptr<DllEngine> engine(new DllEngine(path, parameter));
    engine->init(newBoard());
    return engine;
}

template <class E>
std::string reasonOf(const std::function<void()>& f) {
    try {
        f();
    } catch (const E& e) {
        return e.getReason();
    }
    return "(no exception)";
}

const std::string kEmptyBoard(361, 'N');

} // namespace

TEST(DllEngineTest, InitHandsOverBoardAndDirectoryAndKeepsInstancesApart) {
    Probe probe(PROBE_PLUGIN);
    auto a = started(PROBE_PLUGIN, 0);
    auto b = started(PROBE_PLUGIN, 0);
    const std::string path = PROBE_PLUGIN;
    EXPECT_EQ(probe.directory(), path.substr(0, path.find_last_of('/')));
    EXPECT_EQ(a->getType(), std::string("dllEngine"));
    EXPECT_TRUE(a->isComputer());
    EXPECT_FALSE(a->isRemote());
    ASSERT_GE(a->getInstanceId(), 0);
    ASSERT_GE(b->getInstanceId(), 0);
    // Each engine object has a host process, and so a library, of its own.
    EXPECT_EQ(a->move(kEmptyBoard.c_str(), 'X', 1000), 0);
    EXPECT_EQ(probe.lastId(), a->getInstanceId());
    const long hostA = probe.lines().back().pid;
    b->moveBack();
    EXPECT_EQ(probe.lastId(), b->getInstanceId());
    EXPECT_NE(probe.lines().back().pid, hostA);
    EXPECT_NE(probe.lines().back().pid, static_cast<long>(getpid()));
    EXPECT_EQ(probe.moveBacks(), 1);
    EXPECT_TRUE(a->isPauseSupported());
    const int releases = probe.releases();
    const int idB = b->getInstanceId();
    b.reset();
    EXPECT_EQ(probe.releases(), releases + 1);
    EXPECT_EQ(probe.lastId(), idB);
}

TEST(DllEngineTest, DirectoryIsTheTextBeforeTheLastSeparator) {
    Probe probe(PROBE_PLUGIN);
    // Only the directory text is checked here: the names do not load.
    struct Case {
        const char* name;
        const char* directory;
    } cases[] = {{"libx.so", ""}, {"plugins/lynx/liblynx.so", "plugins/lynx"}, {"/a/b.so", "/a"}};
    for (const Case& c : cases) {
        DllEngine engine(c.name, 0);
        EXPECT_EQ(engine.getDllDirectory(), c.directory);
        try {
            engine.init(newBoard());
            ADD_FAILURE() << c.name << " loaded";
        } catch (const EngineException& e) {
            EXPECT_EQ(e.getReason(), std::string("unable to load DLL name: ") + c.name);
        }
    }
    auto engine = started(PROBE_PLUGIN, 0);
    const std::string path = PROBE_PLUGIN;
    EXPECT_EQ(engine->getDllDirectory(), path.substr(0, path.find_last_of('/')));
}

TEST(DllEngineTest, FailedInitLeavesNoInstanceToRelease) {
    Probe probe(PROBE_PLUGIN);
    const int releases = probe.releases();
    {
        DllEngine engine(PROBE_PLUGIN, -3);
        EXPECT_EQ(reasonOf<EngineException>([&] { engine.init(newBoard()); }),
                  std::string("initialization of dll engine has failed, DLL name: ") + PROBE_PLUGIN);
        EXPECT_EQ(engine.getInstanceId(), -1);
        EXPECT_FALSE(engine.getBoard());
    }
    EXPECT_EQ(probe.releases(), releases);
}

TEST(DllEngineTest, LibraryAnswersAndOwnFlagsBecomeExceptions) {
    // Unasked, the answers for a stop and a pause are wrong moves for the
    // caller to refuse (asked, see StopReachesAMoveThatIsStillThinking).
    auto saysStopped = started(PROBE_PLUGIN, 2);
    EXPECT_FALSE(saysStopped->isStopped());
    EXPECT_EQ(saysStopped->move(kEmptyBoard.c_str(), 'X', -1), -1);
    auto saysPaused = started(PROBE_PLUGIN, 3);
    EXPECT_EQ(saysPaused->move(kEmptyBoard.c_str(), 'O', -1), -2);

    // The own flags are checked before the library is asked; stop wins.
    Probe probe(PROBE_PLUGIN);
    auto plain = started(PROBE_PLUGIN, 0);
    plain->setPaused(true);
    EXPECT_THROW(plain->move(kEmptyBoard.c_str(), 'X', -1), CPauseException);
    plain->setStopped(true);
    EXPECT_THROW(plain->move(kEmptyBoard.c_str(), 'X', -1), CStopException);
    plain->setStopped(false);
    plain->setPaused(false);
    EXPECT_EQ(plain->move(kEmptyBoard.c_str(), 'X', -1), 0);
}

// Runs a move of the probe on a thread of its own, then, once the probe
// thinks, the flags: true when the move ended with the exception E.
template <class E>
bool endsWhileThinking(int behaviour, const std::function<void(DllEngine&)>& flags, int expectWaiting = -1) {
    Probe probe(PROBE_PLUGIN);
    auto engine = started(PROBE_PLUGIN, behaviour);
    std::atomic<bool> ended{false};
    std::thread referee([&] {
        try {
            engine->move(kEmptyBoard.c_str(), 'X', -1);
        } catch (const E&) {
            ended = true;
        }
    });
    testutil::waitFor([&] { return probe.waiting() != 0; });
    if (expectWaiting >= 0) {
        EXPECT_EQ(probe.waiting(), expectWaiting);
    }
    flags(*engine);
    referee.join();
    return ended;
}

TEST(DllEngineTest, StopReachesAMoveThatIsStillThinking) {
    EXPECT_TRUE(endsWhileThinking<CStopException>(1, [](DllEngine& e) { e.setStopped(true); }, 1));
}

// The game may go on before the plug-in answers the pause it was asked for:
// the answer is still the pause's.
TEST(DllEngineTest, APauseAnswerAfterThePauseEndedIsStillAPause) {
    EXPECT_TRUE(endsWhileThinking<CPauseException>(13, [](DllEngine& e) {
        e.setPaused(true);
        e.setPaused(false);
    }));
}

TEST(DllEngineTest, MissingOptionalExportsAreNotFatalAndLoggedOncePerEngine) {
    LogCapture log("engines.DllEngine");
    for (int round = 0; round < 2; ++round) {
        auto engine = started(PROBE_MINIMAL_PLUGIN, 0);
        log.clear();
        for (int i = 0; i < 3; ++i) {
            EXPECT_NO_THROW(engine->moveBack());
            EXPECT_FALSE(engine->isPauseSupported());
            EXPECT_TRUE(engine->load(nullptr));
            EXPECT_TRUE(engine->store(nullptr, nullptr));
            // Stop and pause still hold through the engine's own flags.
            EXPECT_NO_THROW(engine->setPaused(true));
            EXPECT_THROW(engine->move(kEmptyBoard.c_str(), 'X', -1), CPauseException);
            EXPECT_NO_THROW(engine->setStopped(true));
            EXPECT_THROW(engine->move(kEmptyBoard.c_str(), 'X', -1), CStopException);
            engine->setStopped(false);
            engine->setPaused(false);
            EXPECT_EQ(engine->move(kEmptyBoard.c_str(), 'X', -1), 0);
        }
        EXPECT_TRUE(log.atLeast(log4cpp::Priority::ERROR).empty());
        const std::string missing = ", unable to find DLL function name: ";
        const std::pair<const char*, const char*> lines[] = {
            {"Error in DllEngine::moveBack()", "moveBack"},
            {"Error in DllEngine::isPauseSupported()", "isPauseSupported"},
            {"Error in DllEngine::load(..)", "load"},
            {"Error in DllEngine::store(..)", "store"},
            {"Error in DllEngine::setPaused(..)", "setPaused"},
            {"Error in DllEngine::setStopped(..)", "setStopped"}};
        for (const auto& line : lines)
            EXPECT_EQ(log.count(line.first + missing + line.second), 1) << line.second << ", round " << round;
        EXPECT_EQ(log.atLeast(log4cpp::Priority::WARN).size(), 6u);
    }
}

TEST(DllEngineTest, AnEngineWithoutInstanceNeverCallsTheLibrary) {
    // The library would get an id it never handed out.
    DllEngine engine(PROBE_PLUGIN, 0);
    const std::string uninitialised = std::string("dll engine has not been initialized, DLL name: ") + PROBE_PLUGIN;
    EXPECT_EQ(reasonOf<EngineException>([&] { engine.move(kEmptyBoard.c_str(), 'X', -1); }), uninitialised);
    EXPECT_EQ(reasonOf<EngineException>([&] { engine.moveBack(); }), uninitialised);
    EXPECT_EQ(reasonOf<EngineException>([&] { engine.load(nullptr); }), uninitialised);
    // Nothing to ask yet: no pause.
    EXPECT_FALSE(engine.isPauseSupported());
}

TEST(DllEngineTest, FailuresCarryATextForThePlayer) {
    struct Case {
        const char* library;
        int parameter;
        const char* failure;
    } cases[] = {{"/nonexistent/libx.so", 0, "could not be loaded"},
                 {PROBE_FUTURE_PLUGIN, 0, "uses an unknown interface version 2"},
                 {PROBE_PLUGIN, -3, "failed in init"}};
    for (const Case& c : cases) {
        std::string failure = "(no exception)";
        std::unique_ptr<DllEngine> engine;
        try {
            engine.reset(new DllEngine(c.library, c.parameter));
            engine->init(newBoard());
        } catch (const EngineException& e) {
            failure = e.getFailure();
        }
        EXPECT_EQ(failure, c.failure) << c.library;
        if (engine) {
            EXPECT_EQ(engine->getFailure(), c.failure);
        }
    }
}

TEST(DllEngineTest, AnInterfaceVersionTheGameDoesNotKnowIsRefused) {
    // The complete probe answers the current version, the minimal one has no
    // query (the first version); both load.
    EXPECT_NO_THROW(DllEngine(PROBE_PLUGIN, 0));
    EXPECT_NO_THROW(DllEngine(PROBE_MINIMAL_PLUGIN, 0));
    EXPECT_EQ(reasonOf<EngineException>([] { DllEngine(PROBE_FUTURE_PLUGIN, 0).init(newBoard()); }),
              "unsupported plug-in interface version " + std::to_string(VORLANE_PLUGIN_ABI_VERSION + 1) +
                  ", DLL name: " + PROBE_FUTURE_PLUGIN);
}

TEST(DllEngineTest, ASecondInitReleasesTheFirstInstance) {
    Probe probe(PROBE_PLUGIN);
    auto engine = started(PROBE_PLUGIN, 0);
    const int first = engine->getInstanceId();
    const int releases = probe.releases();
    engine->init(newBoard());
    EXPECT_EQ(probe.releases(), releases + 1);
    EXPECT_NE(engine->getInstanceId(), first);
    engine.reset();
    EXPECT_EQ(probe.releases(), releases + 2);
}

TEST(DllEngineTest, FailedReleaseIsContainedAndTheLibraryUnloaded) {
    Probe probe(PROBE_PLUGIN);
    const int releases = probe.releases();
    EXPECT_NO_THROW(started(PROBE_PLUGIN, 4).reset());
    EXPECT_EQ(probe.releases(), releases + 1);
}

// The shipped sample plug-ins play real games: Lynx (C++) and Wren (C).
struct Sample {
    const char* library;
    int parameter;
};

class SamplePluginTest : public ::testing::TestWithParam<Sample> {
protected:
    std::unique_ptr<DllEngine> sample(ot::RefPtr<game::Board> board = newBoard()) {
        std::unique_ptr<DllEngine> engine(new DllEngine(GetParam().library, GetParam().parameter));
        engine->init(board);
        return engine;
    }
};

TEST_P(SamplePluginTest, WinsAgainstAPlayerOfFirstSquares) {
    ot::RefPtr<game::Board> board = newBoard();
    std::unique_ptr<DllEngine> engine = sample(board);
    std::unique_ptr<DllEngine> naive(new DllEngine(PROBE_PLUGIN, 0));
    naive->init(board);
    char side = 'O';  // the naive player moves first
    char winner = 0;
    for (int turn = 0; turn < 361 && !winner; ++turn) {
        DllEngine* mover = side == 'X' ? engine.get() : naive.get();
        const int square = mover->move(board->getData(), side, -1);
        ASSERT_GE(square, 0);
        ASSERT_LT(square, 361);
        ASSERT_EQ(board->getData()[square], 'N');
        board->getData()[square] = side;
        std::vector<int> fives;
        if (board->findFives(side, fives) > 0) winner = side;
        side = side == 'X' ? 'O' : 'X';
    }
    EXPECT_EQ(winner, 'X');
    EXPECT_LT(board->countSquares('X'), 30);
}

TEST_P(SamplePluginTest, CompletesFiveAndBlocksFour) {
    auto engine = sample();
    std::string board = kEmptyBoard;
    // X has four in row 9 (columns 5..8) with both ends open; O has four in row 3.
    for (int c = 5; c <= 8; ++c) board[9 * 19 + c] = 'X';
    for (int c = 10; c <= 13; ++c) board[3 * 19 + c] = 'O';
    const int square = engine->move(board.c_str(), 'X', -1);
    EXPECT_TRUE(square == 9 * 19 + 4 || square == 9 * 19 + 9) << square;
    EXPECT_EQ(engine->move(kEmptyBoard.c_str(), 'X', -1), 180);  // an empty board: the centre
    std::string threat = kEmptyBoard;
    for (int c = 10; c <= 13; ++c) threat[3 * 19 + c] = 'O';
    threat[3 * 19 + 9] = 'X';
    threat[0] = 'X';
    EXPECT_EQ(engine->move(threat.c_str(), 'X', -1), 3 * 19 + 14);
    // The same for O: the side argument decides whose lines count as own.
    std::string mirrored = threat;
    for (char& square : mirrored) square = square == 'X' ? 'O' : square == 'O' ? 'X' : square;
    EXPECT_EQ(engine->move(mirrored.c_str(), 'O', -1), 3 * 19 + 14);
}

INSTANTIATE_TEST_SUITE_P(Samples, SamplePluginTest,
                         ::testing::Values(Sample{LYNX_PLUGIN, 2}, Sample{WREN_PLUGIN, 0}),
                         [](const ::testing::TestParamInfo<Sample>& info) {
                             return std::string(info.index == 0 ? "Lynx" : "Wren");
                         });

TEST(DllEngineTest, SamplePluginStopsWhileItThinks) {
    auto lynx = started(LYNX_PLUGIN, 4);
    std::string board = kEmptyBoard;
    const int stones[] = {180, 181, 199, 161, 162, 200, 218, 142};
    for (size_t i = 0; i < sizeof(stones) / sizeof(stones[0]); ++i) board[stones[i]] = i % 2 ? 'O' : 'X';
    std::atomic<bool> stopped{false};
    std::thread referee([&] {
        try {
            lynx->move(board.c_str(), 'X', -1);
        } catch (const CStopException&) {
            stopped = true;
        }
    });
    // Soon after the move began: the search at depth 4 takes far longer than this.
    std::this_thread::sleep_for(std::chrono::milliseconds(1));
    lynx->setStopped(true);
    referee.join();
    EXPECT_TRUE(stopped);
}

// Plug-ins that crash, hang or start slowly cost their engine, never the
// program: the host process ends, the engine says why, no process is left.
class MisbehavingPluginTest : public ::testing::Test {
protected:
    void SetUp() override {
        saved = DllEngine::getLimits();
        DllEngine::Limits quick = saved;
        quick.initMs = 3000;
        quick.stopGraceMs = 300;
        quick.moveMarginMs = 300;
        DllEngine::setLimits(quick);
    }
    void TearDown() override { DllEngine::setLimits(saved); }

    // The host processes the probe was called from.
    std::vector<long> hosts() const {
        std::vector<long> pids;
        for (const Probe::Line& line : probe.lines())
            if (std::find(pids.begin(), pids.end(), line.pid) == pids.end()) pids.push_back(line.pid);
        return pids;
    }
    // Gone and reaped: no process, not even a zombie, under that id.
    static bool gone(long pid) { return ::kill(static_cast<pid_t>(pid), 0) != 0 && errno == ESRCH; }

    // Runs the move on a thread of its own, as the referee does, so that the
    // test can stop it; the exception's failure text, or "(no exception)".
    struct Outcome {
        std::string type;
        std::string failure;
    };
    Outcome moveOf(DllEngine& engine, long remaining, bool stopWhenWaiting) {
        Outcome outcome{"(no exception)", ""};
        // Hosts killed before never said that they stopped waiting.
        const int waitsBefore = probe.count("waiting");
        std::thread referee([&] {
            try {
                engine.move(kEmptyBoard.c_str(), 'X', remaining);
            } catch (const CStopException& e) {
                outcome = {"stop", e.getFailure()};
            } catch (const EngineException& e) {
                outcome = {"engine", e.getFailure()};
            }
        });
        if (stopWhenWaiting) {
            EXPECT_TRUE(testutil::waitFor([&] { return probe.count("waiting") > waitsBefore; }));
            engine.setStopped(true);
        }
        referee.join();
        return outcome;
    }

    DllEngine::Limits saved;
    Probe probe{PROBE_PLUGIN};
};

TEST_F(MisbehavingPluginTest, AMoveThatCrashesEndsItsHostOnly) {
    struct Case {
        int behaviour;
        const char* name;
    } cases[] = {{PROBE_CRASHES, "segfault"}, {PROBE_ABORTS, "abort"}};
    for (const Case& c : cases) {
        LogCapture log("engines.DllEngine");
        auto engine = started(PROBE_PLUGIN, c.behaviour);
        const Outcome first = moveOf(*engine, -1, false);
        EXPECT_EQ(first.type, "engine") << c.name;
        EXPECT_EQ(first.failure, "crashed in move") << c.name;
        EXPECT_EQ(engine->getFailure(), "crashed in move") << c.name;
        // How it ended: a signal, or the exit status of a sanitizer's report.
        EXPECT_EQ(log.count("Error in DllEngine::move(..), the plug-in's host ended ("), 1) << c.name;
        // Every later call says the same, and the engine goes quietly.
        const Outcome again = moveOf(*engine, -1, false);
        EXPECT_EQ(again.failure, "crashed in move") << c.name;
        EXPECT_NO_THROW(engine.reset());
        for (long pid : hosts())
            EXPECT_TRUE(gone(pid)) << c.name << ", host " << pid;
    }
}

TEST_F(MisbehavingPluginTest, AStopReachesTheMoveAndAHostThatIgnoresItIsKilled) {
    struct Case {
        int behaviour;
        long remaining;
        bool stop;
        const char* type;
        const char* failure;
        bool stillPlays;
    } cases[] = {
        // Honours the stop: a stopped move, and the engine plays on.
        {PROBE_WAIT_FOR_STOP, -1, true, "stop", "", true},
        // Ignores it: a stopped move all the same, after the grace.
        {PROBE_HANGS, -1, true, "stop", "", false},
        {PROBE_HANGS, 60000, true, "stop", "", false},
        // Nobody stops a timed move that overruns: its limit ends it.
        {PROBE_HANGS, 200, false, "engine", "stopped answering in move", false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(std::to_string(c.behaviour) + ", " + std::to_string(c.remaining));
        auto engine = started(PROBE_PLUGIN, c.behaviour);
        const auto start = std::chrono::steady_clock::now();
        const Outcome outcome = moveOf(*engine, c.remaining, c.stop);
        // Far less than the probe's two minutes of hanging.
        EXPECT_LT(std::chrono::steady_clock::now() - start, std::chrono::seconds(60));
        EXPECT_EQ(outcome.type, c.type);
        EXPECT_EQ(outcome.failure, c.failure);
        const std::string kept = c.stillPlays ? "" : "stopped answering in move";
        EXPECT_EQ(engine->getFailure(), kept);
        engine->setStopped(false);
        if (c.stillPlays) {
            EXPECT_NO_THROW(engine->moveBack());
        } else {
            EXPECT_EQ(reasonOf<EngineException>([&] { engine->moveBack(); }),
                      std::string("the plug-in's host has ended, DLL name: ") + PROBE_PLUGIN);
            for (long pid : hosts())
                EXPECT_TRUE(gone(pid)) << "host " << pid;
        }
        engine.reset();
    }
}

TEST_F(MisbehavingPluginTest, InitThatFailsCrashesHangsOrTakesLong) {
    struct Case {
        int parameter;
        bool stop;
        const char* failure;
    } cases[] = {
        {-3, false, "failed in init"},
        {PROBE_CRASHES_IN_INIT, false, "crashed in init"},
        {PROBE_HANGS_IN_INIT, false, "stopped answering in init"},
        // A stop (a new game, the program's end) gives up a hanging init.
        {PROBE_HANGS_IN_INIT, true, "stopped answering in init"},
        // Slow but within the limit: it plays.
        {PROBE_SLOW_INIT + 1000, false, ""},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.parameter);
        DllEngine engine(PROBE_PLUGIN, c.parameter);
        const int initsBefore = probe.count("init");
        std::string failure = "(no exception)";
        std::thread game([&] {
            try {
                engine.init(newBoard());
                failure = "";
            } catch (const EngineException& e) {
                failure = e.getFailure();
            }
        });
        if (c.stop) {
            EXPECT_TRUE(testutil::waitFor([&] { return probe.count("init") > initsBefore; }));
            engine.setStopped(true);
        }
        game.join();
        EXPECT_EQ(failure, c.failure);
        EXPECT_EQ(engine.getFailure(), c.failure);
        if (failure.empty()) {
            EXPECT_EQ(engine.move(kEmptyBoard.c_str(), 'X', -1), 0);
        }
    }
}

TEST_F(MisbehavingPluginTest, AMissingHostProgramIsAFailureToStart) {
    const char* before = std::getenv("VORLANE_ENGINE_HOST");
    const std::string saved = before ? before : "";
    setenv("VORLANE_ENGINE_HOST", "/nonexistent/vorlane-engine-host", 1);
    std::string failure = "(no exception)";
    try {
        DllEngine(PROBE_PLUGIN, 0).init(newBoard());
    } catch (const EngineException& e) {
        failure = e.getFailure();
    }
    if (before)
        setenv("VORLANE_ENGINE_HOST", saved.c_str(), 1);
    else
        unsetenv("VORLANE_ENGINE_HOST");
    EXPECT_EQ(failure, "could not be started");
}

TEST_F(MisbehavingPluginTest, TheHostInheritsNoDescriptorOfTheGame) {
    // A descriptor without close-on-exec, as a server socket might be.
    int pipeFds[2];
    ASSERT_EQ(::pipe(pipeFds), 0);
    auto engine = started(PROBE_PLUGIN, 0);
    EXPECT_EQ(engine->move(kEmptyBoard.c_str(), 'X', -1), 0);
    ASSERT_FALSE(hosts().empty());
    // Beyond 0 to 4 the host has only what it opens itself (its output's pipes).
    std::vector<std::string> open;
    const std::string dir = "/proc/" + std::to_string(hosts().back()) + "/fd";
    const std::string game = std::filesystem::read_symlink("/proc/self/fd/" + std::to_string(pipeFds[0]));
    for (const auto& entry : std::filesystem::directory_iterator(dir)) {
        const std::string name = entry.path().filename().string();
        std::error_code ec;
        const std::string target = std::filesystem::read_symlink(entry.path(), ec).string();
        EXPECT_NE(target, game) << name;
        if (name.size() == 1 && name[0] <= '4')
            open.push_back(name);
    }
    std::sort(open.begin(), open.end());
    EXPECT_EQ(open, (std::vector<std::string>{"0", "1", "2", "3", "4"}));
    ::close(pipeFds[0]);
    ::close(pipeFds[1]);
}
