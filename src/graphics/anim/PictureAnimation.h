#pragma once

#include "graphics/anim/Animation.h"
#include "graphics/faces/PictureAnimationInfo.h"

namespace graphics {

// An animation that shows cells of one picture as its description's frame
// table says. It starts on entry 0; updateFrame moves to the next frame entry,
// carrying out the control entries on the way.
class PictureAnimation : public Animation {
public:
    // Control entries carried out in one step at most: a table that jumps in
    // a circle without a frame stops there instead of hanging the frame.
    static constexpr int MAX_SCRIPT_STEPS = 256;

    PictureAnimation(const ot::RefPtr<PictureAnimationInfo>& info, INT x, INT y);
    ~PictureAnimation() override;

    virtual void setLastFrame(int dLastFrame);
    // Carries out control entries from the current one; 1 when it met one.
    virtual int runScript();
    virtual ot::RefPtr<PictureAnimationInfo> getPictureAnimationInfo();

    int getFrameCount() override;
    bool isLastFrame() override;
    int restart() override;
    int updateFrame() override;
    int getPeriodMillis() override;
    void draw() override;
    // The cell of the current frame in the picture; false when there is none.
    bool getCellRect(RECT* rect);

private:
    // The entry at index, null outside the table.
    const int* entry(int index);

    int lastFrame = 0;
    ot::RefPtr<PictureAnimationInfo> pictureInfo;
};

} // namespace graphics
