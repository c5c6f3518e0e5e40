/*
 * Writes the carried switch value into the game configuration when executed, and does nothing for
 * other command types.
 */
#include "graphics/screens/GraphicOptionsMenuGameCommand.h"

#include "game/GameConfig.h"

namespace graphics {

GraphicOptionsMenuGameCommand::GraphicOptionsMenuGameCommand(INT dType) : game::Command(dType) {}

void GraphicOptionsMenuGameCommand::execute()
{
    if (getType() == AUTO_ADVICE)
        game::GameConfig::setAutoAdviceMode(bAutoAdviceMode);
}

} // namespace graphics
