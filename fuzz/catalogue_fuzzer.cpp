// libFuzzer target over the catalogue reader and writer: every input is an
// engines file (and a faces file) read into an empty catalogue; a file that
// was read is merged and written back, and the result must read again.
#include <cstdint>
#include <cstdlib>

#include "FuzzSupport.h"
#include "engines/XMLEngineConfig.h"
#include "game/GameConfig.h"
#include "game/GameEngineInfo.h"
#include "graphics/faces/Face.h"

extern "C" int LLVMFuzzerInitialize(int*, char***)
{
    fuzz::silenceLogging();
    return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, size_t size)
{
    static const std::string path = fuzz::inputPath("engines.xml");
    fuzz::writeInput(path, data, size);

    game::FaceVector faces;
    engines::XMLEngineConfig::initializeAllFaces(path, faces);

    GameConfig::cleanup();
    game::GameEngineInfoMap& map = GameConfig::getGameEngineInfoMap();
    if (engines::XMLEngineConfig::initializeAll(path, map) == 0) {
        GameConfig::sortEngines();
        const size_t players = map.size();
        if (engines::XMLEngineConfig::storeAll(path, path) == 0) {
            game::GameEngineInfoMap again;
            if (engines::XMLEngineConfig::initializeAll(path, again) != 0)
                std::abort();
            // Players with one name share one element, so never more come back.
            if (again.size() > players)
                std::abort();
        }
    }
    GameConfig::cleanup();
    return 0;
}
