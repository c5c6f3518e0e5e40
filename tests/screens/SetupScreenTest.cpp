/*
 * Checks the setup screen from stored settings to the effects of Done and Cancel: the settings
 * file, the server calls and the user events sent to the program. SetupScreenTest works in a
 * scratch directory with its own vorlane.properties and puts a FakeServer behind
 * SetupServerControl. A test shows the screen, which loads the current values into the panels,
 * edits the controls, and then calls done() or cancel(). Results are read back through GameConfig,
 * from the file on disk and from the list of recorded calls. The screenshot test at the end uses
 * the drawing fixture instead, since it needs a rendered frame.
 */
#include "ScreensSupport.h"
#include "ReadFile.h"
#include "UserEvents.h"
#include "WorkingDirectoryFixture.h"

#include "game/GameConfig.h"
#include "game/Properties.h"
#include "game/ResourceBundle.h"
#include "graphics/screens/GraphicMainMenu.h"
#include "graphics/board/GraphicSquare.h"
#include "graphics/toolkit/GraphicMenuInfo.h"
#include "graphics/toolkit/GraphicMenuItemButton.h"
#include "graphics/toolkit/GraphicMenuItemInput.h"
#include "graphics/toolkit/GraphicMenuItemRadioButton.h"
#include "graphics/screens/GraphicSelectorSetupFSRes.h"
#include "graphics/screens/GraphicSetupMenu.h"
#include "graphics/screens/GraphicSetupMenuSub.h"
#include "graphics/screens/SetupServerControl.h"
#include "utils/utils.h"
#include "vorlane.h"

#include <gtest/gtest.h>

#include <cstdlib>
#include <fstream>
#include <sstream>
#include <string>
#include <unistd.h>
#include <vector>

namespace {

using game::GameConfig;
using graphics::GraphicSetupMenu;
using graphics::GraphicSetupMenuSub;

// Stands in for the game server and writes down each changing call in order. The fields are public
// so that a test can preset the port or clear the list between steps; the two getters leave no
// trace in it.
class FakeServer : public graphics::SetupServerControl {
public:
    int getPort() override { return port; }
    void setPort(int p) override
    {
        port = p;
        calls.push_back("setPort " + intToString(p));
    }
    bool start() override
    {
        stopped = false;
        calls.push_back("start");
        return true;
    }
    void stop() override
    {
        stopped = true;
        calls.push_back("stop");
    }
    bool isStopped() override { return stopped; }

    int port = 9010;
    bool stopped = false;
    std::vector<std::string> calls;
};

// The setup screen in a fresh working directory with its own settings file.
class SetupScreenTest : public WorkingDirectoryFixture {
protected:
    // The order matters: the scratch directory comes first because the settings path is relative,
    // and settings, messages and server are in place before the screens are built.
    void SetUp() override
    {
        ASSERT_EQ(SDL_Init(SDL_INIT_EVENTS), 0);
        ASSERT_NO_FATAL_FAILURE(enterScratchDirectory("setup"));
        writeSettings("graphics.screen.fullscreen=N\ngraphics.screen.fullscreen.resolution=3\n"
                      "game.download.animations=Y\ngame.showmovenumbers=Y\nserver.port=9010\n");
        // Built from the game directory constant, because a relative "./messages" would now be
        // looked up in the scratch directory.
        applicationResourceBundle =
            new game::ResourceBundle(std::string(VORLANE_GAME_DIR) + "/messages", "en");
        graphics::SetupServerControl::setServer(&server);
        graphics::GraphicMainMenu::resetRegions();
        screenstest::buildAllScreens();
        setup = GraphicSetupMenu::getInstance();
        SDL_FlushEvents(SDL_FIRSTEVENT, SDL_LASTEVENT);
    }

    // Undoes the set-up from the screens outwards. The fake server is a member of the fixture and
    // dies after this method, so SetupServerControl must stop pointing at it here.
    void TearDown() override
    {
        setup = nullptr;
        screenstest::releaseAllScreens();
        graphics::GraphicMainMenu::resetRegions();
        graphics::SetupServerControl::useInternetServer();
        GameConfig::cleanup();
        applicationProperties = nullptr;
        applicationResourceBundle = nullptr;
        leaveScratchDirectory();
        SDL_Quit();
    }

