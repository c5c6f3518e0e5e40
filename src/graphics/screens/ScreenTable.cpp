/*
 * Runs the life of the screens from one constant table. The small functions and templates ahead of
 * the table adapt each screen class to the plain function pointers of a row. Building follows the
 * rows as they stand; hiding, updating and releasing each sort pointers to the rows by their own
 * column on the first call and reuse that order. Updates and releases walk the whole order but run
 * only the rows of the requested phase, so their order numbers compete only within a phase.
 */
#include "graphics/screens/ScreenTable.h"

#include <algorithm>
#include <string>

#include "game/Game.h"
#include "game/Referee.h"
#include "graphics/board/GraphicBoard.h"
#include "graphics/screens/GraphicChat.h"
#include "graphics/screens/GraphicExtensionMenu.h"
#include "graphics/screens/GraphicHallOfFame.h"
#include "graphics/screens/GraphicInfoMenu.h"
#include "graphics/screens/GraphicMainMenu.h"
#include "graphics/screens/GraphicOptionsMenu.h"
#include "graphics/screens/GraphicSelectorMoves.h"
#include "graphics/screens/GraphicSelectorReplayMenu.h"
#include "graphics/screens/GraphicSelectorSavesMenu.h"
#include "graphics/screens/GraphicSetupMenu.h"
#include "graphics/toolkit/GraphicSysCom.h"

