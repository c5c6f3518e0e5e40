#pragma once

#include <string>

namespace ot {

typedef std::string String;

// Root of the platform kit's exceptions. Deliberately not derived from
// std::exception: top-level handlers catch the standard ones first and must
// still reach these.
class Exception {
public:
    Exception() = default;
    explicit Exception(const String& sDescription) : description(sDescription) {}
    virtual ~Exception() = default;

    virtual String getDescription() const { return description; }
    virtual const char* getClassName() const { return "ot::Exception"; }
    // "<class name>: <description>"
    virtual String toString() const { return String(getClassName()) + ": " + description; }

private:
    String description;
};

} // namespace ot
