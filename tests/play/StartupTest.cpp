#include "game/Properties.h"
#include "game/Referee.h"
#include "gfx.h"
#include "graphics/anim/FlicFileCache.h"
#include "ot/Thread.h"
#include "graphics/board/GraphicBoard.h"
#include "graphics/screens/GraphicExtensionMenu.h"
#include "graphics/screens/GraphicMainMenu.h"
#include "graphics/toolkit/GraphicMenu.h"
#include "graphics/toolkit/GraphicMenuInfo.h"
#include "graphics/toolkit/GraphicObject.h"
#include "graphics/toolkit/GraphicSysCom.h"
#include "ot/RefPtr.h"
#include "ot/io/FolderLock.h"
#include "vorlane.h"

#include <SDL.h>

#include <gtest/gtest.h>

#include <algorithm>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <sstream>
#include <string>
#include <vector>

namespace fs = std::filesystem;

namespace {

std::string readFile(const fs::path& p)
{
    std::ifstream in(p, std::ios::binary);
    return std::string(std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>());
}

const char* const catalogue =
    "<?xml version=\"1.0\" encoding=\"UTF-8\"?>\n<engines>\n"
    "  <engine name=\"PERSON\" description=\"a person\" sort=\"LOCAL\" type=\"0\" rating=\"800\"><face/></engine>\n"
    "  <engine name=\"MACHINE\" description=\"a machine\" sort=\"COMPUTER\" type=\"40\" rating=\"900\"><face/></engine>\n"
    "</engines>\n";

// Each test runs the program's start-up in its own copy of the game folder,
// headless (the dummy video driver).
class StartupTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        oldDir = fs::current_path();
        dir = fs::temp_directory_path() / ("vorlane_startup_" + std::to_string(::getpid()) + "_" +
                                           ::testing::UnitTest::GetInstance()->current_test_info()->name());
        fs::remove_all(dir);
        fs::copy(VORLANE_GAME_DIR, dir, fs::copy_options::recursive);
        fs::current_path(dir);
        // A small catalogue and bundle of its own, whatever the game ships.
        std::ofstream("engines.xml") << catalogue;
        fs::remove("engines_user.xml");
        std::ofstream("messages_en.properties") << "hello=HELLO\ngame.started=STARTED\n";
        std::ofstream("vorlane.properties") << "game.start.engineNameX = PERSON\n"
                                               "game.start.engineNameO = MACHINE\n";
    }
    void TearDown() override
    {
        fs::current_path(oldDir);
        fs::remove_all(dir);
    }
    fs::path oldDir, dir;
};

