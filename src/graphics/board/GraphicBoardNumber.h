#pragma once

#include "graphics/toolkit/GraphicObject.h"

namespace graphics {

// A number or letter of the board's edge: 0 plain, 1 under the mouse, 2 last move.
class GraphicBoardNumber : public GraphicObject {
public:
    // dOrientation 1: horizontal glyphs (top and bottom), 0: vertical (sides).
    GraphicBoardNumber(int x, int y, int dNumber, bool bVisible, int dOrientation);

    void draw() override;

    char getState() const { return cState; }
    void setState(char s) { cState = s; }
    int getNumber() const { return dNumber; }
    int getX() const { return x; }
    int getY() const { return y; }

private:
    int x, y;
    char cState = 0;
    int dNumber;
    int dOrientation;
};

} // namespace graphics
