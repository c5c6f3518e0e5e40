#pragma once

#include "game/Command.h"
#include "utils/utils.h"

namespace graphics {

// The choice of a side's player in the options screen, applied by its done:
// makes the player the configuration's start player of that side.
class GraphicSelectorEnginesCommand : public game::Command {
public:
    GraphicSelectorEnginesCommand(CHAR cSquare, LONG lUniqueId);

    void execute() override;
    CHAR getSquare() const { return cSquare; }
    LONG getUniqueId() const { return lUniqueId; }

private:
    CHAR cSquare;
    LONG lUniqueId;
};

} // namespace graphics
