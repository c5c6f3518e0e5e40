#pragma once

#include "graphics/toolkit/GraphicMenu.h"
#include "ot/RefPtr.h"
#include "utils/utils.h"

namespace game {
class GameEngineInfo;
}

namespace graphics {

class Face;
class GraphicMenuItem;
class GraphicOptionsMenu;
class GraphicSelectorEnginesMenu;

// The tab of the options screen that shows and edits the player of one side:
// name, description and face of a person, the serving side and address of a
// network opponent; a computer player is only shown. Each edit changes the
// screen's copy at once and queues the write for done. The tab owns the
// player picker of its side, which it shows and hides with itself.
class GraphicOptionsMenuPlayer : public GraphicMenu {
public:
    enum {
        ITEM_NAME = 1,
        ITEM_SERVER_SWITCH = 2,
        ITEM_ADDRESS = 3,
        ITEM_SERVER_NAME = 4,
        ITEM_DESCRIPTION = 5,
        ITEM_RATING = 6,
        ITEM_OPPONENT = 7,
        ITEM_FACE = 8,
        ITEM_FACE_TEXT = 9,
        ITEM_NEXT_FACE = 10,
        ITEM_PREVIOUS_FACE = 11,
        ITEM_FACE_CAPTION = 12
    };

    GraphicOptionsMenuPlayer(CHAR cSquare, GraphicOptionsMenu* optionsMenu, BOOL bRegistered);
    ~GraphicOptionsMenuPlayer() override;

    virtual INT getTextureIndex();
    virtual void setTextureIndex(INT dTextureIndex);
    virtual void setFaceIndex(INT dIndex);
    virtual INT getFaceIndex();
    virtual ot::RefPtr<GraphicSelectorEnginesMenu> getSelectorEnginesMenu();

    ot::RefPtr<game::GameEngineInfo> getGameEngineInfo();
    void setGameEngineInfo(const ot::RefPtr<game::GameEngineInfo>& info);
    void changeGameEngineInfo(const ot::RefPtr<game::GameEngineInfo>& info);
    GraphicOptionsMenu* getOptionsMenu();
    CHAR getSquare();
    void constructItemsMenu(const ot::RefPtr<game::GameEngineInfo>& info);
    void constructServerItems(const ot::RefPtr<game::GameEngineInfo>& info);
    void setServerMode(BOOL bServer);
    void changeFace(const ot::RefPtr<Face>& face, INT dIndex);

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
    void addItem(GraphicMenuItem* item);
    void queuePlayerCommand();
    String addressText();

    CHAR cSquare;
    ot::RefPtr<game::GameEngineInfo> gameEngineInfo;
    GraphicOptionsMenu* optionsMenu;
    ot::RefPtr<GraphicSelectorEnginesMenu> selectorEnginesMenu;
    INT dTextureIndex = -1;
    INT dFaceIndex = 0;
};

} // namespace graphics
