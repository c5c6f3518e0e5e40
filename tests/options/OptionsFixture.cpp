/*
 * Builds a complete small game setup for each test and takes it down again: a scratch settings
 * file, messages, faces, five players and the options screen. The graphics context is costlier to
 * share out and is kept for the whole suite. Setup goes from settings to faces to players to the
 * screen, and teardown releases the screens before the data beneath them. The remaining helpers
 * find items and rows by id or text, click them, and read back the settings file, the catalogue
 * and the posted texts.
 */
#include "OptionsFixture.h"
#include "ReadFile.h"

#include "game/CommandProxyManaged.h"
#include "game/GameConfig.h"
#include "game/Properties.h"
#include "game/ResourceBundle.h"
#include "graphics/board/GraphicBoard.h"
#include "graphics/faces/AnimationInfo.h"
#include "graphics/faces/Face.h"
#include "graphics/screens/GraphicExtensionMenu.h"
#include "graphics/screens/GraphicMainMenu.h"
#include "graphics/screens/GraphicSelectorMoves.h"
#include "graphics/screens/GraphicSelectorReplayMenu.h"
#include "graphics/screens/GraphicSelectorSavesMenu.h"
#include "graphics/screens/ScreenTable.h"
#include "graphics/toolkit/GraphicMenuItemButton.h"
#include "graphics/toolkit/GraphicSysCom.h"
#include "ot/AutoLock.h"
#include "win32/win32.h"

#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <sstream>

