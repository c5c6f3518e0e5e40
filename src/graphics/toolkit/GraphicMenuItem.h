#pragma once

#include "graphics/toolkit/ClippingButton.h"

namespace graphics {

class GraphicMenuItemListener;

// Look state of an item (and of a whole menu).
enum GraphicMenuItemState : char {
    ITEM_STATE_NORMAL = 0,
    ITEM_STATE_OVER = 1,
    ITEM_STATE_PRESSED = 2,
    ITEM_STATE_DISABLED = 3
};

// Base of everything placed inside a menu. Never registered: its menu's item
// list forwards the events and draws it.
class GraphicMenuItem : public ClippingButton {
public:
    GraphicMenuItem(int x, int y, int w, int h, int dId, bool bVisible, GraphicMenuItemListener* listener);
    ~GraphicMenuItem() override = default;

    void onLButtonDownRepetition(int x, int y) override;
    void setActive(bool b) override;
    void onMouseOver(int x, int y) override;
    void onMouseOut(int x, int y) override;
    void onPressedOn(int x, int y) override;
    void onPressedOff(int x, int y) override;
    void onMouseClick(int x, int y) override;

    virtual void updateState(char dState);
    virtual void drawItem();
    virtual int getToggleMode();
    virtual void setToggleMode(int mode);
    virtual bool isChecked();
    virtual void setChecked(bool b);
    virtual int getId();
    virtual int getEventGroupId();
    virtual void setEventGroupId(int group);
    virtual bool isVisible();
    virtual void setVisible(bool b);
    virtual char getState();
    virtual void setState(char dState);
    virtual bool isEnabled();
    virtual void setEnabled(bool b);
    virtual int getPosX();
    virtual int getPosY();
    virtual int getPosWidth();
    virtual int getPosHeight();
    virtual void setPosX(int x);
    virtual void setPosY(int y);
    virtual void setPosWidth(int w);
    virtual void setPosHeight(int h);
    virtual void moveToX(int x);
    virtual void moveToY(int y);
    virtual void moveTo(int x, int y);
    virtual GraphicMenuItemListener* getListener();

protected:
    // Push items and unchecked toggle items follow the mouse.
    bool followsMouse();

private:
    bool visible = false;
    char state = ITEM_STATE_NORMAL;
    bool enabled = true;
    int posX, posY, posW, posH;
    int id;
    GraphicMenuItemListener* listener;
    int toggleMode = 0;
    int eventGroup = 0;
    bool checked = false;
};

} // namespace graphics
