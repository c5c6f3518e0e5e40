// The engine factory of GameConfig: the engine that plays a player description.
#include "game/GameConfig.h"

#include <atomic>

#include <log4cpp/Category.hh>

#include "engines/DllEngine.h"
#include "engines/EngineException.h"
#include "engines/basic/BasicEngine.h"
#include "engines/recursion/RecursionEngine.h"
#include "engines/sha/ShaEngine.h"
#include "game/GameEngineInfo.h"

namespace game {

namespace {

log4cpp::Category& logger()
{
    static log4cpp::Category& category = getCategory("game.GameConfig");
    return category;
}

// Makers of the types 0 and 1, by type.
std::atomic<GameConfig::EngineMaker> engineMakers[2];

} // namespace

void GameConfig::setEngineMaker(LONG lType, EngineMaker maker)
{
    if (lType == 0 || lType == 1)
        engineMakers[lType] = maker;
}

engines::AbstractEngine* GameConfig::createGameEngine(LONG lUniqueId)
{
    ot::RefPtr<GameEngineInfo> info = getGameEngineInfo(lUniqueId);
    if (!info)
        return nullptr;
    // The local type decides, never the one a network peer reports.
    const LONG lType = info->getType();
    engines::AbstractEngine* engine = nullptr;
    if (lType == 0 || lType == 1) {
        const EngineMaker maker = engineMakers[lType];
        if (!maker)
            return nullptr;
        engine = maker(info);
        if (!engine)
            return nullptr;
    } else if (lType == 2) {
        // Only a library resolved inside the player's plug-in directory loads.
        const String sPath = info->getDllPath();
        if (sPath.empty()) {
            logger().error(format(
                "Error in GameConfig::createGameEngine(LONG lUniqueId), no plug-in library for: %s, dll name: %s",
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

engines::AbstractEngine* GameConfig::createGameEngineX() { return createGameEngine(getStartGameEngineInfoId('X')); }

engines::AbstractEngine* GameConfig::createGameEngineO() { return createGameEngine(getStartGameEngineInfoId('O')); }

} // namespace game
