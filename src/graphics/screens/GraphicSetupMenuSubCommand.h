#pragma once

#include "game/Command.h"

namespace graphics {

// One setting of the setup screen, applied on the main thread when the
// screen's done runs its queues. The kind is the command's type:
// 0 server port, 1 server on/off and face downloads, 2 switch between window
// and full screen, 3 full-screen resolution, 4 move numbers.
class GraphicSetupMenuSubCommand : public game::Command {
public:
    explicit GraphicSetupMenuSubCommand(int dKind);
    GraphicSetupMenuSubCommand(int dKind, int dPort);
    GraphicSetupMenuSubCommand(int dKind, bool bServerOn, bool bDownloadFaces);

    void setResolution(int dResolution);
    void setShowMoveNumbers(bool bShow);
    int getPort() const { return port; }
    int getResolution() const { return resolution; }

    void execute() override;

private:
    int port = -1;
    bool serverOn = false;
    bool downloadFaces = false;
    int resolution = -1;
    bool showMoveNumbers = false;
};

} // namespace graphics
