#pragma once

#include "game/Command.h"
#include "ot/RefPtr.h"
#include "utils/utils.h"

namespace game {
class GameEngineInfo;
}

namespace graphics {

// A player created (type 0) or deleted (type 1) in the options screen,
// applied to the catalogue by its done.
class GraphicSelectorEnginesMenuCommand : public game::Command {
public:
    enum { ADD = 0, REMOVE = 1 };

    GraphicSelectorEnginesMenuCommand(INT dType, const ot::RefPtr<game::GameEngineInfo>& gameEngineInfo);
    GraphicSelectorEnginesMenuCommand(INT dType, LONG lUniqueId);
    ~GraphicSelectorEnginesMenuCommand() override;

    void execute() override;
    ot::RefPtr<game::GameEngineInfo> getGameEngineInfo() const { return gameEngineInfo; }
    LONG getUniqueId() const { return lUniqueId; }

private:
    ot::RefPtr<game::GameEngineInfo> gameEngineInfo;
    LONG lUniqueId = -1;
};

} // namespace graphics
