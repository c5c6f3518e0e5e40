/*
 * Feeds FLIC files built in memory to the decoder and compares its return codes, pixels, palette
 * and frame position with worked-out values. Most tests go through Opened, which ties the bytes,
 * the SDL stream and the decoder together and closes them in order. The chunk tests decode a known
 * first frame and then the frame under test, because delta chunks change the picture already on
 * the surface. The last tests decode the output of the FLC writer and compare FLI_Check with the
 * decoder over many cut and altered files.
 */
#include "flic/FliDecoder.h"

#include "FlicBytes.h"
#include "FlicWriter.h"

#include <gtest/gtest.h>

#include <unistd.h>

#include <cstdio>
#include <algorithm>
#include <cstring>
#include <functional>
#include <string>

using namespace flictest;

namespace {

// An open decoder over bytes held in memory.
struct Opened {
    explicit Opened(Bytes bytes) : data(std::move(bytes))
    {
        // SDL reads straight from this memory and does not copy it, so data must stay unchanged
        // while rw is open. For zero bytes SDL returns a null stream, which FLI_Open answers with
        // FLI_READ_ERROR.
        rw = SDL_RWFromConstMem(data.data(), static_cast<int>(data.size()));
        rc = FLI_Open(rw, &d);
    }
    ~Opened()
    {
        // The decoder goes before the stream it reads from. It does not close the stream itself,
        // and after a failed open d is null, which FLI_Close accepts.
        FLI_Close(d);
        if (rw)
            SDL_RWclose(rw);
    }
    // A copy would close the same decoder and stream twice.
    Opened(const Opened&) = delete;
    Opened& operator=(const Opened&) = delete;

    int pixel(int x, int y) const
    {
        // Rows are pitch bytes apart, which can be more than the width, so the offset must not be
        // computed from the width.
        return static_cast<const std::uint8_t*>(d->surface->pixels)[y * d->surface->pitch + x];
    }
    Bytes picture() const
    {
        // Collects the rows without their padding, so the result compares directly with a width x
        // height vector.
        Bytes out;
        for (int y = 0; y < d->height; ++y)
            for (int x = 0; x < d->width; ++x)
                out.push_back(static_cast<std::uint8_t>(pixel(x, y)));
        return out;
    }
    SDL_Color color(int i) const { return d->surface->format->palette->colors[i]; }

    Bytes data;
    SDL_RWops* rw = nullptr;
    FliDecoder* d = nullptr;
    int rc = 0;
};

Bytes ramp(int width, int height, int base = 0)
{
    Bytes p;
    // Values wrap after 255: a 320 x 200 ramp repeats every 256 pixels, while an 8 x 4 ramp from
    // 10 runs from 10 to 41.
    for (int i = 0; i < width * height; ++i)
        p.push_back(static_cast<std::uint8_t>(base + i));
    return p;
}

// A one-frame 8 x 4 FLC whose frame holds the given chunks.
Bytes flcWith(const std::vector<Bytes>& chunks, Header h = {})
{
    return file(h, {frame(chunks)});
}

}  // namespace

