// libFuzzer target over the saved-game loader and writer: every input is a
// saved game file, read against a catalogue of two players; a refusal is a
// utils::CException, anything else that escapes or crashes is a finding, and
// so is a loaded game that is not saved again or whose save loads otherwise.
#include <cstdint>
#include <cstdlib>

#include "FuzzSupport.h"
#include "game/Game.h"
#include "game/GameConfig.h"
#include "game/GameEngineInfo.h"
#include "game/Move.h"
#include "game/XMLGameState.h"
#include "graphics/faces/Face.h"

namespace {

void addPlayer(const char* name)
{
    ot::RefPtr<game::GameEngineInfo> info(new game::GameEngineInfo(
        game::ENGINE_TYPE_BASIC_LEVEL0, game::COMPUTER, name, name, ot::RefPtr<graphics::Face>()));
    GameConfig::addGameEngineInfo(info);
}

} // namespace

extern "C" int LLVMFuzzerInitialize(int*, char***)
{
    fuzz::silenceLogging();
    GameConfig::initGameInfos();
    addPlayer("ALICE");
    addPlayer("BOB");
    GameConfig::sortEngines();
    return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, size_t size)
{
    static const std::string path = fuzz::inputPath("save.xml");
    fuzz::writeInput(path, data, size);
    static const std::string written = fuzz::inputPath("written.xml");
    ot::RefPtr<game::Game> game;
    try {
        game = game::XMLGameState::load(path);
        if (!game)
            std::abort();
        game->getBoard();
        game->getStatus();
    } catch (const utils::CException&) {
        return 0;
    }
    // A game that loaded is saved again, and that save loads with the same
    // players and moves.
    try {
        game::XMLGameState::store(written, game);
    } catch (const utils::CException&) {
        std::abort();
    }
    ot::RefPtr<game::Game> again = game::XMLGameState::load(written);
    if (!again || again->getMovesCount() != game->getMovesCount() ||
        again->getGameEngineInfoX()->getName() != game->getGameEngineInfoX()->getName() ||
        again->getGameEngineInfoO()->getName() != game->getGameEngineInfoO()->getName())
        std::abort();
    for (int i = 0; i < game->getMovesCount(); ++i)
        if (again->getMove(i)->dRow != game->getMove(i)->dRow || again->getMove(i)->dColumn != game->getMove(i)->dColumn ||
            again->getMove(i)->cSquare != game->getMove(i)->cSquare)
            std::abort();
    return 0;
}
