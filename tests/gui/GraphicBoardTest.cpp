/*
 * Tests the game board from the command queue down to the blits, and from mouse events up to the
 * player's move. Commands are queued with addCommand() and take effect when
 * executeCommandsOfAllBoards() runs; drawing and updating the squares then carries the animations
 * on. The fixture plays the part of the main loop and moves the clock by hand, so animations pass
 * without waiting. Two tests use a second thread, one running the person's engine and one posting
 * commands, because the board is shared between threads there.
 */
#include "GuiGfx.h"
#include "GuiTestSupport.h"

#include "engines/CStopException.h"
#include "engines/PlayerEngine.h"
#include "game/Game.h"
#include "game/GameEngineInfo.h"
#include "game/GameInfo.h"
#include "graphics/anim/Animation.h"
#include "graphics/board/GBScreenCommand.h"
#include "graphics/board/GraphicBoard.h"
#include "graphics/board/GraphicBoardNumber.h"
#include "graphics/board/GraphicSquare.h"
#include "graphics/faces/Face.h"
#include "graphics/toolkit/GraphicCursor.h"
#include "graphics/toolkit/GraphicMenuInfo.h"
#include "graphics/toolkit/GraphicMenuItemAnimation.h"

#include <gtest/gtest.h>

#include <atomic>
#include <future>
#include <string>
#include <thread>

namespace {

using namespace guitest;
using graphics::GBScreenCommand;
using graphics::GraphicBoard;
using graphics::GraphicSquare;
using ot::RefPtr;

// A computer player that takes the first empty square.
class FakeComputer : public engines::AbstractEngine {
public:
    FakeComputer() : AbstractEngine(0, 1) {}
    int move(const char* board, char, long) override
    {
        // The board is a zero-terminated string with 'N' for an empty square. A full board gives
        // -1.
        for (int i = 0; board[i] != '\0'; ++i)
            if (board[i] == 'N')
                return i;
        return -1;
    }
    void moveBack() override {}
    const char* getType() override { return "fakeComputer"; }
    bool isPauseSupported() override { return false; }
};

RefPtr<game::GameEngineInfo> player(const char* name, int sort)
{
    return RefPtr<game::GameEngineInfo>(new game::GameEngineInfo(0, sort, name, "", RefPtr<graphics::Face>()));
}

// A running game; X is a person here, O a computer unless asked otherwise.
RefPtr<game::Game> runningGame(bool autoAdvice = false, bool computerO = true)
{
    // The cast is needed because the two branches have different pointer types, neither of which
    // converts to the other.
    engines::AbstractEngine* o = computerO ? static_cast<engines::AbstractEngine*>(new FakeComputer())
                                           : new engines::PlayerEngine();
    RefPtr<game::Game> g(new game::Game(new engines::PlayerEngine(), player("ANNA", 0), o, player("BOT", 1)));
    g->setGameInfo(RefPtr<game::GameInfo>(new game::GameInfo(autoAdvice ? 1 : 0, "NORMAL MODE", "", -1, "", autoAdvice)));
    g->setStatus(game::GAME_STATUS_RUNNING);
    // X is to move, so in this game the person is the one whose turn it is.
    g->setPlayingSquare('X');
    return g;
}

class BoardTest : public ::testing::Test {
protected:
    // One graphics context serves the whole suite, while each test gets a fresh board.
    static void SetUpTestSuite() { gfxContext = new GuiGfx(); }
    static void TearDownTestSuite()
    {
        delete gfxContext;
        gfxContext = nullptr;
    }
    void SetUp() override
    {
        EventObject::setLButtonDown(false);
        EventObject::setRButtonDown(false);
        // A point off the board, so that no position left by an earlier test counts as hovering.
        lastMouseX = lastMouseY = -1;
        g_last_flip_time = 1000;
        board = new GraphicBoard(19, 19);
        board->setVisible(true);
    }
    void TearDown() override
    {
        // The cursor test points this at a cursor on its stack, which no longer exists here.
        graphicCursor = nullptr;
        board = nullptr;
    }

    // Only queues the command. The squares stay as they are until the commands of all boards are
    // executed.
    void post(int type, int index = -1, int squareType = -1)
    {
        board->addCommand(RefPtr<game::Command>(new GBScreenCommand(board, type, index, squareType)));
    }

