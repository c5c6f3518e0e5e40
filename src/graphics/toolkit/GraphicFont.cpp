/*
 * Measures and draws text one character at a time from constant glyph tables, keeping no state
 * between calls. For drawing, chooseTable finds the table and the vertical shift of a variant,
 * findGlyph looks up each character, and the resulting source rectangle is checked against the
 * texture before it is blitted. Measuring and glyph queries use the table of variant 0.
 */
#include "graphics/toolkit/GraphicFont.h"

#include "gfx.h"
#include "utils/utils.h"

#include <log4cpp/Category.hh>

namespace graphics {

namespace {

// For these types all variants share one table, and their pictures lie at equal vertical steps in
// the same texture.
bool singleTableType(int dFontType) { return dFontType == 1 || dFontType == 2 || dFontType == 5; }

// The table to draw a variant from and its vertical shift in the texture;
// false when the type or variant has none.
bool chooseTable(int dFontType, int dVariant, const GraphicFontGlyph** table, int* shift)
{
    // The limits also keep the table indices below in range. With type 1 and variant 3, the table
    // is kGlyphTables[1][0] and the shift is 3 * kVariantShift[1].
    if (dFontType < 1 || dFontType > 6 || dVariant < 0 || dVariant >= 16)
        return false;
    if (singleTableType(dFontType)) {
        *table = glyphs::kGlyphTables[dFontType][0];
        *shift = dVariant * glyphs::kVariantShift[dFontType];
    } else {
        *table = glyphs::kGlyphTables[dFontType][dVariant];
        *shift = 0;
    }
    return *table != nullptr;
}

void blit(int x, int y, RECT& r, int texture, int dMode)
{
    if (dMode == 1)
        SignBltObject(x, y, &r, texture);
    else
        BltObject(x, y, &r, texture);
}

// A shifted variant beyond the sheet would read outside the texture.
bool insideTexture(int texture, const RECT& r)
{
    TextureInfo* info = getTextureInfo(texture);
    // Without a known texture size there is nothing to check against, so the glyph is let through.
    if (info == nullptr || info->height <= 0)
        return true;
    return r.bottom <= info->height && r.right <= info->width;
}

} // namespace

GraphicFont::GraphicFont() { getCategory("graphic.GraphicFont").debug("Constructing GraphicFont"); }

// Type 0 passes the range test here, unlike in getFontTexture and chooseTable.
const GraphicFontGlyph* GraphicFont::getGlyphTable(int dFontType, int dVariant)
{
    if (dFontType < 0 || dFontType > 6 || dVariant < 0 || dVariant >= 16)
        return nullptr;
    return glyphs::kGlyphTables[dFontType][dVariant];
}

int GraphicFont::getFontTexture(int dFontType)
{
    if (dFontType < 1 || dFontType > 6)
        return -1;
    return glyphs::kFontTexture[dFontType];
}

const GraphicFontGlyph* GraphicFont::findGlyph(char c, const GraphicFontGlyph* table)
{
    if (table == nullptr)
        return nullptr;
    // Codes compare as unsigned bytes, so 254 and 255 are found.
    const int code = static_cast<unsigned char>(c);
    // A linear search that ends at the record with code 0, so the character 0 itself is never
    // found.
    for (const GraphicFontGlyph* g = table; g->code != 0; ++g)
        if (g->code == code)
            return g;
    return nullptr;
}

bool GraphicFont::hasGlyph(char c, int dFontType) { return findGlyph(c, getGlyphTable(dFontType, 0)) != nullptr; }

// Characters without a glyph add nothing, just as drawText does not advance for them.
int GraphicFont::getTextWidth(int dFontType, const char* text)
{
    const GraphicFontGlyph* table = getGlyphTable(dFontType, 0);
    if (text == nullptr || table == nullptr)
        return 0;
    int w = 0;
    for (const char* p = text; *p != '\0'; ++p)
        if (const GraphicFontGlyph* g = findGlyph(*p, table))
            w += g->width;
    return w;
}

int GraphicFont::getGlyphHeight(int dFontType, char c)
{
    const GraphicFontGlyph* g = findGlyph(c, getGlyphTable(dFontType, 0));
    return g != nullptr ? g->height : 0;
}

void GraphicFont::drawText(int dFontType, const char* text, int x, int y, int dVariant, int dMode)
{
    const GraphicFontGlyph* table = nullptr;
    int shift = 0;
    if (text == nullptr || !chooseTable(dFontType, dVariant, &table, &shift))
        return;
    const int texture = glyphs::kFontTexture[dFontType];
    for (const char* p = text; *p != '\0'; ++p) {
        const GraphicFontGlyph* g = findGlyph(*p, table);
        if (g == nullptr)
            continue;
        // Right and bottom are exclusive. A glyph at 10, 20 of size 8 by 12 with a shift of 40
        // gives the rectangle 10, 60, 18, 72.
        RECT r{g->x, g->y + shift, g->x + g->width, g->y + shift + g->height};
        if (insideTexture(texture, r))
            blit(x, y, r, texture, dMode);
        // Advances even when the glyph lay outside the texture, so the following characters keep
        // their places.
        x += g->width;
    }
}

void GraphicFont::drawTextClipped(int dFontType, const char* text, int x, int y, int dVariant, int xLeft, int xRight,
                                  int dMode)
{
    // The same table and shift as drawText: the variants of the single-table
    // types have no table of their own.
    const GraphicFontGlyph* table = nullptr;
    int shift = 0;
    if (text == nullptr || !chooseTable(dFontType, dVariant, &table, &shift))
        return;
    const int texture = glyphs::kFontTexture[dFontType];
    for (const char* p = text; *p != '\0'; ++p) {
        const GraphicFontGlyph* g = findGlyph(*p, table);
        if (g == nullptr)
            continue;
        const int w = g->width;
        // A glyph that crosses a limit loses the same columns in the source as on the screen. With
        // x 95, w 10, xLeft 100 and xRight 200, cutLeft is 5: the source starts five columns in
        // and is drawn at 100.
        if (xLeft < x + w && x < xRight) {
            const int cutLeft = x < xLeft ? xLeft - x : 0;
            const int cutRight = xRight < x + w ? x + w - xRight : 0;
            RECT r{g->x + cutLeft, g->y + shift, g->x + w - cutRight, g->y + shift + g->height};
            if (insideTexture(texture, r))
                blit(x + cutLeft, y, r, texture, dMode);
        }
        // The full width counts even for a cut or hidden glyph, which keeps the text aligned with
        // drawText.
        x += w;
    }
}

} // namespace graphics
