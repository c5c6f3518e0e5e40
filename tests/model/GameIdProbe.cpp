// Prints the id of one new game, as a fresh copy of the program draws it.
#include <cstdio>

#include "game/Game.h"
#include "game/GameEngineInfo.h"
#include "graphics/faces/Face.h"

int main()
{
    ot::RefPtr<game::GameEngineInfo> x = new game::GameEngineInfo(43, 0, "A", "", ot::RefPtr<graphics::Face>());
    ot::RefPtr<game::GameEngineInfo> o = new game::GameEngineInfo(43, 0, "B", "", ot::RefPtr<graphics::Face>());
    ot::RefPtr<game::Game> game = new game::Game(nullptr, x, nullptr, o);
    std::printf("%d\n", game->getGameId());
    return 0;
}
