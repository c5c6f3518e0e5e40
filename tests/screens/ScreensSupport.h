#pragma once

// Shared set-up of the screen tests: the headless drawing context of the GUI
// tests in the game folder, the game's message bundle, and the screens the
// layout brings back (main menu, board, status panel, message strip).

#include "../gui/GuiGfx.h"
#include "../gui/GuiTestSupport.h"
#include "IdleEngine.h"

#include "engines/AbstractEngine.h"
#include "game/Game.h"
#include "game/GameConfig.h"
#include "game/GameEngineInfo.h"
#include "game/Referee.h"
#include "game/ResourceBundle.h"
#include "graphics/board/GraphicBoard.h"
#include "graphics/faces/Face.h"
#include "graphics/faces/FlicAnimationInfo.h"
#include "graphics/screens/GraphicExtensionMenu.h"
#include "graphics/screens/GraphicHallOfFame.h"
#include "graphics/screens/GraphicInfoMenu.h"
#include "graphics/screens/GraphicMainMenu.h"
#include "graphics/screens/GraphicOptionsMenu.h"
#include "graphics/screens/GraphicSelectorMoves.h"
#include "graphics/screens/GraphicSelectorReplayMenu.h"
#include "graphics/screens/GraphicSelectorSavesMenu.h"
#include "graphics/screens/GraphicSetupMenu.h"
#include "graphics/screens/ScreenTable.h"
#include "graphics/toolkit/GraphicMenuInfo.h"
#include "graphics/toolkit/GraphicMenuItem.h"
#include "graphics/toolkit/GraphicMenuItemButton.h"
#include "graphics/toolkit/GraphicObject.h"
#include "graphics/toolkit/GraphicSysCom.h"

#include <gtest/gtest.h>

#include <string>

namespace screenstest {

using ::IdleEngine;

inline ot::RefPtr<graphics::Face> faceOf(const std::string& file)
{
    ot::RefPtr<graphics::Face> face = new graphics::Face(file, "");
    for (int i = 0; i < 4; ++i)
        face->setAnimationInfo(i, new graphics::FlicAnimationInfo(file, 0, 154, 157));
    return face;
}

// Pixels of a rectangle that differ clearly from its mean: a measure of
// drawn detail (text, faces) as opposed to a flat fill.
inline int detail(SDL_Surface* s, int x0, int y0, int w, int h)
{
    long sum = 0;
    for (int y = y0; y < y0 + h; ++y)
        for (int x = x0; x < x0 + w; ++x)
            sum += guitest::GuiGfx::brightness(guitest::GuiGfx::pixel(s, x, y));
    const int mean = static_cast<int>(sum / (static_cast<long>(w) * h));
    int n = 0;
    for (int y = y0; y < y0 + h; ++y)
        for (int x = x0; x < x0 + w; ++x)
            n += std::abs(guitest::GuiGfx::brightness(guitest::GuiGfx::pixel(s, x, y)) - mean) > 40 ? 1 : 0;
    return n;
}

// Every screen of the program's table, built and released together as the
// program does: the main menu reaches the others by their singletons.
inline void buildAllScreens() { graphics::buildScreens(); }

inline void releaseAllScreens()
{
    graphics::releaseScreens(graphics::ReleasePhase::WITH_SCREENS);
    graphics::releaseScreens(graphics::ReleasePhase::LAST);
}

class ScreenFixture : public ::testing::Test {
protected:
    void SetUp() override
    {
        if (!context.ready())
            GTEST_SKIP() << "no headless renderer or no game folder pictures";
        applicationResourceBundle = new game::ResourceBundle("./messages", "en");
        graphics::GraphicMenuItemButton::initAnimationInfos();
        game::GameConfig::cleanup();
        graphics::GraphicMainMenu::resetRegions();
        prepare();
        buildAllScreens();
        menu = graphics::GraphicMainMenu::getInstance();
        SDL_FlushEvents(SDL_FIRSTEVENT, SDL_LASTEVENT);
    }

    // Runs before the screens are built.
    virtual void prepare() {}

    void TearDown() override
    {
        game::Referee::releaseInstance();
        menu = nullptr;
        releaseAllScreens();
        game::GameConfig::cleanup();
        applicationResourceBundle = nullptr;
        graphics::GraphicMenuItemButton::releaseAnimationInfos();
        graphics::GraphicMainMenu::resetRegions();
    }

    // The start layout: main menu, board and status panel shown.
    void showStartLayout() { graphics::GraphicMainMenu::showStartMenus(); }

    // A referee (never started) of a game between two catalogue players.
    ot::RefPtr<game::Game> useGame(const ot::RefPtr<game::GameEngineInfo>& x, const ot::RefPtr<game::GameEngineInfo>& o,
                                   char toMove)
    {
        ot::RefPtr<game::Game> g = new game::Game(new IdleEngine(), x, new IdleEngine(), o);
        g->setPlayingSquare(toMove);
        game::Referee::setInstance(new game::Referee(g));
        return g;
    }

    guitest::GuiGfx context;
    ot::RefPtr<graphics::GraphicMainMenu> menu;
};

} // namespace screenstest
