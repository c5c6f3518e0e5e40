/*
 * Builds an on/off switch from two complete buttons and shows one of them at a time. The flag "on"
 * picks the active button, which receives drawing and state changes, and setVisible keeps the
 * other one hidden. A click flips the flag and then goes on to the base item.
 */
#include "graphics/toolkit/GraphicMenuItemRadioButton.h"

#include "graphics/toolkit/GraphicMenuItemButton.h"
#include "utils/utils.h"

#include <log4cpp/Category.hh>

namespace graphics {

GraphicMenuItemRadioButton::GraphicMenuItemRadioButton(int x, int y, const std::string& sText, int dRadioKind, int dId,
                                                       bool bVisible, GraphicMenuItemListener* listener)
    : GraphicMenuItem(x, y, 100, 22, dId, false, listener), radioKind(dRadioKind)
{
    if (radioKind != 0 && radioKind != 1) {
        getCategory("graphic.GraphicMenuItemRadioButton")
            .error(format("Error in GraphicMenuItemRadioButton, unknown radio kind: %d", dRadioKind));
        radioKind = 0;
    }
    // Kind 0 uses button type 24 for on and 25 for off, kind 1 uses 26 and 27. The looks have no
    // listener, since the switch itself reports to the menu.
    onLook = new GraphicMenuItemButton(x, y, sText, radioKind == 0 ? 24 : 26, 1, false, nullptr);
    offLook = new GraphicMenuItemButton(x, y, sText, radioKind == 0 ? 25 : 27, 2, false, nullptr);
    // The base was built hidden; visibility is applied only now that both looks exist.
    setVisible(bVisible);
}

GraphicMenuItemRadioButton::~GraphicMenuItemRadioButton()
{
    delete onLook;
    delete offLook;
}

GraphicMenuItemButton* GraphicMenuItemRadioButton::getActiveButton() { return on ? onLook : offLook; }
GraphicMenuItemButton* GraphicMenuItemRadioButton::getInactiveButton() { return on ? offLook : onLook; }
bool GraphicMenuItemRadioButton::isOn() { return on; }
int GraphicMenuItemRadioButton::getRadioKind() { return radioKind; }

void GraphicMenuItemRadioButton::setOn(bool b)
{
    if (b != on) {
        on = b;
        // Applying the unchanged visibility again is what swaps the two looks.
        setVisible(isVisible());
    }
}

void GraphicMenuItemRadioButton::setVisible(bool b)
{
    if (onLook != nullptr) {
        getActiveButton()->setVisible(b);
        getInactiveButton()->setVisible(false);
    }
    GraphicMenuItem::setVisible(b);
}

void GraphicMenuItemRadioButton::onMouseClick(int x, int y)
{
    // The flag flips first, so anything the base handler sets off already sees the new value.
    setOn(!on);
    GraphicMenuItem::onMouseClick(x, y);
}

void GraphicMenuItemRadioButton::setState(char dState)
{
    if (onLook != nullptr)
        getActiveButton()->setState(dState);
    GraphicMenuItem::setState(dState);
}

void GraphicMenuItemRadioButton::setEnabled(bool b)
{
    if (onLook != nullptr) {
        // Both looks are told, so a later switch does not bring up one with the old setting.
        onLook->setEnabled(b);
        offLook->setEnabled(b);
    }
    GraphicMenuItem::setEnabled(b);
}

void GraphicMenuItemRadioButton::drawItem()
{
    if (onLook != nullptr)
        getActiveButton()->drawItem();
}

} // namespace graphics
