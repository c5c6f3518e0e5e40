#pragma once

#include "graphics/toolkit/GraphicSelector.h"
#include "ot/RefPtr.h"
#include "utils/utils.h"

#include <map>

namespace game {
class GameEngineInfo;
}

namespace graphics {

class GraphicOptionsMenu;
class GraphicOptionsMenuPlayer;

// The scrolling list of the players of one sort in a player picker. A click
// on a row makes that player the side's player; rows out of reach of the
// opponent's strength are shown locked. The rows are rebuilt from the options
// screen's copies every time the list is shown, so row ids hold only until
// the next showing.
class GraphicSelectorEngines : public GraphicSelector {
public:
    static const int FIRST_ROW_ID = 7;

    GraphicSelectorEngines(INT dSort, CHAR cSquare, GraphicOptionsMenuPlayer* optionsMenuPlayer, BOOL bRegistered);
    ~GraphicSelectorEngines() override;

    virtual void constructItemsMenu();
    virtual INT checkSelected();
    virtual void setMaxComputerRating(INT dMaxRating);
    virtual void setMinLocalRating(INT dMinRating);

    void addGameEngineInfoItem(const ot::RefPtr<game::GameEngineInfo>& info);
    ot::RefPtr<game::GameEngineInfo> getGameEngineInfo(INT dMenuItemId);
    INT getMenuItemId(LONG lUniqueEngineId);
    void selectMenuItem(INT dMenuItemId);
    void selectGameEngineInfo(const ot::RefPtr<game::GameEngineInfo>& info);
    void removeGameEngineInfo(LONG lUniqueEngineId);
    void setGameEngineInfoName(LONG lUniqueEngineId, const String& sName);
    INT getSort();
    CHAR getSquare();
    GraphicOptionsMenu* getOptionsMenu();

    void onClick(int dId) override;
    void onEnter(int dId) override;
    void onShow() override;
    void setVisible(bool b) override;
    void draw() override;
    void onMouseClick(int x, int y) override;

private:
    INT dSort;
    CHAR cSquare;
    GraphicOptionsMenuPlayer* optionsMenuPlayer;
    std::map<INT, ot::RefPtr<game::GameEngineInfo>> gameEngineInfoMap;
    INT dNextMenuItemId = FIRST_ROW_ID;
};

} // namespace graphics
