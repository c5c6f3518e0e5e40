#pragma once

#include "graphics/toolkit/GraphicMenu.h"
#include "ot/RefPtr.h"

namespace graphics {

class GraphicSelectorSetupFSRes;
class GraphicSetupMenuSub;

// The setup screen: the frame with done and cancel, the network and display
// panels and the resolution list, shown and hidden together. Nothing is
// applied before done; cancel forgets every edit.
class GraphicSetupMenu : public GraphicMenu {
public:
    static ot::RefPtr<GraphicSetupMenu> getInstance(int dIgnored = -1);
    // Null unless built; never builds the screen.
    static ot::RefPtr<GraphicSetupMenu> getExistingInstance();
    static void releaseInstance();

    ~GraphicSetupMenu() override;

    ot::RefPtr<GraphicSetupMenuSub> getNetworkPanel();
    ot::RefPtr<GraphicSetupMenuSub> getDisplayPanel();
    ot::RefPtr<GraphicSelectorSetupFSRes> getResolutionList();

    void onClick(int dId) override;
    void onEnter(int dId) override;
    // Done: applies the edits, closes the screen and writes the settings.
    void update() override;
    // Cancel: drops the edits and closes the screen.
    void clearCommands() override;
    void onShow() override;
    void onMouseClick(int x, int y) override;
    void setVisible(bool b) override;
    void draw() override;

protected:
    GraphicSetupMenu();

private:
    ot::RefPtr<GraphicSetupMenuSub> networkPanel;
    ot::RefPtr<GraphicSetupMenuSub> displayPanel;
    ot::RefPtr<GraphicSelectorSetupFSRes> resolutionList;
};

} // namespace graphics
