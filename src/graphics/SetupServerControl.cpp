/*
 * Holds one process-wide pointer, null at first, which the setter replaces without taking
 * ownership.
 */
#include "graphics/SetupServerControl.h"

namespace graphics {

namespace {
SetupServerControl* currentServer = nullptr;
}

SetupServerControl* SetupServerControl::getServer() { return currentServer; }
void SetupServerControl::setServer(SetupServerControl* server) { currentServer = server; }

} // namespace graphics
