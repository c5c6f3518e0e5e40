#pragma once

#include "graphics/toolkit/GraphicMenu.h"
#include "ot/RefPtr.h"
#include "utils/utils.h"

#include <map>

namespace game {
class GameInfo;
}

namespace graphics {

class GraphicOptionsMenu;
class GraphicSelectorGames;
class PictureAnimationInfo;

// The game-type tab of the options screen: the picture of the chosen game
// type and, for the training game, the automatic-advice switch. It owns the
// list of game types in the right column. Its done writes the switch into
// the configuration and shows or removes the advice on the board.
class GraphicOptionsMenuGame : public GraphicMenu {
public:
    enum { ITEM_PICTURE = 0, ITEM_AUTO_ADVICE = 1 };

    GraphicOptionsMenuGame(GraphicOptionsMenu* optionsMenu, BOOL bRegistered);
    ~GraphicOptionsMenuGame() override;

    GraphicOptionsMenu* getOptionsMenu();
    ot::RefPtr<GraphicSelectorGames> getSelectorGames();
    ot::RefPtr<game::GameInfo> getGameInfo();
    void setGameInfo(const ot::RefPtr<game::GameInfo>& info);
    void changeGameInfo(const ot::RefPtr<game::GameInfo>& info);
    BOOL isAutoAdviceMode();
    void setAutoAdviceMode(BOOL b);
    void constructItemsMenu();

    void onClick(int dId) override;
    void onEnter(int dId) override;
    void onBlur(int dId) override;
    void update() override;
    void clearCommands() override;
    void onShow() override;
    void onMouseClick(int x, int y) override;
    void draw() override;
    void setVisible(bool b) override;

private:
    ot::RefPtr<PictureAnimationInfo> pictureOf(const String& sFile);

    GraphicOptionsMenu* optionsMenu;
    ot::RefPtr<GraphicSelectorGames> selectorGames;
    ot::RefPtr<game::GameInfo> gameInfo;
    BOOL bAutoAdviceMode = FALSE;
    // One description per picture file: each holds its own texture until
    // shutdown, so a new one per click would pile them up.
    std::map<String, ot::RefPtr<PictureAnimationInfo>> pictures;
};

} // namespace graphics
