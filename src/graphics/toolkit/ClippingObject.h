#pragma once

#include "graphics/toolkit/EventObject.h"

// An event target with a rectangle; sets the drawn cursor's shape while the
// mouse is over it.
class ClippingObject : public EventObject {
public:
    ClippingObject(int x, int y, int w, int h);
    ClippingObject(int x, int y, int w, int h, bool bRegister);

    virtual void updateCursorIfOver(int x, int y, bool bActive);
    virtual void setCursorType(bool bActive);
    // Right and bottom edges are outside.
    virtual bool contains(int x, int y);
    virtual bool isActiveAndContains(int x, int y);
    virtual int getX();
    virtual int getY();
    virtual int getWidth();
    virtual int getHeight();
    virtual void setX(int x);
    virtual void setY(int y);
    virtual void setWidth(int w);
    virtual void setHeight(int h);

private:
    int X, Y, W, H;
};
