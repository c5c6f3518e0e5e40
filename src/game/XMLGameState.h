#pragma once

#include "game/Game.h"
#include "ot/RefPtr.h"
#include "utils/utils.h"

namespace game {

// Writes a game to a saved-game XML file and reads it back.
class XMLGameState {
public:
    // Writes a temporary file next to the target and renames it over the old
    // one, so a failure never leaves a damaged save. Any failure throws
    // utils::CException with the text of "io.savegamefailed".
    static void store(const String& outputFileURL, ot::RefPtr<Game> game);
    // A new game from the file. The file is outside input: content the game
    // cannot play fails with the text of "io.loadgamefailed", a player
    // missing from the catalogue with that of "game.enginenotfound".
    static ot::RefPtr<Game> load(const String& fileURL);

private:
    XMLGameState() = delete;
};

} // namespace game
