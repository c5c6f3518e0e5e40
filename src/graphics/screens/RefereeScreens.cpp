/*
 * Connects the game code to the screens through two callbacks, which registerRefereeScreens()
 * installs. perform() receives a screen command, looks up the status panel, updates it from the
 * command's fields or from the referee's current game, and has the main menu recheck its items for
 * the kinds that call for it. makeBoardCommand() goes the other way round and turns a view, a kind
 * and plain integers into a command for that board. Nothing is cached here: panel, menu, referee
 * and game are looked up anew for each command.
 */
#include "graphics/screens/RefereeScreens.h"

#include "game/Game.h"
#include "game/GameConfig.h"
#include "game/GameEngineInfo.h"
#include "game/GameInfo.h"
#include "game/Referee.h"
#include "game/RefereeScreenCommand.h"
#include "graphics/board/GBScreenCommand.h"
#include "graphics/board/GraphicBoard.h"
#include "graphics/screens/GraphicExtensionMenu.h"
#include "graphics/screens/GraphicMainMenu.h"
#include "utils/utils.h"

#include <log4cpp/Category.hh>

namespace graphics {

namespace {

using game::RefereeScreenCommand;

log4cpp::Category& logger() { return getCategory("game.RefereeScreenCommand"); }

void checkMainMenu()
{
    ot::RefPtr<GraphicMainMenu> mainMenu = GraphicMainMenu::getInstance();
    if (mainMenu)
        mainMenu->checkMainMenuItemStates();
}

// Gives null when there is no referee, so that callers need a single test for a missing referee
// and a missing game.
ot::RefPtr<game::Game> refereesGame()
{
    ot::RefPtr<game::Referee> referee = game::Referee::getInstance();
    return referee ? referee->getGame() : ot::RefPtr<game::Game>();
}

void performGameType(RefereeScreenCommand& c, const ot::RefPtr<GraphicExtensionMenu>& panel)
{
    // -1 stands for an undefined type and is refused before it can reach the configuration lookup.
    if (c.getGameType() == -1) {
        logger().error("RefereeScreenCommand::performGameType(), gameType is NOT_DEFINED");
        return;
    }
    logger().debug(format("RefereeScreenCommand::performGameType(), gameType: %d", c.getGameType()));
    if (!panel)
        return;
    // Name and time limit come from the configured game type, not from the running game, so this
    // works without a referee.
    ot::RefPtr<game::GameInfo> info = game::GameConfig::getGameInfo(c.getGameType());
    if (info)
        panel->updateOnGameTypeChange(info->getName(), info->hasTimeLimit());
}

void performTimer(const ot::RefPtr<GraphicExtensionMenu>& panel)
{
    // The game is looked up only when there is a panel. The one null test below therefore covers a
    // missing panel, referee or game.
    ot::RefPtr<game::Game> game = panel ? refereesGame() : ot::RefPtr<game::Game>();
    if (!game)
        return;
    // Both clocks are refreshed here, while updatePanel() in the screen table writes only the
    // clock of the side on turn.
    std::string x = game->getTimeText('X');
    std::string o = game->getTimeText('O');
    panel->updateTimer('X', x.c_str());
    panel->updateTimer('O', o.c_str());
}

void performEngineChanged(RefereeScreenCommand& c, const ot::RefPtr<GraphicExtensionMenu>& panel)
{
    ot::RefPtr<game::Game> game = panel ? refereesGame() : ot::RefPtr<game::Game>();
    if (!game)
        return;
    // The engine is asked from the game by the command's square; when the game has none to give,
    // the panel keeps what it shows.
    ot::RefPtr<game::GameEngineInfo> info = game->getGameEngineInfo(c.getSquare());
    if (info)
        panel->updateOnEngineChange(info, c.getSquare());
}

// The status panel is only updated when it exists, and never built here.
void perform(RefereeScreenCommand& c)
{
    ot::RefPtr<GraphicExtensionMenu> panel = GraphicExtensionMenu::getExistingInstance();
    // Each case tests the panel for itself instead of returning early, because the main menu must
    // be rechecked even when no panel exists. Kinds not listed are ignored without a log entry.
    switch (c.getType()) {
    case game::GAME_RESULT:
        if (panel)
            panel->updateOnGameWinLoseChange(c.getSquare(), c.getValue(), c.isTimeLimitGame());
        checkMainMenu();
        break;
    case game::PLAYER_TO_MOVE:
        if (panel)
            panel->updateOnPlayerToMove(c.getSquare());
        break;
    case game::GAME_TYPE:
        performGameType(c, panel);
        checkMainMenu();
        break;
    case game::TIMER: performTimer(panel); break;
    case game::ENGINE_CHANGED: performEngineChanged(c, panel); break;
    case game::PAUSE:
        if (panel)
            panel->updateOnPauseChange(c.getSquare(), c.isPaused());
        checkMainMenu();
        break;
    case game::LOW_RATING:
        if (panel)
            panel->updateOnLowRating(c.getSquare(), c.isLowRating());
        break;
    case game::SENDER_STOPPED:
        if (panel)
            panel->updateOnSenderStopped(c.getSquare(), c.isSenderStopped());
        break;
    case game::GAME_STATUS_CHANGED: checkMainMenu(); break;
    default: break;
    }
}

// Returns null when the view is not a GraphicBoard, so the caller must be ready for no command.
ot::RefPtr<game::Command> makeBoardCommand(const ot::RefPtr<game::CommandProxyManaged>& view, int kind, int index,
                                           int squareType, int value)
{
    ot::RefPtr<GraphicBoard> board(dynamic_cast<GraphicBoard*>(view.get()));
    if (!board)
        return ot::RefPtr<game::Command>();
    // Negative arguments mean "not given" and pick the shorter constructor. Index -1 gives a
    // command with the kind alone, index 5 with square type -1 adds only the index, and index 5
    // with square type 2 passes both. With a negative index the square type is not looked at.
    GBScreenCommand* c = index < 0        ? new GBScreenCommand(board, kind)
                         : squareType < 0 ? new GBScreenCommand(board, kind, index)
                                          : new GBScreenCommand(board, kind, index, squareType);
    // The reference is taken before the setters run; c stays usable because command holds the
    // object until the return.
    ot::RefPtr<game::Command> command(c);
    // The value matters for these three kinds only and is dropped for the others. For the
    // visibility kind, 0 hides the number and anything else shows it.
    if (kind == GB_SET_SQUARE_NUMBER)
        c->setMoveNumber(value);
    else if (kind == GB_SET_SQUARE_NUMBER_VISIBLE)
        c->setShowNumber(value != 0);
    else if (kind == GB_SET_LAST_MOVE)
        c->setLastMove(value);
    return command;
}

} // namespace

void registerRefereeScreens()
{
    RefereeScreenCommand::setScreenPerformer(&perform);
    game::Referee::setBoardCommandMaker(&makeBoardCommand);
}

} // namespace graphics
