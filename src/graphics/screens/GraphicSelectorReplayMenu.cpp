/*
 * Steps a board through a copied game, by the clock or by a click in the move list. onShow() makes
 * two copies of the referee's game: game keeps the full sequence as the source, and shownGame is
 * the position now on the board. For a step, showReplayPosition() copies game again, cuts the copy
 * to the wanted length and hands it to showReplayStep(), which brings the board over from its old
 * game. updateReplay() supplies the next position while playback runs, and a row click in
 * replayMoves supplies its own.
 */
#include "graphics/screens/GraphicSelectorReplayMenu.h"

#include "game/Game.h"
#include "game/Referee.h"
#include "game/ResourceBundle.h"
#include "gfx.h"
#include "graphics/board/GraphicBoard.h"
#include "graphics/screens/GraphicMainMenu.h"
#include "graphics/screens/GraphicSelectorReplayMoves.h"
#include "graphics/toolkit/GraphicMenuInfo.h"
#include "graphics/toolkit/GraphicMenuItemButton.h"
#include "ot/AutoLock.h"
#include "utils/utils.h"
#include "win32/win32.h"

#include <log4cpp/Category.hh>

#include <cstdint>

namespace graphics {

namespace {

log4cpp::Category& logger()
{
    static log4cpp::Category& c = getCategory("graphic.GraphicSelectorReplayMenu");
    return c;
}

ot::RefPtr<GraphicSelectorReplayMenu>& instanceRef()
{
    static ot::RefPtr<GraphicSelectorReplayMenu> instance;
    return instance;
}

// These ids also serve for lookup: setReplayRunning() finds the start button by ID_START to change
// its caption.
enum { ID_START = 4, ID_CANCEL = 6 };
constexpr uint32_t STEP_PERIOD_MS = 800;

} // namespace

ot::RefPtr<GraphicSelectorReplayMenu> GraphicSelectorReplayMenu::getInstance()
{
    if (!instanceRef())
        instanceRef() = new GraphicSelectorReplayMenu();
    return instanceRef();
}

ot::RefPtr<GraphicSelectorReplayMenu> GraphicSelectorReplayMenu::getExistingInstance() { return instanceRef(); }

void GraphicSelectorReplayMenu::releaseInstance() { instanceRef() = nullptr; }

GraphicSelectorReplayMenu::GraphicSelectorReplayMenu() : GraphicMenu(20, 582, 41, 216, 466)
{
    logger().debug(format("Constructing GraphicSelectorReplayMenu, eventVector size:%d",
                          static_cast<int>(EventObject::getEventObjectVector().size())));
    // The order counts: setReplayRunning() at the end looks up the start button, which is created
    // without a caption in constructItemsMenu(), and gives it its first text.
    board = new GraphicBoard(19, 19);
    board->setPlayBoard(false);
    replayMoves = new GraphicSelectorReplayMoves(this);
    constructItemsMenu();
    dLastStepTime = -1;
    setReplayReady(false);
    setReplayRunning(false);
}

GraphicSelectorReplayMenu::~GraphicSelectorReplayMenu()
{
    // The list is a plain owned pointer and is deleted by hand. The board is shared through
    // getBoard() and may outlive this screen, so it is detached from the replayed game before the
    // reference is dropped.
    delete replayMoves;
    replayMoves = nullptr;
    if (board)
        board->setGame(ot::RefPtr<game::Game>());
    board = nullptr;
}

void GraphicSelectorReplayMenu::constructItemsMenu()
{
    GraphicMenuInfo* items = getMenuInfo();
    items->addMenuItem(new GraphicMenuItemButton(585, 470, "", 2, ID_START, true, this));
    items->addMenuItem(new GraphicMenuItemButton(689, 470, game::ResourceBundle::getMessage("replay.button.cancel"), 2,
                                                 ID_CANCEL, true, this));
}

GraphicSelectorReplayMoves* GraphicSelectorReplayMenu::getReplayMoves() { return replayMoves; }
bool GraphicSelectorReplayMenu::isReplayReady() { return bReplayReady; }
void GraphicSelectorReplayMenu::setReplayReady(bool b) { bReplayReady = b; }
ot::RefPtr<game::Game> GraphicSelectorReplayMenu::getGame() { return game; }
void GraphicSelectorReplayMenu::setGame(ot::RefPtr<game::Game> g) { game = g; }
ot::RefPtr<game::Game> GraphicSelectorReplayMenu::getShownGame() { return shownGame; }
void GraphicSelectorReplayMenu::setShownGame(ot::RefPtr<game::Game> g) { shownGame = g; }
ot::RefPtr<GraphicBoard> GraphicSelectorReplayMenu::getBoard() { return board; }

void GraphicSelectorReplayMenu::setReplayRunning(bool bRunning)
{
    bReplayRunning = bRunning;
    // If no such button exists, the cast gives null and only the flag changes.
    if (auto* button = dynamic_cast<GraphicMenuItemButton*>(getMenuInfo()->getMenuItem(ID_START)))
        button->setText(game::ResourceBundle::getMessage(bRunning ? "replay.button.stop" : "replay.button.start"));
}

void GraphicSelectorReplayMenu::setVisible(bool bVisible)
{
    // The move list and the board are separate objects, so they are switched along with the menu
    // itself.
    replayMoves->setVisible(bVisible);
    board->setVisible(bVisible);
    GraphicMenu::setVisible(bVisible);
}

void GraphicSelectorReplayMenu::onShow()
{
    GraphicMenu::onShow();
    // Stays false without a referee or a game. The copies and rows of an earlier opening are then
    // kept, but updateReplay() does nothing while the screen is not ready.
    bool ready = false;
    ot::RefPtr<game::Referee> referee = game::Referee::getInstance();
    ot::RefPtr<game::Game> current = referee ? referee->getGame() : ot::RefPtr<game::Game>();
    if (current) {
        // Copies taken under the live game's lock; the replay never touches it.
        ot::RefPtr<game::Game> full(new game::Game(current));
        ot::RefPtr<game::Game> cut(new game::Game(current));
        setShownGame(cut);
        setGame(full);
        // Rows of the new copy only, even when the move count is the old one.
        while (replayMoves->getSelectorMenuInfo()->getMenuItemsCount() > 0)
            replayMoves->removeLastMove();
        // Runs on an empty list, so each move of the copy gets a new row and the last row ends up
        // selected, matching the full position drawn next.
        replayMoves->updateMoves(full);
        ready = showGame(cut);
    }
    setReplayReady(ready);
}

bool GraphicSelectorReplayMenu::showGame(ot::RefPtr<game::Game> g)
{
    // Only a null pointer gives false. A game without moves is drawn as an empty board and counts
    // as shown.
    if (!g)
        return false;
    ot::AutoLock lock(*g);
    board->resetBoard();
    board->setGame(g);
    // A temporary referee around the given game does the drawing, so the one from
    // Referee::getInstance() is not involved.
    ot::RefPtr<game::Referee> referee(new game::Referee(g));
    referee->setGraphicBoard(board);
    referee->setDrawMode(2);
    referee->redrawAllMoves();
    return true;
}

void GraphicSelectorReplayMenu::showReplayStep(ot::RefPtr<game::Game> newGame)
{
    if (!newGame)
        return;
    // Held while the move vector is read. The branch without an old game calls showGame(), which
    // locks the same game again, so the lock must be re-entrant within one thread.
    ot::AutoLock lock(*newGame);
    ot::RefPtr<game::Game> old = board->getGame();
    if (old) {
        ot::RefPtr<game::Referee> referee(new game::Referee(old));
        referee->setGraphicBoard(board);
        referee->setDrawMode(2);
        game::Game::MoveVector* moves = newGame->getMoves();
        referee->syncBoardToGame(moves ? *moves : game::Game::MoveVector());
    } else {
        showGame(newGame);
    }
    // Set after the sync, because the next step takes board->getGame() as the position it starts
    // from.
    board->setGame(newGame);
}

void GraphicSelectorReplayMenu::showReplayPosition(int dPosition)
{
    if (!game)
        return;
    // Cutting a new copy of the full game lets the replay go backwards as easily as forwards: for
    // position 4 of 10 moves, six are removed. A position beyond the end keeps the whole game, and
    // a negative one stops at zero moves.
    ot::RefPtr<game::Game> cut(new game::Game(game));
    while (cut->getMovesCount() > dPosition && cut->getMovesCount() > 0)
        cut->removeLastMove();
    setShownGame(cut);
    showReplayStep(cut);
    // Positions count moves and rows count from zero, so position 4 selects row 3. Position 0 has
    // no row, and the selection is cleared instead.
    if (dPosition > 0)
        replayMoves->setSelected(dPosition - 1, true);
    else if (game->getMovesCount() >= 1)
        replayMoves->setAllSelected(false);
}

void GraphicSelectorReplayMenu::updateReplay()
{
    if (!bReplayRunning || !GraphicObject::isVisible() || !bReplayReady || !game || !shownGame)
        return;
    // -1 means that no step has been made yet, so the first one comes without waiting.
    if (dLastStepTime != -1) {
        // Unsigned difference: right across the clock's wrap.
        const uint32_t elapsed = static_cast<uint32_t>(timeGetTime()) - static_cast<uint32_t>(dLastStepTime);
        // With a last step at 0xFFFFFF00 and the clock now at 0x200, the difference is 0x300, or
        // 768 ms, and the step still waits.
        if (elapsed <= STEP_PERIOD_MS)
            return;
    }
    // Wraps to the empty board after the last move. onShow() starts with the full game shown, so
    // for 5 moves the first step computes 6, falls back to 0 and then goes on with 1, 2 and so
    // forth.
    int next = shownGame->getMovesCount() + 1;
    if (next > game->getMovesCount())
        next = 0;
    showReplayPosition(next);
    // Read again after drawing, so the pause counts from the end of a step and a slow one is not
    // made up for by a burst.
    dLastStepTime = static_cast<int>(timeGetTime());
}

void GraphicSelectorReplayMenu::onClick(int dId)
{
    switch (dId) {
    case ID_START:
        logger().debug("GraphicSelectorReplayMenu::onClick(), click on REPLAY");
        setReplayRunning(!isReplayRunning());
        break;
    case ID_CANCEL:
        logger().debug("GraphicSelectorReplayMenu::onClick(), click on CANCEL");
        clearCommands();
        // When the main menu reports that it did not close this screen, the screen hides itself.
        if (!GraphicMainMenu::getInstance()->closeMenu(MENU_REPLAY))
            setVisible(false);
        break;
    default: logger().error("GraphicSelectorReplayMenu::onClick(), unknown Id"); break;
    }
    getMenuInfo()->setChecked(dId, true);
}

void GraphicSelectorReplayMenu::onEnter(int) {}
void GraphicSelectorReplayMenu::onMouseClick(int, int) {}

void GraphicSelectorReplayMenu::clearCommands()
{
    // Playback is stopped as well, so that a cancelled replay does not resume by itself at the
    // next opening.
    setReplayRunning(false);
    GraphicMenu::clearCommands();
}

void GraphicSelectorReplayMenu::draw()
{
    try {
        RECT source = {0, 0, 216, 466};
        BltObject(582, 41, &source, 3);
        GraphicMenu::draw();
    } catch (...) {
        logger().error("Caught unknown exception in GraphicSelectorReplayMenu::draw()");
        throw;
    }
}

} // namespace graphics
