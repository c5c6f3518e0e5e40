/*
 * Reports an argument outside the permitted values, under a class name of its own.
 */
#pragma once

#include "ot/Exception.h"

namespace ot {

class IllegalArgumentException : public Exception {
public:
    explicit IllegalArgumentException(const String& sDescription) : Exception(sDescription) {}
    const char* getClassName() const override { return "ot::IllegalArgumentException"; }
};

} // namespace ot
