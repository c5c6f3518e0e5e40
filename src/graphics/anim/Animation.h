#pragma once

#include <vector>

#include "graphics/faces/AnimationInfo.h"
#include "graphics/toolkit/GraphicObject.h"
#include "ot/ManagedObject.h"
#include "ot/RefPtr.h"
#include "ot/SynchronizedObject.h"
#include "win32/win32.h"

namespace graphics {

// A drawable instance of an animation description at a position of the
// logical screen. Not registered with the frame's drawables: its owner moves
// it on with updateFrame when getPeriodMillis has passed and draws it while
// drawing itself. Built, updated, drawn and destroyed on the main thread.
class Animation : public virtual ot::ManagedObject, public GraphicObject {
public:
    Animation(INT x, INT y);
    ~Animation() override;

    virtual void setStatus(int dStatus);
    virtual void setFrameIndex(int dFrameIndex);
    // After a change of screen mode.
    virtual void reInit();
    virtual int getFinishedCount();
    virtual void setFinishedCount(int dFinishedCount);
    virtual int isEndReached();
    virtual void setEndReached(int dEndReached);
    virtual int getStatus();
    virtual int getFrameIndex();
    virtual int getX();
    virtual int getY();
    virtual int getWidth();
    virtual int getHeight();
    virtual void setX(int dX);
    virtual void setY(int dY);
    virtual void setWidth(int dWidth);
    virtual void setHeight(int dHeight);
    virtual bool isLastFrame() = 0;
    virtual int restart() = 0;
    virtual int updateFrame() = 0;
    virtual int getFrameCount() = 0;
    virtual int getPeriodMillis() = 0;
    // Part of the frame to draw; unset while left or right is -1.
    virtual RECT& getTextureRect();
    virtual void resetTextureRect();
    virtual void setTextureRect(const RECT& rect);
    virtual ot::RefPtr<AnimationInfo> getAnimationInfo();
    virtual void setAnimationInfo(const ot::RefPtr<AnimationInfo>& info);
    // The override when set, else the description's play mode.
    virtual int getPlayMode();
    virtual void setPlayMode(int dPlayMode);
    virtual void resetPlayMode();

    // While set, the menu items skip the animation.
    int isHalted() const { return halted; }
    void setHalted(int dHalted) { halted = dHalted; }

    bool isTextureRectSet() const { return textureRect.left != -1 && textureRect.right != -1; }

    // Every live animation, in construction order, under getSync().
    static std::vector<Animation*>& getAnimationVector();
    static ot::RefPtr<ot::SynchronizedObject> getSync();
    // Reopens every animation, after a change of screen mode.
    static void reInitAll();

protected:
    // True the first time only: a draw that fails every frame is logged once
    // per animation, not ten times a second.
    bool isFirstDrawFailure()
    {
        const bool first = !drawFailureLogged;
        drawFailureLogged = true;
        return first;
    }

    int playModeOverride = -1;
    int frameIndex = -1;
    int status = 0;
    int x;
    int y;
    int width = 0;
    int height = 0;
    RECT textureRect{-1, -1, -1, -1};
    int finishedCount = 0;
    int endReached = 0;
    ot::RefPtr<AnimationInfo> animationInfo;
    int halted = 0;

private:
    bool drawFailureLogged = false;
};

} // namespace graphics