TEST(FliDecoder, HeaderRules)
{
    struct Case {
        const char* what;
        // The file is built when its case runs, and the lambdas refer to the local chunks by
        // reference, so they must not outlive this test.
        std::function<Bytes()> make;
        int expected;
    };
    Bytes copy8x4 = chunk(16, ramp(8, 4));
    Bytes copyFli = chunk(16, ramp(320, 200));
    // Opening judges the header and not the frames behind it: a count of 4000 passes although the
    // file holds one frame. The limits are tested on both sides, as with 4000 and 4001.
    const Case cases[] = {
        {"FLC 640 x 480 is accepted",
         [&] {
             Header h;
             h.width = 640;
             h.height = 480;
             return file(h, {frame({chunk(13, {})})});
         },
         FLI_OK},
        {"FLI 640 x 480 is refused",
         [&] {
             // The same size passes as FLC, so the refusal comes from the FLI variant alone.
             Header h;
             h.flc = false;
             h.width = 640;
             h.height = 480;
             h.speed = 5;
             return file(h, {frame({chunk(13, {})})});
         },
         FLI_CORRUPT},
        {"FLI 320 x 200 is accepted",
         [&] {
             Header h;
             h.flc = false;
             h.width = 320;
             h.height = 200;
             h.speed = 5;
             return file(h, {frame({copyFli})});
         },
         FLI_OK},
        {"4000 frames are accepted", [&] { Header h; h.frames = 4000; return flcWith({copy8x4}, h); }, FLI_OK},
        {"4001 frames are refused", [&] { Header h; h.frames = 4001; return flcWith({copy8x4}, h); }, FLI_CORRUPT},
        {"zero frames are refused", [&] { Header h; h.frames = 0; return flcWith({copy8x4}, h); }, FLI_CORRUPT},
        {"zero width is refused", [&] { Header h; h.width = 0; return flcWith({}, h); }, FLI_CORRUPT},
        {"zero height is refused", [&] { Header h; h.height = 0; return flcWith({}, h); }, FLI_CORRUPT},
        {"huge width is refused", [&] { Header h; h.width = 60000; return flcWith({}, h); }, FLI_CORRUPT},
        {"depth 16 is refused", [&] { Header h; h.depth = 16; return flcWith({copy8x4}, h); }, FLI_CORRUPT},
        {"FLI speed 0 is refused",
         [&] {
             Header h;
             h.flc = false;
             h.width = 320;
             h.height = 200;
             h.speed = 0;
             return file(h, {frame({copyFli})});
         },
         FLI_CORRUPT},
        {"FLC frame 1 inside the header is refused", [&] { Header h; h.firstFrame = 20; return flcWith({copy8x4}, h); },
         FLI_CORRUPT},
        {"another magic is not a FLIC",
         [&] {
             Bytes b = flcWith({copy8x4});
             set16(b, AT_MAGIC, 0x1234);
             return b;
         },
         FLI_NOT_FLIC},
        {"three bytes are a short read", [] { return Bytes{1, 2, 3}; }, FLI_READ_ERROR},
        {"a header cut short is a short read",
         [&] {
             Bytes b = flcWith({copy8x4});
             // 60 bytes end inside the 128-byte header, after the magic and the size fields, so
             // this is a read error and not a wrong format.
             b.resize(60);
             return b;
         },
         FLI_READ_ERROR},
        {"empty stream is a short read", [] { return Bytes{}; }, FLI_READ_ERROR},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        Opened o(c.make());
        EXPECT_EQ(o.rc, c.expected);
        if (c.expected == FLI_OK) {
            ASSERT_NE(o.d, nullptr);
            ASSERT_NE(o.d->surface, nullptr);
            EXPECT_EQ(o.d->surface->format->BitsPerPixel, 8);
            EXPECT_EQ(o.d->surface->w, o.d->width);
            EXPECT_EQ(o.d->surface->h, o.d->height);
            EXPECT_EQ(o.d->depth, 8);
            // frameNumber is the frame to be decoded next, counted from 1.
            EXPECT_EQ(o.d->state->frameNumber, 1u);
        } else {
            // A failed open must hand back no decoder, since the caller would have nothing valid
            // to close.
            EXPECT_EQ(o.d, nullptr);
        }
    }
}

TEST(FliDecoder, NewSurfaceIsBlackAndFrameDelayFollowsTheVariant)
{
    Header flc;
    flc.speed = 40;
    Opened a(flcWith({chunk(16, ramp(8, 4))}, flc));
    ASSERT_EQ(a.rc, FLI_OK);
    EXPECT_EQ(FLI_GetFrameDelay(a.d), 40);
    // No frame has been decoded yet. The parentheses matter: Bytes(32, 0) is 32 zero bytes, while
    // braces would make a vector of two.
    EXPECT_EQ(a.picture(), Bytes(32, 0));

    Header fli;
    fli.flc = false;
    fli.width = 320;
    fli.height = 200;
    fli.speed = 5;
    Opened b(file(fli, {frame({chunk(13, {})})}));
    ASSERT_EQ(b.rc, FLI_OK);
    // An FLC gives its speed in milliseconds, an FLI in ticks of 1/70 second: 5 * 1000 / 70 is
    // 71.4, cut to 71.
    EXPECT_EQ(FLI_GetFrameDelay(b.d), 71);
}

