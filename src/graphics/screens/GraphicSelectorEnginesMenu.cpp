/*
 * Lets the user choose a sort of player, see that sort's list, and create or delete entries in it.
 * dSort is the shared state: setVisible takes it from the side's current player and onClick from
 * the sort button pressed, and both then bring the screen in line through showSortList and
 * updateItemsMenu. Creating and deleting touch the command queue, the options screen and the
 * visible list, which have to stay in step. The three lists are separate objects, so update and
 * clearCommands pass each call on to them.
 */
#include "graphics/screens/GraphicSelectorEnginesMenu.h"

#include "game/CommandProxyManaged.h"
#include "game/GameConfig.h"
#include "game/GameEngineInfo.h"
#include "game/ResourceBundle.h"
#include "gfx.h"
#include "graphics/faces/AnimationInfo.h"
#include "graphics/faces/Face.h"
#include "graphics/screens/GraphicOptionsMenu.h"
#include "graphics/screens/GraphicOptionsMenuPlayer.h"
#include "graphics/screens/GraphicSelectorEngines.h"
#include "graphics/screens/GraphicSelectorEnginesMenuCommand.h"
#include "graphics/toolkit/EventObject.h"
#include "graphics/toolkit/GraphicMenuInfo.h"
#include "graphics/toolkit/GraphicMenuItemButton.h"
#include "graphics/toolkit/GraphicSysCom.h"
#include "graphics/toolkit/ShellState.h"
#include "win32/win32.h"

#include <log4cpp/Category.hh>

