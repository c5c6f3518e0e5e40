#pragma once

#include "art/GlyphTables.h"

namespace graphics {

// One glyph: its character code and rectangle in the font's texture. Tables
// end with a record whose code is 0. The tables are generated together with
// the font sheets (tools/artgen).
typedef glyphs::GlyphRecord GraphicFontGlyph;

// The bitmap fonts: six font types, each with one or more variants, drawn
// glyph by glyph from fixed textures. All operations are static.
class GraphicFont {
public:
    GraphicFont();

    // dMode 1 defers the blits to the end of the frame; any other value draws
    // at once. Characters the font lacks are skipped.
    static void drawText(int dFontType, const char* text, int x, int y, int dVariant, int dMode);
    // Draws only the columns xLeft <= column < xRight.
    static void drawTextClipped(int dFontType, const char* text, int x, int y, int dVariant, int xLeft, int xRight,
                                int dMode);
    static int getTextWidth(int dFontType, const char* text);
    static int getGlyphHeight(int dFontType, char c);
    static bool hasGlyph(char c, int dFontType);
    static const GraphicFontGlyph* findGlyph(char c, const GraphicFontGlyph* table);
    // Null for a type or variant without a table.
    static const GraphicFontGlyph* getGlyphTable(int dFontType, int dVariant);
    // Texture index of the type, -1 for an unknown type.
    static int getFontTexture(int dFontType);
};

} // namespace graphics
