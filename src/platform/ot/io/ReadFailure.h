#pragma once

#include <string>

namespace ot {
namespace io {

// Why a file was not read, in words for the player and the log.
struct ReadFailure {
    enum Kind { NONE, MISSING, UNREADABLE, DAMAGED };
    Kind kind = NONE;
    // The system's words (UNREADABLE) or the parser's (DAMAGED).
    std::string cause;
    // The line of the damage; 0 when the parser names none.
    long line = 0;

    void missing() { *this = ReadFailure{MISSING, std::string(), 0}; }
    void unreadable(const std::string& sCause) { *this = ReadFailure{UNREADABLE, sCause, 0}; }
    void damaged(long lLine, const std::string& sCause) { *this = ReadFailure{DAMAGED, sCause, lLine}; }

    // "is missing", "cannot be read (CAUSE)", "is damaged at line L (CAUSE)",
    // "is damaged (CAUSE)"; "" for NONE.
    std::string describe() const
    {
        const std::string because = cause.empty() ? std::string() : " (" + cause + ")";
        switch (kind) {
        case MISSING: return "is missing";
        case UNREADABLE: return "cannot be read" + because;
        case DAMAGED:
            return (line > 0 ? "is damaged at line " + std::to_string(line) : std::string("is damaged")) + because;
        default: return std::string();
        }
    }
};

// The cause in an IOException's text of path ("unable to open PATH: CAUSE").
inline std::string causeOf(const std::string& description, const std::string& path)
{
    const std::string marker = path + ": ";
    const size_t at = description.rfind(marker);
    return at == std::string::npos ? description : description.substr(at + marker.size());
}

} // namespace io
} // namespace ot