namespace graphics {

namespace {

log4cpp::Category& logger()
{
    static log4cpp::Category& c = getCategory("graphic.GraphicSelectorEnginesMenu");
    return c;
}

const INT TEXTURE_EXTENSION_MENU_ENGINES = 21;

} // namespace

// The player tab is kept as a raw pointer that is not deleted here but is followed on each
// getOptionsMenu call, so it must outlive this menu.
GraphicSelectorEnginesMenu::GraphicSelectorEnginesMenu(CHAR cSquare, GraphicOptionsMenuPlayer* optionsMenuPlayer, BOOL)
    : GraphicMenu(7, 582, 41, 216, 466), cSquare(cSquare), optionsMenuPlayer(optionsMenuPlayer)
{
    logger().debug(format("Constructing GraphicSelectorEnginesMenu, eventVector size:%d",
                          static_cast<int>(EventObject::getEventObjectVector().size())));
    // Runs while the three list references are still null, so constructItemsMenu and
    // updateItemsMenu must not touch the lists. Being called from a constructor, it also resolves
    // to this class's version even if a subclass overrides it.
    constructItemsMenu();
    // Registered after the picker, so they are drawn over its background.
    selectorEnginesLocal = new GraphicSelectorEngines(game::LOCAL, cSquare, optionsMenuPlayer, TRUE);
    selectorEnginesInternet = new GraphicSelectorEngines(game::INTERNET, cSquare, optionsMenuPlayer, TRUE);
    selectorEnginesComputer = new GraphicSelectorEngines(game::COMPUTER, cSquare, optionsMenuPlayer, TRUE);
}

GraphicSelectorEnginesMenu::~GraphicSelectorEnginesMenu()
{
    selectorEnginesLocal = nullptr;
    selectorEnginesInternet = nullptr;
    selectorEnginesComputer = nullptr;
    dSort = -1;
}

void GraphicSelectorEnginesMenu::constructItemsMenu()
{
    struct Sort {
        int id;
        const char* key;
        int y;
    };
    const Sort sorts[] = {{ITEM_LOCAL, "options.selector.engines.button.localplayers", 56},
                          {ITEM_INTERNET, "options.selector.engines.button.internetplayers", 79},
                          {ITEM_COMPUTER, "options.selector.engines.button.computerengines", 102}};
    GraphicMenuInfo* info = getMenuInfo();
    for (const Sort& s : sorts) {
        auto* button =
            new GraphicMenuItemButton(585, s.y, game::ResourceBundle::getMessage(s.key), 22, s.id, true, this);
        button->setToggleMode(1);
        button->setEventGroupId(2);
        info->addMenuItem(button);
    }
    info->getMenuItem(ITEM_LOCAL)->setChecked(true);
    setSort(game::LOCAL);
    updateItemsMenu();
}

// Fits the bottom row to the current sort and can be called repeatedly, since a button is added
// only when its id is absent. The home page and Create buttons share the spot at 585, 470, so each
// branch removes the other's buttons. The removals also run for absent ids, as on the first call,
// when no home page button exists yet.
void GraphicSelectorEnginesMenu::updateItemsMenu()
{
    GraphicMenuInfo* info = getMenuInfo();
    const INT s = getSort();
    auto add = [&](int id, const std::string& text, int x, int type) {
        auto* button = new GraphicMenuItemButton(x, 470, text, type, id, true, this);
        button->setEventGroupId(2);
        info->addMenuItem(button);
        return button;
    };
    if (s != game::LOCAL && s != game::INTERNET) {
        if (info->getMenuItem(ITEM_HOME_PAGE) == nullptr) {
            GraphicMenuItemButton* home = add(ITEM_HOME_PAGE, "", 585, 30);
            // Its look does not follow the mouse; clicks still arrive.
            home->setEnabled(false);
            home->setState(ITEM_STATE_NORMAL);
        }
        info->removeMenuItem(ITEM_CREATE);
        info->removeMenuItem(ITEM_DELETE);
        return;
    }
    const struct {
        int id;
        const char* key;
        int x;
    } buttons[] = {{ITEM_CREATE, "options.selector.engines.button.create", 585},
                   {ITEM_DELETE, "options.selector.engines.button.delete", 689}};
    for (const auto& b : buttons) {
        GraphicMenuItem* item = info->getMenuItem(b.id);
        if (item == nullptr)
            item = add(b.id, game::ResourceBundle::getMessage(b.key), b.x, 2);
        // Also done for buttons that already exist, so Create and Delete are back in their normal,
        // enabled state after onClick has checked one.
        item->setState(ITEM_STATE_NORMAL);
        item->setEnabled(true);
    }
    info->removeMenuItem(ITEM_HOME_PAGE);
}

// Only records the sort; showSortList and updateItemsMenu have to follow before the screen shows
// it.
void GraphicSelectorEnginesMenu::setSort(INT d) { dSort = d; }
INT GraphicSelectorEnginesMenu::getSort() { return dSort; }
CHAR GraphicSelectorEnginesMenu::getSquare() { return cSquare; }
GraphicOptionsMenuPlayer* GraphicSelectorEnginesMenu::getOptionsMenuPlayer() { return optionsMenuPlayer; }
GraphicOptionsMenu* GraphicSelectorEnginesMenu::getOptionsMenu() { return optionsMenuPlayer->getOptionsMenu(); }

// Returns a null reference for an unknown sort, after logging it. Callers must test the result, as
// deletePlayer does, or check the sort first, as addGameEngineInfoItem does.
ot::RefPtr<GraphicSelectorEngines> GraphicSelectorEnginesMenu::getGraphicSelectorEngines(INT d)
{
    switch (d) {
    case game::LOCAL: return selectorEnginesLocal;
    case game::COMPUTER: return selectorEnginesComputer;
    case game::INTERNET: return selectorEnginesInternet;
    default:
        logger().error(format("Error in GraphicSelectorEnginesMenu::getGraphicSelectorEngines(INT dSort), unknown "
                              "dSort: %d",
                              d));
        return ot::RefPtr<GraphicSelectorEngines>();
    }
}

void GraphicSelectorEnginesMenu::addGameEngineInfoItem(const ot::RefPtr<game::GameEngineInfo>& info)
{
    if (info.isNull())
        return;
    const INT sort = info->getSort();
    // Filtered here because the call below dereferences its result untested; a player of another
    // sort is dropped without a log entry.
    if (sort != game::LOCAL && sort != game::COMPUTER && sort != game::INTERNET)
        return;
    getGraphicSelectorEngines(sort)->addGameEngineInfoItem(info);
}

// ---- showing --------------------------------------------------------------------------------------

void GraphicSelectorEnginesMenu::showSortList(INT d)
{
    // At most one comparison can hold, so showing one list hides the other two; a value that is no
    // sort, such as the -1 from setVisible, hides all three.
    selectorEnginesLocal->setVisible(d == game::LOCAL);
    selectorEnginesInternet->setVisible(d == game::INTERNET);
    selectorEnginesComputer->setVisible(d == game::COMPUTER);
}

void GraphicSelectorEnginesMenu::setVisible(bool b)
{
    if (b) {
        // Without a player on this side the menu opens on the network list. For a computer player,
        // s becomes COMPUTER: only that button is checked, that list is shown, and updateItemsMenu
        // swaps Create and Delete for the home page button.
        INT s = game::INTERNET;
        ot::RefPtr<game::GameEngineInfo> player = getOptionsMenu()->getGameEngineInfoBySquare(cSquare);
        if (!player.isNull())
            s = player->getSort();
        setSort(s);
        GraphicMenuInfo* info = getMenuInfo();
        const struct {
            int id;
            INT sort;
        } buttons[] = {{ITEM_LOCAL, game::LOCAL}, {ITEM_INTERNET, game::INTERNET}, {ITEM_COMPUTER, game::COMPUTER}};
        for (const auto& button : buttons)
            if (GraphicMenuItem* item = info->getMenuItem(button.id))
                item->setChecked(s == button.sort);
        showSortList(getSort());
    } else {
        showSortList(-1);
    }
    updateItemsMenu();
    GraphicMenu::setVisible(b);
}

// ---- input --------------------------------------------------------------------------------------------

void GraphicSelectorEnginesMenu::onClick(int dId)
{
    switch (dId) {
    case ITEM_LOCAL:
        logger().debug("GraphicSelectorEnginesMenu::onClick(), click on LOCAL PLAYERS");
        setSort(game::LOCAL);
        showSortList(game::LOCAL);
        break;
    case ITEM_INTERNET:
        logger().debug("GraphicSelectorEnginesMenu::onClick(), click on INTERNET PLAYERS");
        setSort(game::INTERNET);
        showSortList(game::INTERNET);
        break;
    case ITEM_COMPUTER:
        logger().debug("GraphicSelectorEnginesMenu::onClick(), click on COMPUTER ENGINES");
        setSort(game::COMPUTER);
        showSortList(game::COMPUTER);
        break;
    case ITEM_CREATE: createPlayer(); break;
    case ITEM_DELETE: deletePlayer(dId); break;
    case ITEM_HOME_PAGE: openHomePage(); break;
    default:
        logger().error(format("Error in GraphicSelectorEnginesMenu::onClick(INT dId), unknown dId: %d", dId));
        break;
    }
    // Comes before updateItemsMenu, which then returns Create and Delete to their normal state or
    // removes the buttons that do not suit the new sort.
    getMenuInfo()->setChecked(dId, true);
    updateItemsMenu();
}

void GraphicSelectorEnginesMenu::createPlayer()
{
    ot::RefPtr<Face> face;
    LONG type = game::ENGINE_TYPE_REMOTE;
    const INT sort = getSort();
    if (sort == game::LOCAL) {
        // If this face is null, the method ends at the test below without a message and nothing is
        // created.
        face = game::GameConfig::getFace(0);
        type = game::ENGINE_TYPE_PLAYER;
    } else if (sort == game::INTERNET) {
        face = new Face("EMPTY", "EMPTY");
        for (int i = FACE_NORMAL; i <= FACE_LOSE; ++i)
            face->setAnimationInfo(
                i, new AnimationInfo(ANIMATION_FORMAT_FLIC, "gfx/engines/disconnected.flc", CYCLIC, 154, 157));
        face->setAnimationInfo(FACE_MOUSEOVER, new AnimationInfo(ANIMATION_FORMAT_FLIC, "gfx/engines/disconnected2.flc",
                                                                 CYCLIC, 154, 157));
    }
    // Computer players are not made here; a person needs a face.
    if (face.isNull())
        return;
    GraphicOptionsMenu* options = getOptionsMenu();
    ot::RefPtr<game::GameEngineInfo> player;
    String suffix;
    INT i = 1;
    // The suffix lags one step behind i: the first pass uses the bare name, then i = 2 gives
    // "EMPTY2". After "EMPTY99" i reaches 100 and the loop stops, so at most 99 names are tried.
    // Each pass builds a new GameEngineInfo, and the assignment lets go of the rejected one.
    do {
        player = new game::GameEngineInfo(type, sort, "EMPTY" + suffix, "EMPTY", face);
        player->setRemoteName(player->getName());
        ++i;
        suffix = intToString(i);
    } while (!options->getGameEngineInfoByName(player->getName()).isNull() && i < MAX_NAME_CANDIDATES);
    // The loop also ends when the names run out, so the last name has to be tested again before
    // anything is queued or added.
    if (!options->getGameEngineInfoByName(player->getName()).isNull()) {
        GraphicSysCom::postMessage(
            format(game::ResourceBundle::getMessage("options.createduplicatenameofengine"), player->getName()));
        return;
    }
    // The command gets the same object that goes to the options screen and the list. The row must
    // be added before selectGameEngineInfo can find it.
    options->getCommandProxy()->addCommand(ot::RefPtr<game::Command>(
        new GraphicSelectorEnginesMenuCommand(GraphicSelectorEnginesMenuCommand::ADD, player)));
    options->addGameEngineInfo(player);
    addGameEngineInfoItem(player);
    if (ot::RefPtr<GraphicSelectorEngines> list = getGraphicSelectorEngines(sort))
        list->selectGameEngineInfo(player);
}

// Goes from the checked row's id to its GameEngineInfo and on to the unique id, and gives up
// before any change if one of them is missing. dId serves only the log texts.
void GraphicSelectorEnginesMenu::deletePlayer(int dId)
{
    const INT s = getSort();
    if (s != game::LOCAL && s != game::INTERNET)
        return;
    ot::RefPtr<GraphicSelectorEngines> list = getGraphicSelectorEngines(s);
    if (list.isNull()) {
        logger().error(format("Error in GraphicSelectorEnginesMenu::onClick(INT dId), null selected selector of "
                              "engines ,dId: %d",
                              dId));
        return;
    }
    const int id = list->getSelectorMenuInfo()->getCheckedMenuItemId(1);
    if (id == -1)
        return;
    ot::RefPtr<game::GameEngineInfo> player = list->getGameEngineInfo(id);
    if (player.isNull()) {
        logger().error(format("Error in GraphicSelectorEnginesMenu::onClick(INT dId), GameEngineInfo not found for "
                              "menuItemId: %d",
                              id));
        return;
    }
    const LONG uid = player->getUniqueId();
    if (uid == -1)
        return;
    GraphicOptionsMenu* options = getOptionsMenu();
    // The unique id is queued rather than the row id, which holds only until the list is rebuilt.
    options->getCommandProxy()->addCommand(ot::RefPtr<game::Command>(
        new GraphicSelectorEnginesMenuCommand(GraphicSelectorEnginesMenuCommand::REMOVE, uid)));
    options->removeGameEngineInfo(uid);
    list->removeGameEngineInfo(uid);
}

void GraphicSelectorEnginesMenu::openHomePage()
{
    // The event is a toggle, so it is sent only in full screen mode; sent from a window it would
    // switch the wrong way.
    if (game::GameConfig::isFullscreen())
        pushUserEvent(UM_TOGGLE_FULLSCREEN, -1);
    logger().debug("GraphicSelectorEnginesMenu::onClick(..), opening home vorlane page");
    GraphicSysCom::openOrTell(game::GameConfig::getHomePage());
}

void GraphicSelectorEnginesMenu::onEnter(int) {}
void GraphicSelectorEnginesMenu::onMouseClick(int, int) {}

void GraphicSelectorEnginesMenu::update()
{
    // Queued commands run before the lists are updated, so the lists work with any changes in the
    // same pass.
    executeCommands();
    selectorEnginesLocal->update();
    selectorEnginesInternet->update();
    selectorEnginesComputer->update();
}

void GraphicSelectorEnginesMenu::clearCommands()
{
    GraphicMenu::clearCommands();
    selectorEnginesLocal->clearCommands();
    selectorEnginesInternet->clearCommands();
    selectorEnginesComputer->clearCommands();
}

void GraphicSelectorEnginesMenu::draw()
{
    try {
        RECT rc = {0, 0, 216, 466};
        // The background goes down first; drawn after GraphicMenu::draw it would paint over the
        // buttons. Its place and size repeat the constructor's 582, 41 and 216 by 466.
        BltObject(582, 41, &rc, TEXTURE_EXTENSION_MENU_ENGINES);
        GraphicMenu::draw();
    } catch (...) {
        logger().error("Caught unknown exception in GraphicSelectorEnginesMenu::draw()");
        throw;
    }
}

} // namespace graphics