TEST(FliDecoder, ImageChunksDecodeIntoTheSurface)
{
    const Bytes pic = ramp(8, 4, 10);

    // DELTA_FLI: line 1 and 2 from the first line field; a copy packet and a run.
    Bytes deltaFli;
    // The first word is the line to start at, the second the number of lines that follow.
    put16(deltaFli, 1);
    put16(deltaFli, 2);
    deltaFli.insert(deltaFli.end(), {1, 2, 2, 0xAA, 0xBB});  // line 1: skip 2, copy 2
    // The count byte is signed: 0xFD is -3, and in DELTA_FLI a negative count repeats one byte
    // while a positive one copies.
    deltaFli.insert(deltaFli.end(), {1, 0, 0xFD, 0x07});     // line 2: run of 3 x 7
    Bytes afterFli = pic;
    afterFli[8 + 2] = 0xAA;
    afterFli[8 + 3] = 0xBB;
    afterFli[16 + 0] = afterFli[16 + 1] = afterFli[16 + 2] = 7;

    // DELTA_FLC: skip 2 lines, set line 2's last pixel, then line 2 with one
    // word copy and one repeated pair, and line 3 with no packets.
    Bytes deltaFlc;
    put16(deltaFlc, 2);
    // 0xFFFE is -2 as a signed word. Its top bits 11 mark a line skip, while 10 in the next word
    // marks a last pixel held in the low byte.
    put16(deltaFlc, 0xFFFE);
    put16(deltaFlc, 0x8000 | 0x55);
    put16(deltaFlc, 2);
    // Skip 1 and one word fill columns 1 and 2. Then 0xFE is -2, so the pair 0x33 0x44 is written
    // twice, into columns 3 to 6. Column 7 comes from the last-pixel word, and column 0 keeps its
    // old value.
    deltaFlc.insert(deltaFlc.end(), {1, 1, 0x11, 0x22, 0, 0xFE, 0x33, 0x44});
    put16(deltaFlc, 0);
    Bytes afterFlc = pic;
    afterFlc[16 + 7] = 0x55;
    afterFlc[16 + 1] = 0x11;
    afterFlc[16 + 2] = 0x22;
    afterFlc[16 + 3] = 0x33;
    afterFlc[16 + 4] = 0x44;
    afterFlc[16 + 5] = 0x33;
    afterFlc[16 + 6] = 0x44;

    // BYTE_RUN with a repeat run: each line "5 x 9" then 3 literals.
    Bytes byteRunRuns;
    Bytes afterRuns;
    for (int y = 0; y < 4; ++y) {
        // The signs are the reverse of DELTA_FLI: 5 repeats the 9 five times, and 0xFD (-3) copies
        // three literals. The leading 0 is the packet count, which does not limit the line; the
        // width of 8 does.
        byteRunRuns.insert(byteRunRuns.end(), {0, 5, 9, 0xFD, 1, 2, 3});
        afterRuns.insert(afterRuns.end(), {9, 9, 9, 9, 9, 1, 2, 3});
    }

    struct Case {
        const char* what;
        std::vector<Bytes> secondFrame;
        Bytes expected;
    };
    const Case cases[] = {
        {"FLI_COPY", {chunk(16, ramp(8, 4, 50))}, ramp(8, 4, 50)},
        {"BYTE_RUN literals", {chunk(15, byteRun(ramp(8, 4, 90), 8, 4))}, ramp(8, 4, 90)},
        {"BYTE_RUN runs", {chunk(15, byteRunRuns)}, afterRuns},
        {"BLACK", {chunk(13, {})}, Bytes(32, 0)},
        {"DELTA_FLI", {chunk(12, deltaFli)}, afterFli},
        {"DELTA_FLC", {chunk(7, deltaFlc)}, afterFlc},
        {"PSTAMP is skipped", {chunk(18, Bytes(20, 0xEE)), chunk(16, ramp(8, 4, 3))}, ramp(8, 4, 3)},
        {"an empty frame keeps the picture", {}, pic},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        // The first frame puts pic on the surface, so pixels that a delta does not touch have
        // known values to keep.
        Opened o(file({}, {frame({chunk(16, pic)}), frame(c.secondFrame)}));
        ASSERT_EQ(o.rc, FLI_OK);
        ASSERT_EQ(FLI_DecodeNextFrame(o.d), FLI_OK);
        EXPECT_EQ(o.picture(), pic);
        ASSERT_EQ(FLI_DecodeNextFrame(o.d), FLI_OK);
        EXPECT_EQ(o.picture(), c.expected);
    }
}

