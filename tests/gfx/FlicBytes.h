#pragma once

// Builds FLIC files byte by byte, including damaged ones, for the decoder's
// tests.

#include <cstddef>
#include <cstdint>
#include <initializer_list>
#include <vector>

namespace flictest {

using Bytes = std::vector<std::uint8_t>;

inline void put16(Bytes& b, int v)
{
    b.push_back(static_cast<std::uint8_t>(v & 0xFF));
    b.push_back(static_cast<std::uint8_t>((v >> 8) & 0xFF));
}

inline void put32(Bytes& b, std::uint32_t v)
{
    for (int i = 0; i < 4; ++i)
        b.push_back(static_cast<std::uint8_t>((v >> (8 * i)) & 0xFF));
}

inline void set16(Bytes& b, size_t at, int v)
{
    b[at] = static_cast<std::uint8_t>(v & 0xFF);
    b[at + 1] = static_cast<std::uint8_t>((v >> 8) & 0xFF);
}

inline void set32(Bytes& b, size_t at, std::uint32_t v)
{
    for (int i = 0; i < 4; ++i)
        b[at + i] = static_cast<std::uint8_t>((v >> (8 * i)) & 0xFF);
}

inline Bytes cat(std::initializer_list<Bytes> parts)
{
    Bytes out;
    for (const Bytes& p : parts)
        out.insert(out.end(), p.begin(), p.end());
    return out;
}

// A chunk: 4-byte size (header included), 2-byte type, payload.
inline Bytes chunk(int type, const Bytes& payload)
{
    Bytes b;
    put32(b, static_cast<std::uint32_t>(payload.size() + 6));
    put16(b, type);
    b.insert(b.end(), payload.begin(), payload.end());
    return b;
}

// A frame: 16-byte header, then the chunks.
inline Bytes frame(const std::vector<Bytes>& chunks, int type = 0xF1FA)
{
    Bytes body;
    for (const Bytes& c : chunks)
        body.insert(body.end(), c.begin(), c.end());
    Bytes b;
    put32(b, static_cast<std::uint32_t>(body.size() + 16));
    put16(b, type);
    put16(b, static_cast<int>(chunks.size()));
    for (int i = 0; i < 8; ++i)
        b.push_back(0);
    b.insert(b.end(), body.begin(), body.end());
    return b;
}

struct Header {
    bool flc = true;
    int frames = -1;  // -1: the number of frames given
    int width = 8;
    int height = 4;
    int depth = 8;
    std::uint32_t speed = 50;
    std::uint32_t firstFrame = 128;  // FLC only
};

// Header offsets of the fields tests like to damage.
enum : size_t { AT_MAGIC = 4, AT_FRAMES = 6, AT_WIDTH = 8, AT_HEIGHT = 10, AT_DEPTH = 12, AT_SPEED = 16, AT_FIRST = 80 };

inline Bytes file(const Header& h, const std::vector<Bytes>& frames)
{
    Bytes b;
    put32(b, 0);
    put16(b, h.flc ? 0xAF12 : 0xAF11);
    put16(b, h.frames < 0 ? static_cast<int>(frames.size()) : h.frames);
    put16(b, h.width);
    put16(b, h.height);
    put16(b, h.depth);
    put16(b, 0);
    if (h.flc)
        put32(b, h.speed);
    else
        put16(b, static_cast<int>(h.speed));
    b.resize(128, 0);
    if (h.flc)
        set32(b, AT_FIRST, h.firstFrame);
    for (const Bytes& f : frames)
        b.insert(b.end(), f.begin(), f.end());
    set32(b, 0, static_cast<std::uint32_t>(b.size()));
    return b;
}

// COLOR_256 / COLOR_64 payload with one packet: skip, count (0 = 256), colours.
inline Bytes colorPacket(int skip, int count, const Bytes& rgb)
{
    Bytes b;
    put16(b, 1);
    b.push_back(static_cast<std::uint8_t>(skip));
    b.push_back(static_cast<std::uint8_t>(count));
    b.insert(b.end(), rgb.begin(), rgb.end());
    return b;
}

// FLI_COPY payload of a width x height picture.
inline Bytes rawPixels(const Bytes& pixels) { return pixels; }

// BYTE_RUN payload: every line as literal runs.
inline Bytes byteRun(const Bytes& pixels, int width, int height)
{
    Bytes b;
    for (int y = 0; y < height; ++y) {
        b.push_back(0);
        int x = 0;
        while (x < width) {
            int n = width - x < 100 ? width - x : 100;
            b.push_back(static_cast<std::uint8_t>(-n & 0xFF));
            for (int k = 0; k < n; ++k)
                b.push_back(pixels[static_cast<size_t>(y * width + x + k)]);
            x += n;
        }
    }
    return b;
}

}  // namespace flictest
