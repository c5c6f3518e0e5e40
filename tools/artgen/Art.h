// Shared toolkit of the artwork generator: colours, cairo canvases, fonts,
// the common 256-colour palette, and the output of PNG and FLC files.
#pragma once

#include <cairo.h>

#include <cstdint>
#include <functional>
#include <mutex>
#include <string>
#include <vector>

#include "FlicWriter.h"

namespace art {

struct Color {
  double r, g, b, a;
};

Color hex(uint32_t rgb, double alpha = 1.0);
Color mix(Color a, Color b, double t);
Color withAlpha(Color c, double alpha);
Color lighter(Color c, double t);  // towards white
Color darker(Color c, double t);   // towards black

// The palette of the art direction.
namespace pal {
extern const Color walnutTop, walnutBottom, brass, brassLight, brassDark, lacquer, lacquerLight, panelBorder,
    parchment, woodBase, woodDark, woodLight, grid, stoneBlackHi, stoneBlack, stoneWhite, stoneWhiteEdge,
    stoneWhiteRim, buttonNormal, buttonOver, buttonPressed, buttonDisabled, textNormal, textOver,
    textDisabled, green, red, blue, key;
}  // namespace pal

void setSource(cairo_t* cr, Color c);

// An ARGB32 cairo surface with its context.
class Canvas {
 public:
  Canvas(int width, int height);
  ~Canvas();
  Canvas(const Canvas&) = delete;
  Canvas& operator=(const Canvas&) = delete;

  int width() const { return width_; }
  int height() const { return height_; }
  cairo_t* cr() const { return cr_; }
  cairo_surface_t* surface() const { return surface_; }

  void clear(Color c);
  // Un-premultiplied ARGB of a pixel.
  uint32_t pixel(int x, int y) const;
  // Pastes another canvas at (x, y), scaled by s.
  void paste(const Canvas& other, double x, double y, double s = 1.0);

 private:
  int width_, height_;
  cairo_surface_t* surface_;
  cairo_t* cr_;
};

enum class Font { Sans, SansBold, SansCondensed, SansCondensedBold, SerifBold, Mono, MonoBold };

// Selects a DejaVu face by file, so the output never depends on fontconfig's choice.
// hinted: full hinting and metric hinting (crisp small glyphs).
void setFont(cairo_t* cr, Font font, double pixelSize, bool hinted = true);
double textWidth(cairo_t* cr, const std::string& text);
double textAdvance(cairo_t* cr, const std::string& text);
// Text whose baseline starts at (x, y).
void text(cairo_t* cr, double x, double y, const std::string& s, Color c);
// Text centred horizontally on cx, with its cap height centred on cy.
void textCentered(cairo_t* cr, double cx, double cy, const std::string& s, Color c);
// Brass lettering: a soft shadow under the text.
void textShadowed(cairo_t* cr, double x, double y, const std::string& s, Color c);
void textCenteredShadowed(cairo_t* cr, double cx, double cy, const std::string& s, Color c);

// Geometry helpers.
void roundedRect(cairo_t* cr, double x, double y, double w, double h, double r);
void verticalGradient(cairo_t* cr, double x, double y, double w, double h, Color top, Color bottom);

// Deterministic pseudo random numbers.
class Rng {
 public:
  explicit Rng(uint32_t seed) : state_(seed * 2654435761u + 12345u) {}
  uint32_t next();
  double uniform();  // [0, 1)
  double range(double a, double b) { return a + (b - a) * uniform(); }

 private:
  uint32_t state_;
};
uint32_t hashText(const std::string& s);

// The shared palette: index 0 is the colour key 0x404040, no other entry equals it.
const flicwriter::Palette& palette();
// Maps a canvas to palette indexes with ordered dithering. keyed: nearly clear
// pixels become index 0; soft edges are composited over a dark backing.
// blackKey: opaque pure black becomes the palette's first black, the entry
// the program's colour key 0 finds, so that it stays transparent.
// Soft edges of a keyed picture are laid over this colour before mapping.
const uint32_t kDarkBacking = 0x141110;
std::vector<uint8_t> quantize(const Canvas& canvas, bool keyed, uint32_t backing = kDarkBacking,
                              bool blackKey = false);

enum class PngMode {
  Alpha,   // keeps the alpha channel
  Opaque,  // composited over black, no alpha
  Keyed,   // transparent pixels become 0x404040, no alpha
};

// Where files go, and what has been written (for the contact sheet and the checks).
class Output {
 public:
  explicit Output(std::string root);
  const std::string& root() const { return root_; }

  void png(const std::string& rel, const Canvas& canvas, PngMode mode);
  // frames: number of frames; draw(canvas, i) paints frame i onto a cleared canvas.
  // blackKey: as in quantize, for animations whose colour key is black.
  void flic(const std::string& rel, int width, int height, int frames, bool keyed,
            const std::function<void(Canvas&, int)>& draw, int delayMs = 50,
            uint32_t keyBacking = kDarkBacking, bool blackKey = false);
  // Copies an already written file to a second name (case variants).
  void copy(const std::string& fromRel, const std::string& toRel);
  void textFile(const std::string& path, const std::string& content);

  // The contact sheet of everything written so far, one PNG.
  void writeContactSheet(const std::string& path, int maxWidth, const std::string& prefix = "") const;
  std::vector<std::string> written() const;

 private:
  struct Entry {
    std::string rel;
    int width, height, frames;
    std::vector<std::vector<uint32_t>> samples;  // ARGB of sampled frames (thumbnails)
    int sampleW, sampleH;
  };
  void record(Entry e);
  std::string prepare(const std::string& rel) const;

  std::string root_;
  std::vector<Entry> entries_;
  mutable std::mutex mutex_;
};

// Runs the jobs on a few threads; rethrows the first failure.
void runParallel(const std::vector<std::function<void()>>& jobs, int threads);

}  // namespace art
