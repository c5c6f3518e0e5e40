#pragma once

#include <string>
#include <vector>

#include "FlicWriter.h"

namespace nettest {

// A small FLC of three frames, as the decoder reads it.
inline std::string smallFlic()
{
    flicwriter::Palette palette{};
    for (int i = 0; i < 256; ++i)
        palette[static_cast<size_t>(i)] = {static_cast<uint8_t>(i), static_cast<uint8_t>(255 - i), 40};
    flicwriter::FlcWriter writer(16, 12, palette);
    for (int f = 0; f < 3; ++f)
        writer.addFrame(std::vector<uint8_t>(16 * 12, static_cast<uint8_t>(f * 7 + 1)));
    std::vector<uint8_t> bytes = writer.encode();
    return std::string(bytes.begin(), bytes.end());
}

} // namespace nettest
