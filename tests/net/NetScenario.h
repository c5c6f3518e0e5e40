#pragma once

// The running game that each copy of a loopback game shows: the local player
// in the catalogue, the network opponent's description in the game, and a
// referee (never started) through which the received description arrives.

#include "game/Game.h"
#include "game/GameConfig.h"
#include "game/GameEngineInfo.h"
#include "game/Referee.h"
#include "graphics/faces/Face.h"

namespace nettest {

struct Scenario {
    ot::RefPtr<game::GameEngineInfo> local;
    ot::RefPtr<game::GameEngineInfo> remote;
    ot::RefPtr<game::Game> game;
    ot::RefPtr<game::Referee> referee;

    // cLocal: the local player's side; bServer: whether this copy serves.
    Scenario(char cLocal, const char* sLocalName, bool bServer)
    {
        game::GameConfig::setDownloadAnimations(0);
        local = new game::GameEngineInfo(0, 0, sLocalName, "local player", ot::RefPtr<graphics::Face>());
        remote = new game::GameEngineInfo(1, 2, bServer ? "SERVER" : "CLIENT", "network opponent",
                                          ot::RefPtr<graphics::Face>());
        remote->setServer(bServer ? 1 : 0);
        game::GameConfig::addGameEngineInfo(local);
        if (cLocal == 'X')
            game = new game::Game(nullptr, local, nullptr, remote);
        else
            game = new game::Game(nullptr, remote, nullptr, local);
        referee = new game::Referee(game);
        game::Referee::setInstance(referee);
    }
    ~Scenario()
    {
        game::Referee::releaseInstance();
        referee = nullptr;
        game = nullptr;
        game::GameConfig::removeGameEngineInfo(local->getUniqueId());
    }
};

} // namespace nettest
