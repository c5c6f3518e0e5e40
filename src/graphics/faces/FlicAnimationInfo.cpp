/*
 * Both constructors hand the base class the FLIC format code and pass everything else on, so a
 * caller cannot choose another format here.
 */
#include "graphics/faces/FlicAnimationInfo.h"

#include "utils/utils.h"

#include <log4cpp/Category.hh>

namespace graphics {

namespace {
// The class's category, so that the logging settings can name it.
log4cpp::Category& logger = getCategory("graphic.FlicAnimationInfo");
} // namespace

// The base's short constructor supplies the rest: random range 50, colour key flag and key 0,
// period 50 ms.
FlicAnimationInfo::FlicAnimationInfo(const std::string& sFileName, int dPlayMode, int dWidth, int dHeight)
    : AnimationInfo(ANIMATION_FORMAT_FLIC, sFileName, dPlayMode, dWidth, dHeight)
{}

FlicAnimationInfo::FlicAnimationInfo(const std::string& sFileName, int dPlayMode, int dWidth, int dHeight,
                                     int dRandomRange, int dColorKeyFlag, int dColorKey, int dPeriodMillis)
    : AnimationInfo(ANIMATION_FORMAT_FLIC, sFileName, dPlayMode, dWidth, dHeight, dRandomRange, dColorKeyFlag,
                    dColorKey, dPeriodMillis)
{}

FlicAnimationInfo::~FlicAnimationInfo() = default;

} // namespace graphics
