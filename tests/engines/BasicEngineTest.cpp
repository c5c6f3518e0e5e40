/*
 * Checks the static evaluation of BasicEngine and the moves chosen from it. A board is a text of
 * 361 characters, scored by adding up weights over runs of five squares, separately for attack and
 * defence. The evaluation is compared with a slow recount written independently here, and then the
 * choice of square, the weight tables and the threat test are checked on small boards with known
 * answers. Random boards come from fixed seeds, so a failure can be repeated.
 */
#include <random>
#include <string>

#include <gtest/gtest.h>

#include "BoardText.h"
#include "engines/basic/BasicEngine.h"

using engines::basic::BasicEngine;
using engines::basic::GameStateEvaluation;

namespace {

// Independent recount of the window evaluation: every run of five along the
// four directions, found by coordinates rather than by the line tables.
void referenceEvaluate(const double* w, const std::string& board, char side, char other, double* attack,
                       double* defence, int& state)
{
    // Row and column steps of the four directions: right, down-right, down and down-left.
    // Down-left can run off the left edge: from (0, 3) the fifth square would be in column -1, so
    // that start is skipped.
    const int dr[4] = {0, 1, 1, 1};
    const int dc[4] = {1, 1, 0, -1};
    state = 0;
    for (int i = 0; i < 361; ++i)
        attack[i] = defence[i] = 0;
    // Same window order as the engine's (direction, line, along the line) only
    // matters for the state, which the tests check on boards with one kind.
    for (int d = 0; d < 4; ++d) {
        for (int r = 0; r < 19; ++r) {
            for (int c = 0; c < 19; ++c) {
                const int er = r + 4 * dr[d];
                const int ec = c + 4 * dc[d];
                if (er < 0 || er > 18 || ec < 0 || ec > 18)
                    continue;
                int k = 0, f = 0;
                for (int i = 0; i < 5; ++i) {
                    const char s = board[(r + i * dr[d]) * 19 + c + i * dc[d]];
                    k += s == side;
                    f += s == other;
                }
                // Weights 0 to 5 are indexed by the side's own stones and 6 to 11 by the
                // opponent's. Three own stones and no opposing one give attack w[3] and defence 0;
                // an empty window gives w[0] and w[6]; a mixed window gives nothing.
                const double a = f == 0 ? w[k] : 0;
                const double e = k == 0 ? w[6 + f] : 0;
                if (f == 0 && k >= 4)
                    state = 1;
                if (k == 0 && f == 5)
                    state = 2;
                // The window's value goes to its five squares alike, occupied or not, so a central
                // square sums up to twenty windows.
                for (int i = 0; i < 5; ++i) {
                    attack[(r + i * dr[d]) * 19 + c + i * dc[d]] += a;
                    defence[(r + i * dr[d]) * 19 + c + i * dc[d]] += e;
                }
            }
        }
    }
}

// A later stone may overwrite an earlier one, so stones is an upper limit on the number placed.
std::string randomBoard(std::mt19937& random, int stones)
{
    std::string board = testboard::empty();
    std::uniform_int_distribution<int> square(0, 360);
    for (int i = 0; i < stones; ++i)
        board[square(random)] = i % 2 ? 'O' : 'X';
    return board;
}

TEST(BasicEngine, EmptyBoardPlaysTheCentreAndFullBoardNothing)
{
    for (int type : {0, 1, 2, 3, 7, -1}) {
        BasicEngine engine(type);
        EXPECT_EQ(180, engine.move(testboard::empty().c_str(), 'X', -1)) << type;
        // 180 X and 181 O fill the 361 squares; with nothing free the engine answers -1.
        const std::string full = std::string(180, 'X') + std::string(181, 'O');
        EXPECT_EQ(-1, engine.move(full.c_str(), 'O', -1)) << type;
    }
}

TEST(BasicEngine, UnknownTypesUseTheTableOfTypeZero)
{
    BasicEngine zero(0), seven(7), one(1);
    for (int i = 0; i < BasicEngine::WEIGHT_COUNT; ++i)
        EXPECT_EQ(zero.getWeights()[i], seven.getWeights()[i]);
    // Index 4 weighs four own stones in a window and index 10 four opposing ones, so type 1 rates
    // its own four above a block.
    EXPECT_EQ(10000, one.getWeights()[4]);
    EXPECT_EQ(8000, one.getWeights()[10]);
    // This compares addresses, so both getters must hand out the same table for type 1, not just
    // equal values.
    EXPECT_EQ(one.getWeights(), one.getOddWeights());
}

TEST(BasicEngine, EvaluationMatchesAnIndependentRecount)
{
    std::mt19937 random(12345);
    for (int type = 0; type < 4; ++type) {
        BasicEngine engine(type);
        for (int round = 0; round < 40; ++round) {
            const std::string board = randomBoard(random, round * 3);
            const char side = round % 2 ? 'O' : 'X';
            const char other = side == 'X' ? 'O' : 'X';
            GameStateEvaluation evaluation(0);
            engine.evaluate(&evaluation, board.c_str(), side, other);
            double attack[361], defence[361];
            int state = 0;
            referenceEvaluate(engine.getWeights(), board, side, other, attack, defence, state);
            for (int i = 0; i < 361; ++i) {
                // The doubles are compared exactly, without a tolerance.
                ASSERT_EQ(attack[i], evaluation.getAttack()[i]) << "type " << type << " square " << i;
                ASSERT_EQ(defence[i], evaluation.getDefence()[i]) << "type " << type << " square " << i;
            }
        }
    }
}

TEST(BasicEngine, MixedWindowsAddNothingAndStatesFollowTheWindows)
{
    BasicEngine engine(1);
    // One window along the top row holds both an X and an O.
    std::string board = testboard::with({{0, 'X'}, {4, 'O'}});
    GameStateEvaluation evaluation(0);
    // Direction 0 is the row direction alone; a full evaluation would add the column window from
    // square 0, which holds the X unmixed.
    engine.evaluateDirection(&evaluation, board.c_str(), 0, 'X', 'O');
    // Square 0 lies only in the mixed window; square 2 also in two windows
    // holding the O alone (defence weight 20 each).
    EXPECT_EQ(0, evaluation.getAttack()[0]);
    EXPECT_EQ(0, evaluation.getDefence()[0]);
    EXPECT_EQ(0, evaluation.getAttack()[2]);
    EXPECT_EQ(40, evaluation.getDefence()[2]);

    struct Case {
        int count;
        char stones;
        int state;
    } cases[] = {{3, 'X', 0}, {4, 'X', 1}, {5, 'X', 1}, {4, 'O', 0}, {5, 'O', 2}};
    // The states are not symmetric: four own stones already give 1, while four opposing stones
    // give 0 and it takes five to give 2.
    for (const Case& c : cases) {
        std::string b = testboard::empty();
        testboard::line(b, 9, 3, 0, 1, c.count, c.stones);
        GameStateEvaluation e(0);
        engine.evaluate(&e, b.c_str(), 'X', 'O');
        EXPECT_EQ(c.state, e.getState()) << c.count << c.stones;
    }
}

TEST(BasicEngine, ChoiceTakesTheLowestIndexOnTiesAndSkipsStones)
{
    GameStateEvaluation evaluation(0);
    // Squares 20 and 10 tie at 5, one through attack and one through defence, and the lower index
    // wins. Square 5 scores more but is occupied.
    evaluation.getAttack()[20] = 5;
    evaluation.getDefence()[10] = 5;
    evaluation.getAttack()[5] = 9;
    std::string board = testboard::with({{5, 'X'}});
    EXPECT_EQ(10, BasicEngine::chooseBestSquare(board.c_str(), &evaluation));
}

TEST(BasicEngine, StrongLevelsCompleteFiveBeforeBlockingAFour)
{
    for (int type : {3, 0}) {
        BasicEngine engine(type);
        std::string board = testboard::empty();
        testboard::line(board, 3, 3, 0, 1, 4, 'O');   // O: 60..63, open at 59 and 64
        testboard::line(board, 12, 3, 0, 1, 4, 'X');  // X: four at 231..234
        board[testboard::at(12, 2)] = 'O';            // closed: only 235 completes X
        const int square = engine.move(board.c_str(), 'O', -1);
        EXPECT_TRUE(square == testboard::at(3, 2) || square == testboard::at(3, 7)) << type << " " << square;
    }
}

TEST(BasicEngine, EveryLevelBlocksAClosedFour)
{
    for (int type = 0; type < 4; ++type) {
        BasicEngine engine(type);
        std::string board = testboard::empty();
        // X holds columns 5 to 8 and column 4 is closed, so column 9 is the one square that stops
        // the five.
        testboard::line(board, 9, 5, 0, 1, 4, 'X');
        board[testboard::at(9, 4)] = 'O';
        EXPECT_EQ(testboard::at(9, 9), engine.move(board.c_str(), 'O', -1)) << type;
    }
}

TEST(BasicEngine, IsThreatNeedsTwiceTheThreeStoneDefence)
{
    BasicEngine engine(1);  // weight 9 is 400
    // The second argument must reach twice weight 9, here 800 inclusive, and must also exceed the
    // first: 800 against 800 is no threat.
    EXPECT_TRUE(engine.isThreat(1, 800));
    EXPECT_FALSE(engine.isThreat(1, 799));
    EXPECT_FALSE(engine.isThreat(900, 800));
    EXPECT_FALSE(engine.isThreat(800, 800));
}

TEST(BasicEngine, IsDeterministic)
{
    std::mt19937 random(7);
    BasicEngine a(0), b(0);
    for (int round = 0; round < 20; ++round) {
        const std::string board = randomBoard(random, 10 + round);
        // The differing last argument, -1 against 1000, must not affect the square chosen.
        EXPECT_EQ(a.move(board.c_str(), 'X', -1), b.move(board.c_str(), 'X', 1000));
    }
}

}  // namespace
