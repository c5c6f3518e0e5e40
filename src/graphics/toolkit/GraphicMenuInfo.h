#pragma once

#include "graphics/toolkit/EventObject.h"

#include <vector>

namespace graphics {

class GraphicMenuItem;

// The items of a menu: owns them, draws them in list order and forwards the
// events to them. Handlers may add, remove or delete items while a walk runs:
// a removed item leaves a null slot until the walk ends and gets nothing
// more; a deleted one lives on until then, since its own handler may be running.
class GraphicMenuInfo : public EventObject {
public:
    GraphicMenuInfo();
    ~GraphicMenuInfo() override;

    void onLButtonDown(int x, int y) override;
    void onLButtonDownRepetition(int x, int y) override;
    void onLButtonUp(int x, int y) override;
    void onRButtonDown(int x, int y) override;
    void onRButtonDownRepetition(int x, int y) override;
    void onRButtonUp(int x, int y) override;
    void onMouseMove(int x, int y) override;
    void onKeyDown(const SDL_KeyboardEvent* key) override;
    void onActivate(bool bActivated) override;
    void onWheelUp(int x, int y) override;
    void onWheelDown(int x, int y) override;
    void onTextInput(const char* text) override;
    void setActive(bool b) override;

    virtual void draw();
    virtual void setState(char dState);
    virtual void setVisible(bool b);
    virtual void deleteMenuItems();

    void addMenuItem(GraphicMenuItem* item);
    GraphicMenuItem* getMenuItem(int dId);
    int getMenuItemsCount();
    // Items in list order; slots may be null only while a walk is running.
    std::vector<GraphicMenuItem*>::iterator begin() { return items.begin(); }
    std::vector<GraphicMenuItem*>::iterator end() { return items.end(); }
    GraphicMenuItem* getLastMenuItem();
    int getCheckedMenuItemId(int dEventGroupId);
    void setChecked(int dId, bool bChecked);
    void setAllChecked(bool bChecked);
    void renameEventGroup(int dOldEventGroupId, int dNewEventGroupId);
    void popMenuItem(int dId);
    void removeEventGroup(int dEventGroupId);
    void removeMenuItem(int dId);
    void removeMenuItem(int dId, bool bDelete);
    void removeMenuItem(GraphicMenuItem* item);
    void removeMenuItem(GraphicMenuItem* item, bool bDelete);

private:
    template <class F>
    void forEachItem(F&& f);
    void forwardPointer(int x, int y, void (GraphicMenuItem::*handler)(int, int));
    void takeOut(std::size_t index, bool bDelete);
    void compact();

    std::vector<GraphicMenuItem*> items;
    // Items removed with deletion during a walk, deleted when it ends.
    std::vector<GraphicMenuItem*> doomed;
    int walkDepth = 0;
};

} // namespace graphics
