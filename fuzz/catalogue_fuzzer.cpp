// libFuzzer target over the catalogue reader and writer: every input is an
// engines file (and a faces file) read into an empty catalogue; the first
// player then takes the input's last bytes as its new name and a new rating,
// as a player's rename or a network peer's name would. A file that was read
// must be written back, and the result must read again with the same players
// and ratings.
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

namespace {

// Any bytes at all, unless another player has that name already (the
// options screen refuses such a rename).
void renameFirst(game::GameEngineInfoMap& map, const std::uint8_t* data, size_t size)
{
    if (map.empty())
        return;
    const ot::RefPtr<game::GameEngineInfo>& first = map.begin()->second;
    const size_t length = size < 64 ? size : 64;
    const String name(reinterpret_cast<const char*>(data + size - length), length);
    const String kept = game::GameEngineInfo::storedText(name);
    if (kept.empty())
        return;
    for (const auto& entry : map)
        if (entry.second->getName() == kept)
            return;
    first->setName(name);
    first->setRemoteName(name);
    first->setDescription(name);
    first->setRating(1234);
    first->updateHash();
}

} // namespace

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
        renameFirst(map, data, size);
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
