/*
 * Checks text measuring and drawing in GraphicFont without a screen. The measuring tests call the
 * static functions directly, and the drawing tests keep a BlitRecorder alive while text is drawn
 * and then read position, source rectangle, texture index and deferred flag from its records.
 * Characters that a font lacks take no width and produce no blit.
 */
#include "GuiTestSupport.h"

#include "graphics/toolkit/GraphicFont.h"

#include <gtest/gtest.h>

namespace {

using graphics::GraphicFont;
using guitest::BlitRecorder;

TEST(FontTest, MeasuresOnlyTheGlyphsTheFontHas)
{
    EXPECT_EQ(0, GraphicFont::getTextWidth(1, ""));
    EXPECT_EQ(0, GraphicFont::getTextWidth(1, nullptr));
    const int ab = GraphicFont::getTextWidth(1, "AB");
    // Each of the two glyphs advances by 9 pixels.
    EXPECT_EQ(18, ab);
    // Lower-case letters other than the o and x symbols are not in font 1.
    EXPECT_EQ(ab, GraphicFont::getTextWidth(1, "AqB"));
    EXPECT_FALSE(GraphicFont::hasGlyph('q', 1));
    EXPECT_TRUE(GraphicFont::hasGlyph('x', 1));
    EXPECT_EQ(0, GraphicFont::getTextWidth(9, "AB"));
    EXPECT_EQ(8, GraphicFont::getGlyphHeight(1, 'A'));
    EXPECT_EQ(0, GraphicFont::getGlyphHeight(1, 'q'));
    EXPECT_EQ(12, GraphicFont::getGlyphHeight(3, 'A'));
    EXPECT_EQ(16, GraphicFont::getGlyphHeight(3, 'x'));
}

TEST(FontTest, HighCodesAreFoundAsUnsignedBytes)
{
    // Where plain char is signed these two become -2 and -1, so a lookup that did not convert to
    // unsigned char would miss them.
    const char high[] = {static_cast<char>(254), static_cast<char>(255), 0};
    EXPECT_TRUE(GraphicFont::hasGlyph(high[0], 1));
    EXPECT_TRUE(GraphicFont::hasGlyph(high[1], 1));
    EXPECT_EQ(16, GraphicFont::getTextWidth(1, high));
}

TEST(FontTest, TablesOutsideTheIndexAreRefused)
{
    // The number of variants differs by font, so the refused index is not the same for each; fonts
    // -1 and 7 do not exist.
    EXPECT_EQ(nullptr, GraphicFont::getGlyphTable(3, 7));
    EXPECT_EQ(nullptr, GraphicFont::getGlyphTable(6, 5));
    EXPECT_EQ(nullptr, GraphicFont::getGlyphTable(1, 16));
    EXPECT_EQ(nullptr, GraphicFont::getGlyphTable(-1, 0));
    EXPECT_EQ(nullptr, GraphicFont::getGlyphTable(7, 0));
    EXPECT_EQ(-1, GraphicFont::getFontTexture(0));
    EXPECT_EQ(30, GraphicFont::getFontTexture(6));
    BlitRecorder rec;
    GraphicFont::drawText(3, "A", 0, 0, 7, 0);
    GraphicFont::drawText(1, "A", 0, 0, 15, 0);  // shifted beyond the sheet
    GraphicFont::drawTextClipped(4, "A", 0, 0, 9, 0, 100, 0);
    EXPECT_TRUE(rec.records.empty());
}

TEST(FontTest, DrawsGlyphByGlyphWithTheVariantsShift)
{
    BlitRecorder rec;
    GraphicFont::drawText(1, "AqB", 100, 50, 3, 0);
    ASSERT_EQ(2u, rec.records.size());
    const auto& a = rec.records[0];
    EXPECT_EQ(100, a.x);
    EXPECT_EQ(50, a.y);
    EXPECT_EQ(5, a.textureIndex);
    EXPECT_EQ(48, a.rect.top);  // variant 3 of font 1: 48 pixels lower
    EXPECT_EQ(56, a.rect.bottom);
    EXPECT_FALSE(a.deferred);
    // The q is skipped without leaving a gap: 100 + 9 = 109.
    EXPECT_EQ(109, rec.records[1].x);

    rec.clear();
    GraphicFont::drawText(5, "10", 0, 0, 1, 1);
    ASSERT_EQ(2u, rec.records.size());
    EXPECT_TRUE(rec.records[0].deferred);
    EXPECT_EQ(4, rec.records[0].textureIndex);
    EXPECT_EQ(8, rec.records[0].rect.top);
    EXPECT_EQ(54, rec.records[1].rect.left);  // '0' is the last digit cell
}

TEST(FontTest, ClippedDrawCutsPartialGlyphsAndSkipsOuterOnes)
{
    BlitRecorder rec;
    // "AB" in font 1: A covers 10..18, B 19..27.
    struct Case {
        // The right limit is exclusive. With 14..100 the A loses its columns 10 to 13 and is drawn
        // at 14 with 5 columns. With 12..16 it is cut on both sides to 4 columns. With 0..10
        // nothing is drawn, since A starts at 10.
        int left, right;
        size_t blits;
        int firstX, firstWidth;
    } cases[] = {
        {0, 100, 2, 10, 9}, {14, 100, 2, 14, 5}, {0, 22, 2, 10, 9}, {30, 40, 0, 0, 0}, {0, 10, 0, 0, 0}, {12, 16, 1, 12, 4},
    };
    for (const Case& c : cases) {
        rec.clear();
        GraphicFont::drawTextClipped(1, "AB", 10, 0, 0, c.left, c.right, 0);
        // A fatal check, because the code below reads the first record.
        ASSERT_EQ(c.blits, rec.records.size()) << c.left << ".." << c.right;
        if (c.blits == 0)
            continue;
        EXPECT_EQ(c.firstX, rec.records[0].x);
        EXPECT_EQ(c.firstWidth, rec.records[0].rect.right - rec.records[0].rect.left);
    }
    rec.clear();
    GraphicFont::drawTextClipped(1, "AB", 10, 0, 0, 0, 22, 0);
    // B starts at 19 and the limit is 22, which leaves 3 columns.
    EXPECT_EQ(3, rec.records[1].rect.right - rec.records[1].rect.left);  // B cut on the right
    // Variants of the single-table fonts are drawn from the shifted sheet.
    rec.clear();
    GraphicFont::drawTextClipped(1, "A", 0, 0, 2, 0, 100, 1);
    ASSERT_EQ(1u, rec.records.size());
    // Each variant lies 16 pixels lower on the sheet: 2 * 16 = 32.
    EXPECT_EQ(32, rec.records[0].rect.top);
    EXPECT_TRUE(rec.records[0].deferred);
}

} // namespace
