/*
 * Turns raw mouse events into button behaviour. A press records whether it began inside, and a
 * later repetition or release counts as a click only if it is inside too. The pressed flag is
 * separate from that record: it follows the pointer while the left button is held, and
 * setPressed() reports its changes. The empty handlers are hooks for subclasses.
 */
#include "graphics/toolkit/ClippingButton.h"

#include "graphics/toolkit/ShellState.h"

int getLastMouseX() { return lastMouseX; }
int getLastMouseY() { return lastMouseY; }

ClippingButton::ClippingButton(int x, int y, int w, int h) : ClippingButton(x, y, w, h, true) {}

ClippingButton::ClippingButton(int x, int y, int w, int h, bool bRegister) : ClippingObject(x, y, w, h, bRegister)
{
    releaseMode = 1;
    // Runs this class's reset(), not a subclass's override, since the object is still under
    // construction.
    reset();
}

void ClippingButton::onLButtonDown(int x, int y)
{
    // A press outside also clears the pressed flag, which may still be set from an earlier release
    // inside.
    const bool inside = contains(x, y);
    pressedInL = inside;
    setPressed(inside);
}

void ClippingButton::onLButtonDownRepetition(int x, int y)
{
    if (contains(x, y) && pressedInL)
        onMouseClick(x, y);
}

void ClippingButton::onLButtonUp(int x, int y)
{
    const bool inside = contains(x, y);
    // In this mode a press and release inside click and leave the flag set, while a release inside
    // after a press outside sets the flag without a click.
    if (releaseMode != 0) {
        if (!inside)
            setPressed(false);
        else if (pressedInL)
            onMouseClick(x, y);
        else
            setPressed(true);
    } else {
        // The click is sent before the flag is cleared, so onMouseClick() can still see the button
        // as pressed.
        if (inside && pressedInL)
            onMouseClick(x, y);
        setPressed(false);
    }
    // Forgotten after each release, so that a second release without a new press cannot click.
    pressedInL = false;
}

void ClippingButton::onRButtonDown(int x, int y) { pressedInR = contains(x, y); }

void ClippingButton::onRButtonDownRepetition(int x, int y)
{
    if (contains(x, y) && pressedInR)
        onRMouseClick(x, y);
}

void ClippingButton::onRButtonUp(int x, int y)
{
    if (contains(x, y) && pressedInR)
        onRMouseClick(x, y);
    pressedInR = false;
}

void ClippingButton::onMouseMove(int x, int y)
{
    const bool inside = contains(x, y);
    // This is the shared button state, not pressedInL. Pressing outside and dragging in therefore
    // sets the flag, and dragging out clears it, but the release gives no click.
    const bool down = isLButtonDown();
    if (inside && !down)
        onMouseOver(x, y);
    else if (inside)
        setPressed(true);
    else if (!down)
        onMouseOut(x, y);
    else
        setPressed(false);
}

void ClippingButton::onKeyDown(const SDL_KeyboardEvent*) {}

void ClippingButton::onActivate(bool bActivated)
{
    reset();
    // Ends a hover that no mouse move would end, using the last known position.
    if (!bActivated)
        onMouseOut(lastMouseX, lastMouseY);
}

void ClippingButton::onWheelUp(int, int) {}
void ClippingButton::onWheelDown(int, int) {}

void ClippingButton::reset()
{
    setPressed(false);
    pressedInL = false;
    pressedInR = false;
}

int ClippingButton::getReleaseMode() { return releaseMode; }
void ClippingButton::setReleaseMode(int mode) { releaseMode = mode; }
void ClippingButton::onMouseOver(int, int) {}
void ClippingButton::onMouseOut(int, int) {}
void ClippingButton::onPressedOn(int, int) {}
void ClippingButton::onPressedOff(int, int) {}
void ClippingButton::onMouseClick(int, int) {}
void ClippingButton::onRMouseClick(int, int) {}

bool ClippingButton::isPressed() { return pressed; }

void ClippingButton::setPressed(bool b)
{
    // The hooks run only on a real change and only while the object is active; the flag itself
    // changes in either case.
    if (b && !pressed) {
        pressed = true;
        if (isActive())
            onPressedOn(lastMouseX, lastMouseY);
    } else if (!b && pressed) {
        pressed = false;
        if (isActive())
            onPressedOff(lastMouseX, lastMouseY);
    }
}

bool ClippingButton::isLButtonPressedInside() { return pressedInL; }
void ClippingButton::setLButtonPressedInside(bool b) { pressedInL = b; }
bool ClippingButton::isRButtonPressedInside() { return pressedInR; }
void ClippingButton::setRButtonPressedInside(bool b) { pressedInR = b; }
