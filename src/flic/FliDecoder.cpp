/*
 * Connects the flicfile frame reader to SDL: one adapter supplies bytes from an SDL_RWops, another
 * exposes the surface's pixels and palette. FLI_Open() offers the stream to the formats in the
 * table, lets the accepting one set up the decoder, and hands it out only on full success. Later
 * calls go through callFormat() to the operations in ops. The decoder keeps using the caller's
 * stream, which must therefore stay open as long as frames are decoded or skipped.
 */
#include "flic/FliDecoder.h"

#include <limits>
#include <new>

namespace {

bool isMemoryStream(const SDL_RWops* rw) { return rw->type == SDL_RWOPS_MEMORY || rw->type == SDL_RWOPS_MEMORY_RO; }

// The caller's SDL stream; memory streams hand out their bytes in place.
class SdlStream : public flicfile::Stream {
public:
    explicit SdlStream(SDL_RWops* rw) : rw(rw) {}
    // A short read counts as an error, so success means all n bytes arrived.
    int read(void* dst, size_t n) override { return SDL_RWread(rw, dst, 1, n) == n ? FLI_OK : FLI_READ_ERROR; }
    int seek(std::int64_t pos) override { return SDL_RWseek(rw, pos, RW_SEEK_SET) == pos ? FLI_OK : FLI_READ_ERROR; }
    std::int64_t tell() override { return SDL_RWtell(rw); }
    std::int64_t size() override { return SDL_RWsize(rw); }
    bool inMemory() const override { return isMemoryStream(rw); }
    // Returns a pointer into the stream's own memory and moves past the n bytes without copying.
    // Null means the stream is not in memory or has fewer than n bytes left; the position is then
    // unchanged.
    const std::uint8_t* take(size_t n) override
    {
        if (!inMemory())
            return nullptr;
        const Uint8* here = rw->hidden.mem.here;
        if (static_cast<size_t>(rw->hidden.mem.stop - here) < n)
            return nullptr;
        SDL_RWseek(rw, static_cast<Sint64>(n), RW_SEEK_CUR);
        return here;
    }

private:
    SDL_RWops* rw;
};

// The decoder's surface, locked by the caller while a frame is decoded.
class SurfaceCanvas : public flicfile::Canvas {
public:
    explicit SurfaceCanvas(const FliDecoder* d) : surface(d->surface)
    {
        pixels = static_cast<std::uint8_t*>(surface->pixels);
        pitch = surface->pitch;
        width = d->width;
        height = d->height;
    }
    // Takes at most 256 colours, the size of the local array.
    int setColors(const flicfile::Color* colors, int first, int count) override
    {
        SDL_Palette* palette = surface->format->palette;
        if (!palette)
            return FLI_SDL_ERROR;
        SDL_Color sdlColors[256];
        for (int k = 0; k < count; ++k)
            sdlColors[k] = SDL_Color{colors[k].r, colors[k].g, colors[k].b, 255};
        return SDL_SetPaletteColors(palette, sdlColors, first, count) == 0 ? FLI_OK : FLI_SDL_ERROR;
    }
    int clear() override { return SDL_FillRect(surface, nullptr, 0) == 0 ? FLI_OK : FLI_SDL_ERROR; }

private:
    SDL_Surface* surface;
};

// Nothing to release here: FLI_Close() deletes the state itself.
void flicFinish(FliDecoder*) {}

int flicDecodeNextFrame(FliDecoder* d)
{
    bool lock = SDL_MUSTLOCK(d->surface);
    if (lock && SDL_LockSurface(d->surface) != 0)
        return FLI_SDL_ERROR;
    SdlStream in(d->stream);
    // Built after the lock because it copies the pixels pointer, which SDL guarantees only during
    // the lock for surfaces that need one.
    SurfaceCanvas canvas(d);
    int rc = flicfile::decodeFrame(in, *d->state, d->frameBuffer, canvas);
    if (lock)
        SDL_UnlockSurface(d->surface);
    return rc;
}

int flicSkipNextFrame(FliDecoder* d)
{
    SdlStream in(d->stream);
    return flicfile::skipFrame(in, *d->state);
}

int flicRewind(FliDecoder* d)
{
    // Offset and frame number describe one position and must change together.
    d->state->nextFrameOffset = d->state->firstFrameOffset;
    d->state->frameNumber = 1;
    return FLI_OK;
}

int flicFrameDelay(FliDecoder* d) { return d->state->delay; }

const FliFormatOps flicOps = {flicFinish, flicDecodeNextFrame, flicSkipNextFrame, flicRewind, flicFrameDelay};

int flicProbe(SDL_RWops* rw, bool& accepted)
{
    SdlStream in(rw);
    return flicfile::probe(in, accepted);
}

// On failure, whatever was already allocated stays in the decoder for FLI_Close() to free.
int flicSetup(FliDecoder* d, Sint64 start)
{
    d->state = new (std::nothrow) FliState;
    if (!d->state)
        return FLI_OUT_OF_MEMORY;
    SdlStream in(d->stream);
    int rc = flicfile::readHeader(in, start, *d->state, d->width, d->height, d->depth);
    if (rc)
        return rc;
    d->surface = SDL_CreateRGBSurfaceWithFormat(0, d->width, d->height, 8, SDL_PIXELFORMAT_INDEX8);
    if (!d->surface)
        return FLI_SDL_ERROR;
    if (SDL_FillRect(d->surface, nullptr, 0) != 0)
        return FLI_SDL_ERROR;
    // Set last, because a non-null ops is what callFormat() and FLI_Close() take as a completed
    // setup.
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
            // Each probe begins at the original position, whatever an earlier one has read.
            if ((rc = SdlStream(stream).seek(start)) || (rc = format.probe(stream, accepted)))
                break;
            if (!accepted) {
                rc = FLI_NOT_FLIC;
                continue;
            }
            // Probing may have moved the stream, so it is put back before setup. The outcome is
            // final: once accepted, the stream is not offered to further formats.
            if (!(rc = SdlStream(stream).seek(start)))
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
    // After a failed setup ops is null, so finish is skipped while surface and state are still
    // freed.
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
