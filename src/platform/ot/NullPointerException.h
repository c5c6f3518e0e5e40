#pragma once

#include "ot/Exception.h"

namespace ot {

// Thrown on the use of an empty reference; carries the type that was wanted.
class NullPointerException : public Exception {
public:
    NullPointerException() : Exception("null pointer") {}
    explicit NullPointerException(const String& sDescription, const String& sTypeName = "")
        : Exception(sDescription), typeName(sTypeName)
    {}

    String getTypeName() const { return typeName; }
    const char* getClassName() const override { return "ot::NullPointerException"; }

private:
    String typeName;
};

} // namespace ot
