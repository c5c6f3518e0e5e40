#pragma once

#include "graphics/toolkit/GraphicMenu.h"
#include "ot/RefPtr.h"
#include "utils/utils.h"

namespace game {
class GameEngineInfo;
}

namespace graphics {

class GraphicOptionsMenu;
class GraphicOptionsMenuPlayer;
class GraphicSelectorEngines;

// The right column of a player tab: three sort buttons (people, network
// players, computer engines), the list of the current sort, and the buttons
// that create and delete people and network players. Creating and deleting
// change the options screen's copies at once and queue the catalogue change
// for done.
class GraphicSelectorEnginesMenu : public GraphicMenu {
public:
    enum { ITEM_LOCAL = 4, ITEM_INTERNET = 5, ITEM_COMPUTER = 6, ITEM_CREATE = 7, ITEM_DELETE = 8, ITEM_HOME_PAGE = 9 };
    // Tried in turn when a player is created: "EMPTY", "EMPTY2" ... "EMPTY99".
    static const INT MAX_NAME_CANDIDATES = 100;

    GraphicSelectorEnginesMenu(CHAR cSquare, GraphicOptionsMenuPlayer* optionsMenuPlayer, BOOL bRegistered);
    ~GraphicSelectorEnginesMenu() override;

    virtual void constructItemsMenu();
    virtual void updateItemsMenu();
    virtual void setSort(INT dSort);
    virtual GraphicOptionsMenu* getOptionsMenu();
    virtual INT getSort();

    ot::RefPtr<GraphicSelectorEngines> getGraphicSelectorEngines(INT dSort);
    void addGameEngineInfoItem(const ot::RefPtr<game::GameEngineInfo>& info);
    CHAR getSquare();
    GraphicOptionsMenuPlayer* getOptionsMenuPlayer();

    void onClick(int dId) override;
    void onEnter(int dId) override;
    void update() override;
    void clearCommands() override;
    void onMouseClick(int x, int y) override;
    void draw() override;
    void setVisible(bool b) override;

private:
    void showSortList(INT dSort);
    void createPlayer();
    void deletePlayer(int dId);
    void openHomePage();

    CHAR cSquare;
    INT dSort = 0;
    GraphicOptionsMenuPlayer* optionsMenuPlayer;
    ot::RefPtr<GraphicSelectorEngines> selectorEnginesLocal;
    ot::RefPtr<GraphicSelectorEngines> selectorEnginesInternet;
    ot::RefPtr<GraphicSelectorEngines> selectorEnginesComputer;
};

} // namespace graphics
