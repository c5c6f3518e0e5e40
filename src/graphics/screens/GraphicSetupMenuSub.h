#pragma once

#include "graphics/toolkit/GraphicMenu.h"

namespace graphics {

// One panel of the setup screen: type 1 the network settings (port, server
// on/off, face downloads), type 2 the display settings (full screen, move
// numbers). The items hold the edited values; every showing reloads them.
class GraphicSetupMenuSub : public GraphicMenu {
public:
    enum { ITEM_PORT = 1, ITEM_SERVER = 2, ITEM_FULLSCREEN = 3, ITEM_DOWNLOAD = 4, ITEM_MOVE_NUMBERS = 5 };

    explicit GraphicSetupMenuSub(int dType);
    ~GraphicSetupMenuSub() override;

    // The full-screen switch; throws utils::CException when the panel has none.
    virtual bool isFullScreenResolution();
    int getType() const { return type; }

    void onClick(int dId) override;
    void onEnter(int dId) override;
    // Queues the panel's settings as commands and runs them.
    void update() override;
    void onShow() override;
    void onMouseClick(int x, int y) override;
    void draw() override;

private:
    void buildItems();
    void loadValues();
    bool radioOn(int dId);

    int type;
};

} // namespace graphics
