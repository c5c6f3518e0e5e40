#pragma once

#include "game/Command.h"
#include "utils/utils.h"

namespace graphics {

// The automatic-advice switch of the game-type tab, applied by done.
class GraphicOptionsMenuGameCommand : public game::Command {
public:
    enum { AUTO_ADVICE = 1 };

    explicit GraphicOptionsMenuGameCommand(INT dType);

    void execute() override;
    BOOL isAutoAdviceMode() const { return bAutoAdviceMode; }
    void setAutoAdviceMode(BOOL b) { bAutoAdviceMode = b; }

private:
    BOOL bAutoAdviceMode = FALSE;
};

} // namespace graphics
