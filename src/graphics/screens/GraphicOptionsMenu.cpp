/*
 * Runs the options screen as a frame around three tabs, of which one is visible at a time. Showing
 * the screen copies the configured players, loads the start ids and hands them to the tabs. Edits
 * then change the local ids and queue commands, so the configuration is touched only when done
 * runs the queues; cancel empties them. Both ways end by closing the screen. The player copies are
 * held in a list for access by position and in a map for access by id, and the two must be changed
 * together.
 */
#include "graphics/screens/GraphicOptionsMenu.h"

#include "game/CommandProxyManaged.h"
#include "game/GameConfig.h"
#include "game/GameEngineInfo.h"
#include "game/GameInfo.h"
#include "game/ResourceBundle.h"
#include "gfx.h"
#include "graphics/faces/Face.h"
#include "graphics/screens/GraphicMainMenu.h"
#include "graphics/screens/GraphicOptionsMenuGame.h"
#include "graphics/screens/GraphicOptionsMenuPlayer.h"
#include "graphics/screens/GraphicSelectorEnginesCommand.h"
#include "graphics/toolkit/EventObject.h"
#include "graphics/toolkit/GraphicMenuInfo.h"
#include "graphics/toolkit/GraphicMenuItemButton.h"
#include "ot/AutoLock.h"

#include <log4cpp/Category.hh>

#include <algorithm>

