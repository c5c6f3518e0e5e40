/*
 * Declares a text item that keeps a string, its font settings and a cached drawing position.
 * Derived classes can edit the string in place through text() and must then bring the position up
 * to date with layoutText.
 */
#pragma once

#include "graphics/toolkit/GraphicMenuItem.h"

#include <string>

namespace graphics {

// A line of bitmap text, optionally centred in the item.
class GraphicMenuItemText : public GraphicMenuItem {
public:
    GraphicMenuItemText(int x, int y, int w, int h, const std::string& sText, int dFontType, int dVariant, int dId,
                        bool bVisible, GraphicMenuItemListener* listener);

    void drawItem() override;
    void moveToX(int x) override;
    void moveToY(int y) override;

    virtual int getTextX();
    virtual int computeTextX(int dFontType, const std::string& text);
    virtual int getTextY();
    virtual int computeTextY(int dFontType);
    virtual std::string getText();
    // Hands out the member itself, so changes made through it bypass any setText override.
    virtual std::string& text();
    virtual void setText(const std::string& sText);
    virtual bool isCentered();
    virtual void setCentered(bool b);
    virtual void layoutText();
    virtual int getFontType();
    virtual void setFontType(int dFontType);
    virtual int getVariant();
    virtual void setVariant(int dVariant);
    virtual int getDrawMode();
    virtual void setDrawMode(int dMode);

private:
    std::string sText;
    bool centered = true;
    int fontType;
    int variant;
    // Valid only for the string, font and rectangle of the last layoutText call.
    int textX = 0;
    int textY = 0;
    int drawMode = 1;
};

} // namespace graphics
