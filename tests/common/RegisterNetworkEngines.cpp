// Registers the network player's maker before any test runs, as the program
// does at start-up.
#include "game/net/NetworkEngines.h"

namespace {

const bool registered = [] {
    game::registerNetworkEngines();
    return true;
}();

} // namespace
