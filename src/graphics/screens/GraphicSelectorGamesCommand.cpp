/*
 * Holds the chosen type's number until execute hands it to GameConfig; constructing the command
 * changes nothing there.
 */
#include "graphics/screens/GraphicSelectorGamesCommand.h"

#include "game/GameConfig.h"

namespace graphics {

GraphicSelectorGamesCommand::GraphicSelectorGamesCommand(LONG lGameType) : lGameType(lGameType) {}

void GraphicSelectorGamesCommand::execute() { game::GameConfig::setStartGameType(lGameType); }

} // namespace graphics