    // The stream is a temporary that closes at the end of its statement, so the text is on disk
    // before Properties reads it. GameConfig::load() then takes over the new values, which lets a
    // test call this again to start from known settings.
    void writeSettings(const std::string& text)
    {
        std::ofstream("vorlane.properties", std::ios::binary) << text;
        applicationProperties = new game::Properties("./vorlane.properties");
        GameConfig::load();
    }
    // A value as the settings file holds it now.
    static std::string stored(const std::string& key)
    {
        return game::Properties("./vorlane.properties").getString(key, "<none>");
    }
    static std::string settingsFile() { return readFile("vorlane.properties"); }

    GraphicSetupMenuSub* network() { return setup->getNetworkPanel().get(); }
    GraphicSetupMenuSub* display() { return setup->getDisplayPanel().get(); }
    graphics::GraphicMenuItemInput* portField()
    {
        return dynamic_cast<graphics::GraphicMenuItemInput*>(network()->getMenuInfo()->getMenuItem(1));
    }
    // The ids belong to a panel: 2 and 4 are switches of the network panel, 3 and 5 of the display
    // panel. An id of another item type gives null.
    graphics::GraphicMenuItemRadioButton* radio(GraphicSetupMenuSub* panel, int id)
    {
        return dynamic_cast<graphics::GraphicMenuItemRadioButton*>(panel->getMenuInfo()->getMenuItem(id));
    }
    // Done and Cancel go straight to the click handler by button id, so these tests need neither a
    // window nor mouse positions.
    void done() { setup->onClick(1); }
    void cancel() { setup->onClick(0); }

