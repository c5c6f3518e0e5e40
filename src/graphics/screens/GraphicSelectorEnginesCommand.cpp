/*
 * Stores only the side and the player's id when constructed; GameConfig is not touched until
 * execute runs.
 */
#include "graphics/screens/GraphicSelectorEnginesCommand.h"

#include "game/GameConfig.h"

namespace graphics {

GraphicSelectorEnginesCommand::GraphicSelectorEnginesCommand(CHAR cSquare, LONG lUniqueId)
    : cSquare(cSquare), lUniqueId(lUniqueId)
{}

void GraphicSelectorEnginesCommand::execute() { game::GameConfig::setStartGameEngineInfoId(cSquare, lUniqueId); }

} // namespace graphics
