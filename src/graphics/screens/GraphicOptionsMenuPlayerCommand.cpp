#include "graphics/screens/GraphicOptionsMenuPlayerCommand.h"

#include "game/GameConfig.h"
#include "game/GameEngineInfo.h"
#include "graphics/faces/Face.h"
#include "utils/utils.h"

#include <log4cpp/Category.hh>

namespace graphics {

namespace {
log4cpp::Category& logger()
{
    static log4cpp::Category& c = getCategory("graphic.GraphicOptionsMenuPlayerCommand");
    return c;
}
} // namespace

GraphicOptionsMenuPlayerCommand::GraphicOptionsMenuPlayerCommand(
    const ot::RefPtr<game::GameEngineInfo>& copyGameEngineInfo)
    : game::Command(0), copyGameEngineInfo(copyGameEngineInfo)
{}

GraphicOptionsMenuPlayerCommand::~GraphicOptionsMenuPlayerCommand() = default;

void GraphicOptionsMenuPlayerCommand::execute()
{
    if (getType() == 0)
        performStoreValueToGameEngineInfo();
}

void GraphicOptionsMenuPlayerCommand::performStoreValueToGameEngineInfo()
{
    if (copyGameEngineInfo.isNull()) {
        logger().error("Error in GraphicOptionsMenuPlayerCommand::performStoreValueToGameEngineInfo(), null "
                       "copyGameEngineInfo");
        return;
    }
    ot::RefPtr<game::GameEngineInfo> target = game::GameConfig::getGameEngineInfo(copyGameEngineInfo->getUniqueId());
    if (target.isNull())
        return;
    target->setFace(copyGameEngineInfo->getFace());
    target->setName(copyGameEngineInfo->getName());
    target->setDescription(copyGameEngineInfo->getDescription());
    // Sealed afresh over the target's own rating: a game that ended while the
    // screen was open may have changed it, and the copy's seal would then
    // make the next start reset the rating.
    target->updateHash();
    if (target->getType() == game::ENGINE_TYPE_REMOTE) {
        target->setServer(copyGameEngineInfo->isServer());
        target->setServerURL(copyGameEngineInfo->getServerURL());
    }
}

} // namespace graphics
