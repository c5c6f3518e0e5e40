/*
 * Draws a menu row made of a caption and two further texts. Both draw entry points run the same
 * routine and differ only in the mode number, 0 or 1, which is handed to every text and to the
 * marks.
 */
#include "graphics/screens/GraphicMenuItemButtonMove.h"

#include "graphics/anim/Animation.h"
#include "graphics/toolkit/GraphicFont.h"

namespace graphics {

GraphicMenuItemButtonMove::GraphicMenuItemButtonMove(int x, int y, const std::string& sText, int dType, int dId,
                                                     bool bVisible, GraphicMenuItemListener* listener)
    : GraphicMenuItemButton(x, y, sText, dType, dId, bVisible, listener)
{}

void GraphicMenuItemButtonMove::drawAll(Animation* animation, const ButtonStateRecord& record, int dMode)
{
    // Without an animation the whole row is skipped, the second and third texts included.
    if (animation == nullptr)
        return;
    const int font = record.fontType;
    const std::string text = getText();
    // The height is computed once from the caption and reused, so all three texts share a line.
    const int y = computeButtonTextY(animation, font, text);
    GraphicFont::drawText(font, text.c_str(), computeButtonTextX(animation, font, text), y, record.fontVariant, dMode);
    GraphicFont::drawText(font, secondText.c_str(), secondTextX, y, record.fontVariant, dMode);
    GraphicFont::drawText(font, thirdText.c_str(), thirdTextX, y, record.fontVariant, dMode);
    drawMarks(animation, record, dMode);
}

void GraphicMenuItemButtonMove::drawTexts(Animation* animation, const ButtonStateRecord& record)
{
    drawAll(animation, record, 0);
}

void GraphicMenuItemButtonMove::drawTextsDeferred(Animation* animation, const ButtonStateRecord& record)
{
    drawAll(animation, record, 1);
}

} // namespace graphics
