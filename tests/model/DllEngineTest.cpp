#include <gtest/gtest.h>

#include <dlfcn.h>

#include <atomic>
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
        try {
            DllEngine engine(c.name, 0);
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
    auto saysStopped = started(PROBE_PLUGIN, 2);
    EXPECT_FALSE(saysStopped->isStopped());
    EXPECT_EQ(reasonOf<CStopException>([&] { saysStopped->move(kEmptyBoard.c_str(), 'X', -1); }),
              "DllEngine engine has been stopped.");
    auto saysPaused = started(PROBE_PLUGIN, 3);
    EXPECT_EQ(reasonOf<CPauseException>([&] { saysPaused->move(kEmptyBoard.c_str(), 'O', -1); }),
              "DllEngine engine has been paused.");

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

TEST(DllEngineTest, StopReachesAMoveThatIsStillThinking) {
    Probe probe(PROBE_PLUGIN);
    auto engine = started(PROBE_PLUGIN, 1);
    std::atomic<bool> stopped{false};
    std::thread referee([&] {
        try {
            engine->move(kEmptyBoard.c_str(), 'X', -1);
        } catch (const CStopException&) {
            stopped = true;
        }
    });
    testutil::waitFor([&] { return probe.waiting() != 0; });
    EXPECT_EQ(probe.waiting(), 1);
    engine->setStopped(true);
    referee.join();
    EXPECT_TRUE(stopped);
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
    EXPECT_EQ(reasonOf<EngineException>([] { DllEngine engine(PROBE_FUTURE_PLUGIN, 0); }),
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
