#pragma once

#include "ot/io/IOException.h"

namespace ot {
namespace io {

// A write that left its file as it was: the file and the cause, kept apart so
// a message can name both ("... could not be written: cause").
class WriteException : public IOException {
public:
    WriteException(const String& sPath, const String& sCause)
        : IOException("unable to write " + sPath + ": " + sCause), path(sPath), cause(sCause)
    {}
    const char* getClassName() const override { return "ot::io::WriteException"; }
    const String& getPath() const { return path; }
    const String& getCause() const { return cause; }

private:
    String path;
    String cause;
};

} // namespace io
} // namespace ot
