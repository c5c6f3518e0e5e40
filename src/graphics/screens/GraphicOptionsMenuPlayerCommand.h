#pragma once

#include "game/Command.h"
#include "ot/RefPtr.h"

namespace game {
class GameEngineInfo;
}

namespace graphics {

// The edits of a player in the options screen (name, description, face and,
// for a network opponent, the serving side and the address), written into
// the catalogue's own description by done.
class GraphicOptionsMenuPlayerCommand : public game::Command {
public:
    explicit GraphicOptionsMenuPlayerCommand(const ot::RefPtr<game::GameEngineInfo>& copyGameEngineInfo);
    ~GraphicOptionsMenuPlayerCommand() override;

    void execute() override;
    void performStoreValueToGameEngineInfo();
    ot::RefPtr<game::GameEngineInfo> getCopyGameEngineInfo() const { return copyGameEngineInfo; }

private:
    ot::RefPtr<game::GameEngineInfo> copyGameEngineInfo;
};

} // namespace graphics