TEST(FliDecoder, PaletteChunks)
{
    // COLOR_256 with count 0 sets all 256 colours.
    Bytes all;
    // Red rises while green falls, so swapped channels or a shifted index would show up in the
    // checks below.
    for (int i = 0; i < 256; ++i)
        all.insert(all.end(), {static_cast<std::uint8_t>(i), static_cast<std::uint8_t>(255 - i), 7});
    Opened full(flcWith({chunk(4, colorPacket(0, 0, all))}));
    ASSERT_EQ(full.rc, FLI_OK);
    ASSERT_EQ(FLI_DecodeNextFrame(full.d), FLI_OK);
    for (int i : {0, 1, 128, 255}) {
        EXPECT_EQ(full.color(i).r, i);
        EXPECT_EQ(full.color(i).g, 255 - i);
        EXPECT_EQ(full.color(i).b, 7);
        EXPECT_EQ(full.color(i).a, 255);
    }

    // COLOR_64 scales 0..63 to 0..255; the skip moves the running index.
    Opened six(flcWith({chunk(11, colorPacket(10, 2, {63, 32, 0, 1, 2, 3}))}));
    ASSERT_EQ(six.rc, FLI_OK);
    ASSERT_EQ(FLI_DecodeNextFrame(six.d), FLI_OK);
    EXPECT_EQ(six.color(10).r, 255);
    // 32 * 255 / 63 is 129.5, cut to 129. Shifting the bits up instead would give 128 or 130.
    EXPECT_EQ(six.color(10).g, 129);
    EXPECT_EQ(six.color(10).b, 0);
    // The second triple lands in entry 11, because the index runs on from the skip of 10: 1
    // becomes 4 and 3 becomes 12.
    EXPECT_EQ(six.color(11).r, 4);
    EXPECT_EQ(six.color(11).b, 12);

    // COLOR_64 is valid in FLI files as well.
    Header fli;
    fli.flc = false;
    fli.width = 320;
    fli.height = 200;
    fli.speed = 5;
    Opened inFli(file(fli, {frame({chunk(11, colorPacket(0, 1, {63, 63, 63}))})}));
    ASSERT_EQ(inFli.rc, FLI_OK);
    EXPECT_EQ(FLI_DecodeNextFrame(inFli.d), FLI_OK);
    EXPECT_EQ(inFli.color(0).r, 255);
}

