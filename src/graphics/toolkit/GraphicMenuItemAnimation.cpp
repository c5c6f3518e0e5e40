/*
 * Draws a menu item as an animation chosen by type, with a second one in its place while the mouse
 * is over it. Both are built from the four infos stored at construction: setAnimationType rebuilds
 * the first, while the over animation is built once, from info 3. A texture rectangle can limit
 * the shown part, but its setters only store values; checkTextureRectForAllAnimations passes them
 * on to both animations. Position changes go to both as well, since each keeps its own.
 */
#include "graphics/toolkit/GraphicMenuItemAnimation.h"

#include "graphics/anim/Animation.h"
#include "graphics/anim/FlicAnimation.h"
#include "graphics/anim/PictureAnimation.h"
#include "graphics/faces/AnimationInfo.h"
#include "graphics/faces/Face.h"
#include "graphics/faces/PictureAnimationInfo.h"
#include "utils/utils.h"

#include <log4cpp/Category.hh>

namespace graphics {

namespace {
log4cpp::Category& logger()
{
    static log4cpp::Category& c = getCategory("graphic.GraphicMenuItemAnimation");
    return c;
}
} // namespace

GraphicMenuItemAnimation::GraphicMenuItemAnimation(int x, int y, int w, int h, int dAnimationType, int dId,
                                                   bool bVisible, GraphicMenuItemListener* listener,
                                                   const ot::RefPtr<AnimationInfo>& info,
                                                   const ot::RefPtr<AnimationInfo>& infoOver)
    : GraphicMenuItem(x, y, w, h, dId, bVisible, listener)
{
    // Types 0 to 2 all show the same info here, and type 3 shows infoOver.
    infos[0] = infos[1] = infos[2] = info;
    infos[3] = infoOver;
    init(dAnimationType);
}

GraphicMenuItemAnimation::GraphicMenuItemAnimation(int x, int y, int w, int h, int dAnimationType, int dId,
                                                   bool bVisible, GraphicMenuItemListener* listener,
                                                   const ot::RefPtr<Face>& face)
    : GraphicMenuItem(x, y, w, h, dId, bVisible, listener)
{
    // Without a face the infos stay null, so no animation is built and drawItem draws nothing.
    if (face)
        for (int i = 0; i < 4; ++i)
            infos[i] = face->getAnimationInfo(i);
    init(dAnimationType);
}

GraphicMenuItemAnimation::~GraphicMenuItemAnimation() = default;

void GraphicMenuItemAnimation::init(int dAnimationType)
{
    // No type is set yet, so the early return in setAnimationType cannot skip the first build for
    // types 0 to 3.
    animationType = -1;
    resetTextureRect();
    setAnimationType(dAnimationType);
    animationOver = buildAnimation(3);
    textureRectUsed = false;
    // Now that the animation exists, the rectangle becomes its full size.
    resetTextureRect();
}

ot::RefPtr<Animation> GraphicMenuItemAnimation::buildAnimation(int index)
{
    if (index < 0 || index > 3) {
        logger().error(format("Error in GraphicMenuItemAnimation, no animation info index %d", index));
        return ot::RefPtr<Animation>();
    }
    const ot::RefPtr<AnimationInfo>& info = infos[index];
    if (!info)
        return ot::RefPtr<Animation>();
    if (info->getFormat() == 0)
        return ot::RefPtr<Animation>(new FlicAnimation(info, getPosX(), getPosY()));
    if (info->getFormat() == 1) {
        // An info with format 1 that is no PictureAnimationInfo gives a null cast and so no
        // animation.
        ot::RefPtr<PictureAnimationInfo> pict = ot::dynamicCast<PictureAnimationInfo>(info);
        if (pict)
            return ot::RefPtr<Animation>(new PictureAnimation(pict, getPosX(), getPosY()));
    }
    return ot::RefPtr<Animation>();
}

int GraphicMenuItemAnimation::getAnimationType() { return animationType; }

void GraphicMenuItemAnimation::setAnimationType(int dType)
{
    if (dType == animationType)
        return;
    animationType = dType;
    animation = buildAnimation(dType);
    // The new animation knows nothing of the rectangle, which keeps its values across type
    // changes.
    if (textureRectUsed)
        applyTextureRect(animation.get());
    setState(ITEM_STATE_NORMAL);
}

bool GraphicMenuItemAnimation::isTextureRectUsed() { return textureRectUsed; }
void GraphicMenuItemAnimation::setTextureRectUsed(bool b) { textureRectUsed = b; }

void GraphicMenuItemAnimation::applyTextureRect(Animation* a)
{
    if (a == nullptr)
        return;
    // Turns the size into right and bottom edges: x 10, y 5, width 20, height 8 gives 10, 5, 30,
    // 13.
    RECT r{textureRect.x, textureRect.y, textureRect.x + textureRect.width, textureRect.y + textureRect.height};
    a->setTextureRect(r);
}

void GraphicMenuItemAnimation::checkTextureRectForAllAnimations()
{
    // Both are required: if one is missing, the other is left unchanged too.
    if (!animation || !animationOver) {
        logger().error(missingAnimationText());
        return;
    }
    if (textureRectUsed) {
        applyTextureRect(animation.get());
        applyTextureRect(animationOver.get());
    } else {
        animation->resetTextureRect();
        animationOver->resetTextureRect();
    }
}

GraphicTextureRect GraphicMenuItemAnimation::getTextureRect() { return textureRect; }
void GraphicMenuItemAnimation::setTextureRect(const GraphicTextureRect& r) { textureRect = r; }

void GraphicMenuItemAnimation::resetTextureRect()
{
    if (animation)
        textureRect = {0, 0, animation->getWidth(), animation->getHeight()};
    else
        textureRect = {-1, -1, -1, -1};
}

void GraphicMenuItemAnimation::onMouseOut(int x, int y)
{
    // Rewound so that the next mouse-over starts at the first frame.
    if (animationOver)
        animationOver->restart();
    GraphicMenuItem::onMouseOut(x, y);
}

void GraphicMenuItemAnimation::drawItem()
{
    try {
        // Without an over animation the normal one is drawn in the over state too.
        Animation* current = (getState() == ITEM_STATE_OVER && animationOver) ? animationOver.get() : animation.get();
        if (current != nullptr && !current->isHalted() && isVisible()) {
            current->setVisible(true);
            // Drawing comes before the frame step, so the first frame is shown before it advances.
            current->draw();
            current->updateFrame();
        }
    } catch (...) {
        logger().error(drawFailureText());
        throw;
    }
}

void GraphicMenuItemAnimation::setPosX(int x)
{
    if (animation)
        animation->setX(x);
    if (animationOver)
        animationOver->setX(x);
    GraphicMenuItem::setPosX(x);
}

void GraphicMenuItemAnimation::setPosY(int y)
{
    if (animation)
        animation->setY(y);
    if (animationOver)
        animationOver->setY(y);
    GraphicMenuItem::setPosY(y);
}

const char* GraphicMenuItemAnimation::missingAnimationText()
{
    return "Error in GraphicMenuItemAnimation::checkTextureRectForAllAnimations(), this->animation  or "
           "this->animationOver is null";
}

const char* GraphicMenuItemAnimation::drawFailureText()
{
    return "Caught unknown exception in GraphicMenuItemAnimation::drawItem()";
}

// setAnimationType puts a new object here, so a reference kept by a caller goes on holding the old
// one.
ot::RefPtr<Animation> GraphicMenuItemAnimation::getAnimation() { return animation; }
ot::RefPtr<Animation> GraphicMenuItemAnimation::getAnimationOver() { return animationOver; }

} // namespace graphics