    // One frame of the main loop for the board: commands, drawing, squares.
    void frame(int millis = 50)
    {
        // The commands come first so that this frame already draws their effect. The clock moves
        // last, so the whole frame sees one time.
        GraphicBoard::executeCommandsOfAllBoards();
        board->draw();
        clearSignedBltObjects();
        board->updateSquares();
        g_last_flip_time += static_cast<DWORD>(millis);
    }

    // The squares are 23 pixels wide and the first begins at x = 130, so column 3 has its centre
    // at 130 + 69 + 11 = 210.
    static int centre(int c) { return 130 + 23 * c + 11; }
    // The rows begin at y = 56: row 4 has its middle at 56 + 92 + 11 = 159.
    static int middle(int r) { return 56 + 23 * r + 11; }

    static GuiGfx* gfxContext;
    RefPtr<GraphicBoard> board;
};

GuiGfx* BoardTest::gfxContext = nullptr;

TEST_F(BoardTest, QueuedTypesShowInOrderAfterTheOneShotEnds)
{
    // Both types go to the same square, so the second has to wait in its queue until the animation
    // of the first has ended.
    post(graphics::GB_QUEUE_SQUARE_TYPE, 20, 56);
    post(graphics::GB_QUEUE_SQUARE_TYPE, 20, 63);
    GraphicSquare* s = board->getSquare(20);
    frame();
    EXPECT_EQ(56, s->getType());
    int frames = 0;
    // The limit keeps the test from hanging if the second type never arrives.
    while (s->getType() == 56 && frames < 200) {
        frame();
        ++frames;
    }
    EXPECT_EQ(63, s->getType());
    EXPECT_GT(frames, 2);  // the appearance played before the cycling stone
    EXPECT_TRUE(s->getPendingTypes().empty());
}

// The frame log counts the frames of a new stone's appearance: from its
// queueing until the cycling stone has taken over.
TEST_F(BoardTest, ANewStoneIsChangingUntilItsAppearanceEnds)
{
    EXPECT_FALSE(board->hasChangingSquare());
    post(graphics::GB_QUEUE_SQUARE_TYPE, 20, 56);
    post(graphics::GB_QUEUE_SQUARE_TYPE, 20, 63);
    GraphicBoard::executeCommandsOfAllBoards();
    GraphicSquare* s = board->getSquare(20);
    // No frame has been drawn yet: a queued stone alone is enough to make the square count as
    // changing.
    EXPECT_TRUE(s->isChanging());
    EXPECT_TRUE(board->hasChangingSquare());
    int frames = 0;
    while (s->getType() != 63 && frames < 200) {
        // Checked in each pass, so that there is no gap between the end of the appearance and the
        // cycling stone.
        EXPECT_TRUE(board->hasChangingSquare()) << "frame " << frames;
        frame();
        ++frames;
    }
    EXPECT_EQ(63, s->getType());
    EXPECT_FALSE(s->isChanging());
    EXPECT_FALSE(board->hasChangingSquare());
    frame();
    EXPECT_FALSE(board->hasChangingSquare());  // the cycling stone goes on without end
}

TEST_F(BoardTest, SetTypeDropsWhatWasQueued)
{
    post(graphics::GB_QUEUE_SQUARE_TYPE, 7, 56);
    post(graphics::GB_QUEUE_SQUARE_TYPE, 7, 63);
    // Executed after the two queueing commands, so it must replace the type and also empty the
    // list they filled.
    post(graphics::GB_SET_SQUARE_TYPE, 7, 15);
    GraphicBoard::executeCommandsOfAllBoards();
    GraphicSquare* s = board->getSquare(7);
    EXPECT_EQ(15, s->getType());
    EXPECT_TRUE(s->getPendingTypes().empty());
}

TEST_F(BoardTest, BadIndicesAndTypesChangeNothing)
{
    LogCapture log("graphic.GraphicSquare");
    // The 19 by 19 board has the indices 0 to 360, so 361 is the first one beyond the end.
    for (int index : {-1, 361, 1000}) {
        post(graphics::GB_SET_SQUARE_TYPE, index, 14);
        post(graphics::GB_QUEUE_SQUARE_TYPE, index, 14);
        post(graphics::GB_SET_SQUARE_NUMBER, index);
    }
    post(99);
    GraphicBoard::executeCommandsOfAllBoards();
    for (int i = 0; i < 361; ++i)
        ASSERT_EQ(0, board->getSquare(i)->getType());
    // The index is valid but type 71 has no animation, so the square ends up without one and
    // reports it.
    post(graphics::GB_SET_SQUARE_TYPE, 3, 71);
    GraphicBoard::executeCommandsOfAllBoards();
    EXPECT_EQ(nullptr, board->getSquare(3)->getAnimation());
    EXPECT_TRUE(log.contains("ERROR in GraphicSquare::setType(), no animation!"));
    // A square that cannot be drawn says so once, not every frame.
    for (int i = 0; i < 5; ++i)
        frame();
    EXPECT_EQ(1, log.count("square was not drawn"));
}

TEST_F(BoardTest, CommandsWithoutABoardOnlyLog)
{
    LogCapture log("graphic.GBScreenCommand");
    RefPtr<GraphicBoard> none;
    // Three of the six types log an error when there is no board. The other three return without a
    // line, which is why exactly three lines are expected below.
    for (int type : {5, 9, 10, 0, 6, 7})
        GBScreenCommand(none, type, 3, 14).execute();
    EXPECT_TRUE(log.contains("Error in GBScreenCommand::performGBSetLastMove(), null GraphicBoard"));
    EXPECT_TRUE(log.contains("Error in GBScreenCommand::performGBDrawAdvice(), null GraphicBoard"));
    EXPECT_TRUE(log.contains("Error in GBScreenCommand::performGBUndrawAdvice(), null GraphicBoard"));
    EXPECT_EQ(3u, log.lines().size());
}

TEST_F(BoardTest, ResetDropsCommandsThatHaveNotRun)
{
    // Built by hand because post() has no parameter for the move number.
    RefPtr<GBScreenCommand> number(new GBScreenCommand(board, graphics::GB_SET_SQUARE_NUMBER, 10));
    number->setMoveNumber(9);
    board->addCommand(number);
    board->resetBoard();
    GraphicBoard::executeCommandsOfAllBoards();
    // Had the command survived the reset, the square would now show 9.
    EXPECT_EQ(0, board->getSquare(10)->getMoveNumber());
}

TEST_F(BoardTest, EdgeNumbersAreShownAndHiddenWithTheirBoard)
{
    // The frame draws the numbers on their own, so a hidden board (the preview
    // of the load, save and replay screens) must not leave them visible.
    RefPtr<GraphicBoard> preview(new GraphicBoard(19, 19));
    // Counts over the four sides, so a single number left visible on any side is noticed.
    auto visibleNumbers = [&preview] {
        int n = 0;
        for (int side = 0; side < 4; ++side)
            for (int i = 0; i < GraphicBoard::GRAPHIC_BOARD_NUMBER_SIZE; ++i)
                n += preview->getNumber(side, i)->isVisible() ? 1 : 0;
        return n;
    };
    EXPECT_FALSE(preview->isVisible());
    EXPECT_EQ(0, visibleNumbers());
    preview->setVisible(true);
    EXPECT_EQ(4 * GraphicBoard::GRAPHIC_BOARD_NUMBER_SIZE, visibleNumbers());
    preview->setVisible(false);
    EXPECT_EQ(0, visibleNumbers());
}

TEST_F(BoardTest, LastMoveHighlightsWinOverTheMouse)
{
    board->setGame(runningGame());
    move(centre(3), middle(4));
    EXPECT_EQ(3, board->getLastMouseOverSquareColumn());
    // Sides 0 and 1 are indexed by column and sides 2 and 3 by row. State 1 marks the mouse
    // position and state 2 the last move.
    EXPECT_EQ(1, board->getNumber(0, 3)->getState());
    EXPECT_EQ(1, board->getNumber(2, 4)->getState());
    RefPtr<GBScreenCommand> last(new GBScreenCommand(board, graphics::GB_SET_LAST_MOVE));
    // The index is row * 19 + column, here 79, the same square the mouse is over. Both highlights
    // therefore compete for the same numbers.
    last->setLastMove(4 * 19 + 3);
    board->addCommand(last);
    GraphicBoard::executeCommandsOfAllBoards();
    EXPECT_EQ(2, board->getNumber(0, 3)->getState());
    EXPECT_EQ(2, board->getNumber(3, 4)->getState());
    // Leaving the board keeps the mouse highlight; -1 leaves only it.
    move(700, 300);
    board->setLastMove(-1);
    EXPECT_EQ(1, board->getNumber(1, 3)->getState());
    EXPECT_EQ(-1, board->getLastMove());
}

TEST_F(BoardTest, ClicksCountOnlyOnSquaresOfARunningGame)
{
    RefPtr<game::Game> g = runningGame();
    board->setGame(g);
    // The clickable area starts one pixel left of and above the first square, at (129, 55), and is
    // 19 * 23 = 437 pixels long each way. So 129 + 437 = 566 and 55 + 437 = 492 are the first
    // coordinates beyond it, and 128 and 54 the last before it.
    struct Case {
        int x, y, expected;
    } cases[] = {
        {130, 56, 0}, {129, 55, 0}, {566, 300, -1}, {300, 492, -1}, {128, 300, -1}, {300, 54, -1},
        {centre(18), middle(18), 18 * 19 + 18}, {centre(5), middle(2), 2 * 19 + 5},
    };
    for (const Case& c : cases) {
        // A refused click leaves the last move alone, so it has to be -1 beforehand for the
        // comparison to tell the two outcomes apart.
        board->setLastMove(-1);
        const long before = board->getClickCount();
        click(c.x, c.y);
        EXPECT_EQ(c.expected, board->getLastMove()) << c.x << "," << c.y;
        EXPECT_EQ(c.expected >= 0 ? before + 1 : before, board->getClickCount()) << c.x << "," << c.y;
    }
    board->setLastMove(-1);
    g->setStatus(game::GAME_STATUS_PAUSED);
    click(centre(1), middle(1));
    EXPECT_EQ(-1, board->getLastMove());
    board->setGame(RefPtr<game::Game>());
    click(centre(1), middle(1));
    EXPECT_EQ(-1, board->getLastMove());
}

TEST_F(BoardTest, RightButtonAsksForAdviceOnlyInManualAdviceGames)
{
    for (bool autoAdvice : {false, true}) {
        board->setGame(runningGame(autoAdvice));
        EXPECT_EQ(0, board->getCommandsCount());
        EventObject::setRButtonDown(true);
        EventObject::dispatch([](EventObject* o) { o->onRButtonDown(300, 300); });
        EventObject::setRButtonDown(false);
        // The release is far outside the board and still counts, so advice asked for by the press
        // can be taken back wherever the button is let go.
        EventObject::dispatch([](EventObject* o) { o->onRButtonUp(790, 10); });
        EXPECT_EQ(autoAdvice ? 0 : 2, board->getCommandsCount()) << autoAdvice;
        // The queued commands are not executed here. Without this the next pass would not start
        // from an empty queue.
        board->clearCommands();
    }
}

TEST_F(BoardTest, AdviceOnlyForAPersonToMoveInARunningGameWithMoves)
{
    RefPtr<game::Game> g = runningGame();
    board->setGame(g);
    board->drawAdvice();
    EXPECT_FALSE(board->isAdviceDrawn());  // no move yet

    g->addMove(9, 9, 'X', 100);
    // There is a move now, so the refusal below comes from the computer being the one to move.
    g->setPlayingSquare('O');  // the computer's turn
    board->drawAdvice();
    EXPECT_FALSE(board->isAdviceDrawn());

    g->addMove(9, 10, 'O', 100);
    g->setPlayingSquare('X');
    // The stones of both moves are put on the squares as well, so that the squares match the game
    // when advice is drawn.
    board->getSquare(9 * 19 + 9)->setType(14);
    board->getSquare(9 * 19 + 10)->setType(15);
    board->drawAdvice();
    ASSERT_TRUE(board->isAdviceDrawn());
    // The position may yield advice, warnings or both, so only the sum has to be positive.
    const size_t marks = board->getAdviceMoves().size() + board->getWarningMoves().size();
    EXPECT_GT(marks, 0u);
    EXPECT_LE(board->getAdviceMoves().size(), 3u);
    for (const auto& m : board->getAdviceMoves()) {
        GraphicSquare* s = board->getSquare(g->getMoveIndex(m));
        EXPECT_EQ(65, s->getType());
        EXPECT_FALSE(s->isShowNumber());
    }
    // The indices are copied first because undrawAdvice() ends the advice these moves belong to.
    std::vector<int> marked;
    for (const auto& m : board->getAdviceMoves())
        marked.push_back(g->getMoveIndex(m));
    board->undrawAdvice();
    for (int index : marked) {
        EXPECT_EQ(0, board->getSquare(index)->getType());
        EXPECT_FALSE(board->getSquare(index)->isShowNumber());
    }
    g->setStatus(game::GAME_STATUS_FINISHED);
    board->drawAdvice();
    EXPECT_FALSE(board->isAdviceDrawn());
}

TEST_F(BoardTest, OneShotPictureTypePlaysOnceThenDrawsNothing)
{
    if (!gfxContext->hasTexture(0))
        GTEST_SKIP() << "22X22.png not generated";
    // Square 40 is 2 * 19 + 2, row 2 and column 2, drawn at x = 130 + 46 = 176 and y = 56 + 46 =
    // 102. The loop below looks for blits at that point.
    post(graphics::GB_SET_SQUARE_TYPE, 40, 8);
    int drawnFrames = 0;
    // Sixty frames of 25 ms make 1500 ms of animation time, enough for the one-shot to end.
    for (int i = 0; i < 60; ++i) {
        BlitRecorder rec;
        frame(25);
        for (const auto& r : rec.records)
            drawnFrames += (r.x == 130 + 23 * 2 && r.y == 56 + 23 * 2) ? 1 : 0;
    }
    GraphicSquare* s = board->getSquare(40);
    // The type outlives its animation: the square still reports 8 although it no longer draws
    // anything.
    EXPECT_EQ(8, s->getType());
    EXPECT_GT(drawnFrames, 5);
    BlitRecorder rec;
    frame();
    for (const auto& r : rec.records)
        EXPECT_FALSE(r.x == 130 + 23 * 2 && r.y == 56 + 23 * 2);
}

TEST_F(BoardTest, CursorFollowsWhoIsToMoveAndWhatIsUnderIt)
{
    graphics::GraphicCursor cursor;
    graphicCursor = &cursor;
    RefPtr<game::Game> g = runningGame();
    board->setGame(g);
    board->getSquare(2 * 19 + 2)->setType(14);
    // The point goes into the globals as well as the arguments, so both agree whichever of them
    // the board reads.
    auto at = [&](int x, int y) {
        lastMouseX = x;
        lastMouseY = y;
        board->updateGraphicCursorType(x, y);
        return cursor.getType();
    };
    EXPECT_EQ(1, at(centre(5), middle(5)));  // X to move, free square
    EXPECT_EQ(4, at(centre(2), middle(2)));  // occupied
    EventObject::setLButtonDown(true);
    // With the left button held each pointer has a counterpart: 1 becomes 3 and 4 becomes 5, as 12
    // becomes 13 and 6 becomes 7 further down.
    EXPECT_EQ(3, at(centre(5), middle(5)));
    EXPECT_EQ(5, at(centre(2), middle(2)));
    EventObject::setLButtonDown(false);
    g->setPlayingSquare('O');  // the computer thinks
    EXPECT_EQ(12, at(centre(5), middle(5)));
    EventObject::setLButtonDown(true);
    EXPECT_EQ(13, at(centre(5), middle(5)));
    EventObject::setLButtonDown(false);
    EXPECT_EQ(9, at(-5, 300));
    g->setPlayingSquare('X');
    // Advice needs at least one move and a person to move, so a move is added and the turn is set
    // to X before drawAdvice().
    g->addMove(2, 2, 'X', 10);
    g->setPlayingSquare('X');
    board->drawAdvice();
    EventObject::setRButtonDown(true);
    EXPECT_EQ(14, at(centre(6), middle(6)));
    EventObject::setRButtonDown(false);
    // Game over: nobody is to move, the ordinary pointer, not the wait.
    g->setStatus(game::GAME_STATUS_FINISHED);
    EXPECT_EQ(6, at(centre(5), middle(5)));
    EventObject::setLButtonDown(true);
    EXPECT_EQ(7, at(centre(5), middle(5)));
    EventObject::setLButtonDown(false);
    // The boards of the load, save and replay screens keep their plain types.
    board->setPlayBoard(false);
    EXPECT_EQ(12, at(centre(5), middle(5)));
}

// The engine runs on its own thread as on the referee's; the clicks come
// through the event services on this one.
TEST_F(BoardTest, HumanPlayerTakesTheFirstEmptySquareClickedDuringItsTurn)
{
    // PlayerEngine::move() is given no GraphicBoard, so the clicks have to go to the shared
    // instance instead of the fixture's board.
    RefPtr<GraphicBoard> play = GraphicBoard::getInstance();
    play->setVisible(true);
    // The fixture's board covers the same pixels and is hidden so that the clicks are meant for
    // the shared one.
    board->setVisible(false);
    play->setGame(runningGame());
    std::string text(361, 'N');
    // Square 5 is the occupied one that gets clicked later; the other 360 are empty.
    text[5] = 'X';
    // A click made before the turn began is not played by itself.
    click(centre(7), middle(0));
    engines::PlayerEngine engine;
    std::atomic<bool> started{false};
    auto result = std::async(std::launch::async, [&] {
        started = true;
        return engine.move(text.c_str(), 'X', -1);
    });
    while (!started)
        std::this_thread::yield();
    // The flag tells only that the thread runs, not that the engine is waiting yet. The pause
    // gives it time to get there and to take up the old click if it wrongly would.
    std::this_thread::sleep_for(std::chrono::milliseconds(60));
    // Waiting for zero milliseconds merely polls: a timeout means that move() has not returned.
    EXPECT_EQ(std::future_status::timeout, result.wait_for(std::chrono::milliseconds(0)));
    click(centre(5), middle(0));  // occupied: ignored
    std::this_thread::sleep_for(std::chrono::milliseconds(60));
    EXPECT_EQ(std::future_status::timeout, result.wait_for(std::chrono::milliseconds(0)));
    click(centre(6), middle(0));
    // Blocks until the engine has seen the click. Row 0, column 6 is index 6.
    EXPECT_EQ(6, result.get());

    auto stopped = std::async(std::launch::async, [&] { return engine.move(text.c_str(), 'X', -1); });
    // This may happen before or after the other thread has entered move(); the exception is
    // expected in both cases.
    engine.setStopped(true);
    EXPECT_THROW(stopped.get(), engines::CStopException);
    play->setGame(RefPtr<game::Game>());
    // The local reference is given up before the shared instance is released.
    play = nullptr;
    GraphicBoard::releaseInstance();
}

TEST_F(BoardTest, CommandsPostedFromAnotherThreadArriveInOrder)
{
    const int count = 10000;
    std::atomic<bool> done{false};
    std::thread poster([&] {
        for (int i = 1; i <= count; ++i) {
            // A new command for each number, queued while the main thread is executing earlier
            // ones.
            RefPtr<GBScreenCommand> c(new GBScreenCommand(board, graphics::GB_SET_SQUARE_NUMBER, 0));
            c->setMoveNumber(i);
            board->addCommand(c);
        }
        done = true;
    });
    int last = 0;
    bool ordered = true;
    // The flag is set after the last command was added, so the loop goes on until the poster has
    // finished and the queue has been seen empty.
    while (!done || board->getCommandsCount() > 0) {
        GraphicBoard::executeCommandsOfAllBoards();
        const int now = board->getSquare(0)->getMoveNumber();
        // One pass may run several commands or none, so the number can jump or stay the same, but
        // it must not go back.
        ordered = ordered && now >= last;
        last = now;
    }
    poster.join();
    GraphicBoard::executeCommandsOfAllBoards();
    EXPECT_TRUE(ordered);
    EXPECT_EQ(count, board->getSquare(0)->getMoveNumber());
}

TEST_F(BoardTest, ClearScreenJoinsTheItemsOnceAndDrawsOverTheSquares)
{
    post(graphics::GB_SHOW_CLEAR_SCREEN);
    post(graphics::GB_SHOW_CLEAR_SCREEN);
    GraphicBoard::executeCommandsOfAllBoards();
    // The second command finds the item already in the menu and must not add it again.
    EXPECT_EQ(1, board->getMenuInfo()->getMenuItemsCount());
    // The item is in the list to be drawn, but it takes no part in the mouse events while
    // inactive.
    EXPECT_FALSE(board->getClearScreenItem()->isActive());
    post(graphics::GB_CLEAR_MARKS);
    GraphicBoard::executeCommandsOfAllBoards();
}

} // namespace
