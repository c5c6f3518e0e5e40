// The start and the stop of the one game that runs at a time.
#include "vorlane.h"

#include "engines/CPauseException.h"
#include "engines/CStopException.h"
#include "engines/EngineException.h"
#include "game/Game.h"
#include "game/Referee.h"
#include "game/ResourceBundle.h"
#include "game/XMLGameState.h"
#include "game/net/InternetServer.h"
#include "graphics/board/GraphicBoard.h"
#include "graphics/toolkit/GraphicSysCom.h"
#include "ot/io/File.h"
#include "utils/utils.h"

#include <log4cpp/Category.hh>

#include <functional>

namespace {

// Starts and stops the game, which a Referee plays in its own thread. A start hands startReferee a
// function that makes the referee; it is then tied to the board, published as the current instance
// and started. A stop resets the network server, waits briefly for the referee and clears the
// board. A start is refused while the current referee is not stopped, so a caller that wants to
// replace a game stops it first. Exceptions from these steps are logged here and not passed on, so
// the event loop continues.
log4cpp::Category& rootLog() { return getCategory(ROOT_LOGGER_ID); }

// How long a stop waits for the game's thread; one still running then ends
// by itself (its engines are abandoned after their grace) while the next
// game starts.
uint32_t stopTimeoutMs = 300;

} // namespace

// The new value counts from the next stopGomokuGame on.
void setGameStopTimeout(uint32_t dMillis) { stopTimeoutMs = dMillis; }

void onGameStartFailed(bool bMarkSenders, ot::RefPtr<game::Referee> referee, const engines::EngineException* cause)
{
    // The cast gives null for a null cause as well as for any other engine failure; both get the
    // general message, while a PlayerStartException leads to one about its player.
    const auto* player = dynamic_cast<const game::PlayerStartException*>(cause);
    if (player)
        game::Referee::postStartFailure(player->getPlayer(), *player);
    else
        graphics::GraphicSysCom::postMessage(game::ResourceBundle::getMessage("game.startfailed"), 1);
    // The referee is null when the failure came before it was made, and then there are no senders
    // to mark.
    if (bMarkSenders && referee)
        referee->showSendersStopped();
}

ot::RefPtr<game::Game> loadSavedGame(const std::string& sFileName)
{
    // Stays null when the file is missing or cannot be loaded, and a message has then been posted,
    // so callers need only test the pointer.
    ot::RefPtr<game::Game> loaded;
    if (ot::io::File(sFileName).exists()) {
        try {
            loaded = game::XMLGameState::load(sFileName);
        } catch (utils::CException& e) {
            graphics::GraphicSysCom::postMessage(e.getReason(), 1);
        }
    } else {
        graphics::GraphicSysCom::postMessage(game::ResourceBundle::getMessage("io.filenotfound") + " " + sFileName, 1);
    }
    return loaded;
}

namespace {

// Starts the referee made by makeReferee unless a game still runs; every
// failure is logged and shown on the strip.
void startReferee(const std::function<ot::RefPtr<game::Referee>()>& makeReferee)
{
    // Declared outside the try so that the handlers can see how far the start came: it is null
    // until makeReferee has returned.
    ot::RefPtr<game::Referee> referee;
    try {
        ot::RefPtr<game::Referee> current = game::Referee::getInstance();
        ot::RefPtr<graphics::GraphicBoard> board = graphics::GraphicBoard::getInstance();
        // Returns without a message. The test comes before makeReferee, so no save is read and no
        // referee made for a start that is refused.
        if (current && !current->isStopped())
            return;
        referee = makeReferee();
        referee->setGraphicBoard(board);
        // The board is optional; without one the game is started all the same.
        if (board)
            board->setGame(referee->getGame());
        // Published before its thread starts, so that code running in the new thread already finds
        // this referee as the current one.
        game::Referee::setInstance(referee);
        referee->start();
        rootLog().debug(format("Referee old priorities:%d", referee->getPriority()));
        referee->setPriority(4);
        rootLog().debug(format("Referee new priorities:%d", referee->getPriority()));
    } catch (engines::CStopException& e) {
        rootLog().debug(format("CStopException in startGomokuGame(), reason: %s", e.toString().c_str()));
        // A stop during the start is logged only for debugging and does not mark the senders,
        // though the general message is still shown.
        onGameStartFailed(false, referee);
    } catch (engines::EngineException& e) {
        rootLog().fatal(format("EngineException in startGomokuGame(), reason: %s", e.toString().c_str()));
        // Passes the exception on so that a player who could not start can be named; the handlers
        // below have no such cause to give.
        onGameStartFailed(true, referee, &e);
    } catch (utils::CException& e) {
        rootLog().fatal(format("CException in startGomokuGame(), reason: %s", e.toString().c_str()));
        onGameStartFailed(true, referee);
    } catch (const char* s) {
        rootLog().fatal(format("StringException in startGomokuGame(), string: %s", s ? s : ""));
        onGameStartFailed(true, referee);
    } catch (...) {
        rootLog().fatal("Caught unknown exception in startGomokuGame()");
        onGameStartFailed(true, referee);
    }
}

} // namespace

