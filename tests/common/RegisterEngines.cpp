// Registers the human player's maker and the referee's screens before any
// test runs, as the program does at start-up. Programs on the user interface
// compile this next to RegisterNetworkEngines.cpp.
#include "engines/PlayerEngine.h"
#include "graphics/screens/RefereeScreens.h"

namespace {

const bool registered = [] {
    engines::PlayerEngine::registerMaker();
    graphics::registerRefereeScreens();
    return true;
}();

} // namespace
