#pragma once

#include "ot/RefPtr.h"

#include <deque>

namespace graphics {

class Animation;
class GraphicBoard;

// One square of a board view: the animation of its square type, the types
// waiting to be shown, and its move number.
class GraphicSquare {
public:
    GraphicSquare();
    virtual ~GraphicSquare();

    // Out-of-range types are refused (logged, no animation).
    void setType(int dType);
    void queueType(int dType);
    void clearQueue();
    // Type 0, number 0, nothing pending.
    void reset();
    // Takes the oldest pending type once the current one is empty (0 or 1)
    // or its animation has reached its last frame.
    void updateFromQueue();
    void drawSquare();
    // A type is waiting to be shown: a new stone's appearance is under way
    // (the cycling stone waits in the queue until the appearance ends).
    bool isChanging() const;

    int getType() const { return dType; }
    Animation* getAnimation() const { return animation.get(); }
    const std::deque<int>& getPendingTypes() const { return pendingTypes; }
    bool isFinished() const { return bFinished; }
    void setFinished(bool b) { bFinished = b; }
    void setMoveNumber(int n) { dMoveNumber = n; }
    int getMoveNumber() const { return dMoveNumber; }
    void setShowNumber(bool b) { bShowNumber = b; }
    bool isShowNumber() const { return bShowNumber; }
    void setPosition(int x, int y);
    int getX() const { return x; }
    int getY() const { return y; }
    void setDrawable(bool b) { bDrawable = b; }
    bool isDrawable() const { return bDrawable; }

private:
    bool bFinished = false;
    ot::RefPtr<Animation> animation;
    int dType = -1;
    std::deque<int> pendingTypes;
    bool bShowNumber = false;
    int x = 0;
    int y = 0;
    unsigned dNextFrameTime = 0;
    bool bDrawable = false;
    int dMoveNumber = 0;
    bool bFailureLogged = false;
};

} // namespace graphics
