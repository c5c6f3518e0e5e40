/*
 * Plays the animations of one board square and steps through a queue of types. setType swaps in
 * the picture or flic animation of a type; drawSquare draws it, advances its frames by a timer and
 * raises bFinished at the last one. updateFromQueue reads that flag to decide whether the next
 * waiting type may start, so a running animation gives way only if the square keeps being drawn.
 */
#include "graphics/board/GraphicSquare.h"

#include "gfx.h"
#include "graphics/anim/Animation.h"
#include "graphics/anim/FlicAnimation.h"
#include "graphics/anim/PictureAnimation.h"
#include "graphics/board/GraphicBoard.h"
#include "graphics/faces/FlicAnimationInfo.h"
#include "graphics/faces/PictureAnimationInfo.h"
#include "graphics/toolkit/GraphicFont.h"
#include "utils/utils.h"

#include <log4cpp/Category.hh>

namespace graphics {

namespace {
log4cpp::Category& logger()
{
    static log4cpp::Category& c = getCategory("graphic.GraphicSquare");
    return c;
}
} // namespace

// dType starts at -1, so this call passes the equality test and really loads type 0.
GraphicSquare::GraphicSquare() { setType(0); }

GraphicSquare::~GraphicSquare() = default;

void GraphicSquare::setPosition(int px, int py)
{
    x = px;
    y = py;
    if (animation) {
        animation->setX(px);
        animation->setY(py);
    }
}

void GraphicSquare::setType(int type)
{
    if (type == dType)
        return;
    try {
        // Zero means that no frame step is scheduled, so the timer of the new animation starts at
        // its first draw.
        dNextFrameTime = 0;
        dType = type;
        bFailureLogged = false;
        ot::RefPtr<PictureAnimationInfo> pict = GraphicBoard::getPictureSquareInfo(type);
        ot::RefPtr<FlicAnimationInfo> flic = GraphicBoard::getFlicSquareInfo(type);
        if (pict)
            animation = new PictureAnimation(pict, x, y);
        else if (flic)
            animation = new FlicAnimation(ot::RefPtr<AnimationInfo>(flic), x, y);
        else {
            animation = nullptr;
            logger().error("ERROR in GraphicSquare::setType(), no animation!");
        }
        if (animation)
            animation->setVisible(true);
    } catch (...) {
        logger().error("Caught unknown exception in GraphicSquare::setType()");
    }
}

void GraphicSquare::queueType(int type) { pendingTypes.push_back(type); }

void GraphicSquare::clearQueue() { pendingTypes.clear(); }

void GraphicSquare::reset()
{
    setType(0);
    dMoveNumber = 0;
    pendingTypes.clear();
}

void GraphicSquare::updateFromQueue()
{
    // Type 0 makes drawSquare return early and so never raises bFinished; without its own test
    // here the queue would stall.
    if (!(bFinished || dType == 0 || dType == 1))
        return;
    // Cleared even when nothing waits, so a type queued later behind a running animation waits for
    // the next last frame.
    bFinished = false;
    if (pendingTypes.empty())
        return;
    const int next = pendingTypes.front();
    pendingTypes.pop_front();
    setType(next);
}

bool GraphicSquare::isChanging() const { return !pendingTypes.empty(); }

void GraphicSquare::drawSquare()
{
    if (dType == 0)
        return;
    if (!bDrawable || !animation) {
        // Once per type, not once per frame.
        if (!bFailureLogged)
            logger().error("ERROR in GraphicSquare::drawSquare, square was not drawn");
        bFailureLogged = true;
        return;
    }
    animation->draw();
    if (bShowNumber) {
        const String text = format("%d", dMoveNumber);
        const int w = GraphicFont::getTextWidth(5, text.c_str());
        GraphicFont::drawText(5, text.c_str(), x + (22 - w) / 2, y + 7, 1, 1);
    }
    const unsigned now = g_last_flip_time;
    // A frame step takes at least two draws: one sets the due time, a later one advances the frame
    // and returns to zero. The signed difference keeps the comparison right when the unsigned
    // clock wraps.
    if (dNextFrameTime == 0) {
        dNextFrameTime = now + 20;
        // 4294967276 + 20 wraps to 0, which would read as unscheduled.
        if (dNextFrameTime == 0)
            dNextFrameTime = 1;
    } else if (static_cast<int>(now - dNextFrameTime) >= 0) {
        animation->updateFrame();
        if (animation->isLastFrame())
            bFinished = true;
        dNextFrameTime = 0;
    }
}

} // namespace graphics