TEST(FliDecoder, DamagedFramesAreCorruptAndRetried)
{
    const Bytes pic = ramp(8, 4);
    // The good frame comes first, so a failure belongs to the second frame and a restart has
    // something valid to decode.
    auto withFrame = [&](Bytes damaged) { return file({}, {frame({chunk(16, pic)}), std::move(damaged)}); };
    auto rawChunk = [](std::uint32_t size, int type, const Bytes& payload) {
        Bytes b;
        // Writes the size as given, unlike chunk(), which computes it, so the field can contradict
        // the payload.
        put32(b, size);
        put16(b, type);
        b.insert(b.end(), payload.begin(), payload.end());
        return b;
    };
    auto frameOfRaw = [](const Bytes& chunkBytes, int chunks) {
        Bytes b;
        // The frame's length is right and its chunk count is whatever the case asks for, so the
        // fault lies in the chunks and not in the frame size.
        put32(b, static_cast<std::uint32_t>(chunkBytes.size() + 16));
        put16(b, 0xF1FA);
        put16(b, chunks);
        b.resize(16, 0);
        b.insert(b.end(), chunkBytes.begin(), chunkBytes.end());
        return b;
    };
    Bytes lineBelow;
    put16(lineBelow, 5);
    put16(lineBelow, 0xFFFC);  // skip 4 lines: past the last line
    put16(lineBelow, 0);
    Bytes lineOverrun;
    put16(lineOverrun, 1);
    put16(lineOverrun, 1);
    lineOverrun.insert(lineOverrun.end(), {6, 2, 1, 2, 3, 4});  // skip 6, 4 pixels: 10 > 8
    Bytes fliBelow;
    put16(fliBelow, 3);
    put16(fliBelow, 2);  // lines 3 and 4 of 4
    fliBelow.insert(fliBelow.end(), {0, 0});
    Bytes topBits01;
    put16(topBits01, 1);
    // Top bits 01 are neither a packet count (00), a last pixel (10) nor a line skip (11).
    put16(topBits01, 0x4000);

    struct Case {
        const char* what;
        Bytes damaged;
        int expected;
    };
    // Each case breaks one bound. A BYTE_RUN repeat of 9 exceeds the width of 8, 0xF8 asks for 8
    // literals where 2 follow, 31 bytes are one short of 8 x 4, colours 200 + 100 pass 256, and 4
    // colours need 12 bytes where 6 are given.
    const Case cases[] = {
        {"chunk size below its header", frameOfRaw(rawChunk(3, 13, {}), 1), FLI_CORRUPT},
        {"chunk beyond its frame", frameOfRaw(rawChunk(400, 13, {}), 1), FLI_CORRUPT},
        {"more chunks than the frame holds", frameOfRaw(rawChunk(6, 13, {}), 2), FLI_CORRUPT},
        {"frame smaller than its header",
         [] {
             Bytes b = frame({});
             // 8 is less than the 16 bytes of the frame header itself.
             set32(b, 0, 8);
             return b;
         }(),
         FLI_CORRUPT},
        {"prefix frame type", frame({chunk(13, {})}, 0xF100), FLI_CORRUPT},
        {"unknown chunk type 5", frame({chunk(5, {})}), FLI_CORRUPT},
        {"BYTE_RUN runs past the line", frame({chunk(15, {0, 9, 1})}), FLI_CORRUPT},
        {"BYTE_RUN data past the chunk", frame({chunk(15, {0, 0xF8, 1, 2})}), FLI_CORRUPT},
        {"FLI_COPY too short", frame({chunk(16, Bytes(31, 1))}), FLI_CORRUPT},
        {"DELTA_FLC lines past the bottom", frame({chunk(7, lineBelow)}), FLI_CORRUPT},
        {"DELTA_FLC packet past the line end", frame({chunk(7, lineOverrun)}), FLI_CORRUPT},
        {"DELTA_FLC word with top bits 01", frame({chunk(7, topBits01)}), FLI_CORRUPT},
        {"DELTA_FLI lines past the bottom", frame({chunk(12, fliBelow)}), FLI_CORRUPT},
        {"palette past colour 255", frame({chunk(4, colorPacket(200, 100, Bytes(300, 1)))}), FLI_CORRUPT},
        {"palette colours past the chunk", frame({chunk(4, colorPacket(0, 4, Bytes(6, 1)))}), FLI_CORRUPT},
        {"frame cut short by the end of the file",
         [] {
             Bytes b = frame({chunk(16, Bytes(32, 1))});
             // The frame still claims 54 bytes (16 + 6 + 32) but 49 are there. Running out of
             // stream is a read error, while a contradiction inside the data is corrupt.
             b.resize(b.size() - 5);
             return b;
         }(),
         FLI_READ_ERROR},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        Opened o(withFrame(c.damaged));
        ASSERT_EQ(o.rc, FLI_OK);
        ASSERT_EQ(FLI_DecodeNextFrame(o.d), FLI_OK);
        EXPECT_EQ(FLI_DecodeNextFrame(o.d), c.expected);
        // The position stays on the damaged frame.
        EXPECT_EQ(o.d->state->frameNumber, 2u);
        // The second try must start from the same frame again and give the same code, not read on
        // from where the first one stopped.
        EXPECT_EQ(FLI_DecodeNextFrame(o.d), c.expected);
        // The decoder stays usable.
        EXPECT_EQ(FLI_Restart(o.d), FLI_OK);
        EXPECT_EQ(FLI_DecodeNextFrame(o.d), FLI_OK);
        // Frame 1 is a full copy, so it covers whatever the damaged frame may have drawn before it
        // failed.
        EXPECT_EQ(o.picture(), pic);
    }
}

