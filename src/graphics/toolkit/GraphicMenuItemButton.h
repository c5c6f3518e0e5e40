#pragma once

#include "graphics/toolkit/GraphicMenuItem.h"
#include "ot/RefPtr.h"

#include <string>

namespace graphics {

class Animation;

// The look of one state of a button type: the animation row of the shared
// tables, the caption's font and variant, and the mark drawn at both ends.
struct ButtonStateRecord {
    int row;
    int fontType;
    int fontVariant;
    const char* mark;
};

struct ButtonTypeRecord {
    ButtonStateRecord states[4];
    bool singleAnimation;
    int markMargin;
};

// The push button of every screen; its look comes from one of 32 button types.
class GraphicMenuItemButton : public GraphicMenuItem {
public:
    static constexpr int BUTTON_TYPE_COUNT = 32;
    static constexpr int ANIMATION_ROW_COUNT = 103;

    GraphicMenuItemButton(int x, int y, const std::string& sText, int dType, int dId, bool bVisible,
                          GraphicMenuItemListener* listener);
    ~GraphicMenuItemButton() override;

    virtual void drawTexts(Animation* animation, const ButtonStateRecord& record);
    virtual void drawTextsDeferred(Animation* animation, const ButtonStateRecord& record);
    virtual char getBaseState();
    virtual void setBaseState(char s);
    virtual int getType();
    virtual void setType(int dType);

    void drawItem() override;
    void setVisible(bool b) override;
    void setState(char dState) override;
    void setPosX(int x) override;
    void setPosY(int y) override;
    void setPosWidth(int w) override;
    void setPosHeight(int h) override;

    void setAnimation(int dType, int dState);
    // Null when the state has no picture.
    Animation* getAnimation(int dState);
    Animation* getAnimation();
    const ButtonTypeRecord* getTypeRecord();
    const ButtonStateRecord* getStateRecord(int dState);
    const ButtonStateRecord* getStateRecord();
    std::string getText();
    void setText(const std::string& s);
    bool isTextCentered();
    void setTextCentered(bool b);
    int computeButtonTextX(Animation* animation, int dFontType, const std::string& text);
    int computeButtonTextY(Animation* animation, int dFontType, const std::string& text);

    static void initAnimationInfos();
    static void releaseAnimationInfos();
    static bool areAnimationInfosReady();
    static int getButtonWidth(int dType);
    static int getButtonHeight(int dType);
    // The constant type table; null outside 0 to 31.
    static const ButtonTypeRecord* getButtonTypeRecord(int dType);
    // Which shared table holds a row: 0 none, 1 pictures, 2 FLIC.
    static int getAnimationRowKind(int row);

protected:
    void drawTextsMode(Animation* animation, const ButtonStateRecord& record, int dMode);
    void drawMarks(Animation* animation, const ButtonStateRecord& record, int dMode);

private:
    ot::RefPtr<Animation> animations[4];
    std::string sText;
    bool textCentered = true;
    int buttonType = -1;
    const ButtonTypeRecord* typeRecord = nullptr;
    unsigned nextFrameTime = 0;
    char baseState = static_cast<char>(255);
};

} // namespace graphics
