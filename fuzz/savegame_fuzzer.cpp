// libFuzzer target over the saved-game loader: every input is a saved game
// file, read against a catalogue of two players; a refusal is a
// utils::CException, anything else that escapes or crashes is a finding.
#include <cstdint>
#include <cstdlib>

#include "FuzzSupport.h"
#include "game/Game.h"
#include "game/GameConfig.h"
#include "game/GameEngineInfo.h"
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
    try {
        ot::RefPtr<game::Game> game = game::XMLGameState::load(path);
        if (!game)
            std::abort();
        game->getBoard();
        game->getStatus();
    } catch (const utils::CException&) {
    }
    return 0;
}
