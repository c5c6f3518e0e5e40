// libFuzzer target over the catalogue reader and writer: every input is an
// engines file (and a faces file) read into an empty catalogue; a file that
// was read must be written back, and the result must read again with the
// same players and ratings.
#include <cstdint>
#include <cstdlib>
#include <map>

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
        // Of players with one name the file keeps one: the lowest id.
        std::map<String, String> ratings;
        for (const auto& entry : map)
            ratings.emplace(entry.second->getName(), entry.second->getAttribute(game::ATTRIBUTE_RATING));
        // A file the reader took is always written back, and reads again
        // with the same players and ratings.
        if (engines::XMLEngineConfig::storeAll(path, path) != 0)
            std::abort();
        game::GameEngineInfoMap again;
        if (engines::XMLEngineConfig::initializeAll(path, again) != 0)
            std::abort();
        std::map<String, String> ratingsAgain;
        for (const auto& entry : again)
            ratingsAgain.emplace(entry.second->getName(), entry.second->getAttribute(game::ATTRIBUTE_RATING));
        if (ratingsAgain != ratings)
            std::abort();
    }
    GameConfig::cleanup();
    return 0;
}
