#pragma once

#include "ot/ManagedObject.h"

#include <string>

namespace graphics {

// One text of the message strip, with its marker glyph and scroll position.
class GraphicSysComMessage : public virtual ot::ManagedObject {
public:
    enum State { WAITING = 0, MOVING = 1, FINISHED = 2 };

    explicit GraphicSysComMessage(const std::string& sText, int dType = 0);

    // Moves a moving message dPixels to the left; returns its new x.
    int scroll(int dPixels);
    // Drops the last character and measures again (used to fit the text).
    void cutLastCharacter();

    const std::string& getText() const { return sText; }
    int getType() const { return dType; }
    int getState() const { return dState; }
    void setState(int d) { dState = d; }
    int getPosX() const { return dPosX; }
    int getEndX() const { return dEndX; }
    int getTextWidth() const { return dEndX - dPosX; }

private:
    void measure();

    std::string sText;
    int dType;
    int dState = WAITING;
    int dPosX = 786;
    int dEndX = 786;
};

} // namespace graphics
