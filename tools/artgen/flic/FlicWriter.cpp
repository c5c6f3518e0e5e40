/*
 * Encodes 8-bit palette animations into bytes. FlcWriter collects full pictures and compresses
 * them on request: the first as a palette plus a run-length picture, the rest as differences from
 * the picture before, closed by a difference back to the first. FlicBuilder instead wraps chunks
 * picked by its caller and reuses the same encoders where they fit. Both build frames through
 * makeFrame, and both patch sizes and offsets into the zeroed 128-byte header once they are known.
 */
#include "FlicWriter.h"

#include <cstdio>
#include <cstring>
#include <stdexcept>

namespace flicwriter {
namespace {

const uint16_t kMagicFlc = 0xAF12;
const uint16_t kFrameType = 0xF1FA;
const uint16_t kChunkColor256 = 4;
const uint16_t kChunkDeltaFlc = 7;
const uint16_t kChunkByteRun = 15;
const int kHeaderSize = 128;
const int kMaxFrames = 4000;

// Bytes are written low first by shifting, so the output does not depend on the byte order of the
// machine.
void put16(std::vector<uint8_t>& out, unsigned v) {
  out.push_back(static_cast<uint8_t>(v & 0xFF));
  out.push_back(static_cast<uint8_t>((v >> 8) & 0xFF));
}

void put32(std::vector<uint8_t>& out, uint32_t v) {
  put16(out, v & 0xFFFF);
  put16(out, v >> 16);
}

// Overwrites bytes that already exist, unlike put16, so at + 1 must lie inside the vector.
void set16(std::vector<uint8_t>& out, size_t at, unsigned v) {
  out[at] = static_cast<uint8_t>(v & 0xFF);
  out[at + 1] = static_cast<uint8_t>((v >> 8) & 0xFF);
}

void set32(std::vector<uint8_t>& out, size_t at, uint32_t v) {
  set16(out, at, v & 0xFFFF);
  set16(out, at + 2, v >> 16);
}

void appendChunk(std::vector<uint8_t>& frame, uint16_t type, const std::vector<uint8_t>& data) {
  // The stored size includes the 6 bytes of size and type but not the frame's pad byte.
  put32(frame, static_cast<uint32_t>(6 + data.size()));
  put16(frame, type);
  frame.insert(frame.end(), data.begin(), data.end());
}

// A frame record: header, chunks, and one pad byte when needed so that the
// next frame starts on an even offset. Image chunks are read by their content,
// not by their size, so the pad must not sit between two chunks.
std::vector<uint8_t> makeFrame(const std::vector<std::pair<uint16_t, std::vector<uint8_t>>>& chunks) {
  std::vector<uint8_t> frame;
  // The size is a placeholder until chunks and padding are in place, since it covers both.
  put32(frame, 0);
  put16(frame, kFrameType);
  put16(frame, static_cast<unsigned>(chunks.size()));
  for (int i = 0; i < 8; ++i) frame.push_back(0);
  for (const auto& c : chunks) appendChunk(frame, c.first, c.second);
  if (frame.size() & 1) frame.push_back(0);
  set32(frame, 0, static_cast<uint32_t>(frame.size()));
  return frame;
}

// Length of the run of equal pairs starting at pair i, limited to end and max.
int pairRun(const uint8_t* line, int i, int end, int max) {
  int n = 1;
  while (i + n < end && n < max && line[2 * (i + n)] == line[2 * i] &&
         line[2 * (i + n) + 1] == line[2 * i + 1])
    ++n;
  return n;
}

}  // namespace

FlcWriter::FlcWriter(int width, int height, const Palette& palette, int delayMs)
    : width_(width), height_(height), delayMs_(delayMs), palette_(palette) {
  if (width <= 0 || height <= 0 || width > 0xFFFF || height > 0xFFFF)
    throw std::invalid_argument("FlcWriter: bad frame size");
}

void FlcWriter::addFrame(const uint8_t* pixels) {
  // The limit matches the reader's, which refuses a header with more than 4000 frames.
  if (static_cast<int>(frames_.size()) >= kMaxFrames) throw std::length_error("FlcWriter: too many frames");
  // Copies the picture, so the caller may reuse its buffer; pixels must point to width * height
  // bytes.
  frames_.emplace_back(pixels, pixels + static_cast<size_t>(width_) * height_);
}

void FlcWriter::addFrame(const std::vector<uint8_t>& pixels) {
  if (pixels.size() != static_cast<size_t>(width_) * height_)
    throw std::invalid_argument("FlcWriter: frame of the wrong size");
  addFrame(pixels.data());
}

std::vector<uint8_t> FlcWriter::encodeColor256(const Palette& palette) {
  std::vector<uint8_t> out;
  put16(out, 1);     // one packet
  out.push_back(0);  // skip
  out.push_back(0);  // 0 means 256 colours
  for (const Rgb& c : palette) {
    out.push_back(c.r);
    out.push_back(c.g);
    out.push_back(c.b);
  }
  return out;
}

std::vector<uint8_t> FlcWriter::encodeByteRun(const uint8_t* pixels, int width, int height) {
  std::vector<uint8_t> out;
  for (int y = 0; y < height; ++y) {
    const uint8_t* line = pixels + static_cast<size_t>(y) * width;
    size_t countAt = out.size();
    out.push_back(0);
    unsigned packets = 0;
    int x = 0;
    while (x < width) {
      int run = 1;
      while (x + run < width && run < 127 && line[x + run] == line[x]) ++run;
      // Runs shorter than 3 are left to the literal branch, unless they reach the end of the line,
      // where two bytes finish it at no extra cost.
      if (run >= 3 || x + run == width) {
        out.push_back(static_cast<uint8_t>(run));
        out.push_back(line[x]);
        x += run;
      } else {
        int start = x;
        int n = 0;
        // Collects literals until three equal pixels start or the signed count byte is full at
        // 127. The test above guarantees that the first pixel is taken, so n is at least 1.
        while (x < width && n < 127) {
          int r = 1;
          while (x + r < width && r < 3 && line[x + r] == line[x]) ++r;
          if (r >= 3) break;
          ++x;
          ++n;
        }
        out.push_back(static_cast<uint8_t>(-n));
        out.insert(out.end(), line + start, line + start + n);
      }
      ++packets;
    }
    // A wide line can need more packets than a byte can count, so the value stops at 255. Readers
    // have to rely on the width, as readFlc does.
    out[countAt] = static_cast<uint8_t>(packets > 255 ? 255 : packets);
  }
  return out;
}

// Describes current as changes to previous, working in pairs of pixels. Unchanged lines are
// gathered into one skip word before the next changed line, and those at the bottom are simply
// left out. Each changed line holds an optional last-pixel word, a packet count and its packets.
std::vector<uint8_t> FlcWriter::encodeDeltaFlc(const uint8_t* previous, const uint8_t* current, int width,
                                               int height) {
  std::vector<uint8_t> out;
  put16(out, 0);  // line count, set at the end
  unsigned lines = 0;
  int skipped = 0;
  const int pairs = width / 2;
  const bool odd = (width & 1) != 0;
  std::vector<uint8_t> packets;
  for (int y = 0; y < height; ++y) {
    const uint8_t* a = previous + static_cast<size_t>(y) * width;
    const uint8_t* b = current + static_cast<size_t>(y) * width;
    const bool lastChanged = odd && a[width - 1] != b[width - 1];
    // The comparison covers whole pairs only; with an odd width the final pixel is judged by
    // lastChanged.
    if (std::memcmp(a, b, static_cast<size_t>(pairs) * 2) != 0 || lastChanged) {
      // Skips are stored as negative 16-bit numbers: 5 unchanged lines give 0xFFFB.
      if (skipped > 0) put16(out, static_cast<unsigned>(0x10000 - skipped) & 0xFFFF);
      skipped = 0;
      // This word must come before the packet count, because the count ends the line. If only the
      // last pixel changed, a count of 0 still follows.
      if (lastChanged) put16(out, 0x8000u | b[width - 1]);
      packets.clear();
      unsigned count = 0;
      int pos = 0;  // pair index reached by the packets so far
      int p = 0;
      auto changed = [&](int i) { return a[2 * i] != b[2 * i] || a[2 * i + 1] != b[2 * i + 1]; };
      while (p < pairs) {
        if (!changed(p)) {
          ++p;
          continue;
        }
        // With pairs 2 and 4 changed and 3 unchanged, q ends at 5 and one segment covers all
        // three. Two unchanged pairs in a row end the segment.
        int q = p + 1;
        // Let the segment swallow a single unchanged pair: a new packet costs as much.
        while (q < pairs && (changed(q) || (q + 1 < pairs && changed(q + 1)))) ++q;
        int gapBytes = 2 * (p - pos);
        // The skip field is one byte, and 254 is the largest even value it holds. A gap of 300
        // pairs is 600 bytes: two packets of skip 254 with no data, then a skip of 92 on the real
        // packet.
        while (gapBytes > 254) {
          packets.push_back(254);
          packets.push_back(0);
          gapBytes -= 254;
          ++count;
        }
        int i = p;
        bool first = true;
        // Splits the segment into runs and literals. Only its first packet carries the gap, since
        // the others start where the one before stopped.
        while (i < q) {
          int run = pairRun(b, i, q, 127);
          packets.push_back(static_cast<uint8_t>(first ? gapBytes : 0));
          first = false;
          if (run >= 2) {
            // Negative counts mean a repeated pair here, the opposite of encodeByteRun.
            packets.push_back(static_cast<uint8_t>(-run));
            packets.push_back(b[2 * i]);
            packets.push_back(b[2 * i + 1]);
            i += run;
          } else {
            // Literals continue past a run of two equal pairs and stop only before three, so short
            // repeats do not break the packet. The j == i test guarantees at least one pair and
            // thus progress.
            int j = i;
            while (j < q && j - i < 127 && (j == i || pairRun(b, j, q, 3) < 3)) ++j;
            packets.push_back(static_cast<uint8_t>(j - i));
            packets.insert(packets.end(), b + 2 * i, b + 2 * j);
            i = j;
          }
          ++count;
        }
        pos = q;
        p = q;
      }
      // The top two bits of the word tell a packet count from the skip and last-pixel words, so
      // the count must fit in the lower 14.
      if (count >= 0x4000) throw std::length_error("FlcWriter: too many packets on a line");
      put16(out, count);
      out.insert(out.end(), packets.begin(), packets.end());
      ++lines;
    } else {
      ++skipped;
    }
  }
  // Counts only lines that have a packet word, which is what the reader counts down.
  set16(out, 0, lines);
  return out;
}

std::vector<uint8_t> FlcWriter::encode() const {
  if (frames_.empty()) throw std::logic_error("FlcWriter: no frames");
  std::vector<uint8_t> file(kHeaderSize, 0);
  set16(file, 4, kMagicFlc);
  set16(file, 6, static_cast<unsigned>(frames_.size()));
  set16(file, 8, static_cast<unsigned>(width_));
  set16(file, 10, static_cast<unsigned>(height_));
  set16(file, 12, 8);
  set16(file, 14, 3);
  set32(file, 16, static_cast<uint32_t>(delayMs_));
  set16(file, 38, 1);
  set16(file, 40, 1);
  // Offset 80 holds the position of the first frame, and offset 84, filled below, that of the
  // second.
  set32(file, 80, kHeaderSize);

  const size_t n = static_cast<size_t>(width_) * height_;
  std::vector<uint8_t> f1 = makeFrame({{kChunkColor256, encodeColor256(palette_)},
                                       {kChunkByteRun, encodeByteRun(frames_[0].data(), width_, height_)}});
  file.insert(file.end(), f1.begin(), f1.end());
  // The file ends exactly where the second frame will start, so this must run before the loop
  // appends anything.
  set32(file, 84, static_cast<uint32_t>(file.size()));
  // Frames 2..n, then the ring frame from the last back to the first.
  for (size_t i = 1; i <= frames_.size(); ++i) {
    const std::vector<uint8_t>& prev = frames_[i - 1];
    // The modulo closes the ring: with 10 frames, step 10 codes the change from frames_[9] to
    // frames_[0]. A single frame is compared with itself.
    const std::vector<uint8_t>& cur = frames_[i % frames_.size()];
    std::vector<std::pair<uint16_t, std::vector<uint8_t>>> chunks;
    // Identical pictures yield a frame without chunks, just its 16-byte header, which leaves the
    // reader's picture as it was.
    if (std::memcmp(prev.data(), cur.data(), n) != 0)
      chunks.emplace_back(kChunkDeltaFlc, encodeDeltaFlc(prev.data(), cur.data(), width_, height_));
    std::vector<uint8_t> f = makeFrame(chunks);
    file.insert(file.end(), f.begin(), f.end());
  }
  set32(file, 0, static_cast<uint32_t>(file.size()));
  return file;
}

bool FlcWriter::writeFile(const std::string& path) const {
  // Encoding comes before opening, so an exception from it does not truncate an existing file.
  std::vector<uint8_t> bytes = encode();
  FILE* f = std::fopen(path.c_str(), "wb");
  if (!f) return false;
  bool ok = std::fwrite(bytes.data(), 1, bytes.size(), f) == bytes.size();
  // Buffered data may only fail to reach the disk on close, so that result counts too. Calling
  // fclose first in the expression closes the file even after a short write.
  ok = (std::fclose(f) == 0) && ok;
  return ok;
}

// ---------------------------------------------------------------- builder

FlicBuilder::FlicBuilder(uint16_t magic, int width, int height, uint32_t speed, int depth)
    : magic_(magic), width_(width), height_(height), depth_(depth), speed_(speed) {}

// The chunks are neither checked nor reordered, so the caller decides whether the frame is valid.
void FlicBuilder::addFrame(const std::vector<Chunk>& chunks) {
  std::vector<std::pair<uint16_t, std::vector<uint8_t>>> c;
  for (const Chunk& k : chunks) c.emplace_back(k.type, k.data);
  frames_.push_back(makeFrame(c));
}

std::vector<uint8_t> FlicBuilder::bytes() const {
  std::vector<uint8_t> file(kHeaderSize, 0);
  set16(file, 4, magic_);
  // Any override of 0 or more wins over the real count, so a header can deliberately disagree with
  // its frames.
  set16(file, 6,
        static_cast<unsigned>(headerFrames_ >= 0 ? headerFrames_ : static_cast<int>(frames_.size())));
  set16(file, 8, static_cast<unsigned>(width_));
  set16(file, 10, static_cast<unsigned>(height_));
  set16(file, 12, static_cast<unsigned>(depth_));
  if (magic_ == kMagicFlc) {
    set16(file, 14, 3);
    set32(file, 16, speed_);
    set32(file, 80, kHeaderSize);
  } else {
    // The FLI speed field has two bytes, so higher bits are dropped.
    set16(file, 16, speed_ & 0xFFFF);
  }
  for (size_t i = 0; i < frames_.size(); ++i) {
    // With fewer than two frames the second offset stays 0.
    if (i == 1 && magic_ == kMagicFlc) set32(file, 84, static_cast<uint32_t>(file.size()));
    file.insert(file.end(), frames_[i].begin(), frames_[i].end());
  }
  set32(file, 0, static_cast<uint32_t>(file.size()));
  return file;
}

Chunk FlicBuilder::color256(const Palette& palette) {
  return {kChunkColor256, FlcWriter::encodeColor256(palette)};
}

Chunk FlicBuilder::color64(const Palette& palette) {
  std::vector<uint8_t> d = FlcWriter::encodeColor256(palette);
  // The first 4 bytes are the packet count, skip and colour count, which must stay intact. Values
  // are masked, not scaled: 64 becomes 0.
  for (size_t i = 4; i < d.size(); ++i) d[i] &= 0x3F;
  return {11, d};
}

Chunk FlicBuilder::byteRun(const uint8_t* pixels, int width, int height) {
  return {kChunkByteRun, FlcWriter::encodeByteRun(pixels, width, height)};
}

Chunk FlicBuilder::deltaFlc(const uint8_t* previous, const uint8_t* current, int width, int height) {
  return {kChunkDeltaFlc, FlcWriter::encodeDeltaFlc(previous, current, width, height)};
}

Chunk FlicBuilder::deltaFli(const uint8_t* previous, const uint8_t* current, int width, int height) {
  // First changed line, number of lines from there to the last changed one;
  // per line a packet count, then (skip, count) packets of single bytes.
  int first = -1, last = -1;
  for (int y = 0; y < height; ++y)
    if (std::memcmp(previous + static_cast<size_t>(y) * width, current + static_cast<size_t>(y) * width,
                    static_cast<size_t>(width)) != 0) {
      if (first < 0) first = y;
      last = y;
    }
  std::vector<uint8_t> out;
  // Identical pictures give a valid chunk with zero lines.
  if (first < 0) {
    put16(out, 0);
    put16(out, 0);
    return {12, out};
  }
  put16(out, static_cast<unsigned>(first));
  put16(out, static_cast<unsigned>(last - first + 1));
  for (int y = first; y <= last; ++y) {
    const uint8_t* a = previous + static_cast<size_t>(y) * width;
    const uint8_t* b = current + static_cast<size_t>(y) * width;
    size_t countAt = out.size();
    out.push_back(0);
    unsigned packets = 0;
    int x = 0;
    while (x < width) {
      int skip = 0;
      while (x < width && a[x] == b[x] && skip < 255) ++x, ++skip;
      if (x >= width) break;
      // Stops at 127, the largest positive signed count; further changed pixels go into a new
      // packet with skip 0.
      int n = 0;
      while (x + n < width && n < 127 && a[x + n] != b[x + n]) ++n;
      // If the first change is at x = 300, this writes 255 and 0, and the next round writes a skip
      // of 45 with the data.
      if (n == 0) {  // a skip of 255 that needs another packet
        out.push_back(static_cast<uint8_t>(skip));
        out.push_back(0);
        ++packets;
        continue;
      }
      out.push_back(static_cast<uint8_t>(skip));
      out.push_back(static_cast<uint8_t>(n));
      out.insert(out.end(), b + x, b + x + n);
      x += n;
      ++packets;
    }
    if (packets > 255) throw std::length_error("FlicBuilder: too many DELTA_FLI packets on a line");
    out[countAt] = static_cast<uint8_t>(packets);
  }
  return {12, out};
}

Chunk FlicBuilder::black() { return {13, {}}; }

Chunk FlicBuilder::copy(const uint8_t* pixels, int width, int height) {
  return {16, std::vector<uint8_t>(pixels, pixels + static_cast<size_t>(width) * height)};
}

Chunk FlicBuilder::postageStamp(const std::vector<uint8_t>& payload) { return {18, payload}; }

}  // namespace flicwriter
