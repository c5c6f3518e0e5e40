/*
 * Joins an event target, a drawn object and an item listener into the base class for screens. A
 * derived screen must supply onClick and onEnter and may override the other hooks. The menu owns
 * its item list, while the command queue is held by reference.
 */
#pragma once

#include "graphics/toolkit/GraphicClippingButton.h"
#include "graphics/toolkit/GraphicMenuItemListener.h"
#include "ot/ManagedObject.h"
#include "ot/RefPtr.h"

namespace game {
class Command;
class CommandProxyManaged;
} // namespace game

namespace graphics {

class GraphicMenuInfo;

// A screen, panel or overlay: a clickable drawn rectangle with its items, the
// items' listener, and a command queue that the screen runs on demand.
// Clicks reach onClick only while the menu is shown.
class GraphicMenu : public GraphicClippingButton, public virtual ot::ManagedObject, public GraphicMenuItemListener {
public:
    GraphicMenu(int dMenuId, int x, int y, int w, int h);
    ~GraphicMenu() override;

    virtual void onDestroy();
    virtual void onClick(int dId) = 0;
    virtual void onEnter(int dId) = 0;
    virtual void onEscape(int dId);
    virtual void onBlur(int dId);
    virtual int getMenuId();
    virtual char getMenuState();
    // Any state but 0 makes the items inactive.
    virtual void setMenuState(char dState);
    virtual ot::RefPtr<game::CommandProxyManaged> getCommandProxy();
    virtual void addCommand(const ot::RefPtr<game::Command>& command);
    virtual void update();
    virtual void clearCommands();
    // Called when a hidden menu is about to be shown, unless disabled with setOnShowEnabled.
    virtual void onShow();
    virtual void executeCommands();
    // The pointer stays valid only as long as the menu, which deletes the list.
    virtual GraphicMenuInfo* getMenuInfo();
    virtual void refreshVisibility();
    virtual bool isOnShowEnabled();
    virtual void setOnShowEnabled(bool b);

    void onLButtonDown(int x, int y) override;
    void onLButtonUp(int x, int y) override;
    void onMouseMove(int x, int y) override;
    void onRButtonDown(int x, int y) override;
    void onRButtonUp(int x, int y) override;
    void setActive(bool b) override;
    void onPressedOff(int x, int y) override;
    void onMouseClick(int x, int y) override;
    void draw() override;
    void setVisible(bool b) override;

    void onClickExternal(int dId) override;
    void onEnterExternal(int dId) override;
    void onEscapeExternal(int dId) override;
    void onBlurExternal(int dId) override;

private:
    // Updates the cursor in place of the items while their list is inactive.
    void cursorOverInactiveList(int x, int y);

    int menuId;
    char menuState = 0;
    ot::RefPtr<game::CommandProxyManaged> commandProxy;
    // Created in the constructor and never null until the destructor.
    GraphicMenuInfo* menuInfo = nullptr;
    bool onShowEnabled = true;
};

} // namespace graphics
