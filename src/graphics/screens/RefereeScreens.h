#pragma once

namespace graphics {

// Lets the referee's screen commands reach the main menu and the status panel,
// and the referee build its board view's commands.
void registerRefereeScreens();

} // namespace graphics
