/*
 * Declares an animation item whose constructor accepts picture infos alone, so that another kind
 * of animation is refused at compile time; beyond that it replaces only the two error texts of its
 * base.
 */
#pragma once

#include "graphics/toolkit/GraphicMenuItemAnimation.h"

namespace graphics {

class PictureAnimationInfo;

// The animation item for picture animations only (the game-type pictures).
class GraphicMenuItemPictAnimation : public GraphicMenuItemAnimation {
public:
    GraphicMenuItemPictAnimation(int x, int y, int w, int h, int dAnimationType, int dId, bool bVisible,
                                 GraphicMenuItemListener* listener, const ot::RefPtr<PictureAnimationInfo>& info,
                                 const ot::RefPtr<PictureAnimationInfo>& infoOver);

protected:
    const char* missingAnimationText() override;
    const char* drawFailureText() override;
};

} // namespace graphics
