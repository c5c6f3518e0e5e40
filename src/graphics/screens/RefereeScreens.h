#pragma once

namespace graphics {

// Lets the referee's screen commands reach the main menu and the status panel.
void registerRefereeScreens();

} // namespace graphics
