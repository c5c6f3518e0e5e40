/*
 * Holds the state of a scrolling menu list: the top row index, the geometry given at construction,
 * the thumb's range and the point where a drag began. Mouse and wheel input arrives through the
 * GraphicMenu overrides, and the index and thumb methods move the window over the rows. The
 * accessors for buttons, thumb, track and rotors hand out the live parts, not copies, so changes
 * made through them act on this list.
 */
#pragma once

#include "graphics/toolkit/GraphicMenu.h"
#include "graphics/toolkit/GraphicSelectorRotor.h"

namespace graphics {

// Only pointers to these two appear here, so declarations are enough; the rotor needs its full
// header because it is held by value.
class GraphicMenuItem;
class GraphicMenuItemButton;

// The scrolling list of the side panel: a window of dRows rows out of its own
// row list, with arrows, a draggable thumb on a track and two rotors.
// Ids 0 to 3 are the scroll parts; rows use ids from 4.
class GraphicSelector : public GraphicMenu {
public:
    GraphicSelector(int dMenuId, int dRows, int dTopY, int dRowHeight, int dTrackTop, int dTrackBottom);
    GraphicSelector(int dRows, int dTopY, int dRowHeight, int dTrackTop, int dTrackBottom);
    ~GraphicSelector() override;

    virtual bool setSelected(int dIndex, bool bSelected);
    virtual void setAllSelected(bool bSelected);
    virtual GraphicMenuInfo* getSelectorMenuInfo();
    virtual void refresh();

    int getTopIndex() const { return dTopIndex; }
    bool setTopIndex(int n);
    int getMaxTopIndex();
    bool scrollTo(int n);
    void layoutItems(int dTop);
    bool updateItemVisibility(bool bVisible, GraphicMenuItem* item);
    void updateScrollButtons();
    bool updateThumbPosition();
    bool updateTopFromThumb();
    void setThumbY(int y);
    void removeItem(int dId);

    int getRows() const { return dRows; }
    int getTopY() const { return dTopY; }
    int getRowHeight() const { return dRowHeight; }
    int getThumbMinY() const { return dThumbMinY; }
    int getThumbMaxY() const { return dThumbMaxY; }
    // Null until the part has been set, like the three getters below.
    GraphicMenuItemButton* getUpButton() const { return upButton; }
    GraphicMenuItemButton* getDownButton() const { return downButton; }
    GraphicMenuItemButton* getThumb() const { return thumb; }
    GraphicMenuItem* getTrack() const { return track; }
    // Refers into this object, so it must not be kept beyond the selector's life.
    GraphicSelectorRotor& getRotorUp() { return rotorUp; }
    GraphicSelectorRotor& getRotorDown() { return rotorDown; }

    void onLButtonDown(int x, int y) override;
    void onLButtonDownRepetition(int x, int y) override;
    void onLButtonUp(int x, int y) override;
    void onMouseMove(int x, int y) override;
    void onWheelUp(int x, int y) override;
    void onWheelDown(int x, int y) override;
    void setActive(bool b) override;
    void onMouseClick(int x, int y) override;
    void draw() override;
    void setVisible(bool b) override;
    void onClick(int dId) override;
    void onEnter(int dId) override;
    void onShow() override;

private:
    void scrollBarPress(int x, int y);
    bool inView(GraphicMenuItem* item);

    GraphicSelectorRotor rotorUp;
    GraphicSelectorRotor rotorDown;
    GraphicMenuInfo* rows = nullptr;
    GraphicMenuItemButton* thumb = nullptr;
    GraphicMenuItem* track = nullptr;
    GraphicMenuItemButton* upButton = nullptr;
    GraphicMenuItemButton* downButton = nullptr;
    int dDragStartY = 0;
    int dDragStartThumbY = 0;
    int dThumbMinY = 0;
    int dThumbMaxY = 0;
    int dTopIndex = 0;
    // These five have no default value, so a new constructor must set them before they are read.
    int dRows;
    int dTopY;
    int dRowHeight;
    int dTrackTop;
    int dTrackBottom;
};

} // namespace graphics