    FakeServer server;
    ot::RefPtr<GraphicSetupMenu> setup;
};

TEST_F(SetupScreenTest, ShowingLoadsTheStoredValuesAndTheServer)
{
    setup->setVisible(true);
    ASSERT_NE(portField(), nullptr);
    EXPECT_EQ(portField()->getText(), "9010");
    // The caret stands behind the last of the four digits.
    EXPECT_EQ(portField()->getCaretPos(), 4);
    EXPECT_TRUE(radio(network(), 2)->isOn());
    EXPECT_TRUE(radio(network(), 4)->isOn());
    EXPECT_FALSE(radio(display(), 3)->isOn());
    EXPECT_TRUE(radio(display(), 5)->isOn());
    EXPECT_TRUE(network()->isVisible());
    EXPECT_TRUE(display()->isVisible());
    EXPECT_TRUE(setup->getResolutionList()->isVisible());

    setup->setVisible(false);
    // Without a server the screen still opens: the port reads -1 and the server switch is off,
    // although the settings file says 9010.
    graphics::SetupServerControl::setServer(nullptr);
    setup->setVisible(true);
    EXPECT_EQ(portField()->getText(), "-1");
    EXPECT_FALSE(radio(network(), 2)->isOn());
}

TEST_F(SetupScreenTest, OnlyPortsInRangeReachTheSettingAndTheServer)
{
    // A refused entry leaves the old 9010 in the setting, the server and the file. "80" is too low
    // and "70000" is above 65535, while "1024x" counts as 1024 because the leading number is used.
    struct Case {
        const char* typed;
        int port;
        bool set;
    } cases[] = {{"12345", 12345, true}, {"80", 9010, false}, {"70000", 9010, false},
                 {"abc", 9010, false},    {"1024x", 1024, true}, {"65535", 65535, true}};
    for (const Case& c : cases) {
        // Puts the setting and the server back to 9010, so a refused entry is not compared with
        // the port accepted in the case before.
        writeSettings("server.port=9010\n");
        server.port = 9010;
        server.calls.clear();
        setup->setVisible(true);
        portField()->setText(c.typed);
        done();
        EXPECT_EQ(GameConfig::getServerPort(), c.port) << c.typed;
        EXPECT_EQ(server.port, c.port) << c.typed;
        EXPECT_EQ(stored("server.port"), intToString(c.port)) << c.typed;
        setup->setVisible(false);
    }
}

TEST_F(SetupScreenTest, EnterInThePortFieldKeepsTheLeadingNumber)
{
    setup->setVisible(true);
    // Enter tidies the text without checking the port range: "123abc" becomes "123", and text with
    // no leading digits, the empty one included, becomes "0".
    struct Case {
        const char *typed, *shown;
    } cases[] = {{"123abc", "123"}, {"abc", "0"}, {"9011", "9011"}, {"", "0"}};
    for (const Case& c : cases) {
        portField()->setText(c.typed);
        network()->onEnter(1);
        EXPECT_EQ(portField()->getText(), c.shown) << c.typed;
    }
}

TEST_F(SetupScreenTest, TheServerSwitchStartsAndStopsTheServer)
{
    setup->setVisible(true);
    radio(network(), 2)->setOn(false);
    radio(network(), 4)->setOn(false);
    done();
    EXPECT_TRUE(server.stopped);
    EXPECT_EQ(server.calls, (std::vector<std::string>{"stop", "setPort 9010"})) << "the switch runs before the port";
    EXPECT_FALSE(GameConfig::isDownloadAnimations());
    EXPECT_EQ(stored("game.download.animations"), "N");

    setup->setVisible(false);
    // Emptied so that front() below is the first call of the second Done.
    server.calls.clear();
    setup->setVisible(true);
    EXPECT_FALSE(radio(network(), 2)->isOn()) << "the switch shows the stopped server";
    radio(network(), 2)->setOn(true);
    done();
    EXPECT_FALSE(server.stopped);
    EXPECT_EQ(server.calls.front(), "start");
}

TEST_F(SetupScreenTest, DoneSendsTheScreenModeOrTheResolution)
{
    // The switch decides which event is sent, and the data is the clicked row or else the
    // configured resolution 3. The second case also shows that the 5 clicked in the first was not
    // kept, because showing the screen loads the configured value again.
    struct Case {
        bool fullScreen;
        int row;  // resolution row clicked, -1 none
        int code, data;
    } cases[] = {{false, 5, UM_SET_RESOLUTION, 5}, {false, -1, UM_SET_RESOLUTION, 3},
                 {true, -1, UM_SWITCH_SCREEN_MODE, 3}, {true, 10, UM_SWITCH_SCREEN_MODE, 10}};
    for (const Case& c : cases) {
        setup->setVisible(true);
        radio(display(), 3)->setOn(c.fullScreen);
        if (c.row >= 0)
            setup->getResolutionList()->onClick(7 + c.row);
        // The result is dropped on purpose: this reads away events queued before Done, so the
        // comparison below sees just the one that Done sends.
        userEvents();
        done();
        EXPECT_EQ(userEvents(), (std::vector<std::pair<int, int>>{{c.code, c.data}})) << c.fullScreen << c.row;
        setup->setVisible(false);
    }
}

TEST_F(SetupScreenTest, CancelForgetsEveryEdit)
{
    // This local hides the helper stored() for the rest of the test. It keeps the whole file text,
    // so a rewrite with the same values in another form would also be noticed.
    const std::string stored = settingsFile();
    setup->setVisible(true);
    portField()->setText("12345");
    radio(network(), 2)->setOn(false);
    radio(display(), 3)->setOn(true);
    radio(display(), 5)->setOn(false);
    // Id 12 is row 5, since the ids start at 7.
    setup->getResolutionList()->onClick(12);
    cancel();
    EXPECT_EQ(settingsFile(), stored);
    EXPECT_TRUE(server.calls.empty());
    EXPECT_TRUE(userEvents().empty());
    EXPECT_TRUE(GameConfig::isShowMoveNumbers());
    EXPECT_EQ(GameConfig::getServerPort(), 9010);

    setup->setVisible(false);
    setup->setVisible(true);
    EXPECT_EQ(portField()->getText(), "9010");
    EXPECT_TRUE(radio(display(), 5)->isOn());
    EXPECT_EQ(setup->getResolutionList()->getSelectedResolution(), 3);
}

TEST_F(SetupScreenTest, TheMoveNumbersSwitchRedrawsTheGameOnTheBoard)
{
    // The engines are idle and the referee is never started, so the three moves added by hand are
    // the whole game.
    ot::RefPtr<game::Game> g =
        new game::Game(new screenstest::IdleEngine(), new game::GameEngineInfo(40, 1, "A", "", ot::RefPtr<graphics::Face>()),
                       new screenstest::IdleEngine(), new game::GameEngineInfo(41, 1, "B", "", ot::RefPtr<graphics::Face>()));
    g->addMove(9, 9, 'X', 100);
    g->addMove(9, 10, 'O', 100);
    g->addMove(10, 10, 'X', 100);
    ot::RefPtr<game::Referee> referee = new game::Referee(g);
    ot::RefPtr<graphics::GraphicBoard> board = graphics::GraphicBoard::getInstance();
    referee->setGraphicBoard(board);
    game::Referee::setInstance(referee);
    // Starts with off because the settings file has the numbers on; both rounds therefore change
    // something.
    for (bool on : {false, true}) {
        setup->setVisible(true);
        radio(display(), 5)->setOn(on);
        done();
        // Runs the boards' commands by hand, so the squares are up to date before they are
        // inspected.
        graphics::GraphicBoard::executeCommandsOfAllBoards();
        EXPECT_EQ(GameConfig::isShowMoveNumbers() != 0, on);
        EXPECT_EQ(stored("game.showmovenumbers"), on ? "Y" : "N");
        // Squares 180 and 181, counted with 19 to a line.
        for (int index : {9 * 19 + 9, 9 * 19 + 10})
            EXPECT_EQ(board->getSquare(index)->isShowNumber(), on) << index << " " << on;
        setup->setVisible(false);
    }
    // This fixture's TearDown does not release the referee, which refers to the board, so the test
    // does it before the screens go.
    game::Referee::releaseInstance();
}

TEST_F(SetupScreenTest, TheResolutionListHoldsTwentyRowsWithStableIds)
{
    graphics::GraphicSelectorSetupFSRes* list = setup->getResolutionList().get();
    // The second round shows that reopening neither adds rows nor shifts ids, and that a row
    // clicked without Done is forgotten: resolution 3 is checked again.
    for (int round = 0; round < 2; ++round) {
        setup->setVisible(true);
        graphics::GraphicMenuInfo* rows = list->getSelectorMenuInfo();
        ASSERT_EQ(rows->getMenuItemsCount(), 20);
        for (int i = 0; i < 20; ++i) {
            auto* row = dynamic_cast<graphics::GraphicMenuItemButton*>(rows->getMenuItem(7 + i));
            ASSERT_NE(row, nullptr) << i;
            EXPECT_EQ(row->getText(), GameConfig::getFullscreenResolutionName(i));
            EXPECT_EQ(list->getResolutionIndex(7 + i), i);
        }
        // Ids 7 to 26 cover the twenty rows, so 27 is the first one outside and gives -1.
        EXPECT_EQ(list->getResolutionIndex(27), -1);
        EXPECT_EQ(rows->getCheckedMenuItemId(1), 7 + 3) << "the configured resolution is checked";
        // Clicking the checked row keeps the choice; another row changes it.
        list->onClick(10);
        EXPECT_EQ(list->getSelectedResolution(), 3);
        list->onClick(8);
        EXPECT_EQ(list->getSelectedResolution(), 1);
        setup->setVisible(false);
    }
}

TEST_F(SetupScreenTest, ThePanelWithoutTheFullScreenSwitchSaysSo)
{
    guitest::LogCapture log("graphic.GraphicSetupMenuSub");
    // The network panel has no full screen switch, so asking it is an error that is both thrown
    // and logged; the display panel has one and answers.
    EXPECT_THROW(network()->isFullScreenResolution(), utils::CException);
    EXPECT_TRUE(log.contains("Null itemButtonFullScreen in GraphicSetupMenuSub::isFullScreenResolution()"));
    EXPECT_NO_THROW(display()->isFullScreenResolution());
}

} // namespace


