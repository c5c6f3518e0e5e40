/*
 * Draws one line of text at a position that is computed ahead and cached. layoutText derives that
 * position from the item's rectangle, the font and the string; construction, moving and a change
 * of centring call it. Changing the string or the font does not, so the caller must call
 * layoutText afterwards or centred text is drawn at its old place.
 */
#include "graphics/toolkit/GraphicMenuItemText.h"

#include "graphics/toolkit/GraphicFont.h"
#include "utils/utils.h"

#include <log4cpp/Category.hh>

namespace graphics {

GraphicMenuItemText::GraphicMenuItemText(int x, int y, int w, int h, const std::string& s, int dFontType, int dVariant,
                                         int dId, bool bVisible, GraphicMenuItemListener* listener)
    : GraphicMenuItem(x, y, w, h, dId, bVisible, listener), sText(s), fontType(dFontType), variant(dVariant)
{
    // During construction this runs the version of this class, even if a derived class overrides
    // it.
    layoutText();
}

void GraphicMenuItemText::drawItem()
{
    try {
        GraphicFont::drawText(fontType, sText.c_str(), textX, textY, variant, drawMode);
    } catch (...) {
        getCategory("graphic.GraphicMenuItemText").error("Caught unknown exception in GraphicMenuItemText::drawItem()");
        throw;
    }
}

void GraphicMenuItemText::moveToX(int x)
{
    GraphicMenuItem::moveToX(x);
    layoutText();
}

void GraphicMenuItemText::moveToY(int y)
{
    GraphicMenuItem::moveToY(y);
    layoutText();
}

int GraphicMenuItemText::getTextX() { return textX; }

int GraphicMenuItemText::computeTextX(int dFontType, const std::string& t)
{
    if (t.empty() || !centered)
        return getPosX();
    // An item at x 100, 200 wide, puts a text of 80 pixels at 100 + 120 / 2 = 160. A text wider
    // than the item sticks out on both sides: 240 pixels start at 80.
    return getPosX() + (getPosWidth() - GraphicFont::getTextWidth(dFontType, t.c_str())) / 2;
}

int GraphicMenuItemText::getTextY() { return textY; }

int GraphicMenuItemText::computeTextY(int dFontType)
{
    if (!centered)
        return getPosY();
    // The height of the space glyph stands for the whole line, so the baseline does not depend on
    // which characters the text holds.
    return getPosY() + (getPosHeight() - GraphicFont::getGlyphHeight(dFontType, ' ')) / 2;
}

std::string GraphicMenuItemText::getText() { return sText; }
std::string& GraphicMenuItemText::text() { return sText; }
void GraphicMenuItemText::setText(const std::string& s) { sText = s; }
bool GraphicMenuItemText::isCentered() { return centered; }

void GraphicMenuItemText::setCentered(bool b)
{
    if (b != centered) {
        centered = b;
        layoutText();
    }
}

void GraphicMenuItemText::layoutText()
{
    textX = computeTextX(fontType, sText);
    textY = computeTextY(fontType);
}

int GraphicMenuItemText::getFontType() { return fontType; }
void GraphicMenuItemText::setFontType(int t) { fontType = t; }
int GraphicMenuItemText::getVariant() { return variant; }
void GraphicMenuItemText::setVariant(int v) { variant = v; }
int GraphicMenuItemText::getDrawMode() { return drawMode; }
void GraphicMenuItemText::setDrawMode(int m) { drawMode = m; }

} // namespace graphics
