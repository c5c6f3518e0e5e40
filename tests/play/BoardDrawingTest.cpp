#include "engines/AbstractEngine.h"
#include "game/Game.h"
#include "game/GameEngineInfo.h"
#include "game/GameInfo.h"
#include "game/Referee.h"
#include "graphics/board/GraphicBoard.h"
#include "graphics/board/GraphicBoardNumber.h"
#include "graphics/board/GraphicSquare.h"
#include "graphics/faces/Face.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <vector>

namespace {

class SilentEngine : public engines::AbstractEngine {
public:
    explicit SilentEngine(int computer = 1) : AbstractEngine(0, computer) {}
    int move(const char*, char, long) override { return -1; }
    void moveBack() override {}
    const char* getType() override { return "SilentEngine"; }
    bool isPauseSupported() override { return true; }
};

// The referee's drawing, seen as the square types the board view ends up
// with once the queued commands have run.
class BoardDrawingTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        g = new game::Game(new SilentEngine(), new game::GameEngineInfo(40, 1, "A", "", ot::RefPtr<graphics::Face>()),
                           new SilentEngine(), new game::GameEngineInfo(41, 1, "B", "", ot::RefPtr<graphics::Face>()));
        g->setGameInfo(new game::GameInfo(1, "TRAINING MODE", "", -1, "", false));
        g->setStartSquare('X');
        g->setPlayingSquare('X');
        view = graphics::GraphicBoard::getInstance();
        referee = new game::Referee(g);
        referee->setGraphicBoard(view);
        view->setGame(g);
    }
    void TearDown() override
    {
        referee = nullptr;
        view = nullptr;
        graphics::GraphicBoard::releaseInstance();
    }

    void play(int index, char side)
    {
        g->getBoard()->getData()[index] = side;
        g->setPlayingSquare(side);
        g->addMove(index / 19, index % 19, side, 0);
    }

    // The type a square shows once its queued types have all been shown.
    int finalType(int index)
    {
        view->executeCommands();
        graphics::GraphicSquare* square = view->getSquare(index);
        const auto& pending = square->getPendingTypes();
        return pending.empty() ? square->getType() : pending.back();
    }

    ot::RefPtr<game::Game> g;
    ot::RefPtr<graphics::GraphicBoard> view;
    ot::RefPtr<game::Referee> referee;
};

TEST_F(BoardDrawingTest, SquareTypeTableFollowsTheDrawMode)
{
    struct Row {
        int mode;
        int kind;
        int type;
    };
    const Row rows[] = {{0, 0, 14},  {0, 1, 15},  {0, 2, 16},  {0, 41, 55}, {0, 42, 56}, {0, 43, 57}, {0, 44, 63},
                        {0, 45, 64}, {0, 46, 58}, {0, 47, 59}, {1, 0, 69},  {1, 1, 70},  {1, 42, 1},  {1, 43, 1},
                        {1, 2, 16},  {1, 44, 63}, {2, 0, 14},  {2, 42, 56}, {0, 50, 0},  {0, -1, 0}};
    for (const Row& r : rows) {
        referee->setDrawMode(r.mode);
        EXPECT_EQ(referee->getTextureIndex(r.kind), r.type) << "mode " << r.mode << " kind " << r.kind;
    }
}

TEST_F(BoardDrawingTest, LastMoveShowsItsOwnLookAndEarlierMovesTheNormalStone)
{
    play(180, 'X');
    play(181, 'O');
    referee->redrawAllMoves();
    EXPECT_EQ(finalType(180), 14);
    EXPECT_EQ(finalType(181), 64);
    EXPECT_EQ(view->getLastMove(), 181);
}

