/*
 * Checks FastEngine, which updates an existing evaluation around two new stones instead of scoring
 * the whole board again, and which can undo that update from a stack of saved squares. The full
 * evaluation serves as the yardstick: the update must equal it exactly, and undoing must bring the
 * old values back. Callers put both stones on the board first, then apply the pair, and later
 * restore once per stone. The remaining tests cover the states reported after a pair, the ranking
 * in ResultMove, agreement with BasicEngine and the text of a move.
 */
#include <random>
#include <string>

#include <gtest/gtest.h>

#include "BoardText.h"
#include "engines/EngineException.h"
#include "engines/basic/BasicEngine.h"
#include "engines/recursion/FastEngine.h"
#include "engines/recursion/ResultMove.h"
#include "engines/recursion/StackToRestoreOriginalEvaluation.h"

using engines::basic::GameStateEvaluation;
using engines::recursion::FastEngine;
using engines::recursion::Move;
using engines::recursion::ResultMove;
using engines::recursion::StackToRestoreOriginalEvaluation;

namespace {

// Googletest builds a new fixture for each test, so the undo stack starts empty. SetUp connects it
// to the shared engine; a test that creates its own engine and needs undo must connect the stack
// itself.
class FastEngineTest : public ::testing::Test {
protected:
    void SetUp() override { engine.setRestoreStack(stack); }

    // Scores the whole board from scratch for the given side, with the opponent derived from it,
    // to give either a starting point or a reference result.
    ot::RefPtr<GameStateEvaluation> fullEvaluation(FastEngine& e, const std::string& board, char side)
    {
        ot::RefPtr<GameStateEvaluation> evaluation(new GameStateEvaluation(0));
        e.evaluate(evaluation.get(), board.c_str(), side, side == 'X' ? 'O' : 'X');
        return evaluation;
    }

