/*
 * Clicks through the picker next to a player tab, with its lists of people, network players and
 * computer players. Creating, deleting and choosing change the open screen and its queue first, so
 * the tests read rowTexts(), chosenX() and queued() while it is open and game::GameConfig after
 * Done or Cancel. The list on show and the player chosen for the side are separate: changing the
 * list leaves the player alone until a row is clicked or a player is created.
 */
#include "OptionsFixture.h"

#include "game/CommandProxyManaged.h"
#include "game/GameConfig.h"
#include "graphics/faces/AnimationInfo.h"
#include "graphics/faces/Face.h"
#include "graphics/screens/GraphicMenuItemButtonEngine.h"
#include "vorlane.h"

namespace optionstest {

using M = GraphicSelectorEnginesMenu;

class PlayerPickerTest : public OptionsTest {
protected:
    std::vector<int> pickerIds() { return itemIds(picker('X')); }
    // Looks the row up by name on each call, because creating and deleting move the row numbers.
    // The result is null if the row is of another class.
    graphics::GraphicMenuItemButtonEngine* row(GraphicSelectorEngines* l, const std::string& name)
    {
        return dynamic_cast<graphics::GraphicMenuItemButtonEngine*>(l->getSelectorMenuInfo()->getMenuItem(rowOf(l, name)));
    }
    // An empty string stands for a side without a player, so the null reference is not followed.
    std::string chosenX() { return tab('X')->getGameEngineInfo().isNull() ? "" : tab('X')->getGameEngineInfo()->getName(); }
};

TEST_F(PlayerPickerTest, CreatedPeopleAreNamedEmptyThenNumberedAndChosenAtOnce)
{
    open();
    // The first click takes the name EMPTY; the second finds it in use and goes on to EMPTY2, so
    // there is no EMPTY1.
    click(picker('X'), M::ITEM_CREATE);
    click(picker('X'), M::ITEM_CREATE);
    EXPECT_EQ(rowTexts(list('X', game::LOCAL)), (std::vector<std::string>{"ANNA", "BERT", "EMPTY", "EMPTY2"}));
    EXPECT_EQ(chosenX(), "EMPTY2");
    EXPECT_TRUE(list('X', game::LOCAL)->getSelectorMenuInfo()->getMenuItem(rowOf(list('X', game::LOCAL), "EMPTY2"))->isChecked());
    RefPtr<GameEngineInfo> created = options->getGameEngineInfoByName("EMPTY2");
    ASSERT_FALSE(created.isNull());
    EXPECT_EQ(created->getFace().get(), game::GameConfig::getFace(0).get());
    EXPECT_EQ(created->getType(), game::ENGINE_TYPE_PLAYER);
    // The catalogue still counts the five players of the fixture: the two new ones are known only
    // to the open screen.
    EXPECT_EQ(game::GameConfig::getNumberOfGameEngineInfos(), 5);

    click(options.get(), GraphicOptionsMenu::ITEM_CANCEL);
    EXPECT_EQ(game::GameConfig::getNumberOfGameEngineInfos(), 5);
    open();
    click(picker('X'), M::ITEM_CREATE);
    // Cancel dropped both created players, so the plain name is free again.
    EXPECT_EQ(chosenX(), "EMPTY");
    click(options.get(), GraphicOptionsMenu::ITEM_DONE);
    EXPECT_FALSE(game::GameConfig::getGameEngineInfoByName("EMPTY").isNull());
    EXPECT_EQ(game::GameConfig::getStartGameEngineInfo('X')->getName(), "EMPTY");
}

TEST_F(PlayerPickerTest, ACreatedNetworkPlayerWaitsDisconnectedOnThisComputer)
{
    open();
    // The list on show decides the sort of the player that Create makes, so it is switched first.
    click(picker('X'), M::ITEM_INTERNET);
    click(picker('X'), M::ITEM_CREATE);
    RefPtr<GameEngineInfo> created = tab('X')->getGameEngineInfo();
    ASSERT_FALSE(created.isNull());
    EXPECT_EQ(created->getName(), "EMPTY");
    EXPECT_EQ(created->getSort(), game::INTERNET);
    EXPECT_EQ(created->getType(), game::ENGINE_TYPE_REMOTE);
    EXPECT_EQ(created->getRating(), 800);
    EXPECT_EQ(created->getAddress(), "LOCALHOST");
    EXPECT_EQ(created->getFace()->getName(), "EMPTY");
    EXPECT_EQ(created->getFace()->getAnimationInfo(graphics::FACE_LOSE)->getFileName(), "gfx/engines/disconnected.flc");
    EXPECT_EQ(created->getFace()->getAnimationInfo(graphics::FACE_MOUSEOVER)->getFileName(),
              "gfx/engines/disconnected2.flc");
    // 16 is the background of a network player that calls an address; one served on this computer
    // has 17.
    EXPECT_EQ(tab('X')->getTextureIndex(), 16);
}

TEST_F(PlayerPickerTest, WhenEveryCandidateNameIsTakenNothingIsCreated)
{
    addPlayer(game::LOCAL, game::ENGINE_TYPE_PLAYER, "EMPTY", 800);
    // Together with EMPTY this takes EMPTY2 to EMPTY99. They are computer players on purpose: a
    // name counts as taken whatever the sort of the player that has it.
    for (int i = 2; i < 100; ++i)
        addPlayer(game::COMPUTER, game::ENGINE_TYPE_BASIC_LEVEL1, "EMPTY" + std::to_string(i), 800);
    open();
    const int before = queued();
    const size_t messages = posted().size();
    click(picker('X'), M::ITEM_CREATE);
    EXPECT_EQ(queued(), before);
    // Exactly one message is expected, and it names the last candidate tried. The ASSERT also
    // makes sure there is an element for back() to return.
    ASSERT_EQ(posted().size(), messages + 1);
    EXPECT_NE(posted().back().find("EMPTY99"), std::string::npos) << posted().back();
    EXPECT_EQ(chosenX(), "ANNA");
}

TEST_F(PlayerPickerTest, ComputerEnginesHaveTheHomePageButtonInPlaceOfCreateAndDelete)
{
    open();
    // 4, 5 and 6 are the buttons for the sorts, 7 and 8 create and delete, and 9 opens the home
    // page.
    EXPECT_EQ(pickerIds(), (std::vector<int>{4, 5, 6, 7, 8}));
    click(picker('X'), M::ITEM_COMPUTER);
    EXPECT_EQ(pickerIds(), (std::vector<int>{4, 5, 6, 9}));
    EXPECT_TRUE(list('X', game::COMPUTER)->isVisible());
    EXPECT_FALSE(list('X', game::LOCAL)->isVisible());
    EXPECT_TRUE(item(picker('X'), M::ITEM_COMPUTER)->isChecked());
    EXPECT_FALSE(item(picker('X'), M::ITEM_LOCAL)->isChecked());
    // Choosing a sort does not change the side's player.
    EXPECT_EQ(chosenX(), "ANNA");

    guitest::LogCapture log("graphic.GraphicSelectorEnginesMenu");
    // Opening the page in fullscreen mode must first ask for the switch to a window, which arrives
    // as a user event.
    game::GameConfig::setFullscreen(TRUE);
    // User events left from earlier steps are removed, so the one fetched below comes from this
    // click.
    SDL_FlushEvents(SDL_USEREVENT, SDL_USEREVENT);
    click(picker('X'), M::ITEM_HOME_PAGE);
    game::GameConfig::setFullscreen(FALSE);
    SDL_Event e;
    ASSERT_EQ(SDL_PeepEvents(&e, 1, SDL_GETEVENT, SDL_USEREVENT, SDL_USEREVENT), 1);
    EXPECT_EQ(e.user.code, UM_TOGGLE_FULLSCREEN);
    EXPECT_TRUE(log.contains("opening home vorlane page"));
    // Computer players cannot be deleted.
    const int before = queued();
    // The delete button is not among the items now, so its handler is called directly.
    picker('X')->onClick(M::ITEM_DELETE);
    EXPECT_EQ(queued(), before);
}

TEST_F(PlayerPickerTest, DeletingChoosesTheNeighbourAndTheLastOneLeavesTheSideWithoutPlayer)
{
    open();
    // Makes EMPTY, EMPTY2 and EMPTY3. Starting from the middle one then gives both cases: a row
    // after the deleted one, and none.
    for (int i = 0; i < 3; ++i)
        click(picker('X'), M::ITEM_CREATE);
    GraphicSelectorEngines* people = list('X', game::LOCAL);
    clickRow(people, "EMPTY2");
    click(picker('X'), M::ITEM_DELETE);
    EXPECT_EQ(chosenX(), "EMPTY3") << "the row made after it";
    click(picker('X'), M::ITEM_DELETE);
    EXPECT_EQ(chosenX(), "EMPTY") << "no row after it: the one before";
    EXPECT_EQ(rowTexts(people), (std::vector<std::string>{"ANNA", "BERT", "EMPTY"}));
    // Each row is clicked before it is deleted, so this loop does not depend on which neighbour
    // gets chosen. Deleting BERT empties the list.
    for (const char* name : {"EMPTY", "ANNA", "BERT"}) {
        clickRow(people, name);
        click(picker('X'), M::ITEM_DELETE);
    }
    EXPECT_TRUE(rowTexts(people).empty());
    EXPECT_TRUE(itemIds(tab('X')).empty());
    EXPECT_TRUE(options->getGameEngineInfoByName("ANNA").isNull());
    // Nothing is checked: delete does nothing more.
    const int before = queued();
    click(picker('X'), M::ITEM_DELETE);
    EXPECT_EQ(queued(), before);

    click(options.get(), GraphicOptionsMenu::ITEM_DONE);
    EXPECT_TRUE(game::GameConfig::getGameEngineInfoByName("ANNA").isNull());
    EXPECT_TRUE(game::GameConfig::getGameEngineInfoByName("BERT").isNull());
    // The side whose player went gets a player that exists.
    RefPtr<GameEngineInfo> x = game::GameConfig::getStartGameEngineInfo('X');
    ASSERT_FALSE(x.isNull());
    // The replacement must also differ from the player of O, or both sides would start with the
    // same one.
    EXPECT_NE(x->getUniqueId(), game::GameConfig::getStartGameEngineInfoId('O'));
}

TEST_F(PlayerPickerTest, DeleteThenCancelKeepsThePlayer)
{
    open();
    // No row is clicked first: ANNA is the start player of X, so her row is checked on opening.
    click(picker('X'), M::ITEM_DELETE);
    EXPECT_EQ(chosenX(), "BERT");
    click(options.get(), GraphicOptionsMenu::ITEM_CANCEL);
    EXPECT_FALSE(game::GameConfig::getGameEngineInfoByName("ANNA").isNull());
    EXPECT_EQ(game::GameConfig::getStartGameEngineInfo('X')->getName(), "ANNA");
}

// The limits themselves are still allowed: BASIC with 1100 stays open to a person of 900, and ANNA
// with 900 to a computer of 1100. Only ratings beyond them are locked.
TEST_F(PlayerPickerTest, RowsOutOfReachOfTheOpponentAreLockedButStillChosen)
{
    struct Case {
        const char* opponentOfO;  // the player of X
        int sort;                 // the list of O looked at
        std::vector<std::string> locked;
    } cases[] = {
        {"ANNA", game::COMPUTER, {"PATTERN"}},  // a person of 900: computers above 1100
        {"BASIC", game::LOCAL, {"BERT"}},       // a computer of 1100: people below 900
        {"FRIEND", game::COMPUTER, {}},
        {"FRIEND", game::LOCAL, {}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(std::string(c.opponentOfO) + " " + std::to_string(c.sort));
        // The opponent is set before opening, because the screen takes its players from the
        // configuration at that point.
        game::GameConfig::setStartGameEngineInfoId('X', players[c.opponentOfO]->getUniqueId());
        open();
        click(options.get(), GraphicOptionsMenu::ITEM_PLAYER_O);
        click(picker('O'), c.sort == game::LOCAL ? M::ITEM_LOCAL : M::ITEM_COMPUTER);
        GraphicSelectorEngines* l = list('O', c.sort);
        std::vector<std::string> locked;
        for (const std::string& name : rowTexts(l))
            if (row(l, name)->getState() == graphics::ITEM_STATE_DISABLED)
                locked.push_back(name);
        // Comparing the whole list also shows that no other row is locked.
        EXPECT_EQ(locked, c.locked);
        if (!c.locked.empty()) {
            // The disabled state is only a mark: a click still chooses the player, and the row
            // then changes to pressed.
            clickRow(l, c.locked.front());
            EXPECT_EQ(options->getGameEngineInfoBySquare('O')->getName(), c.locked.front());
            EXPECT_EQ(row(l, c.locked.front())->getState(), graphics::ITEM_STATE_PRESSED);
        }
        // Cancel drops the choice made for O, so the next case starts from the stored player
        // again.
        click(options.get(), GraphicOptionsMenu::ITEM_CANCEL);
    }
}

TEST_F(PlayerPickerTest, ClickingTheCheckedRowQueuesTheChoiceAgainWithoutRebuildingTheTab)
{
    open();
    // The pointer is kept for comparison: the same item after the click means the tab was not
    // built anew.
    graphics::GraphicMenuItem* name = item(tab('X'), GraphicOptionsMenuPlayer::ITEM_NAME);
    const int before = queued();
    clickRow(list('X', game::LOCAL), "ANNA");
    EXPECT_EQ(queued(), before + 1);
    EXPECT_EQ(item(tab('X'), GraphicOptionsMenuPlayer::ITEM_NAME), name);
    clickRow(list('X', game::LOCAL), "BERT");
    EXPECT_EQ(chosenX(), "BERT");
    EXPECT_EQ(options->getGameEngineInfoId('X'), players["BERT"]->getUniqueId());
}

} // namespace optionstest
