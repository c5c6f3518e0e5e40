/*
 * Keeps one strip text with its left and right edges and its state. The constructor adds the
 * marker and measures, cutting measures again, and scroll shifts both edges together so the width
 * stays the same while the text moves.
 */
#include "graphics/toolkit/GraphicSysComMessage.h"

#include "graphics/toolkit/GraphicFont.h"
#include "utils/utils.h"

#include <log4cpp/Category.hh>

namespace graphics {

GraphicSysComMessage::GraphicSysComMessage(const std::string& text, int type) : dType(type)
{
    getCategory("graphic.GraphicSysComMessage").debug(format("Text message: %s", text.c_str()));
    // Marker glyph (an icon of the strip's font), a blank, then the text.
    sText.push_back(static_cast<char>(dType == 0 ? 7 : 5));
    sText.push_back(' ');
    sText += text;
    dState = WAITING;
    // Must be set before measure, which derives the right edge from it.
    dPosX = 786;
    measure();
}

void GraphicSysComMessage::measure() { dEndX = dPosX + GraphicFont::getTextWidth(6, sText.c_str()); }

void GraphicSysComMessage::cutLastCharacter()
{
    if (!sText.empty()) {
        sText.pop_back();
        measure();
    }
}

int GraphicSysComMessage::scroll(int dPixels)
{
    if (dState == MOVING) {
        dPosX -= dPixels;
        dEndX -= dPixels;
        // A text 100 wide starts with its end at 886 and finishes after 291 steps of 3, with its
        // end at 13.
        if (dEndX <= 14)
            dState = FINISHED;
    }
    return dPosX;
}

} // namespace graphics
