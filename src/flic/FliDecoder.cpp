#include "flic/FliDecoder.h"

#include <cstring>
#include <limits>
#include <new>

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
constexpr Sint64 MAX_UNSIZED_FRAME = 64 * 1024 * 1024;

std::uint16_t le16(const std::uint8_t* p) { return static_cast<std::uint16_t>(p[0] | (p[1] << 8)); }

std::uint32_t le32(const std::uint8_t* p)
{
    return static_cast<std::uint32_t>(p[0]) | (static_cast<std::uint32_t>(p[1]) << 8) |
           (static_cast<std::uint32_t>(p[2]) << 16) | (static_cast<std::uint32_t>(p[3]) << 24);
}

int signedByte(std::uint8_t b) { return b < 128 ? b : b - 256; }

int readExact(SDL_RWops* rw, void* dst, size_t n) { return SDL_RWread(rw, dst, 1, n) == n ? FLI_OK : FLI_READ_ERROR; }

int seekTo(SDL_RWops* rw, Sint64 pos) { return SDL_RWseek(rw, pos, RW_SEEK_SET) == pos ? FLI_OK : FLI_READ_ERROR; }

bool isMemoryStream(const SDL_RWops* rw) { return rw->type == SDL_RWOPS_MEMORY || rw->type == SDL_RWOPS_MEMORY_RO; }

