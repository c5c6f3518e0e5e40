/*
 * Turns mouse events into the look state of one menu item and reports clicks to its listener by
 * id. The handlers set the look through updateState, which drops changes while the item is
 * disabled; the hover and release handlers first ask followsMouse, so a checked toggle item keeps
 * its look. The item has two positions, the ClippingButton area and the posX/posY that subclasses
 * draw at, and moveTo shifts both together.
 */
#include "graphics/toolkit/GraphicMenuItem.h"

#include "graphics/toolkit/GraphicMenuItemListener.h"

namespace graphics {

GraphicMenuItem::GraphicMenuItem(int x, int y, int w, int h, int dId, bool bVisible, GraphicMenuItemListener* l)
    : ClippingButton(x, y, w, h, false), posX(x), posY(y), posW(w), posH(h), id(dId), listener(l)
{
    // During construction this call reaches the version in this class, even when a subclass
    // overrides setVisible.
    setVisible(bVisible);
}

bool GraphicMenuItem::followsMouse() { return toggleMode == 0 || !checked; }

void GraphicMenuItem::updateState(char dState)
{
    if (enabled)
        setState(dState);
}

void GraphicMenuItem::onMouseOver(int, int)
{
    if (followsMouse())
        updateState(ITEM_STATE_OVER);
}

void GraphicMenuItem::onMouseOut(int, int)
{
    if (followsMouse())
        updateState(ITEM_STATE_NORMAL);
}

void GraphicMenuItem::onPressedOn(int, int) { updateState(ITEM_STATE_PRESSED); }

void GraphicMenuItem::onPressedOff(int, int)
{
    if (followsMouse())
        updateState(ITEM_STATE_NORMAL);
}

void GraphicMenuItem::onMouseClick(int, int)
{
    // The click leaves checked as it is and sets the look before calling the listener, so a
    // setChecked made there has the last word.
    if (toggleMode == 1)
        updateState(checked ? ITEM_STATE_PRESSED : ITEM_STATE_OVER);
    else
        updateState(ITEM_STATE_OVER);
    if (listener != nullptr)
        listener->onClickExternal(id);
}

void GraphicMenuItem::onLButtonDownRepetition(int x, int y)
{
    if (contains(x, y) && isLButtonPressedInside() && listener != nullptr)
        listener->onClickExternal(id);
}

void GraphicMenuItem::setActive(bool b)
{
    updateCursorIfOver(getLastMouseX(), getLastMouseY(), b);
    EventObject::setActive(b);
}

void GraphicMenuItem::drawItem() {}

int GraphicMenuItem::getToggleMode() { return toggleMode; }
void GraphicMenuItem::setToggleMode(int mode) { toggleMode = mode; }
bool GraphicMenuItem::isChecked() { return checked; }

void GraphicMenuItem::setChecked(bool b)
{
    // A disabled item takes the new flag but keeps its old look.
    checked = b;
    updateState(b ? ITEM_STATE_PRESSED : ITEM_STATE_NORMAL);
}

int GraphicMenuItem::getId() { return id; }
int GraphicMenuItem::getEventGroupId() { return eventGroup; }
void GraphicMenuItem::setEventGroupId(int group) { eventGroup = group; }
bool GraphicMenuItem::isVisible() { return visible; }

void GraphicMenuItem::setVisible(bool b)
{
    visible = b;
    setActive(b);
}

char GraphicMenuItem::getState() { return state; }
void GraphicMenuItem::setState(char dState) { state = dState; }
bool GraphicMenuItem::isEnabled() { return enabled; }
void GraphicMenuItem::setEnabled(bool b) { enabled = b; }
int GraphicMenuItem::getPosX() { return posX; }
int GraphicMenuItem::getPosY() { return posY; }
int GraphicMenuItem::getPosWidth() { return posW; }
int GraphicMenuItem::getPosHeight() { return posH; }
void GraphicMenuItem::setPosX(int x) { posX = x; }
void GraphicMenuItem::setPosY(int y) { posY = y; }
void GraphicMenuItem::setPosWidth(int w) { posW = w; }
void GraphicMenuItem::setPosHeight(int h) { posH = h; }

void GraphicMenuItem::moveToX(int x)
{
    // Keeps the offset between the two positions: getX() 12, posX 10, moved to 50 gives 52. It
    // must run before setPosX, which overwrites the old posX.
    setX(getX() + x - getPosX());
    setPosX(x);
}

void GraphicMenuItem::moveToY(int y)
{
    setY(getY() + y - getPosY());
    setPosY(y);
}

void GraphicMenuItem::moveTo(int x, int y)
{
    moveToX(x);
    moveToY(y);
}

GraphicMenuItemListener* GraphicMenuItem::getListener() { return listener; }

} // namespace graphics