TEST_F(StartupTest, StartUpBuildsTheScreensInOrderAndShowsTheIntro)
{
    ASSERT_EQ(InitApplication(nullptr), 0);
    EXPECT_EQ(applicationState.load(), APP_STATE_INTRO);
    ASSERT_TRUE(currentMenu);
    EXPECT_TRUE(currentMenu->isVisible());
    EXPECT_EQ(currentMenu->getMenuInfo()->getMenuItemsCount(), 1);
    EXPECT_NE(currentMenu->getMenuInfo()->getMenuItem(0), nullptr);
    EXPECT_TRUE(graphics::FlicFileCache::isCached("gfx/others/intro.flc"));

    // Drawing order: the screens in the order they were built, the intro's
    // menu last (on top).
    auto& objects = graphics::GraphicObject::getGraphicObjectVector();
    std::vector<graphics::GraphicObject*> screens = {
        graphics::GraphicMainMenu::getInstance().get(), graphics::GraphicBoard::getInstance().get(),
        graphics::GraphicExtensionMenu::getInstance().get(), graphics::GraphicSysCom::getInstance().get(),
        currentMenu.get()};
    std::vector<size_t> positions;
    for (auto* s : screens) {
        auto it = std::find(objects.begin(), objects.end(), s);
        ASSERT_NE(it, objects.end());
        positions.push_back(it - objects.begin());
    }
    EXPECT_TRUE(std::is_sorted(positions.begin(), positions.end()));

    // The end of the intro, by the timer and by a click at once, starts the
    // menus and the first game once.
    ASSERT_EQ(SDL_WasInit(SDL_INIT_EVENTS), static_cast<Uint32>(SDL_INIT_EVENTS));
    pushUserEvent(UM_INTRO_FINISHED);
    pushUserEvent(UM_INTRO_FINISHED);
    SDL_Event e;
    ot::RefPtr<game::Referee> first;
    while (SDL_PollEvent(&e)) {
        dispatchEvent(&e);
        if (!first)
            first = game::Referee::getInstance();
    }
    EXPECT_EQ(applicationState.load(), APP_STATE_RUNNING);
    ASSERT_TRUE(first);
    EXPECT_EQ(first, game::Referee::getInstance());
    EXPECT_TRUE(graphics::GraphicMainMenu::getInstance()->isVisible());
    EXPECT_FALSE(currentMenu->isVisible());
    // The intro is dropped with its file; the outro is not read yet.
    EXPECT_EQ(currentMenu->getMenuInfo()->getMenuItemsCount(), 0);
    EXPECT_FALSE(graphics::FlicFileCache::isCached("gfx/others/intro.flc"));
    EXPECT_FALSE(graphics::FlicFileCache::isCached("gfx/others/outro.flc"));

    // One frame draws the shown screens in the order they were built: main
    // menu, board, status panel, message strip.
    std::vector<gfx::BltRecord> blits;
    gfx::setBltRecorder(&blits);
    EXPECT_TRUE(DrawScreen());
    gfx::setBltRecorder(nullptr);
    std::vector<size_t> firstUse;
    for (int texture : {2, 10, 23, 33}) {
        auto it = std::find_if(blits.begin(), blits.end(),
                               [texture](const gfx::BltRecord& b) { return b.textureIndex == texture; });
        ASSERT_NE(it, blits.end()) << texture;
        firstUse.push_back(it - blits.begin());
    }
    EXPECT_TRUE(std::is_sorted(firstUse.begin(), firstUse.end()));

    // A new game while one runs: the running one is stopped and joined, and
    // a new referee takes its place.
    pushUserEvent(UM_NEW_GAME, 0);
    while (SDL_PollEvent(&e))
        dispatchEvent(&e);
    ot::RefPtr<game::Referee> second = game::Referee::getInstance();
    ASSERT_TRUE(second);
    EXPECT_NE(first, second);
    EXPECT_TRUE(first->isStopped());
    EXPECT_FALSE(first->getThread());
    EXPECT_FALSE(second->isStopped());
    first = nullptr;
    second = nullptr;

    CleanupApplication();
    EXPECT_FALSE(currentMenu);
    // A configuration that was loaded is written back.
    EXPECT_NE(readFile("vorlane.properties").find("game.start.engineNameO = MACHINE"), std::string::npos);
    EXPECT_FALSE(game::Referee::getInstance());
    EXPECT_EQ(stateTimerId, 0);
}

