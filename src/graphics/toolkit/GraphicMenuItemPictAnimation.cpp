/*
 * Narrows the animation item to picture animations: the constructor takes picture infos and hands
 * them to the base as general AnimationInfo references, and two overrides supply the error texts
 * that name this class.
 */
#include "graphics/toolkit/GraphicMenuItemPictAnimation.h"

#include "graphics/faces/PictureAnimationInfo.h"

namespace graphics {

// Converting the references needs the full PictureAnimationInfo type, because the compiler must
// see that it derives from AnimationInfo; a forward declaration would not do.
GraphicMenuItemPictAnimation::GraphicMenuItemPictAnimation(int x, int y, int w, int h, int dAnimationType, int dId,
                                                           bool bVisible, GraphicMenuItemListener* listener,
                                                           const ot::RefPtr<PictureAnimationInfo>& info,
                                                           const ot::RefPtr<PictureAnimationInfo>& infoOver)
    : GraphicMenuItemAnimation(x, y, w, h, dAnimationType, dId, bVisible, listener, ot::RefPtr<AnimationInfo>(info),
                               ot::RefPtr<AnimationInfo>(infoOver))
{}

const char* GraphicMenuItemPictAnimation::missingAnimationText()
{
    return "Error in GraphicMenuItemPictAnimation::checkTextureRectForAllAnimations(), this->pictAnimation  or "
           "this->pictAnimationOver is null";
}

const char* GraphicMenuItemPictAnimation::drawFailureText()
{
    return "Caught unknown exception in GraphicMenuItemPictAnimation::drawItem()";
}

} // namespace graphics