namespace optionstest {

guitest::GuiGfx* OptionsTest::gfxContext = nullptr;

// The graphics context is created before SDL's event subsystem is started, and TearDownTestSuite
// undoes the two in reverse order.
void OptionsTest::SetUpTestSuite()
{
    gfxContext = new guitest::GuiGfx();
    SDL_InitSubSystem(SDL_INIT_EVENTS);
}

void OptionsTest::TearDownTestSuite()
{
    SDL_QuitSubSystem(SDL_INIT_EVENTS);
    delete gfxContext;
    gfxContext = nullptr;
}

void OptionsTest::SetUp()
{
    // mkdtemp writes the chosen name over the six X characters, so this must be a writable array
    // and not a pointer to a literal.
    char pattern[] = "/tmp/vorlane-options-XXXXXX";
    ASSERT_NE(mkdtemp(pattern), nullptr);
    scratch = pattern;
    settingsPath = scratch + "/vorlane.properties";
    {
        // The inner block closes the stream, which puts the text on disk before Properties is
        // given the path.
        std::ofstream f(settingsPath);
        f << "game.autoadvicemode = Y\ngame.start.type = 0\ngame.showmovenumbers = Y\n";
    }
    // Both globals are in place before the GameConfig calls below, and TearDown drops them after
    // GameConfig::cleanup().
    applicationProperties = new game::Properties(settingsPath);
    applicationResourceBundle = new game::ResourceBundle(std::string(VORLANE_GAME_DIR) + "/messages", "en");
    game::GameConfig::load();
    game::GameConfig::initGameInfos();
    game::GameConfig::loadAutoAdviceMode();
    // Faces come before players, because addPlayer gives each player face 0 if there is one and
    // none otherwise.
    addFaces(3);
    graphics::GraphicMenuItemButton::initAnimationInfos();
    graphics::GraphicSysCom::getInstance();
    graphics::GraphicMainMenu::resetRegions();
    // Home-page clicks must not start a browser.
    win32::setOpenerProgram("true");

    addPlayer(game::LOCAL, game::ENGINE_TYPE_PLAYER, "ANNA", 900);
    addPlayer(game::LOCAL, game::ENGINE_TYPE_PLAYER, "BERT", 650);
    addPlayer(game::COMPUTER, game::ENGINE_TYPE_BASIC_LEVEL1, "BASIC", 1100);
    addPlayer(game::COMPUTER, game::ENGINE_TYPE_SHA, "PATTERN", 1101);
    RefPtr<GameEngineInfo> friendly = addPlayer(game::INTERNET, game::ENGINE_TYPE_REMOTE, "FRIEND", 800);
    friendly->updateServerURL("example.org:9050");
    friendly->setRemoteName("FAR AWAY");
    // Both names must have been added above: looking up a missing name in the map would create a
    // null entry, which is then dereferenced.
    game::GameConfig::setStartGameEngineInfoId('X', players["ANNA"]->getUniqueId());
    game::GameConfig::setStartGameEngineInfoId('O', players["BASIC"]->getUniqueId());
    // Fetched once the catalogue and the start players are set. The screen is shown later, when a
    // test calls open().
    options = GraphicOptionsMenu::getInstance();
}

void OptionsTest::TearDown()
{
    // The fixture's own reference goes first, as it would keep the screen alive through the
    // releases below.
    options = nullptr;
    // The main menu builds the screens it opens; none may outlive the test.
    graphics::releaseScreens(graphics::ReleasePhase::WITH_SCREENS);
    graphics::releaseScreens(graphics::ReleasePhase::LAST);
    // The shared button animations go after the screens, whose buttons may still use them until
    // then.
    graphics::GraphicMenuItemButton::releaseAnimationInfos();
    game::GameConfig::cleanup();
    players.clear();
    applicationProperties = nullptr;
    applicationResourceBundle = nullptr;
    // The opener is a process-wide setting, so it is put back for whatever runs next.
    win32::setOpenerProgram("xdg-open");
    std::error_code ec;
    // With an error code, remove_all reports a failure there and doesn't throw out of TearDown.
    std::filesystem::remove_all(scratch, ec);
}

void OptionsTest::addFaces(int n)
{
    const char* files[] = {"gfx/local/female01.flc", "gfx/local/female02.flc", "gfx/local/Local01.flc"};
    // The three files are used in turn, so a fourth face, i = 3, would get the first file again.
    // Every animation slot of a face plays the same file.
    for (int i = 0; i < n; ++i) {
        RefPtr<graphics::Face> face(new graphics::Face("F" + std::to_string(i), "FACE" + std::to_string(i)));
        for (int slot = 0; slot < graphics::Face::NUMBER_OF_ANIMATIONS; ++slot)
            face->setAnimationInfo(slot, new graphics::AnimationInfo(graphics::ANIMATION_FORMAT_FLIC, files[i % 3],
                                                                     graphics::CYCLIC, 154, 157));
        // The list of faces is shared, so the lock is held while adding to it. It is taken anew
        // for each face and released at the end of the round.
        ot::AutoLock lock(game::GameConfig::getSync());
        game::GameConfig::getFaces().push_back(face);
    }
}

RefPtr<GameEngineInfo> OptionsTest::addPlayer(int sort, long type, const std::string& name, int rating)
{
    RefPtr<graphics::Face> face;
    if (game::GameConfig::getNumberOfFaces() > 0)
        face = game::GameConfig::getFace(0);
    RefPtr<GameEngineInfo> info(new GameEngineInfo(type, sort, name, name + " DESCRIPTION", face));
    info->setRating(rating);
    // The hash is updated after the rating is set and before the entry joins the catalogue. A
    // second player of the same name would replace the first in the players map.
    info->updateHash();
    game::GameConfig::addGameEngineInfo(info);
    players[name] = info;
    return info;
}

void OptionsTest::click(graphics::GraphicMenu* menu, int id)
{
    graphics::GraphicMenuItem* i = item(menu, id);
    ASSERT_NE(i, nullptr) << "no item " << id;
    // One pixel in from the item's corner lies inside it. The assertion above leaves just this
    // helper when it fails, so the calling test goes on.
    i->onMouseClick(i->getPosX() + 1, i->getPosY() + 1);
}

std::vector<std::string> OptionsTest::rowTexts(graphics::GraphicSelector* l)
{
    std::vector<std::string> texts;
    // The cast skips null rows and rows that aren't buttons, so positions in the result can differ
    // from positions in the list.
    for (graphics::GraphicMenuItem* row : *l->getSelectorMenuInfo())
        if (auto* b = dynamic_cast<graphics::GraphicMenuItemButton*>(row))
            texts.push_back(b->getText());
    return texts;
}

// If two rows have the same text, the id of the first one is returned.
int OptionsTest::rowOf(graphics::GraphicSelector* l, const std::string& text)
{
    for (graphics::GraphicMenuItem* row : *l->getSelectorMenuInfo())
        if (auto* b = dynamic_cast<graphics::GraphicMenuItemButton*>(row))
            if (b->getText() == text)
                return b->getId();
    return -1;
}

void OptionsTest::clickRow(graphics::GraphicSelector* l, const std::string& text)
{
    const int id = rowOf(l, text);
    ASSERT_NE(id, -1) << "no row " << text;
    graphics::GraphicMenuItem* row = l->getSelectorMenuInfo()->getMenuItem(id);
    row->onMouseClick(row->getPosX() + 1, row->getPosY() + 1);
}

std::vector<int> OptionsTest::itemIds(graphics::GraphicMenu* menu)
{
    std::vector<int> ids;
    for (graphics::GraphicMenuItem* i : *menu->getMenuInfo())
        if (i != nullptr)
            ids.push_back(i->getId());
    return ids;
}

std::string OptionsTest::settingsFile()
{
    // Read from disk at each call, so a test sees what has really been written and not a value
    // held in memory.
    return readFile(settingsPath);
}

std::string OptionsTest::catalogueNames()
{
    std::string names;
    ot::AutoLock lock(game::GameConfig::getSync());
    // Each player adds a piece such as "ANNA|ANNA DESCRIPTION;", in map order. Comparing two such
    // strings shows a changed name or description as well as an added or removed player.
    for (auto& entry : game::GameConfig::getGameEngineInfoMap())
        names += entry.second->getName() + "|" + entry.second->getDescription() + ";";
    return names;
}

std::vector<std::string> OptionsTest::posted()
{
    return graphics::GraphicSysCom::getInstance()->getPostedTexts();
}

} // namespace optionstest
