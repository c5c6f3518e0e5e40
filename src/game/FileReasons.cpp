#include "game/FileReasons.h"

#include "game/ResourceBundle.h"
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

} // namespace game
