/*
 * Plugs network play into the game core through two callbacks, one that builds the engine for a
 * network player and one that reports the port of the local server.
 */
#include "game/net/NetworkEngines.h"

#include <log4cpp/Category.hh>

#include "game/GameConfig.h"
#include "game/GameEngineInfo.h"
#include "game/Referee.h"
#include "game/net/InternetClient.h"
#include "game/net/InternetServer.h"
#include "game/net/RemoteEngineClient.h"
#include "game/net/RemoteEngineServer.h"
#include "game/net/utilsNet.h"

namespace game {

namespace {

engines::AbstractEngine* makeNetworkEngine(const ot::RefPtr<GameEngineInfo>& info)
{
    getCategory("game.GameConfig")
        .debug(format("GameConfig::createGameEngine(..), gameEngine name: %s", info->getRemoteName()));
    if (info->isServer()) {
        ot::RefPtr<InternetServer> server = vorlaneHelper::getInternetServer();
        // Without a network server there is nothing to play through, so the caller gets null.
        if (!server)
            return nullptr;
        return new engines::RemoteEngineServer(1, server);
    }
    return new engines::RemoteEngineClient(1, new InternetClient(info));
}

int ownServerPort()
{
    ot::RefPtr<InternetServer> server = vorlaneHelper::getInternetServer();
    // A missing or stopped server has no port to report, which -1 stands for.
    return !server || server->isStopped() ? -1 : server->getPort();
}

} // namespace

void registerNetworkEngines()
{
    GameConfig::setEngineMaker(1, &makeNetworkEngine);
    Referee::setOwnServerPort(&ownServerPort);
}

} // namespace game
