#pragma once

#include "ot/Exception.h"

namespace ot {

// A text that is not valid in its encoding.
class IllegalCharacterException : public Exception {
public:
    explicit IllegalCharacterException(const String& sDescription) : Exception(sDescription) {}
    const char* getClassName() const override { return "ot::IllegalCharacterException"; }
};

} // namespace ot
