// The FLC writer against an independent reader: every frame must come back
// exactly, whatever the frame size and the kind of change between frames.
#include <gtest/gtest.h>

#include <cstdint>
#include <functional>
#include <string>
#include <vector>

#include "FlicReader.h"
#include "FlicWriter.h"

namespace {

using flicwriter::FlcWriter;
using Frame = std::vector<uint8_t>;

// Each channel follows its own rule, so swapped channels or shifted entries show up. Entry 40 is
// (40, 215, 24): 40 * 7 is 280, which the cast to one byte cuts to 24.
flicwriter::Palette testPalette() {
  flicwriter::Palette p{};
  for (int i = 0; i < 256; ++i)
    p[i] = {static_cast<uint8_t>(i), static_cast<uint8_t>(255 - i), static_cast<uint8_t>(i * 7)};
  return p;
}

// Advances the caller's state modulo 2^32 and returns its top byte, 0 to 255. The sequence depends
// on the seed alone, so a failing frame can be reproduced.
uint32_t lcg(uint32_t& s) {
  s = s * 1664525u + 1013904223u;
  return s >> 24;
}

struct Case {
  const char* name;
  int width, height, frames;
  // Fills frame i, starting from a copy of frame i - 1 (or zeros).
  std::function<void(Frame&, int w, int h, int i)> paint;
};

// Paints over the whole frame from a seed of its own, so neighbouring frames have almost nothing
// in common and a delta finds little to skip.
void noise(Frame& f, int, int, int i) {
  uint32_t s = 77u + static_cast<uint32_t>(i);
  for (auto& v : f) v = static_cast<uint8_t>(lcg(s));
}

void sparse(Frame& f, int w, int h, int i) {
  // A few single pixels far apart: skips longer than one byte can count.
  if (i == 0) return;
  // The remainders keep the position inside a frame of any size. At 800 x 600, frame 1 sets row
  // 37, column 786 to 2; then the last pixel becomes 201 and the first 101.
  f[static_cast<size_t>((i * 37) % h) * w + (w - 1 - (i * 13) % w)] = static_cast<uint8_t>(i + 1);
  f[static_cast<size_t>(h - 1) * w + w - 1] = static_cast<uint8_t>(200 + i);
  f[0] = static_cast<uint8_t>(100 + i);
}

// In row 0 of frame 0, pixels 0 to 8 are 5, and 9 to 26 alternate between 9 and 4. Each later
// frame moves the pattern one pixel left and raises the odd pixels' value.
void runs(Frame& f, int w, int h, int i) {
  // Long runs of one colour, then of pixel pairs, changing each frame.
  for (int y = 0; y < h; ++y)
    for (int x = 0; x < w; ++x)
      f[static_cast<size_t>(y) * w + x] = static_cast<uint8_t>(((x + i) / 9 + y) % 3 == 0 ? 5 : (x & 1) ? 9 + i : 4);
}

void still(Frame& f, int w, int h, int i) {
  if (i == 0) runs(f, w, h, 0);  // then the same picture every frame
}

void lastColumn(Frame& f, int w, int h, int i) {
  // Only the odd last column changes: the "last pixel" word alone.
  for (int y = 0; y < h; ++y) f[static_cast<size_t>(y) * w + w - 1] = static_cast<uint8_t>(i * 3 + y);
}

const Case kCases[] = {
    {"noise22", 22, 22, 5, noise},        {"noiseOdd23x21", 23, 21, 4, noise},
    {"sparse800x600", 800, 600, 4, sparse}, {"runs466", 466, 466, 3, runs},
    {"runsOdd155x7", 155, 7, 4, runs},    {"stillFrames", 24, 24, 4, still},
    {"lastColumnOnly", 23, 9, 5, lastColumn}, {"oneFrame", 154, 157, 1, noise},
    {"onePixel", 1, 1, 3, noise},
};

// GoogleTest finds this through the namespace of Case, so the two must stay together; otherwise it
// would print the raw bytes of the parameter.
void PrintTo(const Case& c, std::ostream* os) { *os << c.name; }

class FlicWriterRoundTrip : public ::testing::TestWithParam<Case> {};

TEST_P(FlicWriterRoundTrip, EveryFrameReadsBackExactly) {
  const Case& c = GetParam();
  FlcWriter w(c.width, c.height, testPalette(), 40);
  std::vector<Frame> frames;
  // Lives across the loop, because each paint function relies on finding the previous picture in
  // it; frames keeps a copy of each state for the comparison.
  Frame f(static_cast<size_t>(c.width) * c.height, 0);
  for (int i = 0; i < c.frames; ++i) {
    c.paint(f, c.width, c.height, i);
    frames.push_back(f);
    w.addFrame(f);
  }
  std::vector<uint8_t> bytes = w.encode();
  flicwriter::FlcFile r = flicwriter::readFlc(bytes);
  EXPECT_EQ(r.width, c.width);
  EXPECT_EQ(r.height, c.height);
  EXPECT_EQ(r.frames, c.frames);
  EXPECT_EQ(r.delayMs, 40);
  EXPECT_EQ(r.palette, testPalette());
  // Must stop on a mismatch, as the loop below indexes both lists with one counter.
  ASSERT_EQ(r.pixels.size(), frames.size());
  for (size_t i = 0; i < frames.size(); ++i) EXPECT_EQ(r.pixels[i], frames[i]) << "frame " << i;
  // An FLC ends with an extra ring frame that turns the last picture back into the first for
  // looping. It is not part of the frame count checked above.
  EXPECT_TRUE(r.ringMatchesFirst);
}

// The case names become parts of test names, so they must be unique and hold only letters, digits
// or underscores.
INSTANTIATE_TEST_SUITE_P(Cases, FlicWriterRoundTrip, ::testing::ValuesIn(kCases),
                         [](const ::testing::TestParamInfo<Case>& i) { return std::string(i.param.name); });

// Low byte first, as FLC files store numbers: the bytes 0x12 0xAF give 0xAF12. There is no range
// check, so i + 1 must lie inside the buffer.
uint16_t at16(const std::vector<uint8_t>& b, size_t i) { return static_cast<uint16_t>(b[i] | (b[i + 1] << 8)); }
uint32_t at32(const std::vector<uint8_t>& b, size_t i) { return at16(b, i) | (static_cast<uint32_t>(at16(b, i + 2)) << 16); }

// The chunks the game's decoder expects: palette and full picture first, deltas after.
TEST(FlicWriter, FrameLayoutMatchesTheFormat) {
  FlcWriter w(10, 4, testPalette());
  Frame a(40, 1), b(40, 1);
  // Pixel 17 is row 1, column 7. Adding b twice then gives the third frame nothing to store.
  b[17] = 2;
  w.addFrame(a);
  w.addFrame(b);
  w.addFrame(b);
  std::vector<uint8_t> bytes = w.encode();
  EXPECT_EQ(at32(bytes, 0), bytes.size());
  EXPECT_EQ(at16(bytes, 4), 0xAF12);
  EXPECT_EQ(at16(bytes, 6), 3);
  EXPECT_EQ(at16(bytes, 12), 8);
  // The header holds the offset of the first frame at 80 and of the second at 84. The walk below
  // starts here and adds each stored size to reach the next chunk or frame.
  size_t f1 = at32(bytes, 80);
  EXPECT_EQ(f1, 128u);
  EXPECT_EQ(at16(bytes, f1 + 4), 0xF1FA);
  ASSERT_EQ(at16(bytes, f1 + 6), 2);
  size_t c1 = f1 + 16;
  EXPECT_EQ(at16(bytes, c1 + 4), 4);  // COLOR_256
  // A 6-byte chunk header, the packet count, one skip and one count byte, then 256 colours of 3
  // bytes: 778 in all.
  EXPECT_EQ(at32(bytes, c1), 6u + 2 + 2 + 768);
  size_t c2 = c1 + at32(bytes, c1);
  EXPECT_EQ(at16(bytes, c2 + 4), 15);  // BYTE_RUN
  size_t f2 = f1 + at32(bytes, f1);
  EXPECT_EQ(at32(bytes, 84), f2);
  EXPECT_EQ(f2 % 2, 0u);
  ASSERT_EQ(at16(bytes, f2 + 6), 1);
  EXPECT_EQ(at16(bytes, f2 + 16 + 4), 7);  // DELTA_FLC
  size_t f3 = f2 + at32(bytes, f2);
  EXPECT_EQ(at16(bytes, f3 + 6), 0) << "an unchanged frame carries no chunk";
}

TEST(FlicWriter, DeltaSkipsUnchangedLinesWithOneWord) {
  Frame a(8 * 6, 0), b = a;
  b[4 * 8 + 2] = 9;  // only line 4 changes
  std::vector<uint8_t> d = FlcWriter::encodeDeltaFlc(a.data(), b.data(), 8, 6);
  ASSERT_GE(d.size(), 4u);
  EXPECT_EQ(at16(d, 0), 1) << "one line carries packets";
  // The word is 0xFFFC, which is -4 as a signed 16-bit number.
  EXPECT_EQ(at16(d, 2), 0x10000 - 4) << "skip four lines (top bits 11)";
  EXPECT_EQ(at16(d, 4), 1) << "one packet on the line";
}

TEST(FlicWriter, RefusesBadInput) {
  EXPECT_THROW(FlcWriter(0, 10, testPalette()), std::invalid_argument);
  FlcWriter w(4, 4, testPalette());
  EXPECT_THROW(w.encode(), std::logic_error);
  EXPECT_THROW(w.addFrame(Frame(15, 0)), std::invalid_argument);
  Frame f(16, 0);
  // Exactly 4000 frames must be accepted; only the next one may throw.
  for (int i = 0; i < 4000; ++i) w.addFrame(f);
  EXPECT_THROW(w.addFrame(f), std::length_error);
}

TEST(FlicReader, RefusesDamagedFiles) {
  FlcWriter w(6, 3, testPalette());
  w.addFrame(Frame(18, 3));
  w.addFrame(Frame(18, 4));
  const std::vector<uint8_t> good = w.encode();
  std::vector<uint8_t> truncated(good.begin(), good.end() - 3);
  EXPECT_THROW(flicwriter::readFlc(truncated), std::runtime_error);
  std::vector<uint8_t> magic = good;
  magic[4] = 0x34;
  magic[5] = 0x12;
  EXPECT_THROW(flicwriter::readFlc(magic), std::runtime_error);
  std::vector<uint8_t> chunk = good;
  // Behind the 128-byte file header and the 16-byte frame header, byte 4 of the first chunk is the
  // low byte of its type, which was 4 for the palette.
  chunk[128 + 16 + 4] = 5;  // an unknown chunk type
  EXPECT_THROW(flicwriter::readFlc(chunk), std::runtime_error);
}

// The builder's other chunk types, in an FLI file, come back through the reader.
TEST(FlicBuilder, EveryChunkTypeReadsBack) {
  const int w = 320, h = 200;
  Frame a(static_cast<size_t>(w) * h), b, c(a.size(), 0), d;
  uint32_t seed = 5;
  for (auto& v : a) v = static_cast<uint8_t>(lcg(seed) % 7);
  b = a;
  for (int x = 0; x < w; x += 3) b[static_cast<size_t>(150) * w + x] = 200;  // long skips on one line
  // The values of a stay below 7, so 9 is sure to be a change. Reaching column 319 needs a skip
  // larger than one byte can hold.
  b[static_cast<size_t>(10) * w + 319] = 9;
  d = c;
  runs(d, w, h, 2);
  flicwriter::Palette p64{};
  for (int i = 0; i < 256; ++i) p64[i] = {static_cast<uint8_t>(i % 64), 63, 32};
  flicwriter::FlicBuilder fb(flicwriter::FlicBuilder::kMagicFli, w, h, 5);
  fb.addFrame({flicwriter::FlicBuilder::color64(p64), flicwriter::FlicBuilder::copy(a.data(), w, h)});
  // A delta holds only the way from a to b, so it must directly follow the frame that leaves a on
  // the screen.
  fb.addFrame({flicwriter::FlicBuilder::deltaFli(a.data(), b.data(), w, h)});
  fb.addFrame({flicwriter::FlicBuilder::black()});
  fb.addFrame({flicwriter::FlicBuilder::postageStamp({1, 2, 3, 4}), flicwriter::FlicBuilder::byteRun(d.data(), w, h)});
  flicwriter::FlcFile r = flicwriter::readFlc(fb.bytes());
  EXPECT_TRUE(r.fli);
  // FLI speed counts in seventieths of a second: 5 * 1000 / 70 is 71.4, cut to 71.
  EXPECT_EQ(r.delayMs, 71);
  EXPECT_EQ(r.palette[63].r, 255);
  // The 6-bit levels are stretched to 8 bits: 63 becomes 255, and 32 * 255 / 63 is 129.5, cut to
  // 129.
  EXPECT_EQ(r.palette[32].r, 129);
  EXPECT_EQ(r.palette[0].g, 255);
  ASSERT_EQ(r.pixels.size(), 4u);
  EXPECT_EQ(r.pixels[0], a);
  EXPECT_EQ(r.pixels[1], b);
  EXPECT_EQ(r.pixels[2], c);
  EXPECT_EQ(r.pixels[3], d);
}

}  // namespace
