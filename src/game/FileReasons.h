#pragma once

#include "utils/utils.h"

namespace ot {
namespace io {
class WriteException;
} // namespace io
} // namespace ot

namespace game {

// The player's texts of file failures, for the message strip and the log.

// "io.filenotwritten": the file and why it could not be written.
String fileNotWritten(const String& sFile, const String& sCause);
String fileNotWritten(const ot::io::WriteException& e);

} // namespace game
