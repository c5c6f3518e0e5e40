/*
 * Checks the tab that shows and edits the player of X, from its name, description and faces to a
 * network player's address and server switch. choose() brings a player into the tab by way of the
 * picker, and input() reaches the text fields. A text counts once onEnter runs or the field is
 * left, while a button acts on its click; the tab's copy changes then, and the players entries
 * follow on Done. The last test reads the plug-in files and checks that their descriptions fit.
 */
#include "OptionsFixture.h"
#include "ReadFile.h"

#include "game/CommandProxyManaged.h"
#include "game/GameConfig.h"
#include "game/ResourceBundle.h"
#include "graphics/faces/Face.h"
#include "graphics/toolkit/GraphicMenuItemInput.h"
#include "graphics/toolkit/GraphicMenuItemRadioButton.h"
#include "graphics/toolkit/GraphicMenuItemText.h"
#include "ot/AutoLock.h"
#include "ot/StringUtils.h"

#include <filesystem>
#include <regex>

namespace optionstest {

using graphics::GraphicMenuItemInput;
using graphics::GraphicMenuItemText;
using P = GraphicOptionsMenuPlayer;

namespace {

std::string textOf(graphics::GraphicMenuItem* i)
{
    auto* t = dynamic_cast<GraphicMenuItemText*>(i);
    return t != nullptr ? t->getText() : "<none>";
}

} // namespace

class PlayerTabTest : public OptionsTest {
protected:
    // Makes the player the one of X through its picker, as a person does.
    void choose(const std::string& name)
    {
        // The picker shows one list at a time, so the button for the player's sort is clicked
        // before the row: 4 for people, 5 for network players, 6 for computer players.
        const int sort = players[name]->getSort();
        const int button = sort == game::LOCAL ? 4 : sort == game::INTERNET ? 5 : 6;
        click(picker('X'), button);
        clickRow(list('X', sort), name);
    }
    // The field is fetched on each call because choosing another player can rebuild the tab, and a
    // kept pointer would then be out of date.
    GraphicMenuItemInput* input(int id) { return itemAs<GraphicMenuItemInput>(tab('X'), id); }
};

TEST_F(PlayerTabTest, ItemsAndBackgroundFollowTheSortOfThePlayer)
{
    struct Case {
        const char* player;
        int texture;
        std::vector<int> ids;
        bool locked;
    } cases[] = {
        {"ANNA", 15, {P::ITEM_NAME, P::ITEM_DESCRIPTION, P::ITEM_NEXT_FACE, P::ITEM_PREVIOUS_FACE, P::ITEM_FACE_CAPTION,
                      P::ITEM_RATING, P::ITEM_FACE, P::ITEM_FACE_TEXT}, false},
        {"BASIC", 14, {P::ITEM_NAME, P::ITEM_DESCRIPTION, P::ITEM_RATING, P::ITEM_FACE, P::ITEM_FACE_TEXT}, true},
        {"FRIEND", 16, {P::ITEM_NAME, P::ITEM_SERVER_NAME, P::ITEM_ADDRESS, P::ITEM_RATING, P::ITEM_SERVER_SWITCH,
                        P::ITEM_OPPONENT, P::ITEM_FACE}, false},
    };
    open();
    for (const Case& c : cases) {
        SCOPED_TRACE(c.player);
        choose(c.player);
        EXPECT_EQ(tab('X')->getTextureIndex(), c.texture);
        // The vectors are compared element by element, so the order of the items counts as well as
        // their presence.
        EXPECT_EQ(itemIds(tab('X')), c.ids);
        EXPECT_EQ(input(P::ITEM_NAME)->getText(), c.player);
        EXPECT_EQ(input(P::ITEM_NAME)->isLocked(), c.locked);
        // An editable name field has variant 5 and a locked one variant 0.
        EXPECT_EQ(input(P::ITEM_NAME)->getVariant(), c.locked ? 0 : 5);
        EXPECT_EQ(input(P::ITEM_NAME)->getCaseMode(), 1);
        EXPECT_EQ(textOf(item(tab('X'), P::ITEM_RATING)), players[c.player]->getRatingAsString());
    }
    // What the network player shows: the address to call and the peer.
    EXPECT_EQ(input(P::ITEM_ADDRESS)->getText(), "EXAMPLE.ORG:9050");
    // Both the address and the server name are among the items; the server switch decides which of
    // them is visible.
    EXPECT_TRUE(input(P::ITEM_ADDRESS)->isVisible());
    EXPECT_FALSE(item(tab('X'), P::ITEM_SERVER_NAME)->isVisible());
    EXPECT_EQ(textOf(item(tab('X'), P::ITEM_OPPONENT)), "FAR AWAY");
}

TEST_F(PlayerTabTest, AComputerPlayerIsOnlyShown)
{
    open();
    choose("BASIC");
    const int before = queued();
    // The text is set and entered directly, past the locked field, to show that the tab itself
    // refuses the edit of a computer player.
    input(P::ITEM_NAME)->setText("MINE");
    tab('X')->onEnter(P::ITEM_NAME);
    EXPECT_EQ(queued(), before);
    EXPECT_EQ(options->getGameEngineInfoSortedByRating(2)->getName(), "BASIC");
    // A person's text would go on with a count such as ", 1/3"; here there are no faces to step
    // through.
    EXPECT_EQ(textOf(item(tab('X'), P::ITEM_FACE_TEXT)), "FACE0 / F0");
}

TEST_F(PlayerTabTest, TheServerSwitchChoosesWhichSideCalls)
{
    // Set before open(), since the tab's copy takes the value over at that point.
    players["FRIEND"]->setServer(TRUE);
    open();
    choose("FRIEND");
    EXPECT_EQ(tab('X')->getTextureIndex(), 17);
    EXPECT_TRUE(item(tab('X'), P::ITEM_SERVER_NAME)->isVisible());
    EXPECT_FALSE(item(tab('X'), P::ITEM_ADDRESS)->isVisible());
    EXPECT_EQ(textOf(item(tab('X'), P::ITEM_SERVER_NAME)),
              ot::StringUtils::toUpperCase(game::GameConfig::getLocalServerName()));
    EXPECT_TRUE(itemAs<graphics::GraphicMenuItemRadioButton>(tab('X'), P::ITEM_SERVER_SWITCH)->isOn());

    const int before = queued();
    click(tab('X'), P::ITEM_SERVER_SWITCH);
    EXPECT_EQ(tab('X')->getTextureIndex(), 16);
    EXPECT_TRUE(item(tab('X'), P::ITEM_ADDRESS)->isVisible());
    EXPECT_FALSE(item(tab('X'), P::ITEM_SERVER_NAME)->isVisible());
    // The tab changes at once, but the switch itself waits in the queue as one command.
    EXPECT_EQ(queued(), before + 1);
    EXPECT_TRUE(players["FRIEND"]->isServer()) << "the catalogue changes only on done";
    click(options.get(), GraphicOptionsMenu::ITEM_DONE);
    EXPECT_FALSE(players["FRIEND"]->isServer());
}

TEST_F(PlayerTabTest, TheAddressTakesTheDefaultPortAndKeepsTheOldOneOnBadInput)
{
    open();
    choose("FRIEND");
    // The cases build on each other. Without a typed port 9050 becomes 9010, which is not shown;
    // 80 is not accepted and leaves 9010 in place; 9999 is taken and shown.
    struct Case {
        const char* typed;
        const char* shown;
        int port;
    } cases[] = {{"other.net", "OTHER.NET", 9010}, {"other.net:80", "OTHER.NET", 9010},
                 {"third.net:9999", "THIRD.NET:9999", 9999}};
    RefPtr<GameEngineInfo> copy = tab('X')->getGameEngineInfo();
    for (const Case& c : cases) {
        input(P::ITEM_ADDRESS)->setText(c.typed);
        tab('X')->onEnter(P::ITEM_ADDRESS);
        EXPECT_EQ(copy->getPort(), c.port) << c.typed;
        EXPECT_EQ(input(P::ITEM_ADDRESS)->getText(), c.shown) << c.typed;
    }
    click(options.get(), GraphicOptionsMenu::ITEM_DONE);
    // Capitals are only for display: the stored address keeps the letters as they were typed.
    EXPECT_EQ(players["FRIEND"]->getServerURL(), "third.net:9999");
}

TEST_F(PlayerTabTest, ADuplicateNameIsRefusedWithAMessage)
{
    open();
    const int before = queued();
    // BASIC is a computer player, so the name is refused to a person even though the two are in
    // different lists.
    input(P::ITEM_NAME)->setText("BASIC");
    tab('X')->onEnter(P::ITEM_NAME);
    const std::string expected =
        format(game::ResourceBundle::getMessage("options.renameduplicatenameofengine"), std::string("BASIC"));
    std::vector<std::string> messages = posted();
    ASSERT_FALSE(messages.empty());
    EXPECT_NE(messages.back().find(expected), std::string::npos) << messages.back();
    EXPECT_EQ(input(P::ITEM_NAME)->getText(), "ANNA");
    EXPECT_EQ(tab('X')->getGameEngineInfo()->getName(), "ANNA");
    // One command is queued although the name was refused, so the count alone does not tell
    // whether a rename was taken.
    EXPECT_EQ(queued(), before + 1);
    // An empty name is not taken either.
    input(P::ITEM_NAME)->setText("   ");
    tab('X')->onEnter(P::ITEM_NAME);
    EXPECT_EQ(input(P::ITEM_NAME)->getText(), "ANNA");
}

TEST_F(PlayerTabTest, LeavingTheNameInputRenamesThePlayerAndItsRow)
{
    open();
    GraphicMenuItemInput* name = input(P::ITEM_NAME);
    // The offset of 5 puts the click inside the field and not on its edge.
    const int x = name->getPosX() + 5, y = name->getPosY() + 5;
    guitest::click(x, y);
    ASSERT_TRUE(name->isEditing());
    EXPECT_TRUE(options->isActive());
    // Four backspaces remove the four letters of ANNA. The small letters typed next come out as
    // NINA, since the field turns them into capitals.
    for (int i = 0; i < 4; ++i)
        guitest::key(SDLK_BACKSPACE);
    guitest::text("nina");
    // Enter in the description input also takes the name.
    input(P::ITEM_DESCRIPTION)->setText("QUICK");
    // A click outside the field ends the edit, and the name and the description set above are both
    // taken.
    guitest::click(300, 120);
    EXPECT_FALSE(name->isEditing());
    EXPECT_TRUE(options->isActive());
    EXPECT_EQ(tab('X')->getGameEngineInfo()->getName(), "NINA");
    EXPECT_EQ(tab('X')->getGameEngineInfo()->getDescription(), "QUICK");
    // The row keeps its place at the top; only its text changes.
    EXPECT_EQ(rowTexts(list('X', game::LOCAL)), (std::vector<std::string>{"NINA", "BERT"}));
    click(options.get(), GraphicOptionsMenu::ITEM_DONE);
    // The key in players stays "ANNA"; it is the object behind it that gets the new name.
    EXPECT_EQ(players["ANNA"]->getName(), "NINA");
    EXPECT_EQ(players["ANNA"]->getDescription(), "QUICK");
}

TEST_F(PlayerTabTest, EscapeGivesTheEditUp)
{
    open();
    GraphicMenuItemInput* name = input(P::ITEM_NAME);
    guitest::click(name->getPosX() + 5, name->getPosY() + 5);
    guitest::text("X");
    // Makes sure the typing arrived, or the old name after Escape would prove nothing.
    ASSERT_EQ(name->getText(), "ANNAX");
    const int before = queued();
    guitest::key(SDLK_ESCAPE);
    EXPECT_FALSE(name->isEditing());
    EXPECT_EQ(name->getText(), "ANNA");
    EXPECT_EQ(tab('X')->getGameEngineInfo()->getName(), "ANNA");
    EXPECT_EQ(queued(), before);
}

TEST_F(PlayerTabTest, FaceButtonsStepRoundTheFacesInBothDirections)
{
    open();
    // One step back from face 0 goes round to the last of the three, index 2. The text counts from
    // one and so says 3/3.
    click(tab('X'), P::ITEM_PREVIOUS_FACE);
    EXPECT_EQ(tab('X')->getFaceIndex(), 2);
    EXPECT_EQ(textOf(item(tab('X'), P::ITEM_FACE_TEXT)), "FACE2 / F2, 3/3");
    click(tab('X'), P::ITEM_NEXT_FACE);
    EXPECT_EQ(textOf(item(tab('X'), P::ITEM_FACE_TEXT)), "FACE0 / F0, 1/3");
    click(tab('X'), P::ITEM_NEXT_FACE);
    EXPECT_EQ(tab('X')->getGameEngineInfo()->getFace()->getName(), "F1");
    EXPECT_EQ(players["ANNA"]->getFace()->getName(), "F0");
    click(options.get(), GraphicOptionsMenu::ITEM_DONE);
    EXPECT_EQ(players["ANNA"]->getFace()->getName(), "F1");

    // Any index is brought into 0 to 2: -4 plus 6 is 2, and 7 less 6 is 1. The % operator alone
    // would not do, because -4 % 3 is -1 in C++.
    struct Case {
        int in, out;
    } wraps[] = {{-1, 2}, {-3, 0}, {-4, 2}, {3, 0}, {7, 1}};
    for (const Case& c : wraps) {
        tab('X')->setFaceIndex(c.in);
        EXPECT_EQ(tab('X')->getFaceIndex(), c.out) << c.in;
    }
}

TEST_F(PlayerTabTest, WithoutFacesTheFaceButtonsAreDisabledAndDoNothing)
{
    {
        // The face list is shared, so it is cleared under its lock. The inner block lets the lock
        // go before the screen opens.
        ot::AutoLock lock(game::GameConfig::getSync());
        game::GameConfig::getFaces().clear();
    }
    open();
    EXPECT_EQ(item(tab('X'), P::ITEM_NEXT_FACE)->getState(), graphics::ITEM_STATE_DISABLED);
    const int before = queued();
    click(tab('X'), P::ITEM_NEXT_FACE);
    click(tab('X'), P::ITEM_PREVIOUS_FACE);
    EXPECT_EQ(queued(), before);
    // With an empty list there is no count to go round by, so the index has to stay at 0.
    EXPECT_EQ(tab('X')->getFaceIndex(), 0);
}

TEST_F(PlayerTabTest, PluginDescriptionsFitTheirField)
{
    // The plug-ins the game folder ships: a description wider than its field
    // would be drawn over the panel's frame.
    std::vector<std::string> files;
    for (const auto& dir : std::filesystem::directory_iterator(std::string(VORLANE_GAME_DIR) + "/plugins"))
        files.push_back("plugins/" + dir.path().filename().string() + "/engines.xml");
    // [^>]* keeps the search inside one engine tag, and the group holds the text between the
    // quotes. An empty description matches too.
    const std::regex description("<engine\\b[^>]*\\bdescription=\"([^\"]*)\"");
    int n = 0;
    for (const std::string& file : files) {
        const std::string text = readFile(std::string(VORLANE_GAME_DIR) + "/" + file);
        ASSERT_FALSE(text.empty()) << file;
        for (std::sregex_iterator m(text.begin(), text.end(), description), end; m != end; ++m) {
            // The counter runs on across all files, so no two added players share a name.
            const std::string name = "SHIPPED " + std::to_string(n++);
            addPlayer(game::COMPUTER, game::ENGINE_TYPE_BASIC_LEVEL1, name, 800)->setDescription((*m)[1].str());
            // The test's own reference is dropped before the instance is released, so that
            // getInstance builds a new screen that knows the player just added.
            options = nullptr;
            GraphicOptionsMenu::releaseInstance();
            options = GraphicOptionsMenu::getInstance();
            open();
            choose(name);
            GraphicMenuItemInput* field = input(P::ITEM_DESCRIPTION);
            ASSERT_NE(field, nullptr);
            // A text too wide for the field would start to the left of it, so comparing the two
            // left edges is enough.
            EXPECT_GE(field->getTextX(), field->getPosX()) << file << ": " << field->getText();
        }
    }
    // Without a minimum the test would pass even if the pattern found no description at all.
    EXPECT_GE(n, 2);
}

} // namespace optionstest
