#pragma once

// The FLIC format (the FLI and FLC variants) without any picture library:
// the file header, the frames and their chunks, read from a byte stream and
// decoded into an 8-bit picture. The SDL decoder (FliDecoder.h) decodes
// through it, and FLI_Check uses it to tell whether bytes are a whole FLIC.
//
// Damaged input is FLI_CORRUPT; no write ever leaves the picture, the palette
// or the chunk that carries the data.

#include <cstddef>
#include <cstdint>
#include <vector>

enum FliResult {
    FLI_OK = 0,
    FLI_READ_ERROR = -1, // the stream gave fewer bytes than asked
    FLI_CORRUPT = -2,    // corrupt or unsupported data
    FLI_SDL_ERROR = -3,  // surface creation or filling failed
    FLI_OUT_OF_MEMORY = -4,
    FLI_NOT_FLIC = -5
};

enum : int {
    FLI_MAGIC_FLI = 0xAF11,
    FLI_MAGIC_FLC = 0xAF12,
    FLI_MAX_FRAMES = 4000,
    // Larger pictures than this are refused as damaged headers.
    FLI_MAX_DIMENSION = 4096
};

struct FliState {
    int magic = 0;
    unsigned int frameCount = 0;
    int firstFrameOffset = 0;
    int nextFrameOffset = 0;
    unsigned int frameNumber = 1; // 1-based number of the frame decoded next
    int delay = 0;                // milliseconds per frame from the header
};

// FLI_OK when the bytes are a FLIC whose header and every frame decode
// without fault, else the code of the first fault.
int FLI_Check(const void* data, size_t size);

namespace flicfile {

// Where a FLIC is read from.
class Stream {
public:
    virtual ~Stream() = default;
    // FLI_OK when all n bytes were read, else FLI_READ_ERROR.
    virtual int read(void* dst, size_t n) = 0;
    // FLI_OK when the position is now pos, else FLI_READ_ERROR.
    virtual int seek(std::int64_t pos) = 0;
    // The position, or negative when unknown.
    virtual std::int64_t tell() = 0;
    // The whole length, or negative when unknown.
    virtual std::int64_t size() = 0;
    // For streams held in memory, whose frames are decoded in place: the next
    // n bytes, the position moved past them, or null when fewer are left.
    // Null at once for other streams.
    virtual const std::uint8_t* take(size_t n) = 0;
    virtual bool inMemory() const = 0;
};

// A stream over bytes in memory that belong to the caller.
class MemoryStream : public Stream {
public:
    MemoryStream(const void* data, size_t size);
    int read(void* dst, size_t n) override;
    int seek(std::int64_t pos) override;
    std::int64_t tell() override { return static_cast<std::int64_t>(here); }
    std::int64_t size() override { return static_cast<std::int64_t>(length); }
    const std::uint8_t* take(size_t n) override;
    bool inMemory() const override { return true; }

private:
    const std::uint8_t* bytes;
    size_t length;
    size_t here = 0;
};

struct Color {
    std::uint8_t r, g, b;
};

// Where frames are decoded to: an 8-bit picture of the header's size, row by
// row pitch bytes apart, and its palette.
class Canvas {
public:
    virtual ~Canvas() = default;
    // Sets count entries from first on; FLI_OK or FLI_SDL_ERROR.
    virtual int setColors(const Color* colors, int first, int count) = 0;
    // Every pixel to colour 0; FLI_OK or FLI_SDL_ERROR.
    virtual int clear() = 0;

    std::uint8_t* pixels = nullptr;
    int pitch = 0;
    int width = 0;
    int height = 0;
};

// Whether the stream, at its position, starts like a file of this format.
int probe(Stream& in, bool& accepted);

// Reads the header of the file starting at start: the picture's size and
// depth, and the state at frame 1.
int readHeader(Stream& in, std::int64_t start, FliState& state, int& width, int& height, int& depth);

// Decodes the frame at the state's next frame offset into the canvas and
// moves on; a failed frame leaves the state where it was. Streams not in
// memory are read into buffer.
int decodeFrame(Stream& in, FliState& state, std::vector<std::uint8_t>& buffer, Canvas& canvas);

// Moves on by one frame without decoding it.
int skipFrame(Stream& in, FliState& state);

} // namespace flicfile
