/*
 * Runs the game tab of the options screen, showing the picture of the current game type and, for
 * type 1, a radio button for auto advice. These items form event group 1, which is removed and
 * rebuilt when the tab is shown or given another game type. The advice choice stays in a field
 * until update turns it into a command. The owning screen calls onShow, update and clearCommands,
 * and the tab passes the last two on to its games selector.
 */
#include "graphics/screens/GraphicOptionsMenuGame.h"

#include "game/Game.h"
#include "game/GameConfig.h"
#include "game/GameInfo.h"
#include "graphics/board/GBScreenCommand.h"
#include "graphics/board/GraphicBoard.h"
#include "graphics/faces/PictureAnimationInfo.h"
#include "graphics/screens/GraphicOptionsMenu.h"
#include "graphics/screens/GraphicOptionsMenuGameCommand.h"
#include "graphics/screens/GraphicSelectorGames.h"
#include "graphics/toolkit/EventObject.h"
#include "graphics/toolkit/GraphicMenuInfo.h"
#include "graphics/toolkit/GraphicMenuItemPictAnimation.h"
#include "graphics/toolkit/GraphicMenuItemRadioButton.h"

#include <log4cpp/Category.hh>

namespace graphics {

namespace {

log4cpp::Category& logger()
{
    static log4cpp::Category& c = getCategory("graphic.GraphicOptionsMenuGame");
    return c;
}

const int PICTURE_WIDTH = 438;
const int PICTURE_HEIGHT = 298;

} // namespace

GraphicOptionsMenuGame::GraphicOptionsMenuGame(GraphicOptionsMenu* optionsMenu, BOOL)
    : GraphicMenu(2, 115, 41, 467, 466), optionsMenu(optionsMenu)
{
    logger().debug(format("Constructing GraphicOptionsMenuGame, eventVector size:%d",
                          static_cast<int>(EventObject::getEventObjectVector().size())));
    // The options screen calls onShow itself, after it has set the game info that the items are
    // built from.
    setOnShowEnabled(false);
    selectorGames = new GraphicSelectorGames(this, TRUE);
}

GraphicOptionsMenuGame::~GraphicOptionsMenuGame() { selectorGames = nullptr; }

GraphicOptionsMenu* GraphicOptionsMenuGame::getOptionsMenu() { return optionsMenu; }
ot::RefPtr<GraphicSelectorGames> GraphicOptionsMenuGame::getSelectorGames() { return selectorGames; }
ot::RefPtr<game::GameInfo> GraphicOptionsMenuGame::getGameInfo() { return gameInfo; }
void GraphicOptionsMenuGame::setGameInfo(const ot::RefPtr<game::GameInfo>& info) { gameInfo = info; }
BOOL GraphicOptionsMenuGame::isAutoAdviceMode() { return bAutoAdviceMode; }
void GraphicOptionsMenuGame::setAutoAdviceMode(BOOL b) { bAutoAdviceMode = b; }

// A null info only removes the items. The previous game info is kept, so the next onShow builds
// its items again.
void GraphicOptionsMenuGame::changeGameInfo(const ot::RefPtr<game::GameInfo>& info)
{
    if (!info.isNull()) {
        setGameInfo(info);
        getMenuInfo()->removeEventGroup(1);
        constructItemsMenu();
    } else {
        getMenuInfo()->removeEventGroup(1);
    }
}

ot::RefPtr<PictureAnimationInfo> GraphicOptionsMenuGame::pictureOf(const String& sFile)
{
    // The index operator adds a null entry for a new file name, and the reference lets the
    // assignment below fill that entry. Later requests for the same name reuse the object.
    ot::RefPtr<PictureAnimationInfo>& info = pictures[sFile];
    if (info.isNull())
        info = new PictureAnimationInfo(sFile, PICTURE_WIDTH, PICTURE_HEIGHT);
    return info;
}

// Adds items without removing old ones, so callers clear group 1 first; otherwise the picture and
// the button would be there twice. Without a game info the tab stays empty.
void GraphicOptionsMenuGame::constructItemsMenu()
{
    if (gameInfo.isNull())
        return;
    GraphicMenuInfo* info = getMenuInfo();
    ot::RefPtr<PictureAnimationInfo> picture = pictureOf(gameInfo->getPicture());
    auto* item = new GraphicMenuItemPictAnimation(129, 102, PICTURE_WIDTH, PICTURE_HEIGHT, 0, ITEM_PICTURE, true, this,
                                                  picture, picture);
    // The group number is what lets removeEventGroup(1) find the item again, so every item added
    // here needs it.
    item->setEventGroupId(1);
    info->addMenuItem(item);
    if (gameInfo->getType() == 1) {
        auto* advice = new GraphicMenuItemRadioButton(308, 295, "", 0, ITEM_AUTO_ADVICE, true, this);
        advice->setEventGroupId(1);
        // The button is new after each rebuild and takes its state from the field, so a choice
        // survives a change of game type.
        advice->setOn(bAutoAdviceMode != FALSE);
        info->addMenuItem(advice);
    }
}

void GraphicOptionsMenuGame::onShow()
{
    // Reading the configured value again discards a choice that was made earlier and then
    // cancelled.
    bAutoAdviceMode = game::GameConfig::isAutoAdviceMode();
    getMenuInfo()->removeEventGroup(1);
    constructItemsMenu();
}

void GraphicOptionsMenuGame::setVisible(bool b)
{
    GraphicMenu::setVisible(b);
    selectorGames->setVisible(b);
}

void GraphicOptionsMenuGame::onClick(int dId)
{
    logger().debug(format("onMouseClick on menu item dId %d", dId));
    GraphicMenuItem* item = getMenuInfo()->getMenuItem(dId);
    if (item == nullptr || dId != ITEM_AUTO_ADVICE)
        return;
    // The field copies the button's state instead of flipping its own value, so the two cannot
    // drift apart.
    if (auto* advice = dynamic_cast<GraphicMenuItemRadioButton*>(item))
        bAutoAdviceMode = advice->isOn() ? TRUE : FALSE;
}

void GraphicOptionsMenuGame::onEnter(int) {}

void GraphicOptionsMenuGame::onBlur(int dId)
{
    logger().debug(format("onBlur on menu item dId %d", dId));
    onEnter(dId);
}

void GraphicOptionsMenuGame::onMouseClick(int x, int y)
{
    logger().debug(format("onMouseClick on menu [%d,%d]", x, y));
}

void GraphicOptionsMenuGame::update()
{
    // This command is only queued here and runs with executeCommands at the end, after the games
    // selector has been updated.
    auto* command = new GraphicOptionsMenuGameCommand(GraphicOptionsMenuGameCommand::AUTO_ADVICE);
    command->setAutoAdviceMode(bAutoAdviceMode);
    addCommand(ot::RefPtr<game::Command>(command));
    ot::RefPtr<GraphicBoard> board = GraphicBoard::getInstance();
    if (!board.isNull()) {
        // The board draws advice for whatever game it shows: only the
        // training game may get it, never a rated one.
        bool training = false;
        // The test uses the game on the board, not the type selected in this tab. Without a
        // running game or its info, training stays false.
        if (ot::RefPtr<game::Game> running = board->getGame())
            if (ot::RefPtr<game::GameInfo> type = running->getGameInfo())
                training = type->isTraining() != FALSE;
        // One of the two commands is sent in either case, so switching the option off also removes
        // advice already drawn. Auto advice on with a game that is not training gives
        // GB_UNDRAW_ADVICE.
        const int kind = bAutoAdviceMode && training ? GB_DRAW_ADVICE : GB_UNDRAW_ADVICE;
        // This goes to the board's own queue, so the executeCommands call below does not run it.
        board->addCommand(ot::RefPtr<game::Command>(new GBScreenCommand(board, kind)));
    }
    selectorGames->update();
    executeCommands();
}

void GraphicOptionsMenuGame::clearCommands()
{
    // The selector keeps its own queue, which the base class call does not empty.
    selectorGames->clearCommands();
    GraphicMenu::clearCommands();
}

void GraphicOptionsMenuGame::draw() { GraphicMenu::draw(); }

} // namespace graphics
