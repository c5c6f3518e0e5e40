// The generated glyph tables against the font sheets drawn with them.
#include <gtest/gtest.h>

#include <algorithm>
#include <cstdlib>
#include <map>
#include <set>
#include <string>
#include <vector>

#include "ArtTestUtil.h"
#include "art/GlyphTables.h"

namespace {

using graphics::glyphs::GlyphRecord;
using graphics::glyphs::kGlyphTables;

// Copies the records up to the closing one with code 0. A missing variant is a null pointer and
// gives an empty list.
std::vector<GlyphRecord> tableOf(int type, int variant) {
  std::vector<GlyphRecord> v;
  for (const GlyphRecord* g = kGlyphTables[type][variant]; g && g->code != 0; ++g) v.push_back(*g);
  return v;
}

// Maps a font type to its sheet through the texture number; 4, 5 and 6 are the indexes of the same
// files in the program's texture table, and any other number falls to the chat font.
const char* sheetOf(int type) {
  switch (graphics::glyphs::kFontTexture[type]) {
    case 4: return "gfx/fonts/font6X8.png";
    case 5: return "gfx/fonts/font1.png";
    case 6: return "gfx/fonts/font2.png";
    default: return "gfx/fonts/chatfont.png";
  }
}

TEST(GlyphTables, HoldThePlacesTheLayoutFixes) {
  struct Fixed {
    int type, variant, code, x, y, w, h;
  };
  const Fixed fixed[] = {
      {1, 0, 'A', 0, 0, 9, 8},    {1, 0, 'W', 172, 0, 12, 8},     {1, 0, '0', 0, 8, 8, 8},
      {1, 0, ' ', 207, 8, 4, 8},  {2, 0, 'A', 0, 112, 9, 10},     {3, 0, 'A', 0, 0, 12, 12},
      {3, 0, 'x', 140, 168, 16, 16}, {4, 0, 'A', 0, 184, 12, 12}, {5, 0, '1', 0, 0, 6, 8},
      {5, 0, '0', 54, 0, 6, 8},   {6, 0, 'a', 0, 0, 8, 11},       {6, 0, 'A', 0, 11, 9, 11},
      {6, 0, 1, 0, 165, 11, 11},
  };
  for (const Fixed& f : fixed) {
    SCOPED_TRACE(std::to_string(f.type) + "/" + std::to_string(f.variant) + " code " + std::to_string(f.code));
    const GlyphRecord* found = nullptr;
    // Keeps the first record with the code; the loop also ends at once on a null table, which
    // leaves found null for the check below.
    for (const GlyphRecord* g = kGlyphTables[f.type][f.variant]; g && g->code; ++g)
      if (g->code == f.code && !found) found = g;
    ASSERT_NE(found, nullptr);
    EXPECT_EQ(found->x, f.x);
    EXPECT_EQ(found->y, f.y);
    EXPECT_EQ(found->width, f.w);
    EXPECT_EQ(found->height, f.h);
  }
}

TEST(GlyphTables, EachTypeHasItsCharacterSetInEveryVariant) {
  const std::string upper = "ABCDEFGHIJKLMNOPQRSTUVWXYZ", digits = "0123456789";
  std::string set1 = upper + digits + ".,;:()?!'/_=-+*<>\"ox " + std::string(1, '\xFE') + std::string(1, '\xFF');
  std::string set3 = upper + digits + "!?,.:-()dhsplxo ";
  std::string set4 = upper + digits + "!?,.:-()dhspl ";
  // The chat font: every printable ASCII character and the icons 1 to 11.
  std::string set6;
  for (int c = 1; c <= 11; ++c) set6 += static_cast<char>(c);
  for (int c = ' '; c <= '~'; ++c) set6 += static_cast<char>(c);
  struct Expect {
    int type, variants;
    std::string chars;
  };
  const Expect expect[] = {{1, 7, set1}, {2, 2, set1}, {3, 5, set3}, {4, 6, set4}, {5, 3, "1234567890"}, {6, 5, set6}};
  for (const Expect& e : expect)
    for (int v = 0; v < e.variants; ++v) {
      SCOPED_TRACE(std::to_string(e.type) + "/" + std::to_string(v));
      std::set<int> codes;
      // insert() reports a code already present. The set alone would swallow a duplicate and the
      // comparison below would still pass.
      for (const GlyphRecord& g : tableOf(e.type, v)) EXPECT_TRUE(codes.insert(g.code).second) << "twice: " << g.code;
      std::set<int> want;
      // Going through unsigned char turns the last two characters of set1 into 254 and 255; where
      // char is signed they would become -2 and -1.
      for (unsigned char ch : e.chars) want.insert(ch);
      EXPECT_EQ(codes, want);
    }
  // Variants 5 and 6 of type 3 lack the stones.
  for (int v = 5; v < 7; ++v) {
    std::set<int> codes;
    for (const GlyphRecord& g : tableOf(3, v)) codes.insert(g.code);
    EXPECT_EQ(codes.count('x') + codes.count('o'), 0u);
    // set3 has 26 letters, 10 digits and 16 other characters, 52 together; without x and o 50
    // remain.
    EXPECT_EQ(codes.size(), 50u);
  }
  // The first unused place of a type must be null, because the loops over variants in this file
  // stop there.
  EXPECT_EQ(kGlyphTables[0][0], nullptr);
  EXPECT_EQ(kGlyphTables[3][7], nullptr);
  EXPECT_EQ(kGlyphTables[4][6], nullptr);
  EXPECT_EQ(kGlyphTables[6][5], nullptr);
}

TEST(GlyphTables, ShiftedVariantsAreTheFirstTableMovedDown) {
  for (int type : {1, 2, 5}) {
    std::vector<GlyphRecord> base = tableOf(type, 0);
    // Ends at the first null table, or at 16 places if there is none. Variant 0 is the base and is
    // not compared with itself.
    for (int v = 1; v < 16 && kGlyphTables[type][v]; ++v) {
      std::vector<GlyphRecord> t = tableOf(type, v);
      // Records are compared by position, so the variants must have equal length and also list
      // their glyphs in the same order.
      ASSERT_EQ(t.size(), base.size());
      for (size_t i = 0; i < t.size(); ++i) {
        EXPECT_EQ(t[i].code, base[i].code);
        EXPECT_EQ(t[i].x, base[i].x);
        EXPECT_EQ(t[i].y, base[i].y + graphics::glyphs::kVariantShift[type] * v);
      }
    }
  }
}

// Every rectangle lies in its sheet, overlaps no other of its table, and has
// ink where the glyph should be (a space is empty).
TEST(GlyphTables, RectanglesMatchTheSheets) {
  for (int type = 1; type <= 6; ++type) {
    arttest::Picture sheet = arttest::loadPicture(sheetOf(type));
    ASSERT_TRUE(sheet.rgba) << sheetOf(type);
    // Decides how ink is recognised: on the colour-keyed sheet it is any colour but 0x404040, on
    // the others an alpha above 64, which leaves out faint edges.
    const bool keyed = graphics::glyphs::kFontTexture[type] == 5;
    for (int v = 0; v < 16 && kGlyphTables[type][v]; ++v) {
      std::vector<GlyphRecord> t = tableOf(type, v);
      for (size_t i = 0; i < t.size(); ++i) {
        const GlyphRecord& g = t[i];
        SCOPED_TRACE(std::to_string(type) + "/" + std::to_string(v) + " code " + std::to_string(g.code));
        ASSERT_GE(g.x, 0);
        ASSERT_GE(g.y, 0);
        ASSERT_LE(g.x + g.width, sheet.width());
        ASSERT_LE(g.y + g.height, sheet.height());
        // Starting at i + 1 tests each pair once and never a glyph against itself.
        for (size_t j = i + 1; j < t.size(); ++j) {
          const GlyphRecord& h = t[j];
          // Touching edges count as apart: a cell at x 0 with width 9 and a neighbour starting at
          // x 9 share no pixel.
          bool apart = g.x + g.width <= h.x || h.x + h.width <= g.x || g.y + g.height <= h.y || h.y + h.height <= g.y;
          EXPECT_TRUE(apart) << "overlaps code " << h.code;
        }
        int ink = 0;
        for (int y = g.y; y < g.y + g.height; ++y)
          for (int x = g.x; x < g.x + g.width; ++x)
            ink += keyed ? sheet.rgb(x, y) != 0x404040 : sheet.alpha(x, y) > 64;
        if (g.code == ' ')
          EXPECT_EQ(ink, 0);
        else
          EXPECT_GT(ink, 0);
      }
    }
  }
}

// The strong ink of a cell (faint edges left out), trimmed to its bounding box.
std::vector<std::string> inkShape(const arttest::Picture& sheet, const GlyphRecord& g, bool keyed) {
  auto inked = [&](int x, int y) {
    if (!keyed) return sheet.alpha(x, y) > 127;
    const uint32_t c = sheet.rgb(x, y);
    int d = 0;
    // Takes the largest distance of blue, green and red from 0x40. It must exceed 64, so a channel
    // counts from 129 upwards; a darker one is at most 64 away and never makes ink by itself.
    for (int k = 0; k < 24; k += 8) d = std::max(d, std::abs(static_cast<int>((c >> k) & 255) - 0x40));
    return d > 0x40;
  };
  // The box starts inside out, so the first inked pixel sets all four sides. A cell without ink
  // keeps y1 below y0, and the result is an empty list.
  int x0 = g.x + g.width, x1 = g.x - 1, y0 = g.y + g.height, y1 = g.y - 1;
  for (int y = g.y; y < g.y + g.height; ++y)
    for (int x = g.x; x < g.x + g.width; ++x)
      if (inked(x, y)) {
        x0 = std::min(x0, x);
        x1 = std::max(x1, x);
        y0 = std::min(y0, y);
        y1 = std::max(y1, y);
      }
  std::vector<std::string> rows;
  for (int y = y0; y <= y1; ++y) {
    rows.emplace_back();
    for (int x = x0; x <= x1; ++x) rows.back() += inked(x, y) ? '#' : '.';
  }
  return rows;
}

// Pixels in which two shapes differ, laid on each other at their top left.
int shapeDistance(const std::vector<std::string>& a, const std::vector<std::string>& b) {
  auto at = [](const std::vector<std::string>& s, size_t y, size_t x) {
    return y < s.size() && x < s[y].size() && s[y][x] == '#';
  };
  size_t h = std::max(a.size(), b.size()), w = 0;
  for (const auto& r : a) w = std::max(w, r.size());
  for (const auto& r : b) w = std::max(w, r.size());
  int d = 0;
  for (size_t y = 0; y < h; ++y)
    for (size_t x = 0; x < w; ++x) d += at(a, y, x) != at(b, y, x);
  return d;
}

// The move list's font tells I from J in every variant (the face's J hook
// lies below the 8-pixel cell, which left the two one pixel apart).
TEST(GlyphTables, TheSmallFontTellsIFromJ) {
  arttest::Picture sheet = arttest::loadPicture(sheetOf(1));
  ASSERT_TRUE(sheet.rgba) << sheetOf(1);
  for (int v = 0; v < 16 && kGlyphTables[1][v]; ++v) {
    std::map<int, std::vector<std::string>> shapes;
    for (const GlyphRecord& g : tableOf(1, v))
      if (g.code == 'I' || g.code == 'J') shapes[g.code] = inkShape(sheet, g, true);
    // Both letters must have been found, because operator[] below would quietly add an empty shape
    // for a missing one and the distance could still pass.
    ASSERT_EQ(shapes.size(), 2u);
    EXPECT_GE(shapeDistance(shapes['I'], shapes['J']), 6) << "variant " << v;
  }
}

}  // namespace
