#pragma once

#include "game/Command.h"
#include "utils/utils.h"

namespace graphics {

// What the load and save screens queue until their done button: 0 load,
// 1 save the current game, 2 delete a saved game.
class GraphicSelectorSavesMenuCommand : public game::Command {
public:
    enum { LOAD = 0, SAVE = 1, DELETE = 2 };

    GraphicSelectorSavesMenuCommand(int dType, const String& sFileName);
    ~GraphicSelectorSavesMenuCommand() override;

    void execute() override;
    const String& getFileName() const { return sFileName; }

    // The file may be deleted: a regular file (not a link) whose directory is
    // the saves directory.
    static bool isDeletableSavedGame(const String& sFileName);

private:
    String sFileName;
};

} // namespace graphics
