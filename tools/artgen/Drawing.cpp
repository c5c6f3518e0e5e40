/*
 * Paints the shared pieces of the pictures onto a cairo context that the caller owns. No state is
 * kept between calls; even the wood grain comes from a generator built afresh from the seed. The
 * public functions that change the clip, font or line width do so between cairo_save and
 * cairo_restore, so the caller gets its settings back. The current path is not part of what cairo
 * saves, so callers must arrive with an empty one. drawFontSymbol picks a symbol by font type and
 * code and builds it from drawStone, drawStar and the private helpers, which leave the saving to
 * it.
 */
#include "Drawing.h"

#include <cmath>

namespace art {

void drawStone(cairo_t* cr, double cx, double cy, double r, bool black, double alpha, bool shadow) {
  if (alpha <= 0) return;
  cairo_save(cr);
  // Two offset discs, the wider and fainter one first, make a soft edge at the lower right. They
  // must come before the stone, which covers their middle.
  if (shadow) {
    cairo_arc(cr, cx + 1.0, cy + 1.2, r + 0.4, 0, 2 * M_PI);
    setSource(cr, hex(0x000000, 0.18 * alpha));
    cairo_fill(cr);
    cairo_arc(cr, cx + 1.0, cy + 1.0, r, 0, 2 * M_PI);
    setSource(cr, hex(0x000000, 0.35 * alpha));
    cairo_fill(cr);
  }
  // The small inner circle sits up and to the left, so the light seems to fall from there. For r =
  // 20 it has radius 1 at (cx - 7, cy - 8), and the outer circle has radius 21. The gradient
  // carries its own opacity, so alpha is repeated in the colour stops.
  cairo_pattern_t* g = cairo_pattern_create_radial(cx - r * 0.35, cy - r * 0.4, r * 0.05, cx, cy, r * 1.05);
  if (black) {
    cairo_pattern_add_color_stop_rgba(g, 0.0, 0x5A / 255.0, 0x5F / 255.0, 0x68 / 255.0, alpha);
    cairo_pattern_add_color_stop_rgba(g, 0.35, 0x2A / 255.0, 0x2D / 255.0, 0x33 / 255.0, alpha);
    cairo_pattern_add_color_stop_rgba(g, 1.0, 0x0E / 255.0, 0x0F / 255.0, 0x12 / 255.0, alpha);
  } else {
    cairo_pattern_add_color_stop_rgba(g, 0.0, 1, 1, 1, alpha);
    cairo_pattern_add_color_stop_rgba(g, 0.55, 0xF2 / 255.0, 0xEF / 255.0, 0xE8 / 255.0, alpha);
    cairo_pattern_add_color_stop_rgba(g, 1.0, 0xD9 / 255.0, 0xD4 / 255.0, 0xC7 / 255.0, alpha);
  }
  cairo_arc(cr, cx, cy, r, 0, 2 * M_PI);
  cairo_set_source(cr, g);
  cairo_fill(cr);
  cairo_pattern_destroy(g);
  if (!black) {
    // Half the line width is taken off the radius, so the outer edge of the 0.8 wide outline falls
    // exactly on r.
    cairo_arc(cr, cx, cy, r - 0.4, 0, 2 * M_PI);
    setSource(cr, hex(0xA8A294, 0.85 * alpha));
    cairo_set_line_width(cr, 0.8);
    cairo_stroke(cr);
  } else {
    // A faint sheen on the slate.
    cairo_save(cr);
    // A unit circle under this scale becomes the ellipse of the sheen, 9.6 by 6 for r = 30.
    // cairo_restore undoes the scale but keeps the path, which is then filled below.
    cairo_translate(cr, cx - r * 0.38, cy - r * 0.42);
    cairo_scale(cr, r * 0.32, r * 0.2);
    cairo_arc(cr, 0, 0, 1, 0, 2 * M_PI);
    cairo_restore(cr);
    setSource(cr, hex(0xFFFFFF, 0.22 * alpha));
    cairo_fill(cr);
  }
  cairo_restore(cr);
}

void drawWood(cairo_t* cr, double x, double y, double w, double h, uint32_t seed, double grain) {
  cairo_save(cr);
  cairo_rectangle(cr, x, y, w, h);
  // cairo_paint below covers the whole clip, and grain lines may swing out past the sides, so the
  // rectangle must be clipped first.
  cairo_clip(cr);
  cairo_pattern_t* base = cairo_pattern_create_linear(x, y, x + w, y + h);
  cairo_pattern_add_color_stop_rgb(base, 0.0, 0xE4 / 255.0, 0xB9 / 255.0, 0x76 / 255.0);
  cairo_pattern_add_color_stop_rgb(base, 0.5, 0xDD / 255.0, 0xB0 / 255.0, 0x6A / 255.0);
  cairo_pattern_add_color_stop_rgb(base, 1.0, 0xD4 / 255.0, 0xA4 / 255.0, 0x5E / 255.0);
  cairo_set_source(cr, base);
  cairo_paint(cr);
  cairo_pattern_destroy(base);
  Rng rng(seed);
  // One grain line for every three pixels of width: 300 pixels give 100 lines, and a width under 3
  // gives none.
  int lines = static_cast<int>(w / 3);
  for (int i = 0; i < lines; ++i) {
    // The random values are drawn in a fixed order. Adding, removing or swapping a draw changes
    // the grain that a given seed produces.
    double gx = x + rng.range(0, w);
    double amp = rng.range(1, 5);
    double phase = rng.range(0, 6.28);
    double width = rng.range(0.4, 1.8);
    bool dark = rng.uniform() < 0.6;
    double a = rng.range(0.04, 0.13) * grain;
    cairo_move_to(cr, gx, y);
    // A sine of t / 70 bends the line gently, one full wave in about 440 pixels, approximated by
    // straight pieces 8 pixels high.
    for (double t = 0; t <= h; t += 8) cairo_line_to(cr, gx + amp * std::sin(phase + t / 70.0), y + t);
    setSource(cr, dark ? hex(0xC8954A, a * 1.6) : hex(0xE8C489, a * 1.8));
    cairo_set_line_width(cr, width);
    cairo_stroke(cr);
  }
  cairo_restore(cr);
}

void drawWalnut(cairo_t* cr, double x, double y, double w, double h) {
  verticalGradient(cr, x, y, w, h, pal::walnutTop, pal::walnutBottom);
}

void drawPanel(cairo_t* cr, double x, double y, double w, double h) {
  cairo_save(cr);
  verticalGradient(cr, x, y, w, h, hex(0x241F1B), hex(0x191512));
  // Brass outer line and a dark inner border.
  cairo_rectangle(cr, x + 0.5, y + 0.5, w - 1, h - 1);
  setSource(cr, pal::brass);
  // One pixel lines run through pixel centres, hence the .5 offsets, and so cover whole pixels.
  // The outlines lie 0, 1 and 3 pixels in from the edge, and this width serves all three.
  cairo_set_line_width(cr, 1);
  cairo_stroke(cr);
  cairo_rectangle(cr, x + 1.5, y + 1.5, w - 3, h - 3);
  setSource(cr, hex(0x0B0908));
  cairo_stroke(cr);
  cairo_rectangle(cr, x + 3.5, y + 3.5, w - 7, h - 7);
  setSource(cr, withAlpha(pal::panelBorder, 0.9));
  cairo_stroke(cr);
  cairo_restore(cr);
}

void drawRule(cairo_t* cr, double x, double y, double w) {
  cairo_save(cr);
  // Runs along x only, so the y values do not matter. The brass fades in over the first 15 percent
  // of the width and out over the last 15.
  cairo_pattern_t* g = cairo_pattern_create_linear(x, 0, x + w, 0);
  cairo_pattern_add_color_stop_rgba(g, 0, 0xC9 / 255.0, 0xA4 / 255.0, 0x5C / 255.0, 0.0);
  cairo_pattern_add_color_stop_rgba(g, 0.15, 0xC9 / 255.0, 0xA4 / 255.0, 0x5C / 255.0, 1.0);
  cairo_pattern_add_color_stop_rgba(g, 0.85, 0xC9 / 255.0, 0xA4 / 255.0, 0x5C / 255.0, 1.0);
  cairo_pattern_add_color_stop_rgba(g, 1, 0xC9 / 255.0, 0xA4 / 255.0, 0x5C / 255.0, 0.0);
  cairo_rectangle(cr, x, y, w, 1);
  cairo_set_source(cr, g);
  cairo_fill(cr);
  cairo_pattern_destroy(g);
  cairo_restore(cr);
}

void drawTitleBand(cairo_t* cr, double x, double y, double w, double h, const std::string& title) {
  cairo_save(cr);
  verticalGradient(cr, x, y, w, h, hex(0x46301C), hex(0x2B1B12));
  cairo_rectangle(cr, x, y + h - 1, w, 1);
  setSource(cr, pal::brass);
  cairo_fill(cr);
  cairo_rectangle(cr, x, y, w, 1);
  setSource(cr, hex(0x5A4630));
  cairo_fill(cr);
  // The letters follow the height of the band but stay between 8 and 15: h = 20 gives 12.4, h = 30
  // would give 18.6 and is cut to 15.
  double size = std::min(15.0, std::max(8.0, h * 0.62));
  setFont(cr, Font::SansBold, size, size < 12);
  // Letter-spaced capitals.
  double spacing = size * 0.12;
  // The title is measured letter by letter with the same font and spacing used for drawing. The
  // gap after the last letter is taken off again, or the text would sit left of the middle.
  // Letters are single bytes, so titles have to be plain ASCII.
  double total = 0;
  for (char ch : title) total += textAdvance(cr, std::string(1, ch)) + spacing;
  total -= spacing;
  double tx = std::round(x + (w - total) / 2);
  cairo_text_extents_t e;
  cairo_text_extents(cr, "H", &e);
  // y_bearing is negative for a capital, so this moves the baseline down by half its height. With
  // h = 21 and a bearing of -10 the baseline is at y + 15.
  double ty = std::round(y + (h - 1) / 2.0 - e.y_bearing / 2.0);
  for (char ch : title) {
    std::string s(1, ch);
    textShadowed(cr, tx, ty, s, pal::brassLight);
    tx += textAdvance(cr, s) + spacing;
  }
  cairo_restore(cr);
}

void drawWell(cairo_t* cr, double x, double y, double w, double h) {
  cairo_save(cr);
  roundedRect(cr, x, y, w, h, 3);
  setSource(cr, hex(0x120F0D));
  cairo_fill(cr);
  roundedRect(cr, x + 0.5, y + 0.5, w - 1, h - 1, 3);
  setSource(cr, hex(0x3A2F25, 0.9));
  cairo_set_line_width(cr, 1);
  cairo_stroke(cr);
  cairo_rectangle(cr, x + 2, y + 1, w - 4, 1);
  setSource(cr, hex(0x000000, 0.6));
  cairo_fill(cr);
  cairo_restore(cr);
}

void drawStar(cairo_t* cr, double cx, double cy, double r, int points, Color c) {
  cairo_save(cr);
  // Corners alternate between r and 0.45 r, starting straight up and stepping by pi / points,
  // which is 36 degrees for five points. With zero points the path stays empty and nothing is
  // drawn.
  for (int i = 0; i < points * 2; ++i) {
    double a = -M_PI / 2 + i * M_PI / points;
    double rr = (i % 2) ? r * 0.45 : r;
    if (i == 0)
      cairo_move_to(cr, cx + rr * std::cos(a), cy + rr * std::sin(a));
    else
      cairo_line_to(cr, cx + rr * std::cos(a), cy + rr * std::sin(a));
  }
  cairo_close_path(cr);
  setSource(cr, c);
  cairo_fill(cr);
  cairo_restore(cr);
}

namespace {

// The tip lies s from the centre and the flat side 0.7 s behind it, with a height of 2 s; d
// mirrors the shape to the left.
void triangle(cairo_t* cr, double cx, double cy, double s, bool right, Color c) {
  double d = right ? 1 : -1;
  cairo_move_to(cr, cx + d * s, cy);
  cairo_line_to(cr, cx - d * s * 0.7, cy - s);
  cairo_line_to(cr, cx - d * s * 0.7, cy + s);
  cairo_close_path(cr);
  setSource(cr, c);
  cairo_fill(cr);
}

void diamond(cairo_t* cr, double cx, double cy, double s, Color c, bool filled) {
  cairo_move_to(cr, cx, cy - s);
  cairo_line_to(cr, cx + s, cy);
  cairo_line_to(cr, cx, cy + s);
  cairo_line_to(cr, cx - s, cy);
  cairo_close_path(cr);
  setSource(cr, c);
  if (filled) {
    cairo_fill(cr);
  } else {
    cairo_set_line_width(cr, 1.2);
    cairo_stroke(cr);
  }
}

void roundIcon(cairo_t* cr, double cx, double cy, double r, Color fill, const char* mark) {
  cairo_arc(cr, cx, cy, r, 0, 2 * M_PI);
  setSource(cr, fill);
  cairo_fill(cr);
  setFont(cr, Font::SansBold, 8.5, true);
  textCentered(cr, cx + 0.5, cy, mark, hex(0xFFFFFF));
}

}  // namespace

// Type 6 is handled first and uses its own fixed colours, so c matters only for the other types.
// The early return needs its own cairo_restore to balance the save. Codes without a case draw
// nothing.
void drawFontSymbol(cairo_t* cr, int fontType, int code, double x, double y, double w, double h, Color c) {
  double cx = x + w / 2.0, cy = y + h / 2.0;
  double s = std::min(w, h);
  cairo_save(cr);
  if (fontType == 6) {
    switch (code) {
      case 1:  // caret while editing
        cairo_rectangle(cr, x + 1, y + 1, 2, 9);
        setSource(cr, hex(0xFFE7A8));
        cairo_fill(cr);
        break;
      case 2:  // idle caret
        cairo_rectangle(cr, x + 1, y + 1, 2, 9);
        setSource(cr, hex(0x8C7C62));
        cairo_fill(cr);
        break;
      case 3:  // received line without a side
        triangle(cr, cx, cy, 2.6, true, hex(0xBFB3A0));
        break;
      case 4:  // typed here
        triangle(cr, cx, cy, 2.6, true, pal::green);
        break;
      case 5:  // failure
        roundIcon(cr, cx, cy, 5.2, pal::red, "!");
        break;
      case 6:  // warning
        cairo_move_to(cr, cx, y + 0.5);
        cairo_line_to(cr, x + w - 0.5, y + h - 1);
        cairo_line_to(cr, x + 0.5, y + h - 1);
        cairo_close_path(cr);
        setSource(cr, hex(0xF4B942));
        cairo_fill(cr);
        setFont(cr, Font::SansBold, 7.5, true);
        textCentered(cr, cx + 0.5, cy + 1.5, "!", hex(0x1A1511));
        break;
      case 7:  // information
        roundIcon(cr, cx, cy, 5.2, hex(0x3A78A8), "i");
        break;
      case 8:
      case 9:
      case 10:
      case 11: {
        // 8 and 9 are black stones, 10 and 11 white ones; the odd code of each pair adds a brass
        // ring just outside the stone.
        bool black = code <= 9;
        drawStone(cr, cx, cy, 4.0, black, 1.0, false);
        if (code == 9 || code == 11) {
          cairo_arc(cr, cx, cy, 4.9, 0, 2 * M_PI);
          setSource(cr, pal::brassLight);
          cairo_set_line_width(cr, 1.0);
          cairo_stroke(cr);
        }
        break;
      }
      default:
        break;
    }
    cairo_restore(cr);
    return;
  }
  switch (code) {
    case 'x':
    case 'o':
      // The stone is a little smaller than the cell and moved half a pixel up and left, leaving
      // room for its shadow. In a 12 pixel cell the radius is 4.5.
      drawStone(cr, cx - 0.5, cy - 0.5, s / 2.0 - 1.5, code == 'x', 1.0, true);
      break;
    case 'd':
      diamond(cr, cx, cy, s * 0.3, c, false);
      break;
    case 'h':
      diamond(cr, cx, cy, s * 0.32, c, true);
      break;
    case 's':
      drawStar(cr, cx, cy, s * 0.42, 5, c);
      break;
    case 'l':
      // The bar is as high as the triangle and stands just beyond its tip. For s = 20 the tip is
      // at cx - 4.6 and the bar runs from cx - 7 to cx - 5.5; 'p' is the mirror image.
      triangle(cr, cx + 1, cy, s * 0.28, false, c);
      cairo_rectangle(cr, cx - s * 0.35, cy - s * 0.28, 1.5, s * 0.56);
      setSource(cr, c);
      cairo_fill(cr);
      break;
    case 'p':
      triangle(cr, cx - 1, cy, s * 0.28, true, c);
      cairo_rectangle(cr, cx + s * 0.35 - 1.5, cy - s * 0.28, 1.5, s * 0.56);
      setSource(cr, c);
      cairo_fill(cr);
      break;
    case 254:
      triangle(cr, cx, cy, s * 0.3, false, c);
      break;
    case 255:
      triangle(cr, cx, cy, s * 0.3, true, c);
      break;
    default:
      break;
  }
  cairo_restore(cr);
}

}  // namespace art
