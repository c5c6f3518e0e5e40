/*
 * Carries one setting from the setup screen to the place where it takes effect. The constructor
 * fixes the kind, and its arguments or the setters fill in the values that kind reads. execute()
 * then switches on the kind and writes the configuration, drives the server or posts a user event.
 * Values that were not given keep the header's defaults, so a kind 2 or 3 command without
 * setResolution() posts -1.
 */
#include "graphics/screens/GraphicSetupMenuSubCommand.h"

#include "game/GameConfig.h"
#include "game/Referee.h"
#include "graphics/screens/SetupServerControl.h"
#include "graphics/toolkit/ShellState.h"
#include "utils/utils.h"

#include <log4cpp/Category.hh>

namespace graphics {

namespace {
log4cpp::Category& logger()
{
    static log4cpp::Category& c = getCategory("graphic.GraphicSetupMenuSubCommand");
    return c;
}
} // namespace

GraphicSetupMenuSubCommand::GraphicSetupMenuSubCommand(int dKind) : game::Command(dKind) {}

GraphicSetupMenuSubCommand::GraphicSetupMenuSubCommand(int dKind, int dPort) : game::Command(dKind), port(dPort) {}

GraphicSetupMenuSubCommand::GraphicSetupMenuSubCommand(int dKind, bool bServerOn, bool bDownloadFaces)
    : game::Command(dKind), serverOn(bServerOn), downloadFaces(bDownloadFaces)
{}

void GraphicSetupMenuSubCommand::setResolution(int dResolution) { resolution = dResolution; }
void GraphicSetupMenuSubCommand::setShowMoveNumbers(bool bShow) { showMoveNumbers = bShow; }

void GraphicSetupMenuSubCommand::execute()
{
    logger().debug(format("GraphicSetupMenuSubCommand::execute(), kind: %d", getType()));
    SetupServerControl* server = SetupServerControl::getServer();
    switch (getType()) {
    case 0:
        if (server) {
            // The setting refuses ports outside 1024..65535; the server gets
            // whatever port is in force afterwards.
            server->setPort(game::GameConfig::setServerPort(port));
        }
        break;
    case 1:
        // The download choice is stored even when there is no server to start or stop.
        game::GameConfig::setDownloadAnimations(downloadFaces);
        if (server) {
            // The server is touched only when its state differs from the wanted one, so applying
            // unchanged settings leaves a running server alone. A stop holds up this command until
            // the server thread has ended.
            if (serverOn && server->isStopped())
                server->start();
            else if (!serverOn && !server->isStopped())
                server->stop();
        }
        break;
    // Kinds 2 and 3 change nothing here themselves: they post an event with the resolution as its
    // value, and whoever handles that event does the work.
    case 2: pushUserEvent(UM_SWITCH_SCREEN_MODE, resolution); break;
    case 3: pushUserEvent(UM_SET_RESOLUTION, resolution); break;
    case 4: {
        // Stored before the redraw, so that the moves are redrawn under the new setting. Without a
        // referee the setting is still kept.
        game::GameConfig::setShowMoveNumbers(showMoveNumbers);
        if (ot::RefPtr<game::Referee> referee = game::Referee::getInstance())
            referee->redrawAllMoves();
        break;
    }
    default:
        logger().error(format("Error in GraphicSetupMenuSubCommand::execute(), unknown kind: %d", getType()));
        break;
    }
}

} // namespace graphics
