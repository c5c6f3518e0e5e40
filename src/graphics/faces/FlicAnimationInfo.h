#pragma once

#include "graphics/faces/AnimationInfo.h"

namespace graphics {

// Description of an animation played from a FLIC file.
class FlicAnimationInfo : public AnimationInfo {
public:
    FlicAnimationInfo(const std::string& sFileName, int dPlayMode, int dWidth, int dHeight);
    FlicAnimationInfo(const std::string& sFileName, int dPlayMode, int dWidth, int dHeight, int dRandomRange,
                      int dColorKeyFlag, int dColorKey, int dPeriodMillis);
    ~FlicAnimationInfo() override;
};

} // namespace graphics
