#pragma once

#include "graphics/toolkit/GraphicSelector.h"
#include "ot/RefPtr.h"
#include "utils/utils.h"

#include <map>

namespace game {
class GameInfo;
}

namespace graphics {

class GraphicOptionsMenu;
class GraphicOptionsMenuGame;

// The list of game types beside the game-type tab. A click shows the type in
// the tab at once and queues the choice for the options screen's done. The
// rows are rebuilt from the configuration every time the list is shown.
class GraphicSelectorGames : public GraphicSelector {
public:
    static const int FIRST_ROW_ID = 7;

    GraphicSelectorGames(GraphicOptionsMenuGame* owner, BOOL bRegistered);
    ~GraphicSelectorGames() override;

    virtual void constructItemsMenu();
    virtual INT checkSelected();

    void addGameInfo(const ot::RefPtr<game::GameInfo>& info);
    ot::RefPtr<game::GameInfo> getGameInfo(INT dId);
    INT getMenuItemId(LONG lGameType);
    GraphicOptionsMenu* getOptionsMenu();

    void onClick(int dId) override;
    void onShow() override;
    void draw() override;
    void setVisible(bool b) override;

private:
    GraphicOptionsMenuGame* owner;
    std::map<INT, ot::RefPtr<game::GameInfo>> gameInfoMap;
    INT dRowCount = 0;
    INT dNextItemId = FIRST_ROW_ID;
};

} // namespace graphics
