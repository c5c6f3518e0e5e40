#pragma once

#include <string>

// Seals the players of an engines file (a plug-in's "engines.xml"): every
// "engine" element the game reads gets the "hash" that makes the game keep
// its "rating". The file is read as the game reads it and replaced in one
// step; on failure it stays as it was and error says why.
bool sealEnginesFile(const std::string& path, int& sealed, std::string& error);
