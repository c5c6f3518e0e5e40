/*
 * Plays whole moves with RecursionEngine and checks the square chosen, the difficulty actually
 * used, the number of nodes searched and the reaction to a stop or a spent time budget. Several
 * tests hook a LogProbe onto the engine's log lines; the callback runs inside move(), which lets a
 * test act at a known point of the search. Time limits are tested with a fake clock that has to be
 * reset afterwards. A node count of 0 shows that a move was found without searching.
 */
#include <atomic>
#include <cstring>
#include <future>
#include <string>
#include <thread>

#include <gtest/gtest.h>

#include "BoardText.h"
#include "LogProbe.h"
#include "engines/CStopException.h"
#include "engines/recursion/RecursionEngine.h"
#include "win32/win32.h"

using engines::recursion::RecursionEngine;
using testboard::at;

namespace {

// The probes attach to this category by name; if it differed from the engine's own, their
// callbacks would not run.
const char* const CATEGORY = "engines.recursion.RecursionEngine";

// A quiet middle game: X to move, four stones each, nothing forcing.
std::string quietBoard()
{
    return testboard::with({{at(9, 9), 'X'}, {at(9, 10), 'O'}, {at(10, 10), 'X'}, {at(8, 8), 'O'},
                            {at(10, 8), 'X'}, {at(11, 9), 'O'}, {at(7, 11), 'X'}, {at(8, 10), 'O'}});
}

// X has an open three in row 9; an open four from either end wins.
std::string openThreeBoard()
{
    std::string board = testboard::with({{at(5, 5), 'X'}, {at(3, 14), 'O'}, {at(15, 2), 'O'},
                                         {at(16, 16), 'O'}, {at(1, 1), 'O'}});
    testboard::line(board, 9, 5, 0, 1, 3, 'X');
    return board;
}

void expectLegal(const std::string& board, int square)
{
    // The range checks must come first: a failed ASSERT leaves this helper, so a result of -1 is
    // not used as an index. The calling test carries on.
    ASSERT_GE(square, 0);
    ASSERT_LT(square, 361);
    EXPECT_EQ('N', board[square]);
}

TEST(RecursionEngine, EmptyBoardAndSingleStonePlayWithoutSearching)
{
    RecursionEngine engine(10);
    EXPECT_EQ(180, engine.move(testboard::empty().c_str(), 'X', -1));
    EXPECT_EQ(0u, engine.getLastNodeCount());

    const std::string one = testboard::with({{180, 'X'}});
    // The reply to a lone stone is left open; it just has to be legal and found without a search.
    const int square = engine.move(one.c_str(), 'O', -1);
    expectLegal(one, square);
    EXPECT_EQ(0u, engine.getLastNodeCount());
}

// Both sides have a four; the engine must complete its own, at every
// difficulty and whether it moves first or second (the second player's
// weights value the block above its own five at some difficulties).
TEST(RecursionEngine, CompletesItsOwnFiveBeforeAnyBlock)
{
    for (int difficulty = 1; difficulty <= 10; ++difficulty) {
        for (bool second : {false, true}) {
            std::string board = testboard::empty();
            testboard::line(board, 3, 3, 0, 1, 4, 'X');
            board[at(3, 2)] = 'O';
            testboard::line(board, 12, 3, 0, 1, 4, 'O');
            // Without this stone X has four stones against five and so moves second. Adding it
            // makes five each, which puts X in the first player's place.
            if (!second)
                board[at(17, 17)] = 'X';
            RecursionEngine engine(difficulty);
            EXPECT_EQ(at(3, 7), engine.move(board.c_str(), 'X', -1))
                << "difficulty " << difficulty << (second ? " second" : " first");
        }
    }
}

TEST(RecursionEngine, BlocksAFourAtOnce)
{
    for (int difficulty = 1; difficulty <= 10; ++difficulty) {
        // O closes the left end of X's four, so column 9 is the one square that prevents the five.
        // O has three stones against four and moves second.
        std::string board = testboard::with({{at(9, 4), 'O'}, {at(2, 2), 'O'}, {at(16, 2), 'O'}});
        testboard::line(board, 9, 5, 0, 1, 4, 'X');
        RecursionEngine engine(difficulty);
        EXPECT_EQ(at(9, 9), engine.move(board.c_str(), 'O', -1)) << difficulty;
        EXPECT_EQ(0u, engine.getLastNodeCount()) << difficulty;
    }
}

TEST(RecursionEngine, FindsTheOpenFourThatWins)
{
    for (int difficulty : {1, 5, 10}) {
        bool foundWin = false;
        // The probe is declared after foundWin and is therefore destroyed first, so its callback
        // cannot outlive the variable it writes.
        LogProbe probe(CATEGORY, [&](const std::string& message) {
            if (message == "RecursionEngine found sequence to win!")
                foundWin = true;
        });
        RecursionEngine engine(difficulty);
        const std::string board = openThreeBoard();
        const int square = engine.move(board.c_str(), 'X', -1);
        // X holds columns 5 to 7, and a stone in column 4 or 8 makes four with both ends open.
        EXPECT_TRUE(square == at(9, 4) || square == at(9, 8)) << difficulty << ": " << square;
        EXPECT_TRUE(foundWin) << difficulty;
        EXPECT_GT(engine.getLastNodeCount(), 0u);
    }
}

TEST(RecursionEngine, DifficultyFollowsMoveNumberAndRemainingTime)
{
    struct Case {
        int configured;
        bool opening;  // fewer than three own stones
        long remaining;
        int expected;
    } cases[] = {
        {10, false, -1, 10},     {10, false, 300000, 10}, {10, false, 299999, 5}, {10, false, 30000, 5},
        {10, false, 29999, 0},   {10, false, 15000, 0},   {10, false, 14999, 0},  {10, false, 1000, 0},
        {10, false, 0, 0},       {3, false, 100000, 3},   {7, false, 60000, 5},   {10, true, -1, 3},
        {10, true, 60000, 3},    {1, true, 400000, 3},    {10, true, 20000, 3},   {10, true, 14999, 0},
    };
    // Beyond the opening the table expects the configured value with no limit (-1) or from 300000
    // up, at most 5 from 30000 up, and 0 below that: 7 with 60000 left becomes 5, but 3 with
    // 100000 stays 3. In the opening it is 3 whatever was configured, even raising a 1, and 0 at
    // 14999.
    for (const Case& c : cases) {
        // The opening board has two X stones and quietBoard has four, either side of the limit of
        // three.
        std::string board = c.opening ? testboard::with({{at(9, 9), 'X'}, {at(9, 10), 'O'}, {at(10, 10), 'X'},
                                                         {at(8, 8), 'O'}})
                                      : quietBoard();
        RecursionEngine engine(c.configured);
        const int square = engine.move(board.c_str(), 'X', c.remaining);
        expectLegal(board, square);
        EXPECT_EQ(c.expected, engine.getCurrentDifficulty())
            << c.configured << (c.opening ? " opening " : " ") << c.remaining;
        // Difficulty 0 still has to give a legal move, but without searching a node.
        if (c.expected == 0)
            EXPECT_EQ(0u, engine.getLastNodeCount()) << c.remaining;
        else
            EXPECT_GT(engine.getLastNodeCount(), 0u) << c.remaining;
    }
}

TEST(RecursionEngine, LeavesTheCallersBoardAloneAndIsDeterministic)
{
    const std::string boards[] = {quietBoard(), openThreeBoard()};
    for (const std::string& original : boards) {
        for (int difficulty : {1, 4, 8, 10}) {
            std::string text = original;
            RecursionEngine first(difficulty), second(difficulty);
            const int a = first.move(text.c_str(), 'O', -1);
            EXPECT_EQ(original, text);
            expectLegal(original, a);
            const int b = second.move(text.c_str(), 'O', -1);
            // The same engine plays the position twice, so nothing kept from its first move may
            // change the second.
            const int c = first.move(text.c_str(), 'O', -1);
            EXPECT_EQ(a, b);
            EXPECT_EQ(a, c);
            // The first engine has moved twice and the second once, so equal counts also show that
            // the node count covers the latest move alone.
            EXPECT_EQ(first.getLastNodeCount(), second.getLastNodeCount());
        }
    }
}

TEST(RecursionEngine, StopEndsTheMoveWithTheStopException)
{
    RecursionEngine engine(10);
    const std::string board = quietBoard();
    // A stop set before the move begins must already make move() throw.
    engine.setStopped(true);
    EXPECT_THROW(engine.move(board.c_str(), 'X', -1), engines::CStopException);
    engine.setStopped(false);

    // Stopped once the move has begun: no move comes out of the search.
    {
        // The callback sets the flag from within move(), on the same thread, when the line
        // starting with "Difficulty:" is logged. The inner block matters: a probe still attached
        // would stop the final move of this test as well.
        LogProbe probe(CATEGORY, [&](const std::string& message) {
            if (message.rfind("Difficulty:", 0) == 0)
                engine.setStopped(true);
        });
        try {
            engine.move(board.c_str(), 'X', -1);
            ADD_FAILURE() << "a move was returned after the stop";
        } catch (const engines::CStopException& e) {
            EXPECT_EQ("RecursionEngine::move()", e.getMethod());
            EXPECT_EQ("RecursionEngine engine has been stopped.", e.getReason());
        }
        // The stop is noticed before the first node is counted.
        EXPECT_EQ(0u, engine.getLastNodeCount());
    }
    // Once the flag is cleared, the same engine can play again after an interrupted move.
    engine.setStopped(false);
    expectLegal(board, engine.move(board.c_str(), 'X', -1));
}

TEST(RecursionEngine, StopFromAnotherThreadReachesARunningSearch)
{
    RecursionEngine engine(10);
    const std::string board = quietBoard();
    std::promise<void> started;
    std::atomic<bool> signalled{false};
    LogProbe probe(CATEGORY, [&](const std::string& message) {
        // The line can be logged many times, but a promise accepts one value and throws on a
        // second. The exchange lets just the first message through.
        if (message.rfind("indexMove:", 0) == 0 && !signalled.exchange(true))
            started.set_value();
    });
    std::future<void> searching = started.get_future();
    // 0 means the worker has not finished, 1 that it ran out of moves without being stopped, and 2
    // that the stop exception arrived.
    std::atomic<int> outcome{0};
    std::thread worker([&] {
        try {
            // Moves until the stop arrives, mid-search or at the next move's start.
            for (int i = 0; i < 100000; ++i)
                engine.move(board.c_str(), 'X', -1);
            outcome = 1;
        } catch (const engines::CStopException&) {
            outcome = 2;
        }
    });
    // Waits until the worker has logged its first "indexMove:" line, so the stop meets a worker
    // that is already moving.
    searching.wait();
    engine.setStopped(true);
    // The worker uses the engine, the board and the outcome by reference, so it must be joined
    // before the result is read and these go out of scope.
    worker.join();
    EXPECT_EQ(2, outcome.load());
}

// The clock jumps past the move's budget after the first root candidate:
// every later line is cut at once, and a legal move still comes out.
TEST(RecursionEngine, TimeBudgetCutsTheSearchWhateverTheRemainingTime)
{
    const std::string board = quietBoard();
    for (long remaining : {45000L, 400000L, 40000000L}) {
        // The clock stands still at 1000, so the first engine never runs out of time and its node
        // count is the yardstick for the second.
        win32::setFakeTime(1000);
        RecursionEngine frozen(10);
        expectLegal(board, frozen.move(board.c_str(), 'X', remaining));

        int candidates = 0;
        LogProbe probe(CATEGORY, [&](const std::string& message) {
            if (message.rfind("indexMove:", 0) == 0) {
                ++candidates;
                // Each candidate line moves the clock on by a tenth of the remaining time, for
                // example 4500 for 45000, which is enough to use up the budget of this one move.
                win32::advanceFakeTime(static_cast<DWORD>(remaining / 10));
            }
        });
        RecursionEngine engine(10);
        expectLegal(board, engine.move(board.c_str(), 'X', remaining));
        // More than one candidate must still be logged after the time is gone, yet with less than
        // half the nodes of the search under the frozen clock.
        EXPECT_GT(candidates, 1) << remaining;
        EXPECT_LT(engine.getLastNodeCount() * 2, frozen.getLastNodeCount()) << remaining;
    }
    // The fake clock is shared by the whole process, so it must be reset or later tests would run
    // on it.
    win32::resetTime();
}

}  // namespace
