// Faces (154 x 157): portraits of the shipped players, people and machines,
// with their normal, win, lose and mouse-over animations, and the pictograms
// that stand in for a face.
#include <algorithm>
#include <cctype>
#include <cmath>
#include <cstdio>
#include <map>
#include <set>

#include "Drawing.h"
#include "Modules.h"

namespace art {
namespace {

// The drawing code below uses fixed coordinates made for this size, with x = 77 as the middle, so
// changing these numbers alone does not rescale a face.
const int kW = 154, kH = 157;

// Chooses the pose in poseOf and, in drawFace, the number of frames.
enum class Mood { Normal, Win, Lose, Over };

// What stays the same through an animation and across the moods of one face; what moves from frame
// to frame is in Pose. The machine flag decides which half of the fields is read.
struct Look {
  bool machine = false;
  // person
  Color skin, hair, clothes, backdrop;
  int hairStyle = 0;  // 0 short, 1 long, 2 bun, 3 curly, 4 bald with beard, 5 bob
  bool glasses = false;
  // machine
  Color metal;
  int lamps = 0;      // lit antenna lamps of 10; 0 for a single lamp
  int chestLeds = 0;  // lit lights on the chest plate (the basic engine's level)
  // Picks the colour of the lights on the screen in machine(): 1 teal, 2 pale blue, other values
  // orange. The form of the eyes comes from the pose instead.
  int eyeShape = 0;
};

// Per-frame pose of a face.
struct Pose {
  double blink = 0;  // 0 open, 1 closed
  double smile = 0;  // -1 frown .. 1 broad smile
  double mouthOpen = 0;
  double brows = 0;     // raise (+) or sad (-)
  double lookX = 0;     // pupils, -1 .. 1
  double headY = 0;     // nod / bounce offset
  double breath = 0;    // shoulders offset
  double grey = 0;      // desaturation towards grey
  double sparkle = -1;  // phase of the sparkles, or -1
  double sweat = -1;    // phase of the sweat drop, or -1
  double glow = 0.5;    // machine lamps
};

// Mixes a colour with the grey of its own brightness, in which green weighs most and blue least.
// Pure red has brightness 0.3, while white and greys keep their shade. Alpha is the same on both
// sides of the mix, so it is not disturbed.
Color greyed(Color c, double g) {
  double l = 0.3 * c.r + 0.59 * c.g + 0.11 * c.b;
  return mix(c, {l, l, l, c.a}, g);
}

// Covers the whole canvas, so it must be drawn before anything else. The outer radius of 112 just
// takes in the corners, the farthest being about 110 from (77, 78).
void backdrop(cairo_t* cr, Color base, double grey) {
  Color b = greyed(base, grey);
  cairo_pattern_t* g = cairo_pattern_create_radial(77, 62, 8, 77, 78, 112);
  Color in = lighter(b, 0.18), out = darker(b, 0.72);
  cairo_pattern_add_color_stop_rgb(g, 0, in.r, in.g, in.b);
  cairo_pattern_add_color_stop_rgb(g, 1, out.r, out.g, out.b);
  cairo_set_source(cr, g);
  cairo_paint(cr);
  cairo_pattern_destroy(g);
}

void frame(cairo_t* cr) {
  cairo_rectangle(cr, 0.5, 0.5, kW - 1, kH - 1);
  setSource(cr, pal::brass);
  cairo_set_line_width(cr, 1);
  cairo_stroke(cr);
  cairo_rectangle(cr, 1.5, 1.5, kW - 3, kH - 3);
  setSource(cr, hex(0x000000, 0.5));
  cairo_stroke(cr);
}

// Adds the outline to the path and paints nothing; the caller fills, strokes or clips. The scale
// is undone before returning, so a later stroke keeps an even width.
void ellipse(cairo_t* cr, double cx, double cy, double rx, double ry) {
  cairo_save(cr);
  cairo_translate(cr, cx, cy);
  cairo_scale(cr, rx, ry);
  cairo_arc(cr, 0, 0, 1, 0, 2 * M_PI);
  cairo_restore(cr);
}

// Fills and uses up the current path, light at the first point and dark at the second. It installs
// its own gradient, replacing whatever source was set before.
void fillShaded(cairo_t* cr, Color c, double x0, double y0, double x1, double y1) {
  cairo_pattern_t* g = cairo_pattern_create_linear(x0, y0, x1, y1);
  Color a = lighter(c, 0.12), b = darker(c, 0.22);
  cairo_pattern_add_color_stop_rgb(g, 0, a.r, a.g, a.b);
  cairo_pattern_add_color_stop_rgb(g, 1, b.r, b.g, b.b);
  cairo_set_source(cr, g);
  cairo_fill(cr);
  cairo_pattern_destroy(g);
}

void sparkles(cairo_t* cr, double phase) {
  const double pts[5][2] = {{28, 30}, {126, 26}, {134, 78}, {20, 86}, {118, 118}};
  for (int i = 0; i < 5; ++i) {
    // The five stars run the same cycle a fifth apart, and fmod wraps them back to the start. At
    // phase 0.5 the first star is at its full radius of 7 while the fourth is at 0.1 of its cycle,
    // with a radius of about 2.2.
    double ph = std::fmod(phase + i * 0.2, 1.0);
    double r = 7 * std::sin(ph * M_PI);
    if (r > 0.5) drawStar(cr, pts[i][0], pts[i][1], r, 4, hex(0xFFE7A8, 0.95));
  }
}

void sweatDrop(cairo_t* cr, double x, double y, double phase) {
  // Over one cycle the drop falls 14 pixels and its opacity goes from 0.9 down towards 0.45.
  double dy = 14 * phase;
  cairo_move_to(cr, x, y + dy - 6);
  cairo_curve_to(cr, x + 5, y + dy + 1, x + 4, y + dy + 6, x, y + dy + 6);
  cairo_curve_to(cr, x - 4, y + dy + 6, x - 5, y + dy + 1, x, y + dy - 6);
  setSource(cr, hex(0xBFE4FF, 0.9 * (1 - phase * 0.5)));
  // The path is kept here because the outline below strokes the same shape.
  cairo_fill_preserve(cr);
  setSource(cr, hex(0x3A78A8, 0.8));
  cairo_set_line_width(cr, 1);
  cairo_stroke(cr);
}

// Paints from back to front: shoulders, hair behind the head, neck, head, hair on top, features,
// then effects. Later parts hide the edges of earlier ones, so the order matters. headY moves the
// parts of the head together, while breath moves the shoulders.
void person(cairo_t* cr, const Look& L, const Pose& p) {
  auto G = [&](Color c) { return greyed(c, p.grey); };
  backdrop(cr, L.backdrop, p.grey);
  double hy = p.headY;
  // Shoulders and clothes.
  cairo_move_to(cr, 14, kH + 2);
  // The shoulders start and end two pixels below the canvas, so the closing edge is out of sight.
  cairo_curve_to(cr, 16, 128 + p.breath, 40, 116 + p.breath, 77, 116 + p.breath);
  cairo_curve_to(cr, 114, 116 + p.breath, 138, 128 + p.breath, 140, kH + 2);
  cairo_close_path(cr);
  setSource(cr, G(L.clothes));
  fillShaded(cr, G(L.clothes), 0, 116, 0, kH);
  // Collar.
  cairo_move_to(cr, 62, 117 + p.breath);
  cairo_line_to(cr, 77, 134 + p.breath);
  cairo_line_to(cr, 92, 117 + p.breath);
  setSource(cr, G(lighter(L.clothes, 0.35)));
  cairo_set_line_width(cr, 2.5);
  cairo_stroke(cr);
  // Long hair falls behind the head.
  if (L.hairStyle == 1 || L.hairStyle == 5) {
    // The long style ends at y = 124 and the bob at y = 102, before the head offset is added.
    double len = L.hairStyle == 1 ? 120 : 98;
    cairo_move_to(cr, 40, 60 + hy);
    cairo_curve_to(cr, 36, 90 + hy, 38, len + hy, 50, len + 4 + hy);
    cairo_line_to(cr, 104, len + 4 + hy);
    cairo_curve_to(cr, 116, len + hy, 118, 90 + hy, 114, 60 + hy);
    cairo_close_path(cr);
    setSource(cr, G(darker(L.hair, 0.15)));
    cairo_fill(cr);
  }
  // Neck.
  cairo_rectangle(cr, 66, 96 + hy, 22, 24 + (p.breath - hy));
  setSource(cr, G(darker(L.skin, 0.18)));
  cairo_fill(cr);
  // Ears and head.
  ellipse(cr, 46, 72 + hy, 5, 8);
  ellipse(cr, 108, 72 + hy, 5, 8);
  setSource(cr, G(darker(L.skin, 0.08)));
  cairo_fill(cr);
  ellipse(cr, 77, 68 + hy, 31, 37);
  setSource(cr, G(L.skin));
  fillShaded(cr, G(L.skin), 60, 40 + hy, 96, 104 + hy);
  // Hair on top.
  cairo_save(cr);
  setSource(cr, G(L.hair));
  switch (L.hairStyle) {
    case 4:  // bald with a beard
      // The beard uses the hair colour set above the switch. The small ellipse after it is a
      // highlight on the bare scalp, in lightened skin colour.
      cairo_move_to(cr, 50, 78 + hy);
      cairo_curve_to(cr, 52, 106 + hy, 102, 106 + hy, 104, 78 + hy);
      cairo_curve_to(cr, 96, 96 + hy, 58, 96 + hy, 50, 78 + hy);
      cairo_fill(cr);
      ellipse(cr, 77, 36 + hy, 22, 6);
      setSource(cr, G(lighter(L.skin, 0.25)));
      cairo_fill(cr);
      break;
    case 2:  // bun
      // The knot is filled by itself, then the fallthrough adds the ordinary cap of hair in front
      // of it.
      ellipse(cr, 77, 26 + hy, 13, 11);
      cairo_fill(cr);
      [[fallthrough]];
    // The cap serves all styles but the bald one. Style 3 swaps the curved hairline for a row of
    // circles.
    default: {
      cairo_move_to(cr, 45, 66 + hy);
      cairo_curve_to(cr, 42, 32 + hy, 66, 24 + hy, 80, 27 + hy);
      cairo_curve_to(cr, 100, 28 + hy, 113, 42 + hy, 109, 66 + hy);
      if (L.hairStyle == 3) {
        // Curls along the hairline.
        for (int k = 0; k < 7; ++k) {
          // The seven angles go from 1.05 pi to 1.95 pi. As y grows downwards, that is the upper
          // half of the head from left to right.
          double a = M_PI * (1.05 + k * 0.15);
          // Without a new sub-path cairo would join each circle to the one before with a straight
          // line.
          cairo_new_sub_path(cr);
          cairo_arc(cr, 77 + 33 * std::cos(a), 64 + hy + 35 * std::sin(a), 7, 0, 2 * M_PI);
        }
      } else {
        // These two curves lead back along the hairline to the starting point and leave the
        // forehead free.
        cairo_curve_to(cr, 100, 46 + hy, 84, 40 + hy, 62, 44 + hy);
        cairo_curve_to(cr, 54, 48 + hy, 48, 56 + hy, 45, 66 + hy);
      }
      cairo_close_path(cr);
      fillShaded(cr, G(L.hair), 50, 24 + hy, 100, 66 + hy);
      break;
    }
  }
  cairo_restore(cr);
  // Eyes.
  for (int s = -1; s <= 1; s += 2) {
    // s is -1 for the left eye and 1 for the right, so multiplying by it mirrors offsets about the
    // middle of the face.
    double ex = 77 + s * 12, ey = 70 + hy;
    double open = 1 - p.blink;
    // A half blink draws the eye at half height, 2.1 instead of 4.2. A full blink falls below the
    // limit and draws a curved lid line instead.
    if (open > 0.15) {
      ellipse(cr, ex, ey, 6, 4.2 * open);
      setSource(cr, G(hex(0xFFFFFF)));
      cairo_fill(cr);
      cairo_save(cr);
      ellipse(cr, ex, ey, 6, 4.2 * open);
      // The pupil is larger than a half closed eye, so it is cut to the white. The clip must be
      // lifted again before the brows, which lie outside it.
      cairo_clip(cr);
      cairo_arc(cr, ex + p.lookX * 2.2, ey, 3.1, 0, 2 * M_PI);
      setSource(cr, G(hex(0x3B2A1A)));
      cairo_fill(cr);
      cairo_arc(cr, ex + p.lookX * 2.2 - 1, ey - 1, 0.9, 0, 2 * M_PI);
      setSource(cr, hex(0xFFFFFF));
      cairo_fill(cr);
      cairo_restore(cr);
    } else {
      cairo_move_to(cr, ex - 6, ey);
      cairo_curve_to(cr, ex - 2, ey + 2.5, ex + 2, ey + 2.5, ex + 6, ey);
      setSource(cr, G(darker(L.skin, 0.5)));
      cairo_set_line_width(cr, 1.5);
      cairo_stroke(cr);
    }
    // Brows: raised when happy, slanted up towards the middle when sad.
    double by = ey - 9 - p.brows * 3;
    double inner = p.brows < 0 ? -p.brows * 4 : 0;
    // The inner end (towards the nose) rises when sad.
    cairo_move_to(cr, ex - s * 7, by + 1 - inner);
    cairo_line_to(cr, ex + s * 6, by + (p.brows < 0 ? 1.5 : 0));
    setSource(cr, G(darker(L.hair, 0.1)));
    cairo_set_line_width(cr, 2.4);
    cairo_set_line_cap(cr, CAIRO_LINE_CAP_ROUND);
    cairo_stroke(cr);
  }
  if (L.glasses) {
    for (int s = -1; s <= 1; s += 2) {
      // Each lens is centred on its eye. The inner edges fall at x = 74 and x = 80, where the
      // bridge below starts and ends, in the colour and width left by the loop.
      roundedRect(cr, 77 + s * 12 - 9, 63 + hy, 18, 14, 4);
      setSource(cr, G(hex(0x2B2B2B)));
      cairo_set_line_width(cr, 1.6);
      cairo_stroke(cr);
    }
    cairo_move_to(cr, 74, 69 + hy);
    cairo_line_to(cr, 80, 69 + hy);
    cairo_stroke(cr);
  }
  // Nose and cheeks.
  cairo_move_to(cr, 78, 74 + hy);
  cairo_curve_to(cr, 80, 80 + hy, 80, 83 + hy, 76, 84 + hy);
  setSource(cr, G(darker(L.skin, 0.28)));
  cairo_set_line_width(cr, 1.4);
  cairo_stroke(cr);
  // With the poses used here, the win and mouse-over faces blush and the normal one, with a smile
  // of 0.15, does not.
  if (p.smile > 0.3) {
    for (int s = -1; s <= 1; s += 2) {
      ellipse(cr, 77 + s * 20, 84 + hy, 6, 3.5);
      setSource(cr, hex(0xFF7A6A, 0.25 * p.smile));
      cairo_fill(cr);
    }
  }
  // Mouth.
  double my = 92 + hy;
  // y grows downwards, so a positive curve pulls the middle of the mouth down into a smile and a
  // negative one lifts it into a frown.
  double curve = p.smile * 6;
  if (p.mouthOpen > 0.05) {
    // Upper and lower lip share their corners. The lower one hangs deeper by an amount that grows
    // with mouthOpen, and a pale line for the teeth goes over the gap.
    cairo_move_to(cr, 66, my);
    cairo_curve_to(cr, 70, my + curve + 2, 84, my + curve + 2, 88, my);
    cairo_curve_to(cr, 84, my + curve + 2 + 6 * p.mouthOpen, 70, my + curve + 2 + 6 * p.mouthOpen, 66, my);
    setSource(cr, G(hex(0x6B2A24)));
    cairo_fill(cr);
    cairo_move_to(cr, 68, my + 0.5);
    cairo_curve_to(cr, 72, my + 2.5, 82, my + 2.5, 86, my + 0.5);
    setSource(cr, hex(0xFFFFFF, 0.9));
    cairo_set_line_width(cr, 1.4);
    cairo_stroke(cr);
  } else {
    // The corners move against the middle. At a smile of -1 they sink by 1.8 while the control
    // points rise by 6.
    cairo_move_to(cr, 68, my - curve * 0.3);
    cairo_curve_to(cr, 72, my + curve, 82, my + curve, 86, my - curve * 0.3);
    setSource(cr, G(hex(0x8E3B33)));
    cairo_set_line_width(cr, 2);
    cairo_set_line_cap(cr, CAIRO_LINE_CAP_ROUND);
    cairo_stroke(cr);
  }
  // Zero is a real phase, the first frame of the cycle, so a negative value stands for no effect.
  if (p.sweat >= 0) sweatDrop(cr, 106, 50 + hy, p.sweat);
  if (p.sparkle >= 0) sparkles(cr, p.sparkle);
}

// The counterpart of person(), driven by the same Pose and layered from back to front in the same
// way. The metal colour is greyed once at the top, and the shades made from it need no further
// greying.
void machine(cairo_t* cr, const Look& L, const Pose& p) {
  auto G = [&](Color c) { return greyed(c, p.grey); };
  backdrop(cr, L.backdrop, p.grey);
  double hy = p.headY;
  Color metal = G(L.metal);
  // Shoulder plates.
  roundedRect(cr, 18, 124 + p.breath, 118, 50, 12);
  fillShaded(cr, darker(metal, 0.2), 0, 124, 0, kH);
  // The first chestLeds of the four lights are lit, larger and green. The rest are small and metal
  // coloured.
  for (int k = 0; k < 4; ++k) {
    bool lit = k < L.chestLeds;
    cairo_arc(cr, 34 + 28.7 * k, 136 + p.breath, lit ? 3 : 2.2, 0, 2 * M_PI);
    setSource(cr, lit ? G(hex(0x7CF0A8)) : lighter(metal, 0.4));
    cairo_fill(cr);
  }
  // Neck.
  cairo_rectangle(cr, 64, 104 + hy, 26, 22 + (p.breath - hy));
  setSource(cr, darker(metal, 0.45));
  cairo_fill(cr);
  for (int k = 0; k < 3; ++k) {
    cairo_rectangle(cr, 64, 108 + hy + 5 * k, 26, 1.5);
    setSource(cr, darker(metal, 0.65));
    cairo_fill(cr);
  }
  // Antenna with its lamps.
  cairo_rectangle(cr, 76, 18 + hy, 2, 16);
  setSource(cr, darker(metal, 0.3));
  cairo_fill(cr);
  // A bar with ten lamps at x = 32 to 122, of which the first L.lamps are lit: a level of 3 lights
  // those at 32, 42 and 52. With no level there is one red lamp in the middle instead.
  if (L.lamps > 0) {
    cairo_rectangle(cr, 30, 15 + hy, 94, 2);
    setSource(cr, darker(metal, 0.3));
    cairo_fill(cr);
    for (int k = 0; k < 10; ++k) {
      double lx = 32 + 10 * k, ly = 16 + hy;
      bool lit = k < L.lamps;
      cairo_arc(cr, lx, ly, 3.2, 0, 2 * M_PI);
      Color on = G(hex(0xFFD54A));
      setSource(cr, lit ? mix(darker(on, 0.3), on, p.glow) : hex(0x2A2A2A));
      cairo_fill(cr);
      // A faint wider disc over a lit lamp makes its halo, which swells and fades with glow.
      if (lit) {
        cairo_arc(cr, lx, ly, 5, 0, 2 * M_PI);
        setSource(cr, withAlpha(on, 0.2 * p.glow));
        cairo_fill(cr);
      }
    }
  } else {
    cairo_arc(cr, 77, 16 + hy, 5, 0, 2 * M_PI);
    setSource(cr, mix(hex(0x5A1F1B), G(pal::red), p.glow));
    cairo_fill(cr);
  }
  // Head: a monitor with a bezel.
  roundedRect(cr, 32, 32 + hy, 90, 74, 14);
  fillShaded(cr, metal, 32, 32 + hy, 122, 106 + hy);
  roundedRect(cr, 40, 40 + hy, 74, 58, 9);
  setSource(cr, hex(0x0B1114));
  cairo_fill(cr);
  Color led = G(L.eyeShape == 1 ? hex(0x7CF0E0) : L.eyeShape == 2 ? hex(0x9AD8FF) : hex(0xFFB870));
  // Scan line.
  cairo_rectangle(cr, 41, 42 + hy + std::fmod(p.glow * 53, 54), 72, 1);
  setSource(cr, withAlpha(led, 0.12));
  cairo_fill(cr);
  // Eyes.
  for (int s = -1; s <= 1; s += 2) {
    double ex = 77 + s * 16 + p.lookX * 3, ey = 62 + hy;
    cairo_set_line_cap(cr, CAIRO_LINE_CAP_ROUND);
    // With the poses below, win and mouse-over get the arcs, lose gets the bars and normal gets
    // the open eyes. Blinking therefore shows in the last branch alone.
    if (p.smile > 0.5) {  // happy arcs
      cairo_arc(cr, ex, ey + 3, 6, M_PI * 1.1, M_PI * 1.9);
      setSource(cr, led);
      cairo_set_line_width(cr, 3);
      cairo_stroke(cr);
    } else if (p.smile < -0.5) {  // droopy bars
      // The sign of s tilts the two bars in opposite ways, so the outer ends hang lower than the
      // inner ones.
      cairo_move_to(cr, ex - 6, ey - s * 2);
      cairo_line_to(cr, ex + 6, ey + s * 2);
      setSource(cr, led);
      cairo_set_line_width(cr, 3);
      cairo_stroke(cr);
    } else {
      double open = 1 - p.blink;
      // A closed eye keeps a bar 1.5 pixels high instead of vanishing; a half blink gives 6 of the
      // full 12.
      roundedRect(cr, ex - 6, ey - 6 * open, 12, std::max(1.5, 12 * open), 3);
      setSource(cr, led);
      cairo_fill(cr);
      cairo_arc(cr, ex, ey, 10, 0, 2 * M_PI);
      setSource(cr, withAlpha(led, 0.12));
      cairo_fill(cr);
    }
  }
  // Mouth: a row of LED dots on a curve.
  for (int k = 0; k < 7; ++k) {
    // t runs from -1 at the left dot to 1 at the right, so 1 - t * t is 1 in the middle and 0 at
    // the ends. At a smile of 1 the middle dot drops 3.5 pixels and the end dots rise 1.5.
    double t = (k - 3) / 3.0;
    double mx = 77 + 18 * t;
    double my = 86 + hy + p.smile * 5 * (1 - t * t) - p.smile * 1.5;
    cairo_arc(cr, mx, my, 1.9 + p.mouthOpen, 0, 2 * M_PI);
    setSource(cr, withAlpha(led, 0.85));
    cairo_fill(cr);
  }
  if (p.sweat >= 0) sweatDrop(cr, 118, 40 + hy, p.sweat);
  if (p.sparkle >= 0) sparkles(cr, p.sparkle);
}

// Works out the pose of frame i of n. The seed matters for the normal mood alone, where it sets
// the moment of the blink and the side the eyes turn to.
Pose poseOf(Mood m, int i, int n, uint32_t seed) {
  Pose p;
  // t stops short of 1, because frame n would equal frame 0. Whole sine waves over t therefore
  // loop without a jump or a doubled frame.
  double t = static_cast<double>(i) / n;
  switch (m) {
    case Mood::Normal: {
      // The blink takes three frames, the last half open. With 20 frames it starts at frame 12 to
      // 16, so it ends by frame 18 and does not run over the end of the loop.
      int blinkAt = static_cast<int>(seed % 5) + n - 8;
      p.blink = (i == blinkAt || i == blinkAt + 1) ? 1.0 : (i == blinkAt + 2 ? 0.5 : 0);
      p.breath = 1.2 * std::sin(2 * M_PI * t);
      p.smile = 0.15;
      p.lookX = (seed & 1) ? 0.5 : -0.5;
      p.glow = 0.5 + 0.5 * std::sin(2 * M_PI * t);
      break;
    }
    case Mood::Win:
      p.smile = 1;
      p.mouthOpen = 0.7 + 0.3 * std::sin(2 * M_PI * t);
      p.brows = 1;
      // The absolute value turns one wave into two hops; negative is upwards.
      p.headY = -2 * std::fabs(std::sin(2 * M_PI * t));
      p.sparkle = t;
      p.glow = 1;
      break;
    case Mood::Lose:
      p.smile = -1;
      p.brows = -1;
      p.grey = 0.35;
      p.headY = 2;
      p.lookX = -0.3;
      p.sweat = t;
      p.breath = 0.6 * std::sin(2 * M_PI * t);
      p.glow = 0.2;
      break;
    case Mood::Over:
      p.smile = 0.6;
      p.brows = 0.6;
      p.lookX = 0;
      // The nod fills the first half of the loop. From t = 0.5 on, min holds the angle at pi,
      // where the sine is zero and the head rests.
      p.headY = 3 * std::sin(M_PI * std::min(1.0, 2 * t));  // one nod
      p.glow = 0.5 + 0.5 * std::cos(4 * M_PI * t);
      break;
  }
  return p;
}

// The same seed gives the same person, which is how the separate mood files of a player match. The
// draws come in a fixed order, so a new one belongs at the end, or every later feature changes for
// existing faces.
Look personLook(uint32_t seed) {
  Rng r(seed);
  const uint32_t skins[6] = {0xF6D3B5, 0xF1CBA8, 0xD6A07A, 0xA8724E, 0x8A5A3C, 0x6B4430};
  const uint32_t hairs[7] = {0x2B1B12, 0x4A2E1A, 0x8E6230, 0xC8954A, 0x1A1511, 0x6E6558, 0x9E2B25};
  const uint32_t clothes[8] = {0x3A78A8, 0x2E8B57, 0x9E2B25, 0x7A4A22,
                               0x3C5A85, 0x6C4A8F, 0x2A9D8F, 0xB87333};
  const uint32_t backs[8] = {0x5A7FA8, 0x6FA37A, 0xB0645C, 0xA8864E, 0x6C7FA8, 0x8C6FA8, 0x4FA39A, 0xC08A55};
  Look L;
  // Each divisor must equal the length of its table; change them together.
  L.skin = hex(skins[r.next() % 6]);
  L.hair = hex(hairs[r.next() % 7]);
  int c = static_cast<int>(r.next() % 8);
  L.clothes = hex(clothes[c]);
  // The backdrop follows from the clothes, three places further on and wrapping round: clothes 7
  // go with backdrop 2.
  L.backdrop = hex(backs[(c + 3) % 8]);
  L.hairStyle = static_cast<int>(r.next() % 6);
  L.glasses = r.next() % 4 == 0;
  return L;
}

Look machineLook(int family, int level) {
  Look L;
  L.machine = true;
  if (family == 0) {
    L.metal = hex(0xB87333), L.backdrop = hex(0x7A4A22), L.eyeShape = 0;
  } else if (family == 1) {
    L.metal = hex(0x2A9D8F), L.backdrop = hex(0x1D6B63), L.eyeShape = 1;
  } else if (family == 2) {
    L.metal = hex(0x6C8EBF), L.backdrop = hex(0x3C5A85), L.eyeShape = 2;
  } else {  // plug-ins: violet
    L.metal = hex(0x8C6FA8), L.backdrop = hex(0x4A3A5E), L.eyeShape = 1;
  }
  // Zero selects the single red lamp in machine(), so families without a difficulty should pass 0.
  L.lamps = level;
  return L;
}

void paintFace(Canvas& c, const Look& L, Mood m, int i, int n, uint32_t seed) {
  Pose p = poseOf(m, i, n, seed);
  if (L.machine)
    machine(c.cr(), L, p);
  else
    person(c.cr(), L, p);
  // Goes last, so that shoulders and backdrop cannot cover the border.
  frame(c.cr());
}

void drawFace(Output& out, const std::string& file, const Look& L, Mood m, uint32_t seed) {
  const int n = m == Mood::Over ? 16 : 20;
  // The length test keeps size() - 4 from wrapping below zero on a short name. The extension has
  // to be lower case to count as a picture.
  if (file.size() > 4 && file.compare(file.size() - 4, 4, ".png") == 0) {
    // A picture face: one telling frame of the mood.
    Canvas c(kW, kH);
    // A quarter of the way through, the sine waves are at their peak: the win mouth is fully open
    // and the mouse-over nod is at its lowest. For the normal mood this is frame 5, well before
    // the blink.
    paintFace(c, L, m, n / 4, n, seed);
    out.png(file, c, PngMode::Opaque);
    return;
  }
  // The same steps as paintFace, so changes there belong here too. The callback refers to locals
  // of this call, so flic has to be done with it before drawFace returns.
  out.flic(file, kW, kH, n, false, [&](Canvas& c, int i) {
    Pose p = poseOf(m, i, n, seed);
    if (L.machine)
      machine(c.cr(), L, p);
    else
      person(c.cr(), L, p);
    frame(c.cr());
  });
}

// What a face file stands for, read from its name: "…win", "…good" win;
// "…lose", "…poor" lose; "…over", "…mouse" mouse-over; else normal.
Mood moodOf(std::string stem) {
  // Lower-casing lets "GOOD" and "good" match alike. The character is taken as unsigned because
  // tolower is undefined for negative values.
  std::transform(stem.begin(), stem.end(), stem.begin(), [](unsigned char ch) { return std::tolower(ch); });
  auto ends = [&](const char* s) {
    std::string e = s;
    return stem.size() >= e.size() && stem.compare(stem.size() - e.size(), e.size(), e) == 0;
  };
  // The ending needs no separator: "female01win" is a win face. "mouseover" is caught by the
  // "over" test.
  if (ends("win") || ends("good")) return Mood::Win;
  if (ends("lose") || ends("poor")) return Mood::Lose;
  if (ends("over") || ends("mouse")) return Mood::Over;
  return Mood::Normal;
}

// Takes the mood off a name, so that the files of one player share an identity and with it the
// seed of their look: "Female01_Win" and "female01lose" both give "female01".
std::string identityOf(std::string stem) {
  std::transform(stem.begin(), stem.end(), stem.begin(), [](unsigned char ch) { return std::tolower(ch); });
  // At most one ending is removed, and the first match wins. "mouseover" must stand before "over",
  // or "x_mouseover" would be left as "x_mouse".
  for (const char* s : {"win", "good", "lose", "poor", "mouseover", "over", "mouse", "normal"}) {
    std::string e = s;
    // The name must be longer than the ending, so a file called just "good" keeps its name as its
    // identity.
    if (stem.size() > e.size() && stem.compare(stem.size() - e.size(), e.size(), e) == 0) {
      stem.resize(stem.size() - e.size());
      break;
    }
  }
  while (!stem.empty() && (stem.back() == '_' || stem.back() == '-')) stem.pop_back();
  return stem;
}

// A face from its path: engines are machines (basic copper, pattern teal,
// search steel blue with its difficulty in lamps), everything else a person.
void faceFromPath(Output& out, const std::string& rel) {
  // Without a slash rfind gives npos, and adding 1 wraps to 0, so the whole path is taken as the
  // name.
  std::string stem = rel.substr(rel.rfind('/') + 1);
  // Cuts the last four characters, which fits extensions such as .flc and .png.
  stem = stem.substr(0, stem.size() - 4);
  std::string id = identityOf(stem);
  Mood m = moodOf(stem);
  bool plugin = rel.compare(0, 8, "plugins/") == 0;
  bool engine = plugin || rel.find("engines/") != std::string::npos;
  if (engine) {
    // Plug-ins are told by their path, the others by a word in the name. An engine with neither
    // word counts as a search engine.
    int family = plugin                                    ? 3
                 : id.find("basic") != std::string::npos   ? 0
                 : id.find("pattern") != std::string::npos ? 1
                                                           : 2;
    int level = 0;
    // Finds the number at the end of the identity: "search07" gives 7, and a name without digits
    // gives 0. For a name made of digits alone npos + 1 wraps to 0, and all of it is read.
    size_t d = id.find_last_not_of("0123456789");
    int number = d + 1 < id.size() ? std::atoi(id.c_str() + d + 1) : 0;
    // A search engine without a number gets 5 lamps, and larger numbers stop at 10. The pattern
    // engine and plug-ins stay at 0 and show the single lamp.
    if (family == 2) level = std::clamp(number == 0 ? 5 : number, 1, 10);
    Look look = machineLook(family, level);
    if (family == 0) look.chestLeds = std::clamp(number, 0, 4);
    drawFace(out, rel, look, m, hashText(id));
  } else {
    // The identity seeds both the look and the pose, while the mood comes from the full name.
    drawFace(out, rel, personLook(hashText(id)), m, hashText(id));
  }
}

// ---------------------------------------------------------------- pictograms

void pictoFrame(cairo_t* cr, Color tint) {
  backdrop(cr, tint, 0.2);
  frame(cr);
}

void silhouette(cairo_t* cr, Color c) {
  ellipse(cr, 77, 64, 26, 31);
  cairo_move_to(cr, 26, kH);
  cairo_curve_to(cr, 28, 120, 50, 108, 77, 108);
  cairo_curve_to(cr, 104, 108, 126, 120, 128, kH);
  cairo_close_path(cr);
  setSource(cr, c);
  cairo_fill(cr);
}

void caption(cairo_t* cr, const std::string& s, Color c, double y = 146) {
  // The text shrinks in half steps until it fits 124 pixels or reaches size 7. The font is set
  // again at each step because textAdvance measures with the current one.
  double size = 11;
  setFont(cr, Font::SansBold, size, true);
  while (textAdvance(cr, s) > kW - 30 && size > 7) setFont(cr, Font::SansBold, size -= 0.5, true);
  // The box runs from y - 12 to y + 5, so its middle is y - 3.5, where the text is centred.
  roundedRect(cr, 12, y - 12, kW - 24, 17, 4);
  setSource(cr, hex(0x000000, 0.55));
  cairo_fill(cr);
  textCenteredShadowed(cr, 77, y - 3.5, s, c);
}

// Queues two jobs, each drawing several files. They hold a reference to out, which therefore has
// to outlive them.
void addPictograms(Output& out, Jobs& jobs) {
  jobs.push_back([&out] {
    out.flic("gfx/engines/noimage.flc", kW, kH, 16, false, [&](Canvas& c, int i) {
      cairo_t* cr = c.cr();
      pictoFrame(cr, hex(0x6E6558));
      silhouette(cr, hex(0x3A332C));
      setFont(cr, Font::SerifBold, 40, false);
      double a = 0.6 + 0.4 * std::sin(2 * M_PI * i / 16.0);
      textCentered(cr, 77, 64, "?", withAlpha(pal::brassLight, a));
      caption(cr, "NO PICTURE", pal::parchment);
    });
    for (int hover = 0; hover < 2; ++hover)
      out.flic(hover ? "gfx/engines/disconnected2.flc" : "gfx/engines/disconnected.flc", kW, kH, 16, false,
               [&](Canvas& c, int i) {
                 cairo_t* cr = c.cr();
                 pictoFrame(cr, hex(0x7A4A44));
                 // The two halves move apart evenly, leaving 22 + gap pixels between their bodies.
                 // The hover picture swings the gap between 4 and 16; the plain one holds it at
                 // 12.
                 double gap = hover ? 10 + 6 * std::sin(2 * M_PI * i / 16.0) : 12;
                 // A cable and a plug pulled apart.
                 setSource(cr, hex(0x1A1511));
                 cairo_set_line_width(cr, 6);
                 cairo_move_to(cr, 8, 92);
                 cairo_curve_to(cr, 30, 92, 40, 70, 60 - gap / 2, 70);
                 cairo_stroke(cr);
                 cairo_move_to(cr, 146, 50);
                 cairo_curve_to(cr, 124, 50, 114, 70, 94 + gap / 2, 70);
                 cairo_stroke(cr);
                 roundedRect(cr, 50 - gap / 2, 60, 16, 20, 3);
                 setSource(cr, pal::brass);
                 cairo_fill(cr);
                 roundedRect(cr, 88 + gap / 2, 60, 16, 20, 3);
                 cairo_fill(cr);
                 setSource(cr, pal::brassLight);
                 cairo_rectangle(cr, 66 - gap / 2, 64, 7, 3);
                 cairo_rectangle(cr, 66 - gap / 2, 73, 7, 3);
                 cairo_fill(cr);
                 // The spark shows for two frames and is gone for two.
                 if (hover && i % 4 < 2) {
                   drawStar(cr, 77, 70, 6, 4, hex(0xFFE7A8));
                 }
                 caption(cr, "NOT CONNECTED", hex(0xFFC0B0));
               });
    // The order is tied to k below: 0 neutral, 1 the win picture with sparkles, 2 the lose picture
    // with a sweat drop. Tint and caption follow the same index.
    const char* offFiles[3] = {"gfx/engines/anioff.flc", "gfx/engines/anioffGOOD.flc",
                               "gfx/engines/anioffPOOR.flc"};
    for (int k = 0; k < 3; ++k)
      out.flic(offFiles[k], kW, kH, 16, false, [&](Canvas& c, int i) {
        cairo_t* cr = c.cr();
        pictoFrame(cr, k == 1 ? hex(0xA8864E) : k == 2 ? hex(0x6C7FA8) : hex(0x6E6558));
        silhouette(cr, hex(0x2E2822));
        // A download arrow, crossed out: faces of opponents are not fetched.
        setSource(cr, pal::parchment);
        cairo_rectangle(cr, 72, 40, 10, 22);
        cairo_fill(cr);
        cairo_move_to(cr, 62, 60);
        cairo_line_to(cr, 92, 60);
        cairo_line_to(cr, 77, 76);
        cairo_close_path(cr);
        cairo_fill(cr);
        setSource(cr, pal::red);
        cairo_set_line_width(cr, 4);
        cairo_move_to(cr, 58, 38);
        cairo_line_to(cr, 96, 80);
        cairo_stroke(cr);
        if (k == 1) sparkles(cr, i / 16.0);
        if (k == 2) sweatDrop(cr, 104, 44, i / 16.0);
        caption(cr, k == 0 ? "FACES NOT LOADED" : k == 1 ? "WELL PLAYED" : "BAD LUCK", pal::parchment);
      });
  });
  jobs.push_back([&out] {
    out.flic("gfx/menu_items/pause.flc", kW, kH, 16, false, [&](Canvas& c, int i) {
      cairo_t* cr = c.cr();
      pictoFrame(cr, hex(0x3C5A85));
      double a = 0.65 + 0.35 * std::cos(2 * M_PI * i / 16.0);
      for (int k = 0; k < 2; ++k) {
        roundedRect(cr, 52 + 30 * k, 40, 20, 62, 4);
        setSource(cr, withAlpha(pal::brassLight, a));
        cairo_fill(cr);
      }
      caption(cr, "PAUSED", pal::brassLight);
    });
    out.flic("gfx/menu_items/sorry.flc", kW, kH, 20, false, [&](Canvas& c, int i) {
      cairo_t* cr = c.cr();
      pictoFrame(cr, hex(0x7A4A44));
      double sway = 3 * std::sin(2 * M_PI * i / 20.0);
      drawStone(cr, 77 + sway, 66, 30, false);
      // A sad face on the stone.
      setSource(cr, hex(0x3B2A1A));
      for (int s = -1; s <= 1; s += 2) {
        cairo_arc(cr, 77 + sway + s * 10, 60, 3, 0, 2 * M_PI);
        cairo_fill(cr);
      }
      // These angles lie on the upper side of the circle, so the arc bends down at the ends as a
      // frown.
      cairo_arc(cr, 77 + sway, 86, 10, M_PI * 1.15, M_PI * 1.85);
      cairo_set_line_width(cr, 2.5);
      cairo_stroke(cr);
      // Set higher than the usual caption, to leave room for the second line below it.
      caption(cr, "SORRY", hex(0xFFC0B0), 124);
      setFont(cr, Font::SansBold, 9, true);
      textCenteredShadowed(cr, 77, 142, "RATING TOO LOW", pal::parchment);
    });
    for (int hover = 0; hover < 2; ++hover)
      out.flic(hover ? "gfx/menu_items/error01.flc" : "gfx/menu_items/error00.flc", kW, kH, 12, false,
               [&](Canvas& c, int i) {
                 cairo_t* cr = c.cr();
                 pictoFrame(cr, hex(0x7A2A24));
                 // The hover picture pulses the yellow of the sign; its outline and mark stay
                 // solid. The plain one is the same in all 12 frames.
                 double a = hover ? 0.6 + 0.4 * std::sin(2 * M_PI * i / 12.0) : 1.0;
                 cairo_move_to(cr, 77, 26);
                 cairo_line_to(cr, 120, 104);
                 cairo_line_to(cr, 34, 104);
                 cairo_close_path(cr);
                 setSource(cr, withAlpha(hex(0xF4B942), a));
                 cairo_fill_preserve(cr);
                 setSource(cr, hex(0x1A1511));
                 cairo_set_line_width(cr, 2);
                 cairo_stroke(cr);
                 setFont(cr, Font::SansBold, 40, false);
                 textCentered(cr, 77, 76, "!", hex(0x1A1511));
                 caption(cr, hover ? "UNREACHABLE" : "NO CONNECTION", hex(0xFFC0B0));
               });
    out.flic("gfx/menu_items/waitingforconnection.flc", kW, kH, 16, false, [&](Canvas& c, int i) {
      cairo_t* cr = c.cr();
      pictoFrame(cr, hex(0x3C5A85));
      for (int k = 0; k < 8; ++k) {
        // The stones sit 45 degrees apart, and the ring turns 22.5 degrees per frame, one full
        // turn in 16 frames, so the loop closes.
        double a = 2 * M_PI * (k / 8.0) + 2 * M_PI * i / 16.0;
        // Opacity rises from 0.25 to 1 along the ring. The strongest stone leads the turn and the
        // others trail behind it like a fading tail.
        double fade = 0.25 + 0.75 * k / 7.0;
        drawStone(cr, 77 + 34 * std::cos(a), 66 + 34 * std::sin(a), 8, k % 2 == 0, fade);
      }
      caption(cr, "WAITING", pal::parchment);
    });
  });
}

}  // namespace

// The faces every build ships, whether or not a catalogue names them; the
// catalogue and faces files may name these or others (drawn by their names).
std::vector<std::string> defaultFaceFiles() {
  std::vector<std::string> v = {"gfx/local/Local00.flc", "gfx/local/Local01.flc"};
  // The empty ending is the normal face; the others are endings that moodOf recognises.
  const char* moods[4] = {"", "win", "lose", "over"};
  for (const char* who :
       {"female01", "female02", "female03", "female04", "male01", "male02", "male03", "male04"})
    for (const char* m : moods) v.push_back(std::string("gfx/local/") + who + m + ".flc");
  for (const char* who : {"basic1", "basic2", "basic3", "basic0", "pattern"})
    for (const char* m : moods) v.push_back(std::string("gfx/engines/") + who + m + ".flc");
  for (int d = 1; d <= 10; ++d)
    for (const char* m : moods) {
      char name[64];
      // Two digits, so level 5 is "search05" and level 10 "search10"; faceFromPath reads the
      // number back for the lamps.
      std::snprintf(name, sizeof name, "gfx/engines/search%02d%s.flc", d, m);
      v.push_back(name);
    }
  return v;
}

// Queues the pictograms and the built-in face, then merges the default names with the given ones
// and shares them out to jobs of four files.
void addFaceJobs(Output& out, Jobs& jobs, const std::vector<std::string>& faceFiles) {
  addPictograms(out, jobs);
  // Local00 and Local01 are one person (the built-in face): the mouse-over and
  // the normal look; Good and Poor are the win and lose looks of every face
  // that has none of its own, in both spellings the program uses.
  jobs.push_back([&out] {
    // One seed for all four files keeps them the same person.
    Look L = personLook(hashText("vorlane"));
    uint32_t s = hashText("vorlane");
    drawFace(out, "gfx/local/Local00.flc", L, Mood::Over, s);
    drawFace(out, "gfx/local/Local01.flc", L, Mood::Normal, s);
    drawFace(out, "gfx/local/Good.flc", L, Mood::Win, s);
    drawFace(out, "gfx/local/Poor.flc", L, Mood::Lose, s);
    // The copies come after the drawing, since their sources are made just above.
    out.copy("gfx/local/Good.flc", "gfx/local/good.flc");
    out.copy("gfx/local/Poor.flc", "gfx/local/poor.flc");
  });
  // Files drawn by the jobs above. They are skipped below, so that no second job writes a
  // generated face to the same name.
  std::set<std::string> fixed = {
      "gfx/local/Local00.flc",   "gfx/local/Local01.flc",        "gfx/local/Good.flc",
      "gfx/local/good.flc",      "gfx/local/Poor.flc",           "gfx/local/poor.flc",
      "gfx/engines/noimage.flc", "gfx/engines/disconnected.flc", "gfx/engines/disconnected2.flc",
      "gfx/engines/anioff.flc",  "gfx/engines/anioffGOOD.flc",   "gfx/engines/anioffPOOR.flc"};
  // The set drops names that are both default and given, so a file is not drawn twice, and it puts
  // the work in a fixed order.
  std::set<std::string> all;
  for (const std::string& f : defaultFaceFiles()) all.insert(f);
  for (const std::string& f : faceFiles) all.insert(f);
  std::vector<std::string> batch;
  for (const std::string& f : all) {
    if (fixed.count(f) || f.find("gfx/menu_items/") == 0) continue;
    batch.push_back(f);
    if (batch.size() == 4) {
      // The batch is captured by value because the loop clears it right after; by reference the
      // job would lose its names.
      jobs.push_back([&out, batch] {
        for (const std::string& b : batch) faceFromPath(out, b);
      });
      batch.clear();
    }
  }
  // Queues the remainder when the count is not a multiple of four: 10 names make batches of 4, 4
  // and 2.
  if (!batch.empty())
    jobs.push_back([&out, batch] {
      for (const std::string& b : batch) faceFromPath(out, b);
    });
}

}  // namespace art
