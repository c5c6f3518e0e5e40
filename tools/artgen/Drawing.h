// Drawing pieces shared by the pictures: stones, panels, frames, symbols.
#pragma once

#include <string>

#include "Art.h"

namespace art {

// A stone centred on (cx, cy). black: the X stone. alpha fades the whole stone.
void drawStone(cairo_t* cr, double cx, double cy, double r, bool black, double alpha = 1.0,
               bool shadow = true);

// The wood of the board over a rectangle; seed picks the grain.
void drawWood(cairo_t* cr, double x, double y, double w, double h, uint32_t seed, double grain = 1.0);

// The dark lacquer panel with its brass border; the shared frame of every screen.
void drawPanel(cairo_t* cr, double x, double y, double w, double h);
// A title band at the top of a panel, lettered in brass capitals.
void drawTitleBand(cairo_t* cr, double x, double y, double w, double h, const std::string& title);
// A recessed well (lists, text areas).
void drawWell(cairo_t* cr, double x, double y, double w, double h);
// A thin brass rule.
void drawRule(cairo_t* cr, double x, double y, double w);
// The walnut backdrop gradient.
void drawWalnut(cairo_t* cr, double x, double y, double w, double h);

// Symbols of the fonts: lower-case marks of types 1 to 4, codes 254 and 255,
// and the icons of type 6.
void drawFontSymbol(cairo_t* cr, int fontType, int code, double x, double y, double w, double h, Color c);

// A small star with n points.
void drawStar(cairo_t* cr, double cx, double cy, double r, int points, Color c);

}  // namespace art
