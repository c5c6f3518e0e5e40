#pragma once

#include "graphics/toolkit/GraphicMenu.h"
#include "ot/RefPtr.h"
#include "utils/utils.h"

#include <map>
#include <vector>

namespace game {
class GameEngineInfo;
}

namespace graphics {

class GraphicOptionsMenuGame;
class GraphicOptionsMenuPlayer;

// The options screen: the players of X and O and the game type. While it is
// open it edits private copies of the catalogue's players; every change that
// must reach the configuration is queued on the screen's command queue, which
// done runs (then the settings are stored) and cancel drops.
class GraphicOptionsMenu : public GraphicMenu {
public:
    enum { MENU_ID = 1 };
    enum { ITEM_CANCEL = 0, ITEM_DONE = 1, ITEM_PLAYER_X = 2, ITEM_PLAYER_O = 3, ITEM_GAME_MODE = 4, ITEM_SWAP = 5 };

    static ot::RefPtr<GraphicOptionsMenu> getInstance();
    // The screen when it exists, without creating it.
    static ot::RefPtr<GraphicOptionsMenu> getExistingInstance();
    static void releaseInstance();

    explicit GraphicOptionsMenu(BOOL bRegistered);
    ~GraphicOptionsMenu() override;

    virtual void showCheckedTab(BOOL bVisible);
    virtual void copyGameEngineInfos();
    virtual INT getTextureIndex();
    virtual void setTextureIndex(INT dTextureIndex);

    void addGameEngineInfo(const ot::RefPtr<game::GameEngineInfo>& info);
    INT removeGameEngineInfo(LONG lUniqueId);
    ot::RefPtr<game::GameEngineInfo> getGameEngineInfo(LONG lUniqueId);
    ot::RefPtr<game::GameEngineInfo> getGameEngineInfoSortedByRating(INT dIndex);
    ot::RefPtr<game::GameEngineInfo> getGameEngineInfoByName(const String& sName);
    INT getNumberOfGameEngineInfos();
    LONG getGameEngineInfoId(CHAR cSquare);
    void setGameEngineInfoId(CHAR cSquare, LONG lUniqueId);
    ot::RefPtr<game::GameEngineInfo> getGameEngineInfoBySquare(CHAR cSquare);
    ot::RefPtr<GraphicOptionsMenuPlayer> getOptionsMenuPlayer(CHAR cSquare);
    ot::RefPtr<GraphicOptionsMenuGame> getOptionsMenuGame();
    INT getMaxComputerRating(CHAR cSquare);
    INT getMinLocalRating(CHAR cSquare);

    void onClick(int dId) override;
    void onEnter(int dId) override;
    void update() override;
    void clearCommands() override;
    void onShow() override;
    void onMouseClick(int x, int y) override;
    void draw() override;
    void setVisible(bool b) override;

private:
    void constructItemsMenu();
    void swapPlayers();
    void closeScreen();
    void repairStartPlayers();

    INT dTextureIndex = -1;
    ot::RefPtr<GraphicOptionsMenuPlayer> optionsMenuPlayerX;
    ot::RefPtr<GraphicOptionsMenuPlayer> optionsMenuPlayerO;
    ot::RefPtr<GraphicOptionsMenuGame> optionsMenuGame;
    LONG lEngineIdX = -1;
    LONG lEngineIdO = -1;
    std::vector<ot::RefPtr<game::GameEngineInfo>> gameEngineInfoVector;
    std::map<LONG, ot::RefPtr<game::GameEngineInfo>> gameEngineInfoMap;
};

} // namespace graphics
