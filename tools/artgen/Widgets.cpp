// Buttons, radio switches, scrollbar, chat buttons, cursors, status labels
// and the small animated strips.
#include <cmath>

#include "Drawing.h"
#include "Modules.h"

namespace art {
namespace {

// The numeric values matter: drawChatButtons passes its loop index straight in as the state and
// orders its x table to match, so renumbering these would mix up the chat cells.
enum State { kNormal = 0, kOver = 1, kPressed = 2, kDisabled = 3 };

// A lacquered button face. Pressed: sunken, with a brass inner line.
void buttonFace(cairo_t* cr, double x, double y, double w, double h, int state, double radius = 3) {
  cairo_save(cr);
  Color top, bottom, border;
  // The default branch serves kNormal and also catches a value outside the enum, so the three
  // colours are set on every path.
  switch (state) {
    case kOver:
      top = hex(0x46392C), bottom = hex(0x2E251D), border = pal::brass;
      break;
    case kPressed:
      top = hex(0x15110E), bottom = hex(0x221C17), border = hex(0x8C6E3A);
      break;
    case kDisabled:
      top = hex(0x2A2522), bottom = hex(0x221E1B), border = hex(0x3E362E);
      break;
    default:
      top = hex(0x3A3027), bottom = hex(0x241D18), border = hex(0x7A5F30);
      break;
  }
  // The half-pixel inset puts the 1 px border on whole pixels: a face 102 wide at x 0 has its path
  // from 0.5 to 101.5, and the stroke covers exactly 0 to 102.
  roundedRect(cr, x + 0.5, y + 0.5, w - 1, h - 1, radius);
  cairo_pattern_t* g = cairo_pattern_create_linear(0, y, 0, y + h);
  cairo_pattern_add_color_stop_rgb(g, 0, top.r, top.g, top.b);
  cairo_pattern_add_color_stop_rgb(g, 1, bottom.r, bottom.g, bottom.b);
  cairo_set_source(cr, g);
  // The path is kept here because the border stroke below reuses it.
  cairo_fill_preserve(cr);
  // The context holds its own reference to the pattern since cairo_set_source, so this only gives
  // up the local one.
  cairo_pattern_destroy(g);
  setSource(cr, border);
  cairo_set_line_width(cr, 1);
  cairo_stroke(cr);
  // A light line under the top edge makes the face look raised, stronger on hover. Disabled faces
  // match neither branch and stay flat.
  if (state == kNormal || state == kOver) {
    cairo_rectangle(cr, x + radius, y + 1.5, w - 2 * radius, 1);
    setSource(cr, hex(0xFFFFFF, state == kOver ? 0.16 : 0.09));
    cairo_fill(cr);
  } else if (state == kPressed) {
    cairo_rectangle(cr, x + 2, y + 1.5, w - 4, 1.5);
    setSource(cr, hex(0x000000, 0.55));
    cairo_fill(cr);
    // The inner line uses the 1 px width set for the border. Its 2.5 inset again lands it on whole
    // pixels, and the radius shrinks by 1 to follow the outer corner.
    roundedRect(cr, x + 2.5, y + 2.5, w - 5, h - 5, radius - 1);
    setSource(cr, withAlpha(pal::brass, 0.35));
    cairo_stroke(cr);
  }
  cairo_restore(cr);
}

// A list row: flat while idle, a brass selection bar while chosen.
void listRow(cairo_t* cr, double x, double y, double w, double h, int state) {
  cairo_save(cr);
  // Only kPressed and kDisabled have a look of their own here; kOver comes out the same as
  // kNormal.
  if (state == kPressed) {
    cairo_pattern_t* g = cairo_pattern_create_linear(x, 0, x + w, 0);
    cairo_pattern_add_color_stop_rgba(g, 0, 0.79, 0.64, 0.36, 0.55);
    cairo_pattern_add_color_stop_rgba(g, 1, 0.79, 0.64, 0.36, 0.15);
    cairo_rectangle(cr, x, y, w, h);
    cairo_set_source(cr, g);
    cairo_fill(cr);
    cairo_pattern_destroy(g);
    cairo_rectangle(cr, x, y, 2, h);
    setSource(cr, pal::brassLight);
    cairo_fill(cr);
  } else {
    cairo_rectangle(cr, x, y, w, h);
    setSource(cr, state == kDisabled ? hex(0x15120F) : hex(0x1A1613));
    cairo_fill(cr);
    // A separator on the row's last pixel line, 4 px short at each end, keeps stacked rows apart.
    cairo_rectangle(cr, x + 4, y + h - 1, w - 8, 1);
    setSource(cr, hex(0x2C241D));
    cairo_fill(cr);
    if (state == kDisabled) {
      // Locked: fine diagonal hatching and a padlock at both ends, so the
      // row reads as closed at a glance.
      cairo_save(cr);
      // The clip stops 1 px above the bottom so the hatching does not run over the separator.
      cairo_rectangle(cr, x, y, w, h - 1);
      cairo_clip(cr);
      // Each line climbs h to the right over a height of h, so the first must start h left of the
      // row or the upper left corner would stay bare. For the 154 x 11 row at x 204, hx runs from
      // 193 in steps of 4.
      for (double hx = x - h; hx < x + w; hx += 4) {
        cairo_move_to(cr, hx, y + h);
        cairo_line_to(cr, hx + h, y);
      }
      setSource(cr, hex(0x3A3027, 0.7));
      cairo_set_line_width(cr, 1);
      cairo_stroke(cr);
      // Dropping the clip here also brings back the earlier line width and colour, so the padlocks
      // set their own.
      cairo_restore(cr);
      // The lock body is 7 wide, so starting at x + w - 11 leaves the same 4 px margin on the
      // right as on the left.
      for (double lx : {x + 4.0, x + w - 11.0}) {
        // Cairo's y axis points down, so the arc from pi to 2 pi is the upper half of the circle:
        // the shackle, standing on the body's top edge at y + 4.5.
        cairo_arc(cr, lx + 3.5, y + 4.5, 2.2, M_PI, 2 * M_PI);
        setSource(cr, hex(0xA8864E));
        cairo_set_line_width(cr, 1.2);
        cairo_stroke(cr);
        cairo_rectangle(cr, lx, y + 4.5, 7, 5);
        setSource(cr, hex(0xC9A45C));
        cairo_fill(cr);
        cairo_rectangle(cr, lx + 3, y + 6, 1, 2);
        setSource(cr, hex(0x1A1511));
        cairo_fill(cr);
      }
    }
  }
  cairo_restore(cr);
}

// Draws one upward triangle and turns it to the wanted direction. The tip lies s from the centre
// and the base 0.6 s behind it, so (cx, cy) is the turning point and not the middle of the height.
void arrowGlyph(cairo_t* cr, double cx, double cy, double s, int dir, Color c) {
  // dir: 0 up, 1 down, 2 left, 3 right
  cairo_save(cr);
  cairo_translate(cr, cx, cy);
  // With y pointing down, a positive angle turns clockwise, so + pi/2 takes the upward tip to the
  // right. A dir other than 0, 1 or 2 also ends up pointing right.
  cairo_rotate(cr, dir == 0 ? 0 : dir == 1 ? M_PI : dir == 2 ? -M_PI / 2 : M_PI / 2);
  cairo_move_to(cr, 0, -s);
  cairo_line_to(cr, s, s * 0.6);
  cairo_line_to(cr, -s, s * 0.6);
  cairo_close_path(cr);
  setSource(cr, c);
  cairo_fill(cr);
  cairo_restore(cr);
}

// Pressed shares the normal colour; callers show the press by moving the glyph down 1 px instead.
Color glyphColour(int state) {
  return state == kDisabled ? pal::textDisabled : state == kOver ? pal::textOver : pal::textNormal;
}

// Lays out the button sheet at fixed pixel positions. Cells touch without gaps, so changing one
// size means moving its neighbours. Nothing is drawn between y 132 and 176 or below 396.
void drawButtons(Output& out) {
  Canvas c(640, 400);
  cairo_t* cr = c.cr();
  // Normal cells double as the hover look; pressed cells double as disabled.
  auto pair = [&](double x0, double x1, double y, double w, double h) {
    buttonFace(cr, x0, y, w, h, kNormal);
    buttonFace(cr, x1, y, w, h, kPressed);
  };
  // In each call x1 equals w, which puts the pressed cell directly to the right of the normal one.
  pair(0, 102, 0, 102, 22);
  pair(0, 102, 22, 102, 22);
  // The list rows are half the height of a button and stack as normal, pressed, disabled from y 0
  // to 33, right of the two 102 px columns.
  listRow(cr, 204, 0, 154, 11, kNormal);
  listRow(cr, 204, 11, 154, 11, kPressed);
  listRow(cr, 204, 22, 154, 11, kDisabled);
  pair(0, 140, 44, 140, 22);
  pair(0, 140, 66, 140, 22);
  pair(0, 154, 88, 154, 22);
  pair(0, 154, 110, 154, 22);
  pair(0, 206, 176, 206, 22);
  pair(0, 206, 198, 206, 22);
  // Two 438 px cells would not fit side by side in 640, so from here down the pressed cell sits
  // under its normal one: 220 and 242, then 264 and 286.
  for (double y : {220.0, 264.0}) {
    buttonFace(cr, 0, y, 438, 22, kNormal);
    buttonFace(cr, 0, y + 22, 438, 22, kPressed);
  }
  for (double y : {308.0, 352.0}) {
    buttonFace(cr, 0, y, 145, 22, kNormal);
    buttonFace(cr, 0, y + 22, 145, 22, kPressed);
  }
  out.png("gfx/menu_items/buttons.png", c, PngMode::Alpha);
}

void drawScrollbar(Output& out) {
  Canvas c(320, 200);
  cairo_t* cr = c.cr();
  // Column order on the sheet, left to right. It differs from the enum order, so the loop has to
  // go through this table and not use i as the state.
  const int states[4] = {kDisabled, kNormal, kOver, kPressed};
  for (int i = 0; i < 4; ++i) {
    for (int dir = 0; dir < 2; ++dir) {
      // The up arrows fill y 0 to 45 and the down arrows 69 to 114; the thumb cells go in the gap
      // between them, from 46 to 69.
      double y = dir == 0 ? 0 : 69;
      buttonFace(cr, 25 * i, y, 25, 45, states[i], 4);
      double off = states[i] == kPressed ? 1 : 0;
      arrowGlyph(cr, 25 * i + 12.5, y + 22.5 + off, 5.5, dir, glyphColour(states[i]));
      // A second, fainter chevron: reads as "scroll".
      arrowGlyph(cr, 25 * i + 12.5, y + (dir == 0 ? 13.5 : 31.5) + off, 3.5, dir,
                 withAlpha(glyphColour(states[i]), 0.5));
    }
  }
  for (int k = 0; k < 2; ++k) {
    buttonFace(cr, 25 * k, 46, 25, 23, k == 0 ? kNormal : kPressed, 4);
    setSource(cr, k == 0 ? pal::brass : pal::brassLight);
    // Three grip lines at y 54, 57 and 60. Adding k moves them down 1 px on the pressed thumb, as
    // with the arrows.
    for (int l = 0; l < 3; ++l) cairo_rectangle(cr, 25 * k + 7, 46 + 8 + 3 * l + k, 11, 1);
    cairo_fill(cr);
  }
  // Rotor: a brass wheel turning in eight steps.
  for (int f = 0; f < 8; ++f) {
    double cx = 23 * f + 11.5, cy = 114 + 11.5;
    cairo_arc(cr, cx, cy, 8.5, 0, 2 * M_PI);
    setSource(cr, hex(0x1E1A17));
    cairo_fill_preserve(cr);
    setSource(cr, pal::brassDark);
    cairo_set_line_width(cr, 1);
    cairo_stroke(cr);
    for (int k = 0; k < 3; ++k) {
      // Each frame turns by 15 degrees, so eight frames make 120, exactly the spacing of the three
      // arcs. Frame 7 therefore runs on into frame 0 without a jump; another frame count needs
      // another step.
      double a = f * M_PI / 12 + k * 2 * M_PI / 3;
      cairo_arc(cr, cx, cy, 6, a, a + 1.3);
      setSource(cr, pal::brassLight);
      cairo_set_line_width(cr, 2);
      cairo_stroke(cr);
    }
    cairo_arc(cr, cx, cy, 1.8, 0, 2 * M_PI);
    setSource(cr, pal::brassLight);
    cairo_fill(cr);
  }
  out.png("gfx/menu_items/scrollbar.png", c, PngMode::Alpha);
}

void drawOnOff(Output& out) {
  Canvas c(158, 96);
  cairo_t* cr = c.cr();
  for (int kind = 0; kind < 2; ++kind)
    for (int on = 1; on >= 0; --on) {
      // Cells are 79 x 24, with the on face in the left column and the off face in the right. The
      // first row carries ON and OFF, the second YES and NO.
      double x = on ? 0 : 79, y = 24 * kind;
      // A track with a knob and its word.
      roundedRect(cr, x + 4.5, y + 3.5, 70, 17, 8.5);
      setSource(cr, on ? hex(0x2F4A35) : hex(0x2A2420));
      cairo_fill_preserve(cr);
      setSource(cr, on ? pal::green : hex(0x6E5A44));
      cairo_set_line_width(cr, 1);
      cairo_stroke(cr);
      // The knob sits right for on and left for off, and the word below is centred at x + 33 or x
      // + 46 to use the free part of the track.
      double kx = on ? x + 65 : x + 14;
      cairo_arc(cr, kx, y + 12, 6.5, 0, 2 * M_PI);
      // The inner circle is shifted 2 px up and left of the knob's centre, which places the
      // highlight there and makes the disc look round.
      cairo_pattern_t* g = cairo_pattern_create_radial(kx - 2, y + 10, 1, kx, y + 12, 7);
      cairo_pattern_add_color_stop_rgb(g, 0, 1, 0.95, 0.8);
      cairo_pattern_add_color_stop_rgb(g, 1, 0.72, 0.57, 0.3);
      cairo_set_source(cr, g);
      cairo_fill(cr);
      cairo_pattern_destroy(g);
      setFont(cr, Font::SansBold, 10, true);
      const char* word = kind == 0 ? (on ? "ON" : "OFF") : (on ? "YES" : "NO");
      textCentered(cr, on ? x + 33 : x + 46, y + 12, word, on ? hex(0xCFF5DA) : hex(0xA89A86));
    }
  // Previous and next face: normal, hover, pressed.
  for (int dir = 0; dir < 2; ++dir)
    for (int s = 0; s < 3; ++s) {
      // These faces start at y 48, below the two switch rows. Each 40 x 22 button sits 1 px inside
      // its 42 x 24 cell.
      double x = 42 * s, y = 48 + 24 * dir;
      int state = s == 0 ? kNormal : s == 1 ? kOver : kPressed;
      buttonFace(cr, x + 1, y + 1, 40, 22, state);
      // Maps dir 0 and 1 to arrowGlyph's 2 (left) and 3 (right).
      arrowGlyph(cr, x + 21, y + 12 + (state == kPressed ? 1 : 0), 5, dir == 0 ? 2 : 3, glyphColour(state));
    }
  out.png("gfx/menu_items/onoff.png", c, PngMode::Alpha);
}

void drawChatButtons(Output& out) {
  Canvas c(388, 44);
  cairo_t* cr = c.cr();
  // Indexed by state, not by position: from left to right the sheet reads hover, normal, pressed,
  // disabled. The last cell ends at 363 + 25 = 388, the canvas width, and the area left of 288
  // stays undrawn.
  const int xs[4] = {313, 288, 338, 363};  // normal, hover, pressed, disabled
  for (int s = 0; s < 4; ++s)
    for (int dir = 0; dir < 2; ++dir) {
      buttonFace(cr, xs[s], 22 * dir, 25, 22, s);
      arrowGlyph(cr, xs[s] + 12.5, 22 * dir + 11 + (s == kPressed ? 1 : 0), 5, dir, glyphColour(s));
    }
  out.png("gfx/chat/chatbutt.png", c, PngMode::Alpha);
}

// The pointer: tip at (tx, ty).
void pointer(cairo_t* cr, double tx, double ty, double scale, Color fill, Color edge) {
  cairo_save(cr);
  cairo_translate(cr, tx, ty);
  cairo_scale(cr, scale, scale);
  // The tip is the origin of the outline, so scaling never moves it away from (tx, ty).
  cairo_move_to(cr, 0, 0);
  cairo_line_to(cr, 0, 17);
  cairo_line_to(cr, 4, 13.2);
  cairo_line_to(cr, 7, 20);
  cairo_line_to(cr, 10, 18.6);
  cairo_line_to(cr, 7.2, 12);
  cairo_line_to(cr, 12.2, 12);
  cairo_close_path(cr);
  cairo_set_line_join(cr, CAIRO_LINE_JOIN_ROUND);
  setSource(cr, edge);
  // Dividing by the scale keeps the edge 2.2 px wide at any size. The fill painted afterwards
  // covers its inner half, leaving about 1.1 px visible outside the shape.
  cairo_set_line_width(cr, 2.2 / scale);
  cairo_stroke_preserve(cr);
  cairo_pattern_t* g = cairo_pattern_create_linear(0, 0, 10, 18);
  cairo_pattern_add_color_stop_rgb(g, 0, lighter(fill, 0.35).r, lighter(fill, 0.35).g, lighter(fill, 0.35).b);
  cairo_pattern_add_color_stop_rgb(g, 1, fill.r, fill.g, fill.b);
  cairo_set_source(cr, g);
  cairo_fill(cr);
  cairo_pattern_destroy(g);
  cairo_restore(cr);
}

void drawCursorSheet(Output& out) {
  Canvas c(184, 138);
  cairo_t* cr = c.cr();
  // Types 6 to 11 at (29k, 24); hot spot (14, 3).
  for (int k = 0; k < 6; ++k) {
    cairo_save(cr);
    cairo_translate(cr, 29 * k, 24);
    // From here coordinates are local to the cell. The clip is needed: the pressed ring, radius
    // 4.5 around y 3, reaches above the cell's top and would spill into the area above.
    cairo_rectangle(cr, 0, 0, 29, 30);
    cairo_clip(cr);
    // Cell 5 is both pressed and inactive, and cell 4 has the pale blue fill. Cells 0 and 3 match
    // none of these cases and look alike.
    bool pressed = k == 1 || k == 5;
    bool inactive = k == 2 || k == 5;
    Color fill = inactive ? hex(0x8C8478) : k == 4 ? hex(0xB8D8EE) : pal::brassLight;
    if (pressed) {
      cairo_arc(cr, 14, 3, 4.5, 0, 2 * M_PI);
      setSource(cr, withAlpha(inactive ? hex(0x8C8478) : pal::brassLight, 0.8));
      cairo_set_line_width(cr, 1.4);
      cairo_stroke(cr);
    }
    pointer(cr, 14, 3, pressed ? 0.9 : 1.0, fill, hex(0x16120F));
    // Inactive cells get a badge at the lower right: a ring with a slash. The slash is stroked
    // with the red and the 1.4 width still set from the ring.
    if (inactive) {
      cairo_arc(cr, 23, 23, 4, 0, 2 * M_PI);
      setSource(cr, hex(0x16120F));
      cairo_fill_preserve(cr);
      setSource(cr, pal::red);
      cairo_set_line_width(cr, 1.4);
      cairo_stroke(cr);
      cairo_move_to(cr, 20.5, 25.5);
      cairo_line_to(cr, 25.5, 20.5);
      cairo_stroke(cr);
    }
    cairo_restore(cr);
  }
  out.png("gfx/cursors/Cursor.png", c, PngMode::Keyed);
}

void addCursorFlics(Output& out, Jobs& jobs) {
  // The drawing happens when the job is called, not here. The job keeps a reference to out, so out
  // must outlive the job list.
  jobs.push_back([&out] {
    struct Spec {
      const char* file;
      int stone;  // 0 O, 1 X, -1 none
      bool pressed;
    };
    const Spec specs[6] = {{"gfx/cursors/Cur1ao.flc", 0, false}, {"gfx/cursors/Cur1ax.flc", 1, false},
                           {"gfx/cursors/Cur1bo.flc", 0, true},  {"gfx/cursors/Cur1bx.flc", 1, true},
                           {"gfx/cursors/Cur1c.flc", -1, false}, {"gfx/cursors/Cur1d.flc", -1, true}};
    for (const Spec& s : specs) {
      out.flic(s.file, 24, 24, 8, true, [&](Canvas& c, int i) {
        cairo_t* cr = c.cr();
        // Runs between 0 and 1 as one full sine over the 8 frames, starting at 0.5, so the loop
        // closes smoothly. The 8.0 must match the frame count passed to flic.
        double pulse = 0.5 + 0.5 * std::sin(2 * M_PI * i / 8.0);
        // A pressed stone keeps a fixed, smaller radius, while a free one breathes between 8.6 and
        // 9.1. In both cases the ring around it still pulses.
        double r = s.pressed ? 7.6 : 8.6 + 0.5 * pulse;
        if (s.stone >= 0) {
          drawStone(cr, 13.5, 13.5, r, s.stone == 1, 1.0, !s.pressed);
          cairo_arc(cr, 13.5, 13.5, r + 1.2, 0, 2 * M_PI);
          setSource(cr, withAlpha(pal::brassLight, 0.35 + 0.5 * pulse));
          cairo_set_line_width(cr, 1.2);
          cairo_stroke(cr);
        } else {
          // Without a stone the cursor is a red cross in a circle. The circle keeps its size
          // through the loop and only its opacity pulses, from 0.7 to 1.
          cairo_arc(cr, 13.5, 13.5, s.pressed ? 7 : 8, 0, 2 * M_PI);
          setSource(cr, hex(0x16120F, 0.9));
          cairo_fill_preserve(cr);
          setSource(cr, withAlpha(pal::red, 0.7 + 0.3 * pulse));
          cairo_set_line_width(cr, 2);
          cairo_stroke(cr);
          cairo_move_to(cr, 9, 9);
          cairo_line_to(cr, 18, 18);
          cairo_move_to(cr, 18, 9);
          cairo_line_to(cr, 9, 18);
          cairo_stroke(cr);
        }
        // The tip of the pointer at the hot spot (0, 0).
        cairo_move_to(cr, 0.5, 0.5);
        cairo_line_to(cr, 8, 3.2);
        cairo_line_to(cr, 3.2, 8);
        cairo_close_path(cr);
        setSource(cr, hex(0x16120F));
        cairo_set_line_width(cr, 1.5);
        cairo_stroke_preserve(cr);
        setSource(cr, pal::brassLight);
        cairo_fill(cr);
      });
    }
    // Board not playable: an hourglass of two stones that turns.
    for (int pressed = 0; pressed < 2; ++pressed)
      out.flic(pressed ? "gfx/cursors/Cur03b.flc" : "gfx/cursors/Cur03a.flc", 23, 21, 12, true,
               [&](Canvas& c, int i) {
                 cairo_t* cr = c.cr();
                 // Moving the origin to the middle first makes the rotation turn about the centre
                 // of the frame. Each frame adds 30 degrees; after six the two stones have changed
                 // places, so the loop needs all twelve.
                 cairo_translate(cr, 11.5, 10.5);
                 cairo_rotate(cr, 2 * M_PI * i / 12.0);
                 double r = pressed ? 4.2 : 4.8;
                 setSource(cr, withAlpha(pal::brass, 0.9));
                 cairo_set_line_width(cr, 1.2);
                 cairo_move_to(cr, -5, -9.5);
                 cairo_line_to(cr, 5, -9.5);
                 cairo_move_to(cr, -5, 9.5);
                 cairo_line_to(cr, 5, 9.5);
                 cairo_stroke(cr);
                 // With centres r above and below the origin, the two stones touch exactly at the
                 // turning point, whichever radius is used.
                 drawStone(cr, 0, -r, r, true, 1.0, false);
                 drawStone(cr, 0, r, r, false, 1.0, false);
               });
    // Advice: a pointing hand with a twinkling star.
    out.flic("gfx/cursors/CurAdvice.flc", 26, 32, 10, true, [&](Canvas& c, int i) {
      cairo_t* cr = c.cr();
      double tw = 0.5 + 0.5 * std::sin(2 * M_PI * i / 10.0);
      cairo_save(cr);
      // Hand coordinates are relative to (13, 16). The finger is centred on x -1.2 with its top at
      // -1.5, which is (11.8, 14.5) in the frame; the rays below use that same 11.8.
      cairo_translate(cr, 13, 16);
      // An index finger pointing up at the hot spot; the fist below with its
      // thumb on the left and the folded fingers on the right.
      roundedRect(cr, -6.5, 5, 13, 10, 3.5);
      roundedRect(cr, -3.2, -1.5, 4, 9, 2);
      cairo_save(cr);
      cairo_translate(cr, -7, 9);
      // The scale turns a unit circle into the oval thumb. It is undone before stroking, because
      // the path keeps its shape but the line width would otherwise be stretched. The new sub-path
      // prevents a line joining the thumb to the previous shape.
      cairo_scale(cr, 2.6, 3.6);
      cairo_new_sub_path(cr);
      cairo_arc(cr, 0, 0, 1, 0, 2 * M_PI);
      cairo_restore(cr);
      setSource(cr, hex(0x16120F));
      cairo_set_line_width(cr, 2.2);
      // Fist, finger and thumb are outlined together and filled afterwards, so the fill hides the
      // outlines where the shapes overlap and one hand remains.
      cairo_stroke_preserve(cr);
      setSource(cr, hex(0xF1CBA8));
      cairo_fill(cr);
      setSource(cr, hex(0xA8724E));
      cairo_set_line_width(cr, 0.9);
      for (int k = 0; k < 2; ++k) {
        cairo_move_to(cr, 1.5 + 2.4 * k, 5.5);
        cairo_line_to(cr, 1.5 + 2.4 * k, 8.5);
      }
      cairo_stroke(cr);
      cairo_restore(cr);
      // Rays above the fingertip.
      for (int k = 0; k < 5; ++k) {
        // Five angles from 1.15 pi to 1.85 pi, even on both sides of 1.5 pi, which is straight up.
        // The rays start 4 px out and their ends move between 6.5 and 8 px with the twinkle.
        double a = M_PI * (1.15 + 0.175 * k);
        cairo_move_to(cr, 11.8 + 4 * std::cos(a), 13 + 4 * std::sin(a));
        cairo_line_to(cr, 11.8 + (6.5 + 1.5 * tw) * std::cos(a), 13 + (6.5 + 1.5 * tw) * std::sin(a));
      }
      setSource(cr, mix(pal::green, hex(0xCFF5DA), tw));
      cairo_set_line_width(cr, 1.8);
      cairo_set_line_cap(cr, CAIRO_LINE_CAP_ROUND);
      cairo_stroke(cr);
      drawStar(cr, 21, 6, 3 + 2 * tw, 4, hex(0xFFE7A8));
    });
  });
}

void drawStatusLabels(Output& out) {
  Canvas c(412, 270);
  cairo_t* cr = c.cr();
  // Labels and tints are parallel arrays indexed by row, so a new order must be applied to both.
  // The tests on r below also rely on it: row 0 gets the star and row 3 the weaker stone.
  const char* labels[6] = {"WINNER",   "COMPUTER", "PERSON AT THIS TABLE",
                           "DEFEATED", "DRAW",     "NETWORK OPPONENT"};
  const Color tints[6] = {hex(0xFFD54A), hex(0x8FC7E8), pal::brassLight,
                          hex(0xC0A6A0), hex(0xBFB3A0), hex(0x9FE0C0)};
  for (int side = 0; side < 2; ++side)
    for (int r = 0; r < 6; ++r) {
      double x = 206 * side, y = 45 * r;
      cairo_save(cr);
      cairo_rectangle(cr, x, y, 206, 45);
      cairo_clip(cr);
      roundedRect(cr, x + 0.5, y + 0.5, 205, 44, 4);
      cairo_pattern_t* g = cairo_pattern_create_linear(0, y, 0, y + 45);
      Color t = tints[r];
      // A dark base with a little of the row's tint: a full red channel gives 0.16 + 0.12 = 0.28
      // at the top. The lower end is the same for all rows.
      cairo_pattern_add_color_stop_rgb(g, 0, 0.16 + t.r * 0.12, 0.13 + t.g * 0.1, 0.11 + t.b * 0.08);
      cairo_pattern_add_color_stop_rgb(g, 1, 0.09, 0.08, 0.07);
      cairo_set_source(cr, g);
      cairo_fill_preserve(cr);
      cairo_pattern_destroy(g);
      setSource(cr, withAlpha(t, 0.8));
      cairo_set_line_width(cr, 1);
      cairo_stroke(cr);
      drawStone(cr, x + 23, y + 22.5, 12, side == 0, r == 3 ? 0.55 : 1.0);
      if (r == 0) drawStar(cr, x + 33, y + 11, 5, 5, hex(0xFFD54A));
      // Labels over 12 characters, here the 20 and 16 character ones, take the smaller size to fit
      // the 206 px cell. The clip cuts off whatever would still run over.
      setFont(cr, Font::SansBold, std::string(labels[r]).size() > 12 ? 11.5 : 15, true);
      textShadowed(cr, x + 44, y + 27, labels[r], t);
      cairo_restore(cr);
    }
  out.png("gfx/menus/extmenustatus_labels.png", c, PngMode::Alpha);
}

void addStrips(Output& out, Jobs& jobs) {
  for (int online = 0; online < 2; ++online)
    for (int server = 0; server < 2; ++server)
      for (int side = 0; side < 2; ++side) {
        // The eight combinations each get a file and a job; online 1, server 0, side 1 gives
        // onlineClientO.flc.
        std::string file = std::string("gfx/menu_items/") + (online ? "online" : "offline") +
                           (server ? "Server" : "Client") + (side == 0 ? "X" : "O") + ".flc";
        // The name and loop values are copied because the loop variables are gone once the job
        // runs later; only out is held by reference.
        jobs.push_back([&out, file, online, server, side] {
          out.flic(file, 156, 16, 10, false, [&](Canvas& c, int i) {
            cairo_t* cr = c.cr();
            verticalGradient(cr, 0, 0, 156, 16, hex(0x2A221C), hex(0x16120F));
            cairo_rectangle(cr, 0.5, 0.5, 155, 15);
            setSource(cr, hex(0x5A4630));
            cairo_set_line_width(cr, 1);
            cairo_stroke(cr);
            // Connected strips pulse softly between about 0.2 and 1. Offline ones switch hard,
            // five frames bright and five at 0.35. The value drives both the halo's opacity and
            // the lamp's colour.
            double blink = online ? 0.6 + 0.4 * std::sin(2 * M_PI * i / 10.0) : (i < 5 ? 1.0 : 0.35);
            Color led = online ? pal::green : pal::red;
            cairo_arc(cr, 10, 8, 4.2, 0, 2 * M_PI);
            setSource(cr, withAlpha(led, 0.25 * blink));
            cairo_fill(cr);
            cairo_arc(cr, 10, 8, 2.8, 0, 2 * M_PI);
            setSource(cr, mix(darker(led, 0.6), led, blink));
            cairo_fill(cr);
            drawStone(cr, 146, 8, 5, side == 0, 1.0, false);
            setFont(cr, Font::SansBold, 8.5, true);
            std::string s = std::string(server ? "SERVER " : "CLIENT ") + (online ? "CONNECTED" : "OFFLINE");
            text(cr, 20, 11, s, online ? hex(0xCFF5DA) : hex(0xE8B0A8));
          });
        });
      }
}

// A 206 x 22 button that a brass shimmer crosses.
// label: lettering of a button whose item carries no text of its own.
void shimmerButton(Output& out, const std::string& file, Color tint, const char* label = nullptr) {
  // Used for the flic length and for the sweep position, so the band makes one full crossing
  // whatever the number.
  const int frames = 24;
  out.flic(file, 206, 22, frames, false, [&](Canvas& c, int i) {
    cairo_t* cr = c.cr();
    // Fills the whole frame first, since the rounded face leaves the corners uncovered.
    setSource(cr, hex(0x14110F));
    cairo_paint(cr);
    buttonFace(cr, 0, 0, 206, 22, kNormal);
    if (label) {
      setFont(cr, Font::SansBold, 11, true);
      textCenteredShadowed(cr, 103, 11, label, pal::brassLight);
    }
    // The centre of the slanted band goes from -40 in frame 0 to about 238 in frame 23. At both
    // ends the band lies wholly outside the button, so the loop restarts without a visible jump.
    double p = -40 + 290.0 * i / frames;
    cairo_save(cr);
    // Keeps the shimmer inside the border, which holds its colour while the band passes.
    roundedRect(cr, 1, 1, 204, 20, 3);
    cairo_clip(cr);
    cairo_pattern_t* g = cairo_pattern_create_linear(p - 20, 0, p + 20, 22);
    cairo_pattern_add_color_stop_rgba(g, 0, tint.r, tint.g, tint.b, 0);
    cairo_pattern_add_color_stop_rgba(g, 0.5, tint.r, tint.g, tint.b, 0.28);
    cairo_pattern_add_color_stop_rgba(g, 1, tint.r, tint.g, tint.b, 0);
    cairo_set_source(cr, g);
    cairo_paint(cr);
    cairo_pattern_destroy(g);
    cairo_restore(cr);
  });
}

void drawLogo(Output& out) {
  const int frames = 18;
  out.flic("gfx/others/vorlogo.flc", 102, 45, frames, false, [&](Canvas& c, int i) {
    cairo_t* cr = c.cr();
    drawWalnut(cr, 0, 0, 102, 45);
    cairo_rectangle(cr, 0.5, 0.5, 101, 44);
    setSource(cr, pal::brass);
    cairo_set_line_width(cr, 1);
    cairo_stroke(cr);
    // Frame 0 is the still the menu shows: the finished logo. From frame 1
    // five stones drop into a row, then the name glints.
    const bool still = i == 0;
    for (int k = 0; k < 5; ++k) {
      // Stone k starts after frame 2k and takes four frames, so the last one (k 4) lands in frame
      // 12. For k 1 in frame 5, t is (5 - 2) / 4 = 0.75.
      double t = still ? 1.0 : std::min(1.0, std::max(0.0, (i - 2.0 * k) / 4.0));
      if (t <= 0) continue;
      // Falls from y 16 to 34, quickly at first and then slowing: t 0.25 gives about 23.9 and t
      // 0.75 about 32.9.
      double y = 34 - 18 * (1 - t) * (1 - t);
      drawStone(cr, 19 + 16 * k, y, 5.5, k % 2 == 0, std::min(1.0, t * 1.5));
    }
    setFont(cr, Font::SerifBold, 15, false);
    // The name fades in from frame 9 and is complete at frame 13, overlapping the last stone's
    // fall.
    double a = still ? 1.0 : std::min(1.0, std::max(0.0, (i - 8) / 5.0));
    if (a > 0) {
      textCenteredShadowed(cr, 51, 15, "VORLANE", withAlpha(pal::brassLight, a));
      if (!still && i >= 12) {
        // A 10 px window moves 16 px per frame, from x 10 in frame 12 to 90 in frame 17. The same
        // text is drawn again in white through it at the same place, so only the letters light up.
        double gx = 10 + (i - 12) * 16.0;
        cairo_save(cr);
        cairo_rectangle(cr, gx - 5, 2, 10, 24);
        cairo_clip(cr);
        textCentered(cr, 51, 15, "VORLANE", hex(0xFFFFFF, 0.7));
        cairo_restore(cr);
      }
    }
  });
}

}  // namespace

// Queues eleven jobs: one for the six sheets, one for the cursor animations, eight for the strips
// and one for the shimmer buttons and logo. No job reads what another made, and each writes its
// own files.
void addWidgetJobs(Output& out, Jobs& jobs) {
  jobs.push_back([&out] {
    drawButtons(out);
    drawScrollbar(out);
    drawOnOff(out);
    drawChatButtons(out);
    drawCursorSheet(out);
    drawStatusLabels(out);
  });
  addCursorFlics(out, jobs);
  addStrips(out, jobs);
  jobs.push_back([&out] {
    // The player picker's home-page button.
    shimmerButton(out, "gfx/menu_items/butt01.flc", hex(0xFFE7A8), "VORLANE HOME PAGE");
    // No label is given, so this button's face stays empty under the shimmer.
    shimmerButton(out, "gfx/menu_items/butt02.flc", hex(0x9FD8F0));
    drawLogo(out);
  });
}

}  // namespace art
