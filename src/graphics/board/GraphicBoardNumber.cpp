/*
 * Draws one edge label of the board by copying a fixed-size cell from a picture sheet, picked by
 * number, orientation and state.
 */
#include "graphics/board/GraphicBoardNumber.h"

#include "gfx.h"

namespace graphics {

GraphicBoardNumber::GraphicBoardNumber(int px, int py, int number, bool bVisible, int orientation)
    : GraphicObject(true), x(px), y(py), dNumber(number), dOrientation(orientation)
{
    setVisible(bVisible);
}

void GraphicBoardNumber::draw()
{
    if (!isVisible() || cState < 0 || cState > 2)
        return;
    auto glyph = [this](int s) {
        RECT r;
        // Wide cells lie ten to a row: number 13 in state 2 starts at left 66, top 60 (12 + 48).
        if (dOrientation == 1) {
            r.left = (dNumber % 10) * 22;
            r.top = (dNumber / 10) * 12 + 24 * s;
            r.right = r.left + 22;
            r.bottom = r.top + 12;
        } else {
            r.left = (dNumber - 20) * 12;
            r.top = 66 + 22 * s;
            r.right = r.left + 12;
            r.bottom = r.top + 22;
        }
        BltObject(x, y, &r, dOrientation == 1 ? 8 : 7);
    };
    glyph(0);
    if (cState != 0)
        glyph(cState);
}

} // namespace graphics