void startGomokuGame(std::string sFileName, bool bLoad)
{
    // The lambda captures by reference, which holds because startReferee calls it before returning
    // and does not keep it.
    startReferee([&]() -> ot::RefPtr<game::Referee> {
        if (!bLoad)
            return new game::Referee('X');
        ot::RefPtr<game::Game> loaded = loadSavedGame(sFileName);
        // The throw leaves through the CException handler of startReferee. A missing file thus
        // gives two messages: the one from loadSavedGame with the file name, then the general one.
        if (!loaded)
            throw utils::CException("Game not initialized");
        return new game::Referee(loaded);
    });
}

void startSavedGame(ot::RefPtr<game::Game> loaded)
{
    startReferee([&]() -> ot::RefPtr<game::Referee> { return new game::Referee(loaded); });
}

// With bLoad false the file name is not read.
void startDefaultGame() { startGomokuGame("", false); }

void stopGomokuGame()
{
    // All steps share one try: a throw ends the stop at that step, is logged, and the caller goes
    // on.
    try {
        // The server is asked for only between its start and its release.
        if (isInternetServerCreated()) {
            if (ot::RefPtr<game::InternetServer> server = game::InternetServer::getInstance()) {
                rootLog().debug("stopGomokuGame(), internetServer reset");
                server->reset();
                rootLog().debug("stopGomokuGame(), internetServer reseted");
            }
        }
        ot::RefPtr<game::Referee> referee = game::Referee::getInstance();
        if (referee) {
            rootLog().debug("stopGomokuGame(), referee stop");
            // A short wait: a thread still finishing its game is left to end
            // by itself and the interface goes on.
            referee->stopWithin(stopTimeoutMs);
            // The remote engines are stopped after the wait, whether or not the thread has ended
            // by then.
            ot::RefPtr<game::Game> g = referee->getGame();
            if (g)
                g->stopRemoteEngines();
            // Gives up this function's reference before the board is reset. The current instance
            // is not cleared here; the next start asks it whether it has stopped.
            referee = nullptr;
            rootLog().debug("stopGomokuGame(), referee stopped");
        }
        ot::RefPtr<graphics::GraphicBoard> board = graphics::GraphicBoard::getInstance();
        if (board) {
            rootLog().debug("stopGomokuGame(), graphicBoard reset");
            // Comes last, after the referee has been told to stop and given its time to finish.
            board->resetBoard();
            rootLog().debug("stopGomokuGame(), graphicBoard reseted");
        }
    } catch (engines::CStopException& e) {
        rootLog().debug(format("CStopException in stopGomokuGame(), reason: %s", e.toString().c_str()));
    } catch (engines::EngineException& e) {
        rootLog().fatal(format("EngineException in stopGomokuGame(), reason: %s", e.toString().c_str()));
    } catch (utils::CException& e) {
        rootLog().fatal(format("CException in stopGomokuGame(), reason: %s", e.toString().c_str()));
    } catch (const char* s) {
        rootLog().fatal(format("StringException in stopGomokuGame(), string: %s", s ? s : ""));
    } catch (...) {
        rootLog().fatal("Caught unknown exception in stopGomokuGame()");
    }
}
