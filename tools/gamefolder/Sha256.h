#pragma once

#include <cstddef>
#include <cstdint>
#include <string>

namespace gamefolder {

// SHA-256 (FIPS 180-4), fed in pieces; hex() ends the message.
class Sha256 {
public:
    Sha256();
    void update(const void* data, std::size_t size);
    std::string hex();

    static std::string ofBytes(const std::string& bytes);
    // "" when the file cannot be read.
    static std::string ofFile(const std::string& path);

private:
    void block(const unsigned char* p);

    std::uint32_t state[8];
    unsigned char buffer[64];
    std::size_t buffered = 0;
    std::uint64_t length = 0;
};

} // namespace gamefolder
