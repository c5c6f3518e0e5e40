#pragma once

#include <cstddef>
#include <string>

namespace ot {

// Base64 with the standard alphabet and "=" padding, without line breaks.
class Base64 {
public:
    static std::string encode(const unsigned char* data, size_t length);
    static std::string encode(const std::string& bytes);

    // Skips characters outside the alphabet and stops at the first "=". A
    // trailing group of two or three characters gives one or two bytes.
    static std::string decode(const std::string& text);
    // The same into a buffer: stops before a group whose bytes would not fit.
    // Returns the number of bytes written.
    static size_t decode(const char* text, size_t length, unsigned char* out, size_t capacity);
};

} // namespace ot
