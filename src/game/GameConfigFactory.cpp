// The engine factory of GameConfig: the engine that plays a player description.
#include "game/GameConfig.h"

#include <log4cpp/Category.hh>

#include "engines/DllEngine.h"
#include "engines/EngineException.h"
#include "engines/PlayerEngine.h"
#include "game/net/RemoteEngineClient.h"
#include "game/net/RemoteEngineServer.h"
#include "engines/basic/BasicEngine.h"
#include "engines/recursion/RecursionEngine.h"
#include "engines/sha/ShaEngine.h"
#include "game/GameEngineInfo.h"
#include "game/net/InternetClient.h"
#include "game/net/InternetServer.h"

namespace game {

namespace {

log4cpp::Category& logger()
{
    static log4cpp::Category& category = getCategory("game.GameConfig");
    return category;
}

} // namespace

engines::AbstractEngine* GameConfig::createGameEngine(LONG lUniqueId)
{
    ot::RefPtr<GameEngineInfo> info = getGameEngineInfo(lUniqueId);
    if (!info)
        return nullptr;
    // The local type decides, never the one a network peer reports.
    const LONG lType = info->getType();
    engines::AbstractEngine* engine = nullptr;
    if (lType == 0) {
        engine = new engines::PlayerEngine();
    } else if (lType == 1) {
        logger().debug(format("GameConfig::createGameEngine(..), gameEngine name: %s", info->getRemoteName()));
        if (info->isServer()) {
            ot::RefPtr<InternetServer> server = vorlaneHelper::getInternetServer();
            if (!server)
                return nullptr;
            engine = new engines::RemoteEngineServer(1, server);
        } else {
            engine = new engines::RemoteEngineClient(1, new InternetClient(info));
        }
    } else if (lType == 2) {
        // Only a library resolved inside the player's plug-in directory loads.
        const String sPath = info->getDllPath();
        if (sPath.empty()) {
            logger().error(format("Error in GameConfig::createGameEngine(LONG lUniqueId), no plug-in library for: %s, dll name: %s",
                                  info->getName(), info->getDllName()));
            return nullptr;
        }
        try {
            engine = new engines::DllEngine(sPath, info->getDllInitParameter());
        } catch (const engines::EngineException&) {
            // Already logged by the engine; the caller reports the missing player.
            return nullptr;
        }
    } else if (lType == 40) {
        engine = new engines::basic::BasicEngine(1);
    } else if (lType == 41) {
        engine = new engines::basic::BasicEngine(2);
    } else if (lType == 42) {
        engine = new engines::basic::BasicEngine(3);
    } else if (lType == 43) {
        engine = new engines::basic::BasicEngine(0);
    } else if (lType == 44) {
        engine = new engines::sha::ShaEngine();
    } else if (lType >= 50 && lType <= 59) {
        engine = new engines::recursion::RecursionEngine(static_cast<int>(lType - 49));
    } else {
        return nullptr;
    }
    engine->setId(static_cast<int>(lUniqueId));
    return engine;
}

engines::AbstractEngine* GameConfig::createGameEngineX()
{
    return createGameEngine(getStartGameEngineInfoId('X'));
}

engines::AbstractEngine* GameConfig::createGameEngineO()
{
    return createGameEngine(getStartGameEngineInfoId('O'));
}

} // namespace game
