/*
 * Declares a button row whose caption position is computed at draw time, while its two extra texts
 * keep x positions set by the caller. The setters only store values, which the next draw reads.
 */
#pragma once

#include "graphics/toolkit/GraphicMenuItemButton.h"

namespace graphics {

// A row of the move lists: the caption plus two texts at absolute x positions.
class GraphicMenuItemButtonMove : public GraphicMenuItemButton {
public:
    GraphicMenuItemButtonMove(int x, int y, const std::string& sText, int dType, int dId, bool bVisible,
                              GraphicMenuItemListener* listener);

    void drawTexts(Animation* animation, const ButtonStateRecord& record) override;
    void drawTextsDeferred(Animation* animation, const ButtonStateRecord& record) override;

    void setSecondText(const std::string& s) { secondText = s; }
    void setSecondTextX(int x) { secondTextX = x; }
    void setThirdText(const std::string& s) { thirdText = s; }
    void setThirdTextX(int x) { thirdTextX = x; }
    const std::string& getSecondText() const { return secondText; }

private:
    void drawAll(Animation* animation, const ButtonStateRecord& record, int dMode);

    std::string secondText;
    std::string thirdText;
    // Passed to drawText as it is, without adding the row's own x, so moving the row does not move
    // this text.
    int secondTextX = 0;
    int thirdTextX = 0;
};

} // namespace graphics
