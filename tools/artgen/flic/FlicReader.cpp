/*
 * Decodes a whole FLI or FLC file held in memory into a list of full pictures. The header is
 * checked first, then one pixel buffer is carried from frame to frame, because delta chunks store
 * just the changes against the picture before. After each counted frame the buffer is copied into
 * the result, while an extra frame at the end is compared with the first picture instead. Each
 * read passes through a bounded cursor, and malformed data ends in an exception rather than a
 * partial result.
 */
#include "FlicReader.h"

#include <algorithm>
#include <cstring>
#include <fstream>
#include <iterator>
#include <stdexcept>

namespace flicwriter {
namespace {

// Little-endian reader over the bytes from at up to end, which is exclusive. It holds a reference,
// so the vector must outlive it. Each multi-byte read takes its low half in a separate statement,
// because the operands of | have no fixed evaluation order.
struct Cursor {
  const std::vector<uint8_t>& b;
  size_t at;
  size_t end;
  void need(size_t n) const {
    if (at + n > end) throw std::runtime_error("FLC: read past the end of a chunk");
  }
  unsigned u8() {
    need(1);
    return b[at++];
  }
  unsigned u16() {
    unsigned lo = u8();
    return lo | (u8() << 8);
  }
  uint32_t u32() {
    uint32_t lo = u16();
    return lo | (static_cast<uint32_t>(u16()) << 16);
  }
};

// Applies the chunks of one frame to px, which must still hold the previous frame's picture.
// Palette chunks write into f.palette, which is shared by the whole file, so a later palette
// replaces entries for earlier pictures too.
void decodeFrame(const std::vector<uint8_t>& b, size_t at, size_t frameEnd, FlcFile& f,
                 std::vector<uint8_t>& px, bool first) {
  Cursor c{b, at, frameEnd};
  uint32_t size = c.u32();
  if (c.u16() != 0xF1FA) throw std::runtime_error("FLC: bad frame type");
  unsigned chunks = c.u16();
  // The last 8 bytes of the 16-byte frame header are not used, but they must be present.
  c.need(8);
  c.at += 8;
  (void)size;
  const int w = f.width, h = f.height;
  for (unsigned k = 0; k < chunks; ++k) {
    size_t chunkAt = c.at;
    uint32_t csize = c.u32();
    unsigned type = c.u16();
    // The size counts the chunk's own 6-byte header, so a smaller value cannot be valid.
    if (csize < 6 || chunkAt + csize > frameEnd) throw std::runtime_error("FLC: bad chunk size");
    // Ending this cursor at the chunk's end stops a damaged chunk from consuming its neighbour's
    // bytes.
    Cursor d{b, c.at, chunkAt + csize};
    if (type == 4 || type == 11) {
      unsigned packets = d.u16();
      unsigned index = 0;
      for (unsigned p = 0; p < packets; ++p) {
        // The skip is relative to where the last packet stopped: after a packet for entries 0 to
        // 9, a skip of 5 continues at 15.
        index += d.u8();
        unsigned n = d.u8();
        if (n == 0) n = 256;
        for (unsigned i = 0; i < n; ++i, ++index) {
          if (index > 255) throw std::runtime_error("FLC: palette overflow");
          auto channel = [&] {
            unsigned v = d.u8();
            // Type 11 stores channels as 0..63, so 63 becomes 255 and 32 becomes 129.
            return static_cast<uint8_t>(type == 11 ? v * 255 / 63 : v);
          };
          f.palette[index].r = channel();
          f.palette[index].g = channel();
          f.palette[index].b = channel();
        }
      }
    } else if (type == 15) {
      for (int y = 0; y < h; ++y) {
        // The packet count byte is ignored; a line is finished once w pixels are filled.
        d.u8();
        int x = 0;
        while (x < w) {
          int n = static_cast<int8_t>(d.u8());
          // Here a negative count means literal pixels and a positive one a repeated pixel, the
          // reverse of both delta types below.
          if (n < 0) {
            if (x - n > w) throw std::runtime_error("FLC: BYTE_RUN past the line");
            for (int i = 0; i < -n; ++i) px[static_cast<size_t>(y) * w + x++] = static_cast<uint8_t>(d.u8());
          } else {
            if (x + n > w) throw std::runtime_error("FLC: BYTE_RUN past the line");
            uint8_t v = static_cast<uint8_t>(d.u8());
            for (int i = 0; i < n; ++i) px[static_cast<size_t>(y) * w + x++] = v;
          }
        }
      }
    } else if (type == 7) {
      if (first) throw std::runtime_error("FLC: delta in the first frame");
      int lines = static_cast<int>(d.u16());
      int y = 0;
      // Only a packet-count word completes a line. Skip words and last-pixel words leave the
      // counter alone.
      while (lines > 0) {
        unsigned word = d.u16();
        unsigned top = word >> 14;
        if (top == 3) {
          // The word is a negative 16-bit number of lines to skip: 0xFFFB moves y down by 5.
          y += 65536 - static_cast<int>(word);
          continue;
        }
        if (top == 2) {
          if (y >= h) throw std::runtime_error("FLC: line out of the frame");
          // Sets the last pixel of the line, which pairs cannot reach when the width is odd. y
          // stays put, since the packet word for the same line follows.
          px[static_cast<size_t>(y) * w + w - 1] = static_cast<uint8_t>(word & 0xFF);
          continue;
        }
        if (top == 1) throw std::runtime_error("FLC: undefined DELTA_FLC word");
        if (y >= h) throw std::runtime_error("FLC: line out of the frame");
        int x = 0;
        for (unsigned p = 0; p < word; ++p) {
          // Skips count bytes, whereas n counts pairs, hence the factor 2 in the checks and loops.
          x += static_cast<int>(d.u8());
          int n = static_cast<int8_t>(d.u8());
          if (n >= 0) {
            if (x + 2 * n > w) throw std::runtime_error("FLC: DELTA_FLC past the line");
            for (int i = 0; i < 2 * n; ++i)
              px[static_cast<size_t>(y) * w + x++] = static_cast<uint8_t>(d.u8());
          } else {
            if (x + 2 * -n > w) throw std::runtime_error("FLC: DELTA_FLC past the line");
            uint8_t a = static_cast<uint8_t>(d.u8()), bb = static_cast<uint8_t>(d.u8());
            for (int i = 0; i < -n; ++i) {
              px[static_cast<size_t>(y) * w + x++] = a;
              px[static_cast<size_t>(y) * w + x++] = bb;
            }
          }
        }
        ++y;
        --lines;
      }
      if (d.at != d.end) throw std::runtime_error("FLC: DELTA_FLC chunk has trailing bytes");
    } else if (type == 12) {
      int y = static_cast<int>(d.u16());
      int lines = static_cast<int>(d.u16());
      for (int l = 0; l < lines; ++l, ++y) {
        if (y >= h) throw std::runtime_error("FLC: line out of the frame");
        unsigned packets = d.u8();
        int x = 0;
        for (unsigned p = 0; p < packets; ++p) {
          x += static_cast<int>(d.u8());
          int n = static_cast<int8_t>(d.u8());
          if (n >= 0) {
            if (x + n > w) throw std::runtime_error("FLC: DELTA_FLI past the line");
            for (int i = 0; i < n; ++i) px[static_cast<size_t>(y) * w + x++] = static_cast<uint8_t>(d.u8());
          } else {
            if (x - n > w) throw std::runtime_error("FLC: DELTA_FLI past the line");
            uint8_t v = static_cast<uint8_t>(d.u8());
            for (int i = 0; i < -n; ++i) px[static_cast<size_t>(y) * w + x++] = v;
          }
        }
      }
    } else if (type == 13) {
      std::fill(px.begin(), px.end(), 0);
    } else if (type == 16) {
      d.need(px.size());
      std::memcpy(px.data(), &b[d.at], px.size());
    } else if (type == 18) {
      // A postage stamp: a preview the reader skips.
    } else {
      throw std::runtime_error("FLC: unexpected chunk type " + std::to_string(type));
    }
    // Moves on by the declared size, so skipped previews and unread bytes are passed over.
    c.at = chunkAt + csize;
  }
}

}  // namespace

FlcFile readFlc(const std::vector<uint8_t>& bytes) {
  if (bytes.size() < 128) throw std::runtime_error("FLC: shorter than its header");
  Cursor h{bytes, 0, bytes.size()};
  FlcFile f;
  f.fileSize = h.u32();
  unsigned magic = h.u16();
  if (magic != 0xAF12 && magic != 0xAF11) throw std::runtime_error("FLC: bad magic");
  f.fli = magic == 0xAF11;
  f.frames = static_cast<int>(h.u16());
  f.width = static_cast<int>(h.u16());
  f.height = static_cast<int>(h.u16());
  if (h.u16() != 8) throw std::runtime_error("FLC: depth is not 8");
  h.u16();
  // FLI stores a 16-bit speed in 1/70 s, so 5 becomes 71 ms; FLC stores 32-bit milliseconds.
  f.delayMs = f.fli ? static_cast<int>(h.u16()) * 1000 / 70 : static_cast<int>(h.u32());
  if (f.fileSize != bytes.size()) throw std::runtime_error("FLC: file size field is wrong");
  if (f.frames < 1 || f.frames > 4000 || f.width < 1 || f.height < 1)
    throw std::runtime_error("FLC: bad frame count or size");
  h.at = 80;
  size_t at = f.fli ? 128 : h.u32();
  std::vector<uint8_t> px(static_cast<size_t>(f.width) * f.height, 0);
  // Runs one step past the counted frames to pick up an optional ring frame.
  for (int i = 0; i <= f.frames; ++i) {
    if (i == f.frames && at >= bytes.size()) break;  // no ring frame
    if (at + 16 > bytes.size()) throw std::runtime_error("FLC: frame past the end");
    Cursor fc{bytes, at, bytes.size()};
    uint32_t size = fc.u32();
    if (size < 16 || at + size > bytes.size()) throw std::runtime_error("FLC: bad frame size");
    decodeFrame(bytes, at, at + size, f, px, i == 0);
    if (i < f.frames)
      f.pixels.push_back(px);
    else
      f.ringMatchesFirst = px == f.pixels.front();
    at += size;
  }
  return f;
}

FlcFile readFlcFile(const std::string& path) {
  std::ifstream in(path, std::ios::binary);
  if (!in) throw std::runtime_error("cannot open " + path);
  // The extra parentheses keep this from being parsed as a function declaration.
  std::vector<uint8_t> bytes((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
  return readFlc(bytes);
}

}  // namespace flicwriter
