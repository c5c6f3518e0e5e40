/*
 * Drives the game tab of the options screen by clicks and checks three things: the rows and items
 * it shows, the stored start type and advice setting, and the command the board receives. Picking
 * a row changes the tab at once, while the stored start type changes when Done is clicked. The
 * board is a shared instance that acts on queued commands, so the tests empty its queue first,
 * count what a click adds, and run the queue before they look at the advice mark.
 */
#include "OptionsFixture.h"
#include "IdleEngine.h"

#include "engines/AbstractEngine.h"
#include "game/CommandProxyManaged.h"
#include "game/Game.h"
#include "game/GameConfig.h"
#include "game/GameInfo.h"
#include "graphics/board/GraphicBoard.h"
#include "graphics/toolkit/GraphicMenuItemRadioButton.h"

namespace optionstest {

using graphics::GraphicOptionsMenuGame;
using graphics::GraphicSelectorGames;

class GameTypeTest : public OptionsTest {
protected:
    void openGameTab()
    {
        open();
        click(options.get(), GraphicOptionsMenu::ITEM_GAME_MODE);
    }
    GraphicOptionsMenuGame* gameTab() { return options->getOptionsMenuGame().get(); }
    GraphicSelectorGames* games() { return gameTab()->getSelectorGames().get(); }
    // Null entries in the list are skipped, so the result holds the ids of real rows in list
    // order.
    std::vector<int> rowIds()
    {
        std::vector<int> ids;
        for (graphics::GraphicMenuItem* r : *games()->getSelectorMenuInfo())
            if (r != nullptr)
                ids.push_back(r->getId());
        return ids;
    }
    // The board shows a game of the type; advice is marked as drawn, so the
    // queued board command shows which kind it was (10 clears the mark, 9
    // leaves it).
    RefPtr<graphics::GraphicBoard> boardWithGame(long type)
    {
        // The queue is run after setGame and before the mark is set. Commands left over from
        // setting the game can therefore neither disturb the mark nor be counted by the test.
        RefPtr<graphics::GraphicBoard> board = graphics::GraphicBoard::getInstance();
        RefPtr<game::Game> g(new game::Game(new IdleEngine(), players["ANNA"], new IdleEngine(), players["BASIC"]));
        g->setGameInfo(game::GameConfig::getGameInfo(type));
        board->setGame(g);
        graphics::GraphicBoard::executeCommandsOfAllBoards();
        board->setAdviceDrawn(true);
        return board;
    }
    graphics::GraphicMenuItemRadioButton* adviceSwitch()
    {
        // Gives null when the item is not a radio button, as dynamic_cast does; a null item stays
        // null too.
        return itemAs<graphics::GraphicMenuItemRadioButton>(gameTab(), GraphicOptionsMenuGame::ITEM_AUTO_ADVICE);
    }
};

TEST_F(GameTypeTest, TheListShowsTheNineTypesWithFreshIdsAndChecksTheStartType)
{
    // Type 3 is the fourth row, "TIME GAME 1M". Row ids start at 7, so both the checked row and
    // the lookup by type give 7 + 3 = 10.
    game::GameConfig::setStartGameType(3);
    openGameTab();
    EXPECT_EQ(rowTexts(games()), (std::vector<std::string>{"NORMAL MODE", "TRAINING MODE", "TIME GAME 10S",
                                                           "TIME GAME 1M", "TIME GAME 2M", "TIME GAME 5M",
                                                           "TIME GAME 10M", "TIME GAME 15M", "TIME GAME 20M"}));
    EXPECT_EQ(rowIds(), (std::vector<int>{7, 8, 9, 10, 11, 12, 13, 14, 15}));
    EXPECT_EQ(games()->getSelectorMenuInfo()->getCheckedMenuItemId(1), 10);
    EXPECT_EQ(games()->getMenuItemId(3), 10);
    // The capture has to exist before the failing lookup, or the log line would be missed.
    guitest::LogCapture log("graphic.GraphicSelectorGames");
    EXPECT_EQ(games()->getMenuItemId(42), -1);
    EXPECT_TRUE(log.contains("unknown lGameType: 42"));

    // Leaving the tab and coming back must give the same ids 7 to 15; ids that kept counting up
    // would start at 16 here.
    click(options.get(), GraphicOptionsMenu::ITEM_PLAYER_X);
    click(options.get(), GraphicOptionsMenu::ITEM_GAME_MODE);
    EXPECT_EQ(rowIds(), (std::vector<int>{7, 8, 9, 10, 11, 12, 13, 14, 15}));
}

TEST_F(GameTypeTest, PickingATypeShowsItsPictureAtOnceAndQueuesTheChoice)
{
    openGameTab();
    EXPECT_EQ(itemIds(gameTab()), (std::vector<int>{GraphicOptionsMenuGame::ITEM_PICTURE}));
    graphics::GraphicMenuItem* picture = item(gameTab(), GraphicOptionsMenuGame::ITEM_PICTURE);
    // The count is compared with its earlier value, so commands already waiting don't matter.
    int before = queued();
    // The settings file starts with type 0, so this row is checked already. The click still queues
    // one command, but the picture must remain the very same object, which the pointer comparison
    // shows.
    clickRow(games(), "NORMAL MODE");
    EXPECT_EQ(queued(), before + 1);
    EXPECT_EQ(item(gameTab(), GraphicOptionsMenuGame::ITEM_PICTURE), picture) << "the checked row changes nothing";

    // Training, type 1, is the type that adds the advice switch below the picture. It starts on
    // because the settings file holds "game.autoadvicemode = Y".
    clickRow(games(), "TRAINING MODE");
    EXPECT_EQ(gameTab()->getGameInfo()->getType(), 1);
    EXPECT_EQ(itemIds(gameTab()), (std::vector<int>{GraphicOptionsMenuGame::ITEM_PICTURE,
                                                    GraphicOptionsMenuGame::ITEM_AUTO_ADVICE}));
    ASSERT_NE(adviceSwitch(), nullptr);
    EXPECT_TRUE(adviceSwitch()->isOn());
    clickRow(games(), "TIME GAME 2M");
    EXPECT_EQ(itemIds(gameTab()), (std::vector<int>{GraphicOptionsMenuGame::ITEM_PICTURE}));
    // The tab shows type 4 by now, yet the stored type is still the 0 from the settings file until
    // Done is clicked.
    EXPECT_EQ(game::GameConfig::getStartGameType(), 0);
    click(options.get(), GraphicOptionsMenu::ITEM_DONE);
    EXPECT_EQ(game::GameConfig::getStartGameType(), 4);
}

TEST_F(GameTypeTest, DoneWritesTheAdviceSwitchAndTheBoardFollowsOnlyInTraining)
{
    // The running game and the type picked in the options are separate: the mark survives just
    // when the running game is training and the switch is on. Types 0 and 5 lose it even with the
    // switch on.
    struct Case {
        long runningType;
        bool switchOn;
        bool adviceLeft;  // kind 9 queued
    } cases[] = {{1, true, true}, {1, false, false}, {0, true, false}, {5, true, false}};
    for (const Case& c : cases) {
        SCOPED_TRACE(std::to_string(c.runningType) + (c.switchOn ? " on" : " off"));
        // Each round stores its own switch position, so the setting is put back to on; after the
        // second case it would otherwise start off and the click below would turn it on.
        game::GameConfig::setAutoAdviceMode(TRUE);
        RefPtr<graphics::GraphicBoard> board = boardWithGame(c.runningType);
        // Type 1 is picked whatever game is running, because the tab has to show the advice
        // switch.
        game::GameConfig::setStartGameType(1);
        openGameTab();
        if (!c.switchOn)
            click(gameTab(), GraphicOptionsMenuGame::ITEM_AUTO_ADVICE);
        // The qualified name makes the lookup start in game::CommandProxy. Zero here proves that
        // the one command counted below comes from Done.
        EXPECT_EQ(board->::game::CommandProxy::getCommandsCount(), 0);
        click(options.get(), GraphicOptionsMenu::ITEM_DONE);
        EXPECT_EQ(game::GameConfig::isAutoAdviceMode(), c.switchOn ? TRUE : FALSE);
        EXPECT_EQ(game::GameConfig::getGameInfo(1)->isAutoAdvice(), c.switchOn ? TRUE : FALSE);
        EXPECT_NE(settingsFile().find(c.switchOn ? "game.autoadvicemode = Y" : "game.autoadvicemode = N"),
                  std::string::npos);
        EXPECT_EQ(board->::game::CommandProxy::getCommandsCount(), 1);
        // The mark changes when the queued command runs, not when Done is clicked.
        graphics::GraphicBoard::executeCommandsOfAllBoards();
        EXPECT_EQ(board->isAdviceDrawn(), c.adviceLeft);
    }
}

TEST_F(GameTypeTest, CancelLeavesTheAdviceSettingAndTheBoardAlone)
{
    RefPtr<graphics::GraphicBoard> board = boardWithGame(1);
    game::GameConfig::setStartGameType(1);
    // Read after the start type is set, so a difference at the end could come only from the clicks
    // that follow.
    const std::string file = settingsFile();
    openGameTab();
    click(gameTab(), GraphicOptionsMenuGame::ITEM_AUTO_ADVICE);
    EXPECT_FALSE(adviceSwitch()->isOn());
    click(options.get(), GraphicOptionsMenu::ITEM_CANCEL);
    EXPECT_TRUE(game::GameConfig::isAutoAdviceMode());
    EXPECT_EQ(board->::game::CommandProxy::getCommandsCount(), 0);
    EXPECT_EQ(settingsFile(), file);
    // The switch starts from the stored setting at the next opening.
    openGameTab();
    EXPECT_TRUE(adviceSwitch()->isOn());
}

TEST_F(GameTypeTest, AnUnknownStartTypeShowsNoPictureAndChecksNoRow)
{
    // No game has type 42, so the tab opens without a picture and the checked id is -1. Picking a
    // real row must bring the tab back to a normal state, and Done then stores type 3.
    game::GameConfig::setStartGameType(42);
    openGameTab();
    EXPECT_TRUE(itemIds(gameTab()).empty());
    EXPECT_EQ(games()->getSelectorMenuInfo()->getCheckedMenuItemId(1), -1);
    clickRow(games(), "TIME GAME 1M");
    EXPECT_EQ(itemIds(gameTab()), (std::vector<int>{GraphicOptionsMenuGame::ITEM_PICTURE}));
    click(options.get(), GraphicOptionsMenu::ITEM_DONE);
    EXPECT_EQ(game::GameConfig::getStartGameType(), 3);
}

} // namespace optionstest
