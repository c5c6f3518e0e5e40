/*
 * Runs the load screen and the save screen, two instances of one class that bLoad tells apart. A
 * clicked row arrives through selectFile() and typed text through onBlur(), which resolves it to a
 * path and calls selectFile() too. That method previews the game on the board and stores the path
 * in sFileName and its shown form in the input; checkSelected() then matches the checked row to
 * the input. Delete and Done do not touch the file here but add a command that carries its path.
 */
#include "graphics/screens/GraphicSelectorSavesMenu.h"

#include "game/Game.h"
#include "game/GameConfig.h"
#include "game/Referee.h"
#include "game/ResourceBundle.h"
#include "game/XMLGameState.h"
#include "gfx.h"
#include "graphics/board/GraphicBoard.h"
#include "graphics/screens/GraphicMainMenu.h"
#include "graphics/screens/GraphicSelectorSaves.h"
#include "graphics/screens/GraphicSelectorSavesMenuCommand.h"
#include "graphics/toolkit/GraphicMenuInfo.h"
#include "graphics/toolkit/GraphicMenuItemButton.h"
#include "graphics/toolkit/GraphicMenuItemInput.h"
#include "graphics/toolkit/GraphicSysCom.h"
#include "ot/AutoLock.h"
#include "ot/StringUtils.h"
#include "ot/io/File.h"

#include <log4cpp/Category.hh>

