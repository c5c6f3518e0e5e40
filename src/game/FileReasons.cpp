/*
 * Builds the sentences that tell the player which file or folder failed and why. Each looks up a
 * pattern in the ResourceBundle, takes an English one when the answer is empty, and fills it
 * through format. A translated pattern must therefore take the same values in the same order as
 * the English one.
 */
#include "game/FileReasons.h"

#include "game/ResourceBundle.h"
#include "ot/io/ReadFailure.h"
#include "ot/io/WriteException.h"

namespace game {

String fileNotWritten(const String& sFile, const String& sCause)
{
    String text = ResourceBundle::getMessage("io.filenotwritten");
    if (text.empty())
        text = "%s could not be written: %s.";
    return format(text, sFile.c_str(), sCause.c_str());
}

String fileNotWritten(const ot::io::WriteException& e) { return fileNotWritten(e.getPath(), e.getCause()); }

namespace {
// An empty message counts as missing. The result is still a pattern with its placeholders, to be
// filled by the caller.
String text(const char* key, const char* english)
{
    const String message = ResourceBundle::getMessage(key);
    return message.empty() ? String(english) : message;
}
} // namespace

String catalogueNotRead(const String& sFile, const ot::io::ReadFailure& failure)
{
    if (failure.kind == ot::io::ReadFailure::UNREADABLE)
        return format(text("io.cataloguenotread", "%s cannot be read (%s): its changes will not be saved."),
                      sFile.c_str(), failure.cause.c_str());
    // A bundle without the line's text still says "damaged".
    const String damagedAt = ResourceBundle::getMessage("io.cataloguedamagedat");
    if (failure.kind == ot::io::ReadFailure::DAMAGED && failure.line > 0 && !damagedAt.empty())
        return format(damagedAt, sFile.c_str(), failure.line);
    return format(text("io.cataloguedamaged", "%s is damaged: its changes will not be saved."), sFile.c_str());
}

String playerRefused(const String& sName, const String& sFile, const String& sRefused)
{
    return format(
        text("io.playerrefused",
             "The player %s of %s is not loaded, %s cannot be used: the settings keep it for the next start."),
        sName.c_str(), sFile.c_str(), sRefused.c_str());
}

String settingsNotRead(const String& sFile, const ot::io::ReadFailure& failure)
{
    // The second placeholder takes the failure's own description, so the pattern has to read on
    // from it.
    return format(
        text("io.settingsnotread", "%s %s: the game plays on its default settings and leaves the file as it is."),
        sFile.c_str(), failure.describe().c_str());
}

String folderNotWritable(const String& sFolder, const String& sCause)
{
    return format(text("io.foldernotwritable", "The game folder %s cannot be written (%s): nothing will be saved."),
                  sFolder.c_str(), sCause.c_str());
}

String logSettingsNotUsed(const String& sCause)
{
    return format(text("io.logsettingsnotused", "The log goes to standard error: %s."), sCause.c_str());
}

} // namespace game
