/*
 * Carries a catalogue change until execute applies it: an addition needs the player object itself,
 * a removal only its unique id.
 */
#include "graphics/screens/GraphicSelectorEnginesMenuCommand.h"

#include "game/GameConfig.h"
#include "game/GameEngineInfo.h"

namespace graphics {

GraphicSelectorEnginesMenuCommand::GraphicSelectorEnginesMenuCommand(
    INT dType, const ot::RefPtr<game::GameEngineInfo>& gameEngineInfo)
    : game::Command(dType), gameEngineInfo(gameEngineInfo)
{
    // A null player leaves lUniqueId at its default of -1.
    if (!gameEngineInfo.isNull())
        lUniqueId = gameEngineInfo->getUniqueId();
}

GraphicSelectorEnginesMenuCommand::GraphicSelectorEnginesMenuCommand(INT dType, LONG lUniqueId)
    : game::Command(dType), lUniqueId(lUniqueId)
{}

GraphicSelectorEnginesMenuCommand::~GraphicSelectorEnginesMenuCommand() = default;

void GraphicSelectorEnginesMenuCommand::execute()
{
    switch (getType()) {
    case ADD: game::GameConfig::addGameEngineInfo(gameEngineInfo); break;
    case REMOVE: game::GameConfig::removeGameEngineInfo(lUniqueId); break;
    // A type other than ADD or REMOVE is ignored without a log entry.
    default: break;
    }
}

} // namespace graphics
