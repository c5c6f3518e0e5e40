#pragma once

// The options screen over a small catalogue of our own, headless: SDL's
// dummy video driver with the game folder's pictures, a settings file in a
// scratch directory, the game's message bundle.

#include "../gui/GuiGfx.h"
#include "../gui/GuiTestSupport.h"

#include "game/CommandProxyManaged.h"
#include "game/GameEngineInfo.h"
#include "graphics/toolkit/GraphicMenuInfo.h"
#include "graphics/toolkit/GraphicMenuItem.h"
#include "graphics/screens/GraphicOptionsMenu.h"
#include "graphics/screens/GraphicOptionsMenuGame.h"
#include "graphics/screens/GraphicOptionsMenuPlayer.h"
#include "graphics/screens/GraphicSelectorEngines.h"
#include "graphics/screens/GraphicSelectorEnginesMenu.h"
#include "graphics/screens/GraphicSelectorGames.h"

#include <gtest/gtest.h>

#include <map>
#include <string>
#include <vector>

namespace optionstest {

using game::GameEngineInfo;
using graphics::GraphicOptionsMenu;
using graphics::GraphicOptionsMenuPlayer;
using graphics::GraphicSelectorEngines;
using graphics::GraphicSelectorEnginesMenu;
using ot::RefPtr;

class OptionsTest : public ::testing::Test {
protected:
    static void SetUpTestSuite();
    static void TearDownTestSuite();
    void SetUp() override;
    void TearDown() override;

    // A catalogue player, sealed, with the first face for people.
    RefPtr<GameEngineInfo> addPlayer(int sort, long type, const std::string& name, int rating);
    // Faces of the game folder: "F0", "F1", "F2".
    void addFaces(int n);

    void open() { options->setVisible(true); }
    GraphicOptionsMenuPlayer* tab(char side) { return options->getOptionsMenuPlayer(side).get(); }
    GraphicSelectorEnginesMenu* picker(char side) { return tab(side)->getSelectorEnginesMenu().get(); }
    GraphicSelectorEngines* list(char side, int sort) { return picker(side)->getGraphicSelectorEngines(sort).get(); }
    graphics::GraphicMenuItem* item(graphics::GraphicMenu* menu, int id) { return menu->getMenuInfo()->getMenuItem(id); }
    template <class T>
    T* itemAs(graphics::GraphicMenu* menu, int id)
    {
        return dynamic_cast<T*>(item(menu, id));
    }
    // A click on an item as the item list delivers it.
    void click(graphics::GraphicMenu* menu, int id);
    // Row id of the player's row, -1 when the list has none.
    int rowOf(graphics::GraphicSelector* list, const std::string& text);
    std::vector<std::string> rowTexts(graphics::GraphicSelector* list);
    void clickRow(graphics::GraphicSelector* list, const std::string& text);
    std::vector<int> itemIds(graphics::GraphicMenu* menu);
    std::string settingsFile();
    std::string catalogueNames();
    int queued() { return options->getCommandProxy()->getCommandsCount(); }
    std::vector<std::string> posted();

    static guitest::GuiGfx* gfxContext;
    std::string scratch;
    std::string settingsPath;
    RefPtr<GraphicOptionsMenu> options;
    std::map<std::string, RefPtr<GameEngineInfo>> players;
};

} // namespace optionstest