namespace {

// Takes the fixture with the drawing context and the game's pictures, and is skipped where those
// are not available.
class SetupScreenshotTest : public screenstest::ScreenFixture {};

TEST_F(SetupScreenshotTest, TheSwitchesSitBesideTheirLabels)
{
    // Lives in the test body only, so useInternetServer() has to replace it before the body ends.
    // It is installed before the screen is shown, because showing reads the port and the state
    // from it.
    FakeServer server;
    graphics::SetupServerControl::setServer(&server);
    ot::RefPtr<GraphicSetupMenu> setup = GraphicSetupMenu::getInstance();
    showStartLayout();
    graphics::GraphicBoard::getInstance()->setVisible(false);
    graphics::GraphicExtensionMenu::getInstance()->setVisible(false);
    menu->setMenuState(3);
    setup->setVisible(true);
    SDL_Surface* shot = context.drawFrame();
    context.save(shot, "setup-screen.png");
    // The port field and the four switches draw over the picture.
    EXPECT_GT(screenstest::detail(shot, 353, 134, 192, 28), 20);
    // Each pair is the top left corner of a 100 by 22 area. More than 20 pixels must stand out
    // from the mean there, which a flat fill would not reach.
    for (auto at : {std::pair<int, int>{204, 136}, {410, 194}, {410, 286}, {410, 401}})
        EXPECT_GT(screenstest::detail(shot, at.first, at.second, 100, 22), 20) << at.first << "," << at.second;
    SDL_FreeSurface(shot);
    setup = nullptr;
    graphics::SetupServerControl::useInternetServer();
}

} // namespace
