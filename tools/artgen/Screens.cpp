// Screen backgrounds, the game-type pictures, the information pages, the
// hall-of-fame intro and the window icon.
#include <algorithm>
#include <cmath>
#include <cstdio>

#include "Drawing.h"
#include "Modules.h"

namespace art {
namespace {

// Draws the panels, game-type pictures, information animations and icons. addScreenJobs queues the
// work, except for writeIcons, which writes at once; when a job runs, the drawing functions make a
// canvas of the picture's own size, paint the background first and the wells, frames and labels
// over it, and hand it to out under its path. Frames and wells are left empty for contents that
// other code places on top, as Preview.cpp does, so moving one here means moving its contents
// there. The still pictures are opaque, the icons keep their alpha.
void label(cairo_t* cr, double x, double y, const std::string& s, Color c = pal::brass, double size = 9.5) {
  setFont(cr, Font::SansBold, size, true);
  textShadowed(cr, x, y, s, c);
}

void labelRight(cairo_t* cr, double xRight, double y, const std::string& s, Color c = pal::brass,
                double size = 9.5) {
  // The font must be set before textAdvance measures the text, or the right edge would be off. The
  // start is rounded to a whole pixel.
  setFont(cr, Font::SansBold, size, true);
  textShadowed(cr, std::round(xRight - textAdvance(cr, s)), y, s, c);
}

// A field frame for a text item or an input.
void field(cairo_t* cr, double x, double y, double w, double h) { drawWell(cr, x - 1, y - 1, w + 2, h + 2); }

void faceFrame(cairo_t* cr, double x, double y) {
  // (x, y) is the corner of the face, not of the frame, which adds two pixels on each side of a
  // 154 x 157 opening. The status panel's (29, 63) plus its screen place (582, 41) gives (611,
  // 104), where the preview draws the face.
  cairo_rectangle(cr, x - 2, y - 2, 158, 161);
  setSource(cr, hex(0x0B0908));
  cairo_fill(cr);
  // The half pixel puts the line of width 1 on exactly one row of pixels; on whole coordinates it
  // would blur over two.
  cairo_rectangle(cr, x - 1.5, y - 1.5, 157, 160);
  setSource(cr, pal::brass);
  cairo_set_line_width(cr, 1);
  cairo_stroke(cr);
}

// The right column: panel, title band, list well and the scroll track.
// trackTop: where the up arrow starts; buttons above it leave room for a
// thin title band only.
void rightColumn(Canvas& c, const std::string& title, double listTop, double trackTop) {
  cairo_t* cr = c.cr();
  drawPanel(cr, 0, 0, 216, 466);
  if (trackTop > 38)
    drawTitleBand(cr, 4, 2, 208, 12, title);
  else
    drawTitleBand(cr, 4, 4, 208, 28, title);
  // listTop cancels out of the lower edge, so the well ends at y 429 wherever the list starts.
  drawWell(cr, 26, listTop - 3, 157, 432 - listTop);
  // Track of the thumb between the arrows (x 184 to 209).
  roundedRect(cr, 187, trackTop, 19, 428 - trackTop, 6);
  setSource(cr, hex(0x120F0D));
  cairo_fill(cr);
  // The groove leaves 46 pixels at each end for the 45 pixel arrows: with trackTop 38 it runs from
  // y 84 to 382.
  cairo_rectangle(cr, 196, trackTop + 46, 1, 428 - trackTop - 92);
  setSource(cr, hex(0x3A2F25));
  cairo_fill(cr);
  drawRule(cr, 8, 455, 200);
}

void centrePanel(Canvas& c, const std::string& title, double band) {
  cairo_t* cr = c.cr();
  drawPanel(cr, 0, 0, 466, 466);
  drawTitleBand(cr, 4, 2, 458, band, title);
}

// kind indexes the arrays of titles and labels, so it must lie between 0 and 3. The tab has the
// size of the frame that optionsScreen leaves for it.
void playerTab(Output& out, const std::string& file, int kind) {
  // kind: 0 computer, 1 person, 2 network client, 3 network server
  Canvas c(438, 298);
  cairo_t* cr = c.cr();
  verticalGradient(cr, 0, 0, 438, 298, hex(0x221D19), hex(0x181411));
  cairo_rectangle(cr, 0.5, 0.5, 437, 297);
  setSource(cr, pal::panelBorder);
  cairo_set_line_width(cr, 1);
  cairo_stroke(cr);
  const char* titles[4] = {"COMPUTER PLAYER", "PERSON AT THIS TABLE", "NETWORK OPPONENT", "NETWORK OPPONENT"};
  setFont(cr, Font::SansBold, 13, true);
  textShadowed(cr, 16, 24, titles[kind], pal::brassLight);
  drawRule(cr, 10, 31, 230);
  faceFrame(cr, 253, 48);
  // In the preview the tab lies at (129, 102), so this well comes to (173, 150), where the name is
  // written.
  field(cr, 44, 48, 163, 23);
  label(cr, 8, 63, "NAME", pal::brass, 8.5);
  const char* second[4] = {"DESCRIPTION", "DESCRIPTION", "ADDRESS OF THE SERVER", "SERVED HERE AT"};
  label(cr, 32, 95, second[kind], pal::brass, 8.5);
  field(cr, 32, 98, 187, 23);
  label(cr, 32, 145, "RATING", pal::brass, 8.5);
  field(cr, 32, 148, 187, 23);
  // Kind 1 matches neither branch and leaves this space blank.
  if (kind >= 2) {
    labelRight(cr, 138, 202, "SERVE THE GAME", pal::brass, 8.5);
  } else if (kind == 0) {
    setFont(cr, Font::Sans, 9, true);
    textShadowed(cr, 32, 200, "A COMPUTER ENGINE: ITS NAME AND", hex(0xBFB3A0));
    textShadowed(cr, 32, 213, "RATING ARE KEPT BY THE GAME.", hex(0xBFB3A0));
  }
  label(cr, 31, 235, kind >= 2 ? "OPPONENT" : "FACE", pal::brass, 8.5);
  field(cr, 31, 239, 377, 23);
  out.png(file, c, PngMode::Opaque);
}

void setupPicture(Output& out) {
  Canvas c(466, 466);
  cairo_t* cr = c.cr();
  centrePanel(c, "SETUP", 30);
  // Picture coordinates are the screen's minus (115, 41).
  label(cr, 20, 62, "NETWORK", pal::brassLight, 11);
  drawRule(cr, 14, 68, 438);
  // The label ends at x 84, just before the switch, which the preview draws at (204, 136), or (89,
  // 95) in this picture.
  labelRight(cr, 84, 111, "SERVER", pal::parchment);
  labelRight(cr, 232, 111, "PORT", pal::parchment);
  // The well for the port number: adding (115, 41) gives (353, 134), from where the preview
  // centres the number in 192 pixels.
  field(cr, 238, 93, 192, 28);
  label(cr, 20, 170, "DOWNLOAD THE FACES OF", pal::parchment);
  label(cr, 20, 183, "NETWORK OPPONENTS", pal::parchment);
  label(cr, 20, 226, "DISPLAY", pal::brassLight, 11);
  drawRule(cr, 14, 232, 438);
  label(cr, 20, 262, "FULL SCREEN", pal::parchment);
  setFont(cr, Font::Sans, 9, true);
  textShadowed(cr, 20, 296, "THE FULL-SCREEN RESOLUTION IS CHOSEN", hex(0xBFB3A0));
  textShadowed(cr, 20, 309, "IN THE LIST ON THE RIGHT.", hex(0xBFB3A0));
  label(cr, 20, 377, "SHOW MOVE NUMBERS", pal::parchment);
  drawRule(cr, 14, 398, 438);
  out.png("gfx/menus/setupmenu.png", c, PngMode::Opaque);
}

void hallOfFame(Output& out) {
  Canvas c(466, 466);
  cairo_t* cr = c.cr();
  centrePanel(c, "HALL OF FAME", 32);
  // The frames start two pixels to the left of these and are 148 wide, so the three together span
  // 12 to 454 and leave equal margins of 12.
  const double xs[3] = {14, 161, 308};
  for (int k = 0; k < 3; ++k) {
    double x = xs[k];
    roundedRect(cr, x - 2, 60, 148, 362, 4);
    setSource(cr, k == 1 ? hex(0x2A221B) : hex(0x1A1613));
    // Keeping the path lets the outline follow the same rounded shape without building it again.
    cairo_fill_preserve(cr);
    setSource(cr, k == 1 ? pal::brass : pal::panelBorder);
    cairo_set_line_width(cr, 1);
    cairo_stroke(cr);
    drawRule(cr, x, 242, 144);
    drawRule(cr, x, 304, 144);
    drawRule(cr, x, 372, 144);
  }
  out.png("gfx/menus/hof.png", c, PngMode::Opaque);
}

void statusPanel(Output& out) {
  Canvas c(216, 466);
  cairo_t* cr = c.cr();
  drawPanel(cr, 0, 0, 216, 466);
  drawTitleBand(cr, 4, 2, 208, 12, "STATUS");
  drawWell(cr, 3, 15, 206, 45);
  drawWell(cr, 3, 406, 206, 45);
  faceFrame(cr, 29, 63);
  faceFrame(cr, 29, 247);
  drawRule(cr, 20, 226, 176);
  drawRule(cr, 20, 241, 176);
  out.png("gfx/menus/extmenustatus.png", c, PngMode::Opaque);
}

void chatBoard(Output& out) {
  Canvas c(796, 90);
  cairo_t* cr = c.cr();
  drawPanel(cr, 0, 0, 796, 90);
  // Left: the name of the strip and a speech mark.
  roundedRect(cr, 14, 22, 52, 30, 8);
  setSource(cr, hex(0x2E251D));
  cairo_fill_preserve(cr);
  setSource(cr, pal::brass);
  cairo_set_line_width(cr, 1);
  cairo_stroke(cr);
  // The tail is filled after the outline and gets none itself, so the bubble seems to run on into
  // it.
  cairo_move_to(cr, 26, 52);
  cairo_line_to(cr, 22, 62);
  cairo_line_to(cr, 34, 52);
  setSource(cr, hex(0x2E251D));
  cairo_fill(cr);
  setFont(cr, Font::SansBold, 11, true);
  textCenteredShadowed(cr, 40, 37, "CHAT", pal::brassLight);
  drawWell(cr, 112, 7, 678, 16);   // the input line
  drawWell(cr, 112, 25, 678, 60);  // the messages
  out.png("gfx/chat/chatboard.png", c, PngMode::Opaque);
}

void sysCom(Output& out) {
  Canvas c(796, 38);
  cairo_t* cr = c.cr();
  drawPanel(cr, 0, 0, 796, 38);
  drawWell(cr, 9, 8, 778, 22);
  // Both studs stand 5 pixels from their end of the strip, as 796 - 5 = 791.
  for (double x : {5.0, 791.0}) {
    cairo_arc(cr, x, 19, 2, 0, 2 * M_PI);
    setSource(cr, pal::brassLight);
    cairo_fill(cr);
  }
  out.png("gfx/syscom/syscom.png", c, PngMode::Opaque);
}

void mainMenu(Output& out) {
  Canvas c(112, 466);
  cairo_t* cr = c.cr();
  drawPanel(cr, 0, 0, 112, 466);
  drawTitleBand(cr, 4, 2, 104, 12, "VORLANE");
  // Row 7 stays empty: a brass separator with a small stone. Row 14 lies
  // under the lower half of the logo button.
  double y = 15 + 23 * 7 + 11;
  // Rows start at 15 + 23r, the menu's screen place of y 41 taken off the buttons' 56. Half a
  // button further, y is 187, the middle of row 7.
  drawRule(cr, 8, y, 96);
  drawStone(cr, 56, y, 3.5, true, 1.0, false);
  out.png("gfx/menus/mainmenu.png", c, PngMode::Opaque);
}

void optionsScreen(Output& out, const std::string& file, const std::string& title) {
  Canvas c(466, 466);
  cairo_t* cr = c.cr();
  centrePanel(c, title, 12);
  // Encloses the 438 x 298 tab at (14, 61), one pixel outside it, so that the line stays visible
  // when the tab is painted in.
  cairo_rectangle(cr, 13.5, 60.5, 439, 299);
  setSource(cr, pal::panelBorder);
  cairo_set_line_width(cr, 1);
  cairo_stroke(cr);
  out.png(file, c, PngMode::Opaque);
}

// The emblems of the game types.
void gameTypePicture(Output& out, const std::string& id, const std::string& name, const std::string& desc,
                     int minutesOrSeconds, bool seconds) {
  Canvas c(438, 298);
  cairo_t* cr = c.cr();
  verticalGradient(cr, 0, 0, 438, 298, hex(0x2A211A), hex(0x15120F));
  cairo_rectangle(cr, 0.5, 0.5, 437, 297);
  setSource(cr, pal::brass);
  cairo_set_line_width(cr, 1);
  cairo_stroke(cr);
  double cx = 120, cy = 140;
  // id picks the emblem and also names the output file. An id other than these two gets the clock,
  // and only the clock uses the number and its unit.
  if (id == "normal") {
    // A small board with a row of stones.
    drawWood(cr, cx - 80, cy - 80, 160, 160, 5);
    setSource(cr, pal::grid);
    for (int i = 0; i < 8; ++i) {
      cairo_rectangle(cr, cx - 70 + 20 * i, cy - 70, 1, 141);
      cairo_rectangle(cr, cx - 70, cy - 70 + 20 * i, 141, 1);
    }
    cairo_fill(cr);
    // The row runs along the diagonal: cx - 50 is the second line, so stone k lies on line k + 1
    // in both directions.
    for (int k = 0; k < 5; ++k) drawStone(cr, cx - 50 + 20 * k, cy - 50 + 20 * k, 8.5, true);
    drawStone(cr, cx - 30, cy + 30, 8.5, false);
    drawStone(cr, cx + 30, cy - 30, 8.5, false);
    drawStone(cr, cx + 50, cy + 10, 8.5, false);
  } else if (id == "training") {
    // An open book and a light bulb.
    for (int side = -1; side <= 1; side += 2) {
      // side is -1 and then 1 and multiplies each horizontal offset, so the two pages mirror each
      // other about the spine at cx.
      cairo_move_to(cr, cx, cy + 30);
      cairo_curve_to(cr, cx + side * 30, cy + 18, cx + side * 60, cy + 22, cx + side * 80, cy + 30);
      cairo_line_to(cr, cx + side * 80, cy - 20);
      cairo_curve_to(cr, cx + side * 60, cy - 28, cx + side * 30, cy - 32, cx, cy - 20);
      cairo_close_path(cr);
      setSource(cr, pal::parchment);
      cairo_fill_preserve(cr);
      setSource(cr, pal::brassDark);
      cairo_set_line_width(cr, 1.5);
      cairo_stroke(cr);
      for (int l = 0; l < 4; ++l) {
        cairo_move_to(cr, cx + side * 12, cy - 12 + 10 * l);
        cairo_line_to(cr, cx + side * 68, cy - 10 + 10 * l);
      }
      setSource(cr, hex(0xA8A294));
      cairo_set_line_width(cr, 1);
      cairo_stroke(cr);
    }
    cairo_pattern_t* g = cairo_pattern_create_radial(cx, cy - 70, 2, cx, cy - 70, 46);
    cairo_pattern_add_color_stop_rgba(g, 0, 1, 0.93, 0.6, 0.7);
    // The glow reaches zero opacity at radius 46, the radius of the circle filled with it, so it
    // has no visible edge.
    cairo_pattern_add_color_stop_rgba(g, 1, 1, 0.93, 0.6, 0);
    cairo_arc(cr, cx, cy - 70, 46, 0, 2 * M_PI);
    cairo_set_source(cr, g);
    cairo_fill(cr);
    cairo_pattern_destroy(g);
    cairo_arc(cr, cx, cy - 72, 17, 0, 2 * M_PI);
    setSource(cr, hex(0xFFE7A8));
    cairo_fill(cr);
    cairo_rectangle(cr, cx - 8, cy - 58, 16, 12);
    setSource(cr, hex(0x8C8478));
    cairo_fill(cr);
    // The label of the automatic-advice switch, which lies at (179, 193).
    labelRight(cr, 172, 209, "AUTOMATIC ADVICE", pal::brassLight, 9.5);
    drawRule(cr, 24, 222, 150);
  } else {
    // A clock face whose hand shows the limit.
    cairo_arc(cr, cx, cy, 78, 0, 2 * M_PI);
    cairo_pattern_t* g = cairo_pattern_create_radial(cx - 20, cy - 25, 5, cx, cy, 80);
    cairo_pattern_add_color_stop_rgb(g, 0, 0.98, 0.94, 0.85);
    cairo_pattern_add_color_stop_rgb(g, 1, 0.82, 0.76, 0.64);
    cairo_set_source(cr, g);
    // The circle is kept for the brass rim that is stroked below.
    cairo_fill_preserve(cr);
    cairo_pattern_destroy(g);
    setSource(cr, pal::brass);
    cairo_set_line_width(cr, 5);
    cairo_stroke(cr);
    double frac = seconds ? minutesOrSeconds / 60.0 : minutesOrSeconds / 60.0;
    // Minutes are measured on a scale where 20 fills the dial: 5 minutes give a quarter, 20 the
    // whole circle. Ten seconds stay at 10 / 60, a sixth.
    if (!seconds) frac = std::min(1.0, minutesOrSeconds / 20.0);
    // The limit as a brass sector.
    cairo_move_to(cr, cx, cy);
    // Cairo measures angles from three o'clock, clockwise on the screen, so -M_PI / 2 starts the
    // sector at twelve.
    cairo_arc(cr, cx, cy, 68, -M_PI / 2, -M_PI / 2 + 2 * M_PI * frac);
    cairo_close_path(cr);
    setSource(cr, hex(0xC9A45C, 0.45));
    cairo_fill(cr);
    for (int k = 0; k < 60; ++k) {
      // Sixty marks, 6 degrees apart, counted from twelve by using sine for x and minus cosine for
      // y. Each fifth one starts further in, at 60 instead of 66. They gather in one path and are
      // stroked together.
      double a = k * M_PI / 30;
      double r1 = k % 5 ? 66 : 60;
      cairo_move_to(cr, cx + r1 * std::sin(a), cy - r1 * std::cos(a));
      cairo_line_to(cr, cx + 72 * std::sin(a), cy - 72 * std::cos(a));
    }
    setSource(cr, pal::grid);
    cairo_set_line_width(cr, 1.2);
    cairo_stroke(cr);
    // The same fraction as the sector, so the hand lies on its closing edge: for ten seconds it
    // points 60 degrees past twelve, to about (170, 111).
    double a = 2 * M_PI * frac;
    cairo_move_to(cr, cx, cy);
    cairo_line_to(cr, cx + 58 * std::sin(a), cy - 58 * std::cos(a));
    setSource(cr, hex(0x1A1511));
    cairo_set_line_width(cr, 3);
    cairo_set_line_cap(cr, CAIRO_LINE_CAP_ROUND);
    cairo_stroke(cr);
    drawStone(cr, cx, cy, 7, true);
    setFont(cr, Font::SansBold, 22, false);
    char limit[16];
    std::snprintf(limit, sizeof limit, "%d%s", minutesOrSeconds, seconds ? "S" : "M");
    textCentered(cr, cx, cy + 34, limit, hex(0x3B2A1A));
  }
  setFont(cr, Font::SansBold, 19, false);
  // The name is split at its first space, "NORMAL" above "MODE". It should contain one: without a
  // space npos + 1 wraps to 0 and both lines show the whole name.
  textShadowed(cr, 250, 110, name.substr(0, name.find(' ')), pal::brassLight);
  textShadowed(cr, 250, 134, name.substr(name.find(' ') + 1), pal::brassLight);
  drawRule(cr, 246, 146, 170);
  setFont(cr, Font::Sans, 10, true);
  double y = 166;
  std::string rest = desc;
  while (!rest.empty()) {
    // Breaks at the last space at or before index 26, so a broken line has at most 26 characters.
    // "JUST TRAIN, NO RATING NO LIMIT." breaks at 24 and leaves "LIMIT." for the next line.
    size_t cut = rest.size() > 26 ? rest.rfind(' ', 26) : std::string::npos;
    std::string line = cut == std::string::npos ? rest : rest.substr(0, cut);
    textShadowed(cr, 250, y, line, pal::parchment);
    // The space at the break is dropped. If none was found, the whole rest has been drawn on one
    // line and the loop ends.
    rest = cut == std::string::npos ? "" : rest.substr(cut + 1);
    y += 14;
  }
  out.png("gfx/menu_items/game/" + id + ".png", c, PngMode::Opaque);
}

// One information page. A line that starts with # is a heading, drawn without the sign, and an
// empty line leaves a gap. Lines are not wrapped, so each must fit the panel as written.
struct Page {
  const char* file;
  const char* title;
  std::vector<std::string> lines;
};

void infoPage(Output& out, const Page& page) {
  // Everything that stands still is drawn once here; the frames below only copy it and add the
  // glint.
  Canvas base(466, 466);
  {
    cairo_t* cr = base.cr();
    drawPanel(cr, 0, 0, 466, 466);
    drawTitleBand(cr, 4, 2, 458, 12, "INFORMATION");
    setFont(cr, Font::SerifBold, 26, false);
    textCenteredShadowed(cr, 233, 62, page.title, pal::brassLight);
    drawRule(cr, 60, 84, 346);
    double y = 116;
    for (const std::string& l : page.lines) {
      if (!l.empty() && l[0] == '#') {
        setFont(cr, Font::SansBold, 11, true);
        textShadowed(cr, 40, y, l.substr(1), pal::brass);
      } else {
        setFont(cr, Font::Sans, 11, true);
        textShadowed(cr, 40, y, l, pal::parchment);
      }
      // Empty lines advance too. The twelve lines of the version page end at y 303, well above the
      // stones at 440.
      y += 17;
    }
    drawStone(cr, 214, 440, 7, true);
    drawStone(cr, 233, 440, 7, false);
    drawStone(cr, 252, 440, 7, true);
  }
  const int frames = 40;
  out.flic(page.file, 466, 466, frames, false, [&](Canvas& c, int i) {
    cairo_t* cr = c.cr();
    cairo_set_source_surface(cr, base.surface(), 0, 0);
    cairo_paint(cr);
    // A slow glint across the title during the first half of the cycle.
    if (i < 20) {
      // Over frames 0 to 19 the band runs from x 60 to 406, the ends of the rule under the title;
      // frames 20 to 39 show the plain page.
      double gx = 60 + 346.0 * i / 19;
      cairo_save(cr);
      cairo_rectangle(cr, gx - 12, 36, 24, 36);
      cairo_clip(cr);
      // Font, size and centre must match those of the title on the base, or the light letters
      // would not cover the dark ones.
      setFont(cr, Font::SerifBold, 26, false);
      textCentered(cr, 233, 62, page.title, hex(0xFFF8E0, 0.55));
      cairo_restore(cr);
    }
  });
}

void hofIntro(Output& out) {
  const int frames = 30;
  out.flic("gfx/menus/hofintro.flc", 438, 160, frames, false, [&](Canvas& c, int i) {
    cairo_t* cr = c.cr();
    // Black is this animation's transparent colour: the laurel dissolves into it.
    Canvas art(438, 160);
    // The picture is built on a canvas of its own and copied to the frame at the end, so the
    // dissolve works on the finished picture.
    cairo_t* a = art.cr();
    verticalGradient(a, 0, 0, 438, 160, hex(0x2B1B12), hex(0x1A1410));
    cairo_rectangle(a, 0.5, 0.5, 437, 159);
    setSource(a, pal::brass);
    cairo_set_line_width(a, 1);
    cairo_stroke(a);
    for (int side = -1; side <= 1; side += 2)
      for (int k = 0; k < 7; ++k) {
        // t climbs from 0 at the lowest leaf to 1 at the top one, y 125 to 35, while the sine
        // bends the branch outwards and side mirrors it.
        double t = k / 6.0;
        double x = 219 + side * (120 + 40 * std::sin(t * M_PI * 0.9));
        double y = 125 - 90 * t;
        cairo_save(a);
        cairo_translate(a, x, y);
        cairo_rotate(a, side * (0.6 - t));
        // Scaling turns the unit circle into an ellipse 18 by 8. The path keeps this shape after
        // the restore, so the fill can follow it.
        cairo_scale(a, 9, 4);
        cairo_arc(a, 0, 0, 1, 0, 2 * M_PI);
        cairo_restore(a);
        setSource(a, pal::brass);
        cairo_fill(a);
      }
    setFont(a, Font::SerifBold, 30, false);
    // The lettering is fully visible from frame 8 on, which is when the glint sets out.
    double appear = std::min(1.0, i / 8.0);
    textCenteredShadowed(a, 219, 72, "HALL OF FAME", withAlpha(pal::brassLight, appear));
    setFont(a, Font::Sans, 11, true);
    textCentered(a, 219, 104, "THE BEST PLAYERS OF THIS TABLE", withAlpha(pal::parchment, appear));
    if (i >= 8 && i < 20) {
      // Moves 26 pixels a frame, from x 80 at frame 8 to 366 at frame 19.
      double gx = 80 + (i - 8) * 26.0;
      cairo_save(a);
      cairo_rectangle(a, gx - 10, 40, 20, 45);
      cairo_clip(a);
      setFont(a, Font::SerifBold, 30, false);
      textCentered(a, 219, 72, "HALL OF FAME", hex(0xFFFFFF, 0.6));
      cairo_restore(a);
    }
    setSource(cr, hex(0x000000));
    cairo_paint(cr);
    cairo_set_source_surface(cr, art.surface(), 0, 0);
    cairo_paint(cr);
    if (i >= 22) {
      // Dissolve: pixels drop out into the transparent black in a fixed order.
      static const int bayer[4][4] = {{0, 8, 2, 10}, {12, 4, 14, 6}, {3, 11, 1, 9}, {15, 7, 13, 5}};
      // t grows by an eighth each frame. Frame 22 blackens 2 of every 16 pixels, frame 23 blackens
      // 4, and frame 29 reaches 1, above the highest threshold of 15.5 / 16, so it is wholly
      // black. Pixels once gone stay gone, as t only rises.
      double t = (i - 21) / 8.0;
      setSource(cr, hex(0x000000));
      for (int y = 0; y < 160; ++y)
        for (int x = 0; x < 438; ++x)
          if ((bayer[y & 3][x & 3] + 0.5) / 16.0 < t) cairo_rectangle(cr, x, y, 1, 1);
      // All the single pixels form one path on whole coordinates, so one fill paints them with
      // sharp edges.
      cairo_fill(cr);
    }
  });
}

void icon(Output& out) {
  Canvas c(32, 32);
  drawIcon(c);
  out.png("gfx/others/vorlane.png", c, PngMode::Alpha);
}

}  // namespace

// A corner of the board with three stones, drawn for the canvas's size; at 32
// pixels every line and stone falls on the window icon's pixels.
void drawIcon(Canvas& c) {
  const int size = c.width();
  // The drawing is laid out on a 32 unit grid, and k is the size of a unit in pixels.
  const double k = size / 32.0;
  // Lines are one pixel at size 32 and four at 256, where k is 8. The lower limit keeps them from
  // vanishing at 16, where 0.25 rounds to 0.
  const double line = std::max(1.0, std::round(k / 2));
  cairo_t* cr = c.cr();
  roundedRect(cr, k, k, 30 * k, 30 * k, 5 * k);
  // The clip leaves the corners outside the rounded square untouched. It is not lifted here, so
  // later drawing on the canvas through the same context is cut off as well.
  cairo_clip(cr);
  drawWood(cr, 0, 0, size, size, 3);
  setSource(cr, pal::grid);
  for (double p : {5.0, 16.0, 27.0}) {
    // Rounding keeps the edges sharp at odd scales: at size 24 the three lines start at 4, 12 and
    // 20.
    cairo_rectangle(cr, std::round(p * k), 0, line, size);
    cairo_rectangle(cr, 0, std::round(p * k), size, line);
  }
  cairo_fill(cr);
  // Each stone reaches from one line to the next: 10.5 +- 5.5 covers 5 to 16. The added term moves
  // the centres by half of what thicker lines gain, 1.5 pixels at size 256.
  const double near = 10.5 * k + (line - 1) / 2, far = 21.5 * k + (line - 1) / 2, r = 5.5 * k;
  drawStone(cr, near, near, r, true);
  drawStone(cr, far, far, r, false);
  drawStone(cr, far, near, r, true);
}

void writeIcons(Output& out) {
  // Each size is drawn anew, not scaled from one picture, so that the rounding in drawIcon suits
  // its own pixels.
  for (int size : {16, 22, 24, 32, 48, 64, 128, 256}) {
    Canvas c(size, size);
    drawIcon(c);
    const std::string edge = std::to_string(size);
    out.png("hicolor/" + edge + "x" + edge + "/apps/vorlane.png", c, PngMode::Alpha);
  }
}

// Only queues the drawing: three jobs for still pictures, one for each information page and one
// for the hall-of-fame intro. They hold out by reference, so it must outlive them.
void addScreenJobs(Output& out, Jobs& jobs) {
  jobs.push_back([&out] {
    mainMenu(out);
    // top is where the list starts and track where the up arrow does; each entry keeps them 17
    // pixels apart, and a new one has to choose both.
    const struct {
      const char* file;
      const char* title;
      double top, track;
    } lists[] = {{"gfx/menus/extmenumoves.png", "MOVES", 55, 38},
                 {"gfx/menus/extmenuengines.png", "PLAYERS", 110, 93},
                 {"gfx/menus/extmenuscore.png", "RANKING", 55, 38},
                 {"gfx/menus/extmenuload.png", "LOAD A GAME", 143, 126},
                 {"gfx/menus/extmenusave.png", "SAVE THE GAME", 143, 126},
                 {"gfx/menus/extmenugame.png", "GAME TYPES", 55, 38},
                 {"gfx/menus/extmenuinfo.png", "INFORMATION", 55, 38},
                 {"gfx/menus/extmenusetup.png", "RESOLUTION", 55, 38}};
    for (const auto& l : lists) {
      Canvas c(216, 466);
      rightColumn(c, l.title, l.top, l.track);
      // The track start of 126 marks the load and save screens, the two that need room for a name
      // above the list. Changing it in the table means changing it here.
      if (l.track == 126) {
        // The name input of the load and save screens lies at (21, 65).
        label(c.cr(), 22, 40, l.title[0] == 'L' ? "THE SAVED GAMES" : "NAME OF THE GAME", pal::brass, 8);
        drawRule(c.cr(), 14, 47, 188);
        field(c.cr(), 21, 65, 169, 23);
      }
      out.png(l.file, c, PngMode::Opaque);
    }
    statusPanel(out);
  });
  jobs.push_back([&out] {
    optionsScreen(out, "gfx/menus/optionsmenu.png", "OPTIONS");
    optionsScreen(out, "gfx/menus/optionsmenugame.png", "OPTIONS: GAME TYPE");
    playerTab(out, "gfx/menus/optionsmenucomputer.png", 0);
    playerTab(out, "gfx/menus/optionsmenuhuman.png", 1);
    playerTab(out, "gfx/menus/optionsmenuinternet.png", 2);
    playerTab(out, "gfx/menus/optionsmenuinternetserver.png", 3);
    setupPicture(out);
    hallOfFame(out);
    chatBoard(out);
    sysCom(out);
    icon(out);
  });
  jobs.push_back([&out] {
    // The 0 is not used: a limit is only drawn for the clock pictures.
    gameTypePicture(out, "normal", "NORMAL MODE", "ORDINARY CHOICE. FIVE IN A ROW WINS, RATINGS COUNT.", 0,
                    false);
    gameTypePicture(out, "training", "TRAINING MODE", "JUST TRAIN, NO RATING NO LIMIT.", 0, false);
    gameTypePicture(out, "10s", "TIME GAME", "BEAT TIME LIMIT: 10 SECONDS FOR ALL YOUR MOVES.", 10, true);
    const int minutes[6] = {1, 2, 5, 10, 15, 20};
    for (int m : minutes) {
      char id[8], desc[96];
      // The id becomes the file name, so 5 minutes are written to gfx/menu_items/game/5m.png.
      std::snprintf(id, sizeof id, "%dm", m);
      // The plural S is left out for one minute only.
      std::snprintf(desc, sizeof desc, "BEAT TIME LIMIT: %d MINUTE%s FOR ALL YOUR MOVES.", m,
                    m > 1 ? "S" : "");
      gameTypePicture(out, id, "TIME GAME", desc, m, false);
    }
  });
  // The pages as sources for infoPage: the animation to write, the title and the lines. A further
  // entry gets its own job from the loop below.
  const Page pages[] = {
      {"gfx/info/infovers.flc",
       "VORLANE 1.0",
       {"#A GAME OF FIVE IN A ROW", "Two players take turns placing stones on a 19 x 19",
        "board. The first to make an unbroken row of five",
        "or more stones, across, down or diagonally, wins.", "", "#THIS VERSION",
        "Version 1.0 for Linux, 800 x 600, in a window", "or on the full screen.", "",
        "#PRESS THE RIGHT MOUSE BUTTON", "on the board to ask for advice in the games that", "allow it."}},
      {"gfx/info/infoauto.flc",
       "AUTHORS",
       {"#THE VORLANE PROJECT", "Design, engines, graphics and texts by the", "Vorlane developers.", "",
        "#PICTURES", "Every picture and animation of the game is drawn",
        "by its own generator from the source code.", "", "#LETTERING",
        "The fonts are rendered from DejaVu Sans."}},
      {"gfx/info/infolic.flc",
       "LICENCE",
       {"#USE AND SHARE", "You may use, copy and share this game.", "", "#NO WARRANTY",
        "The game comes without any warranty. Use it at", "your own risk.", "", "#THE FONTS",
        "DejaVu fonts: Bitstream Vera licence and public", "domain changes."}},
      {"gfx/info/infoapp.flc",
       "APPENDIX",
       {"#RATINGS", "Every player has a rating that a won game raises",
        "and a lost game lowers. Training games and loaded", "games do not change ratings.", "",
        "#TIME GAMES", "In a time game each side has one clock for all its",
        "moves. Whoever runs out of time loses.", "", "#SAVED GAMES",
        "Saved games can be loaded again or replayed."}},
      {"gfx/info/infoplug.flc",
       "PLUG-INS",
       {"#YOUR OWN ENGINE", "A plug-in is a shared library in a folder under",
        "plugins/ with an engines.xml that names it.", "", "#ITS FUNCTIONS",
        "init, move, moveBack, isPauseSupported, setPaused,", "setStopped, load, store and release.", "",
        "#SEE THE HELP PAGE", "The help page describes the interface in full."}},
  };
  // The page is captured by value because the array is gone once this function returns, while the
  // job runs later.
  for (const Page& p : pages) jobs.push_back([&out, p] { infoPage(out, p); });
  jobs.push_back([&out] { hofIntro(out); });
}

}  // namespace art