TEST(FliDecoder, FliOnlyChunksAreRefusedInFli)
{
    Header fli;
    fli.flc = false;
    fli.width = 320;
    fli.height = 200;
    fli.speed = 5;
    Bytes deltaFlc;
    put16(deltaFlc, 0);
    // Both chunk types decode in an FLC file, so the variant is what makes them corrupt here. The
    // delta has no lines, which leaves no pixel data to be at fault.
    for (const Bytes& c : {chunk(4, colorPacket(0, 1, {1, 2, 3})), chunk(7, deltaFlc)}) {
        Opened o(file(fli, {frame({c})}));
        ASSERT_EQ(o.rc, FLI_OK);
        EXPECT_EQ(FLI_DecodeNextFrame(o.d), FLI_CORRUPT);
    }
}

TEST(FliDecoder, LoopsRestartsAndSkips)
{
    Opened o(file({}, {frame({chunk(16, ramp(8, 4, 1))}), frame({chunk(16, ramp(8, 4, 2))}),
                       frame({chunk(16, ramp(8, 4, 3))})}));
    ASSERT_EQ(o.rc, FLI_OK);
    // The second pass shows that after frame 3 the position returns to 1 without a call to
    // FLI_Restart. The ramp of frame f starts at f, so pixel (0, 0) tells which frame was drawn.
    for (int pass = 0; pass < 2; ++pass) {
        for (int f = 1; f <= 3; ++f) {
            EXPECT_EQ(o.d->state->frameNumber, static_cast<unsigned>(f));
            ASSERT_EQ(FLI_DecodeNextFrame(o.d), FLI_OK);
            EXPECT_EQ(o.pixel(0, 0), f);
        }
    }
    ASSERT_EQ(FLI_DecodeNextFrame(o.d), FLI_OK);
    ASSERT_EQ(FLI_DecodeNextFrame(o.d), FLI_OK);
    EXPECT_EQ(FLI_Restart(o.d), FLI_OK);
    EXPECT_EQ(o.pixel(0, 0), 2) << "restart leaves the surface alone";
    ASSERT_EQ(FLI_DecodeNextFrame(o.d), FLI_OK);
    EXPECT_EQ(o.pixel(0, 0), 1);
    // Moves past frame 2, so the next decode gives 3. These frames are full copies; with deltas, a
    // skip would leave out changes that later frames build on.
    EXPECT_EQ(FLI_SkipNextFrame(o.d), FLI_OK);
    EXPECT_EQ(o.pixel(0, 0), 1) << "a skipped frame is not decoded";
    ASSERT_EQ(FLI_DecodeNextFrame(o.d), FLI_OK);
    EXPECT_EQ(o.pixel(0, 0), 3);
}

