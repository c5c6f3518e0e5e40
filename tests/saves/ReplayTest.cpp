/*
 * Drives the replay screen with a fake clock and checks how many moves it shows at each moment.
 * Opening the screen takes up the current game and shows all its moves; once started, each due
 * frame goes one move on, and after the last move back to the empty board. The tests set the time,
 * call updateReplay as a frame would, and compare the shown game with the stones on the board.
 * They also cover row clicks, cancelling, a clock that wraps and a missing or empty game.
 */
#include "SavesFixture.h"

#include "graphics/toolkit/GraphicMenuInfo.h"
#include "graphics/toolkit/GraphicMenuItemButton.h"
#include "graphics/screens/GraphicMenuItemButtonMove.h"
#include "graphics/screens/GraphicSelectorReplayMenu.h"
#include "graphics/screens/GraphicSelectorReplayMoves.h"
#include "graphics/board/GraphicSquare.h"

namespace {

using graphics::GraphicSelectorReplayMenu;
using savestest::SavesFixture;

class ReplayTest : public SavesFixture {
protected:
    void SetUp() override
    {
        SavesFixture::SetUp();
        // Time moves just when a test sets it, so the step limits can be hit to the millisecond.
        win32::setFakeTime(100000);
        replay = GraphicSelectorReplayMenu::getInstance();
    }
    void TearDown() override
    {
        replay = nullptr;
        GraphicSelectorReplayMenu::releaseInstance();
        SavesFixture::TearDown();
    }

    // Needs a shown game: without a current game getShownGame is null, as the last test checks.
    int shown() { return replay->getShownGame()->getMovesCount(); }

    // Advances the clock to t and runs one frame's replay step.
    void frameAt(unsigned t)
    {
        win32::setFakeTime(t);
        replay->updateReplay();
    }

    int stonesOnBoard()
    {
        // Queued board commands are run first, so the count includes what the latest step asked
        // for. 361 is 19 times 19.
        graphics::GraphicBoard::executeCommandsOfAllBoards();
        int n = 0;
        for (int i = 0; i < 361; ++i)
            n += savestest::finalType(replay->getBoard()->getSquare(i)) != 0 ? 1 : 0;
        return n;
    }

    // Item 4 both starts and stops the replay, so its text tells which of the two a click would do
    // next.
    std::string startText()
    {
        return dynamic_cast<graphics::GraphicMenuItemButton*>(replay->getMenuInfo()->getMenuItem(4))->getText();
    }

