/*
 * Parses FLIC animations from a Stream and decodes their 8-bit frames into a Canvas; FLI_Check
 * runs the same path over a block of memory. readHeader fills a FliState with the variant, the
 * timing and the offset of frame 1. decodeFrame then fetches the frame at the state's offset
 * through loadFrame, walks its chunks and hands each to decodeChunk, which picks the decoder.
 * Decoders read through a Cursor limited to one chunk and write through Pixels. Frames must be
 * decoded in order, because delta chunks change just parts of the picture left by the frame
 * before.
 */
#include "flic/FliFormat.h"

#include <algorithm>
#include <cstring>
#include <limits>
#include <new>

namespace flicfile {

namespace {

enum : int {
    FRAME_TYPE = 0xF1FA,
    FRAME_HEADER_SIZE = 16,
    CHUNK_HEADER_SIZE = 6,
    FLI_HEADER_SIZE = 128,
    FLI_MAX_FRAME_SIZE = 65536,
    FLI_WIDTH = 320,
    FLI_HEIGHT = 200,

    CHUNK_COLOR_256 = 4,
    CHUNK_DELTA_FLC = 7,
    CHUNK_COLOR_64 = 11,
    CHUNK_DELTA_FLI = 12,
    CHUNK_BLACK = 13,
    CHUNK_BYTE_RUN = 15,
    CHUNK_FLI_COPY = 16,
    CHUNK_PSTAMP = 18
};

// Frames of streams whose size is unknown are refused above this size rather
// than allocated blindly.
constexpr std::int64_t MAX_UNSIZED_FRAME = 64 * 1024 * 1024;

std::uint16_t le16(const std::uint8_t* p) { return static_cast<std::uint16_t>(p[0] | (p[1] << 8)); }

// Each byte is widened to unsigned before the shift: as a plain int, a top byte of 0x80 or more
// would be shifted into the sign bit.
std::uint32_t le32(const std::uint8_t* p)
{
    return static_cast<std::uint32_t>(p[0]) | (static_cast<std::uint32_t>(p[1]) << 8) |
           (static_cast<std::uint32_t>(p[2]) << 16) | (static_cast<std::uint32_t>(p[3]) << 24);
}

// Two's complement reading of a count byte: 0x03 stays 3, 0xFE becomes 254 - 256 = -2.
int signedByte(std::uint8_t b) { return b < 128 ? b : b - 256; }

// Bounds-checked reader over the bytes of one chunk: running off its end is
// damaged data.
class Cursor {
public:
    Cursor(const std::uint8_t* begin, const std::uint8_t* end) : p(begin), end(end) {}

    // A failed read, here and in the two methods below, leaves both the position and the output
    // argument untouched.
    bool u8(int& v)
    {
        if (p >= end)
            return false;
        v = *p++;
        return true;
    }
    bool u16(int& v)
    {
        if (end - p < 2)
            return false;
        v = le16(p);
        p += 2;
        return true;
    }
    // Hands out n bytes in place.
    bool bytes(size_t n, const std::uint8_t*& out)
    {
        if (static_cast<size_t>(end - p) < n)
            return false;
        out = p;
        p += n;
        return true;
    }

private:
    const std::uint8_t* p;
    const std::uint8_t* end;
};

// pitch may exceed width, so the decoders fill the picture row by row and not as one block.
struct Pixels {
    std::uint8_t* base;
    int pitch;
    int width;
    int height;

