/*
 * Drives the play screens without a window and checks what they show after clicks, game states and
 * engine changes. The fixture builds the main menu, board, status panel and message strip on an
 * SDL event queue and a blit recorder, and tears them down after the test. Tests act through menu
 * clicks, direct panel updates or a referee that is installed but not started, whose pending
 * commands they run by hand with executeCommands. No frame loop runs, so a test calls update or
 * draw itself wherever the screens need a frame to catch up. Results are read from visibility,
 * region numbers, menu items, posted events and strip texts.
 */
#include "engines/AbstractEngine.h"
#include "engines/RemoteEngine.h"
#include "game/Game.h"
#include "game/GameEngineInfo.h"
#include "game/GameInfo.h"
#include "game/Referee.h"
#include "game/ResourceBundle.h"
#include "gfx.h"
#include "graphics/anim/Animation.h"
#include "graphics/board/GraphicBoard.h"
#include "graphics/faces/AnimationInfo.h"
#include "graphics/faces/Face.h"
#include "graphics/screens/GraphicExtensionMenu.h"
#include "graphics/screens/GraphicHallOfFame.h"
#include "graphics/screens/GraphicInfoMenu.h"
#include "graphics/screens/GraphicMainMenu.h"
#include "graphics/screens/GraphicMenuItemGameStatus.h"
#include "graphics/screens/GraphicOptionsMenu.h"
#include "graphics/screens/GraphicSelectorMoves.h"
#include "graphics/screens/GraphicSelectorReplayMenu.h"
#include "graphics/screens/GraphicSelectorSavesMenu.h"
#include "graphics/screens/GraphicSelectorSetupFSRes.h"
#include "graphics/screens/GraphicSetupMenu.h"
#include "graphics/screens/GraphicSetupMenuSub.h"
#include "graphics/toolkit/GraphicMenuInfo.h"
#include "graphics/toolkit/GraphicMenuItem.h"
#include "graphics/toolkit/GraphicMenuItemAnimation.h"
#include "graphics/toolkit/GraphicSysCom.h"
#include "graphics/toolkit/GraphicSysComMessage.h"
#include "ot/io/File.h"
#include "vorlane.h"
#include "win32/win32.h"

#include "../screens/ScreensSupport.h"
#include "IdleEngine.h"
#include "LogCapture.h"
#include "WaitFor.h"

#include <gtest/gtest.h>

#include <atomic>
#include <filesystem>
#include <fstream>
#include <functional>
#include <string>
#include <vector>

using graphics::GraphicMainMenu;

namespace {

// The main menu, the status panel and the message strip, headless: blits go
// to a recorder, user events to SDL's queue.
class ScreensTest : public ::testing::Test {
protected:
    // The order matters. The recorder is in place before any screen exists, and the regions are
    // reset before the main menu is fetched, so no layout carries over from an earlier test. A
    // failing SDL_Init ends the set-up here and the test body is skipped, but TearDown still runs.
    void SetUp() override
    {
        ASSERT_EQ(SDL_Init(SDL_INIT_EVENTS), 0);
        gfx::setBltRecorder(&blits);
        applicationResourceBundle = new game::ResourceBundle();
        GraphicMainMenu::resetRegions();
        menu = GraphicMainMenu::getInstance();
        board = graphics::GraphicBoard::getInstance();
        panel = graphics::GraphicExtensionMenu::getInstance();
        strip = graphics::GraphicSysCom::getInstance();
        // Empties the queue last, so that userEvents later returns just what the test itself
        // caused and nothing that was pushed while the screens were built.
        SDL_FlushEvents(SDL_FIRSTEVENT, SDL_LASTEVENT);
    }
    // The referee goes first, while the screens still exist. The fixture's own references are
    // dropped before releaseScreens, since a RefPtr held here would keep its screen alive past the
    // release. The recorder is unhooked before the fixture ends because it points to the member
    // blits.
    void TearDown() override
    {
        game::Referee::releaseInstance();
        menu = nullptr;
        board = nullptr;
        panel = nullptr;
        strip = nullptr;
        graphics::releaseScreens(graphics::ReleasePhase::WITH_SCREENS);
        graphics::releaseScreens(graphics::ReleasePhase::LAST);
        applicationResourceBundle = nullptr;
        gfx::setBltRecorder(nullptr);
        SDL_Quit();
    }

