/*
 * Gives an event target a rectangle and picks the cursor's shape over it from the left button and
 * the caller's active flag.
 */
#include "graphics/toolkit/ClippingObject.h"

#include "graphics/toolkit/GraphicCursor.h"
#include "graphics/toolkit/ShellState.h"

ClippingObject::ClippingObject(int x, int y, int w, int h) : ClippingObject(x, y, w, h, true) {}

ClippingObject::ClippingObject(int x, int y, int w, int h, bool bRegister)
    : EventObject(bRegister), X(x), Y(y), W(w), H(h)
{}

void ClippingObject::updateCursorIfOver(int x, int y, bool bActive)
{
    if (graphicCursor != nullptr && contains(x, y))
        setCursorType(bActive);
}

void ClippingObject::setCursorType(bool bActive)
{
    // Tested again because this can be called directly, without updateCursorIfOver().
    if (graphicCursor == nullptr)
        return;
    if (isLButtonDown())
        graphicCursor->setType(bActive ? 7 : 11);
    else
        graphicCursor->setType(bActive ? 6 : 8);
}

bool ClippingObject::contains(int x, int y)
{
    // Uses the virtual getters, so a subclass that overrides them moves its hit area too. With x
    // 10 and width 5 the columns 10 to 14 are inside and 15 is not; a width or height of zero
    // contains nothing.
    const int gx = getX(), gy = getY();
    return gx <= x && x < gx + getWidth() && gy <= y && y < gy + getHeight();
}

bool ClippingObject::isActiveAndContains(int x, int y) { return isActive() && contains(x, y); }

int ClippingObject::getX() { return X; }
int ClippingObject::getY() { return Y; }
int ClippingObject::getWidth() { return W; }
int ClippingObject::getHeight() { return H; }
void ClippingObject::setX(int x) { X = x; }
void ClippingObject::setY(int y) { Y = y; }
void ClippingObject::setWidth(int w) { W = w; }
void ClippingObject::setHeight(int h) { H = h; }
