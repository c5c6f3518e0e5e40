// libFuzzer target over the FLIC decoder. Each input is decoded twice: from a
// memory stream (frames are read in place) and from a stream of unknown kind
// (frames are copied into the decoder's buffer). The check without SDL must
// say what opening the memory stream and decoding each frame once says.

#include "flic/FliDecoder.h"

#include <cstdint>
#include <cstdlib>
#include <cstring>

namespace {

// Read cursor behind the custom stream: the callbacks below reach it through hidden.unknown.data1.
// It borrows the input bytes and must outlive the SDL_RWops that points at it.
struct Source {
    const std::uint8_t* data;
    Sint64 size;
    Sint64 pos;
};

Sint64 sourceSize(SDL_RWops* rw) { return static_cast<Source*>(rw->hidden.unknown.data1)->size; }

// A negative target is refused and leaves pos as it was. A target past the end is accepted, and
// sourceRead then returns 0.
Sint64 sourceSeek(SDL_RWops* rw, Sint64 offset, int whence)
{
    Source* s = static_cast<Source*>(rw->hidden.unknown.data1);
    Sint64 base = whence == RW_SEEK_SET ? 0 : whence == RW_SEEK_CUR ? s->pos : s->size;
    Sint64 target = base + offset;
    if (target < 0)
        return -1;
    s->pos = target;
    return target;
}

size_t sourceRead(SDL_RWops* rw, void* dst, size_t size, size_t count)
{
    Source* s = static_cast<Source*>(rw->hidden.unknown.data1);
    if (size == 0 || s->pos >= s->size)
        return 0;
    // Only whole objects count: with 10 bytes left and size 4, avail is 2 and pos moves by at most
    // 8. The check above keeps the subtraction positive before the cast.
    size_t avail = static_cast<size_t>(s->size - s->pos) / size;
    size_t n = count < avail ? count : avail;
    std::memcpy(dst, s->data + s->pos, n * size);
    s->pos += static_cast<Sint64>(n * size);
    return n;
}

size_t sourceWrite(SDL_RWops*, const void*, size_t, size_t) { return 0; }

int sourceClose(SDL_RWops* rw)
{
    SDL_FreeRW(rw);
    return 0;
}

void exercise(SDL_RWops* rw)
{
    FliDecoder* d = nullptr;
    int rc = FLI_Open(rw, &d);
    if (rc != FLI_OK) {
        // A failed open must return a negative code and leave no decoder behind.
        if (d != nullptr || rc >= 0)
            std::abort();
        return;
    }
    if (!d->surface || d->surface->w != d->width || d->surface->h != d->height)
        std::abort();
    // Two passes and one more frame, so decoding runs past the last frame: 5 frames give 11 calls.
    // From 24 frames on, the cap of 48 bounds the time per input.
    unsigned limit = d->state->frameCount * 2 + 1;
    if (limit > 48)
        limit = 48;
    for (unsigned i = 0; i < limit; ++i)
        if (FLI_DecodeNextFrame(d) > 0)
            std::abort();
    FLI_Restart(d);
    FLI_SkipNextFrame(d);
    FLI_DecodeNextFrame(d);
    FLI_GetFrameDelay(d);
    FLI_Close(d);
}

// Stops at the first result other than FLI_OK and returns it, for comparison with FLI_Check.
int decodeEveryFrame(SDL_RWops* rw)
{
    FliDecoder* d = nullptr;
    int rc = FLI_Open(rw, &d);
    for (unsigned i = 0; rc == FLI_OK && i < d->state->frameCount; ++i)
        rc = FLI_DecodeNextFrame(d);
    FLI_Close(d);
    return rc;
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, size_t size)
{
    if (size == 0)
        return 0;
    if (SDL_RWops* mem = SDL_RWFromConstMem(data, static_cast<int>(size))) {
        if (decodeEveryFrame(mem) != FLI_Check(data, size))
            std::abort();
        // The first decoding moved the position, so the stream is rewound before it is opened
        // again.
        SDL_RWseek(mem, 0, RW_SEEK_SET);
        exercise(mem);
        SDL_RWclose(mem);
    }
    Source source{data, static_cast<Sint64>(size), 0};
    if (SDL_RWops* rw = SDL_AllocRW()) {
        rw->type = SDL_RWOPS_UNKNOWN;
        rw->size = sourceSize;
        rw->seek = sourceSeek;
        rw->read = sourceRead;
        rw->write = sourceWrite;
        rw->close = sourceClose;
        rw->hidden.unknown.data1 = &source;
        exercise(rw);
        SDL_RWclose(rw);
    }
    return 0;
}
