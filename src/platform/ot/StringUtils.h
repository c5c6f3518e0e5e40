#pragma once

#include <string>
#include <vector>

namespace ot {

// Text helpers over 8-bit (UTF-8) strings.
class StringUtils {
public:
    // Tab, line feed, form feed, carriage return and blank.
    static const char* const whitespace;

    static std::string trim(const std::string& text, const char* chars = whitespace);
    static std::string trimLeft(const std::string& text, const char* chars = whitespace);
    static std::string trimRight(const std::string& text, const char* chars = whitespace);

    // Case conversion of the ASCII letters; other characters stay as they
    // are. Text that is not valid UTF-8 throws IllegalCharacterException.
    static std::string toUpperCase(const std::string& text);
    static std::string toLowerCase(const std::string& text);

    // The pieces between any of the delimiter characters; empty pieces are
    // dropped.
    static std::vector<std::string> tokenize(const std::string& text, const std::string& delimiters);

    static bool startsWith(const std::string& text, const std::string& prefix);
    static bool endsWith(const std::string& text, const std::string& suffix);
};

} // namespace ot
