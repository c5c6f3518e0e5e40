#pragma once

#include "game/Game.h"
#include "ot/RefPtr.h"
#include "utils/utils.h"

namespace game {

// Writes a game to a saved-game XML file and reads it back.
class XMLGameState {
public:
    // Writes a temporary file next to the target in UTF-8, reads it back and
    // renames it over the old one, so a failure never leaves a damaged save.
    // A game that is not savable throws utils::CException with the text of
    // "io.nogametosave" and touches no file; a write that failed for a known
    // cause (a write-protected file, a full disk) with that of
    // "io.filenotwritten"; any other failure with that of "io.savegamefailed".
    static void store(const String& outputFileURL, ot::RefPtr<Game> game);
    // True for a game that was started (it ran or was loaded) with both
    // players, found in the catalogue by name as the loader finds them, and
    // a board.
    static bool isSavable(ot::RefPtr<Game> game);
    // A new game from the file. The file is outside input: content the game
    // cannot play fails with the text of "io.loadgamefailed", a player
    // missing from the catalogue with that of "game.enginenotfound".
    static ot::RefPtr<Game> load(const String& fileURL);

private:
    XMLGameState() = delete;
};

} // namespace game
