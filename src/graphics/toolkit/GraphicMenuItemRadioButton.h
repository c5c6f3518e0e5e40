/*
 * Declares a switch that owns two buttons and forwards to whichever matches its current value.
 * Callers read and set that value through isOn and setOn, and the item handles visibility, state
 * and enabling for both looks.
 */
#pragma once

#include "graphics/toolkit/GraphicMenuItem.h"

#include <string>

namespace graphics {

class GraphicMenuItemButton;

// A two-look on/off switch made of two owned buttons of the radio types.
class GraphicMenuItemRadioButton : public GraphicMenuItem {
public:
    GraphicMenuItemRadioButton(int x, int y, const std::string& sText, int dRadioKind, int dId, bool bVisible,
                               GraphicMenuItemListener* listener);
    ~GraphicMenuItemRadioButton() override;

    virtual GraphicMenuItemButton* getActiveButton();
    virtual GraphicMenuItemButton* getInactiveButton();
    virtual bool isOn();
    virtual void setOn(bool b);
    virtual int getRadioKind();

    void onMouseClick(int x, int y) override;
    void drawItem() override;
    void setVisible(bool b) override;
    void setState(char dState) override;
    void setEnabled(bool b) override;

private:
    bool on = false;
    int radioKind;
    // Null until the constructor body creates them, which is why the overrides test onLook first;
    // the destructor deletes both.
    GraphicMenuItemButton* onLook = nullptr;
    GraphicMenuItemButton* offLook = nullptr;
};

} // namespace graphics
