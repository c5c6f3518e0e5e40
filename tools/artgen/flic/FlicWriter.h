// Writer for 8-bit FLC animations (magic 0xAF12).
//
// The first frame carries the palette (COLOR_256) and a full picture
// (BYTE_RUN); every later frame is a DELTA_FLC against the previous one.
// A ring frame (last to first) follows the counted frames, as the format
// expects; readers that loop by themselves never read it.
#pragma once

#include <array>
#include <cstdint>
#include <string>
#include <vector>

namespace flicwriter {

struct Rgb {
  uint8_t r, g, b;
};

inline bool operator==(const Rgb& a, const Rgb& b) { return a.r == b.r && a.g == b.g && a.b == b.b; }
inline bool operator!=(const Rgb& a, const Rgb& b) { return !(a == b); }

using Palette = std::array<Rgb, 256>;

class FlcWriter {
 public:
  // delayMs is stored in the header's speed field.
  FlcWriter(int width, int height, const Palette& palette, int delayMs = 50);

  int width() const { return width_; }
  int height() const { return height_; }
  int frameCount() const { return static_cast<int>(frames_.size()); }

  // One frame of width * height palette indexes, row by row.
  void addFrame(const uint8_t* pixels);
  void addFrame(const std::vector<uint8_t>& pixels);

  // The whole file. Throws std::logic_error without frames.
  std::vector<uint8_t> encode() const;
  // Writes encode() to path; false when the file cannot be written.
  bool writeFile(const std::string& path) const;

  // Chunk encoders, exposed for tests of the byte layout.
  static std::vector<uint8_t> encodeByteRun(const uint8_t* pixels, int width, int height);
  static std::vector<uint8_t> encodeDeltaFlc(const uint8_t* previous, const uint8_t* current, int width,
                                             int height);
  static std::vector<uint8_t> encodeColor256(const Palette& palette);

 private:
  int width_;
  int height_;
  int delayMs_;
  Palette palette_;
  std::vector<std::vector<uint8_t>> frames_;
};

// Assembles FLI or FLC files from chunks chosen by the caller: for decoder
// tests that need the chunk types the game never ships (COLOR_64, DELTA_FLI,
// BLACK, FLI_COPY, PSTAMP) or deliberately odd files. No ring frame is added.
struct Chunk {
  uint16_t type;
  std::vector<uint8_t> data;
};

class FlicBuilder {
 public:
  static const uint16_t kMagicFli = 0xAF11;
  static const uint16_t kMagicFlc = 0xAF12;

  // speed: 1/70 s units for FLI (two bytes), milliseconds for FLC.
  FlicBuilder(uint16_t magic, int width, int height, uint32_t speed, int depth = 8);

  void addFrame(const std::vector<Chunk>& chunks);
  // Header and frames; the header's frame count is the number of frames added
  // unless overridden.
  std::vector<uint8_t> bytes() const;
  void setHeaderFrameCount(int frames) { headerFrames_ = frames; }

  static Chunk color256(const Palette& palette);
  static Chunk color64(const Palette& palette);  // channel values are taken as 0..63
  static Chunk byteRun(const uint8_t* pixels, int width, int height);
  static Chunk deltaFlc(const uint8_t* previous, const uint8_t* current, int width, int height);
  static Chunk deltaFli(const uint8_t* previous, const uint8_t* current, int width, int height);
  static Chunk black();
  static Chunk copy(const uint8_t* pixels, int width, int height);
  static Chunk postageStamp(const std::vector<uint8_t>& payload);

 private:
  uint16_t magic_;
  int width_, height_, depth_;
  uint32_t speed_;
  int headerFrames_ = -1;
  std::vector<std::vector<uint8_t>> frames_;
};

}  // namespace flicwriter
