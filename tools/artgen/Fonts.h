// The bitmap fonts: sheet layout, glyph tables and the sheets themselves.
#pragma once

#include <string>
#include <vector>

#include "Art.h"

namespace art {

struct Glyph {
  int code, x, y, width, height;
};

struct GlyphTable {
  std::string name;  // C++ identifier of the table
  int fontType, variant;
  std::vector<Glyph> glyphs;
};

// Every table of the six font types, by type and variant, laid out from the
// font metrics; the same layout draws the sheets.
std::vector<GlyphTable> glyphTables();

// The header that the GUI code includes (graphics::glyphs).
std::string glyphHeader(const std::vector<GlyphTable>& tables);

// font1.png, font2.png, font6X8.png, chatfont.png.
void drawFontSheets(Output& out);

}  // namespace art
