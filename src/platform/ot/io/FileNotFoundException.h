/*
 * Signals a path that does not exist; a handler for IOException catches it as well.
 */
#pragma once

#include "ot/io/IOException.h"

namespace ot {
namespace io {

class FileNotFoundException : public IOException {
public:
    explicit FileNotFoundException(const String& sDescription) : IOException(sDescription) {}
    const char* getClassName() const override { return "ot::io::FileNotFoundException"; }
};

} // namespace io
} // namespace ot
