#pragma once

#include "ot/Exception.h"

namespace ot {

// Thrown on the use of an empty reference; carries the type that was wanted.
class NullPointerException : public Exception {
public:
    NullPointerException() : Exception("null pointer") {}
    explicit NullPointerException(const String& description, const String& typeName = "")
        : Exception(description), typeName(typeName) {}

    String getTypeName() const { return typeName; }
    const char* getClassName() const override { return "ot::NullPointerException"; }

private:
    String typeName;
};

} // namespace ot