    // A referee (not started) of a game of the given type and status.
    ot::RefPtr<game::Game> useGame(int type, int status)
    {
        // The first engine plays X and the second O. The status is forced before the referee is
        // built around the game, and setInstance makes that referee the current one, so a second
        // call within one test replaces the game of the first.
        ot::RefPtr<game::Game> g = new game::Game(
            new IdleEngine(), new game::GameEngineInfo(40, 1, "A", "", ot::RefPtr<graphics::Face>()), new IdleEngine(),
            new game::GameEngineInfo(41, 1, "B", "", ot::RefPtr<graphics::Face>()));
        g->setGameInfo(new game::GameInfo(type, "T", "", -1, "", false));
        g->forceStatus(status);
        game::Referee::setInstance(new game::Referee(g));
        return g;
    }

    graphics::GraphicMenuItem* item(int id) { return menu->getMenuInfo()->getMenuItem(id); }

    // Drains the queue of user events in the order they were pushed and leaves other event types
    // in it. Code and data1 are folded into one number: code 12 with data1 0 gives 120, and with
    // data1 -1 it gives 119. This tells events apart only while data1 stays a small number.
    std::vector<int> userEvents()
    {
        std::vector<int> codes;
        SDL_Event e;
        while (SDL_PeepEvents(&e, 1, SDL_GETEVENT, SDL_USEREVENT, SDL_USEREVENT) == 1)
            codes.push_back(e.user.code * 10 + static_cast<int>(reinterpret_cast<intptr_t>(e.user.data1)));
        return codes;
    }