    std::uint8_t* row(int y) const { return base + static_cast<ptrdiff_t>(y) * pitch; }
};

// data stays null when just the header was asked for. Otherwise it points into the stream's memory
// or the caller's buffer, and is good until that buffer is filled again.
struct FrameView {
    std::uint32_t size = 0;
    int chunks = 0;
    const std::uint8_t* data = nullptr; // size - FRAME_HEADER_SIZE bytes
    size_t length = 0;
};

bool isFlc(const FliState& s) { return s.magic == FLI_MAGIC_FLC; }

// index carries over between packets, so a skip counts from the end of the previous run: skip 2,
// count 3 sets entries 2 to 4, and a following skip of 1 starts at 6. Entries set by earlier
// packets stay changed when a later packet fails.
int decodeColor(Canvas& canvas, Cursor& c, bool sixBit)
{
    int packets;
    if (!c.u16(packets))
        return FLI_CORRUPT;
    int index = 0;
    Color colors[256];
    for (int i = 0; i < packets; ++i) {
        int skip, count;
        if (!c.u8(skip) || !c.u8(count))
            return FLI_CORRUPT;
        // A byte cannot hold 256, so 0 stands for it; such a packet passes the range check just
        // when index is still 0.
        if (count == 0)
            count = 256;
        index += skip;
        if (index + count > 256)
            return FLI_CORRUPT;
        const std::uint8_t* rgb;
        if (!c.bytes(static_cast<size_t>(count) * 3, rgb))
            return FLI_CORRUPT;
        for (int k = 0; k < count; ++k) {
            int r = rgb[3 * k], g = rgb[3 * k + 1], b = rgb[3 * k + 2];
            // Stretches 0..63 to 0..255: 63 gives 255, and 32 gives 8160 / 63 = 129. The mask
            // keeps larger input within a byte: 64 gives 259, stored as 3.
            if (sixBit) {
                r = (r * 255 / 63) & 0xFF;
                g = (g * 255 / 63) & 0xFF;
                b = (b * 255 / 63) & 0xFF;
            }
            colors[k] = Color{static_cast<std::uint8_t>(r), static_cast<std::uint8_t>(g), static_cast<std::uint8_t>(b)};
        }
        if (int rc = canvas.setColors(colors, index, count))
            return rc;
        index += count;
    }
    return FLI_OK;
}

// The packets of one delta line: each skips pixels, then copies n units or
// repeats one unit -n times. A unit is a pixel (FLI) or a pair of them (FLC).
int decodePackets(std::uint8_t* row, int width, int packets, int unit, Cursor& c)
{
    int x = 0;
    for (int packet = 0; packet < packets; ++packet) {
        int skip, count;
        if (!c.u8(skip) || !c.u8(count))
            return FLI_CORRUPT;
        x += skip;
        // n is a signed number of bytes. With unit 2, count 3 copies 6 bytes, while count 0xFE
        // (-2) gives n = -4: one pair written twice.
        const int n = unit * signedByte(static_cast<std::uint8_t>(count));
        if (n >= 0) {
            const std::uint8_t* src;
            // x already includes the skip, so this also catches a skip past the row's end before
            // anything is written. A count of 0 acts as a plain skip, which lets a gap wider than
            // 255 pixels be split over several packets.
            if (x + n > width || !c.bytes(static_cast<size_t>(n), src))
                return FLI_CORRUPT;
            std::memcpy(row + x, src, static_cast<size_t>(n));
            x += n;
        } else {
            const std::uint8_t* value;
            if (x - n > width || !c.bytes(static_cast<size_t>(unit), value))
                return FLI_CORRUPT;
            for (int k = 0; k < -n; k += unit)
                for (int b = 0; b < unit; ++b)
                    row[x++] = value[b];
        }
        if (x > width)
            return FLI_CORRUPT;
    }
    return FLI_OK;
}

// lines counts the lines that carry packets, not picture rows. The top two bits of each word
// choose its meaning: a packet count for row y, a value for that row's last pixel, or a jump down.
// The latter two do not use up a line, yet the loop still ends on damaged data, because each round
// consumes at least two bytes of the chunk.
int decodeDeltaFlc(const Pixels& px, Cursor& c)
{
    int lines;
    if (!c.u16(lines))
        return FLI_CORRUPT;
    int y = 0;
    while (lines > 0) {
        int w;
        if (!c.u16(w))
            return FLI_CORRUPT;
        switch (w >> 14) {
        case 0: {
            if (y >= px.height)
                return FLI_CORRUPT;
            if (int rc = decodePackets(px.row(y), px.width, w, 2, c))
                return rc;
            ++y;
            --lines;
            break;
        }
        case 1: return FLI_CORRUPT;
        // Pairs starting at column 0 miss the last pixel when the width is odd, so it gets its own
        // word: 0x8005 stores 5. y stays put, since the packet count for the same row is still to
        // come.
        case 2:
            if (y >= px.height)
                return FLI_CORRUPT;
            px.row(y)[px.width - 1] = static_cast<std::uint8_t>(w & 0xFF);
            break;
        // Both top bits set make the word a negative 16-bit number, the rows to jump: 0xFFFB is
        // 65531, so y grows by 5. Landing exactly on height is accepted here; a packet or
        // last-pixel word after it is refused.
        default:
            y += 65536 - w;
            if (y > px.height)
                return FLI_CORRUPT;
            break;
        }
    }
    return FLI_OK;
}

int decodeDeltaFli(const Pixels& px, Cursor& c)
{
    int first, lines;
    if (!c.u16(first) || !c.u16(lines))
        return FLI_CORRUPT;
    if (first + lines > px.height)
        return FLI_CORRUPT;
    for (int y = first; y < first + lines; ++y) {
        int packets;
        if (!c.u8(packets))
            return FLI_CORRUPT;
        if (int rc = decodePackets(px.row(y), px.width, packets, 1, c))
            return rc;
    }
    return FLI_OK;
}

// Paints the full picture without relying on its old content. The sign of a count means the
// opposite of what it does in decodePackets: 0xFD (-3) copies 3 literal pixels, while 3 followed
// by 7 writes 7, 7, 7.
int decodeByteRun(const Pixels& px, Cursor& c)
{
    for (int y = 0; y < px.height; ++y) {
        std::uint8_t* row = px.row(y);
        int ignored;
        // The row's packet count is read just to step over it; the row ends once width pixels are
        // filled.
        if (!c.u8(ignored))
            return FLI_CORRUPT;
        int x = 0;
        while (x < px.width) {
            int count;
            if (!c.u8(count))
                return FLI_CORRUPT;
            int n = signedByte(static_cast<std::uint8_t>(count));
            if (n < 0) {
                const std::uint8_t* src;
                if (x - n > px.width || !c.bytes(static_cast<size_t>(-n), src))
                    return FLI_CORRUPT;
                std::memcpy(row + x, src, static_cast<size_t>(-n));
                x -= n;
            } else {
                int value;
                if (x + n > px.width || !c.u8(value))
                    return FLI_CORRUPT;
                // A count of 0 writes nothing and leaves x alone, but it has consumed two bytes,
                // so the loop cannot run forever.
                std::memset(row + x, value, static_cast<size_t>(n));
                x += n;
            }
        }
    }
    return FLI_OK;
}

int decodeCopy(const Pixels& px, Cursor& c)
{
    for (int y = 0; y < px.height; ++y) {
        const std::uint8_t* src;
        if (!c.bytes(static_cast<size_t>(px.width), src))
            return FLI_CORRUPT;
        std::memcpy(px.row(y), src, static_cast<size_t>(px.width));
    }
    return FLI_OK;
}

// The 8-bit palette and the pair-wise delta are refused in FLI files; the other listed types work
// in both variants. An unlisted type fails the frame instead of being skipped.
int decodeChunk(const FliState& s, Canvas& canvas, const Pixels& px, int type, Cursor& c)
{
    switch (type) {
    case CHUNK_COLOR_256: return isFlc(s) ? decodeColor(canvas, c, false) : FLI_CORRUPT;
    case CHUNK_COLOR_64: return decodeColor(canvas, c, true);
    case CHUNK_DELTA_FLC: return isFlc(s) ? decodeDeltaFlc(px, c) : FLI_CORRUPT;
    case CHUNK_DELTA_FLI: return decodeDeltaFli(px, c);
    case CHUNK_BLACK: return canvas.clear();
    case CHUNK_BYTE_RUN: return decodeByteRun(px, c);
    case CHUNK_FLI_COPY: return decodeCopy(px, c);
    case CHUNK_PSTAMP: return FLI_OK;
    default: return FLI_CORRUPT;
    }
}

// Reads the header of the frame at the next frame offset and, when wanted,
// makes its bytes available: in place for memory streams, else in buffer.
int loadFrame(Stream& in, const FliState& s, std::vector<std::uint8_t>& buffer, FrameView& f, bool withData)
{
    // The state's offset decides where the frame is read, wherever the last read left the stream.
    int rc = in.seek(s.nextFrameOffset);
    if (rc)
        return rc;
    std::uint8_t header[FRAME_HEADER_SIZE];
    if ((rc = in.read(header, sizeof header)))
        return rc;
    f.size = le32(header);
    if (le16(header + 4) != FRAME_TYPE)
        return FLI_CORRUPT;
    f.chunks = le16(header + 6);
    // A frame smaller than its header would not move the position on.
    if (f.size < FRAME_HEADER_SIZE)
        return FLI_CORRUPT;
    if (!isFlc(s) && f.size > FLI_MAX_FRAME_SIZE)
        return FLI_CORRUPT;
    // Keeps the offset that advance computes within int. The sum is made in 64 bits because it may
    // not fit in 32.
    if (static_cast<std::int64_t>(s.nextFrameOffset) + f.size > std::numeric_limits<int>::max())
        return FLI_CORRUPT;
    f.length = f.size - FRAME_HEADER_SIZE;
    if (!withData)
        return FLI_OK;

    if (in.inMemory()) {
        f.data = in.take(f.length);
        return f.data ? FLI_OK : FLI_READ_ERROR;
    }
    // A size that reaches past the end is refused before the buffer grows, so a damaged header
    // cannot cause a huge allocation.
    std::int64_t total = in.size();
    if (total >= 0) {
        if (static_cast<std::int64_t>(s.nextFrameOffset) + f.size > total)
            return FLI_READ_ERROR;
    } else if (static_cast<std::int64_t>(f.length) > MAX_UNSIZED_FRAME) {
        return FLI_CORRUPT;
    }
    try {
        // The buffer is never shrunk, so later frames reuse it; f.length, not buffer.size(), tells
        // how many bytes are valid.
        if (buffer.size() < f.length)
            buffer.resize(f.length);
    } catch (const std::bad_alloc&) {
        return FLI_OUT_OF_MEMORY;
    }
    if (f.length && (rc = in.read(buffer.data(), f.length)))
        return rc;
    f.data = buffer.data();
    return FLI_OK;
}

// Frame numbers run from 1 to frameCount and wrap: with 3 frames, 3 becomes 4 and is set back to
// 1, along with the offset of frame 1.
void advance(FliState& s, std::uint32_t frameSize)
{
    ++s.frameNumber;
    if (s.frameNumber > s.frameCount) {
        s.nextFrameOffset = s.firstFrameOffset;
        s.frameNumber = 1;
    } else {
        s.nextFrameOffset += static_cast<int>(frameSize);
    }
}

// The picture of a check: decoded and then forgotten.
class ScratchCanvas : public Canvas {
public:
    int setColors(const Color*, int, int) override { return FLI_OK; }
    int clear() override
    {
        std::fill(picture.begin(), picture.end(), 0);
        return FLI_OK;
    }
    // Must run before decoding, since pixels starts out null. pixels points into picture, which
    // must not be resized afterwards.
    int open(int w, int h)
    {
        try {
            picture.assign(static_cast<size_t>(w) * static_cast<size_t>(h), 0);
        } catch (const std::bad_alloc&) {
            return FLI_OUT_OF_MEMORY;
        }
        pixels = picture.data();
        pitch = width = w;
        height = h;
        return FLI_OK;
    }

private:
    std::vector<std::uint8_t> picture;
};

} // namespace

MemoryStream::MemoryStream(const void* data, size_t size) : bytes(static_cast<const std::uint8_t*>(data)), length(size)
{}

// here never exceeds length, so the subtraction cannot wrap. A short read still copies what is
// left and moves to the end before it reports the error.
int MemoryStream::read(void* dst, size_t n)
{
    const size_t got = std::min(n, length - here);
    if (got)
        std::memcpy(dst, bytes + here, got);
    here += got;
    return got == n ? FLI_OK : FLI_READ_ERROR;
}

// A position equal to length is accepted. A refused seek still moves, to the start for a negative
// position and to the end for one too large.
int MemoryStream::seek(std::int64_t pos)
{
    if (pos < 0 || static_cast<std::uint64_t>(pos) > length) {
        here = pos < 0 ? 0 : length;
        return FLI_READ_ERROR;
    }
    here = static_cast<size_t>(pos);
    return FLI_OK;
}

const std::uint8_t* MemoryStream::take(size_t n)
{
    if (length - here < n)
        return nullptr;
    const std::uint8_t* at = bytes + here;
    here += n;
    return at;
}

// Consumes 6 bytes, so a caller must seek back before readHeader. When the read fails, accepted is
// left as it was.
int probe(Stream& in, bool& accepted)
{
    std::uint8_t head[6];
    int rc = in.read(head, sizeof head);
    if (rc)
        return rc;
    int magic = le16(head + 4);
    accepted = magic == FLI_MAGIC_FLI || magic == FLI_MAGIC_FLC;
    return FLI_OK;
}

// The stream must already stand at start, which is used here just to compute absolute offsets. On
// an error the outputs and the state may be partly filled.
int readHeader(Stream& in, std::int64_t start, FliState& s, int& width, int& height, int& depth)
{
    std::uint8_t h[16];
    int rc = in.read(h, sizeof h);
    if (rc)
        return rc;
    s.magic = le16(h + 4);
    if (s.magic != FLI_MAGIC_FLI && s.magic != FLI_MAGIC_FLC)
        return FLI_CORRUPT;
    bool flc = s.magic == FLI_MAGIC_FLC;
    s.frameCount = le16(h + 6);
    width = le16(h + 8);
    height = le16(h + 10);
    depth = le16(h + 12);
    if (s.frameCount == 0 || s.frameCount > FLI_MAX_FRAMES)
        return FLI_CORRUPT;
    if (!flc && (width != FLI_WIDTH || height != FLI_HEIGHT))
        return FLI_CORRUPT;
    if (width <= 0 || height <= 0 || width > FLI_MAX_DIMENSION || height > FLI_MAX_DIMENSION)
        return FLI_CORRUPT;
    if (depth != 8)
        return FLI_CORRUPT;

    if (!flc) {
        std::uint8_t speed[2];
        if ((rc = in.read(speed, sizeof speed)))
            return rc;
        int ticks = le16(speed);
        if (ticks == 0)
            return FLI_CORRUPT;
        // FLI speed counts 1/70 seconds: 5 ticks give 5000 / 70 = 71 ms.
        s.delay = ticks * 1000 / 70;
        s.firstFrameOffset = static_cast<int>(start) + FLI_HEADER_SIZE;
    } else {
        std::uint8_t speed[4];
        if ((rc = in.read(speed, sizeof speed)))
            return rc;
        std::uint32_t ms = le32(speed);
        if (ms > static_cast<std::uint32_t>(std::numeric_limits<int>::max()))
            return FLI_CORRUPT;
        s.delay = static_cast<int>(ms);
        std::uint8_t offset[4];
        // The offset of frame 1 is stored at byte 80, relative to the file's start: with start
        // 1000 and a stored 128, frame 1 is at 1128.
        if ((rc = in.seek(start + 80)) || (rc = in.read(offset, sizeof offset)))
            return rc;
        std::uint32_t first = le32(offset);
        // Frame 1 lies behind the header; anything else would read the header as a frame.
        if (first < FLI_HEADER_SIZE || start + first > std::numeric_limits<int>::max())
            return FLI_CORRUPT;
        s.firstFrameOffset = static_cast<int>(start + first);
    }
    s.nextFrameOffset = s.firstFrameOffset;
    s.frameNumber = 1;
    return FLI_OK;
}

// When a later chunk fails, the chunks before it are already drawn, so the canvas can be partly
// updated although the state is not.
int decodeFrame(Stream& in, FliState& s, std::vector<std::uint8_t>& buffer, Canvas& canvas)
{
    FrameView f;
    int rc = loadFrame(in, s, buffer, f, true);
    if (rc)
        return rc;
    Pixels px{canvas.pixels, canvas.pitch, canvas.width, canvas.height};
    size_t pos = 0;
    for (int i = 0; i < f.chunks; ++i) {
        if (f.length - pos < CHUNK_HEADER_SIZE)
            return FLI_CORRUPT;
        std::uint32_t size = le32(f.data + pos);
        int type = le16(f.data + pos + 4);
        // size includes the 6 header bytes; a smaller one would put the cursor's end before its
        // beginning. The upper bound keeps pos within f.length, so the subtraction above cannot
        // wrap.
        if (size < CHUNK_HEADER_SIZE || size > f.length - pos)
            return FLI_CORRUPT;
        Cursor c(f.data + pos + CHUNK_HEADER_SIZE, f.data + pos + size);
        if ((rc = decodeChunk(s, canvas, px, type, c)))
            return rc;
        // Moves by the stated size and not by what the decoder read, so unused bytes at a chunk's
        // end are passed over.
        pos += size;
    }
    advance(s, f.size);
    return FLI_OK;
}

// The canvas is not touched, so deltas in the next decoded frame land on the picture from before
// the skip.
int skipFrame(Stream& in, FliState& s)
{
    FrameView f;
    std::vector<std::uint8_t> unused;
    int rc = loadFrame(in, s, unused, f, false);
    if (rc)
        return rc;
    advance(s, f.size);
    return FLI_OK;
}

} // namespace flicfile

// Input shorter than 6 bytes gives FLI_READ_ERROR, not FLI_NOT_FLIC.
int FLI_Check(const void* data, size_t size)
{
    flicfile::MemoryStream in(data, size);
    bool accepted = false;
    int rc = flicfile::probe(in, accepted);
    if (rc)
        return rc;
    if (!accepted)
        return FLI_NOT_FLIC;
    FliState state;
    int width = 0, height = 0, depth = 0;
    if ((rc = in.seek(0)) || (rc = flicfile::readHeader(in, 0, state, width, height, depth)))
        return rc;
    flicfile::ScratchCanvas canvas;
    if ((rc = canvas.open(width, height)))
        return rc;
    std::vector<std::uint8_t> unused;
    // One canvas serves the whole run because deltas build on the previous frame. The buffer stays
    // empty, as a MemoryStream hands out its frames in place.
    for (unsigned int i = 0; i < state.frameCount; ++i)
        if ((rc = flicfile::decodeFrame(in, state, unused, canvas)))
            return rc;
    return FLI_OK;
}
