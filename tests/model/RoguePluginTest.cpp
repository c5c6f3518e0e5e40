// Plug-ins that misbehave beyond crashing or hanging (RoguePlugin.c): the
// host's end is seen though a process it forked holds the channels, nothing
// the plug-in forks outlives the engine, and its output neither blocks it nor
// floods the game.
#include <gtest/gtest.h>

#include <fcntl.h>
#include <signal.h>
#include <unistd.h>

#include <filesystem>
#include <fstream>
#include <memory>
#include <string>

#include "engines/DllEngine.h"
#include "engines/EngineException.h"
#include "game/Board.h"
#include "TempDir.h"
#include "WaitFor.h"

using engines::DllEngine;
using engines::EngineException;

namespace {

// The rogue's behaviours used here (its init parameter).
enum Behaviour {
    FORK_THEN_CRASH = 9,
    FORK_THEN_PLAY = 10,
    ENDLESS_STDERR = 13,
    FLOOD_STDOUT_IN_MOVE = 14,
};

// A timed move: a hang fails within the remaining time and the engine's margin.
const long kRemaining = 20000;

// The rogue in a directory of its own, where it notes the child it forks.
struct RoguePlugin {
    explicit RoguePlugin(int behaviour)
    {
        const std::string copy = dir.file("librogue.so");
        std::filesystem::copy_file(ROGUE_PLUGIN, copy);
        engine.reset(new DllEngine(copy, behaviour));
        engine->init(ot::RefPtr<game::Board>(new game::Board(19, 19)));
    }
    // Plays its two quiet moves; the next one misbehaves.
    void warmUp()
    {
        std::string board(361, 'N');
        for (int i = 0; i < 2; ++i) {
            const int square = engine->move(board.c_str(), 'X', kRemaining);
            ASSERT_EQ(board[square], 'N');
            board[square] = 'X';
        }
    }
    int third()
    {
        const std::string board(361, 'N');
        return engine->move(board.c_str(), 'X', kRemaining);
    }
    pid_t child() const
    {
        long pid = -1;
        std::ifstream(dir.file("rogue-child")) >> pid;
        return static_cast<pid_t>(pid);
    }
    TempDir dir;
    std::unique_ptr<DllEngine> engine;
};

// Gone or a zombie nobody reaps.
bool ended(pid_t pid)
{
    if (::kill(pid, 0) != 0)
        return true;
    std::ifstream stat("/proc/" + std::to_string(pid) + "/stat");
    std::string line;
    std::getline(stat, line);
    const size_t close = line.rfind(')');
    return close == std::string::npos || line.compare(close + 2, 1, "Z") == 0;
}

// Points a standard descriptor elsewhere for the lifetime of the object.
struct Redirect {
    Redirect(int fd, int target) : fd(fd), saved(::dup(fd)) { ::dup2(target, fd); }
    ~Redirect()
    {
        ::dup2(saved, fd);
        ::close(saved);
    }
    int fd, saved;
};

} // namespace

struct ForkingCase {
    const char* name;
    int behaviour;
    const char* failure; // "" when the move is played
};

void PrintTo(const ForkingCase& c, std::ostream* os) { *os << c.name; }

class ForkingRogueTest : public ::testing::TestWithParam<ForkingCase> {};

// A child of the plug-in keeps the channels open and would live on.
TEST_P(ForkingRogueTest, TheHostsEndIsSeenAndItsChildEndsWithIt)
{
    const ForkingCase& c = GetParam();
    RoguePlugin rogue(c.behaviour);
    rogue.warmUp();
    std::string failure;
    try {
        EXPECT_GE(rogue.third(), 0);
    } catch (const EngineException& e) {
        failure = e.getFailure();
    }
    EXPECT_EQ(failure, c.failure);
    const pid_t child = rogue.child();
    ASSERT_GT(child, 0);
    rogue.engine.reset();
    EXPECT_TRUE(testutil::waitFor([child] { return ended(child); }, 20000)) << "the plug-in's child " << child;
    if (!ended(child))
        ::kill(child, SIGKILL);
}

INSTANTIATE_TEST_SUITE_P(Cases, ForkingRogueTest,
                         ::testing::Values(ForkingCase{"CrashesAfterTheFork", FORK_THEN_CRASH, "crashed in move"},
                                           ForkingCase{"PlaysOnAfterTheFork", FORK_THEN_PLAY, ""}),
                         [](const ::testing::TestParamInfo<ForkingCase>& info) { return info.param.name; });

TEST(RogueOutputTest, OutputIntoAPipeNobodyReadsDoesNotBlockTheMove)
{
    int ends[2];
    ASSERT_EQ(::pipe(ends), 0);
    int square = -1;
    std::string failure;
    {
        // The host takes the descriptors it is started with.
        Redirect out(1, ends[1]);
        RoguePlugin rogue(FLOOD_STDOUT_IN_MOVE);
        rogue.warmUp();
        try {
            square = rogue.third();
        } catch (const EngineException& e) {
            failure = e.getFailure();
        }
    }
    ::close(ends[0]);
    ::close(ends[1]);
    EXPECT_EQ(failure, "");
    EXPECT_GE(square, 0);
}

TEST(RogueOutputTest, EndlessOutputReachesTheGameOnlyUpToTheCap)
{
    TempDir dir;
    const std::string file = dir.file("stderr");
    const int fd = ::open(file.c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0600);
    ASSERT_GE(fd, 0);
    const std::uintmax_t most = (1u << 20) + (64u << 10);
    auto over = [&] { return std::filesystem::file_size(file) > most; };
    auto contains = [&](const std::string& text) {
        std::ifstream in(file);
        std::string start(most, '\0');
        in.read(&start[0], static_cast<std::streamsize>(start.size()));
        start.resize(static_cast<size_t>(in.gcount()));
        return start.find(text) != std::string::npos;
    };
    {
        // The host takes the descriptors it is started with.
        Redirect err(2, fd);
        RoguePlugin rogue(ENDLESS_STDERR);
        rogue.warmUp();
        EXPECT_GE(rogue.third(), 0);
        // The host says once that it drops the rest; nothing reaches the file after.
        EXPECT_TRUE(testutil::waitFor([&] { return over() || contains("further output is not shown"); }, 60000));
        EXPECT_FALSE(over()) << std::filesystem::file_size(file) << " bytes";
    }
    ::close(fd);
}