namespace graphics {

namespace {

log4cpp::Category& logger()
{
    static log4cpp::Category& c = getCategory("graphic.GraphicSelectorSavesMenu");
    return c;
}

ot::RefPtr<GraphicSelectorSavesMenu>& instanceRef(bool bLoad)
{
    // One pointer for each mode, so both screens can exist at once, each with its own board, list
    // and file name.
    static ot::RefPtr<GraphicSelectorSavesMenu> load;
    static ot::RefPtr<GraphicSelectorSavesMenu> save;
    return bLoad ? load : save;
}

// The file rows also number from 5, but they live in the menu of selectorSaves, so the ids do not
// meet.
enum { ID_INPUT = 5, ID_DELETE = 6, ID_DONE = 7, ID_CANCEL = 8 };

// Puts a game on a preview board through a referee that only draws.
void drawGameOn(const ot::RefPtr<GraphicBoard>& board, const ot::RefPtr<game::Game>& game, int dDrawMode)
{
    // Cleared first, so that the moves are redrawn on an empty board and nothing of the previous
    // preview remains.
    board->resetBoard();
    board->setGame(game);
    ot::RefPtr<game::Referee> referee(new game::Referee(game));
    referee->setGraphicBoard(board);
    referee->setDrawMode(dDrawMode);
    referee->redrawAllMoves();
}

} // namespace

ot::RefPtr<GraphicSelectorSavesMenu> GraphicSelectorSavesMenu::getInstance(bool bLoad)
{
    ot::RefPtr<GraphicSelectorSavesMenu>& ref = instanceRef(bLoad);
    if (!ref)
        ref = new GraphicSelectorSavesMenu(bLoad);
    return ref;
}

ot::RefPtr<GraphicSelectorSavesMenu> GraphicSelectorSavesMenu::getExistingInstance(bool bLoad)
{
    return instanceRef(bLoad);
}

void GraphicSelectorSavesMenu::releaseInstance()
{
    instanceRef(true) = nullptr;
    instanceRef(false) = nullptr;
}

GraphicSelectorSavesMenu::GraphicSelectorSavesMenu(bool load)
    : GraphicMenu(load ? 8 : 9, 582, 41, 216, 466), bLoad(load)
{
    logger().debug(format("Constructing GraphicSelectorSavesMenu, eventVector size:%d",
                          static_cast<int>(EventObject::getEventObjectVector().size())));
    board = new GraphicBoard(19, 19);
    board->setPlayBoard(false);
    selectorSaves = new GraphicSelectorSaves(this);
    const String p = game::GameConfig::getSaveFileName();
    // The load screen starts empty when the configured file is gone. The save screen keeps the
    // name, since it may be one that is still to be written.
    if (bLoad && !ot::io::File(p).exists())
        setFileName("");
    else
        setFileName(p);
    // Needs the file name set above, which it copies into the input. checkSelected() comes after
    // it because it reads that input to find the row.
    constructItemsMenu();
    selectorSaves->checkSelected();
    // No preview is drawn during construction; setVisible() or loadBoardIfNotLoaded() does it
    // later.
    bBoardLoaded = false;
}

GraphicSelectorSavesMenu::~GraphicSelectorSavesMenu()
{
    // The list keeps a plain pointer to this screen, so it goes first. The board may hold the
    // running game itself, drawn by loadBoard(), and lets go of it here.
    delete selectorSaves;
    selectorSaves = nullptr;
    if (board)
        board->setGame(ot::RefPtr<game::Game>());
    board = nullptr;
}

void GraphicSelectorSavesMenu::constructItemsMenu()
{
    GraphicMenuInfo* items = getMenuInfo();
    items->addMenuItem(new GraphicMenuItemButton(
        585, 144, game::ResourceBundle::getMessage("saves.selector.button.delete"), 22, ID_DELETE, true, this));
    items->addMenuItem(new GraphicMenuItemButton(
        585, 470, game::ResourceBundle::getMessage("saves.selector.button.done"), 3, ID_DONE, true, this));
    items->addMenuItem(new GraphicMenuItemButton(
        689, 470, game::ResourceBundle::getMessage("saves.selector.button.cancel"), 3, ID_CANCEL, true, this));
    auto* input = new GraphicMenuItemInput(603, 106, 169, 23, 0, ID_INPUT, true, this);
    input->setFontType(1);
    input->setVariant(5);
    input->setClearOnEnter(false);
    input->setUnfocusOnEnter(true);
    input->setShowIdleCaret(false);
    input->setCentered(true);
    input->setCaseMode(1);
    input->setCaretYOffset(-1);
    items->addMenuItem(input);
    // Must follow addMenuItem(), because setInputText() finds the field by its id and does nothing
    // when there is none.
    setInputText(getFileName());
}

GraphicSelectorSaves* GraphicSelectorSavesMenu::getSelectorSaves() { return selectorSaves; }
bool GraphicSelectorSavesMenu::isBoardLoaded() { return bBoardLoaded; }
void GraphicSelectorSavesMenu::setBoardLoaded(bool b) { bBoardLoaded = b; }
bool GraphicSelectorSavesMenu::isLoad() { return bLoad; }
ot::RefPtr<GraphicBoard> GraphicSelectorSavesMenu::getBoard() { return board; }
String GraphicSelectorSavesMenu::getFileName() { return sFileName; }

void GraphicSelectorSavesMenu::setFileName(const String& sFile) { sFileName = ot::StringUtils::trim(sFile); }

void GraphicSelectorSavesMenu::loadBoardIfNotLoaded()
{
    if (!bBoardLoaded)
        loadBoard(sFileName);
}

String GraphicSelectorSavesMenu::getInputText()
{
    auto* input = dynamic_cast<GraphicMenuItemInput*>(getMenuInfo()->getMenuItem(ID_INPUT));
    return input ? input->getText() : String();
}

void GraphicSelectorSavesMenu::setInputText(const String& sFilePath)
{
    auto* input = dynamic_cast<GraphicMenuItemInput*>(getMenuInfo()->getMenuItem(ID_INPUT));
    if (!input)
        return;
    // The view is at most 32 long, so the input may hold less than the full file name.
    // fileForInput() makes up for this by way of the checked row.
    const String view = sFilePath.empty() ? String() : GraphicSelectorSaves::getFileNameView(sFilePath);
    input->setText(view);
    // Puts the caret behind the last character: for "MYGAME" that is 6.
    input->setCaretPos(static_cast<int>(view.size()));
    input->layoutText();
}

void GraphicSelectorSavesMenu::selectFile(const String& sFilePath)
{
    // The board is left as it is when the same file is already shown. The test needs the old
    // sFileName and so comes before setFileName().
    if (!bBoardLoaded || sFilePath != sFileName)
        loadBoard(sFilePath);
    setFileName(sFilePath);
    setInputText(sFilePath);
}

bool GraphicSelectorSavesMenu::loadBoard(const String& sFile)
{
    // Cleared first, so that an exit without a drawn game reports an unloaded board.
    bBoardLoaded = false;
    if (sFile.empty()) {
        board->resetBoard();
        return false;
    }
    ot::RefPtr<game::Game> game;
    if (ot::io::File(sFile).exists()) {
        try {
            game = game::XMLGameState::load(sFile);
        } catch (const utils::CException& e) {
            // game stays null after a failed load. The load screen then returns false, while the
            // save screen goes on to show the running game, just as it does for a new name.
            GraphicSysCom::postMessage(e.getReason(), 1);
        }
    } else if (bLoad) {
        GraphicSysCom::postMessage(game::ResourceBundle::getMessage("io.filenotfound") + " " + sFile, 1);
    }
    if (game) {
        drawGameOn(board, game, 1);
        bBoardLoaded = true;
    } else if (!bLoad) {
        // Saving under a new name: show what would be written.
        ot::RefPtr<game::Referee> referee = game::Referee::getInstance();
        ot::RefPtr<game::Game> current = referee ? referee->getGame() : ot::RefPtr<game::Game>();
        if (current) {
            // The referee thread can add moves to the running game, so the lock is held until the
            // drawing is done. This is the live game, not a copy.
            ot::AutoLock lock(*current);
            drawGameOn(board, current, 0);
            bBoardLoaded = true;
        }
    }
    return bBoardLoaded;
}

String GraphicSelectorSavesMenu::fileForInput(const String& sText)
{
    const int checked = selectorSaves->getCheckedRowId();
    String rowPath;
    // The checked row comes first because a view does not lead back to every file. "MyGame.xml" is
    // shown as MYGAME, but getFileName() would turn that into "mygame.xml", another file where
    // case matters. If the text no longer matches the row, it is treated as a typed name, and a
    // refused one gives an empty path.
    if (checked != -1 && selectorSaves->findFilePath(checked, &rowPath) &&
        GraphicSelectorSaves::getFileNameView(rowPath) == sText)
        return rowPath;
    return GraphicSelectorSaves::getFileName(sText);
}

void GraphicSelectorSavesMenu::onBlur(int dId)
{
    if (dId != ID_INPUT)
        return;
    logger().debug("GraphicSelectorSavesMenu::onBlur(), blur on INPUT");
    const String text = getInputText();
    // Trimming only decides whether there is a name at all; the text is passed on as typed.
    if (!ot::StringUtils::trim(text).empty()) {
        // A listed game keeps its own file; checkSelected below finds its row.
        selectorSaves->checkSelected();
        const String file = fileForInput(text);
        if (file.empty()) {
            tellRefusedName(text);
        } else {
            // An accepted name ends the memory of a refused one, so that typing the bad name again
            // brings the message again.
            sToldRefusedName.clear();
            selectFile(file);
        }
    }
    // Run again because selectFile() may have rewritten the input. For a blank input no row
    // matches, and the check mark is removed.
    selectorSaves->checkSelected();
}

void GraphicSelectorSavesMenu::tellRefusedName(const String& sName)
{
    GraphicSysCom::postMessage(format(game::ResourceBundle::getMessage("io.invalidgamename"), sName), 1);
    // Remembered for Done, whose click first causes the blur that has just shown this message.
    sToldRefusedName = sName;
}

void GraphicSelectorSavesMenu::onClick(int dId)
{
    switch (dId) {
    case ID_DELETE: {
        logger().debug("GraphicSelectorSavesMenu::onClick(), click on DELETE");
        const int r = selectorSaves->getCheckedRowId();
        String rowPath;
        // The path is copied out before removeFileName() erases it from the map. The row
        // disappears at once, while the command keeps the path for the deletion. Without a checked
        // row nothing happens.
        if (r != -1 && selectorSaves->findFilePath(r, &rowPath)) {
            // The file of the row the user sees selected, whatever was typed.
            addCommand(new GraphicSelectorSavesMenuCommand(GraphicSelectorSavesMenuCommand::DELETE, rowPath));
            selectorSaves->removeFileName(r);
        }
        break;
    }
    case ID_DONE: {
        logger().debug("GraphicSelectorSavesMenu::onClick(), click on DONE");
        const String text = getInputText();
        // With a blank input no command is added, but the screen still closes below.
        if (!ot::StringUtils::trim(text).empty()) {
            const String file = fileForInput(text);
            if (file.empty()) {
                // The screen stays open so the name can be mended. A click on
                // done leaves the input first: a name told there is not told twice.
                if (text == sToldRefusedName)
                    sToldRefusedName.clear();
                else
                    tellRefusedName(text);
                // The silent case holds for one click: it clears the remembered name, so a second
                // click on Done with the same text shows the message again.
                getMenuInfo()->setChecked(dId, true);
                return;
            }
            setFileName(file);
            addCommand(new GraphicSelectorSavesMenuCommand(
                bLoad ? GraphicSelectorSavesMenuCommand::LOAD : GraphicSelectorSavesMenuCommand::SAVE, sFileName));
        }
        // Comes after addCommand() and before the list is read again, so that a file saved by this
        // call already gets its row.
        update();
        if (!bLoad) {
            selectorSaves->reloadFileList();
            selectorSaves->checkSelected();
        }
        if (!GraphicMainMenu::getInstance()->closeMenu(getMenuId()))
            setVisible(false);
        break;
    }
    case ID_CANCEL:
        logger().debug("GraphicSelectorSavesMenu::onClick(), click on CANCEL");
        // Done before closing, so that a command still waiting, such as one from Delete, is
        // dropped with the rest.
        clearCommands();
        if (!GraphicMainMenu::getInstance()->closeMenu(getMenuId()))
            setVisible(false);
        break;
    // Clicks on these ids need no action of their own; they are listed to keep them out of the
    // error log.
    case 4:
    case ID_INPUT: break;
    default: logger().error("GraphicSelectorSavesMenu::onClick(), unknown Id"); break;
    }
    getMenuInfo()->setChecked(dId, true);
}

void GraphicSelectorSavesMenu::onEnter(int) {}
void GraphicSelectorSavesMenu::onMouseClick(int, int) {}

void GraphicSelectorSavesMenu::draw()
{
    try {
        RECT source = {0, 0, 216, 466};
        BltObject(582, 41, &source, bLoad ? 25 : 26);
        GraphicMenu::draw();
    } catch (...) {
        logger().error("Caught unknown exception in GraphicSelectorSavesMenu::draw()");
        throw;
    }
}

void GraphicSelectorSavesMenu::setVisible(bool bVisible)
{
    // The list goes first: on becoming visible it reads the directory again and checks the row
    // that matches the input.
    selectorSaves->setVisible(bVisible);
    // The preview is loaded at every showing, even if the path is unchanged, because the file or
    // the running game may have changed since. Hiding skips the load and any message it could
    // raise.
    if (bVisible)
        loadBoard(sFileName);
    board->setVisible(bVisible);
    GraphicMenu::setVisible(bVisible);
}

} // namespace graphics
