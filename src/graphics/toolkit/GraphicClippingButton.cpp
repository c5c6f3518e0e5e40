/*
 * Hiding the button also deactivates it as an event target, and showing it reactivates it.
 */
#include "graphics/toolkit/GraphicClippingButton.h"

namespace graphics {

GraphicClippingButton::GraphicClippingButton(int x, int y, int w, int h)
    : ClippingButton(x, y, w, h), GraphicObject(true)
{}

void GraphicClippingButton::setVisible(bool b)
{
    setActive(b);
    GraphicObject::setVisible(b);
}

} // namespace graphics
