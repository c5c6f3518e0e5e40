/*
 * Common base of the input and output errors, so one handler can catch them all.
 */
#pragma once

#include "ot/Exception.h"

namespace ot {
namespace io {

class IOException : public Exception {
public:
    explicit IOException(const String& sDescription) : Exception(sDescription) {}
    const char* getClassName() const override { return "ot::io::IOException"; }
};

} // namespace io
} // namespace ot
