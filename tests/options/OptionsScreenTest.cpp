/*
 * Works the options screen through clicks and checks when its edits reach game::GameConfig and the
 * catalogue objects in players. Edits are queued while the screen is open, which queued() counts;
 * Done runs the queue and Cancel empties it. A test therefore opens the screen, edits, presses one
 * of the two and then compares the stored state. The tabs work on copies, so a tab and the players
 * entry behind it can differ until Done. Other tests look at tab visibility, a missing start
 * player, rating limits and the main menu's board and extension panel.
 */
#include "OptionsFixture.h"

#include "game/CommandProxyManaged.h"
#include "game/GameConfig.h"
#include "game/GameInfo.h"
#include "graphics/board/GraphicBoard.h"
#include "graphics/screens/GraphicExtensionMenu.h"
#include "graphics/screens/GraphicMainMenu.h"
#include "graphics/toolkit/GraphicMenuItemInput.h"

namespace optionstest {

namespace {

// Setting the text changes only the field; the onEnter call makes the tab take it as the new name.
// A failed ASSERT here returns from this helper alone, so the calling test still runs on.
void rename(GraphicOptionsMenuPlayer* t, const std::string& name)
{
    auto* input = dynamic_cast<graphics::GraphicMenuItemInput*>(t->getMenuInfo()->getMenuItem(1));
    ASSERT_NE(input, nullptr);
    input->setText(name);
    t->onEnter(1);
}

} // namespace

TEST_F(OptionsTest, CancelDropsEveryEditAndReopeningShowsTheStoredState)
{
    // The stored state is read before the screen opens, so that the values after Cancel have
    // something untouched to be compared with.
    const std::string names = catalogueNames();
    const std::string file = settingsFile();
    const LONG x = game::GameConfig::getStartGameEngineInfoId('X');
    const LONG o = game::GameConfig::getStartGameEngineInfoId('O');
    open();
    // One edit of each kind follows: a rename, a choice, a created player, a swap and a game type.
    // Cancel has to drop them all together.
    rename(tab('X'), "ZORA");
    clickRow(list('X', game::LOCAL), "BERT");
    click(picker('X'), GraphicSelectorEnginesMenu::ITEM_CREATE);
    click(options.get(), GraphicOptionsMenu::ITEM_SWAP);
    click(options.get(), GraphicOptionsMenu::ITEM_GAME_MODE);
    clickRow(options->getOptionsMenuGame()->getSelectorGames().get(), "TIME GAME 5M");
    // Without this check the test would also pass if the clicks had queued nothing.
    EXPECT_GT(queued(), 0);

    click(options.get(), GraphicOptionsMenu::ITEM_CANCEL);
    EXPECT_FALSE(options->isVisible());
    EXPECT_EQ(queued(), 0);
    EXPECT_EQ(catalogueNames(), names);
    EXPECT_EQ(settingsFile(), file);
    EXPECT_EQ(game::GameConfig::getStartGameEngineInfoId('X'), x);
    EXPECT_EQ(game::GameConfig::getStartGameEngineInfoId('O'), o);
    EXPECT_EQ(game::GameConfig::getStartGameType(), 0);
    // The rename went to the tab's copy, so the catalogue object must still have its old name.
    EXPECT_EQ(players["ANNA"]->getName(), "ANNA");

    // The checked tab stays; the copies are taken afresh.
    open();
    EXPECT_TRUE(options->getOptionsMenuGame()->isVisible());
    EXPECT_EQ(options->getOptionsMenuGame()->getGameInfo()->getType(), 0);
    click(options.get(), GraphicOptionsMenu::ITEM_PLAYER_X);
    EXPECT_EQ(tab('X')->getGameEngineInfo()->getUniqueId(), x);
    EXPECT_EQ(tab('X')->getGameEngineInfo()->getName(), "ANNA");
    // The pointers must differ: if the tab held the catalogue object itself, an edit would show
    // there before Done.
    EXPECT_NE(tab('X')->getGameEngineInfo().get(), players["ANNA"].get());
    EXPECT_EQ(rowTexts(list('X', game::LOCAL)), (std::vector<std::string>{"ANNA", "BERT"}));
}

TEST_F(OptionsTest, DoneRunsTheEditsInTheirOrderAndStoresTheSettings)
{
    open();
    rename(tab('X'), "ZORA");
    // A game ending while the screen is open changes the rating.
    players["ANNA"]->setRating(1234);
    // The hash is renewed after the direct change of the rating, so that checkHash further down
    // judges what Done does and not this preparation.
    players["ANNA"]->updateHash();
    click(options.get(), GraphicOptionsMenu::ITEM_GAME_MODE);
    auto* games = options->getOptionsMenuGame()->getSelectorGames().get();
    // Two choices in the same list are both made before Done. The later one has to win, which
    // gives type 5 below.
    clickRow(games, "TIME GAME 10S");
    clickRow(games, "TIME GAME 5M");
    click(options.get(), GraphicOptionsMenu::ITEM_PLAYER_O);
    clickRow(list('O', game::COMPUTER), "PATTERN");

    click(options.get(), GraphicOptionsMenu::ITEM_DONE);
    EXPECT_FALSE(options->isVisible());
    EXPECT_EQ(players["ANNA"]->getName(), "ZORA");
    // The tab's copy was taken before the rating became 1234. Done must bring over the new name
    // without writing the copy's older rating back.
    EXPECT_EQ(players["ANNA"]->getRating(), 1234);
    EXPECT_TRUE(players["ANNA"]->checkHash(FALSE)) << "the rating would be reset at the next start";
    EXPECT_EQ(game::GameConfig::getStartGameType(), 5);
    EXPECT_EQ(game::GameConfig::getStartGameEngineInfoId('O'), players["PATTERN"]->getUniqueId());
    const std::string file = settingsFile();
    EXPECT_NE(file.find("game.start.type = 5"), std::string::npos) << file;
    // The file names the start players, so X has to be written with the name it has after the
    // rename.
    EXPECT_NE(file.find("game.start.engineNameX = ZORA"), std::string::npos) << file;
    EXPECT_NE(file.find("game.start.engineNameO = PATTERN"), std::string::npos) << file;
}

TEST_F(OptionsTest, SwapExchangesTheSidesAndSwappingTwiceChangesNothing)
{
    const LONG x = players["ANNA"]->getUniqueId();
    const LONG o = players["BASIC"]->getUniqueId();
    open();
    click(options.get(), GraphicOptionsMenu::ITEM_SWAP);
    EXPECT_EQ(options->getGameEngineInfoId('X'), o);
    EXPECT_EQ(tab('X')->getGameEngineInfo()->getName(), "BASIC");
    // 14 is the background of a computer player, so the picture has to follow the new player as
    // well as the name.
    EXPECT_EQ(tab('X')->getTextureIndex(), 14);
    // The visible tab was rebuilt: its picker shows the computer players.
    EXPECT_EQ(picker('X')->getSort(), game::COMPUTER);
    EXPECT_TRUE(list('X', game::COMPUTER)->isVisible());
    click(options.get(), GraphicOptionsMenu::ITEM_SWAP);
    // The second swap does not take the first one out again: four commands wait, and running them
    // in order must end at the starting ids.
    EXPECT_EQ(queued(), 4);
    click(options.get(), GraphicOptionsMenu::ITEM_DONE);
    EXPECT_EQ(game::GameConfig::getStartGameEngineInfoId('X'), x);
    EXPECT_EQ(game::GameConfig::getStartGameEngineInfoId('O'), o);
}

TEST_F(OptionsTest, TabButtonsShowOneTabWithItsBackgroundAndRightColumn)
{
    open();
    EXPECT_EQ(options->getTextureIndex(), 13);
    EXPECT_TRUE(tab('X')->isVisible());
    EXPECT_TRUE(picker('X')->isVisible());
    EXPECT_FALSE(tab('O')->isVisible());
    click(options.get(), GraphicOptionsMenu::ITEM_GAME_MODE);
    EXPECT_EQ(options->getTextureIndex(), 18);
    EXPECT_FALSE(tab('X')->isVisible());
    EXPECT_FALSE(picker('X')->isVisible());
    EXPECT_FALSE(list('X', game::LOCAL)->isVisible());
    EXPECT_TRUE(options->getOptionsMenuGame()->isVisible());
    EXPECT_TRUE(options->getOptionsMenuGame()->getSelectorGames()->isVisible());
    // The checked tab button again: it stays checked and its tab shown.
    click(options.get(), GraphicOptionsMenu::ITEM_GAME_MODE);
    EXPECT_TRUE(item(options.get(), GraphicOptionsMenu::ITEM_GAME_MODE)->isChecked());
    EXPECT_TRUE(options->getOptionsMenuGame()->isVisible());
    click(options.get(), GraphicOptionsMenu::ITEM_PLAYER_O);
    EXPECT_TRUE(tab('O')->isVisible());
    EXPECT_FALSE(item(options.get(), GraphicOptionsMenu::ITEM_GAME_MODE)->isChecked());
    // Hiding the screen hides every part of it.
    options->setVisible(false);
    // O's tab is the one on show at this point; the X tab and the game tab were hidden already and
    // must stay so.
    for (graphics::GraphicMenu* m : std::vector<graphics::GraphicMenu*>{
             tab('X'), tab('O'), picker('O'), list('O', game::COMPUTER), options->getOptionsMenuGame().get(),
             options->getOptionsMenuGame()->getSelectorGames().get()})
        EXPECT_FALSE(m->isVisible());
}

TEST_F(OptionsTest, AStartPlayerMissingFromTheCatalogueShowsNoPlayer)
{
    // The capture has to exist before open(), because the message is logged while the screen looks
    // the player up.
    guitest::LogCapture log("graphic.GraphicOptionsMenu");
    game::GameConfig::setStartGameEngineInfoId('X', 987654321);
    open();
    EXPECT_TRUE(log.contains("no engine info for lUniqueId: 987654321"));
    EXPECT_TRUE(tab('X')->getGameEngineInfo().isNull());
    EXPECT_TRUE(itemIds(tab('X')).empty());
    // Without a player the picker opens on the network players.
    EXPECT_EQ(picker('X')->getSort(), game::INTERNET);
    click(options.get(), GraphicOptionsMenu::ITEM_DONE);
    // Done gives the side a player that exists.
    EXPECT_FALSE(game::GameConfig::getStartGameEngineInfo('X').isNull());
}

TEST_F(OptionsTest, RatingLimitsFollowTheSortOfTheSidesPlayer)
{
    open();
    // The limits lie 200 points from the player's rating. ANNA has 900, so computers may have up
    // to 1100; BASIC has 1100, so people need at least 900. The other limits stay wide open at
    // 32767 and -32767, and a network player sets none.
    struct Case {
        const char* player;
        int maxComputer;
        int minLocal;
    } cases[] = {{"ANNA", 1100, -32767}, {"BASIC", 32767, 900}, {"FRIEND", 32767, -32767}};
    for (const Case& c : cases) {
        options->setGameEngineInfoId('X', players[c.player]->getUniqueId());
        EXPECT_EQ(options->getMaxComputerRating('X'), c.maxComputer) << c.player;
        EXPECT_EQ(options->getMinLocalRating('X'), c.minLocal) << c.player;
    }
    // 32700 plus 200 would be 32900, so the limit has to stop at 32767.
    players["ANNA"]->setRating(32700);
    // The screen is closed and opened again because the copies with the ratings are taken on
    // opening.
    options->setVisible(false);
    open();
    EXPECT_EQ(options->getMaxComputerRating('X'), 32767);
}

TEST_F(OptionsTest, DoneAndCancelGiveTheRegionsBackThroughTheMainMenu)
{
    RefPtr<graphics::GraphicMainMenu> menu = graphics::GraphicMainMenu::getInstance();
    RefPtr<graphics::GraphicBoard> board = graphics::GraphicBoard::getInstance();
    RefPtr<graphics::GraphicExtensionMenu> panel = graphics::GraphicExtensionMenu::getInstance();
    // These three calls build the start layout, with the board and the panel on show, before the
    // options screen takes their place.
    menu->openMenu(0);
    menu->openMenu(14);
    menu->openMenu(10);
    ASSERT_TRUE(menu->openMenu(GraphicOptionsMenu::MENU_ID)) << "the main menu did not open the options screen";
    EXPECT_TRUE(options->isVisible());
    EXPECT_FALSE(board->isVisible());
    EXPECT_FALSE(panel->isVisible());
    EXPECT_EQ(menu->getMenuState(), 3);
    for (int button : {GraphicOptionsMenu::ITEM_DONE, GraphicOptionsMenu::ITEM_CANCEL}) {
        // The first round uses the screen opened above. Done has hidden it by the second round, so
        // it must be opened again for Cancel.
        if (!options->isVisible())
            menu->openMenu(GraphicOptionsMenu::MENU_ID);
        click(options.get(), button);
        EXPECT_FALSE(options->isVisible());
        EXPECT_TRUE(board->isVisible());
        EXPECT_TRUE(panel->isVisible());
        EXPECT_EQ(menu->getMenuState(), 0);
    }
}

} // namespace optionstest
