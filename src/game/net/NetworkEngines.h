#pragma once

namespace game {

// Registers the maker of the network player (type 1) with GameConfig: the
// server side plays through the running network server, the client side
// through a new connection to the player's address.
void registerNetworkEngines();

} // namespace game