TEST_F(BoardDrawingTest, TakingBackTheWinningMoveRestoresTheRowAndEmptiesTheSquare)
{
    // X: 0..4 is five in a row; O's stones lie on the next row.
    const int xs[] = {0, 1, 2, 3, 4};
    const int os[] = {19, 20, 21, 22};
    for (int i = 0; i < 5; ++i) {
        play(xs[i], 'X');
        if (i < 4)
            play(os[i], 'O');
    }
    g->setPlayingSquare('X');
    referee->redrawAllMoves();
    for (int x : xs) {
        int t = finalType(x);
        EXPECT_GE(t, 16) << x;
        EXPECT_LE(t, 55) << x;
    }
    // Taking back the last two moves (X's winner and O's stone before it).
    game::Game::MoveVector* moves = g->copyMoves();
    moves->resize(moves->size() - 2);
    referee->syncBoardToGame(*moves);
    delete moves;
    EXPECT_EQ(g->getMovesCount(), 7);
    EXPECT_EQ(finalType(4), 0);
    EXPECT_EQ(finalType(22), 0);
    for (int x : {0, 1, 2})
        EXPECT_EQ(finalType(x), 14) << x;
    EXPECT_EQ(finalType(3), 63);  // now the last move
}

TEST_F(BoardDrawingTest, ExtendingTheGameDrawsTheNewMoves)
{
    play(200, 'X');
    referee->redrawAllMoves();
    std::vector<ot::RefPtr<game::Move>> moves;
    moves.push_back(g->getMove(0));
    moves.push_back(new game::Move(5, 5, 'O', 0));
    moves.push_back(new game::Move(5, 6, 'X', 0));
    referee->syncBoardToGame(moves);
    EXPECT_EQ(g->getMovesCount(), 3);
    EXPECT_EQ(finalType(200), 14);
    EXPECT_EQ(finalType(5 * 19 + 5), 15);
    EXPECT_EQ(finalType(5 * 19 + 6), 63);
}

// A person takes back in a training game: the edge numbers light the column
// and row of the move now last only, and the advice is that of the position
// after the take back.
TEST_F(BoardDrawingTest, TakingBackLeavesTheMarksOfThePositionAfterIt)
{
    g = new game::Game(new SilentEngine(0), new game::GameEngineInfo(40, 1, "A", "", ot::RefPtr<graphics::Face>()),
                       new SilentEngine(0), new game::GameEngineInfo(41, 1, "B", "", ot::RefPtr<graphics::Face>()));
    g->setGameInfo(new game::GameInfo(1, "TRAINING MODE", "", -1, "", false));
    g->setStartSquare('X');
    referee = new game::Referee(g);
    referee->setGraphicBoard(view);
    view->setGame(g);
    view->setVisible(true);
    view->setActive(true);

    // Four moves on distinct columns and rows; the person last pointed at the third.
    const int moves[] = {9 * 19 + 9, 3 * 19 + 3, 5 * 19 + 14, 15 * 19 + 2};
    for (int i = 0; i < 4; ++i)
        play(moves[i], i % 2 == 0 ? 'X' : 'O');
    referee->redrawAllMoves();
    view->executeCommands();
    view->onMouseOver(129 + 23 * 14 + 11, 55 + 23 * 5 + 11);
    g->setPlayingSquare('X');
    view->drawAdvice();

    game::Game::MoveVector* copy = g->copyMoves();
    copy->resize(2);
    referee->syncBoardToGame(*copy);
    delete copy;
    view->executeCommands();

    // Lit: only the column and row of O's move at (3, 3), the move now last.
    for (int side = 0; side < 4; ++side)
        for (int i = 0; i < 19; ++i)
            EXPECT_EQ(view->getNumber(side, i)->getState(), i == 3 ? 2 : 0) << "side " << side << " number " << i;

    // The person's next turn draws the advice of the two-move position.
    g->setPlayingSquare('X');
    view->drawAdvice();
    std::vector<ot::RefPtr<game::Move>> advice, warnings;
    g->getAdviceMoves(3, advice, warnings);
    std::vector<int> expected, shown;
    for (const auto* list : {&advice, &warnings})
        for (const auto& m : *list)
            expected.push_back(g->getMoveIndex(m));
    for (int i = 0; i < 361; ++i) {
        const int t = finalType(i);
        if (t >= 65 && t <= 68)
            shown.push_back(i);
    }
    std::sort(expected.begin(), expected.end());
    EXPECT_FALSE(expected.empty());
    EXPECT_EQ(shown, expected);
}

} // namespace