    ot::RefPtr<GraphicSelectorReplayMenu> replay;
};

TEST_F(ReplayTest, StepsThroughTheGameEvery800MsAndWrapsToTheEmptyBoard)
{
    ot::RefPtr<game::Game> live = currentGame({{9, 9}, {9, 10}, {10, 10}});
    replay->setVisible(true);
    ASSERT_TRUE(replay->isReplayReady());
    EXPECT_EQ(shown(), 3);
    EXPECT_EQ(stonesOnBoard(), 3);
    replay->onClick(4);
    EXPECT_EQ(startText(), "replay.button.stop");

    frameAt(100000);
    EXPECT_EQ(shown(), 0);  // at once: the empty board
    EXPECT_EQ(stonesOnBoard(), 0);
    // Exactly 800 ms after the last step is still too early; a step needs more than that.
    frameAt(100800);
    EXPECT_EQ(shown(), 0);
    const int expected[] = {1, 2, 3, 0, 1};
    unsigned t = 100000;
    for (int e : expected) {
        // Each frame comes 801 ms after the previous step, just past the limit. The first is at
        // 100801 and shows one move; the fourth wraps to 0.
        t += 801;
        frameAt(t);
        EXPECT_EQ(shown(), e) << t;
        EXPECT_EQ(stonesOnBoard(), e);
    }
    // The game being played is never touched.
    EXPECT_EQ(live->getMovesCount(), 3);
}

TEST_F(ReplayTest, StepsAcrossTheWrapOfTheClock)
{
    currentGame({{9, 9}, {9, 10}});
    replay->setVisible(true);
    replay->setReplayRunning(true);
    // From 0xFFFFFF00 to 0x100 is 0x200, or 512, in unsigned arithmetic, and to 0x221 it is 0x321,
    // or 801. A plain comparison of the two times would see the clock run backwards.
    frameAt(0xFFFFFF00u);
    EXPECT_EQ(shown(), 0);
    frameAt(0x00000100u);  // 512 ms later
    EXPECT_EQ(shown(), 0);
    frameAt(0x00000221u);  // 801 ms later
    EXPECT_EQ(shown(), 1);
}

TEST_F(ReplayTest, ARowClickJumpsThereAndTheReplayGoesOnFromIt)
{
    currentGame({{9, 9}, {9, 10}, {10, 10}});
    replay->setVisible(true);
    graphics::GraphicSelectorReplayMoves* list = replay->getReplayMoves();
    // The rows: first move of 'X' on the centre square.
    auto* first = dynamic_cast<graphics::GraphicMenuItemButtonMove*>(list->getSelectorMenuInfo()->getMenuItem(4));
    ASSERT_NE(first, nullptr);
    EXPECT_EQ(first->getText(), "     x 1.");
    EXPECT_EQ(first->getSecondText(), "(10,J)");
    EXPECT_EQ(list->getSelectorMenuInfo()->getCheckedMenuItemId(1), 6);  // the last move

    // Row id 5 is the second move, so two moves remain shown and the check mark leaves the last
    // row.
    list->onClick(5);
    EXPECT_EQ(shown(), 2);
    EXPECT_EQ(stonesOnBoard(), 2);
    EXPECT_EQ(list->getSelectorMenuInfo()->getCheckedMenuItemId(1), 5);
    replay->onClick(4);
    // The first frame after a start steps at once. From two shown moves it goes to three, while a
    // start from the full game goes to the empty board.
    frameAt(100000);
    EXPECT_EQ(shown(), 3);
}

TEST_F(ReplayTest, EachOpeningShowsTheMovesOfTheGameOfThatMoment)
{
    currentGame({{0, 0}, {0, 1}});
    replay->setVisible(true);
    replay->setVisible(false);
    ot::RefPtr<game::Game> live = currentGame({{9, 9}, {9, 10}});
    // The second opening must rebuild the rows; kept ones would still name {0, 0}.
    replay->setVisible(true);
    auto* first = dynamic_cast<graphics::GraphicMenuItemButtonMove*>(
        replay->getReplayMoves()->getSelectorMenuInfo()->getMenuItem(4));
    ASSERT_NE(first, nullptr);
    EXPECT_EQ(first->getSecondText(), "(10,J)");
    // Later moves of the live game stay out of the replay.
    live->addMove(3, 3, 'X', 10);
    // The live game has three moves by now, but the replay keeps the two it had at opening.
    frameAt(100000);
    EXPECT_EQ(replay->getGame()->getMovesCount(), 2);
}

TEST_F(ReplayTest, CancelStopsTheReplayForTheNextOpening)
{
    currentGame({{9, 9}});
    replay->setVisible(true);
    replay->onClick(4);
    // Item 6 closes the screen and also resets the button, so the later opening shows the whole
    // game and stands still.
    replay->onClick(6);
    EXPECT_FALSE(replay->isVisible());
    EXPECT_FALSE(replay->isReplayRunning());
    EXPECT_EQ(startText(), "replay.button.start");
    replay->setVisible(true);
    frameAt(200000);
    EXPECT_EQ(shown(), 1);
}

TEST_F(ReplayTest, WithoutAGameTheScreenNeverSteps)
{
    replay->setVisible(true);
    EXPECT_FALSE(replay->isReplayReady());
    // Even when the replay is forced to run, a frame without a game must do nothing.
    replay->setReplayRunning(true);
    frameAt(100000);
    EXPECT_FALSE(replay->getShownGame());
    EXPECT_EQ(replay->getReplayMoves()->getSelectorMenuInfo()->getMenuItemsCount(), 0);

    // A game without moves shows the empty board at every step.
    currentGame({});
    // The screen takes up a game when it opens, so it is closed and opened again to see the new
    // one.
    replay->setVisible(false);
    replay->setVisible(true);
    ASSERT_TRUE(replay->isReplayReady());
    frameAt(100000);
    frameAt(101000);
    EXPECT_EQ(shown(), 0);
    EXPECT_EQ(stonesOnBoard(), 0);
}

} // namespace
