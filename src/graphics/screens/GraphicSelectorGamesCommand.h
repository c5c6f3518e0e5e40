#pragma once

#include "game/Command.h"
#include "utils/utils.h"

namespace graphics {

// The game type chosen in the options screen, applied by its done.
class GraphicSelectorGamesCommand : public game::Command {
public:
    explicit GraphicSelectorGamesCommand(LONG lGameType);

    void execute() override;
    LONG getGameType() const { return lGameType; }

private:
    LONG lGameType;
};

} // namespace graphics