TEST(FliDecoder, FileStreamsDecodeAsMemoryAndStayOpen)
{
    Bytes bytes = file({}, {frame({chunk(16, ramp(8, 4, 5))}), frame({chunk(13, {})})});
    // The process id keeps test runs that share the temporary directory from writing to the same
    // file.
    std::string path = ::testing::TempDir() + "flic_stream_test_" + std::to_string(getpid()) + ".flc";
    FILE* f = std::fopen(path.c_str(), "wb");
    ASSERT_NE(f, nullptr);
    std::fwrite(bytes.data(), 1, bytes.size(), f);
    std::fclose(f);

    SDL_RWops* rw = SDL_RWFromFile(path.c_str(), "rb");
    ASSERT_NE(rw, nullptr);
    FliDecoder* d = nullptr;
    ASSERT_EQ(FLI_Open(rw, &d), FLI_OK);
    ASSERT_EQ(FLI_DecodeNextFrame(d), FLI_OK);
    Opened mem(bytes);
    ASSERT_EQ(FLI_DecodeNextFrame(mem.d), FLI_OK);
    // Compares whole rows, padding included, which works because both surfaces have the same width
    // and so the same pitch. The 4 is the picture's height.
    EXPECT_EQ(0, std::memcmp(d->surface->pixels, mem.d->surface->pixels, static_cast<size_t>(d->surface->pitch * 4)));
    FLI_Close(d);
    // The stream is still usable after the decoder has gone.
    EXPECT_EQ(SDL_RWseek(rw, 0, RW_SEEK_SET), 0);
    std::uint8_t first[4];
    EXPECT_EQ(SDL_RWread(rw, first, 1, 4), 4u);
    SDL_RWclose(rw);
    std::remove(path.c_str());

    FLI_Close(nullptr);
    EXPECT_LT(FLI_DecodeNextFrame(nullptr), 0);
    // d still points at the decoder closed above, so the next check shows that a failed open
    // overwrites the caller's pointer with null.
    EXPECT_EQ(FLI_Open(nullptr, &d), FLI_READ_ERROR);
    EXPECT_EQ(d, nullptr);
}

// Files of the project's own FLC writer decode back to the frames it was
// given, through COLOR_256, BYTE_RUN and DELTA_FLC, in both orders of width.
TEST(FliDecoder, WriterFilesDecodeToTheirFrames)
{
    // DELTA_FLC works in pairs of pixels, so an odd width such as 23 leaves a last pixel without a
    // partner. 154 is more than one signed count byte can hold, so a line needs several packets.
    for (int width : {22, 23, 154}) {
        SCOPED_TRACE(width);
        const int height = 17;
        flicwriter::Palette palette;
        for (int i = 0; i < 256; ++i)
            palette[static_cast<size_t>(i)] = {static_cast<std::uint8_t>(i), static_cast<std::uint8_t>(255 - i),
                                               static_cast<std::uint8_t>(i * 3)};
        flicwriter::FlcWriter writer(width, height, palette, 40);
        std::vector<Bytes> frames;
        // A fixed seed gives the same pictures on each run, so a failure can be repeated.
        unsigned seed = 12345;
        Bytes picture(static_cast<size_t>(width * height));
        for (size_t i = 0; i < picture.size(); ++i)
            picture[i] = static_cast<std::uint8_t>(i % 7);
        for (int f = 0; f < 9; ++f) {
            // Small changes, long runs and whole-line changes, as animations have.
            for (int k = 0; k < 5 + f * 3; ++k) {
                seed = seed * 1103515245u + 12345u;
                // The position comes from the bits above the low 8 and the colour from the top 8,
                // since the low bits of such a generator vary poorly.
                picture[(seed >> 8) % picture.size()] = static_cast<std::uint8_t>(seed >> 24);
            }
            if (f == 4)
                std::fill(picture.begin() + width * 3, picture.begin() + width * 6, 200);
            if (f == 6)
                picture[static_cast<size_t>(width * 10 + width - 1)] ^= 0x55;
            // Stores a copy, because picture goes on changing and serves as the base of the next
            // frame.
            frames.push_back(picture);
            writer.addFrame(picture);
        }
        Opened o(writer.encode());
        ASSERT_EQ(o.rc, FLI_OK);
        EXPECT_EQ(o.d->width, width);
        EXPECT_EQ(o.d->height, height);
        EXPECT_EQ(FLI_GetFrameDelay(o.d), 40);
        EXPECT_EQ(o.d->state->frameCount, frames.size());
        // In the second pass frame 1 is decoded over the last picture, so it has to redraw
        // everything and not rely on a black surface.
        for (int pass = 0; pass < 2; ++pass)
            for (size_t f = 0; f < frames.size(); ++f) {
                ASSERT_EQ(FLI_DecodeNextFrame(o.d), FLI_OK) << "frame " << f;
                ASSERT_EQ(o.picture(), frames[f]) << "frame " << f << " pass " << pass;
            }
        EXPECT_EQ(o.color(77).r, 77);
        EXPECT_EQ(o.color(77).g, 178);
    }
}