namespace graphics {

namespace {

// Asking for the instance is what builds the screen, so the result can be dropped.
template <class S>
void build()
{
    S::getInstance();
}

// Goes through getInstance() as well, so hiding a screen that does not exist yet builds it first.
template <class S>
void hide()
{
    if (auto screen = S::getInstance())
        screen->setVisible(false);
}

// The referee is not needed here; the parameter is there to match the type of ScreenRow::update.
template <class S>
void update(const ot::RefPtr<game::Referee>&)
{
    if (auto screen = S::getInstance())
        screen->update();
}

// The saves menu is chosen by a flag, true for the load row and false for the save row, so the
// templates above cannot serve it.
void buildLoad() { GraphicSelectorSavesMenu::getInstance(true); }
void buildSave() { GraphicSelectorSavesMenu::getInstance(false); }

void hideLoad()
{
    if (auto screen = GraphicSelectorSavesMenu::getInstance(true))
        screen->setVisible(false);
}
void hideSave()
{
    if (auto screen = GraphicSelectorSavesMenu::getInstance(false))
        screen->setVisible(false);
}

// Needs its own adapter because the frame calls updateReplay() here, not update().
void updateReplay(const ot::RefPtr<game::Referee>&)
{
    if (auto replay = GraphicSelectorReplayMenu::getInstance())
        replay->updateReplay();
}

// One call serves all boards, not just the one that getInstance() returns.
void updateBoards(const ot::RefPtr<game::Referee>&) { GraphicBoard::executeCommandsOfAllBoards(); }

// The status panel with the clock of the side on turn.
void updatePanel(const ot::RefPtr<game::Referee>& referee)
{
    if (auto panel = GraphicExtensionMenu::getInstance()) {
        // The panel is updated in any case; only the clock text depends on a referee and a game.
        panel->update();
        if (referee) {
            ot::RefPtr<game::Game> g = referee->getGame();
            if (g) {
                char side = g->getPlayingSquare();
                // For any other value of the playing square no clock is written, and the texts on
                // the panel stay as they are.
                if (side == 'X' || side == 'O') {
                    std::string text = g->getTimeText(side);
                    panel->updateTimer(side, text.c_str());
                }
            }
        }
    }
}

using F = FramePhase;
using R = ReleasePhase;

// clang-format off
const std::vector<ScreenRow> screenTable = {
    // name      build                              hide                                update                                                  release
    {"load",     buildLoad,                         4, hideLoad,                        F::NONE, 0, nullptr,                                    R::WITH_SCREENS, 3, GraphicSelectorSavesMenu::releaseInstance},
    {"save",     buildSave,                         5, hideSave,                        F::NONE, 0, nullptr,                                    R::NONE, 0, nullptr},
    {"replay",   build<GraphicSelectorReplayMenu>, 13, hide<GraphicSelectorReplayMenu>, F::AFTER_DOWNLOADS, 2, updateReplay,                   R::WITH_SCREENS, 4, GraphicSelectorReplayMenu::releaseInstance},
    {"moves",    build<GraphicSelectorMoves>,       3, hide<GraphicSelectorMoves>,      F::BEFORE_GAME_COMMANDS, 1, update<GraphicSelectorMoves>, R::WITH_SCREENS, 2, GraphicSelectorMoves::releaseInstance},
    {"info",     build<GraphicInfoMenu>,           12, hide<GraphicInfoMenu>,           F::NONE, 0, nullptr,                                    R::WITH_SCREENS, 11, GraphicInfoMenu::releaseInstance},
    {"options",  build<GraphicOptionsMenu>,        11, hide<GraphicOptionsMenu>,        F::NONE, 0, nullptr,                                    R::WITH_SCREENS, 10, GraphicOptionsMenu::releaseInstance},
    {"setup",    build<GraphicSetupMenu>,          10, hide<GraphicSetupMenu>,          F::NONE, 0, nullptr,                                    R::WITH_SCREENS, 9, GraphicSetupMenu::releaseInstance},
    {"main",     build<GraphicMainMenu>,            2, hide<GraphicMainMenu>,           F::NONE, 0, nullptr,                                    R::WITH_SCREENS, 1, GraphicMainMenu::releaseInstance},
    {"board",    build<GraphicBoard>,               1, hide<GraphicBoard>,              F::AFTER_GAME_COMMANDS, 1, updateBoards,                R::LAST, 1, GraphicBoard::releaseInstance},
    {"panel",    build<GraphicExtensionMenu>,       6, hide<GraphicExtensionMenu>,      F::AFTER_DOWNLOADS, 1, updatePanel,                     R::WITH_SCREENS, 5, GraphicExtensionMenu::releaseInstance},
    {"fame",     build<GraphicHallOfFame>,          9, hide<GraphicHallOfFame>,         F::AFTER_GAME_COMMANDS, 4, update<GraphicHallOfFame>,   R::WITH_SCREENS, 8, GraphicHallOfFame::releaseInstance},
    {"chat",     build<GraphicChat>,                7, hide<GraphicChat>,               F::AFTER_GAME_COMMANDS, 2, update<GraphicChat>,         R::WITH_SCREENS, 6, GraphicChat::releaseInstance},
    {"strip",    build<GraphicSysCom>,              8, hide<GraphicSysCom>,             F::AFTER_GAME_COMMANDS, 3, update<GraphicSysCom>,       R::WITH_SCREENS, 7, GraphicSysCom::releaseInstance},
};
// clang-format on

// The rows ordered by one of their columns.
template <class Key>
std::vector<const ScreenRow*> sortedBy(Key key)
{
    // Pointers into the table stay valid because it is constant and never grows or moves.
    std::vector<const ScreenRow*> rows;
    for (const ScreenRow& row : screenTable)
        rows.push_back(&row);
    // The stable sort keeps rows with equal keys in table order. By update order, for example, the
    // rows with 0 come first, then moves, board and panel, which all have 1; their different
    // phases keep them apart when they run.
    std::stable_sort(rows.begin(), rows.end(),
                     [&](const ScreenRow* a, const ScreenRow* b) { return key(*a) < key(*b); });
    return rows;
}

} // namespace

const std::vector<ScreenRow>& getScreenTable() { return screenTable; }

void buildScreens()
{
    // Reordering the table changes this order, and with it drawing and input, but not the other
    // three orders, as long as their numbers are distinct within a phase.
    for (const ScreenRow& row : screenTable)
        row.build();
}

void hideScreens()
{
    // Starts with board (1), main (2) and moves (3) and ends with replay (13). The order is
    // computed once, on the first call.
    static const std::vector<const ScreenRow*> order = sortedBy([](const ScreenRow& r) { return r.hideOrder; });
    for (const ScreenRow* row : order)
        row->hide();
}

void updateScreens(FramePhase phase, const ot::RefPtr<game::Referee>& referee)
{
    // After the game commands this gives board, chat, strip, fame; after the downloads, panel and
    // then replay, whatever their places in the table.
    static const std::vector<const ScreenRow*> order = sortedBy([](const ScreenRow& r) { return r.updateOrder; });
    for (const ScreenRow* row : order)
        if (row->updatePhase == phase && row->update)
            row->update(referee);
}

void releaseScreens(ReleasePhase phase)
{
    // With the other screens, main goes first and info last; the board waits for the LAST phase.
    // The save row has no release function, since the load row's call covers it. Hiding or
    // updating after this would build released screens again through getInstance().
    static const std::vector<const ScreenRow*> order = sortedBy([](const ScreenRow& r) { return r.releaseOrder; });
    for (const ScreenRow* row : order)
        if (row->releasePhase == phase && row->release)
            row->release();
}

} // namespace graphics
