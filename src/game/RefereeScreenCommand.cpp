#include "game/RefereeScreenCommand.h"

#include "game/Game.h"
#include "game/GameConfig.h"
#include "game/GameEngineInfo.h"
#include "game/GameInfo.h"
#include "game/Listener.h"
#include "game/MessageDoor.h"
#include "game/Referee.h"
#include "game/ResourceBundle.h"
#include "graphics/screens/GraphicExtensionMenu.h"
#include "graphics/screens/GraphicMainMenu.h"
#include "utils/utils.h"

#include <log4cpp/Category.hh>

namespace game {

namespace {
log4cpp::Category& logger()
{
    return getCategory("game.RefereeScreenCommand");
}
} // namespace

RefereeScreenCommand::RefereeScreenCommand(int kind) : Command(kind)
{
    reset();
    square = static_cast<char>(255);
}

RefereeScreenCommand::RefereeScreenCommand(int kind, char cSquare) : Command(kind)
{
    reset();
    square = cSquare;
}

RefereeScreenCommand::RefereeScreenCommand(int kind, char cSquare, int dValue) : Command(kind)
{
    reset();
    square = cSquare;
    value = dValue;
}

void RefereeScreenCommand::reset()
{
    value = -1;
    square = static_cast<char>(255);
    paused = false;
    lowRating = false;
    senderStopped = false;
    timeLimitGame = false;
}

static std::vector<ot::RefPtr<RefereeScreenCommand>>* executionRecorder = nullptr;

void RefereeScreenCommand::setExecutionRecorder(std::vector<ot::RefPtr<RefereeScreenCommand>>* recorder)
{
    executionRecorder = recorder;
}

void RefereeScreenCommand::execute()
{
    if (executionRecorder) {
        executionRecorder->push_back(ot::RefPtr<RefereeScreenCommand>(this));
        return;
    }
    switch (getType()) {
    case GAME_RESULT: performGameResult(); break;
    case PLAYER_TO_MOVE: performPlayerToMove(); break;
    case SORT_ENGINES: performSortEngines(); break;
    case GAME_TYPE: performGameType(); break;
    case TIMER: performTimer(); break;
    case ENGINE_CHANGED: performEngineChanged(); break;
    case PAUSE: performPause(); break;
    case LOW_RATING: performLowRating(); break;
    case SENDER_STOPPED: performSenderStopped(); break;
    case GAME_STATUS_CHANGED: performGameStatusChanged(); break;
    default: break;
    }
}

static void checkMainMenu()
{
    ot::RefPtr<graphics::GraphicMainMenu> mainMenu = graphics::GraphicMainMenu::getInstance();
    if (mainMenu)
        mainMenu->checkMainMenuItemStates();
}

void RefereeScreenCommand::performGameResult()
{
    ot::RefPtr<graphics::GraphicExtensionMenu> panel = graphics::GraphicExtensionMenu::getExistingInstance();
    if (panel)
        panel->updateOnGameWinLoseChange(square, value, timeLimitGame);
    checkMainMenu();
}

void RefereeScreenCommand::performPlayerToMove()
{
    Listener::notifyAll();
    ot::RefPtr<graphics::GraphicExtensionMenu> panel = graphics::GraphicExtensionMenu::getExistingInstance();
    if (panel)
        panel->updateOnPlayerToMove(square);
}

void RefereeScreenCommand::performSortEngines()
{
    game::GameConfig::sortEngines();
}

void RefereeScreenCommand::performGameType()
{
    if (gameType == -1) {
        logger().error("RefereeScreenCommand::performGameType(), gameType is NOT_DEFINED");
    } else {
        logger().debug(format("RefereeScreenCommand::performGameType(), gameType: %d", gameType));
        ot::RefPtr<graphics::GraphicExtensionMenu> panel = graphics::GraphicExtensionMenu::getExistingInstance();
        if (panel) {
            ot::RefPtr<GameInfo> info = game::GameConfig::getGameInfo(gameType);
            if (info)
                panel->updateOnGameTypeChange(info->getName(), info->hasTimeLimit());
        }
    }
    checkMainMenu();
}

void RefereeScreenCommand::performTimer()
{
    ot::RefPtr<graphics::GraphicExtensionMenu> panel = graphics::GraphicExtensionMenu::getExistingInstance();
    ot::RefPtr<Referee> referee = Referee::getInstance();
    if (!panel || !referee)
        return;
    ot::RefPtr<Game> game = referee->getGame();
    if (!game)
        return;
    std::string x = game->getTimeText('X');
    std::string o = game->getTimeText('O');
    panel->updateTimer('X', x.c_str());
    panel->updateTimer('O', o.c_str());
}

void RefereeScreenCommand::performEngineChanged()
{
    Listener::notifyAll();
    ot::RefPtr<graphics::GraphicExtensionMenu> panel = graphics::GraphicExtensionMenu::getExistingInstance();
    ot::RefPtr<Referee> referee = Referee::getInstance();
    if (!panel || !referee)
        return;
    ot::RefPtr<Game> game = referee->getGame();
    if (!game)
        return;
    ot::RefPtr<GameEngineInfo> info = game->getGameEngineInfo(square);
    if (info)
        panel->updateOnEngineChange(info, square);
}

void RefereeScreenCommand::performPause()
{
    ot::RefPtr<graphics::GraphicExtensionMenu> panel = graphics::GraphicExtensionMenu::getExistingInstance();
    if (panel)
        panel->updateOnPauseChange(square, paused);
    game::postMessage(ResourceBundle::getMessage(paused ? "game.paused" : "game.continuing"));
    checkMainMenu();
}

void RefereeScreenCommand::performLowRating()
{
    ot::RefPtr<graphics::GraphicExtensionMenu> panel = graphics::GraphicExtensionMenu::getExistingInstance();
    if (panel)
        panel->updateOnLowRating(square, lowRating);
}

void RefereeScreenCommand::performSenderStopped()
{
    ot::RefPtr<graphics::GraphicExtensionMenu> panel = graphics::GraphicExtensionMenu::getExistingInstance();
    if (panel)
        panel->updateOnSenderStopped(square, senderStopped);
}

void RefereeScreenCommand::performGameStatusChanged()
{
    checkMainMenu();
}

} // namespace game
