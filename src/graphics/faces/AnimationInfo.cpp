/*
 * Holds what is needed to play one animation and turns text into its codes: play mode names to
 * numbers and back, and a file suffix to a format. Both constructors go through init, which writes
 * the fields anew and draws a fresh random value. The format is stored as given, not derived from
 * the file name; getAnimationFormat is a separate step that touches no object.
 */
#include "graphics/faces/AnimationInfo.h"

#include <sys/stat.h>

#include <cctype>
#include <cstdlib>

#include <log4cpp/Category.hh>

#include "utils/utils.h"

namespace graphics {

namespace {
log4cpp::Category& logger = getCategory("graphic.AnimationInfo");
}

AnimationInfo::AnimationInfo(int dFormat, const std::string& sFileName, int dPlayMode, int dWidth, int dHeight)
{
    // The qualified name says which init runs: during construction a virtual call would not reach
    // a derived class's override either.
    AnimationInfo::init(dFormat, sFileName, dPlayMode, dWidth, dHeight, DEFAULT_RANDOM_RANGE, 0, 0,
                        DEFAULT_PERIOD_MILLIS);
}

AnimationInfo::AnimationInfo(int dFormat, const std::string& sFileName, int dPlayMode, int dWidth, int dHeight,
                             int dRandomRange, int dColorKeyFlag, int dColorKey, int dPeriodMillis)
{
    AnimationInfo::init(dFormat, sFileName, dPlayMode, dWidth, dHeight, dRandomRange, dColorKeyFlag, dColorKey,
                        dPeriodMillis);
}

AnimationInfo::~AnimationInfo() = default;

void AnimationInfo::init(int dFormat, const std::string& sFileName, int dPlayMode, int dWidth, int dHeight,
                         int dRandomRange, int dColorKeyFlag, int dColorKey, int dPeriodMillis)
{
    formatCode = dFormat;
    fileName = sFileName;
    playMode = dPlayMode;
    width = dWidth;
    height = dHeight;
    // Stored as given, even 0 or less; only the draw below corrects it, so code that divides by
    // getRandomRange needs its own check. A range of 50 draws a value from 0 to 49, a range of 0
    // draws 0.
    randomRange = dRandomRange;
    colorKeyFlag = dColorKeyFlag;
    colorKey = dColorKey;
    periodMillis = dPeriodMillis;
    // A range below 1 would make the draw divide by zero; it counts as 1.
    randomValue = std::rand() % (randomRange < 1 ? 1 : randomRange);
    fallback = 0;
}

int AnimationInfo::getFormat() { return formatCode; }
void AnimationInfo::setFormat(int dFormat) { formatCode = dFormat; }

std::string AnimationInfo::getAttribute(int dIndex)
{
    return dIndex == 0 ? getAnimationPlayModeName(playMode) : std::string();
}

void AnimationInfo::setAttribute(int dIndex, const std::string& sValue)
{
    // Text that names no mode does not keep the old mode but sets CYCLIC.
    if (dIndex == 0)
        playMode = getAnimationPlayMode(sValue);
}

std::string AnimationInfo::getFileName() { return fileName; }
void AnimationInfo::setFileName(const std::string& sFileName) { fileName = sFileName; }
int AnimationInfo::isFallback() { return fallback; }
void AnimationInfo::setFallback(int dFallback) { fallback = dFallback; }

bool AnimationInfo::fileExists()
{
    struct stat st;
    // False for an empty name, a failed stat or a directory. True says only that the path is
    // there, not that the file can be read or decoded.
    return !fileName.empty() && ::stat(fileName.c_str(), &st) == 0 && !S_ISDIR(st.st_mode);
}

bool AnimationInfo::equals(const ot::RefPtr<AnimationInfo>& other)
{
    // Compares the names as plain text: "a.flc" and "./a.flc" differ, while two descriptions with
    // empty names are equal whatever their sizes or modes.
    return !other.isNull() && fileName == other->getFileName();
}

int AnimationInfo::getWidth() { return width; }
void AnimationInfo::setWidth(int dWidth) { width = dWidth; }
int AnimationInfo::getHeight() { return height; }
void AnimationInfo::setHeight(int dHeight) { height = dHeight; }
int AnimationInfo::getPlayMode() { return playMode; }
int AnimationInfo::getColorKeyFlag() { return colorKeyFlag; }
int AnimationInfo::getColorKey() { return colorKey; }
int AnimationInfo::getRandomRange() { return randomRange; }
int AnimationInfo::getRandomValue() { return randomValue; }
int AnimationInfo::getPeriodMillis() { return periodMillis; }

int AnimationInfo::getAnimationPlayMode(const std::string& sPlayMode)
{
    // The match is exact, including case, so "once" falls through to CYCLIC.
    if (sPlayMode == "ONCE_DISABLE")
        return ONCE_DISABLE;
    if (sPlayMode == "CYCLIC_RANDOM")
        return CYCLIC_RANDOM;
    if (sPlayMode == "ONCE")
        return ONCE;
    return CYCLIC;
}

std::string AnimationInfo::getAnimationPlayModeName(int dPlayMode)
{
    switch (dPlayMode) {
    case ONCE: return "ONCE";
    case CYCLIC_RANDOM: return "CYCLIC_RANDOM";
    case ONCE_DISABLE: return "ONCE_DISABLE";
    default: return "CYCLIC";
    }
}

int AnimationInfo::getAnimationFormat(const std::string& sFileName)
{
    // The last non-empty piece between dots, the whole name without a dot.
    std::string suffix;
    size_t end = sFileName.size();
    // Walks from the right and skips empty pieces: for "a.png.." the end moves from 7 to 6 to 5,
    // then the dot at 1 gives "png". A name made only of dots leaves the suffix empty.
    while (end > 0) {
        size_t dot = sFileName.rfind('.', end - 1);
        size_t begin = dot == std::string::npos ? 0 : dot + 1;
        if (begin < end) {
            suffix = sFileName.substr(begin, end - begin);
            break;
        }
        if (dot == std::string::npos)
            break;
        end = dot;
    }
    // The cast to unsigned char is needed because toupper is undefined for negative values, which
    // bytes above 0x7F can be.
    for (char& c : suffix)
        c = static_cast<char>(std::toupper(static_cast<unsigned char>(c)));
    if (logger.isDebugEnabled())
        logger.debug(format("AnimationInfo::getAnimationFormat(String sFileName), fileName: %s, "
                            "sSuffix: %s",
                            sFileName.c_str(), suffix.c_str()));
    if (suffix == "FLC")
        return ANIMATION_FORMAT_FLIC;
    if (suffix == "PNG" || suffix == "JPG" || suffix == "JPEG" || suffix == "GIF" || suffix == "PCX" ||
        suffix == "BMP" || suffix == "TIFF")
        return ANIMATION_FORMAT_PICTURE;
    return ANIMATION_FORMAT_NONE;
}

} // namespace graphics
