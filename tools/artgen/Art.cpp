/*
 * Draws pictures with cairo and writes them as PNG files or as palette animations. The drawing
 * helpers set colours, fonts and shapes on a Canvas; Output then turns the canvas into a file and
 * keeps small copies for a contact sheet. Animations pass through quantize(), which maps pixels to
 * one fixed palette of 256 colours whose index 0 is the transparent key. runParallel() spreads the
 * drawing jobs over threads, so the fonts and the palette are set up once under a guard and the
 * list of outputs is locked. The contact sheet reads that list and belongs after the jobs.
 */
#include "Art.h"

#include <cairo-ft.h>
#include <fontconfig/fontconfig.h>
#include <sys/stat.h>

#include <algorithm>
#include <atomic>
#include <chrono>
#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <exception>
#include <fstream>
#include <stdexcept>
#include <thread>

namespace art {

// Splits 0xRRGGBB into parts from 0 to 1: in 0xC9A45C the red byte is 201, giving 201 / 255 =
// 0.79.
Color hex(uint32_t rgb, double alpha) {
  return {((rgb >> 16) & 0xFF) / 255.0, ((rgb >> 8) & 0xFF) / 255.0, (rgb & 0xFF) / 255.0, alpha};
}
// Blends alpha along with the colour. t is not clamped, so values outside 0 to 1 run past the two
// ends.
Color mix(Color a, Color b, double t) {
  return {a.r + (b.r - a.r) * t, a.g + (b.g - a.g) * t, a.b + (b.b - a.b) * t, a.a + (b.a - a.a) * t};
}
Color withAlpha(Color c, double alpha) { return {c.r, c.g, c.b, alpha}; }
// The white mixed in carries the alpha of c, so only the colour changes and not the opacity;
// darker() does the same with black.
Color lighter(Color c, double t) { return mix(c, {1, 1, 1, c.a}, t); }
Color darker(Color c, double t) { return mix(c, {0, 0, 0, c.a}, t); }

namespace pal {
// The key colour appears again as a literal in snapshot(), Output::png() and palette entry 0.
// These must change together, or keyed pictures would no longer match the key.
const Color walnutTop = hex(0x3D2817), walnutBottom = hex(0x2B1B12), brass = hex(0xC9A45C),
            brassLight = hex(0xE2C275), brassDark = hex(0x7A5F30), lacquer = hex(0x1E1A17),
            lacquerLight = hex(0x2C2520), panelBorder = hex(0x5A4630), parchment = hex(0xEFE3C8),
            woodBase = hex(0xDDB06A), woodDark = hex(0xC8954A), woodLight = hex(0xE8C489),
            grid = hex(0x3B2A1A), stoneBlackHi = hex(0x5A5F68), stoneBlack = hex(0x0E0F12),
            stoneWhite = hex(0xFFFFFF), stoneWhiteEdge = hex(0xD9D4C7), stoneWhiteRim = hex(0xA8A294),
            buttonNormal = hex(0x2A231D), buttonOver = hex(0x3A2F25), buttonPressed = hex(0x1A1511),
            buttonDisabled = hex(0x262220), textNormal = hex(0xE8CF8F), textOver = hex(0xFFE7A8),
            textDisabled = hex(0x6E6558), green = hex(0x5FD38D), red = hex(0xE0584F), blue = hex(0x8FC7E8),
            key = hex(0x404040);
}  // namespace pal

void setSource(cairo_t* cr, Color c) { cairo_set_source_rgba(cr, c.r, c.g, c.b, c.a); }

// cairo_create on a failed surface returns a context in an error state, so one status check covers
// both calls.
Canvas::Canvas(int width, int height) : width_(width), height_(height) {
  surface_ = cairo_image_surface_create(CAIRO_FORMAT_ARGB32, width, height);
  cr_ = cairo_create(surface_);
  if (cairo_status(cr_) != CAIRO_STATUS_SUCCESS) throw std::runtime_error("cairo: cannot create a canvas");
}

Canvas::~Canvas() {
  cairo_destroy(cr_);
  cairo_surface_destroy(surface_);
}

// The SOURCE operator replaces what is there, alpha included. With the default operator, clearing
// to a transparent colour would leave the old picture standing.
void Canvas::clear(Color c) {
  cairo_save(cr_);
  cairo_set_operator(cr_, CAIRO_OPERATOR_SOURCE);
  setSource(cr_, c);
  cairo_paint(cr_);
  cairo_restore(cr_);
}

// Returns ARGB with the premultiplication undone. With alpha 128 a stored 64 becomes (64 * 255 +
// 64) / 128 = 128. Alpha 0 returns early to avoid dividing by zero, and the coordinates are not
// checked.
uint32_t Canvas::pixel(int x, int y) const {
  cairo_surface_flush(surface_);
  const unsigned char* data = cairo_image_surface_get_data(surface_);
  int stride = cairo_image_surface_get_stride(surface_);
  uint32_t p = reinterpret_cast<const uint32_t*>(data + y * stride)[x];
  uint32_t a = p >> 24;
  if (a == 0) return 0;
  auto un = [a](uint32_t v) { return std::min<uint32_t>(255, (v * 255 + a / 2) / a); };
  return (a << 24) | (un((p >> 16) & 0xFF) << 16) | (un((p >> 8) & 0xFF) << 8) | un(p & 0xFF);
}

// x and y place the top left corner and s scales from there, because the translation is applied
// before the scale.
void Canvas::paste(const Canvas& other, double x, double y, double s) {
  cairo_save(cr_);
  cairo_translate(cr_, x, y);
  cairo_scale(cr_, s, s);
  cairo_set_source_surface(cr_, other.surface(), 0, 0);
  // The filter belongs to the source pattern, so it has to be set after the source. Enlarging
  // repeats pixels to keep edges hard; shrinking averages them.
  cairo_pattern_set_filter(cairo_get_source(cr_), s >= 1.0 ? CAIRO_FILTER_NEAREST : CAIRO_FILTER_GOOD);
  cairo_paint(cr_);
  cairo_restore(cr_);
}

// ---------------------------------------------------------------- fonts

namespace {

const char* fontFile(Font f) {
  switch (f) {
    case Font::Sans:
      return "/usr/share/fonts/truetype/dejavu/DejaVuSans.ttf";
    case Font::SansBold:
      return "/usr/share/fonts/truetype/dejavu/DejaVuSans-Bold.ttf";
    case Font::SansCondensed:
      return "/usr/share/fonts/truetype/dejavu/DejaVuSansCondensed.ttf";
    case Font::SansCondensedBold:
      return "/usr/share/fonts/truetype/dejavu/DejaVuSansCondensed-Bold.ttf";
    case Font::SerifBold:
      return "/usr/share/fonts/truetype/dejavu/DejaVuSerif-Bold.ttf";
    case Font::Mono:
      return "/usr/share/fonts/truetype/dejavu/DejaVuSansMono.ttf";
    case Font::MonoBold:
      return "/usr/share/fonts/truetype/dejavu/DejaVuSansMono-Bold.ttf";
  }
  return "";
}

// Loads the seven faces on the first call and keeps them for the life of the process. call_once
// makes that first call good for parallel jobs, and if it throws, the next call tries again. The
// loop casts 0 to 6 to Font, so the enum must number its values that way, and a missing file fails
// even a caller who wanted another font.
cairo_font_face_t* fontFace(Font f) {
  static std::once_flag once;
  static cairo_font_face_t* faces[7] = {};
  std::call_once(once, [] {
    for (int i = 0; i < 7; ++i) {
      const char* file = fontFile(static_cast<Font>(i));
      struct stat st;
      if (stat(file, &st) != 0)
        throw std::runtime_error(std::string("font file missing: ") + file + " (install fonts-dejavu-core)");
      // Naming the file itself keeps fontconfig from substituting a similar font, which would
      // change the drawn text from one machine to another.
      FcPattern* p = FcPatternCreate();
      FcPatternAddString(p, FC_FILE, reinterpret_cast<const FcChar8*>(file));
      FcPatternAddInteger(p, FC_INDEX, 0);
      faces[i] = cairo_ft_font_face_create_for_pattern(p);
      FcPatternDestroy(p);
    }
  });
  return faces[static_cast<int>(f)];
}

}  // namespace

// Must come before measuring as well as drawing, since face, size and hinting all affect the
// extents. Hinting fits glyphs to whole pixels; without it shapes and advances stay true to scale.
void setFont(cairo_t* cr, Font font, double pixelSize, bool hinted) {
  cairo_set_font_face(cr, fontFace(font));
  cairo_set_font_size(cr, pixelSize);
  cairo_font_options_t* o = cairo_font_options_create();
  cairo_font_options_set_antialias(o, CAIRO_ANTIALIAS_GRAY);
  cairo_font_options_set_hint_style(o, hinted ? CAIRO_HINT_STYLE_FULL : CAIRO_HINT_STYLE_NONE);
  cairo_font_options_set_hint_metrics(o, hinted ? CAIRO_HINT_METRICS_ON : CAIRO_HINT_METRICS_OFF);
  cairo_set_font_options(cr, o);
  cairo_font_options_destroy(o);
}

// Width of the inked area alone: a string of spaces gives 0 here but a positive value from
// textAdvance(), which is the one to use for placing text that follows.
double textWidth(cairo_t* cr, const std::string& s) {
  cairo_text_extents_t e;
  cairo_text_extents(cr, s.c_str(), &e);
  return e.width;
}

double textAdvance(cairo_t* cr, const std::string& s) {
  cairo_text_extents_t e;
  cairo_text_extents(cr, s.c_str(), &e);
  return e.x_advance;
}

// y is the baseline. Showing text leaves a current point behind it, and the new path drops that so
// the next shape is not joined to the text.
void text(cairo_t* cr, double x, double y, const std::string& s, Color c) {
  setSource(cr, c);
  cairo_move_to(cr, x, y);
  cairo_show_text(cr, s.c_str());
  cairo_new_path(cr);
}

// How far the baseline lies below the wanted centre. The bearing of "H" is negative, so -10 gives
// 5. Measuring one fixed capital keeps labels on the same line whether or not they have
// descenders.
static double capCentreOffset(cairo_t* cr) {
  cairo_text_extents_t e;
  cairo_text_extents(cr, "H", &e);
  return -e.y_bearing / 2.0;
}

// Rounds to whole pixels so that hinted glyphs stay sharp: centre 100 with an advance of 37 starts
// at 81.5, rounded to 82.
void textCentered(cairo_t* cr, double cx, double cy, const std::string& s, Color c) {
  cairo_text_extents_t e;
  cairo_text_extents(cr, s.c_str(), &e);
  text(cr, std::round(cx - e.x_advance / 2.0), std::round(cy + capCentreOffset(cr)), s, c);
}

// The shadow is drawn first, one pixel right and down, so that the text covers it where they
// overlap.
void textShadowed(cairo_t* cr, double x, double y, const std::string& s, Color c) {
  text(cr, x + 1, y + 1, s, hex(0x000000, 0.6));
  text(cr, x, y, s, c);
}

void textCenteredShadowed(cairo_t* cr, double cx, double cy, const std::string& s, Color c) {
  cairo_text_extents_t e;
  cairo_text_extents(cr, s.c_str(), &e);
  textShadowed(cr, std::round(cx - e.x_advance / 2.0), std::round(cy + capCentreOffset(cr)), s, c);
}

// Only adds the outline to the path; filling or stroking is up to the caller. The radius is cut to
// half the shorter side, so 8 on a 40 by 10 box becomes 5 and the arcs do not cross. cairo itself
// draws the straight sides between the arcs.
void roundedRect(cairo_t* cr, double x, double y, double w, double h, double r) {
  r = std::min(r, std::min(w, h) / 2);
  cairo_new_sub_path(cr);
  cairo_arc(cr, x + w - r, y + r, r, -M_PI / 2, 0);
  cairo_arc(cr, x + w - r, y + h - r, r, 0, M_PI / 2);
  cairo_arc(cr, x + r, y + h - r, r, M_PI / 2, M_PI);
  cairo_arc(cr, x + r, y + r, r, M_PI, 3 * M_PI / 2);
  cairo_close_path(cr);
}

// Both ends of the gradient have x 0, so the colour varies with y alone. The fill takes the whole
// current path, so a path left open by the caller would be filled too.
void verticalGradient(cairo_t* cr, double x, double y, double w, double h, Color top, Color bottom) {
  cairo_pattern_t* p = cairo_pattern_create_linear(0, y, 0, y + h);
  cairo_pattern_add_color_stop_rgba(p, 0, top.r, top.g, top.b, top.a);
  cairo_pattern_add_color_stop_rgba(p, 1, bottom.r, bottom.g, bottom.b, bottom.a);
  cairo_rectangle(cr, x, y, w, h);
  cairo_set_source(cr, p);
  cairo_fill(cr);
  cairo_pattern_destroy(p);
}

// A xorshift generator: the same seed repeats the same sequence. A state of 0 would stay 0 for
// good, so seeds must not be zero.
uint32_t Rng::next() {
  state_ ^= state_ << 13;
  state_ ^= state_ >> 17;
  state_ ^= state_ << 5;
  return state_;
}

// Uses the upper 24 bits divided by 2^24, which gives values from 0 up to but not including 1.
double Rng::uniform() { return (next() >> 8) / 16777216.0; }

// FNV-1a over the bytes. Reading them as unsigned gives the same hash whether or not char is
// signed, and 0 is turned into 1 so that the result can seed Rng.
uint32_t hashText(const std::string& s) {
  uint32_t h = 2166136261u;
  for (unsigned char c : s) h = (h ^ c) * 16777619u;
  return h ? h : 1;
}

// ---------------------------------------------------------------- palette

namespace {

// Spreads count colours evenly over the anchors and moves at past them. With 5 anchors and 20
// colours, i = 19 gives t = 4; k is held at 3, so the last colour is the fifth anchor exactly.
// Needs at least two anchors, because k + 1 is read.
void ramp(flicwriter::Palette& p, int& at, const std::vector<uint32_t>& anchors, int count) {
  for (int i = 0; i < count; ++i) {
    double t = count == 1 ? 0 : static_cast<double>(i) / (count - 1) * (anchors.size() - 1);
    size_t k = std::min(static_cast<size_t>(t), anchors.size() - 2);
    Color c = mix(hex(anchors[k]), hex(anchors[k + 1]), t - k);
    p[at++] = {static_cast<uint8_t>(std::lround(c.r * 255)), static_cast<uint8_t>(std::lround(c.g * 255)),
               static_cast<uint8_t>(std::lround(c.b * 255))};
  }
}

// The table turns a colour into a palette index in one step, in place of a search through 256
// entries for each pixel.
struct PaletteData {
  flicwriter::Palette colors;
  std::vector<uint8_t> lut;  // 6 bits per channel
};

// Built once, on first use; a local static is initialised by one thread while others wait, so
// parallel jobs can share it. The key and the ramps fill 165 entries and the cube 80, leaving 11
// for the single colours, which are taken in list order until the table is full.
const PaletteData& paletteData() {
  static PaletteData d = [] {
    PaletteData pd;
    flicwriter::Palette& p = pd.colors;
    int at = 0;
    p[at++] = {0x40, 0x40, 0x40};
    ramp(p, at, {0x000000, 0x0E0F12, 0x2A2D33, 0x5A5F68, 0x9AA1AC}, 20);                      // black stones
    ramp(p, at, {0x8A8576, 0xA8A294, 0xD9D4C7, 0xF2EFE8, 0xFFFFFF}, 20);                      // white stones
    ramp(p, at, {0x5A3A18, 0x8E6230, 0xC8954A, 0xDDB06A, 0xE8C489, 0xF6E2B8}, 36);            // wood
    ramp(p, at, {0x2E2210, 0x7A5F30, 0xC9A45C, 0xE2C275, 0xFFE7A8, 0xFFF8E0}, 28);            // brass
    ramp(p, at, {0x050403, 0x1A1511, 0x1E1A17, 0x2B1B12, 0x3D2817, 0x5A4630, 0x6E5A44}, 28);  // lacquer
    ramp(p, at, {0x000000, 0xFFFFFF}, 14);                                                    // greys
    ramp(p, at, {0x3B2216, 0x6B4430, 0xA8724E, 0xD6A07A, 0xF1CBA8, 0xFCE6D2}, 18);            // skin
    // A coarse cube for everything else (4 x 5 x 4).
    const int rs[4] = {0, 96, 176, 255}, gs[5] = {0, 64, 128, 192, 255}, bs[4] = {0, 96, 176, 255};
    for (int r : rs)
      for (int g : gs)
        for (int b : bs)
          if (at < 256) p[at++] = {static_cast<uint8_t>(r), static_cast<uint8_t>(g), static_cast<uint8_t>(b)};
    for (uint32_t c : {0x5FD38D, 0x2E8B57, 0xE0584F, 0x9E2B25, 0x8FC7E8, 0x3A78A8, 0x2A9D8F, 0x1D6B63,
                       0xB87333, 0x7A4A22, 0x6C8EBF, 0x3C5A85, 0xF4D35E, 0xC77DFF, 0xFF9F43, 0x4A5A6A}) {
      if (at >= 256) break;
      Color k = hex(c);
      p[at++] = {static_cast<uint8_t>(k.r * 255 + 0.5), static_cast<uint8_t>(k.g * 255 + 0.5),
                 static_cast<uint8_t>(k.b * 255 + 0.5)};
    }
    while (at < 256) p[at++] = {0, 0, 0};
    // Index 0 must be the only entry with the key colour, so a drawn colour that lands on it is
    // moved by two steps of blue.
    for (int i = 1; i < 256; ++i)
      if (p[i].r == 0x40 && p[i].g == 0x40 && p[i].b == 0x40) p[i].b = 0x42;
    pd.lut.resize(1 << 18);
    for (int r = 0; r < 64; ++r)
      for (int g = 0; g < 64; ++g)
        for (int b = 0; b < 64; ++b) {
          // Middle of the cell of four values: r = 63 stands for 252 to 255 and is compared as
          // 254.
          int rr = r * 4 + 2, gg = g * 4 + 2, bb = b * 4 + 2;
          // The search begins at 1, so a drawn colour never turns into the transparent index.
          int best = 1, bestD = 1 << 30;
          for (int i = 1; i < 256; ++i) {
            int dr = rr - p[i].r, dg = gg - p[i].g, db = bb - p[i].b;
            // Green counts most and blue least, roughly as the eye weighs them: 10 steps off in
            // green cost 400, in blue 200. On a tie the lower index stays.
            int d = 3 * dr * dr + 4 * dg * dg + 2 * db * db;
            if (d < bestD) {
              bestD = d;
              best = i;
            }
          }
          pd.lut[(r << 12) | (g << 6) | b] = static_cast<uint8_t>(best);
        }
    return pd;
  }();
  return d;
}

}  // namespace

const flicwriter::Palette& palette() { return paletteData().colors; }

// Gives one palette index per pixel, row by row. Exact black and transparent pixels are settled
// first; the rest are blended with the backing if needed, dithered and looked up. Without keyed, a
// partly transparent pixel keeps its premultiplied value, as if it lay over black.
std::vector<uint8_t> quantize(const Canvas& canvas, bool keyed, uint32_t backing, bool blackKey) {
  static const int bayer[4][4] = {{0, 8, 2, 10}, {12, 4, 14, 6}, {3, 11, 1, 9}, {15, 7, 13, 5}};
  const PaletteData& pd = paletteData();
  // 0 serves as "not found", which is unambiguous because index 0 is the key and the search starts
  // at 1.
  uint8_t black = 0;
  for (int i = 1; i < 256 && !black; ++i)
    if (pd.colors[i].r == 0 && pd.colors[i].g == 0 && pd.colors[i].b == 0) black = static_cast<uint8_t>(i);
  cairo_surface_flush(canvas.surface());
  const unsigned char* data = cairo_image_surface_get_data(canvas.surface());
  int stride = cairo_image_surface_get_stride(canvas.surface());
  std::vector<uint8_t> out(static_cast<size_t>(canvas.width()) * canvas.height());
  for (int y = 0; y < canvas.height(); ++y) {
    const uint32_t* row = reinterpret_cast<const uint32_t*>(data + y * stride);
    for (int x = 0; x < canvas.width(); ++x) {
      uint32_t p = row[x];
      uint32_t a = p >> 24;
      if (blackKey && black && p == 0xFF000000u) {
        // Dithering would lift it to a dark grey that is not the key.
        out[static_cast<size_t>(y) * canvas.width() + x] = black;
        continue;
      }
      // Pixels with less than about a tenth of full alpha become the key; fainter edges would
      // otherwise turn into solid pixels of the backing colour.
      if (keyed && a < 24) {
        out[static_cast<size_t>(y) * canvas.width() + x] = 0;
        continue;
      }
      int c[3] = {static_cast<int>((p >> 16) & 0xFF), static_cast<int>((p >> 8) & 0xFF),
                  static_cast<int>(p & 0xFF)};
      if (keyed && a < 255) {
        // Premultiplied over the backing: soft edges blend towards it instead of fading.
        const int back[3] = {static_cast<int>(backing >> 16 & 0xFF), static_cast<int>(backing >> 8 & 0xFF),
                             static_cast<int>(backing & 0xFF)};
        // The canvas colour already carries its alpha, so only the backing is weighted: 60 at
        // alpha 128 over a backing of 200 gives 60 + 200 * 127 / 255 = 159.
        for (int i = 0; i < 3; ++i) c[i] = c[i] + back[i] * static_cast<int>(255 - a) / 255;
      }
      // The offset depends on position alone, so still areas do not flicker between frames.
      // Integer division cuts towards zero: the cell with 0 gives -105 / 16 = -6 and the one with
      // 15 gives 6.
      int d = (bayer[y & 3][x & 3] * 2 - 15) * 7 / 16;  // about -7 .. +7
      int q[3];
      // Clamped before the shift, so that each part stays within the 0 to 63 the table expects.
      for (int i = 0; i < 3; ++i) q[i] = std::clamp(c[i] + d, 0, 255) >> 2;
      out[static_cast<size_t>(y) * canvas.width() + x] = pd.lut[(q[0] << 12) | (q[1] << 6) | q[2]];
    }
  }
  return out;
}

// ---------------------------------------------------------------- output

namespace {

// Creates the directories above the file but not the last part of the path. Starting at 1 skips a
// leading slash. Results of mkdir are ignored because the directory often exists; a real failure
// shows when the file is written.
void makeDirs(const std::string& path) {
  for (size_t i = 1; i < path.size(); ++i)
    if (path[i] == '/') mkdir(path.substr(0, i).c_str(), 0755);
}

// ARGB copy of a canvas after the given PNG mode, for thumbnails.
std::vector<uint32_t> snapshot(const Canvas& c, PngMode mode) {
  // Alpha mode copies cairo's premultiplied words unchanged, as the contact sheet's ARGB32 surface
  // takes them. The other modes go through pixel() and come out opaque.
  std::vector<uint32_t> v(static_cast<size_t>(c.width()) * c.height());
  if (mode == PngMode::Alpha) {
    cairo_surface_flush(c.surface());
    const unsigned char* data = cairo_image_surface_get_data(c.surface());
    int stride = cairo_image_surface_get_stride(c.surface());
    for (int y = 0; y < c.height(); ++y)
      for (int x = 0; x < c.width(); ++x)
        v[static_cast<size_t>(y) * c.width() + x] = reinterpret_cast<const uint32_t*>(data + y * stride)[x];
    return v;
  }
  for (int y = 0; y < c.height(); ++y)
    for (int x = 0; x < c.width(); ++x) {
      uint32_t p = c.pixel(x, y);
      // The same one-half limit as in Output::png(), so the thumbnail shows the edge the file has.
      if (mode == PngMode::Keyed && (p >> 24) < 128) p = 0xFF404040;
      if (mode != PngMode::Alpha) p |= 0xFF000000;
      v[static_cast<size_t>(y) * c.width() + x] = p;
    }
  return v;
}

}  // namespace

Output::Output(std::string root) : root_(std::move(root)) {}

std::string Output::prepare(const std::string& rel) const {
  std::string full = root_ + "/" + rel;
  makeDirs(full);
  return full;
}

// Jobs finish on several threads, so adding to the list is locked.
void Output::record(Entry e) {
  std::lock_guard<std::mutex> lock(mutex_);
  entries_.push_back(std::move(e));
}

void Output::png(const std::string& rel, const Canvas& canvas, PngMode mode) {
  std::string full = prepare(rel);
  cairo_surface_t* out;
  if (mode == PngMode::Alpha) {
    // Takes an extra reference, so the destroy further down can serve both branches without
    // freeing the surface the canvas still owns.
    out = cairo_surface_reference(canvas.surface());
  } else {
    // RGB24: cairo writes a PNG without alpha.
    out = cairo_image_surface_create(CAIRO_FORMAT_RGB24, canvas.width(), canvas.height());
    cairo_t* cr = cairo_create(out);
    setSource(cr, mode == PngMode::Keyed ? pal::key : hex(0));
    cairo_paint(cr);
    if (mode == PngMode::Keyed) {
      // Keyed pictures: transparent below one half, opaque above, so no pixel
      // blends into the key colour and every drawn pixel stays off the key.
      cairo_surface_flush(out);
      // The flush finishes pending drawing before the pixels are written directly; mark_dirty
      // afterwards tells cairo that they have changed.
      unsigned char* d = cairo_image_surface_get_data(out);
      int stride = cairo_image_surface_get_stride(out);
      for (int y = 0; y < canvas.height(); ++y)
        for (int x = 0; x < canvas.width(); ++x) {
          uint32_t p = canvas.pixel(x, y);
          uint32_t& q = reinterpret_cast<uint32_t*>(d + y * stride)[x];
          if ((p >> 24) < 128) {
            q = 0xFF404040;
          } else {
            q = 0xFF000000 | (p & 0xFFFFFF);
            // A drawn pixel that happens to have the key colour moves one step lighter, or it
            // would count as transparent.
            if ((q & 0xFFFFFF) == 0x404040) q = 0xFF414141;
          }
        }
      cairo_surface_mark_dirty(out);
    } else {
      cairo_set_source_surface(cr, canvas.surface(), 0, 0);
      cairo_paint(cr);
    }
    cairo_destroy(cr);
  }
  // The status is kept until the surface is freed, so a failed write releases it before the throw.
  cairo_status_t st = cairo_surface_write_to_png(out, full.c_str());
  cairo_surface_destroy(out);
  if (st != CAIRO_STATUS_SUCCESS) throw std::runtime_error("cannot write " + full);
  Entry e{rel, canvas.width(), canvas.height(), 1, {snapshot(canvas, mode)}, canvas.width(), canvas.height()};
  record(std::move(e));
}

// Calls draw once per frame in order, quantizes the result and hands it to the writer. The file is
// written after the last frame and the entry recorded after that, so a failed animation does not
// appear in the list.
void Output::flic(const std::string& rel, int width, int height, int frames, bool keyed,
                  const std::function<void(Canvas&, int)>& draw, int delayMs, uint32_t keyBacking,
                  bool blackKey) {
  flicwriter::FlcWriter writer(width, height, palette(), delayMs);
  const flicwriter::Palette& p = palette();
  Entry e{rel, width, height, frames, {}, width, height};
  int samples = std::min(frames, 12);
  std::vector<int> picks;
  // Spreads the picks from first to last frame: 100 frames and 12 samples give 0, 9, 18 and so on
  // up to 99. A single sample is handled apart, as it would divide by zero.
  for (int i = 0; i < samples; ++i) picks.push_back(samples == 1 ? 0 : i * (frames - 1) / (samples - 1));
  Canvas canvas(width, height);
  for (int i = 0; i < frames; ++i) {
    // One canvas serves the whole animation, so the last frame must be wiped: to transparent when
    // keyed, otherwise to solid black. The save and restore around draw keep its transforms and
    // clips from leaking into the next frame.
    canvas.clear({0, 0, 0, keyed ? 0.0 : 1.0});
    cairo_save(canvas.cr());
    draw(canvas, i);
    cairo_restore(canvas.cr());
    std::vector<uint8_t> idx = quantize(canvas, keyed, keyBacking, blackKey);
    writer.addFrame(idx);
    if (std::find(picks.begin(), picks.end(), i) != picks.end()) {
      std::vector<uint32_t> argb(idx.size());
      for (size_t k = 0; k < idx.size(); ++k)
        argb[k] = 0xFF000000u | (p[idx[k]].r << 16) | (p[idx[k]].g << 8) | p[idx[k]].b;
      e.samples.push_back(std::move(argb));
    }
  }
  std::string full = prepare(rel);
  if (!writer.writeFile(full)) throw std::runtime_error("cannot write " + full);
  record(std::move(e));
}

// Both paths are relative to the root, and the source must have been written already. The copy is
// not recorded, so written() and the contact sheet leave it out. An empty source ends in the last
// throw, because inserting no characters sets the stream's fail bit.
void Output::copy(const std::string& fromRel, const std::string& toRel) {
  std::ifstream in(root_ + "/" + fromRel, std::ios::binary);
  if (!in) throw std::runtime_error("cannot read " + fromRel);
  std::string full = prepare(toRel);
  std::ofstream out(full, std::ios::binary);
  out << in.rdbuf();
  if (!out) throw std::runtime_error("cannot write " + full);
}

// Takes the path as it is, not below the root, and does not record the file. The text goes to a
// temporary file that is then renamed, so a reader does not find it half written.
void Output::textFile(const std::string& path, const std::string& content) {
  makeDirs(path);
  std::string tmp = path + ".tmp";
  {
    // The block ends the stream's life, so the temporary file is closed before it is renamed or
    // removed.
    std::ofstream out(tmp, std::ios::binary);
    out << content;
    if (!out) throw std::runtime_error("cannot write " + tmp);
  }
  // Only replace a changed file, so that dependants are not rebuilt for nothing.
  std::ifstream old(path, std::ios::binary);
  std::string before((std::istreambuf_iterator<char>(old)), std::istreambuf_iterator<char>());
  // Reading through the buffer iterators does not set the stream's end flag, so old still tells
  // whether the file could be opened. That separates a missing file from an empty one.
  if (old && before == content) {
    std::remove(tmp.c_str());
    return;
  }
  if (std::rename(tmp.c_str(), path.c_str()) != 0) throw std::runtime_error("cannot write " + path);
}

// Sorted because the order of recording depends on how the threads ran.
std::vector<std::string> Output::written() const {
  std::lock_guard<std::mutex> lock(mutex_);
  std::vector<std::string> v;
  for (const Entry& e : entries_) v.push_back(e.rel);
  std::sort(v.begin(), v.end());
  return v;
}

// Works in three passes: size a box per entry, flow the boxes into rows to learn the height, then
// draw. The list holds pointers into entries_ after the lock is gone, so no job may still be
// adding entries. An empty prefix takes in the whole list.
void Output::writeContactSheet(const std::string& path, int maxWidth, const std::string& prefix) const {
  std::vector<const Entry*> list;
  {
    std::lock_guard<std::mutex> lock(mutex_);
    for (const Entry& e : entries_)
      if (e.rel.compare(0, prefix.size(), prefix) == 0) list.push_back(&e);
  }
  std::sort(list.begin(), list.end(), [](const Entry* a, const Entry* b) { return a->rel < b->rel; });
  struct Box {
    const Entry* e;
    double scale;
    int w, h;
  };
  const int pad = 8, label = 14, gap = 3;
  std::vector<Box> boxes;
  for (const Entry* e : list) {
    // Animations are limited to 150 pixels and stills to 400 on the longer side; small pictures
    // are doubled. A 320 by 200 animation gets 150 / 320 = 0.47 and a tile of 150 by 94, a 24 by
    // 24 icon one of 48 by 48.
    double s = 1.0;
    int maxDim = e->frames > 1 ? 150 : 400;
    if (std::max(e->width, e->height) > maxDim)
      s = static_cast<double>(maxDim) / std::max(e->width, e->height);
    if (std::max(e->width, e->height) <= 32) s = 2.0;
    int tw = static_cast<int>(std::ceil(e->sampleW * s)), th = static_cast<int>(std::ceil(e->sampleH * s));
    int n = static_cast<int>(e->samples.size());
    // At least 120 wide to leave room for the caption, at most the width of the sheet; samples
    // beyond that are cut off while drawing.
    int w = std::max(n * tw + (n - 1) * gap, 120);
    boxes.push_back({e, s, std::min(w, maxWidth - 2 * pad), th + label});
  }
  // Flow layout into rows.
  struct Placed {
    const Box* b;
    int x, y;
  };
  // Holds pointers into boxes, which must not grow from here on.
  std::vector<Placed> placed;
  int x = pad, y = pad, rowH = 0;
  for (const Box& b : boxes) {
    // The second condition keeps a box that is too wide for the sheet from starting a new row when
    // it is already first in one.
    if (x + b.w > maxWidth - pad && x > pad) {
      x = pad;
      y += rowH + pad;
      rowH = 0;
    }
    placed.push_back({&b, x, y});
    x += b.w + pad * 2;
    rowH = std::max(rowH, b.h);
  }
  // rowH is that of the last row, which the loop has not added yet. With nothing to show the sheet
  // is 8 + 0 + 8 = 16 pixels high.
  int height = y + rowH + pad;
  Canvas sheet(maxWidth, height);
  sheet.clear(hex(0x151210));
  cairo_t* cr = sheet.cr();
  setFont(cr, Font::Sans, 10);
  // Two light and two dark squares of 8 pixels, repeated as a pattern, make the checkerboard.
  Canvas tile(16, 16);
  tile.clear(hex(0x8A8A8A));
  cairo_rectangle(tile.cr(), 0, 0, 8, 8);
  cairo_rectangle(tile.cr(), 8, 8, 8, 8);
  setSource(tile.cr(), hex(0x6A6A6A));
  cairo_fill(tile.cr());
  cairo_pattern_t* checker = cairo_pattern_create_for_surface(tile.surface());
  cairo_pattern_set_extend(checker, CAIRO_EXTEND_REPEAT);
  for (const Placed& p : placed) {
    const Entry* e = p.b->e;
    char info[64];
    std::snprintf(info, sizeof info, "  %dx%d%s", e->width, e->height,
                  e->frames > 1 ? (" x" + std::to_string(e->frames)).c_str() : "");
    text(cr, p.x, p.y + 10, e->rel + info, hex(0xBFB3A0));
    int tx = p.x;
    for (const auto& s : e->samples) {
      // cairo uses the sample's memory without copying it, so the entry must outlive the surface.
      // Four bytes per pixel need no padding, so the stride is just the width times 4.
      cairo_surface_t* img = cairo_image_surface_create_for_data(
          reinterpret_cast<unsigned char*>(const_cast<uint32_t*>(s.data())), CAIRO_FORMAT_ARGB32, e->sampleW,
          e->sampleH, e->sampleW * 4);
      // The snapshot is not premultiplied; good enough for a review sheet of mostly opaque art.
      cairo_save(cr);
      // The clip holds both paints to the area of the picture; the repeating checkerboard would
      // otherwise cover the sheet.
      cairo_rectangle(cr, tx, p.y + label, e->sampleW * p.b->scale, e->sampleH * p.b->scale);
      cairo_clip(cr);
      // Checkerboard under transparent pictures.
      cairo_set_source(cr, checker);
      cairo_paint(cr);
      cairo_translate(cr, tx, p.y + label);
      cairo_scale(cr, p.b->scale, p.b->scale);
      cairo_set_source_surface(cr, img, 0, 0);
      cairo_pattern_set_filter(cairo_get_source(cr),
                               p.b->scale >= 1 ? CAIRO_FILTER_NEAREST : CAIRO_FILTER_GOOD);
      cairo_paint(cr);
      cairo_restore(cr);
      cairo_surface_destroy(img);
      // Rounds up as the box width did, so the samples fill exactly the space that was planned for
      // them.
      tx += static_cast<int>(std::ceil(e->sampleW * p.b->scale)) + gap;
      if (tx > maxWidth - pad) break;
    }
  }
  cairo_pattern_destroy(checker);
  makeDirs(path);
  if (cairo_surface_write_to_png(sheet.surface(), path.c_str()) != CAIRO_STATUS_SUCCESS)
    throw std::runtime_error("cannot write " + path);
}

// Runs each job once and returns when the workers have ended. A failing job does not stop the
// others; the first exception caught is thrown again at the end and later ones are dropped. A
// thread count of zero or less still gives one worker.
void runParallel(const std::vector<std::function<void()>>& jobs, int threads) {
  std::atomic<size_t> next{0};
  std::exception_ptr failure;
  std::mutex m;
  auto worker = [&] {
    for (;;) {
      // The atomic step hands each index to one worker, and a thread that finishes early simply
      // takes the next job, which evens out long and short ones.
      size_t i = next++;
      if (i >= jobs.size()) return;
      try {
        auto t0 = std::chrono::steady_clock::now();
        jobs[i]();
        if (std::getenv("ARTGEN_TIMING"))
          std::fprintf(stderr, "job %zu: %lld ms\n", i,
                       static_cast<long long>(std::chrono::duration_cast<std::chrono::milliseconds>(
                                                  std::chrono::steady_clock::now() - t0)
                                                  .count()));
      } catch (...) {
        std::lock_guard<std::mutex> lock(m);
        if (!failure) failure = std::current_exception();
      }
    }
  };
  std::vector<std::thread> pool;
  for (int t = 0; t < std::max(1, threads); ++t) pool.emplace_back(worker);
  // Joining comes before failure is read without the lock, and before the locals that the workers
  // refer to go out of scope.
  for (auto& t : pool) t.join();
  if (failure) std::rethrow_exception(failure);
}

}  // namespace art
