#pragma once

#include "graphics/toolkit/GraphicMenu.h"
#include "ot/RefPtr.h"

namespace graphics {

// The menu ids of the screens the main menu opens and closes.
enum MenuId : int {
    MENU_NONE = -1,
    MENU_MAIN = 0,
    MENU_OPTIONS = 1,
    MENU_SETUP = 3,
    MENU_MOVES = 6,
    MENU_LOAD = 8,
    MENU_SAVE = 9,
    MENU_STATUS_PANEL = 10,
    MENU_CHAT = 11,
    MENU_MESSAGES = 12,
    MENU_HALL_OF_FAME = 13,
    MENU_BOARD = 14,
    MENU_INFO = 16,
    MENU_REPLAY = 20
};

// One row of the region table: which parts of the screen a menu covers.
struct MenuRegion {
    int32_t dMenuId;
    int32_t bLeft;
    int32_t bCentre;
    int32_t bRight;
};

// The column of buttons at the left edge, and the keeper of the screen
// layout: every screen is opened and closed through it, so it knows what
// each covers and what to bring back when it closes.
class GraphicMainMenu : public GraphicMenu {
public:
    static ot::RefPtr<GraphicMainMenu> getInstance();
    // Null unless built; never builds the screen.
    static ot::RefPtr<GraphicMainMenu> getExistingInstance();
    static void releaseInstance();
    static void showStartMenus();
    static const MenuRegion* getMenuRegion(int dMenu);
    // The region memory, reset for a new run: current and previous menu id of
    // the left, centre and right region.
    static void resetRegions();
    static int getCurrentRegionMenu(int dRegion);

    ~GraphicMainMenu() override;

    int openMenu(int dMenu);
    int closeMenu(int dMenu);
    int showMenu(int dMenu);
    int hideMenu(int dMenu);
    void hideRegionMenus(int dMenu);
    void showPreviousMenus(int dMenu);
    void checkMainMenuItemStates();
    bool isMoveBackAllowed();

    void onClick(int dId) override;
    void onEnter(int dId) override;
    void setMenuState(char dState) override;
    void draw() override;

protected:
    GraphicMainMenu();

private:
    void addButton(int row, int id, int type, const char* key);
    void openHelp();
    void openHomePage();
};

} // namespace graphics