// A click queued behind the one that skipped the intro reaches the screens
// the intro's end shows: NEW GAME clicked at once starts a new game.
TEST_F(StartupTest, NewGameClickedRightAfterTheSkipIsNotLost)
{
    ASSERT_EQ(InitApplication(nullptr), 0);
    ASSERT_EQ(applicationState.load(), APP_STATE_INTRO);
    auto push = [](Uint32 type, int x, int y) {
        SDL_Event e{};
        e.type = type;
        e.button.button = SDL_BUTTON_LEFT;
        e.button.x = x;
        e.button.y = y;
        ASSERT_EQ(SDL_PushEvent(&e), 1);
    };
    // Both clicks wait in the queue before the first is handled.
    push(SDL_MOUSEBUTTONDOWN, 400, 300);
    push(SDL_MOUSEBUTTONUP, 400, 300);
    push(SDL_MOUSEBUTTONDOWN, 60, 67);
    push(SDL_MOUSEBUTTONUP, 60, 67);
    std::vector<ot::RefPtr<game::Referee>> referees;
    SDL_Event e;
    // A poll stops at the events pushed while it ran: two empty polls in a
    // row leave nothing queued.
    for (int empty = 0; empty < 2;) {
        if (!SDL_PollEvent(&e)) {
            ++empty;
            continue;
        }
        empty = 0;
        dispatchEvent(&e);
        ot::RefPtr<game::Referee> referee = game::Referee::getInstance();
        if (referee && (referees.empty() || referees.back() != referee))
            referees.push_back(referee);
    }
    EXPECT_EQ(applicationState.load(), APP_STATE_RUNNING);
    // The game the intro's end started, then the one of NEW GAME.
    EXPECT_EQ(referees.size(), 2u);
    referees.clear();
    CleanupApplication();
}

TEST_F(StartupTest, AFailedStartUpEndsWithAnErrorAndLeavesTheCatalogueAlone)
{
    // A damaged catalogue ends the start-up.
    const std::string damaged = "<?xml version=\"1.0\"?><engines><engine name=\"HALF";
    std::ofstream("engines.xml") << damaged;
    std::string settings = readFile("vorlane.properties");
    EXPECT_NE(WinMain(nullptr, nullptr, nullptr, 0), 0);
    EXPECT_EQ(readFile("engines.xml"), damaged);
    EXPECT_EQ(readFile("vorlane.properties"), settings);
    EXPECT_FALSE(fs::exists("engines_user.xml"));
    EXPECT_FALSE(currentMenu);
    EXPECT_EQ(stateTimerId, 0);
}

} // namespace

