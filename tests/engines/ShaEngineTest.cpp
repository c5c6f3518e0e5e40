/*
 * Plays whole moves through the pattern engine on hand-made positions and checks the pattern
 * tables and scores behind them. A board goes in as a string with one character per square, and
 * the answer comes back as an index into that string. An engine must be bound to a board with
 * init() before move(). Tie draws depend on a random state that an engine carries from move to
 * move, so tests that pin such draws start from a fresh object.
 */
#include <string>

#include <gtest/gtest.h>

#include "BoardText.h"
#include "engines/CPauseException.h"
#include "engines/CStopException.h"
#include "engines/sha/PatternEvaluator.h"
#include "engines/sha/ShaEngine.h"
#include "game/Board.h"

using engines::sha::PatternEvaluator;
using engines::sha::ShaEngine;
using testboard::at;

namespace {

class ShaEngineTest : public ::testing::Test {
protected:
    void SetUp() override { engine.init(ot::RefPtr<game::Board>(new game::Board(19, 19))); }
    ShaEngine engine;
};

TEST_F(ShaEngineTest, EmptyBoardPlaysTheCentre)
{
    // 180 is 9 * 19 + 9, row 9 and column 9 counted from 0, the middle of the 361 squares.
    EXPECT_EQ(180, engine.move(testboard::empty().c_str(), 'X', -1));
    EXPECT_EQ(180, engine.move(testboard::empty().c_str(), 'O', -1));
}

TEST_F(ShaEngineTest, StopComesBeforePause)
{
    const std::string board = testboard::empty();
    engine.setPaused(true);
    try {
        engine.move(board.c_str(), 'X', -1);
        ADD_FAILURE() << "no pause";
    } catch (const engines::CPauseException& e) {
        EXPECT_EQ("ShaEngine::move()", e.getMethod());
        EXPECT_EQ("ShaEngine engine has been paused.", e.getReason());
    }
    // The pause is still set here, so the second move finds both flags and has to report the stop.
    engine.setStopped(true);
    try {
        engine.move(board.c_str(), 'X', -1);
        ADD_FAILURE() << "no stop";
    } catch (const engines::CStopException& e) {
        EXPECT_EQ("ShaEngine engine has been stopped.", e.getReason());
    }
}

TEST(ShaEngine, RefusesBoardsItCannotHold)
{
    // 26 x 26 is square, so that case gets past the comparison of rows and columns and reaches the
    // size limit.
    struct Case {
        int rows, columns;
        const char* reason;
    } cases[] = {{19, 18, "Different board row and column length."},
                 {26, 26, "Board too large for the pattern engine."}};
    for (const Case& c : cases) {
        ShaEngine engine;
        engine.init(ot::RefPtr<game::Board>(new game::Board(c.rows, c.columns)));
        std::string board(c.rows * c.columns, 'N');
        board[0] = 'X';
        try {
            engine.move(board.c_str(), 'O', -1);
            ADD_FAILURE() << c.rows << "x" << c.columns;
        } catch (const engines::EngineException& e) {
            EXPECT_EQ("ENGINE EXCEPTION", e.getType());
            EXPECT_EQ(c.reason, e.getReason());
        }
    }
    // Without init() there is no board to play on, and move() throws instead of answering.
    ShaEngine unbound;
    EXPECT_THROW(unbound.move(testboard::empty().c_str(), 'X', -1), engines::EngineException);
}

TEST_F(ShaEngineTest, FullBoardGivesNoSquare)
{
    std::string board(361, 'X');
    // Even indexes get 'O' and odd ones 'X'. As 19 is odd, neighbours in a row or column differ
    // while whole diagonals share a colour, so the full board also holds fives and must still give
    // -1.
    for (int i = 0; i < 361; i += 2)
        board[i] = 'O';
    EXPECT_EQ(-1, engine.move(board.c_str(), 'X', -1));
}

// Each side has a four with one open end: whichever side the engine plays,
// it completes its own five rather than block.
TEST_F(ShaEngineTest, CompletesItsOwnFiveAsEitherSide)
{
    for (char side : {'X', 'O'}) {
        const char other = side == 'X' ? 'O' : 'X';
        std::string board = testboard::empty();
        // Columns 3 to 6 of row 3 are filled and the other side closes column 2, which leaves
        // column 7 as the only square that makes five. Row 12 mirrors this with the sides swapped.
        testboard::line(board, 3, 3, 0, 1, 4, side);
        board[at(3, 2)] = other;
        testboard::line(board, 12, 3, 0, 1, 4, other);
        board[at(12, 2)] = side;
        EXPECT_EQ(at(3, 7), engine.move(board.c_str(), side, -1)) << side;
        // Only the opponent's four: it is blocked.
        std::string block = testboard::empty();
        testboard::line(block, 12, 3, 0, 1, 4, other);
        block[at(12, 2)] = side;
        EXPECT_EQ(at(12, 7), engine.move(block.c_str(), side, -1)) << side;
    }
}

TEST(PatternEvaluator, ScoresTheOwnFiveAboveTheBlock)
{
    PatternEvaluator evaluator;
    std::string board = testboard::empty();
    testboard::line(board, 3, 3, 0, 1, 4, 'O');
    testboard::line(board, 12, 3, 0, 1, 4, 'X');
    board[at(12, 2)] = 'O';
    evaluator.chooseSquare(board.c_str(), 19, 'O', 'X');
    // Scores are indexed [column][row].
    EXPECT_GE(evaluator.getScore(7, 3), 100000000);
    // The two bounds are the table values of the own five and of the block, patterns 1 and 10 in
    // the next test.
    EXPECT_GE(evaluator.getScore(7, 12), 20000000);
    EXPECT_LT(evaluator.getScore(7, 12), evaluator.getScore(7, 3));
}

TEST(PatternEvaluator, TablesAndTieDraws)
{
    PatternEvaluator evaluator;
    // A new evaluator's generator starts from a fixed state; another start or step would change
    // which of several equal squares the engine picks.
    EXPECT_EQ(0, evaluator.nextRandom(2));
    EXPECT_EQ(1, evaluator.nextRandom(2));
    EXPECT_EQ(0, evaluator.nextRandom(2));

    // target is the index of '*' in the text: "oooo*" has it at 4, "-*xxx-" at 1.
    struct Case {
        int number, value, length, target;
        const char* text;
    } cases[] = {
        {1, 100000000, 5, 0, "*xxxx"}, {10, 20000000, 5, 4, "oooo*"}, {11, 3000000, 6, 1, "-*xxx-"},
        {18, 600000, 6, 4, "-ooo*-"}, {27, 60000, 5, 1, "-*xxx"},     {34, 60000, 5, 3, "xxx*-"},
        {47, 10000, 5, 2, "x-*-x"},    {64, 1000, 5, 2, "o-*-o"},      {76, 1, 5, 1, "-*-o-"},
    };
    for (const Case& c : cases) {
        const engines::sha::Pattern& p = evaluator.getPattern(c.number);
        EXPECT_EQ(c.value, p.value) << c.number;
        EXPECT_EQ(c.length, p.length) << c.number;
        EXPECT_EQ(c.target, p.target) << c.number;
        EXPECT_EQ(PatternEvaluator::codeOf(c.text), p.code) << c.number;
    }
    // Texts that differ only in where the target stands share one code.
    EXPECT_EQ(3540, evaluator.getSixCode(PatternEvaluator::codeOf("--xx--")));
    EXPECT_EQ(3841, evaluator.getSixCode(PatternEvaluator::codeOf("-xx---")));
    EXPECT_EQ(3031, evaluator.getFiveCode(PatternEvaluator::codeOf("-xxx-")));
}

// With ties the generator's state runs on from move to move, so one engine
// answers a symmetric position differently over time but a fresh engine
// always the same way.
TEST(ShaEngine, TieDrawsAreReproducibleFromAFreshEngine)
{
    const std::string board = testboard::with({{180, 'X'}});
    auto firstAnswers = [&] {
        ShaEngine engine;
        engine.init(ot::RefPtr<game::Board>(new game::Board(19, 19)));
        std::string answers;
        // The board string does not change, so only the generator's state can make the six answers
        // differ. Comparing all six covers that state as well as the first draw.
        for (int i = 0; i < 6; ++i)
            answers += std::to_string(engine.move(board.c_str(), 'O', -1)) + " ";
        return answers;
    };
    const std::string a = firstAnswers();
    EXPECT_EQ(a, firstAnswers());
}

}  // namespace
