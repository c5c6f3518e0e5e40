#pragma once

#include "graphics/toolkit/ClippingObject.h"

// Turns raw presses, releases, repetitions and moves into clicks, over and
// out notices and a pressed (armed) flag.
class ClippingButton : public ClippingObject {
public:
    ClippingButton(int x, int y, int w, int h);
    ClippingButton(int x, int y, int w, int h, bool bRegister);

    void onLButtonDown(int x, int y) override;
    void onLButtonDownRepetition(int x, int y) override;
    void onLButtonUp(int x, int y) override;
    void onRButtonDown(int x, int y) override;
    void onRButtonDownRepetition(int x, int y) override;
    void onRButtonUp(int x, int y) override;
    void onMouseMove(int x, int y) override;
    void onKeyDown(const SDL_KeyboardEvent* key) override;
    void onActivate(bool bActivated) override;
    void onWheelUp(int x, int y) override;
    void onWheelDown(int x, int y) override;

    virtual void reset();
    virtual int getReleaseMode();
    // 1 (or any non-zero): a release inside keeps the pressed flag; 0: every
    // release clears it.
    virtual void setReleaseMode(int mode);
    virtual void onMouseOver(int x, int y);
    virtual void onMouseOut(int x, int y);
    virtual void onPressedOn(int x, int y);
    virtual void onPressedOff(int x, int y);
    virtual void onMouseClick(int x, int y);
    virtual void onRMouseClick(int x, int y);
    virtual bool isPressed();
    virtual void setPressed(bool b);
    virtual bool isLButtonPressedInside();
    virtual void setLButtonPressedInside(bool b);
    virtual bool isRButtonPressedInside();
    virtual void setRButtonPressedInside(bool b);

private:
    bool pressedInL = false;
    bool pressedInR = false;
    bool pressed = false;
    int releaseMode = 1;
};

// The position of the latest mouse motion, kept by the event services.
int getLastMouseX();
int getLastMouseY();
