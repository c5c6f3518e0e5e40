#pragma once

#include <string>
#include <vector>

// Brings a game folder up to date with the shipped files without losing what
// the player has. A shipped file is put in place where the folder has none,
// where the folder's copy is the same as an earlier shipment (the manifest
// "shipped.sha256" in the folder records what was shipped), and, for files only
// the build writes (pictures, animations, fonts, help, message texts), wherever
// an earlier shipment had one. Files the game itself writes (the catalogues,
// the settings, log.properties) keep the player's copy once it differs; files
// that were never shipped (saves, received faces, the log) are never touched.
namespace gamefolder {

extern const char* const MANIFEST;

enum class Mode {
    Copy, // every shipped file becomes a copy
    Link  // the build's files become symbolic links into the shipped trees
};

struct Report {
    std::vector<std::string> installed; // put in place (copied or linked)
    std::vector<std::string> kept;      // the player's copy, left although the shipment differs
    std::vector<std::string> removed;   // links whose shipped file is gone
    std::vector<std::string> errors;
};

// A file the game writes: never replaced once the player's copy differs.
bool isPlayerFile(const std::string& relativePath);

// SOURCES are shipped trees, merged in order (a later tree wins a path).
Report sync(const std::string& folder, const std::vector<std::string>& sources, Mode mode);

} // namespace gamefolder
