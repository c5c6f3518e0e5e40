/*
 * Declares a plate item that holds two owned text items and two reference-counted labels, and
 * draws either the texts or one label depending on the item's state. The static init and release
 * calls manage picture tables shared by all plates, apart from any one instance.
 */
#pragma once

#include "graphics/toolkit/GraphicMenuItem.h"
#include "ot/RefPtr.h"

#include <string>

namespace graphics {

class Animation;
class GraphicMenuItemText;

// A side's plate on the status panel: name and clock; while hovered, the
// result label, or the kind of player when there is no result.
class GraphicMenuItemGameStatus : public GraphicMenuItem {
public:
    GraphicMenuItemGameStatus(int x, int y, int w, int h, int dAnimationType, int dId, bool bVisible,
                              GraphicMenuItemListener* listener, char cSquare, int dSort, const std::string& sName);
    ~GraphicMenuItemGameStatus() override;

    void drawItem() override;
    void setVisible(bool b) override;

    virtual int getAnimationType();
    virtual void setAnimationType(int dAnimationType);
    virtual char getSquare();
    virtual void setSquare(char cSquare);

    int getLocalAnimationType(int dAnimationType);
    int getLocalAnimationTypeSort(int dSort);
    void setPlayer(int dSort, const std::string& sName);
    void setTimeLimitGame(bool bTimeLimitGame);
    void setTimerText(const std::string& sTimer);
    // These getters lend pointers without passing on ownership. A label pointer is good only until
    // that label is rebuilt, by setAnimationType or setPlayer.
    GraphicMenuItemText* getTimerText() const { return timerText; }
    GraphicMenuItemText* getNameText() const { return nameText; }
    Animation* getLabel() const { return animation.get(); }
    Animation* getLabelOver() const { return animationOver.get(); }

    static void initAnimationInfos();
    static void releaseAnimationInfos();

private:
    void buildAnimationOver();

    int dAnimationType = -1;
    char cSquare = 'X';
    // Time at which the shown label steps to its next frame, 0 when none is set; both labels share
    // it.
    unsigned dNextFrameTime = 0;
    int dSort = -1;
    GraphicMenuItemText* timerText = nullptr;
    GraphicMenuItemText* nameText = nullptr;
    ot::RefPtr<Animation> animation;
    ot::RefPtr<Animation> animationOver;
};

} // namespace graphics
