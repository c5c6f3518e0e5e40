// The intro and the outro (800 x 600): the table, the board, five stones
// falling into a row and the name of the game.
#include <cmath>

#include "Drawing.h"
#include "Modules.h"

namespace art {
namespace {

// Draws two 800 x 600 animations, handing Output::flic a function that paints the frame with a
// given number. addIntroJobs only queues the work; when a job runs, it draws the board once on a
// canvas of its own and then composes the frames from back to front: table, board, stones, title.
// Positions and opacities come from the frame number alone, so no frame depends on an earlier one.
// The jobs hold out by reference, so it must live until they have run.
const double kBoardX = 220, kBoardY = 150, kBoardSize = 360;
const int kLines = 13;
// Thirteen lines leave fourteen gaps, the margins included. 360 / 14 is about 25.71, so positions
// are rounded wherever lines and stones must agree.
const double kPitch = kBoardSize / (kLines + 1);

double clamp01(double t) { return t < 0 ? 0 : t > 1 ? 1 : t; }
double smooth(double t) {
  // Clamping first lets callers pass times before or after the movement. 0.25 then gives 0.0625 *
  // 2.5 = 0.156, a slow start.
  t = clamp01(t);
  return t * t * (3 - 2 * t);
}

void table(cairo_t* cr) {
  cairo_pattern_t* g = cairo_pattern_create_radial(400, 330, 40, 400, 330, 520);
  cairo_pattern_add_color_stop_rgb(g, 0, 0x4A / 255.0, 0x31 / 255.0, 0x1C / 255.0);
  cairo_pattern_add_color_stop_rgb(g, 0.6, 0x2B / 255.0, 0x1B / 255.0, 0x12 / 255.0);
  cairo_pattern_add_color_stop_rgb(g, 1, 0x0C / 255.0, 0x08 / 255.0, 0x06 / 255.0);
  cairo_set_source(cr, g);
  cairo_paint(cr);
  cairo_pattern_destroy(g);
}

void board(Canvas& c) {
  cairo_t* cr = c.cr();
  // Shadow of the board on the table.
  roundedRect(cr, 8, 10, kBoardSize, kBoardSize, 4);
  setSource(cr, hex(0x000000, 0.45));
  cairo_fill(cr);
  drawWood(cr, 0, 0, kBoardSize, kBoardSize, 41);
  setSource(cr, pal::grid);
  for (int i = 0; i < kLines; ++i) {
    double p = std::round(kPitch * (i + 1));
    cairo_rectangle(cr, p, kPitch, 1, kPitch * (kLines - 1) + 1);
    cairo_rectangle(cr, kPitch, p, kPitch * (kLines - 1) + 1, 1);
  }
  cairo_fill(cr);
  for (int r : {3, 6, 9})
    for (int col : {3, 6, 9}) {
      cairo_arc(cr, std::round(kPitch * (col + 1)) + 0.5, std::round(kPitch * (r + 1)) + 0.5, 2.8, 0,
                2 * M_PI);
      cairo_fill(cr);
    }
}

// Centre of intersection (col, row) on the screen.
void point(int col, int row, double& x, double& y) {
  // Rounds exactly as board() does, so that stones sit on the drawn lines: column 6 gives 220 +
  // 180 + 0.5 = 400.5.
  x = kBoardX + std::round(kPitch * (col + 1)) + 0.5;
  y = kBoardY + std::round(kPitch * (row + 1)) + 0.5;
}

void title(cairo_t* cr, double alpha, double glint) {
  if (alpha <= 0) return;
  setFont(cr, Font::SerifBold, 64, false);
  const std::string name = "VORLANE";
  double spacing = 10;
  // Starting one gap below zero cancels the gap that the loop adds after the last letter.
  double total = -spacing;
  for (char ch : name) total += textAdvance(cr, std::string(1, ch)) + spacing;
  double x = 400 - total / 2;
  for (char ch : name) {
    std::string s(1, ch);
    text(cr, x + 2, 102, s, hex(0x000000, 0.6 * alpha));
    cairo_pattern_t* g = cairo_pattern_create_linear(0, 50, 0, 100);
    cairo_pattern_add_color_stop_rgba(g, 0, 1.0, 0.92, 0.66, alpha);
    cairo_pattern_add_color_stop_rgba(g, 0.55, 0.79, 0.64, 0.36, alpha);
    cairo_pattern_add_color_stop_rgba(g, 1, 0.55, 0.42, 0.2, alpha);
    cairo_move_to(cr, x, 100);
    cairo_text_path(cr, s.c_str());
    cairo_set_source(cr, g);
    cairo_fill(cr);
    cairo_pattern_destroy(g);
    x += textAdvance(cr, s) + spacing;
  }
  if (glint >= 0 && glint <= 1) {
    // The band travels from 40 pixels left of the word to 40 pixels right of it; a glint outside 0
    // to 1, such as the outro's -1, draws none.
    double gx = 400 - total / 2 - 40 + (total + 80) * glint;
    cairo_save(cr);
    cairo_rectangle(cr, gx - 16, 40, 32, 70);
    cairo_clip(cr);
    x = 400 - total / 2;
    for (char ch : name) {
      std::string s(1, ch);
      text(cr, x, 100, s, hex(0xFFFFFF, 0.5 * alpha));
      x += textAdvance(cr, s) + spacing;
    }
    cairo_restore(cr);
  }
  setFont(cr, Font::Sans, 15, true);
  textCentered(cr, 400, 128, "FIVE IN A ROW", withAlpha(pal::parchment, 0.85 * alpha));
}

const int kRow[5][2] = {{4, 8}, {5, 7}, {6, 6}, {7, 5}, {8, 4}};

void stones(cairo_t* cr, const double drop[5], const double lift[5]) {
  for (int k = 0; k < 5; ++k) {
    if (drop[k] <= 0) continue;
    double x, y;
    point(kRow[k][0], kRow[k][1], x, y);
    double fall = 1 - smooth(drop[k]);
    double up = smooth(lift[k]);
    // At drop 0.5 fall is 0.5 and the stone hangs 40 pixels high. It is opaque from a third of the
    // drop on.
    double h = 160 * fall * fall + 220 * up;
    double alpha = clamp01(drop[k] * 3) * (1 - up);
    double r = 11.5 * (1 + 0.25 * (fall + up));
    if (alpha <= 0) continue;
    // The shadow stays on the board and tightens as the stone comes down.
    cairo_arc(cr, x + 2 + h * 0.15, y + 2 + h * 0.1, r, 0, 2 * M_PI);
    setSource(cr, hex(0x000000, 0.35 * alpha * (1 - 0.6 * (fall + up))));
    cairo_fill(cr);
    drawStone(cr, x, y - h, r, k % 2 == 0, alpha, h < 1);
  }
}

}  // namespace

void addIntroJobs(Output& out, Jobs& jobs) {
  jobs.push_back([&out] {
    Canvas b(static_cast<int>(kBoardSize) + 12, static_cast<int>(kBoardSize) + 12);
    board(b);
    const int frames = 64;
    out.flic("gfx/others/intro.flc", 800, 600, frames, false, [&](Canvas& c, int i) {
      cairo_t* cr = c.cr();
      table(cr);
      double fade = smooth(i / 14.0);
      cairo_set_source_surface(cr, b.surface(), kBoardX, kBoardY);
      cairo_paint_with_alpha(cr, fade);
      double drop[5], lift[5] = {0, 0, 0, 0, 0};
      // Stone k starts after frame 14 + 6k, when the board has faded in, and lands seven frames
      // later; the last one lands at frame 45.
      for (int k = 0; k < 5; ++k) drop[k] = clamp01((i - 14 - 6.0 * k) / 7.0);
      stones(cr, drop, lift);
      // The glint starts at frame 52, when the title is opaque, and ends at 62, so the last frame
      // is free of it.
      title(cr, smooth((i - 42) / 10.0), (i - 52) / 10.0);
    });
  });
  jobs.push_back([&out] {
    Canvas b(static_cast<int>(kBoardSize) + 12, static_cast<int>(kBoardSize) + 12);
    board(b);
    const int frames = 40;
    out.flic("gfx/others/outro.flc", 800, 600, frames, false, [&](Canvas& c, int i) {
      // The integer division below pairs the frames: 16 and 17 give 0, while 38 and 39 give 22 /
      // 22, full black. Earlier frames are negative and clamp to 0.
      cairo_t* cr = c.cr();
      // The fade moves in steps of two frames: half the full-picture deltas.
      double dark = smooth(((i - 16) / 2 * 2) / 22.0);
      table(cr);
      cairo_set_source_surface(cr, b.surface(), kBoardX, kBoardY);
      cairo_paint(cr);
      double drop[5] = {1, 1, 1, 1, 1}, lift[5];
      // The stones leave in reverse order: stone 4 rises in frames 0 to 9, stone 0 in frames 12 to
      // 21.
      for (int k = 0; k < 5; ++k) lift[k] = clamp01((i - 3.0 * (4 - k)) / 9.0);
      stones(cr, drop, lift);
      title(cr, 1.0, -1);
      // Everything fades to black.
      setSource(cr, hex(0x000000, dark));
      cairo_paint(cr);
    });
  });
}

}  // namespace art