    ot::RefPtr<StackToRestoreOriginalEvaluation> stack{new StackToRestoreOriginalEvaluation()};
    FastEngine engine{0};
};

TEST_F(FastEngineTest, WindowTableSpansTheWholeWindowsThroughASquare)
{
    // start is the first square of the earliest window through the square and count is how many
    // windows contain it. Square 180 in direction 1 steps by 20, so its earliest window starts at
    // 180 - 4 * 20 = 100 and five windows contain it. From corner 0 the down-left line is too
    // short for a window, so count is 0.
    struct Case {
        int direction, square, start, count;
    } cases[] = {
        {0, 0, 0, 1},      {0, 4, 0, 5},     {0, 18, 14, 1},   {2, 0, 0, 1},     {1, 4, 4, 1},
        {3, 4, 4, 1},      {1, 0, 0, 1},     {3, 0, 0, 0},     {1, 18, 18, 0},   {2, 360, 284, 1},
        {0, 180, 176, 5},  {1, 180, 100, 5}, {2, 180, 104, 5}, {3, 180, 108, 5},
    };
    for (const Case& c : cases) {
        EXPECT_EQ(c.count, engine.getWindow(c.direction, c.square).count) << c.direction << "/" << c.square;
        // Without a window the start has no meaning, so it is left unchecked.
        if (c.count > 0) {
            EXPECT_EQ(c.start, engine.getWindow(c.direction, c.square).start) << c.direction << "/" << c.square;
        }
    }
}

// For every weight type: random boards, a random pair of new stones applied
// incrementally must give the full evaluation's values exactly, and undoing
// both saves must give back the old values bit for bit.
TEST_F(FastEngineTest, IncrementalPairEqualsFullEvaluationAndUndoesExactly)
{
    std::mt19937 random(2024);
    std::uniform_int_distribution<int> square(0, 360);
    for (int type = 0; type < 4; ++type) {
        FastEngine e(type);
        // The engines of the four types share one stack. This works because each round ends with
        // the depth back at 0.
        e.setRestoreStack(stack);
        for (int round = 0; round < 600; ++round) {
            std::string board = testboard::empty();
            const int stones = round % 120;
            for (int i = 0; i < stones; ++i)
                board[square(random)] = i % 2 ? 'O' : 'X';
            const char side = round % 2 ? 'X' : 'O';
            const char other = side == 'X' ? 'O' : 'X';
            int p, q;
            // Draws again until the two squares differ and are both empty, since a pair stands for
            // one new stone of each side.
            do {
                p = square(random);
                q = square(random);
            } while (p == q || board[p] != 'N' || board[q] != 'N');

            ot::RefPtr<GameStateEvaluation> incremental = fullEvaluation(e, board, side);
            // The snapshot needs its own copy of the values, because applyMovePair changes
            // incremental in place and the undo is compared with this.
            const GameStateEvaluation before(*incremental, true);
            board[p] = side;
            board[q] = other;
            // Both stones are already on the board here. The board is passed as writable text, and
            // the next check makes sure that q still holds the opponent's stone afterwards.
            e.applyMovePair(incremental.get(), &board[0], side, other, p, q);
            ASSERT_EQ(other, board[q]);
            ot::RefPtr<GameStateEvaluation> full = fullEvaluation(e, board, side);
            for (int i = 0; i < 361; ++i) {
                ASSERT_EQ(full->getAttack()[i], incremental->getAttack()[i]) << type << " round " << round;
                ASSERT_EQ(full->getDefence()[i], incremental->getDefence()[i]) << type << " round " << round;
            }
            // One save per new stone, so the pair needs two restores.
            ASSERT_EQ(2, stack->getDepth());
            e.restoreSquares(incremental.get());
            e.restoreSquares(incremental.get());
            e.restoreSquares(incremental.get());  // nothing left: no effect
            ASSERT_EQ(0, stack->getDepth());
            for (int i = 0; i < 361; ++i) {
                ASSERT_EQ(before.getAttack()[i], incremental->getAttack()[i]);
                ASSERT_EQ(before.getDefence()[i], incremental->getDefence()[i]);
            }
        }
    }
}

TEST_F(FastEngineTest, PairStatesSeeOnlyWindowsThroughTheNewStones)
{
    struct Case {
        const char* what;
        int ownRun;        // own stones at row 9 from column 3, before the pair
        int ownSquare;     // the side's new stone
        int otherSquare;   // the opponent's new stone
        int otherRun;      // opponent stones at row 2 from column 3, before the pair
        int state;
    } cases[] = {
        {"four made", 3, testboard::at(9, 6), testboard::at(0, 0), 0, 1},
        {"four made, one end taken by q", 3, testboard::at(9, 6), testboard::at(9, 7), 0, 1},
        {"opponent five", 0, testboard::at(15, 15), testboard::at(2, 7), 4, 2},
        {"quiet", 1, testboard::at(9, 5), testboard::at(0, 0), 0, 0},
    };
    // With three own stones in columns 3 to 5, the new stone in column 6 makes four. In the second
    // case q takes column 7, but the window over columns 2 to 6 is still free of opposing stones,
    // so the state remains 1. In the third, q in column 7 completes O's columns 3 to 7 and gives
    // 2.
    for (const Case& c : cases) {
        std::string board = testboard::empty();
        testboard::line(board, 9, 3, 0, 1, c.ownRun, 'X');
        testboard::line(board, 2, 3, 0, 1, c.otherRun, 'O');
        // The evaluation must be taken before the pair is placed: move() adds the effect of the
        // two stones to it.
        ot::RefPtr<GameStateEvaluation> evaluation = fullEvaluation(engine, board, 'X');
        board[c.ownSquare] = 'X';
        board[c.otherSquare] = 'O';
        ResultMove result;
        engine.move(&result, &board[0], 100, 'X', c.ownSquare, c.otherSquare, evaluation);
        EXPECT_EQ(c.state, evaluation->getState()) << c.what;
        // The result refers to the very evaluation passed in, not to a copy, so restoring that
        // object later also changes what the result shows.
        EXPECT_EQ(evaluation.get(), result.getEvaluation().get()) << c.what;
        EXPECT_EQ(0, result.getCount()) << c.what;
        // Empties the stack so that the next case starts at depth 0.
        while (stack->getDepth() > 0)
            engine.restoreSquares(evaluation.get());
    }

    // The four's only open square is the opponent's new stone: no state.
    std::string board = testboard::empty();
    // Unlike the second case above, column 2 is already closed. The windows over columns 2 to 6
    // and 3 to 7 each contain an O, so no unmixed window holds four.
    testboard::line(board, 9, 3, 0, 1, 3, 'X');
    board[testboard::at(9, 2)] = 'O';
    ot::RefPtr<GameStateEvaluation> evaluation = fullEvaluation(engine, board, 'X');
    board[testboard::at(9, 6)] = 'X';
    board[testboard::at(9, 7)] = 'O';
    ResultMove result;
    engine.move(&result, &board[0], 100, 'X', testboard::at(9, 6), testboard::at(9, 7), evaluation);
    EXPECT_EQ(0, evaluation->getState());
}

TEST_F(FastEngineTest, FullBoardIsADrawAndChangesNothing)
{
    std::string board = testboard::empty();
    ot::RefPtr<GameStateEvaluation> evaluation = fullEvaluation(engine, board, 'X');
    // A leftover state is planted to show that the call clears it.
    evaluation->setState(1);
    ResultMove result;
    // The board text is empty here; it is the third argument, 0, that makes this a draw. The draw
    // state 3 goes to the result's own evaluation, while the one passed in has its state set to 0
    // and nothing is saved for undo.
    engine.move(&result, &board[0], 0, 'X', 0, 1, evaluation);
    EXPECT_EQ(3, result.getEvaluation()->getState());
    EXPECT_EQ(0, evaluation->getState());
    EXPECT_EQ(0, stack->getDepth());
}

TEST_F(FastEngineTest, RankingTiesGoHighAndTheListRunsOut)
{
    ResultMove result;
    // With three squares left open the whole ranking can be followed by hand: 10 and 20 tie at 5,
    // and 30 has 1.
    std::string board = std::string(361, 'X');
    board[10] = board[20] = board[30] = 'N';
    result.getEvaluation()->getAttack()[10] = 5;
    result.getEvaluation()->getDefence()[20] = 5;
    result.getEvaluation()->getAttack()[30] = 1;
    result.setMaxCount(3);
    EXPECT_EQ(10, engines::basic::BasicEngine::chooseBestSquare(board.c_str(), result.getEvaluation().get()));

    // The ranking gives 20 before 10, the reverse of chooseBestSquare on the same values. Each
    // call takes the next square, and after the maximum of three the result is a null pointer.
    EXPECT_EQ(20, result.getNextBestMove(board.c_str())->getPosition());
    EXPECT_EQ(10, result.getNextBestMove(board.c_str())->getPosition());
    EXPECT_TRUE(result.hasMoreMoves());
    ot::RefPtr<Move> last = result.getNextBestMove(board.c_str());
    EXPECT_EQ(30, last->getPosition());
    EXPECT_EQ(1, last->getAttack());
    EXPECT_FALSE(result.hasMoreMoves());
    EXPECT_TRUE(result.getNextBestMove(board.c_str()).isNull());

    // After the reset, squares already handed out can be returned again.
    result.reset();
    EXPECT_EQ(0, result.getCount());
    EXPECT_EQ(20, result.getNextBestDefenceMove(board.c_str())->getPosition());
    // Defence ties (10 and 30 both 0) go to the higher index.
    EXPECT_EQ(30, result.getNextBestDefenceMove(board.c_str())->getPosition());
}

TEST_F(FastEngineTest, EvaluateBestMoveResetsAndDoesNotMarkTheBest)
{
    std::string board = testboard::with({{180, 'X'}, {181, 'O'}});
    ResultMove result;
    // 359 is the number of empty squares, 361 less the two stones.
    const int best = engine.evaluateBestMove(&result, board.c_str(), 359, 'X');
    EXPECT_EQ(best, result.getPosition());
    EXPECT_EQ(359, result.getMaxCount());
    EXPECT_EQ(&engine, result.getEngine());
    ot::RefPtr<Move> first = result.getNextBestMove(board.c_str());
    // The best square has not been used up, so the first ranked move has the same total. Totals
    // are compared, not positions, because tied squares may be picked differently.
    EXPECT_EQ(result.getTotal(), first->getTotal());
}

TEST_F(FastEngineTest, PlaysLikeTheBasicEngineOfItsType)
{
    std::mt19937 random(99);
    std::uniform_int_distribution<int> square(0, 360);
    for (int type = 0; type < 4; ++type) {
        // No undo stack is connected here; a plain move() has to work without one.
        FastEngine fast(type);
        engines::basic::BasicEngine basic(type);
        for (int round = 0; round < 10; ++round) {
            std::string board = testboard::empty();
            for (int i = 0; i < 4 * round; ++i)
                board[square(random)] = i % 2 ? 'O' : 'X';
            EXPECT_EQ(basic.move(board.c_str(), 'O', -1), fast.move(board.c_str(), 'O', -1));
        }
    }
}

TEST(MoveText, NamesColumnAndRowLetter)
{
    // The column is counted from 1, while row letters run backwards from S for row 0 to A for row
    // 18. Square 180 is row 9, column 9, hence [10,J].
    EXPECT_EQ("position: 0, [1,S]", Move(0, 0, 0).toString());
    EXPECT_EQ("position: 360, [19,A]", Move(360, 0, 0).toString());
    EXPECT_EQ("position: 180, [10,J]", Move(180, 1, 2).toString());
    EXPECT_EQ(3, Move(180, 1, 2).getTotal());
}

#ifndef NDEBUG
// Built only without NDEBUG. The stack accepts MAX_DEPTH saves, even of the same square; one more
// throws and leaves the depth unchanged.
TEST_F(FastEngineTest, UndoStackRefusesTheTwentiethSave)
{
    ot::RefPtr<GameStateEvaluation> evaluation(new GameStateEvaluation(0));
    for (int i = 0; i < StackToRestoreOriginalEvaluation::MAX_DEPTH; ++i)
        engine.saveSquares(evaluation.get(), 180);
    EXPECT_THROW(engine.saveSquares(evaluation.get(), 180), engines::EngineException);
    EXPECT_EQ(StackToRestoreOriginalEvaluation::MAX_DEPTH, stack->getDepth());
}
#endif

}  // namespace
