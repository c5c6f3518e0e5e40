#pragma once

#include "utils/utils.h"

namespace ot {
namespace io {
class WriteException;
struct ReadFailure;
} // namespace io
} // namespace ot

namespace game {

// The player's texts of file failures, for the message strip and the log.

// "io.filenotwritten": the file and why it could not be written.
String fileNotWritten(const String& sFile, const String& sCause);
String fileNotWritten(const ot::io::WriteException& e);

// The start's texts of files it plays on without; each falls back to English
// where the bundle lacks the text.
// "io.cataloguenotread", "io.cataloguedamagedat" or "io.cataloguedamaged":
// a player catalogue not read, and why.
String catalogueNotRead(const String& sFile, const ot::io::ReadFailure& failure);
// "io.playerrefused": a start player refused for a value ("type=forty").
String playerRefused(const String& sName, const String& sFile, const String& sRefused);
// "io.settingsnotread": the settings file could not be read, and why.
String settingsNotRead(const String& sFile, const ot::io::ReadFailure& failure);
// "io.foldernotwritable": the game folder the program cannot write.
String folderNotWritable(const String& sFolder, const String& sCause);
// "io.logsettingsnotused": why the log went to standard error.
String logSettingsNotUsed(const String& sCause);

} // namespace game
