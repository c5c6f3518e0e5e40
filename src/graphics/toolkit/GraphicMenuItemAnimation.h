#pragma once

#include "graphics/toolkit/GraphicMenuItem.h"
#include "ot/RefPtr.h"

namespace graphics {

class Animation;
class AnimationInfo;
class Face;

// Part of each frame to show: x, y, width, height.
struct GraphicTextureRect {
    int x;
    int y;
    int width;
    int height;
};

// An item that shows one of four animations (for faces: normal, win, lose),
// with info 3 as its mouse-over animation.
class GraphicMenuItemAnimation : public GraphicMenuItem {
public:
    GraphicMenuItemAnimation(int x, int y, int w, int h, int dAnimationType, int dId, bool bVisible,
                             GraphicMenuItemListener* listener, const ot::RefPtr<AnimationInfo>& info,
                             const ot::RefPtr<AnimationInfo>& infoOver);
    GraphicMenuItemAnimation(int x, int y, int w, int h, int dAnimationType, int dId, bool bVisible,
                             GraphicMenuItemListener* listener, const ot::RefPtr<Face>& face);
    ~GraphicMenuItemAnimation() override;

    virtual int getAnimationType();
    virtual void setAnimationType(int dType);
    virtual bool isTextureRectUsed();
    virtual void setTextureRectUsed(bool b);
    virtual void checkTextureRectForAllAnimations();
    virtual GraphicTextureRect getTextureRect();
    virtual void setTextureRect(const GraphicTextureRect& r);
    virtual void resetTextureRect();

    void onMouseOut(int x, int y) override;
    void drawItem() override;
    void setPosX(int x) override;
    void setPosY(int y) override;

    ot::RefPtr<Animation> getAnimation();
    ot::RefPtr<Animation> getAnimationOver();

protected:
    // The texts of the two error lines, which name the concrete class.
    virtual const char* missingAnimationText();
    virtual const char* drawFailureText();

private:
    void init(int dAnimationType);
    ot::RefPtr<Animation> buildAnimation(int index);
    void applyTextureRect(Animation* a);

    GraphicTextureRect textureRect{-1, -1, -1, -1};
    bool textureRectUsed = false;
    int animationType = -1;
    ot::RefPtr<AnimationInfo> infos[4];
    ot::RefPtr<Animation> animation;
    ot::RefPtr<Animation> animationOver;
};

} // namespace graphics
