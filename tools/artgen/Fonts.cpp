#include "Fonts.h"

#include <cmath>
#include <cstdio>
#include <map>
#include <stdexcept>

#include "Drawing.h"

namespace art {
namespace {

// What a cell shows: a character of a DejaVu face, or a drawn symbol.
struct Slot {
  int code;
  int fixedX = -1;
  int fixedW = -1;
  int x = 0, w = 0;
};

struct FontStyle {
  Font face;
  double size;
  int height;    // cell height
  int baseline;  // from the cell top
  bool shadow;
};

const FontStyle kStyle1{Font::SansBold, 8.5, 8, 7, false};
const FontStyle kStyle2{Font::SansBold, 10.5, 10, 9, false};
const FontStyle kStyle3{Font::SansBold, 12.5, 12, 11, true};
const FontStyle kStyle4{Font::SansCondensedBold, 12.5, 12, 11, true};
const FontStyle kStyle5{Font::SansCondensedBold, 8.5, 8, 7, false};
const FontStyle kStyle6{Font::Sans, 9.0, 11, 8, false};

// Symbols: the lower-case letters of types 1 to 4 and the codes of type 6.
bool isSymbol(int fontType, int code) {
  if (fontType == 6) return code < 32;
  if (fontType >= 1 && fontType <= 4) return (code >= 'a' && code <= 'z') || code >= 254;
  return false;
}

std::string glyphText(int code) { return std::string(1, static_cast<char>(code)); }

struct Measurer {
  Canvas canvas{4, 4};
  int advance(const FontStyle& st, int code) {
    setFont(canvas.cr(), st.face, st.size, true);
    return static_cast<int>(std::lround(textAdvance(canvas.cr(), glyphText(code))));
  }
};

int naturalWidth(Measurer& m, const FontStyle& st, int fontType, int code) {
  if (code == ' ') return std::max(3, m.advance(st, code));
  if (isSymbol(fontType, code)) {
    if (fontType == 6) return 11;
    if (code == 'x' || code == 'o') return fontType == 3 ? 16 : st.height;
    return st.height;
  }
  return m.advance(st, code) + (st.shadow ? 1 : 0);
}

// Places the slots of one row: cells keep their fixed positions and widths,
// the others share the room between two fixed positions.
void layoutRow(std::vector<Slot>& slots, Measurer& m, const FontStyle& st, int fontType, int x0, int xMax) {
  std::vector<int> nat(slots.size());
  for (size_t i = 0; i < slots.size(); ++i)
    nat[i] = slots[i].fixedW >= 0 ? slots[i].fixedW : naturalWidth(m, st, fontType, slots[i].code) + 1;
  std::vector<size_t> anchors;
  if (slots.empty()) return;
  if (slots[0].fixedX < 0) slots[0].fixedX = x0;
  for (size_t i = 0; i < slots.size(); ++i)
    if (slots[i].fixedX >= 0) anchors.push_back(i);
  for (size_t a = 0; a < anchors.size(); ++a) {
    size_t from = anchors[a];
    size_t to = a + 1 < anchors.size() ? anchors[a + 1] : slots.size();
    int start = slots[from].fixedX;
    int span = a + 1 < anchors.size() ? slots[to].fixedX - start : xMax - start;
    int sum = 0;
    std::vector<size_t> flexible;
    for (size_t i = from; i < to; ++i) {
      sum += nat[i];
      if (slots[i].fixedW < 0) flexible.push_back(i);
    }
    int diff = span - sum;
    bool mustFill = a + 1 < anchors.size();
    if (!mustFill && diff >= 0) diff = 0;  // the free end of a row keeps natural widths
    if (diff != 0 && flexible.empty()) throw std::logic_error("glyph row cannot be fitted");
    for (size_t k = 0, idle = 0; diff != 0; k = (k + 1) % flexible.size()) {
      size_t i = flexible[k];
      if (diff > 0) {
        ++nat[i];
        --diff;
      } else if (nat[i] > 3) {
        --nat[i];
        ++diff;
        idle = 0;
      } else if (++idle > flexible.size()) {
        throw std::logic_error("glyph row cannot be narrowed");
      }
    }
    int x = start;
    for (size_t i = from; i < to; ++i) {
      slots[i].x = x;
      slots[i].w = nat[i];
      x += nat[i];
    }
    if (x > xMax) throw std::logic_error("glyph row runs off the sheet");
  }
}

std::vector<Slot> slotsOf(const std::string& chars) {
  std::vector<Slot> v;
  for (unsigned char c : chars) v.push_back({c});
  return v;
}

const std::string kUpper = "ABCDEFGHIJKLMNOPQRSTUVWXYZ";
const std::string kLower = "abcdefghijklmnopqrstuvwxyz";
const std::string kDigits = "0123456789";
const std::string kPunct1 = ".,;:()?!'/_=-+*<>\"";
const std::string kPunct3 = "!?,.:-()";
const std::string kPunct6 = ".,;:()?!'/_=-+*<>%&#\"@";
// The rest of printable ASCII, so that the chat takes whatever is typed.
// Their cells are narrower than the signs' advances, which fit the room
// left in the rows; the ink stays inside.
const std::string kExtra6a = "[]{}\\|`^";
const int kExtra6aWidths[] = {4, 4, 6, 6, 4, 3, 4, 6};
const std::string kExtra6b = "$~";
const int kExtra6bWidths[] = {7, 9};

struct Layout {
  // Variant-0 rows of each type; the other variants are shifted copies or
  // tables of their own at a fixed pitch.
  std::vector<Slot> f1a, f1b, f2a, f2b, f3a, f3b, f3xo, f5, f6a, f6b, f6c, f6codes;
  std::vector<Slot> f4a, f4b;
};

Layout computeLayout() {
  Measurer m;
  Layout L;
  // Type 1: letters on row y 0, the rest on row y 8.
  L.f1a = slotsOf(kUpper);
  L.f1a[0].fixedX = 0;
  L.f1a[0].fixedW = 9;
  L.f1a[22].fixedX = 172;
  L.f1a[22].fixedW = 12;
  layoutRow(L.f1a, m, kStyle1, 1, 0, 227);
  L.f1b = slotsOf(kDigits + kPunct1 + "ox ");
  L.f1b[0].fixedX = 0;
  L.f1b[0].fixedW = 8;
  Slot& space1 = L.f1b.back();
  space1.fixedX = 207;
  space1.fixedW = 4;
  L.f1b.push_back({254, 211, 8});
  L.f1b.push_back({255, 219, 8});
  layoutRow(L.f1b, m, kStyle1, 1, 0, 227);
  // Type 2: rows y 112 and 122.
  L.f2a = slotsOf(kUpper);
  L.f2a[0].fixedX = 0;
  L.f2a[0].fixedW = 9;
  layoutRow(L.f2a, m, kStyle2, 2, 0, 227);
  L.f2b = slotsOf(kDigits + kPunct1 + "ox ");
  L.f2b.push_back({254});
  L.f2b.push_back({255});
  layoutRow(L.f2b, m, kStyle2, 2, 0, 227);
  // Type 3: letters, then digits, signs and symbols; x and o in a row of their own.
  L.f3a = slotsOf(kUpper);
  L.f3a[0].fixedX = 0;
  L.f3a[0].fixedW = 12;
  layoutRow(L.f3a, m, kStyle3, 3, 0, 303);
  L.f3b = slotsOf(kDigits + kPunct3 + "dhspl ");
  layoutRow(L.f3b, m, kStyle3, 3, 0, 303);
  // Type 4.
  L.f4a = slotsOf(kUpper);
  L.f4a[0].fixedX = 0;
  L.f4a[0].fixedW = 12;
  layoutRow(L.f4a, m, kStyle4, 4, 0, 303);
  L.f4b = slotsOf(kDigits + kPunct3 + "dhspl ");
  layoutRow(L.f4b, m, kStyle4, 4, 0, 303);
  // Type 5: ten digits of 6 pixels, 1 to 9 then 0.
  L.f5 = slotsOf("1234567890");
  for (size_t i = 0; i < L.f5.size(); ++i) {
    L.f5[i].x = static_cast<int>(i) * 6;
    L.f5[i].w = 6;
  }
  // Type 6: lower case, space and brackets, upper case and the last signs,
  // digits and signs; codes 1 to 11 at y 165.
  L.f6a = slotsOf(kLower + " " + kExtra6a);
  L.f6a[0].fixedX = 0;
  L.f6a[0].fixedW = 8;
  for (size_t i = 0; i < kExtra6a.size(); ++i) L.f6a[kLower.size() + 1 + i].fixedW = kExtra6aWidths[i];
  layoutRow(L.f6a, m, kStyle6, 6, 0, 206);
  L.f6b = slotsOf(kUpper + kExtra6b);
  L.f6b[0].fixedX = 0;
  L.f6b[0].fixedW = 9;
  for (size_t i = 0; i < kExtra6b.size(); ++i) L.f6b[kUpper.size() + i].fixedW = kExtra6bWidths[i];
  layoutRow(L.f6b, m, kStyle6, 6, 0, 206);
  L.f6c = slotsOf(kDigits + kPunct6);
  layoutRow(L.f6c, m, kStyle6, 6, 0, 206);
  for (int c = 1; c <= 11; ++c) L.f6codes.push_back({c, -1, -1, (c - 1) * 11, 11});
  return L;
}

const Layout& layout() {
  static const Layout L = computeLayout();
  return L;
}

void addRow(std::vector<Glyph>& out, const std::vector<Slot>& row, int y, int h) {
  for (const Slot& s : row) out.push_back({s.code, s.x, y, s.w, h});
}

// Colours of the variants.
const uint32_t kColors1[7] = {0xE8CF8F, 0x9C8F78, 0xFFE7A8, 0x5FD38D, 0x8FC7E8, 0xFFF6DC, 0xE0584F};
const uint32_t kColors2[4] = {0xE8CF8F, 0xE2C275, 0xEFE3C8, 0xFFE7A8};
const uint32_t kColors3[7] = {0xE8CF8F, 0xFFE7A8, 0xE2C275, 0xD9B870, 0x6E6558, 0xFFFFFF, 0xE0584F};
const uint32_t kColors4[6] = {0xE6D8B8, 0xFFF1CF, 0xCFC3A6, 0xD8C69A, 0x6E6558, 0x8FC7E8};
const uint32_t kColors5[3] = {0x1A1511, 0xF0643C, 0xE2C275};
const uint32_t kColors6[5] = {0xEFE3C8, 0xA9D8B8, 0xE8D4A8, 0xE2C275, 0xCFE6F5};

}  // namespace

std::vector<GlyphTable> glyphTables() {
  const Layout& L = layout();
  std::vector<GlyphTable> t;
  auto name = [](int type, int v) { return "kFont" + std::to_string(type) + "Variant" + std::to_string(v); };
  // Types 1, 2 and 5 draw every variant from one table shifted down; the
  // shifted copies serve callers that look a variant's table up directly.
  for (int v = 0; v < 7; ++v) {
    GlyphTable g{name(1, v), 1, v, {}};
    addRow(g.glyphs, L.f1a, 16 * v, 8);
    addRow(g.glyphs, L.f1b, 16 * v + 8, 8);
    t.push_back(g);
  }
  for (int v = 0; v < 4; ++v) {
    GlyphTable g{name(2, v), 2, v, {}};
    addRow(g.glyphs, L.f2a, 112 + 20 * v, 10);
    addRow(g.glyphs, L.f2b, 122 + 20 * v, 10);
    t.push_back(g);
  }
  for (int v = 0; v < 7; ++v) {
    GlyphTable g{name(3, v), 3, v, {}};
    std::vector<Slot> b = L.f3b;
    addRow(g.glyphs, L.f3a, 24 * v, 12);
    addRow(g.glyphs, b, 24 * v + 12, 12);
    if (v < 5) {
      g.glyphs.push_back({'x', 140 + 32 * v, 168, 16, 16});
      g.glyphs.push_back({'o', 156 + 32 * v, 168, 16, 16});
    }
    t.push_back(g);
  }
  for (int v = 0; v < 6; ++v) {
    GlyphTable g{name(4, v), 4, v, {}};
    addRow(g.glyphs, L.f4a, 184 + 24 * v, 12);
    addRow(g.glyphs, L.f4b, 196 + 24 * v, 12);
    t.push_back(g);
  }
  for (int v = 0; v < 3; ++v) {
    GlyphTable g{name(5, v), 5, v, {}};
    addRow(g.glyphs, L.f5, 8 * v, 8);
    t.push_back(g);
  }
  for (int v = 0; v < 5; ++v) {
    GlyphTable g{name(6, v), 6, v, {}};
    addRow(g.glyphs, L.f6a, 33 * v, 11);
    addRow(g.glyphs, L.f6b, 33 * v + 11, 11);
    addRow(g.glyphs, L.f6c, 33 * v + 22, 11);
    addRow(g.glyphs, L.f6codes, 165, 11);
    t.push_back(g);
  }
  return t;
}

std::string glyphHeader(const std::vector<GlyphTable>& tables) {
  std::string s;
  s += "// Generated by tools/artgen together with the font sheets under gfx/fonts/.\n";
  s += "// Do not edit: change the generator instead.\n";
  s += "#pragma once\n\nnamespace graphics {\nnamespace glyphs {\n\n";
  s += "// {code, x, y, width, height} in the font's texture; a table ends with code 0.\n";
  s += "struct GlyphRecord {\n  int code;\n  int x;\n  int y;\n  int width;\n  int height;\n};\n\n";
  for (const GlyphTable& t : tables) {
    s += "inline constexpr GlyphRecord " + t.name + "[] = {\n";
    for (const Glyph& g : t.glyphs) {
      char line[96];
      std::snprintf(line, sizeof line, "    {%d, %d, %d, %d, %d},\n", g.code, g.x, g.y, g.width, g.height);
      s += line;
    }
    s += "    {0, 0, 0, 0, 0}};\n\n";
  }
  s += "// Texture index of each font type (0 is no font).\n";
  s += "inline constexpr int kFontTexture[7] = {0, 5, 5, 6, 6, 4, 30};\n\n";
  s += "// Pixel shift per variant of the types that draw every variant from their\n";
  s += "// variant-0 table (1, 2 and 5); 0 for the types with a table per variant.\n";
  s += "inline constexpr int kVariantShift[7] = {0, 16, 20, 0, 0, 8, 0};\n\n";
  s += "// Tables by font type (0 to 6) and variant (0 to 15); nullptr where none exists.\n";
  s += "inline constexpr const GlyphRecord* kGlyphTables[7][16] = {\n";
  for (int type = 0; type < 7; ++type) {
    s += "    {";
    for (int v = 0; v < 16; ++v) {
      std::string n = "nullptr";
      for (const GlyphTable& t : tables)
        if (t.fontType == type && t.variant == v) n = t.name;
      s += n + (v < 15 ? ", " : "");
    }
    s += type < 6 ? "},\n" : "}};\n\n";
  }
  s += "}  // namespace glyphs\n}  // namespace graphics\n";
  return s;
}

namespace {

// At the 8-pixel size the face's I and J differ only below the baseline,
// which the cell cuts off; these two are drawn by pixel instead.
const char* const kPixelI[] = {"####", ".##.", ".##.", ".##.", ".##.", ".##.", "####"};
const char* const kPixelJ[] = {"..##", "..##", "..##", "..##", "..##", "#.##", ".##."};

bool drawPixelLetter(cairo_t* cr, const FontStyle& st, int fontType, const Glyph& g, Color color) {
  if (fontType != 1 || (g.code != 'I' && g.code != 'J')) return false;
  const char* const* rows = g.code == 'I' ? kPixelI : kPixelJ;
  const int top = g.y + st.baseline - 7;
  for (int r = 0; r < 7; ++r)
    for (int c = 0; rows[r][c] != '\0'; ++c)
      if (rows[r][c] == '#') cairo_rectangle(cr, g.x + c, top + r, 1, 1);
  setSource(cr, color);
  cairo_fill(cr);
  return true;
}

void drawGlyph(cairo_t* cr, const FontStyle& st, int fontType, const Glyph& g, Color color) {
  cairo_save(cr);
  cairo_rectangle(cr, g.x, g.y, g.width, g.height);
  cairo_clip(cr);
  if (isSymbol(fontType, g.code)) {
    drawFontSymbol(cr, fontType, g.code, g.x, g.y, g.width, g.height, color);
  } else if (drawPixelLetter(cr, st, fontType, g, color)) {
  } else if (g.code != ' ') {
    setFont(cr, st.face, st.size, true);
    std::string s = glyphText(g.code);
    double adv = textAdvance(cr, s);
    double x = g.x + std::floor((g.width - adv) / 2.0 + 0.5);
    // The underscore sits below the baseline, outside the small cells: lift it.
    double base = g.y + st.baseline - (g.code == '_' ? 2 : 0);
    if (st.shadow) {
      x = g.x + std::floor((g.width - 1 - adv) / 2.0 + 0.5);
      text(cr, x + 1, base + 1, s, hex(0x000000, 0.55));
    }
    text(cr, x, base, s, color);
  }
  cairo_restore(cr);
}

void drawTable(cairo_t* cr, const GlyphTable& t, const FontStyle& st, Color c) {
  for (const Glyph& g : t.glyphs) drawGlyph(cr, st, t.fontType, g, c);
}

}  // namespace

void drawFontSheets(Output& out) {
  std::vector<GlyphTable> tables = glyphTables();
  {
    // Types 1 and 2 share a keyed sheet: glyph edges blend into the key grey,
    // which reads as a dark rim on the panels.
    Canvas c(227, 192);
    c.clear(pal::key);
    for (const GlyphTable& t : tables) {
      if (t.fontType == 1) drawTable(c.cr(), t, kStyle1, hex(kColors1[t.variant]));
      if (t.fontType == 2) drawTable(c.cr(), t, kStyle2, hex(kColors2[t.variant]));
    }
    out.png("gfx/fonts/font1.png", c, PngMode::Opaque);
  }
  {
    Canvas c(303, 344);
    for (const GlyphTable& t : tables) {
      if (t.fontType == 3) drawTable(c.cr(), t, kStyle3, hex(kColors3[t.variant]));
      if (t.fontType == 4) drawTable(c.cr(), t, kStyle4, hex(kColors4[t.variant]));
    }
    out.png("gfx/fonts/font2.png", c, PngMode::Alpha);
  }
  {
    Canvas c(60, 24);
    for (const GlyphTable& t : tables)
      if (t.fontType == 5) drawTable(c.cr(), t, kStyle5, hex(kColors5[t.variant]));
    out.png("gfx/fonts/font6X8.png", c, PngMode::Alpha);
  }
  {
    Canvas c(206, 176);
    for (const GlyphTable& t : tables)
      if (t.fontType == 6) {
        GlyphTable letters = t;
        letters.glyphs.clear();
        for (const Glyph& g : t.glyphs)
          if (g.code >= 32) letters.glyphs.push_back(g);
        drawTable(c.cr(), letters, kStyle6, hex(kColors6[t.variant]));
      }
    // The icons are shared by every variant.
    for (const GlyphTable& t : tables)
      if (t.fontType == 6 && t.variant == 0)
        for (const Glyph& g : t.glyphs)
          if (g.code < 32) drawGlyph(c.cr(), kStyle6, 6, g, hex(kColors6[0]));
    out.png("gfx/fonts/chatfont.png", c, PngMode::Alpha);
  }
}

}  // namespace art

#include "Modules.h"

namespace art {
void addFontJobs(Output& out, Jobs& jobs) {
  jobs.push_back([&out] { drawFontSheets(out); });
}
}  // namespace art
