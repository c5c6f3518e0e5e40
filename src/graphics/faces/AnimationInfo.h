#pragma once

#include <string>

#include "ot/ManagedObject.h"
#include "ot/RefPtr.h"

namespace graphics {

// What a FLIC animation does at its last frame.
enum AnimationPlayMode { CYCLIC = 0, ONCE = 1, CYCLIC_RANDOM = 2, ONCE_DISABLE = 3 };

// Kind of file an animation is played from, decided by the file suffix.
enum AnimationFormat { ANIMATION_FORMAT_NONE = -1, ANIMATION_FORMAT_FLIC = 0, ANIMATION_FORMAT_PICTURE = 1 };

// Description of one animation: what to play (file, format, frame size, play
// mode, timing), not where. Shared by faces, menu items and the animations
// that play it; once built it is only read, so it needs no lock.
class AnimationInfo : public virtual ot::ManagedObject {
public:
    static const int DEFAULT_RANDOM_RANGE = 50;
    static const int DEFAULT_PERIOD_MILLIS = 50;

    AnimationInfo(int dFormat, const std::string& sFileName, int dPlayMode, int dWidth, int dHeight);
    AnimationInfo(int dFormat, const std::string& sFileName, int dPlayMode, int dWidth, int dHeight, int dRandomRange,
                  int dColorKeyFlag, int dColorKey, int dPeriodMillis);
    ~AnimationInfo() override;

    // Sets every field, draws the random value and clears the fallback flag.
    virtual void init(int dFormat, const std::string& sFileName, int dPlayMode, int dWidth, int dHeight,
                      int dRandomRange, int dColorKeyFlag, int dColorKey, int dPeriodMillis);

    virtual int getFormat();
    virtual void setFormat(int dFormat);
    // Index 0 is the play mode as text ("playmode" of the XML files); other
    // indices read as "" and write nothing.
    virtual std::string getAttribute(int dIndex);
    virtual void setAttribute(int dIndex, const std::string& sValue);
    virtual std::string getFileName();
    virtual void setFileName(const std::string& sFileName);
    // Set when this description stands in for an unusable file; the engines
    // files then keep the file name their author wrote.
    virtual int isFallback();
    virtual void setFallback(int dFallback);
    virtual bool fileExists();
    // Equal when both name the same file.
    virtual bool equals(const ot::RefPtr<AnimationInfo>& other);
    virtual int getWidth();
    virtual void setWidth(int dWidth);
    virtual int getHeight();
    virtual void setHeight(int dHeight);
    virtual int getPlayMode();
    virtual int getColorKeyFlag();
    virtual int getColorKey();
    virtual int getRandomRange();
    virtual int getRandomValue();
    virtual int getPeriodMillis();

    // "ONCE_DISABLE" 3, "CYCLIC_RANDOM" 2, "ONCE" 1, anything else 0.
    static int getAnimationPlayMode(const std::string& sPlayMode);
    static std::string getAnimationPlayModeName(int dPlayMode);
    // By the last "."-separated piece of the name, in any case: FLC is FLIC,
    // PNG/JPG/JPEG/GIF/PCX/BMP/TIFF a picture, anything else none.
    static int getAnimationFormat(const std::string& sFileName);

private:
    std::string fileName;
    int fallback = 0;
    int formatCode = ANIMATION_FORMAT_NONE;
    int width = 0;
    int height = 0;
    int playMode = CYCLIC;
    int randomRange = DEFAULT_RANDOM_RANGE;
    int randomValue = 0;
    int colorKeyFlag = 0;
    int colorKey = 0;
    int periodMillis = DEFAULT_PERIOD_MILLIS;
};

} // namespace graphics