    // The recorder writes through this vector's address from SetUp until TearDown, so it has to
    // stay a member and must not be replaced by a local.
    std::vector<gfx::BltRecord> blits;
    ot::RefPtr<GraphicMainMenu> menu;
    ot::RefPtr<graphics::GraphicBoard> board;
    ot::RefPtr<graphics::GraphicExtensionMenu> panel;
    ot::RefPtr<graphics::GraphicSysCom> strip;
};

TEST_F(ScreensTest, StartLayoutShowsMenuBoardAndPanelInTheirRegions)
{
    // The options screen has to exist before openMenu(1) can succeed: for a screen without an
    // instance openMenu returns 0 and changes nothing, as
    // AScreenThatWasNeverBuiltIsNeitherOpenedNorBuilt checks.
    screenstest::buildAllScreens();
    GraphicMainMenu::showStartMenus();
    EXPECT_TRUE(menu->isVisible());
    EXPECT_TRUE(board->isVisible());
    EXPECT_TRUE(panel->isVisible());
    EXPECT_TRUE(strip->isVisible());
    // Region 0 holds the main menu, region 1 the centre and region 2 the right column. The numbers
    // compared with are menu ids: 0 for the main menu, 14 for the board and 10 for the status
    // panel.
    EXPECT_EQ(GraphicMainMenu::getCurrentRegionMenu(0), 0);
    EXPECT_EQ(GraphicMainMenu::getCurrentRegionMenu(1), 14);
    EXPECT_EQ(GraphicMainMenu::getCurrentRegionMenu(2), 10);
    // Options cover the centre and the right column; closing them brings the
    // board and the status panel back and the main menu takes input again.
    EXPECT_EQ(menu->openMenu(1), 1);
    EXPECT_FALSE(board->isVisible());
    EXPECT_FALSE(panel->isVisible());
    EXPECT_EQ(menu->getMenuState(), 3);
    EXPECT_EQ(menu->closeMenu(1), 1);
    EXPECT_TRUE(board->isVisible());
    EXPECT_TRUE(panel->isVisible());
    EXPECT_EQ(menu->getMenuState(), 0);
    EXPECT_EQ(GraphicMainMenu::getCurrentRegionMenu(1), 14);
    EXPECT_EQ(GraphicMainMenu::getCurrentRegionMenu(2), 10);
    // The status button while the panel is visible changes nothing.
    menu->onClick(7);
    EXPECT_TRUE(panel->isVisible());
}

// Button ids and menu ids are two separate numberings. Button 9 opens menu 6, button 10 opens menu
// 8, and button 7 brings back menu 10, so onClick takes the first kind while openMenu, closeMenu
// and getCurrentRegionMenu use the second.
TEST_F(ScreensTest, ScreenButtonsOpenTheirScreensAndClosingBringsTheLayoutBack)
{
    screenstest::buildAllScreens();
    GraphicMainMenu::showStartMenus();
    // The move history replaces the status panel in the right column.
    menu->onClick(9);
    auto moves = graphics::GraphicSelectorMoves::getInstance();
    EXPECT_TRUE(moves->isVisible());
    EXPECT_FALSE(panel->isVisible());
    EXPECT_EQ(GraphicMainMenu::getCurrentRegionMenu(2), 6);
    // The load screen covers centre and right and freezes the main menu.
    menu->onClick(10);
    // The saves selector has two instances, chosen by the flag: true is the load screen with menu
    // id 8, false the one with menu id 9.
    auto load = graphics::GraphicSelectorSavesMenu::getInstance(true);
    EXPECT_TRUE(load->isVisible());
    EXPECT_FALSE(board->isVisible());
    EXPECT_EQ(menu->getMenuState(), 3);
    // Closing it brings back what it covered: the board and the history.
    EXPECT_EQ(menu->closeMenu(8), 1);
    EXPECT_TRUE(board->isVisible());
    EXPECT_TRUE(moves->isVisible());
    EXPECT_EQ(menu->getMenuState(), 0);
    menu->onClick(7);
    EXPECT_TRUE(panel->isVisible());
    EXPECT_FALSE(moves->isVisible());
    // After the round trip through both screens no button may be left disabled by the time the
    // main menu was frozen.
    for (int id : {1, 7, 9, 10, 11, 4, 15, 16, 18})
        EXPECT_TRUE(item(id)->isEnabled()) << id;
}

TEST_F(ScreensTest, TheRefereesCommandsBuildNoStatusPanel)
{
    // The fixture's reference must go before releaseInstance, or the old panel would live on. The
    // final check asks getExistingInstance because getInstance would build the very panel whose
    // absence is tested.
    panel = nullptr;
    graphics::GraphicExtensionMenu::releaseInstance();
    useGame(0, game::GAME_STATUS_DRAW);
    game::Referee::getInstance()->executeCommands();
    EXPECT_FALSE(graphics::GraphicExtensionMenu::getExistingInstance().get());
}

TEST_F(ScreensTest, AScreenThatWasNeverBuiltIsNeitherOpenedNorBuilt)
{
    GraphicMainMenu::showStartMenus();
    // Pairs each menu id with a check that looks for the instance without creating it. SetUp
    // builds none of these screens, so an instance found after the open and close calls could only
    // have been built by them.
    const std::pair<int, std::function<bool()>> screens[] = {
        {1, [] { return graphics::GraphicOptionsMenu::getExistingInstance().get() != nullptr; }},
        {3, [] { return graphics::GraphicSetupMenu::getExistingInstance().get() != nullptr; }},
        {6, [] { return graphics::GraphicSelectorMoves::getExistingInstance().get() != nullptr; }},
        {8, [] { return graphics::GraphicSelectorSavesMenu::getExistingInstance(true).get() != nullptr; }},
        {9, [] { return graphics::GraphicSelectorSavesMenu::getExistingInstance(false).get() != nullptr; }},
        {13, [] { return graphics::GraphicHallOfFame::getExistingInstance().get() != nullptr; }},
        {16, [] { return graphics::GraphicInfoMenu::getExistingInstance().get() != nullptr; }},
        {20, [] { return graphics::GraphicSelectorReplayMenu::getExistingInstance().get() != nullptr; }},
    };
    for (const auto& [id, exists] : screens) {
        EXPECT_EQ(menu->openMenu(id), 0) << id;
        EXPECT_EQ(menu->closeMenu(id), 0) << id;
        EXPECT_FALSE(exists()) << id;
        EXPECT_EQ(GraphicMainMenu::getCurrentRegionMenu(1), 14) << id;
        EXPECT_EQ(GraphicMainMenu::getCurrentRegionMenu(2), 10) << id;
        EXPECT_TRUE(board->isVisible()) << id;
    }
}

// One row of the pause test: a forced game status and whether the pause button (item 12) and the
// continue button (item 13) must then be enabled.
struct StatusLook {
    int status;
    bool pauseEnabled;
    bool continueEnabled;
};

// Found by the test framework through the argument's type; without it a failing row would be
// printed as raw bytes.
void PrintTo(const StatusLook& s, std::ostream* os)
{
    *os << "status " << s.status;
}

class PauseButtonsTest : public ScreensTest, public ::testing::WithParamInterface<StatusLook> {};

TEST_P(PauseButtonsTest, FollowTheGameStatus)
{
    const StatusLook& c = GetParam();
    GraphicMainMenu::showStartMenus();
    useGame(0, c.status);
    // The button states are recomputed from the current referee's game on this call, so it has to
    // come after useGame.
    menu->checkMainMenuItemStates();
    EXPECT_EQ(item(12)->isEnabled(), c.pauseEnabled);
    EXPECT_EQ(item(13)->isEnabled(), c.continueEnabled);
    // A click on a disabled button does nothing.
    menu->onClick(12);
    // Only the running row has an enabled pause button, so only there does the click pause the
    // referee. In the row with GAME_STATUS_PAUSED the expected value is still false: the status
    // was forced on the game alone, and the ignored click leaves the referee's own flag unset.
    EXPECT_EQ(game::Referee::getInstance()->isPaused(), c.pauseEnabled);
}

INSTANTIATE_TEST_SUITE_P(Statuses, PauseButtonsTest,
                         ::testing::Values(StatusLook{game::GAME_STATUS_RUNNING, true, false},
                                           StatusLook{game::GAME_STATUS_PAUSED, false, true},
                                           StatusLook{game::GAME_STATUS_FINISHED, false, false},
                                           StatusLook{game::GAME_STATUS_CANCELLED, false, false},
                                           StatusLook{game::GAME_STATUS_STOPPED, false, false}),
                         [](const ::testing::TestParamInfo<StatusLook>& i) {
                             // Test names must be unique and may hold only letters, digits and
                             // underscores, so the name is built from the status number.
                             return "status" + std::to_string(i.param.status);
                         });

TEST_F(ScreensTest, BackIsAllowedOnlyInTrainingOrWithoutAGame)
{
    EXPECT_TRUE(menu->isMoveBackAllowed());
    // Game type 0 forbids taking a move back and type 1, the training game, allows it. The second
    // useGame replaces the first referee, so each check sees its own game.
    useGame(0, game::GAME_STATUS_RUNNING);
    EXPECT_FALSE(menu->isMoveBackAllowed());
    useGame(1, game::GAME_STATUS_RUNNING);
    EXPECT_TRUE(menu->isMoveBackAllowed());
}

TEST_F(ScreensTest, NewGameAndQuitPostTheirUserEvents)
{
    menu->onClick(1);
    menu->onClick(18);
    // The new game event carries data1 0 and the outro event data1 -1, hence the subtraction in
    // the encoded value. The vector comparison also fixes the order of the clicks and rules out
    // extra events.
    EXPECT_EQ(userEvents(), (std::vector<int>{UM_NEW_GAME * 10 + 0, UM_OUTRO * 10 - 1}));
}

TEST_F(ScreensTest, PauseOverlayTakesThePlaceOfTheFace)
{
    ot::RefPtr<game::GameEngineInfo> info = new game::GameEngineInfo(0, 0, "LOCAL", "", ot::RefPtr<graphics::Face>());
    // The engine change gives side X its face, which the overlay can then hide. Without this step
    // there would be no face item to look at, and the assertion below would stop the test.
    panel->updateOnEngineChange(info, 'X');
    ASSERT_NE(panel->getFaceItem('X'), nullptr);
    panel->updateOnPauseChange('X', true);
    EXPECT_FALSE(panel->getFaceItem('X')->isVisible());
    EXPECT_NE(panel->getMenuInfo()->getMenuItem(3), nullptr);
    // A result removes the pause overlays and brings the face back.
    panel->updateOnGameWinLoseChange('X', 1, false);
    EXPECT_EQ(panel->getMenuInfo()->getMenuItem(3), nullptr);
    EXPECT_TRUE(panel->getFaceItem('X')->isVisible());
}

// The picture file an animation item of the panel shows, or "" without one.
std::string pictureOf(graphics::GraphicMenuItem* item)
{
    // A cast of a null pointer gives null, so callers may pass the result of getMenuItem
    // unchecked. A missing item then shows up as a failed comparison with the empty string and not
    // as a crash.
    auto* animated = dynamic_cast<graphics::GraphicMenuItemAnimation*>(item);
    if (!animated || !animated->getAnimation() || !animated->getAnimation()->getAnimationInfo())
        return "";
    return animated->getAnimation()->getAnimationInfo()->getFileName();
}

// One kind of picture that covers a face: the panel method that switches it, its menu item id for
// X and for O, its file, and whether it accepts input.
struct Overlay {
    const char* name;
    // A pointer to the panel's method taking the side and on or off. It needs an object on its
    // left, which is why the calls dereference the RefPtr first.
    void (graphics::GraphicExtensionMenu::*update)(char, bool);
    int idX, idO;
    const char* picture;
    bool takesInput;
};

void PrintTo(const Overlay& o, std::ostream* os)
{
    *os << o.name;
}

class StatusOverlayTest : public ScreensTest, public ::testing::WithParamInterface<Overlay> {};

// For each side the overlay is switched on, checked and switched off again, so the pass for O
// starts with no overlay left over from X.
TEST_P(StatusOverlayTest, TakesThePlaceOfTheFaceUntilItIsCleared)
{
    const Overlay& c = GetParam();
    for (char side : {'X', 'O'}) {
        panel->updateOnEngineChange(new game::GameEngineInfo(0, 0, "LOCAL", "", ot::RefPtr<graphics::Face>()), side);
        graphics::GraphicMenuItem* face = panel->getFaceItem(side);
        ASSERT_NE(face, nullptr);
        const int id = side == 'X' ? c.idX : c.idO;
        ((*panel).*c.update)(side, true);
        graphics::GraphicMenuItem* overlay = panel->getMenuInfo()->getMenuItem(id);
        ASSERT_NE(overlay, nullptr) << side;
        EXPECT_FALSE(face->isVisible()) << side;
        EXPECT_TRUE(overlay->isVisible()) << side;
        EXPECT_EQ(overlay->getPosX(), 611) << side;
        EXPECT_EQ(overlay->getPosY(), side == 'X' ? 104 : 288);
        EXPECT_EQ(pictureOf(overlay), c.picture) << side;
        // An overlay without a blocking owner takes input. Both sides of the comparison are
        // booleans, so a row with takesInput false demands that an owner is set.
        EXPECT_EQ(overlay->getBlockingOwner() == nullptr, c.takesInput) << side;
        // The other side keeps its face.
        const char other = side == 'X' ? 'O' : 'X';
        EXPECT_EQ(panel->getMenuInfo()->getMenuItem(side == 'X' ? c.idO : c.idX), nullptr);
        // During the pass for X no engine has been set for O in this test, so O may not have a
        // face yet. In the pass for O the face of X is there and must be visible.
        if (panel->getFaceItem(other)) {
            EXPECT_TRUE(panel->getFaceItem(other)->isVisible());
        }
        ((*panel).*c.update)(side, false);
        EXPECT_EQ(panel->getMenuInfo()->getMenuItem(id), nullptr) << side;
        EXPECT_TRUE(face->isVisible()) << side;
    }
}

INSTANTIATE_TEST_SUITE_P(
    Overlays, StatusOverlayTest,
    ::testing::Values(
        Overlay{"pause", &graphics::GraphicExtensionMenu::updateOnPauseChange, 3, 4, "gfx/menu_items/pause.flc", false},
        Overlay{"lowRating", &graphics::GraphicExtensionMenu::updateOnLowRating, 10, 11, "gfx/menu_items/sorry.flc",
                false},
        Overlay{"senderStopped", &graphics::GraphicExtensionMenu::updateOnSenderStopped, 12, 13,
                "gfx/menu_items/error00.flc", true}),
    [](const ::testing::TestParamInfo<Overlay>& i) { return std::string(i.param.name); });

TEST_F(ScreensTest, TheNextTurnBringsBackAFaceOnlyAPauseCovered)
{
    for (char side : {'X', 'O'})
        panel->updateOnEngineChange(new game::GameEngineInfo(0, 0, "LOCAL", "", ot::RefPtr<graphics::Face>()), side);
    panel->updateOnPauseChange('X', true);
    panel->updateOnPauseChange('O', true);
    panel->updateOnLowRating('O', true);
    // The next turn removes the pause items 3 and 4 on both sides, though it names only X. A face
    // comes back only if nothing else covers it: X had just the pause, while O also has the
    // low-rating item 11.
    panel->updateOnPlayerToMove('X');
    EXPECT_EQ(panel->getMenuInfo()->getMenuItem(3), nullptr);
    EXPECT_EQ(panel->getMenuInfo()->getMenuItem(4), nullptr);
    EXPECT_TRUE(panel->getFaceItem('X')->isVisible());
    // O's low-rating picture still stands in for its face.
    EXPECT_NE(panel->getMenuInfo()->getMenuItem(11), nullptr);
    EXPECT_FALSE(panel->getFaceItem('O')->isVisible());
    panel->updateOnPauseChange('X', true);
    // The result is reported for O, yet it also lifts the pause of X and shows X's face again. O
    // stays hidden because its low-rating picture is still up.
    panel->updateOnGameWinLoseChange('O', 2, false);
    EXPECT_TRUE(panel->getFaceItem('X')->isVisible()) << "no face stays hidden without its picture";
    EXPECT_FALSE(panel->getFaceItem('O')->isVisible());
}

TEST_F(ScreensTest, ADrawShowsTheLoseAnimationOnBothSides)
{
    for (char side : {'X', 'O'})
        panel->updateOnEngineChange(new game::GameEngineInfo(0, 0, "LOCAL", "", ot::RefPtr<graphics::Face>()), side);
    // The referee's commands for a finished game without a winner.
    useGame(0, game::GAME_STATUS_DRAW);
    game::Referee::getInstance()->executeCommands();
    for (char side : {'X', 'O'}) {
        // getFaceItem returns a plain menu item, so the cast both gives access to the animation
        // type and checks that the face is an animated one.
        auto* face = dynamic_cast<graphics::GraphicMenuItemAnimation*>(panel->getFaceItem(side));
        ASSERT_NE(face, nullptr) << side;
        EXPECT_EQ(face->getAnimationType(), 2) << side;
        EXPECT_EQ(panel->getGameStatusItem(side)->getAnimationType(), 2) << side;
    }
}

// A network opponent whose connection the test switches.
class LinkedRemote : public engines::RemoteEngine {
public:
    // The client flag goes to the base class and decides between the client and server pictures.
    // The second value the strip depends on is isConnected; the other overrides just return fixed
    // values or do nothing.
    explicit LinkedRemote(bool client) : RemoteEngine(client, FALSE) {}
    BOOL isConnected() override { return connected; }
    BOOL startSender(CHAR) override { return FALSE; }
    void beforeGame(LONG, CHAR, INT*, LONG*) override {}
    void afterGame(const char*, CHAR, INT, LONG) override {}
    INT moveRemote(ot::RefPtr<game::Board>, CHAR, INT, LONG, LONG*) override { return -1; }
    void disableSender() override {}
    BOOL isSenderStopped() override { return FALSE; }
    const char* getType() override { return "LinkedRemote"; }
    std::atomic<bool> connected{true};
};

TEST_F(ScreensTest, ConnectionStripShowsServerOrClientAndFollowsTheConnection)
{
    struct Case {
        char side;
        bool client;
        const char* online;
        const char* offline;
    };
    const Case cases[] = {
        {'X', true, "onlineClientX.flc", "offlineClientX.flc"},
        {'O', true, "onlineClientO.flc", "offlineClientO.flc"},
        {'X', false, "onlineServerX.flc", "offlineServerX.flc"},
        {'O', false, "onlineServerO.flc", "offlineServerO.flc"},
    };
    for (const Case& c : cases) {
        const std::string label = std::string(1, c.side) + (c.client ? " client" : " server");
        // The raw pointer is kept to switch the connection later. The game takes the engine over,
        // so the pointer may be used only while g is in scope.
        auto* remote = new LinkedRemote(c.client);
        ot::RefPtr<game::GameEngineInfo> peer = new game::GameEngineInfo(1, 2, "PEER", "", ot::RefPtr<graphics::Face>());
        ot::RefPtr<game::GameEngineInfo> local = new game::GameEngineInfo(40, 0, "LOCAL", "", ot::RefPtr<graphics::Face>());
        ot::RefPtr<game::Game> g =
            c.side == 'X' ? new game::Game(remote, peer, new IdleEngine(), local)
                          : new game::Game(new IdleEngine(), local, remote, peer);
        g->setGameInfo(new game::GameInfo(0, "T", "", -1, "", false));
        game::Referee::setInstance(new game::Referee(g));
        // The new game's engine changes: a fresh strip on the next frame.
        game::Referee::getInstance()->executeCommands();
        const int id = c.side == 'X' ? 1 : 2;
        panel->update();
        // Hides the fixture's message strip inside this loop: here the name means the connection
        // picture, item 1 for X and item 2 for O. The other side's id is 3 - id, so 3 - 1 = 2 and
        // 3 - 2 = 1.
        graphics::GraphicMenuItem* strip = panel->getMenuInfo()->getMenuItem(id);
        ASSERT_NE(strip, nullptr) << label;
        EXPECT_EQ(pictureOf(strip), std::string("gfx/menu_items/") + c.online) << label;
        EXPECT_EQ(strip->getPosX(), 610) << label;
        EXPECT_EQ(strip->getPosY(), c.side == 'X' ? 102 : 430) << label;
        EXPECT_EQ(panel->getMenuInfo()->getMenuItem(3 - id), nullptr) << "no strip for the local side";
        panel->update();
        // Comparing the pointers shows that the item was kept. After a change of the connection
        // the item is looked up afresh, since the old pointer may no longer be valid.
        EXPECT_EQ(panel->getMenuInfo()->getMenuItem(id), strip) << "rebuilt only when the state changes";
        remote->connected = false;
        panel->update();
        EXPECT_EQ(pictureOf(panel->getMenuInfo()->getMenuItem(id)), std::string("gfx/menu_items/") + c.offline)
            << label;
        remote->connected = true;
        panel->update();
        EXPECT_EQ(pictureOf(panel->getMenuInfo()->getMenuItem(id)), std::string("gfx/menu_items/") + c.online)
            << label;
        game::Referee::releaseInstance();
    }
}

TEST_F(ScreensTest, MessagesScrollOneAfterTheOther)
{
    strip->update();
    // The greeting comes first; a failure is marked with glyph 5, an
    // information with glyph 7, each followed by one blank.
    graphics::GraphicSysCom::postMessage("first");
    graphics::GraphicSysCom::postMessage("second", 1);
    graphics::GraphicSysCom::postMessage("");
    strip->update();
    const auto& shown = strip->getShownMessages();
    // The three are the greeting and the two texts; the empty message is not shown. The reference
    // follows the strip, so the later checks see the messages move.
    ASSERT_EQ(shown.size(), 3u);
    // The blank also ends the hex escape. Written without it, the f of the text would be read as
    // another hex digit.
    EXPECT_EQ(shown[1]->getText(), std::string("\x07 first"));
    EXPECT_EQ(shown[2]->getText(), std::string("\x05 second"));
    EXPECT_EQ(shown[0]->getPosX(), 786);
    strip->draw();
    EXPECT_EQ(shown[0]->getPosX(), 783);
    // The next one waits until the previous end is left of x 766.
    EXPECT_EQ(shown[1]->getState(), graphics::GraphicSysComMessage::WAITING);
    // Starts at 1 for the draw above, which moved the greeting by 3 from 786 to 783. The limit of
    // 10000 keeps a strip that never releases its second message from hanging the test.
    int frames = 1;
    while (shown[1]->getState() == graphics::GraphicSysComMessage::WAITING && frames < 10000) {
        strip->draw();
        ++frames;
    }
    EXPECT_LT(shown[0]->getEndX(), 766);
    // With steps of 3 the end lies between 763 and 765 when the next message starts. An end at 766
    // still holds it back, and the following frame takes that end to 763. A lower value would mean
    // the message started a frame late.
    EXPECT_GE(shown[0]->getEndX(), 766 - 3);
}

// A full strip keeps its limit: the oldest message still waiting gives way
// to the new one, the one on its way stays, and the overflow is logged once.
TEST_F(ScreensTest, AFullStripDropsItsOldestWaitingMessageAndLogsOnce)
{
    strip->update();
    strip->draw();
    const auto& shown = strip->getShownMessages();
    ASSERT_EQ(shown.size(), 1u);
    // The greeting has to be moving before the flood, because only waiting messages are dropped to
    // make room.
    ASSERT_EQ(shown[0]->getState(), graphics::GraphicSysComMessage::MOVING);
    const std::string greeting = shown[0]->getText();
    LogCapture log("graphic.GraphicSysCom");
    const int limit = strip->getMaxMessagesCount();
    // With a limit of 100 each round posts 105 texts, numbered 0 to 104. The greeting keeps its
    // place, which leaves 99 for the newest texts, and those are m1.6 to m1.104. The second round
    // overflows again, so the single log entry is really tested.
    for (int round = 0; round < 2; ++round) {
        for (int i = 0; i < limit + 5; ++i)
            graphics::GraphicSysCom::postMessage("m" + std::to_string(round) + "." + std::to_string(i));
        strip->update();
    }
    ASSERT_EQ(static_cast<int>(shown.size()), limit);
    EXPECT_EQ(shown[0]->getText(), greeting);
    EXPECT_EQ(shown[1]->getText(), "\x07 m1.6");
    EXPECT_EQ(shown.back()->getText(), "\x07 m1." + std::to_string(limit + 4));
    EXPECT_EQ(log.count("max messages count has been exceeded: 100"), 1);
}

TEST_F(ScreensTest, AMissingSavedGameIsReportedAndTheCurrentRefereeStays)
{
    const std::string base = (std::filesystem::temp_directory_path() / ("vorlane_screens_" + std::to_string(::getpid()))).string();
    // The temporary stream is closed at the end of this statement, so the file is complete before
    // the bundle is built from it. It can be deleted right afterwards because the texts have been
    // read by then. The process id in the name keeps parallel test runs apart.
    std::ofstream(base + "_en.properties") << "io.filenotfound=NOT FOUND:\ngame.startfailed=NO START\n";
    applicationResourceBundle = new game::ResourceBundle(base, "en");
    std::filesystem::remove(base + "_en.properties");
    useGame(0, game::GAME_STATUS_STOPPED);
    ot::RefPtr<game::Referee> before = game::Referee::getInstance();
    before->setStopped(true);
    strip->update();
    size_t shownBefore = strip->getShownMessages().size();
    startGomokuGame("no/such/game.xml", true);
    strip->update();
    const auto& shown = strip->getShownMessages();
    // Counted from shownBefore since the greeting is already on the strip. The failed start adds
    // two messages in this order: the missing file with its path, then the general one that no
    // game was started.
    ASSERT_EQ(shown.size(), shownBefore + 2);
    EXPECT_EQ(shown[shownBefore]->getText(), std::string("\x05 NOT FOUND: no/such/game.xml"));
    EXPECT_EQ(shown[shownBefore + 1]->getText(), std::string("\x05 NO START"));
    EXPECT_EQ(game::Referee::getInstance(), before);
}

TEST_F(ScreensTest, TheHundredAndFirstMessageIsRefused)
{
    strip->update();
    for (int i = 0; i < 120; ++i)
        graphics::GraphicSysCom::postMessage("m" + std::to_string(i));
    // The greeting and 120 posted texts make 121 messages for 100 places.
    strip->update();
    EXPECT_EQ(strip->getShownMessages().size(), 100u);
}

} // namespace