namespace graphics {

namespace {

log4cpp::Category& logger()
{
    static log4cpp::Category& c = getCategory("graphic.GraphicOptionsMenu");
    return c;
}

// Holds the one shared reference. It is a function static, so it exists from the first call on,
// whichever caller comes first.
ot::RefPtr<GraphicOptionsMenu>& instanceRef()
{
    static ot::RefPtr<GraphicOptionsMenu> instance;
    return instance;
}

const INT TEXTURE_OPTIONS_MENU = 13;
const INT TEXTURE_OPTIONS_MENU_GAME = 18;
// With this distance a local player rated 1500 gives a computer maximum of 1700, and a computer
// rated 1500 gives a local minimum of 1300.
const INT RATING_LIMIT_DISTANCE = 200;
const INT RATING_LIMIT = 32767;

} // namespace

// Creates the screen on first use, and again after releaseInstance. Callers that must not trigger
// the construction use getExistingInstance.
ot::RefPtr<GraphicOptionsMenu> GraphicOptionsMenu::getInstance()
{
    if (instanceRef().isNull())
        instanceRef() = new GraphicOptionsMenu(TRUE);
    return instanceRef();
}

ot::RefPtr<GraphicOptionsMenu> GraphicOptionsMenu::getExistingInstance() { return instanceRef(); }

// Only the shared reference is dropped; the screen lives on while another RefPtr still holds it.
void GraphicOptionsMenu::releaseInstance() { instanceRef() = nullptr; }

GraphicOptionsMenu::GraphicOptionsMenu(BOOL) : GraphicMenu(MENU_ID, 115, 41, 467, 466)
{
    logger().debug(format("Constructing GraphicOptionsMenu, eventVector size:%d",
                          static_cast<int>(EventObject::getEventObjectVector().size())));
    constructItemsMenu();
    // Built after the screen, so they are drawn over its background and see
    // the events after it.
    optionsMenuPlayerX = new GraphicOptionsMenuPlayer('X', this, TRUE);
    optionsMenuPlayerO = new GraphicOptionsMenuPlayer('O', this, TRUE);
    optionsMenuGame = new GraphicOptionsMenuGame(this, TRUE);
}

GraphicOptionsMenu::~GraphicOptionsMenu()
{
    // The tabs were given a plain pointer to this screen, so their references are dropped while
    // its members still exist.
    optionsMenuPlayerX = nullptr;
    optionsMenuPlayerO = nullptr;
    optionsMenuGame = nullptr;
    gameEngineInfoVector.clear();
    gameEngineInfoMap.clear();
    lEngineIdX = -1;
    lEngineIdO = -1;
}

void GraphicOptionsMenu::constructItemsMenu()
{
    struct Button {
        int id;
        const char* key;
        int x, y, type, toggle, group;
    };
    // The three tab buttons are toggles in group 1, which is the group showCheckedTab asks for the
    // checked item. Done, cancel and swap are plain buttons in group 0.
    const Button buttons[] = {{ITEM_DONE, "options.button.done", 129, 447, 8, 0, 0},
                              {ITEM_CANCEL, "options.button.cancel", 129, 470, 8, 0, 0},
                              {ITEM_PLAYER_X, "options.button.playerx", 129, 56, 5, 1, 1},
                              {ITEM_PLAYER_O, "options.button.playero", 129, 79, 6, 1, 1},
                              {ITEM_GAME_MODE, "options.button.gamemode", 129, 401, 4, 1, 1},
                              {ITEM_SWAP, "options.button.swap", 129, 424, 4, 0, 0}};
    GraphicMenuInfo* info = getMenuInfo();
    for (const Button& b : buttons) {
        auto* item =
            new GraphicMenuItemButton(b.x, b.y, game::ResourceBundle::getMessage(b.key), b.type, b.id, true, this);
        item->setToggleMode(b.toggle);
        item->setEventGroupId(b.group);
        info->addMenuItem(item);
    }
    // One tab has to be checked from the start, otherwise showCheckedTab would find no matching
    // case and leave the tabs as they are.
    info->getMenuItem(ITEM_PLAYER_X)->setChecked(true);
}

// ---- the copies -------------------------------------------------------------------------

void GraphicOptionsMenu::copyGameEngineInfos()
{
    gameEngineInfoVector.clear();
    gameEngineInfoMap.clear();
    // The configuration's list is walked under its lock. The screen's own containers are cleared
    // before it, as they are not part of what the lock guards.
    ot::AutoLock lock(game::GameConfig::getSync());
    for (auto it = game::GameConfig::beginGameEngineInfos(); it != game::GameConfig::endGameEngineInfos(); ++it) {
        if (it->isNull())
            continue;
        // A new object is made for each player, and the list and the map share that one object, so
        // an edit through either is seen in both.
        ot::RefPtr<game::GameEngineInfo> copy(new game::GameEngineInfo(*it));
        gameEngineInfoVector.push_back(copy);
        gameEngineInfoMap[copy->getUniqueId()] = copy;
    }
}

// The player goes to the end of the list whatever its rating. Its id should be new: a repeated id
// would replace the map entry but add a second list entry.
void GraphicOptionsMenu::addGameEngineInfo(const ot::RefPtr<game::GameEngineInfo>& info)
{
    if (info.isNull())
        return;
    gameEngineInfoVector.push_back(info);
    gameEngineInfoMap[info->getUniqueId()] = info;
}

INT GraphicOptionsMenu::removeGameEngineInfo(LONG lUniqueId)
{
    for (auto it = gameEngineInfoVector.begin(); it != gameEngineInfoVector.end(); ++it) {
        if (!it->isNull() && (*it)->getUniqueId() == lUniqueId) {
            gameEngineInfoVector.erase(it);
            // The loop has to stop here, because erase invalidates the iterator.
            break;
        }
    }
    // The result is the number of map entries removed: 1 when the id was known, otherwise 0.
    return static_cast<INT>(gameEngineInfoMap.erase(lUniqueId));
}

// An unknown id, including the -1 used for no player, is logged as an error and gives a null
// reference, so callers have to check the result.
ot::RefPtr<game::GameEngineInfo> GraphicOptionsMenu::getGameEngineInfo(LONG lUniqueId)
{
    auto it = gameEngineInfoMap.find(lUniqueId);
    if (it == gameEngineInfoMap.end()) {
        logger().error(format("Error in GraphicOptionsMenu::getGameEngineInfo(LONG lUniqueId), no engine info for "
                              "lUniqueId: %ld",
                              lUniqueId));
        return ot::RefPtr<game::GameEngineInfo>();
    }
    return it->second;
}

// The index is simply the position in the list. Nothing is sorted here, so the order is that of
// the configuration followed by players added later.
ot::RefPtr<game::GameEngineInfo> GraphicOptionsMenu::getGameEngineInfoSortedByRating(INT dIndex)
{
    if (dIndex < 0 || dIndex >= static_cast<INT>(gameEngineInfoVector.size())) {
        logger().error(format("Error in GraphicOptionsMenu::getGameEngineInfoSortedByRating(INT dIndex), wrong "
                              "dIndex: %d",
                              dIndex));
        return ot::RefPtr<game::GameEngineInfo>();
    }
    return gameEngineInfoVector[static_cast<size_t>(dIndex)];
}

// The map is walked in ascending id order, so of several players with the same name the one with
// the lowest id is returned. Unlike the lookup by id, a miss is not logged.
ot::RefPtr<game::GameEngineInfo> GraphicOptionsMenu::getGameEngineInfoByName(const String& sName)
{
    for (auto& entry : gameEngineInfoMap)
        if (!entry.second.isNull() && entry.second->getName() == sName)
            return entry.second;
    return ot::RefPtr<game::GameEngineInfo>();
}

INT GraphicOptionsMenu::getNumberOfGameEngineInfos() { return static_cast<INT>(gameEngineInfoMap.size()); }

LONG GraphicOptionsMenu::getGameEngineInfoId(CHAR cSquare)
{
    if (cSquare == 'X')
        return lEngineIdX;
    if (cSquare == 'O')
        return lEngineIdO;
    // A square other than X or O has no player, and setGameEngineInfoId ignores such a square in
    // the same way.
    return -1;
}

void GraphicOptionsMenu::setGameEngineInfoId(CHAR cSquare, LONG lUniqueId)
{
    if (cSquare == 'X')
        lEngineIdX = lUniqueId;
    else if (cSquare == 'O')
        lEngineIdO = lUniqueId;
}

ot::RefPtr<game::GameEngineInfo> GraphicOptionsMenu::getGameEngineInfoBySquare(CHAR cSquare)
{
    return getGameEngineInfo(getGameEngineInfoId(cSquare));
}

// Any square other than X yields the tab of O, so this does not return null for an unknown square.
ot::RefPtr<GraphicOptionsMenuPlayer> GraphicOptionsMenu::getOptionsMenuPlayer(CHAR cSquare)
{
    return cSquare == 'X' ? optionsMenuPlayerX : optionsMenuPlayerO;
}

ot::RefPtr<GraphicOptionsMenuGame> GraphicOptionsMenu::getOptionsMenuGame() { return optionsMenuGame; }

INT GraphicOptionsMenu::getMaxComputerRating(CHAR cSquare)
{
    ot::RefPtr<game::GameEngineInfo> info = getGameEngineInfoBySquare(cSquare);
    // The limit applies only if the side's player is local. A rating of 1500 gives 1700, while
    // 32700 would give 32900 and is cut to 32767. A missing player or another sort leaves the full
    // range open.
    if (!info.isNull() && info->getSort() == game::LOCAL)
        return std::min(info->getRating() + RATING_LIMIT_DISTANCE, RATING_LIMIT);
    return RATING_LIMIT;
}

INT GraphicOptionsMenu::getMinLocalRating(CHAR cSquare)
{
    ot::RefPtr<game::GameEngineInfo> info = getGameEngineInfoBySquare(cSquare);
    // The mirror case: a computer rated 1500 gives 1300, and the result never falls below -32767.
    if (!info.isNull() && info->getSort() == game::COMPUTER)
        return std::max(info->getRating() - RATING_LIMIT_DISTANCE, -RATING_LIMIT);
    return -RATING_LIMIT;
}

INT GraphicOptionsMenu::getTextureIndex() { return dTextureIndex; }
void GraphicOptionsMenu::setTextureIndex(INT d) { dTextureIndex = d; }

// ---- showing ------------------------------------------------------------------------------

void GraphicOptionsMenu::onShow()
{
    GraphicMenu::onShow();
    // The copies must be renewed before the ids are looked up below, since getGameEngineInfo
    // searches only the copies. Renewing them also discards edits left from an earlier showing.
    copyGameEngineInfos();
    lEngineIdX = game::GameConfig::getStartGameEngineInfoId('X');
    lEngineIdO = game::GameConfig::getStartGameEngineInfoId('O');
    optionsMenuPlayerX->setGameEngineInfo(getGameEngineInfo(lEngineIdX));
    optionsMenuPlayerO->setGameEngineInfo(getGameEngineInfo(lEngineIdO));
    optionsMenuGame->setGameInfo(game::GameConfig::getStartGameInfo());
    // The tabs do not refresh themselves when shown; the screen does it here.
    optionsMenuPlayerX->onShow();
    optionsMenuPlayerO->onShow();
    optionsMenuGame->onShow();
}

void GraphicOptionsMenu::setVisible(bool b)
{
    // The tabs are separate menus, so the base call does not reach them; showCheckedTab passes the
    // state on.
    GraphicMenu::setVisible(b);
    showCheckedTab(b);
}

// Brings background and tabs in line with the checked button. The other two tabs are hidden before
// the chosen one is set, so two are not visible together. With bVisible false all three end up
// hidden, but the texture index is still chosen.
void GraphicOptionsMenu::showCheckedTab(BOOL bVisible)
{
    GraphicMenuInfo* info = getMenuInfo();
    const int id = info->getCheckedMenuItemId(1);
    auto checked = [&](int item) {
        GraphicMenuItem* i = info->getMenuItem(item);
        return i != nullptr && i->isChecked();
    };
    switch (id) {
    case ITEM_PLAYER_X:
        dTextureIndex = TEXTURE_OPTIONS_MENU;
        optionsMenuPlayerO->setVisible(false);
        optionsMenuGame->setVisible(false);
        optionsMenuPlayerX->setVisible(bVisible && checked(ITEM_PLAYER_X));
        break;
    case ITEM_PLAYER_O:
        dTextureIndex = TEXTURE_OPTIONS_MENU;
        optionsMenuPlayerX->setVisible(false);
        optionsMenuGame->setVisible(false);
        optionsMenuPlayerO->setVisible(bVisible && checked(ITEM_PLAYER_O));
        break;
    case ITEM_GAME_MODE:
        dTextureIndex = TEXTURE_OPTIONS_MENU_GAME;
        optionsMenuPlayerX->setVisible(false);
        optionsMenuPlayerO->setVisible(false);
        optionsMenuGame->setVisible(bVisible && checked(ITEM_GAME_MODE));
        break;
    default: break;
    }
}

// ---- input ---------------------------------------------------------------------------------

void GraphicOptionsMenu::onClick(int dId)
{
    GraphicMenuInfo* info = getMenuInfo();
    if (info->getMenuItem(dId) == nullptr)
        return;
    logger().debug(format("onMouseClick on menu item dId %d", dId));
    switch (dId) {
    case ITEM_CANCEL: clearCommands(); break;
    case ITEM_DONE: update(); break;
    case ITEM_PLAYER_X:
    case ITEM_PLAYER_O:
    case ITEM_GAME_MODE:
        // The button is checked first because showCheckedTab reads the checked id to decide which
        // tab to show.
        info->setChecked(dId, true);
        showCheckedTab(isVisible());
        break;
    case ITEM_SWAP: swapPlayers(); break;
    default: break;
    }
}

void GraphicOptionsMenu::swapPlayers()
{
    // Both ids are read before either is written. With X at 3 and O at 7, X becomes 7 and O
    // becomes 3; writing straight from the fields would leave 7 on both sides.
    const LONG idX = lEngineIdX;
    const LONG idO = lEngineIdO;
    setGameEngineInfoId('X', idO);
    setGameEngineInfoId('O', idX);
    // The local ids change at once for display, while the configuration waits for these commands.
    // Cancelling drops them, and the next onShow reloads the configured ids.
    addCommand(ot::RefPtr<game::Command>(new GraphicSelectorEnginesCommand('X', idO)));
    addCommand(ot::RefPtr<game::Command>(new GraphicSelectorEnginesCommand('O', idX)));
    optionsMenuPlayerX->setGameEngineInfo(getGameEngineInfo(idO));
    optionsMenuPlayerX->refreshVisibility();
    optionsMenuPlayerO->setGameEngineInfo(getGameEngineInfo(idX));
    optionsMenuPlayerO->refreshVisibility();
    logger().debug(format("focus: %d, state: %d", isPressed() ? 1 : 0, static_cast<int>(getMenuState())));
}

void GraphicOptionsMenu::onEnter(int dId) { logger().debug(format("onEnter on options menu item dId %d", dId)); }

void GraphicOptionsMenu::onMouseClick(int x, int y) { logger().debug(format("onMouseClick on menu [%d,%d]", x, y)); }

// ---- done and cancel ----------------------------------------------------------------------------

void GraphicOptionsMenu::update()
{
    // The screen's own queue runs before the tabs apply theirs. The repair has to wait for all of
    // them, as it checks the resulting start players, and storing comes last so that the repaired
    // ids are saved too.
    executeCommands();
    optionsMenuPlayerX->update();
    optionsMenuPlayerO->update();
    optionsMenuGame->update();
    repairStartPlayers();
    closeScreen();
    game::GameConfig::store();
}

void GraphicOptionsMenu::clearCommands()
{
    // The base version is named explicitly because this override also closes the screen. Each tab
    // has its own queue, which has to be emptied separately.
    GraphicMenu::clearCommands();
    optionsMenuPlayerX->clearCommands();
    optionsMenuPlayerO->clearCommands();
    optionsMenuGame->clearCommands();
    closeScreen();
}

void GraphicOptionsMenu::closeScreen()
{
    ot::RefPtr<GraphicMainMenu> mainMenu = GraphicMainMenu::getInstance();
    if (!mainMenu.isNull() && mainMenu->closeMenu(getMenuId()))
        return;
    // A layout that does not know this screen must not leave it open for good.
    setVisible(false);
}

// A side whose chosen player was deleted would start the next game without
// a player: it gets the best remaining player, as at start-up.
void GraphicOptionsMenu::repairStartPlayers()
{
    // The lock is held only for this lookup and is released on return. A map entry holding a null
    // reference counts as missing.
    auto exists = [](LONG id) {
        ot::AutoLock lock(game::GameConfig::getSync());
        const game::GameEngineInfoMap& map = game::GameConfig::getGameEngineInfoMap();
        auto it = map.find(id);
        return it != map.end() && !it->second.isNull();
    };
    const CHAR sides[] = {'X', 'O'};
    for (CHAR side : sides) {
        // The id is read from the configuration on each pass, so when both sides need repair, O is
        // handled with the replacement of X already in place.
        const LONG id = game::GameConfig::getStartGameEngineInfoId(side);
        if (exists(id))
            continue;
        const LONG other = game::GameConfig::getStartGameEngineInfoId(side == 'X' ? 'O' : 'X');
        const INT sorts[] = {game::LOCAL, game::COMPUTER, game::INTERNET};
        // Sorts are tried in order of preference, and the first that yields a player wins. If none
        // does, the start id stays unchanged.
        for (INT sort : sorts) {
            ot::RefPtr<game::GameEngineInfo> best = game::GameConfig::getBestGameEngineInfoBySort(sort, other);
            if (!best.isNull()) {
                logger().warn(format("GraphicOptionsMenu::update(), the player of %c no longer exists, %s plays "
                                     "instead",
                                     side, best->getName()));
                game::GameConfig::setStartGameEngineInfoId(side, best->getUniqueId());
                break;
            }
        }
    }
}

// ---- drawing ----------------------------------------------------------------------------------

void GraphicOptionsMenu::draw()
{
    // An index of -1 means that no background has been chosen yet. The picture goes to the
    // screen's own origin, 115, 41, and is drawn before the base class so that the items appear on
    // top of it.
    if (dTextureIndex != -1) {
        TextureInfo* t = getTextureInfo(dTextureIndex);
        RECT rc = {0, 0, t->width, t->height};
        BltObject(115, 41, &rc, dTextureIndex);
    }
    GraphicMenu::draw();
}

} // namespace graphics
