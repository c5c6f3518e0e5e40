// Registers the human player's maker, the referee's screens and the shell's
// graphics hooks before any test runs, as the program does at start-up.
// Programs on the user interface compile this next to RegisterNetworkEngines.cpp.
#include "engines/PlayerEngine.h"
#include "graphics/screens/RefereeScreens.h"
#include "vorlaneState.h"

namespace {

const bool registered = [] {
    engines::PlayerEngine::registerMaker();
    graphics::registerRefereeScreens();
    installGraphicsHooks();
    return true;
}();

} // namespace
