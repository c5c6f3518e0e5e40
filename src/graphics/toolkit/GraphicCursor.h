#pragma once

#include "graphics/toolkit/ClippingObject.h"
#include "ot/RefPtr.h"

#include <functional>

namespace graphics {

class Animation;

// The program's own mouse cursor: an animated picture that follows the mouse
// and changes its shape with what lies under it. Types 0 to 14.
class GraphicCursor : public ClippingObject {
public:
    static constexpr int CURSOR_TYPE_COUNT = 15;

    GraphicCursor();
    ~GraphicCursor() override;

    virtual void draw();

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

    void setType(int dType);
    void setTypeDefault();
    int getType() const { return cursorType; }
    void setPosition(int x, int y);
    void updatePosition();
    int getX() override { return posX; }
    int getY() override { return posY; }
    // The whole screen, whatever getX and getY say of the position.
    bool contains(int x, int y) override;
    bool isVisible() const { return visible; }
    void setVisible(bool b);
    Animation* getAnimation() const { return animation.get(); }
    // The point of the picture that lies on the mouse position.
    static void getHotSpot(int dType, int* dx, int* dy);

    static void releaseAnimationInfos();

    // Whether the system pointer is inside the window: 1 inside, 0 outside,
    // -1 unknown (the test is skipped). Tests replace it.
    static std::function<int()> pointerInsideWindow;

private:
    static void buildAnimationInfos();

    int posX = 0;
    int posY = 0;
    bool visible = false;
    int cursorType = -1;
    unsigned nextFrameTime = 0;
    ot::RefPtr<Animation> animation;
};

} // namespace graphics
