#pragma once

#include "ot/Exception.h"

namespace ot {

class IllegalArgumentException : public Exception {
public:
    explicit IllegalArgumentException(const String& description) : Exception(description) {}
    const char* getClassName() const override { return "ot::IllegalArgumentException"; }
};

} // namespace ot
