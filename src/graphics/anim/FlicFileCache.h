#pragma once

#include <cstdint>
#include <memory>
#include <string>
#include <vector>

namespace graphics {

// The bytes of FLIC files, read once and shared: every animation of a file
// decodes from its own memory stream over the same bytes, so hundreds of
// animated squares hold no open files. A file stays in memory while an
// animation uses it; a file changed on disk is read again.
class FlicFileCache {
public:
    typedef std::shared_ptr<const std::vector<std::uint8_t>> Data;

    // The file's bytes; null when it cannot be read.
    static Data get(const std::string& sFileName);
    // Files in memory now (those some animation still holds).
    static size_t getCachedCount();
    // Whether some animation still holds the file's bytes.
    static bool isCached(const std::string& sFileName);
};

} // namespace graphics