// Bounds-checked reader over the bytes of one chunk: running off its end is
// damaged data.
class Cursor {
public:
    Cursor(const std::uint8_t* begin, const std::uint8_t* end) : p(begin), end(end) {}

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
    bool u32(std::uint32_t& v)
    {
        if (end - p < 4)
            return false;
        v = le32(p);
        p += 4;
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

struct Pixels {
    std::uint8_t* base;
    int pitch;
    int width;
    int height;

    std::uint8_t* row(int y) const { return base + static_cast<ptrdiff_t>(y) * pitch; }
};

struct FrameView {
    std::uint32_t size = 0;
    int chunks = 0;
    const std::uint8_t* data = nullptr; // size - FRAME_HEADER_SIZE bytes
    size_t length = 0;
};

bool isFlc(const FliDecoder* d) { return d->state->magic == FLI_MAGIC_FLC; }

int decodeColor(FliDecoder* d, Cursor& c, bool sixBit)
{
    int packets;
    if (!c.u16(packets))
        return FLI_CORRUPT;
    SDL_Palette* palette = d->surface->format->palette;
    if (!palette)
        return FLI_SDL_ERROR;
    int index = 0;
    SDL_Color colors[256];
    for (int i = 0; i < packets; ++i) {
        int skip, count;
        if (!c.u8(skip) || !c.u8(count))
            return FLI_CORRUPT;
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
            if (sixBit) {
                r = (r * 255 / 63) & 0xFF;
                g = (g * 255 / 63) & 0xFF;
                b = (b * 255 / 63) & 0xFF;
            }
            colors[k] = SDL_Color{static_cast<Uint8>(r), static_cast<Uint8>(g), static_cast<Uint8>(b), 255};
        }
        if (SDL_SetPaletteColors(palette, colors, index, count) != 0)
            return FLI_SDL_ERROR;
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
        const int n = unit * signedByte(static_cast<std::uint8_t>(count));
        if (n >= 0) {
            const std::uint8_t* src;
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
        case 2:
            if (y >= px.height)
                return FLI_CORRUPT;
            px.row(y)[px.width - 1] = static_cast<std::uint8_t>(w & 0xFF);
            break;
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

int decodeByteRun(const Pixels& px, Cursor& c)
{
    for (int y = 0; y < px.height; ++y) {
        std::uint8_t* row = px.row(y);
        int ignored;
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

int decodeChunk(FliDecoder* d, const Pixels& px, int type, Cursor& c)
{
    switch (type) {
    case CHUNK_COLOR_256: return isFlc(d) ? decodeColor(d, c, false) : FLI_CORRUPT;
    case CHUNK_COLOR_64: return decodeColor(d, c, true);
    case CHUNK_DELTA_FLC: return isFlc(d) ? decodeDeltaFlc(px, c) : FLI_CORRUPT;
    case CHUNK_DELTA_FLI: return decodeDeltaFli(px, c);
    case CHUNK_BLACK: return SDL_FillRect(d->surface, nullptr, 0) == 0 ? FLI_OK : FLI_SDL_ERROR;
    case CHUNK_BYTE_RUN: return decodeByteRun(px, c);
    case CHUNK_FLI_COPY: return decodeCopy(px, c);
    case CHUNK_PSTAMP: return FLI_OK;
    default: return FLI_CORRUPT;
    }
}

// Reads the header of the frame at the next frame offset and, when wanted,
// makes its bytes available: in place for memory streams, else in the
// decoder's frame buffer.
int loadFrame(FliDecoder* d, FrameView& f, bool withData)
{
    SDL_RWops* rw = d->stream;
    int rc = seekTo(rw, d->state->nextFrameOffset);
    if (rc)
        return rc;
    std::uint8_t header[FRAME_HEADER_SIZE];
    if ((rc = readExact(rw, header, sizeof header)))
        return rc;
    f.size = le32(header);
    if (le16(header + 4) != FRAME_TYPE)
        return FLI_CORRUPT;
    f.chunks = le16(header + 6);
    // A frame smaller than its header would not move the position on.
    if (f.size < FRAME_HEADER_SIZE)
        return FLI_CORRUPT;
    if (!isFlc(d) && f.size > FLI_MAX_FRAME_SIZE)
        return FLI_CORRUPT;
    if (static_cast<Sint64>(d->state->nextFrameOffset) + f.size > std::numeric_limits<int>::max())
        return FLI_CORRUPT;
    f.length = f.size - FRAME_HEADER_SIZE;
    if (!withData)
        return FLI_OK;

    if (isMemoryStream(rw)) {
        const Uint8* here = rw->hidden.mem.here;
        if (static_cast<size_t>(rw->hidden.mem.stop - here) < f.length)
            return FLI_READ_ERROR;
        f.data = here;
        SDL_RWseek(rw, static_cast<Sint64>(f.length), RW_SEEK_CUR);
        return FLI_OK;
    }
    Sint64 total = SDL_RWsize(rw);
    if (total >= 0) {
        if (static_cast<Sint64>(d->state->nextFrameOffset) + f.size > total)
            return FLI_READ_ERROR;
    } else if (static_cast<Sint64>(f.length) > MAX_UNSIZED_FRAME) {
        return FLI_CORRUPT;
    }
    try {
        if (d->frameBuffer.size() < f.length)
            d->frameBuffer.resize(f.length);
    } catch (const std::bad_alloc&) {
        return FLI_OUT_OF_MEMORY;
    }
    if (f.length && (rc = readExact(rw, d->frameBuffer.data(), f.length)))
        return rc;
    f.data = d->frameBuffer.data();
    return FLI_OK;
}

void advance(FliState* s, std::uint32_t frameSize)
{
    ++s->frameNumber;
    if (s->frameNumber > s->frameCount) {
        s->nextFrameOffset = s->firstFrameOffset;
        s->frameNumber = 1;
    } else {
        s->nextFrameOffset += static_cast<int>(frameSize);
    }
}

int decodeFrame(FliDecoder* d)
{
    FrameView f;
    int rc = loadFrame(d, f, true);
    if (rc)
        return rc;
    Pixels px{static_cast<std::uint8_t*>(d->surface->pixels), d->surface->pitch, d->width, d->height};
    size_t pos = 0;
    for (int i = 0; i < f.chunks; ++i) {
        if (f.length - pos < CHUNK_HEADER_SIZE)
            return FLI_CORRUPT;
        std::uint32_t size = le32(f.data + pos);
        int type = le16(f.data + pos + 4);
        if (size < CHUNK_HEADER_SIZE || size > f.length - pos)
            return FLI_CORRUPT;
        Cursor c(f.data + pos + CHUNK_HEADER_SIZE, f.data + pos + size);
        if ((rc = decodeChunk(d, px, type, c)))
            return rc;
        pos += size;
    }
    advance(d->state, f.size);
    return FLI_OK;
}

void flicFinish(FliDecoder*) {}

int flicDecodeNextFrame(FliDecoder* d)
{
    bool lock = SDL_MUSTLOCK(d->surface);
    if (lock && SDL_LockSurface(d->surface) != 0)
        return FLI_SDL_ERROR;
    int rc = decodeFrame(d);
    if (lock)
        SDL_UnlockSurface(d->surface);
    return rc;
}

int flicSkipNextFrame(FliDecoder* d)
{
    FrameView f;
    int rc = loadFrame(d, f, false);
    if (rc)
        return rc;
    advance(d->state, f.size);
    return FLI_OK;
}

int flicRewind(FliDecoder* d)
{
    d->state->nextFrameOffset = d->state->firstFrameOffset;
    d->state->frameNumber = 1;
    return FLI_OK;
}

int flicFrameDelay(FliDecoder* d) { return d->state->delay; }

const FliFormatOps flicOps = {flicFinish, flicDecodeNextFrame, flicSkipNextFrame, flicRewind, flicFrameDelay};

int flicProbe(SDL_RWops* rw, bool& accepted)
{
    std::uint8_t head[6];
    int rc = readExact(rw, head, sizeof head);
    if (rc)
        return rc;
    int magic = le16(head + 4);
    accepted = magic == FLI_MAGIC_FLI || magic == FLI_MAGIC_FLC;
    return FLI_OK;
}

int readHeader(FliDecoder* d, Sint64 start)
{
    SDL_RWops* rw = d->stream;
    FliState* s = d->state;
    std::uint8_t h[16];
    int rc = readExact(rw, h, sizeof h);
    if (rc)
        return rc;
    s->magic = le16(h + 4);
    if (s->magic != FLI_MAGIC_FLI && s->magic != FLI_MAGIC_FLC)
        return FLI_CORRUPT;
    bool flc = s->magic == FLI_MAGIC_FLC;
    s->frameCount = le16(h + 6);
    d->width = le16(h + 8);
    d->height = le16(h + 10);
    d->depth = le16(h + 12);
    if (s->frameCount == 0 || s->frameCount > FLI_MAX_FRAMES)
        return FLI_CORRUPT;
    if (!flc && (d->width != FLI_WIDTH || d->height != FLI_HEIGHT))
        return FLI_CORRUPT;
    if (d->width <= 0 || d->height <= 0 || d->width > FLI_MAX_DIMENSION || d->height > FLI_MAX_DIMENSION)
        return FLI_CORRUPT;
    if (d->depth != 8)
        return FLI_CORRUPT;

    if (!flc) {
        std::uint8_t speed[2];
        if ((rc = readExact(rw, speed, sizeof speed)))
            return rc;
        int ticks = le16(speed);
        if (ticks == 0)
            return FLI_CORRUPT;
        s->delay = ticks * 1000 / 70;
        s->firstFrameOffset = static_cast<int>(start) + FLI_HEADER_SIZE;
    } else {
        std::uint8_t speed[4];
        if ((rc = readExact(rw, speed, sizeof speed)))
            return rc;
        std::uint32_t ms = le32(speed);
        if (ms > static_cast<std::uint32_t>(std::numeric_limits<int>::max()))
            return FLI_CORRUPT;
        s->delay = static_cast<int>(ms);
        std::uint8_t offset[4];
        if ((rc = seekTo(rw, start + 80)) || (rc = readExact(rw, offset, sizeof offset)))
            return rc;
        std::uint32_t first = le32(offset);
        // Frame 1 lies behind the header; anything else would read the header as a frame.
        if (first < FLI_HEADER_SIZE || start + first > std::numeric_limits<int>::max())
            return FLI_CORRUPT;
        s->firstFrameOffset = static_cast<int>(start + first);
    }
    s->nextFrameOffset = s->firstFrameOffset;
    s->frameNumber = 1;
    return FLI_OK;
}

int flicSetup(FliDecoder* d, Sint64 start)
{
    d->state = new (std::nothrow) FliState;
    if (!d->state)
        return FLI_OUT_OF_MEMORY;
    int rc = readHeader(d, start);
    if (rc)
        return rc;
    d->surface = SDL_CreateRGBSurfaceWithFormat(0, d->width, d->height, 8, SDL_PIXELFORMAT_INDEX8);
    if (!d->surface)
        return FLI_SDL_ERROR;
    if (SDL_FillRect(d->surface, nullptr, 0) != 0)
        return FLI_SDL_ERROR;
    d->ops = &flicOps;
    return FLI_OK;
}

struct FliFormat {
    int (*probe)(SDL_RWops*, bool&);
    int (*setup)(FliDecoder*, Sint64);
};

const FliFormat formats[] = {{flicProbe, flicSetup}};

} // namespace

int FLI_Open(SDL_RWops* stream, FliDecoder** out)
{
    if (!out)
        return FLI_CORRUPT;
    *out = nullptr;
    if (!stream)
        return FLI_READ_ERROR;
    FliDecoder* d = new (std::nothrow) FliDecoder;
    if (!d)
        return FLI_OUT_OF_MEMORY;
    d->stream = stream;

    int rc = FLI_NOT_FLIC;
    Sint64 start = SDL_RWtell(stream);
    if (start < 0 || start > std::numeric_limits<int>::max()) {
        rc = FLI_READ_ERROR;
    } else {
        for (const FliFormat& format : formats) {
            bool accepted = false;
            if ((rc = seekTo(stream, start)) || (rc = format.probe(stream, accepted)))
                break;
            if (!accepted) {
                rc = FLI_NOT_FLIC;
                continue;
            }
            if (!(rc = seekTo(stream, start)))
                rc = format.setup(d, start);
            break;
        }
    }
    if (rc) {
        FLI_Close(d);
        return rc;
    }
    *out = d;
    return FLI_OK;
}

void FLI_Close(FliDecoder* decoder)
{
    if (!decoder)
        return;
    if (decoder->ops)
        decoder->ops->finish(decoder);
    if (decoder->surface)
        SDL_FreeSurface(decoder->surface);
    delete decoder->state;
    delete decoder;
}

namespace {

// FLI_CORRUPT for a decoder that is not open.
int callFormat(FliDecoder* decoder, int (*FliFormatOps::*operation)(FliDecoder*))
{
    if (!decoder || !decoder->ops)
        return FLI_CORRUPT;
    return (decoder->ops->*operation)(decoder);
}

} // namespace

int FLI_DecodeNextFrame(FliDecoder* decoder) { return callFormat(decoder, &FliFormatOps::decodeNextFrame); }

int FLI_Restart(FliDecoder* decoder) { return callFormat(decoder, &FliFormatOps::rewind); }

int FLI_SkipNextFrame(FliDecoder* decoder) { return callFormat(decoder, &FliFormatOps::skipNextFrame); }

int FLI_GetFrameDelay(FliDecoder* decoder) { return callFormat(decoder, &FliFormatOps::frameDelay); }
