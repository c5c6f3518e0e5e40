// The board: its two pictures, the square cells, the edge labels and the
// stone and mark animations.
#include <cmath>
#include <cstdio>

#include "Drawing.h"
#include "Modules.h"

namespace art {
namespace {

const double kStoneR = 9.7;
const double kCentre = 11.5;  // the grid line of a square runs through pixel 11

double ease(double t) { return t < 0 ? 0 : t > 1 ? 1 : t * t * (3 - 2 * t); }

void drawGrid(cairo_t* cr, double ox, double oy, bool loadSave) {
  Color line = loadSave ? hex(0x3E3326) : pal::grid;
  setSource(cr, line);
  for (int i = 0; i < 19; ++i) {
    double p = 12 + 23 * i;
    cairo_rectangle(cr, ox + p, oy + 12, 1, 23 * 18 + 1);
    cairo_rectangle(cr, ox + 12, oy + p, 23 * 18 + 1, 1);
  }
  cairo_fill(cr);
  // A second line on the border makes the playing field read as framed.
  cairo_rectangle(cr, ox + 11, oy + 11, 23 * 18 + 3, 23 * 18 + 3);
  cairo_set_line_width(cr, 1);
  setSource(cr, withAlpha(line, 0.45));
  cairo_rectangle(cr, ox + 11.5, oy + 11.5, 23 * 18 + 2, 23 * 18 + 2);
  cairo_stroke(cr);
  cairo_new_path(cr);
  for (int r : {3, 9, 15})
    for (int c : {3, 9, 15}) {
      cairo_arc(cr, ox + 12.5 + 23 * c, oy + 12.5 + 23 * r, 2.6, 0, 2 * M_PI);
      setSource(cr, line);
      cairo_fill(cr);
    }
}

void drawBoardPicture(Canvas& c, bool loadSave) {
  cairo_t* cr = c.cr();
  drawWood(cr, 0, 0, 438, 438, loadSave ? 77 : 19, loadSave ? 0.6 : 1.0);
  if (loadSave) {
    // The preview board is a paler, cooler wood, so it never passes for the play board.
    cairo_rectangle(cr, 0, 0, 438, 438);
    setSource(cr, hex(0xF4EAD6, 0.35));
    cairo_fill(cr);
  }
  // Bevelled edge.
  cairo_set_line_width(cr, 1);
  cairo_rectangle(cr, 0.5, 0.5, 437, 437);
  setSource(cr, hex(0xF3D9A4, 0.8));
  cairo_stroke(cr);
  cairo_rectangle(cr, 1.5, 1.5, 435, 435);
  setSource(cr, hex(0x8E6230, 0.35));
  cairo_stroke(cr);
  drawGrid(cr, 0, 0, loadSave);
}

// The square animations are keyed: what they leave empty is the transparent
// colour, so the board beneath (play or preview wood, grain and grid) shows
// through and one file fits every square of either board. Soft edges are laid
// over the board's mean wood so that they blend into it.
const uint32_t kPlayWood = 0xDCAF69;
const uint32_t kPreviewWood = 0xE4C48F;

void squareFlic(Output& out, const std::string& file, int frames,
                const std::function<void(Canvas&, int)>& draw, uint32_t wood = kPlayWood) {
  out.flic(file, 22, 22, frames, true, draw, 50, wood);
}

void scaledStone(cairo_t* cr, double scale, bool black, double alpha, double lift = 0) {
  if (scale <= 0.02) return;
  if (lift > 0) {
    // The stone above the board: a wider, softer shadow.
    cairo_arc(cr, kCentre + 1 + lift, kCentre + 1 + lift, kStoneR * scale, 0, 2 * M_PI);
    setSource(cr, hex(0x000000, 0.25 * alpha));
    cairo_fill(cr);
  }
  drawStone(cr, kCentre - lift * 0.5, kCentre - lift * 0.5, kStoneR * scale, black, alpha, lift <= 0);
}

// A see-through stone over the board: the grid line beneath is added back in
// the share the stone lets through, so the keyed square loses no line.
void translucentStone(cairo_t* cr, double scale, bool black, double alpha, bool loadSave = false) {
  scaledStone(cr, scale, black, alpha);
  if (alpha >= 1 || scale <= 0.02) return;
  cairo_save(cr);
  cairo_arc(cr, kCentre, kCentre, kStoneR * scale - 0.3, 0, 2 * M_PI);
  cairo_clip(cr);
  cairo_set_operator(cr, CAIRO_OPERATOR_ADD);
  setSource(cr, withAlpha(loadSave ? hex(0x3E3326) : pal::grid, 1 - alpha));
  cairo_rectangle(cr, 11, 0, 1, 22);
  cairo_rectangle(cr, 0, 11, 11, 1);
  cairo_rectangle(cr, 12, 11, 10, 1);
  cairo_fill(cr);
  cairo_restore(cr);
}

void ring(cairo_t* cr, double r, double width, Color c) {
  cairo_arc(cr, kCentre, kCentre, r, 0, 2 * M_PI);
  cairo_set_line_width(cr, width);
  setSource(cr, c);
  cairo_stroke(cr);
}

void drawCells(Output& out) {
  Canvas c(286, 176);
  cairo_t* cr = c.cr();
  auto cell = [&](int col, int row, const std::function<void()>& f) {
    cairo_save(cr);
    cairo_translate(cr, col * 22, row * 22);
    cairo_rectangle(cr, 0, 0, 22, 22);
    cairo_clip(cr);
    f();
    cairo_restore(cr);
  };
  // Row 0: small marks, a sparkle, and the two hover ghosts.
  cell(1, 0, [&] {
    cairo_arc(cr, kCentre, kCentre, 3, 0, 2 * M_PI);
    setSource(cr, pal::brassLight);
    cairo_fill(cr);
  });
  cell(2, 0, [&] {
    setSource(cr, pal::red);
    cairo_set_line_width(cr, 2);
    cairo_move_to(cr, 7, 7);
    cairo_line_to(cr, 16, 16);
    cairo_move_to(cr, 16, 7);
    cairo_line_to(cr, 7, 16);
    cairo_stroke(cr);
  });
  cell(3, 0, [&] { ring(cr, 6, 1.6, pal::green); });
  for (int k = 0; k < 6; ++k)
    cell(4 + k, 0, [&] {
      double t = k / 5.0;
      double r = 3 + 6 * std::sin(t * M_PI);
      drawStar(cr, kCentre, kCentre, r, 4, withAlpha(pal::brassLight, 1 - 0.7 * t));
    });
  cell(11, 0, [&] { scaledStone(cr, 1, true, 0.45); });
  cell(12, 0, [&] { scaledStone(cr, 1, false, 0.55); });
  // Row 1: X (columns 0 to 6) and O (7 to 12) set down.
  for (int k = 0; k < 7; ++k)
    cell(k, 1, [&] { scaledStone(cr, 0.4 + 0.6 * ease(k / 6.0), true, 0.4 + 0.6 * k / 6.0); });
  for (int k = 0; k < 6; ++k)
    cell(7 + k, 1, [&] { scaledStone(cr, 0.4 + 0.6 * ease(k / 5.0), false, 0.4 + 0.6 * k / 5.0); });
  // Rows 2 and 5: stones growing in, column 10 a little overshoot.
  for (int k = 1; k <= 10; ++k) {
    double s = k == 10 ? 1.06 : ease(k / 9.0);
    cell(k, 2, [&] { scaledStone(cr, s, true, 1); });
    cell(k, 5, [&] { scaledStone(cr, s, false, 1); });
  }
  // Rows 3 and 4: stones fading away; column 0 of rows 4 and 5 are the plain stones.
  for (int k = 0; k <= 10; ++k) {
    double a = 1 - k / 10.0;
    cell(k, 3, [&] { scaledStone(cr, 1 - 0.3 * k / 10.0, false, a); });
    if (k > 0) cell(k, 4, [&] { scaledStone(cr, 1 - 0.3 * k / 10.0, true, a); });
  }
  cell(0, 4, [&] { scaledStone(cr, 1, true, 1); });
  cell(0, 5, [&] { scaledStone(cr, 1, false, 1); });
  // Row 7: a ring fading out.
  for (int k = 0; k < 5; ++k)
    cell(k, 7, [&] { ring(cr, 4 + k, 1.4, withAlpha(pal::brassLight, 1 - k / 5.0)); });
  out.png("gfx/fonts/22X22.png", c, PngMode::Alpha);
}

void labelCell(cairo_t* cr, double x, double y, double w, double h, const std::string& s, int state,
               bool vertical) {
  Color bg = state == 0 ? hex(0x1E1A17) : state == 1 ? hex(0x3A2F25) : hex(0x4A1F1B);
  Color fg = state == 0 ? hex(0xB89A5E) : state == 1 ? hex(0xFFE7A8) : hex(0xFFD0B8);
  cairo_save(cr);
  cairo_rectangle(cr, x, y, w, h);
  cairo_clip(cr);
  setSource(cr, bg);
  cairo_paint(cr);
  if (state > 0) {
    // A brass tick towards the board marks the highlighted line.
    setSource(cr, state == 1 ? pal::brassLight : pal::red);
    if (vertical)
      cairo_rectangle(cr, x + w / 2 - 1, y + 1, 2, 2), cairo_rectangle(cr, x + w / 2 - 1, y + h - 3, 2, 2);
    else
      cairo_rectangle(cr, x + 1, y + h / 2 - 1, 2, 2), cairo_rectangle(cr, x + w - 3, y + h / 2 - 1, 2, 2);
    cairo_fill(cr);
  }
  setFont(cr, Font::SansCondensedBold, vertical ? 10 : 9, true);
  textCentered(cr, x + w / 2.0, y + h / 2.0, s, fg);
  cairo_restore(cr);
}

void drawLabels(Output& out) {
  {
    Canvas c(240, 132);
    for (int s = 0; s < 3; ++s)
      for (int k = 0; k < 19; ++k)
        labelCell(c.cr(), 12 * k, 66 + 22 * s, 12, 22, std::string(1, static_cast<char>('A' + k)), s, true);
    out.png("gfx/fonts/12X22.png", c, PngMode::Alpha);
  }
  {
    Canvas c(220, 144);
    for (int s = 0; s < 3; ++s)
      for (int i = 0; i < 19; ++i)
        labelCell(c.cr(), (i % 10) * 22, (i / 10) * 12 + 24 * s, 22, 12, std::to_string(i + 1), s, false);
    out.png("gfx/fonts/22X12.png", c, PngMode::Alpha);
  }
  {
    Canvas c(320, 200);
    cairo_t* cr = c.cr();
    for (int k = 0; k < 2; ++k) {
      double y = 12 * k;
      setSource(cr, hex(0x1E1A17));
      cairo_rectangle(cr, 48, y, 12, 12);
      cairo_fill(cr);
      setSource(cr, pal::brass);
      cairo_set_line_width(cr, 1);
      if (k == 0) {
        cairo_move_to(cr, 50, y + 2);
        cairo_line_to(cr, 58, y + 10);
      } else {
        cairo_move_to(cr, 58, y + 2);
        cairo_line_to(cr, 50, y + 10);
      }
      cairo_stroke(cr);
      cairo_arc(cr, 54, y + 6, 2.2, 0, 2 * M_PI);
      setSource(cr, pal::brassLight);
      cairo_fill(cr);
    }
    out.png("gfx/fonts/12X12.png", c, PngMode::Alpha);
  }
}

// What every winning-row design shares, so that all five stones stand out
// at a glance on the wood and on either stone: a deep disc of the accent's
// colour behind the stone, wider than it (the square's corners stay the
// board's), and a bright accent ring with a dark edge over the stone's rim.
void winBacking(cairo_t* cr, Color accent) {
  cairo_arc(cr, kCentre, kCentre, 11.4, 0, 2 * M_PI);
  setSource(cr, withAlpha(darker(accent, 0.55), 0.95));
  cairo_fill(cr);
}

void winRing(cairo_t* cr, Color accent, double wave) {
  ring(cr, 11.0, 1.0, hex(0x140E0A, 0.9));
  ring(cr, 10.0, 2.2, lighter(accent, 0.15 * wave));
  ring(cr, 8.7, 0.8, hex(0x140E0A, 0.6));
}

// One frame of a winning-row design d (0..19) at phase t in [0, 1).
void winFrame(cairo_t* cr, int d, double t, bool black) {
  const Color accents[4] = {hex(0xFFC01E), hex(0x3FE08A), hex(0x4FB8FF), hex(0xFF6A4A)};
  Color accent = accents[d / 5];
  double wave = 0.5 + 0.5 * std::sin(2 * M_PI * t);
  winBacking(cr, accent);
  switch (d % 5) {
    case 0: {  // a halo behind the stone
      cairo_pattern_t* g =
          cairo_pattern_create_radial(kCentre, kCentre, kStoneR * 0.8, kCentre, kCentre, 11.5);
      cairo_pattern_add_color_stop_rgba(g, 0, accent.r, accent.g, accent.b, 0.9 * (0.4 + 0.6 * wave));
      cairo_pattern_add_color_stop_rgba(g, 1, accent.r, accent.g, accent.b, 0);
      cairo_set_source(cr, g);
      cairo_paint(cr);
      cairo_pattern_destroy(g);
      scaledStone(cr, 1, black, 1);
      break;
    }
    case 1: {  // a shimmer across the stone
      scaledStone(cr, 1, black, 1);
      cairo_save(cr);
      cairo_arc(cr, kCentre, kCentre, kStoneR, 0, 2 * M_PI);
      cairo_clip(cr);
      double p = -12 + 36 * t;
      cairo_pattern_t* g = cairo_pattern_create_linear(p - 5, p - 5, p + 5, p + 5);
      cairo_pattern_add_color_stop_rgba(g, 0, accent.r, accent.g, accent.b, 0);
      cairo_pattern_add_color_stop_rgba(g, 0.5, 1, 1, 1, 0.75);
      cairo_pattern_add_color_stop_rgba(g, 1, accent.r, accent.g, accent.b, 0);
      cairo_set_source(cr, g);
      cairo_paint(cr);
      cairo_pattern_destroy(g);
      cairo_restore(cr);
      ring(cr, kStoneR - 0.5, 1.2, withAlpha(accent, 0.9));
      break;
    }
    case 2: {  // sparkles
      scaledStone(cr, 1, black, 1);
      const double pts[4][2] = {{6, 6}, {16, 8}, {8, 16}, {15, 15}};
      for (int i = 0; i < 4; ++i) {
        double ph = std::fmod(t + i * 0.25, 1.0);
        double r = 3.2 * std::sin(ph * M_PI);
        if (r > 0.3) drawStar(cr, pts[i][0], pts[i][1], r, 4, withAlpha(lighter(accent, 0.4), 0.95));
      }
      break;
    }
    case 3: {  // slow colour breathing
      scaledStone(cr, 1, black, 1);
      cairo_arc(cr, kCentre, kCentre, kStoneR, 0, 2 * M_PI);
      setSource(cr, withAlpha(accent, 0.15 + 0.45 * wave));
      cairo_fill(cr);
      break;
    }
    default: {  // a turning dashed ring
      scaledStone(cr, 1, black, 1);
      winRing(cr, accent, wave);
      double dash[2] = {3.0, 2.2};
      cairo_set_dash(cr, dash, 2, -t * 10.4);
      ring(cr, 10.0, 2.2, hex(0xFFFFFF, 0.9));
      cairo_set_dash(cr, nullptr, 0, 0);
      return;
    }
  }
  winRing(cr, accent, wave);
}

void addStoneFlics(Output& out, Jobs& jobs) {
  for (int side = 0; side < 2; ++side) {
    bool black = side == 0;
    std::string p = black ? "x" : "o";
    for (int d = 0; d < 20; ++d) {
      char name[64];
      std::snprintf(name, sizeof name, "gfx/board/22%swin%02d.flc", p.c_str(), d + 1);
      int frames = 10 + 5 * (d % 3);
      std::string file = name;
      jobs.push_back([&out, file, frames, d, black] {
        squareFlic(out, file, frames,
                   [&](Canvas& c, int i) { winFrame(c.cr(), d, static_cast<double>(i) / frames, black); });
      });
    }
    jobs.push_back([&out, p, black] {
      // Placing: dropped from above, a small bounce, settled.
      const double lift[6] = {4, 2.5, 1, 0, 0, 0};
      const double scale[6] = {1.12, 1.07, 1.02, 0.95, 1.02, 1.0};
      squareFlic(out, "gfx/board/22" + p + "a.flc", 6,
                 [&](Canvas& c, int i) { scaledStone(c.cr(), scale[i], black, 1, lift[i]); });
      // Last move: a brass ring that pulses on the stone's rim.
      squareFlic(out, "gfx/board/22" + p + "b.flc", 8, [&](Canvas& c, int i) {
        scaledStone(c.cr(), 1, black, 1);
        double w = 0.5 + 0.5 * std::cos(2 * M_PI * i / 8.0);
        ring(c.cr(), kStoneR - 0.6, 1.3 + 0.6 * w, withAlpha(pal::brassLight, 0.55 + 0.45 * w));
      });
      // Taken back: the stone fades into the wood.
      squareFlic(out, "gfx/board/22" + p + "undo.flc", 6,
                 [&](Canvas& c, int i) { translucentStone(c.cr(), 1 - 0.25 * i / 5.0, black, 1 - i / 5.0); });
      // Advice and warning: a pulsing ring around a ghost of the side's stone.
      for (int kind = 0; kind < 2; ++kind) {
        Color col = kind == 0 ? pal::green : pal::red;
        squareFlic(out, "gfx/board/22" + p + (kind == 0 ? "advice.flc" : "warning.flc"), 12,
                   [&](Canvas& c, int i) {
                     double w = 0.5 - 0.5 * std::cos(2 * M_PI * i / 12.0);
                     translucentStone(c.cr(), 0.8, black, 0.35 + 0.15 * w);
                     ring(c.cr(), 6.5 + 3 * w, 1.8, withAlpha(col, 1 - 0.5 * w));
                     if (kind == 1) {
                       setSource(c.cr(), col);
                       cairo_rectangle(c.cr(), 10.5, 7, 2, 6);
                       cairo_rectangle(c.cr(), 10.5, 14, 2, 2);
                       cairo_fill(c.cr());
                     }
                   });
      }
      // Load preview: stones fading in.
      squareFlic(
          out, "gfx/board/22" + p + "load.flc", 5,
          [&](Canvas& c, int i) {
            translucentStone(c.cr(), 0.85 + 0.15 * i / 4.0, black, 0.2 + 0.8 * i / 4.0, true);
          },
          kPreviewWood);
    });
  }
}

}  // namespace

void addBoardJobs(Output& out, Jobs& jobs) {
  jobs.push_back([&out] {
    Canvas c(438, 438);
    drawBoardPicture(c, false);
    out.png("gfx/board/board.png", c, PngMode::Opaque);
  });
  jobs.push_back([&out] {
    Canvas c(438, 438);
    drawBoardPicture(c, true);
    out.png("gfx/board/boardloadsave.png", c, PngMode::Opaque);
  });
  jobs.push_back([&out] { drawCells(out); });
  jobs.push_back([&out] { drawLabels(out); });
  addStoneFlics(out, jobs);
  // Clearing the board: a brass light sweeps across and leaves the empty
  // board behind it. Black is the transparent colour of this animation.
  jobs.push_back([&out] {
    Canvas board(438, 438);
    drawBoardPicture(board, false);
    const int frames = 14;
    out.flic(
        "gfx/menus/clscr.flc", 466, 466, frames, false,
        [&](Canvas& c, int i) {
          cairo_t* cr = c.cr();
          setSource(cr, hex(0x000000));
          cairo_paint(cr);
          double p = -40 + (466 + 80) * ease(static_cast<double>(i) / (frames - 1));
          cairo_save(cr);
          cairo_rectangle(cr, 14, 14, std::max(0.0, std::min(438.0, p - 14)), 438);
          cairo_clip(cr);
          cairo_set_source_surface(cr, board.surface(), 14, 14);
          cairo_paint(cr);
          cairo_restore(cr);
          if (i < frames - 1) {
            cairo_pattern_t* g = cairo_pattern_create_linear(p - 26, 0, p + 4, 0);
            cairo_pattern_add_color_stop_rgba(g, 0, 0.89, 0.76, 0.46, 0);
            cairo_pattern_add_color_stop_rgba(g, 0.8, 1, 0.93, 0.7, 0.85);
            cairo_pattern_add_color_stop_rgba(g, 1, 1, 0.97, 0.85, 0);
            cairo_rectangle(cr, std::max(14.0, p - 26), 14, 30, 438);
            cairo_clip(cr);
            cairo_set_source(cr, g);
            cairo_paint(cr);
            cairo_pattern_destroy(g);
          }
        },
        50, kDarkBacking, true);
  });
}

}  // namespace art