namespace {

// How many of the strip's shown texts contain the text, after the posted
// ones are taken over.
size_t stripCount(graphics::GraphicSysCom& strip, const std::string& wanted)
{
    // Counting has a side effect: the update takes over what was posted since the last call, so
    // repeated calls notice a report that arrives late. A message counts once, even if it holds
    // the text twice.
    strip.update();
    size_t n = 0;
    for (const auto& m : strip.getShownMessages())
        if (m->getText().find(wanted) != std::string::npos)
            ++n;
    return n;
}

} // namespace

TEST_F(ScreensTest, HelpThatCannotBeOpenedIsToldOnTheStripWithItsPath)
{
    const std::string base = (std::filesystem::temp_directory_path() / ("vorlane_opener_" + std::to_string(::getpid()))).string();
    std::ofstream(base + "_en.properties") << "io.openfailed=CANNOT OPEN %s\n";
    applicationResourceBundle = new game::ResourceBundle(base, "en");
    std::filesystem::remove(base + "_en.properties");
    const std::string told = "CANNOT OPEN " + ot::io::File::getCurrentDirectory() + ot::io::File::separator + "help" +
                             ot::io::File::separator + "index.html";
    // The three openers are one that does not exist, one that starts but ends with a failure, and
    // one that succeeds. Only the first two must be reported.
    struct Case {
        const char* opener;
        bool told;
    } cases[] = {{"/no/such/opener", true}, {"false", true}, {"true", false}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.opener);
        win32::setOpenerProgram(c.opener);
        // Earlier reports stay on the strip, so each case is measured against its own start: the
        // count goes from 0 to 1, from 1 to 2, and then stays at 2.
        const size_t before = stripCount(*strip, told);
        menu->onClick(16);  // HELP
        // The opener's end is waited for with a generous deadline.
        size_t after = stripCount(*strip, told);
        if (c.told) {
            testutil::waitFor([&] { return stripCount(*strip, told) != before; });
            after = stripCount(*strip, told);
        }
        if (!c.told) {
            // A message that must not come cannot be waited for, so a wrong report gets 300 ms to
            // arrive before the count is taken.
            SDL_Delay(300);
            after = stripCount(*strip, told);
        }
        EXPECT_EQ(after, before + (c.told ? 1 : 0));
    }
    // The opener is set outside the fixture and TearDown does not reset it, so it would carry over
    // to later tests. The checks in the loop do not end the test, so this line is reached even
    // after a failed case.
    win32::setOpenerProgram("xdg-open");
}

TEST_F(ScreensTest, AFailedSwitchOfScreenModeIsToldOnTheStrip)
{
    const std::string base = (std::filesystem::temp_directory_path() / ("vorlane_mode_" + std::to_string(::getpid()))).string();
    std::ofstream(base + "_en.properties") << "graphics.screenmodefailed=NO FULL SCREEN\n";
    applicationResourceBundle = new game::ResourceBundle(base, "en");
    std::filesystem::remove(base + "_en.properties");
    EXPECT_EQ(stripCount(*strip, "NO FULL SCREEN"), 0u);
    gfx::noteScreenModeFailure();
    EXPECT_EQ(stripCount(*strip, "NO FULL SCREEN"), 1u);
    // Counting again runs another update. The total staying at 1 shows that a noted failure gives
    // a single message and not one for each frame.
    EXPECT_EQ(stripCount(*strip, "NO FULL SCREEN"), 1u) << "told once";
}
