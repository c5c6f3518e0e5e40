#pragma once

// Decoder for FLIC animations (the FLI and FLC variants) read from an SDL
// stream into an 8-bit paletted surface, one frame at a time. The stream
// belongs to the caller and is never closed here. After the last frame the
// next frame is the first again.
//
// Every operation returns one of the FliResult codes. Damaged input is
// reported as FLI_CORRUPT; no write ever leaves the surface, the palette or
// the chunk that carries the data. The format itself is read by FliFormat.h.

#include <SDL.h>

#include "flic/FliFormat.h"

#include <cstdint>
#include <vector>

struct FliDecoder;

// The operations of one file format.
struct FliFormatOps {
    void (*finish)(FliDecoder*);
    int (*decodeNextFrame)(FliDecoder*);
    int (*skipNextFrame)(FliDecoder*);
    int (*rewind)(FliDecoder*);
    int (*frameDelay)(FliDecoder*);
};

struct FliDecoder {
    int width = 0;
    int height = 0;
    int depth = 0;
    SDL_RWops* stream = nullptr;
    SDL_Surface* surface = nullptr;
    const FliFormatOps* ops = nullptr;
    FliState* state = nullptr;
    // Frame bytes of streams that are not in memory.
    std::vector<std::uint8_t> frameBuffer;
};

// Opens the decoder on the stream at its current position. On success *out
// holds the decoder; on failure *out is null and nothing stays allocated.
int FLI_Open(SDL_RWops* stream, FliDecoder** out);

// Frees the decoder, its surface and state; the stream stays open.
void FLI_Close(FliDecoder* decoder);

// Decodes the next frame into the surface. A failed frame leaves the position
// unchanged, so the same frame is tried again by the next call.
int FLI_DecodeNextFrame(FliDecoder* decoder);

// The next frame is frame 1 again; surface and palette are kept.
int FLI_Restart(FliDecoder* decoder);

// Moves on by one frame without decoding it.
int FLI_SkipNextFrame(FliDecoder* decoder);

// Milliseconds per frame from the header, or a negative code.
int FLI_GetFrameDelay(FliDecoder* decoder);