namespace {

// What the SDL decoder makes of the bytes: the code of opening them, else of
// the first of their frames that does not decode.
int openAndDecodeEveryFrame(const Bytes& bytes)
{
    Opened o(bytes);
    if (o.rc != FLI_OK)
        return o.rc;
    // frameCount comes from the header, so a count larger than the frames present ends in an error
    // code. The bare test of rc relies on FLI_OK being 0.
    for (unsigned int i = 0; i < o.d->state->frameCount; ++i)
        if (int rc = FLI_DecodeNextFrame(o.d))
            return rc;
    return FLI_OK;
}

}  // namespace

// The check without SDL says what the decoder says of whole files, of files
// cut short anywhere and of files with any one byte changed.
TEST(FlicCheck, AgreesWithTheDecoderOnWholeCutAndDamagedFiles)
{
    flicwriter::Palette palette{};
    for (int i = 0; i < 256; ++i)
        palette[static_cast<size_t>(i)] = {static_cast<std::uint8_t>(i), 9, static_cast<std::uint8_t>(255 - i)};
    flicwriter::FlcWriter writer(9, 5, palette, 30);
    Bytes picture(45);
    for (int f = 0; f < 3; ++f) {
        for (size_t i = 0; i < picture.size(); ++i)
            picture[i] = static_cast<std::uint8_t>((i * (f + 1)) % 11);
        writer.addFrame(picture);
    }
    const Header fli{false, -1, 320, 200, 8, 5};  // FLI, 320 x 200, 5 ticks a frame
    Bytes deltaFli;
    put16(deltaFli, 1);
    put16(deltaFli, 1);
    deltaFli.insert(deltaFli.end(), {1, 2, 2, 0xAA, 0xBB});
    const Bytes pic = ramp(8, 4);
    // Between them the three files cover the writer's output, an FLI with a palette, a copy, a
    // delta and a black frame, and an FLC with BYTE_RUN and a skipped chunk.
    const std::vector<Bytes> whole = {
        writer.encode(),
        file(fli, {frame({chunk(11, colorPacket(0, 1, {63, 63, 63})), chunk(16, ramp(320, 200))}),
                   frame({chunk(12, deltaFli)}), frame({chunk(13, {})})}),
        file({}, {frame({chunk(16, pic)}), frame({chunk(15, byteRun(pic, 8, 4)), chunk(18, Bytes(9, 1))})}),
    };

    std::vector<Bytes> files = whole;
    for (const Bytes& w : whole) {
        EXPECT_EQ(FLI_Check(w.data(), w.size()), FLI_OK);
        // Cuts start at length 0, the empty file. The FLI is over 64000 bytes, and keeping a copy
        // for each length would take about 2 GB, so large files are cut at steps of 97.
        for (size_t length = 0; length<w.size(); length += w.size()> 2000 ? 97 : 1)
            files.emplace_back(w.begin(), w.begin() + static_cast<std::ptrdiff_t>(length));
        if (w.size() > 2000)
            continue;
        for (size_t at = 0; at < w.size(); ++at)
            for (std::uint8_t value : {std::uint8_t(0), std::uint8_t(0xFF), std::uint8_t(w[at] ^ 0x80)}) {
                Bytes damaged = w;
                damaged[at] = value;
                files.push_back(damaged);
            }
    }
    for (size_t i = 0; i < files.size(); ++i) {
        const Bytes& f = files[i];
        // The codes must match exactly, not merely agree on success or failure. Altered files may
        // still be valid, so no particular code is expected here.
        ASSERT_EQ(FLI_Check(f.data(), f.size()), openAndDecodeEveryFrame(f))
            << "file " << i << ", " << f.size() << " bytes";
    }
    EXPECT_EQ(FLI_Check(nullptr, 0), FLI_READ_ERROR);
}
