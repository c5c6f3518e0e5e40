// Registers the human and network players' makers before any test runs, as the
// program does at start-up.
#include "engines/PlayerEngine.h"
#include "game/net/NetworkEngines.h"

namespace {

const bool registered = [] {
    engines::PlayerEngine::registerMaker();
    game::registerNetworkEngines();
    return true;
}();

} // namespace
