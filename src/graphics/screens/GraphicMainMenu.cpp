/*
 * Runs the button column and decides which screens are visible in the left, centre and right
 * regions. openMenu() shows a screen, hides what held its regions and notes those menus as
 * previous; closeMenu() hides it and brings the previous ones back. The region arrays are
 * file-level state, so they outlive releaseInstance() until resetRegions() clears them. Clicks
 * arrive in onClick(), which acts on the referee, pushes an event or opens a screen.
 * setMenuState() also refreshes the buttons from the referee and the game.
 */
#include "graphics/screens/GraphicMainMenu.h"

#include "engines/CStopException.h"
#include "engines/EngineException.h"
#include "game/Game.h"
#include "game/GameConfig.h"
#include "game/GameInfo.h"
#include "game/Referee.h"
#include "game/ResourceBundle.h"
#include "gfx.h"
#include "graphics/board/GraphicBoard.h"
#include "graphics/effects/Lens.h"
#include "graphics/screens/GraphicChat.h"
#include "graphics/screens/GraphicExtensionMenu.h"
#include "graphics/screens/GraphicHallOfFame.h"
#include "graphics/screens/GraphicInfoMenu.h"
#include "graphics/screens/GraphicOptionsMenu.h"
#include "graphics/screens/GraphicSelectorMoves.h"
#include "graphics/screens/GraphicSelectorReplayMenu.h"
#include "graphics/screens/GraphicSelectorSavesMenu.h"
#include "graphics/screens/GraphicSelectorSetupFSRes.h"
#include "graphics/screens/GraphicSetupMenu.h"
#include "graphics/screens/GraphicSetupMenuSub.h"
#include "graphics/toolkit/EventObject.h"
#include "graphics/toolkit/GraphicMenuInfo.h"
#include "graphics/toolkit/GraphicMenuItemButton.h"
#include "graphics/toolkit/GraphicSysCom.h"
#include "graphics/toolkit/ShellState.h"
#include "ot/io/File.h"
#include "utils/utils.h"
#include "win32/win32.h"

#include <log4cpp/Category.hh>