namespace {

TEST_F(StartupTest, ADamagedUserCatalogueIsToldOnTheStripAndKeepsTheStartPlayers)
{
    std::ofstream("messages_en.properties")
        << "hello=HELLO\ngame.started=STARTED\nio.cataloguedamaged=%s IS DAMAGED\n";
    const std::string damaged = "<?xml version=\"1.0\"?><engines><engine name=\"ANNA";
    std::ofstream("engines_user.xml") << damaged;
    std::ofstream("vorlane.properties") << "game.start.engineNameX = ANNA\n"
                                           "game.start.engineNameO = MACHINE\n";
    const std::string settings = readFile("vorlane.properties");
    ASSERT_EQ(InitApplication(nullptr), 0);
    pushUserEvent(UM_INTRO_FINISHED);
    SDL_Event e;
    while (SDL_PollEvent(&e))
        dispatchEvent(&e);
    std::vector<std::string> posted = graphics::GraphicSysCom::getInstance()->getPostedTexts();
    EXPECT_EQ(std::count_if(posted.begin(), posted.end(),
                            [](const std::string& t) {
                                return t.find("./engines_user.xml IS DAMAGED") != std::string::npos;
                            }),
              1)
        << ::testing::PrintToString(posted);
    stopGomokuGame();
    CleanupApplication();
    EXPECT_EQ(readFile("engines_user.xml"), damaged);
    EXPECT_NE(readFile("vorlane.properties").find("game.start.engineNameX = ANNA"), std::string::npos)
        << readFile("vorlane.properties");
}

// The texts posted on the strip when the intro ends.
std::vector<std::string> postedAfterTheIntro()
{
    pushUserEvent(UM_INTRO_FINISHED);
    SDL_Event e;
    while (SDL_PollEvent(&e))
        dispatchEvent(&e);
    return graphics::GraphicSysCom::getInstance()->getPostedTexts();
}

size_t countContaining(const std::vector<std::string>& texts, const std::string& part)
{
    return std::count_if(texts.begin(), texts.end(),
                         [&](const std::string& t) { return t.find(part) != std::string::npos; });
}

TEST_F(StartupTest, ARefusedStartPlayerIsToldOnTheStripAndKeptInTheSettings)
{
    std::ofstream("messages_en.properties")
        << "hello=HELLO\ngame.started=STARTED\nio.playerrefused=%s OF %s REFUSED: %s\n";
    std::ofstream("engines_user.xml")
        << "<?xml version=\"1.0\"?><engines><engine name=\"ANNA\" description=\"a\" sort=\"LOCAL\" "
           "type=\"forty\"><face/></engine><engine name=\"BERT\" description=\"b\" sort=\"LOCAL\" "
           "type=\"0\"><face/></engine></engines>";
    std::ofstream("vorlane.properties") << "game.start.engineNameX = ANNA\ngame.start.engineNameO = MACHINE\n";
    ASSERT_EQ(InitApplication(nullptr), 0);
    const std::vector<std::string> posted = postedAfterTheIntro();
    EXPECT_EQ(countContaining(posted, "ANNA OF ./engines_user.xml REFUSED: type=forty"), 1u)
        << ::testing::PrintToString(posted);
    stopGomokuGame();
    CleanupApplication();
    EXPECT_NE(readFile("vorlane.properties").find("game.start.engineNameX = ANNA\n"), std::string::npos)
        << readFile("vorlane.properties");
}

TEST_F(StartupTest, UnreadableSettingsAreToldOnTheStripAndNotWrittenOver)
{
    std::ofstream("messages_en.properties")
        << "hello=HELLO\ngame.started=STARTED\nio.settingsnotread=%s %s: DEFAULTS\n";
    // A folder in the place of the file is one root cannot read either.
    fs::remove("vorlane.properties");
    fs::create_directory("vorlane.properties");
    std::ofstream("vorlane.properties/kept") << "x";
    ASSERT_EQ(InitApplication(nullptr), 0);
    const std::vector<std::string> posted = postedAfterTheIntro();
    EXPECT_EQ(countContaining(posted, "./vorlane.properties cannot be read (is a directory): DEFAULTS"), 1u)
        << ::testing::PrintToString(posted);
    stopGomokuGame();
    CleanupApplication();
    EXPECT_TRUE(fs::is_directory("vorlane.properties"));
    EXPECT_EQ(readFile("vorlane.properties/kept"), "x");
}

TEST_F(StartupTest, ASecondStartOnTheFolderEndsBeforeItReadsAnything)
{
    ot::io::FolderLock other;
    ASSERT_EQ(other.lock("."), ot::io::FolderLock::LOCKED);
    const std::string settings = readFile("vorlane.properties");
    EXPECT_LT(InitApplication(nullptr), 0);
    EXPECT_FALSE(applicationProperties);
    EXPECT_FALSE(currentMenu);
    CleanupApplication();
    EXPECT_EQ(readFile("vorlane.properties"), settings);
    // Once the holder is gone the folder is free, and the start gives it back.
    other.release();
    ASSERT_EQ(InitApplication(nullptr), 0);
    stopGomokuGame();
    CleanupApplication();
    EXPECT_EQ(other.lock("."), ot::io::FolderLock::LOCKED);
}

} // namespace

TEST(VideoDriverTest, OnlyDriversThatShowAWindowCountUnlessAskedForByName)
{
    struct Case {
        const char* driver;
        const char* requested;
        bool visible;
    } cases[] = {
        {"x11", nullptr, true},         {"wayland", nullptr, true},    {"KMSDRM", nullptr, true},
        {"offscreen", nullptr, false},  {"dummy", nullptr, false},     {"offscreen", "x11", false},
        {"dummy", "dummy", true},       {"offscreen", "offscreen", true}, {nullptr, nullptr, false},
    };
    for (const Case& c : cases)
        EXPECT_EQ(isVisibleVideoDriver(c.driver, c.requested), c.visible)
            << (c.driver ? c.driver : "(none)") << " / " << (c.requested ? c.requested : "(none)");
}
