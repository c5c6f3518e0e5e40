/*
 * Two constructors and a destructor that pass their arguments on to AnimationInfo with the format
 * fixed to ANIMATION_FORMAT_FLIC; the shorter constructor leaves the random range, colour key and
 * period to whatever the base's shorter constructor sets.
 */
#include "graphics/anim/FlicAnimationInfo.h"

namespace graphics {

FlicAnimationInfo::FlicAnimationInfo(const std::string& sFileName, int dPlayMode, int dWidth,
                                     int dHeight)
    : AnimationInfo(ANIMATION_FORMAT_FLIC, sFileName, dPlayMode, dWidth, dHeight)
{
}

FlicAnimationInfo::FlicAnimationInfo(const std::string& sFileName, int dPlayMode, int dWidth,
                                     int dHeight, int dRandomRange, int dColorKeyFlag,
                                     int dColorKey, int dPeriodMillis)
    : AnimationInfo(ANIMATION_FORMAT_FLIC, sFileName, dPlayMode, dWidth, dHeight, dRandomRange,
                    dColorKeyFlag, dColorKey, dPeriodMillis)
{
}

FlicAnimationInfo::~FlicAnimationInfo() = default;

} // namespace graphics
