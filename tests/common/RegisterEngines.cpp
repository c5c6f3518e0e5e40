// Registers the human and network players' makers and the referee's screens
// before any test runs, as the program does at start-up.
#include "engines/PlayerEngine.h"
#include "game/net/NetworkEngines.h"
#include "graphics/screens/RefereeScreens.h"

namespace {

const bool registered = [] {
    engines::PlayerEngine::registerMaker();
    game::registerNetworkEngines();
    graphics::registerRefereeScreens();
    return true;
}();

} // namespace