namespace graphics {

namespace {

log4cpp::Category& logger() { return getCategory("graphic.GraphicMainMenu"); }

// menu id, left, centre, right
const MenuRegion menuRegionTable[] = {{MENU_MAIN, 1, 0, 0},     {MENU_OPTIONS, 0, 1, 1},      {MENU_SETUP, 0, 1, 1},
                                      {MENU_MOVES, 0, 0, 1},    {MENU_STATUS_PANEL, 0, 0, 1}, {MENU_CHAT, 0, 0, 0},
                                      {MENU_MESSAGES, 0, 0, 0}, {MENU_HALL_OF_FAME, 0, 1, 1}, {MENU_BOARD, 0, 1, 0},
                                      {MENU_INFO, 0, 1, 1},     {MENU_LOAD, 0, 1, 1},         {MENU_SAVE, 0, 1, 1},
                                      {MENU_REPLAY, 0, 1, 1},   {MENU_NONE, 0, 0, 0}};

enum { REGION_LEFT = 0, REGION_CENTRE = 1, REGION_RIGHT = 2 };
int currentRegionMenu[3] = {MENU_NONE, MENU_NONE, MENU_NONE};
// One step of memory per region: opening options and then setup leaves options as previous, and
// the board that was there before is forgotten.
int previousRegionMenu[3] = {MENU_NONE, MENU_NONE, MENU_NONE};

ot::RefPtr<GraphicMainMenu>& instanceRef()
{
    static ot::RefPtr<GraphicMainMenu> instance;
    return instance;
}

// The screens of the main menu, when they exist; a lookup never builds one.
// A button whose screen does not exist is shown disabled and does nothing.
GraphicMenu* screenOf(MenuId dMenu)
{
    // The RefPtr from each getter is gone when its statement ends, so the raw pointer relies on
    // the singleton still holding its own reference; do not keep it past a releaseInstance(). Chat
    // and messages have no case here, so showMenu() returns 0 for them.
    switch (dMenu) {
    case MENU_MAIN: return GraphicMainMenu::getExistingInstance().get();
    case MENU_OPTIONS: return GraphicOptionsMenu::getExistingInstance().get();
    case MENU_SETUP: return GraphicSetupMenu::getExistingInstance().get();
    case MENU_HALL_OF_FAME: return GraphicHallOfFame::getExistingInstance().get();
    case MENU_INFO: return GraphicInfoMenu::getExistingInstance().get();
    case MENU_MOVES: return GraphicSelectorMoves::getExistingInstance().get();
    case MENU_LOAD: return GraphicSelectorSavesMenu::getExistingInstance(true).get();
    case MENU_SAVE: return GraphicSelectorSavesMenu::getExistingInstance(false).get();
    case MENU_STATUS_PANEL: return GraphicExtensionMenu::getExistingInstance().get();
    case MENU_BOARD: return GraphicBoard::getExistingInstance().get();
    case MENU_REPLAY: return GraphicSelectorReplayMenu::getExistingInstance().get();
    default: return nullptr;
    }
}

// The main-menu button of each centre screen.
int itemOfScreen(MenuId dMenu)
{
    // The -1 also serves isCentreScreen() as a "no", so a case added here makes showMenu() and
    // hideMenu() switch the menu state for that screen too. The board lies in the centre region
    // but yields -1, so showing it leaves the menu state alone.
    switch (dMenu) {
    case MENU_OPTIONS: return 5;
    case MENU_SETUP: return 6;
    case MENU_LOAD: return 10;
    case MENU_SAVE: return 11;
    case MENU_HALL_OF_FAME: return 8;
    case MENU_INFO: return 17;
    case MENU_REPLAY: return 4;
    default: return -1;
    }
}

// The main-menu buttons that open a screen, with that screen's menu id.
struct ScreenButton {
    int dItemId;
    MenuId dMenuId;
};
// The pairs must agree with itemOfScreen(), which maps the other way; the moves screen is extra
// here because it covers just the right region. A new pair also needs its case label in onClick().
const ScreenButton screenButtons[] = {{4, MENU_REPLAY},  {9, MENU_MOVES}, {10, MENU_LOAD},        {11, MENU_SAVE},
                                      {5, MENU_OPTIONS}, {6, MENU_SETUP}, {8, MENU_HALL_OF_FAME}, {17, MENU_INFO}};

bool isCentreScreen(MenuId dMenu) { return itemOfScreen(dMenu) != -1; }

} // namespace

ot::RefPtr<GraphicMainMenu> GraphicMainMenu::getInstance()
{
    if (!instanceRef())
        instanceRef() = new GraphicMainMenu();
    return instanceRef();
}

ot::RefPtr<GraphicMainMenu> GraphicMainMenu::getExistingInstance() { return instanceRef(); }

void GraphicMainMenu::releaseInstance() { instanceRef() = nullptr; }

void GraphicMainMenu::resetRegions()
{
    for (int i = 0; i < 3; ++i) {
        currentRegionMenu[i] = MENU_NONE;
        previousRegionMenu[i] = MENU_NONE;
    }
}

int GraphicMainMenu::getCurrentRegionMenu(int dRegion)
{
    return dRegion >= 0 && dRegion < 3 ? currentRegionMenu[dRegion] : -1;
}

const MenuRegion* GraphicMainMenu::getMenuRegion(int dMenu)
{
    // The MENU_NONE row ends the walk before it is compared, so asking for MENU_NONE gives null
    // and not the last row.
    for (const MenuRegion* r = menuRegionTable; r->dMenuId != MENU_NONE; ++r)
        if (r->dMenuId == dMenu)
            return r;
    return nullptr;
}

GraphicMainMenu::GraphicMainMenu() : GraphicMenu(MENU_MAIN, 9, 56, 102, 434)
{
    logger().debug(format("Constructing GraphicMainMenu, eventVector size:%d",
                          static_cast<int>(EventObject::getEventObjectVector().size())));
    // The first number is the row and the second the id that onClick() receives; rows 7 and 14
    // stay empty and leave gaps in the column.
    addButton(0, 1, 2, "main.button.newgame");
    addButton(1, 12, 2, "main.button.pause");
    addButton(2, 13, 2, "main.button.continue");
    addButton(3, 4, 2, "main.button.replay");
    addButton(4, 14, 2, "main.button.back");
    addButton(5, 7, 2, "main.button.status");
    addButton(6, 9, 2, "main.button.history");
    addButton(8, 10, 3, "main.button.load");
    addButton(9, 11, 3, "main.button.save");
    addButton(10, 5, 3, "main.button.options");
    addButton(11, 6, 3, "main.button.setup");
    addButton(12, 8, 3, "main.button.score");
    addButton(13, 20, 31, "");
    addButton(15, 15, 3, "main.button.relax");
    addButton(16, 16, 3, "main.button.help");
    addButton(17, 17, 3, "main.button.info");
    addButton(18, 18, 2, "main.button.quit");
    GraphicMenuInfo* info = getMenuInfo();
    // Pause and continue share event group 2, status and history share group 1, and all four are
    // toggles.
    for (int id : {12, 13}) {
        info->getMenuItem(id)->setToggleMode(1);
        info->getMenuItem(id)->setEventGroupId(2);
    }
    for (int id : {7, 9}) {
        info->getMenuItem(id)->setToggleMode(1);
        info->getMenuItem(id)->setEventGroupId(1);
    }
}

GraphicMainMenu::~GraphicMainMenu() = default;

void GraphicMainMenu::addButton(int row, int id, int type, const char* key)
{
    // An empty key skips the message lookup and leaves the text blank, as for button 20. Rows are
    // 23 pixels apart, so row 12 lands at y = 56 + 23 * 12 = 332.
    std::string text = *key ? game::ResourceBundle::getMessage(key) : std::string();
    getMenuInfo()->addMenuItem(new GraphicMenuItemButton(9, 56 + 23 * row, text, type, id, true, this));
}

// ---- layout --------------------------------------------------------------------------

int GraphicMainMenu::showMenu(int dMenu)
{
    const MenuId menu = static_cast<MenuId>(dMenu);
    // Without a screen the answer is 0 and nothing changes. MENU_NONE takes this way too, which is
    // how showPreviousMenus() learns that a region had nothing before.
    GraphicMenu* screen = screenOf(menu);
    if (!screen)
        return 0;
    GraphicMenuInfo* info = getMenuInfo();
    switch (menu) {
    case MENU_MAIN:
        setMenuState(0);
        setVisible(true);
        return 1;
    case MENU_BOARD: screen->setVisible(true); return 1;
    case MENU_MOVES:
        screen->setVisible(true);
        info->setChecked(9, true);
        return 1;
    case MENU_STATUS_PANEL:
        screen->setVisible(true);
        info->setChecked(7, true);
        return 1;
    default:
        if (!isCentreScreen(menu))
            return 0;
        screen->setVisible(true);
        // A state other than 0 makes checkMainMenuItemStates() return at once, so the game's
        // status does not touch the buttons again until the state goes back to 0, as hideMenu()
        // does for a centre screen.
        setMenuState(3);
        if (GraphicMenuItem* item = info->getMenuItem(itemOfScreen(menu)))
            item->setChecked(true);
        return 1;
    }
}

int GraphicMainMenu::hideMenu(int dMenu)
{
    const MenuId menu = static_cast<MenuId>(dMenu);
    // MENU_MAIN is not in the list, so the button column cannot be closed this way and stays
    // visible even when hideRegionMenus() meets it in the left region.
    switch (menu) {
    case MENU_OPTIONS:
    case MENU_SETUP:
    case MENU_MOVES:
    case MENU_LOAD:
    case MENU_SAVE:
    case MENU_STATUS_PANEL:
    case MENU_HALL_OF_FAME:
    case MENU_BOARD:
    case MENU_INFO:
    case MENU_REPLAY: break;
    default: return 0;
    }
    GraphicMenu* screen = screenOf(menu);
    if (!screen)
        return 0;
    screen->setVisible(false);
    if (isCentreScreen(menu))
        setMenuState(0);
    return 1;
}

void GraphicMainMenu::hideRegionMenus(int dMenu)
{
    const MenuRegion* row = getMenuRegion(dMenu);
    if (!row)
        return;
    const int32_t flags[3] = {row->bLeft, row->bCentre, row->bRight};
    // Opening options over the board and status panel: the left flag is 0 and is skipped, the
    // centre hides the board and records previous = board, current = options, and the right does
    // the same with the status panel. The hide comes before the assignments because they overwrite
    // the id.
    for (int r = 0; r < 3; ++r) {
        if (!flags[r])
            continue;
        if (currentRegionMenu[r] != MENU_NONE)
            hideMenu(currentRegionMenu[r]);
        previousRegionMenu[r] = currentRegionMenu[r];
        currentRegionMenu[r] = dMenu;
    }
}

void GraphicMainMenu::showPreviousMenus(int dMenu)
{
    const MenuRegion* row = getMenuRegion(dMenu);
    if (!row)
        return;
    const int32_t flags[3] = {row->bLeft, row->bCentre, row->bRight};
    for (int r = 0; r < 3; ++r) {
        if (!flags[r])
            continue;
        // When options close, the board and the status panel are shown again and become current. A
        // region with no previous menu, or one whose screen does not exist, gets a fallback: the
        // status panel on the right, MENU_NONE elsewhere.
        if (showMenu(previousRegionMenu[r])) {
            currentRegionMenu[r] = previousRegionMenu[r];
        } else if (r == REGION_RIGHT) {
            currentRegionMenu[r] = MENU_STATUS_PANEL;
            showMenu(MENU_STATUS_PANEL);
        } else {
            currentRegionMenu[r] = MENU_NONE;
        }
        previousRegionMenu[r] = MENU_NONE;
    }
}

int GraphicMainMenu::openMenu(int dMenu)
{
    // Showing comes first so that a menu without a screen leaves the regions untouched. The menu
    // must not already be current in its region: hideRegionMenus() would hide it straight away and
    // record it as its own previous. onClick() therefore tests isVisible() before calling.
    if (!showMenu(dMenu))
        return 0;
    hideRegionMenus(dMenu);
    return 1;
}

int GraphicMainMenu::closeMenu(int dMenu)
{
    if (!hideMenu(dMenu))
        return 0;
    showPreviousMenus(dMenu);
    return 1;
}

void GraphicMainMenu::showStartMenus()
{
    if (currentMenu)
        currentMenu->setVisible(false);
    // Starting from cleared regions, the three calls leave main, board and status panel as the
    // current left, centre and right menus. resetRegions() has to come before a second run, since
    // a board still recorded as current would be hidden right after being shown.
    ot::RefPtr<GraphicMainMenu> menu = instanceRef();
    if (menu) {
        menu->openMenu(MENU_MAIN);
        menu->openMenu(MENU_BOARD);
        menu->openMenu(MENU_STATUS_PANEL);
    }
    if (ot::RefPtr<GraphicChat> chat = GraphicChat::getExistingInstance())
        chat->setVisible(true);
    if (ot::RefPtr<GraphicSysCom> strip = GraphicSysCom::getExistingInstance())
        strip->setVisible(true);
}

// ---- the buttons follow the game ------------------------------------------------------------

static void setItemLook(GraphicMenuItem* item, bool bEnabled, char dState)
{
    item->setEnabled(bEnabled);
    item->setState(dState);
}

void GraphicMainMenu::checkMainMenuItemStates()
{
    if (getMenuState() != 0)
        return;
    GraphicMenuInfo* info = getMenuInfo();
    // Buttons of screens this build does not have stay disabled.
    for (const auto& s : screenButtons)
        if (!screenOf(s.dMenuId))
            if (GraphicMenuItem* item = info->getMenuItem(s.dItemId))
                setItemLook(item, false, 3);
    if (GraphicMenuItem* back = info->getMenuItem(14)) {
        bool allowed = isMoveBackAllowed();
        back->setActive(allowed);
        back->setState(allowed ? 0 : 3);
        back->setEnabled(allowed);
    }
    ot::RefPtr<game::Referee> referee = game::Referee::getInstance();
    if (!referee)
        return;
    ot::RefPtr<game::Game> g = referee->getGame();
    GraphicMenuItem* pause = info->getMenuItem(12);
    GraphicMenuItem* cont = info->getMenuItem(13);
    if (g && pause && cont) {
        int status = g->getStatus();
        logger().debug(format("checkMainMenuItemStates(), gameStatus: %d", status));
        // Running enables pause, paused enables continue, and no branch enables both. Before the
        // start both keep the look they had; any other status disables both.
        switch (status) {
        case game::GAME_STATUS_RUNNING:
            setItemLook(pause, true, 0);
            setItemLook(cont, false, 3);
            break;
        case game::GAME_STATUS_PAUSED:
            setItemLook(pause, false, 2);
            setItemLook(cont, true, 0);
            break;
        case game::GAME_STATUS_NOT_STARTED: break;
        default:
            setItemLook(pause, false, 3);
            setItemLook(cont, false, 3);
            break;
        }
    } else {
        // With a referee but no game, only the check mark is set: on pause when the referee is
        // paused, otherwise on continue.
        info->setChecked(referee->isPaused() ? 12 : 13, true);
    }
}

bool GraphicMainMenu::isMoveBackAllowed()
{
    ot::RefPtr<game::Referee> referee = game::Referee::getInstance();
    // Without a referee the button looks usable, yet a click on it does nothing because onClick()
    // tests the referee itself.
    if (!referee)
        return true;
    bool allowed = !referee->hasRemotePlayer();
    ot::RefPtr<game::Game> g = referee->getGame();
    if (g) {
        ot::RefPtr<game::GameInfo> type = g->getGameInfo();
        // A running game must be training and have no remote player; a missing GameInfo also gives
        // false. Without a game only the remote player counts.
        allowed = allowed && type && type->isTraining();
    } else {
        logger().error("Null pointer to game in GraphicMainMenu::checkMainMenuItemStates()");
    }
    return allowed;
}

void GraphicMainMenu::setMenuState(char dState)
{
    // The base call comes first because checkMainMenuItemStates() reads the new state back through
    // getMenuState().
    GraphicMenu::setMenuState(dState);
    checkMainMenuItemStates();
}

// ---- clicks ------------------------------------------------------------------------------------

static bool isItemEnabled(GraphicMenuInfo* info, int dId)
{
    GraphicMenuItem* item = info->getMenuItem(dId);
    return item && item->isEnabled();
}

void GraphicMainMenu::onClick(int dId)
{
    logger().debug(format("onMouseClick on menu item dId %d", dId));
    ot::RefPtr<game::Referee> referee = game::Referee::getInstance();
    GraphicMenuInfo* info = getMenuInfo();
    switch (dId) {
    case 1: pushUserEvent(UM_NEW_GAME, 0); break;
    case 12:
        // A disabled button still hears the click; it must not act.
        if (referee && isItemEnabled(info, 12))
            referee->setPaused(true);
        break;
    case 13:
        if (referee && isItemEnabled(info, 13))
            referee->setPaused(false);
        break;
    case 14:
        // Asked afresh at the click, since the game may have changed after the buttons were last
        // refreshed.
        if (referee && isMoveBackAllowed()) {
            try {
                // A failure of the three types below is logged and the click ends there; other
                // exceptions leave onClick().
                referee->moveBack();
            } catch (engines::CStopException& e) {
                logger().debug(
                    format("CStopException in GraphicMainMenu::onClick(INT dId), reason: %s", e.toString().c_str()));
            } catch (engines::EngineException& e) {
                logger().debug(
                    format("EngineException in GraphicMainMenu::onClick(INT dId), reason: %s", e.toString().c_str()));
            } catch (utils::CException& e) {
                logger().debug(
                    format("CException in GraphicMainMenu::onClick(INT dId), reason: %s", e.toString().c_str()));
            }
        }
        break;
    case 7: {
        GraphicMenu* panel = screenOf(MENU_STATUS_PANEL);
        if (panel && !panel->isVisible())
            openMenu(MENU_STATUS_PANEL);
        break;
    }
    case 4:
    case 9:
    case 10:
    case 11:
    case 5:
    case 6:
    case 8:
    case 17:
        // Replay, history, load, save, options, setup, hall of fame and
        // information open screens of their own; those this build lacks
        // leave their buttons disabled.
        for (const auto& s : screenButtons) {
            if (s.dItemId != dId)
                continue;
            GraphicMenu* screen = screenOf(s.dMenuId);
            if (screen && !screen->isVisible())
                openMenu(s.dMenuId);
        }
        break;
    case 20: openHomePage(); break;
    case 15:
        if (lensEffect)
            lensEffect->setEnabled(!lensEffect->isEnabled());
        break;
    case 16: openHelp(); break;
    case 18: pushUserEvent(UM_OUTRO, -1); break;
    default: break;
    }
}

void GraphicMainMenu::onEnter(int dId) { logger().debug(format("onEnter on main menu item dId %d", dId)); }

void GraphicMainMenu::openHelp()
{
    // The event is a toggle, so it is sent only from fullscreen; sent from a window it would
    // switch the wrong way.
    if (game::GameConfig::isFullscreen())
        pushUserEvent(UM_TOGGLE_FULLSCREEN, -1);
    // The help is looked up under the current directory of the process, so changing that directory
    // changes the path: from C:\Game it is C:\Game\help\index.html.
    std::string dir = ot::io::File::getCurrentDirectory();
    std::string sep = ot::io::File::separator;
    logger().debug(format("GraphicMainMenu::onClick(..), opening help %s%shelp%sindex.html", dir.c_str(), sep.c_str(),
                          sep.c_str()));
    std::string file = format("%s%shelp%sindex.html", dir.c_str(), sep.c_str(), sep.c_str());
    GraphicSysCom::openOrTell(file);
}

void GraphicMainMenu::openHomePage()
{
    if (game::GameConfig::isFullscreen())
        pushUserEvent(UM_TOGGLE_FULLSCREEN, -1);
    logger().debug("GraphicMainMenu::onClick(..), opening home vorlane page");
    const String home = game::GameConfig::getHomePage();
    GraphicSysCom::openOrTell(home);
}

void GraphicMainMenu::draw()
{
    try {
        // The background goes first and the buttons over it; an exception is logged here and
        // passed on.
        RECT rc = {0, 0, 112, 466};
        BltObject(2, 41, &rc, 2);
        getMenuInfo()->draw();
    } catch (...) {
        logger().error("Caught unknown exception in GraphicMainMenu::draw()");
        throw;
    }
}

} // namespace graphics
