#pragma once

// The program's screens, each listed once with how the shell builds, hides,
// updates once a frame and releases it (used by the shell and by the tests).
// The rows stand in the order of building, which is also the order of drawing
// and of input; each row gives its screen's place in the other three.

#include <vector>

#include "ot/RefPtr.h"

namespace game {
class Referee;
}

namespace graphics {

// Where in the frame a screen's update runs: before the referee's commands,
// after them, or after the downloaded player descriptions were taken in.
enum class FramePhase { NONE, BEFORE_GAME_COMMANDS, AFTER_GAME_COMMANDS, AFTER_DOWNLOADS };
// When at shutdown a screen is released: with the other screens, or last,
// after the cursor's pictures; NONE: released with another row's screen.
enum class ReleasePhase { NONE, WITH_SCREENS, LAST };

struct ScreenRow {
    const char* name;
    void (*build)();
    int hideOrder;
    void (*hide)();
    FramePhase updatePhase;
    int updateOrder;
    // Gets the referee current at the start of the frame's game commands.
    void (*update)(const ot::RefPtr<game::Referee>& referee);
    ReleasePhase releasePhase;
    int releaseOrder;
    void (*release)();
};

const std::vector<ScreenRow>& getScreenTable();

// Each in its order; getInstance builds a screen that does not exist yet.
void buildScreens();
void hideScreens();
void updateScreens(FramePhase phase, const ot::RefPtr<game::Referee>& referee);
void releaseScreens(ReleasePhase phase);

} // namespace graphics
