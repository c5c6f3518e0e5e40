/*
 * Shows a long list through a window of dRows rows, with arrow buttons, wheel and a draggable
 * thumb. dTopIndex is the first row in view, and setTopIndex alone changes it, within limits.
 * Arrows, wheel and track clicks go through scrollTo, which sets the index, moves the rows and
 * then the thumb. A drag works the other way round: the thumb moves first, and refresh derives the
 * index from it on release. The rows live in their own menu info, apart from the scroll bar's
 * items.
 */
#include "graphics/toolkit/GraphicSelector.h"

#include "graphics/toolkit/GraphicMenuInfo.h"
#include "graphics/toolkit/GraphicMenuItemButton.h"
#include "utils/utils.h"

#include <log4cpp/Category.hh>

#include <algorithm>

namespace graphics {

namespace {

log4cpp::Category& logger()
{
    static log4cpp::Category& c = getCategory("graphic.GraphicSelector");
    return c;
}

// Rounds towards minus infinity for a positive b. Plain division would turn -1 / 20 into 0 and
// count a place just above the view as its first row; here it gives -1.
int floorDiv(int a, int b) { return a >= 0 ? a / b : -((-a + b - 1) / b); }

} // namespace

GraphicSelector::GraphicSelector(int rowsInView, int topY, int rowHeight, int trackTop, int trackBottom)
    : GraphicSelector(5, rowsInView, topY, rowHeight, trackTop, trackBottom)
{}

// The row height is kept at 1 or more because inView divides by it.
GraphicSelector::GraphicSelector(int dMenuId, int rowsInView, int topY, int rowHeight, int trackTop, int trackBottom)
    : GraphicMenu(dMenuId, 582, 41, 216, 466), dRows(rowsInView), dTopY(topY),
      dRowHeight(rowHeight > 0 ? rowHeight : 1), dTrackTop(trackTop), dTrackBottom(trackBottom)
{
    rows = new GraphicMenuInfo();
    logger().debug(format("Constructing GraphicSelector, eventVector size:%d",
                          static_cast<int>(EventObject::getEventObjectVector().size())));
    rotorUp.x = 767;
    rotorUp.y = dTrackTop + 43;
    rotorUp.setKind(2);
    rotorDown.x = 767;
    rotorDown.y = dTrackBottom + 61;
    rotorDown.setKind(3);

    upButton = new GraphicMenuItemButton(766, dTrackTop + 41, "", 10, 0, true, this);
    downButton = new GraphicMenuItemButton(766, dTrackBottom + 41, "", 11, 1, true, this);
    thumb = new GraphicMenuItemButton(766, dTrackTop + 88, "", 12, 2, true, this);
    // The selector drags the thumb itself.
    thumb->setBlockingOwner(this);
    dThumbMinY = thumb->getPosY();
    // The thumb stops one pixel above the down button: with that button at y 400 and a thumb 30
    // high, the limit is 369.
    dThumbMaxY = downButton->getPosY() - thumb->getPosHeight() - 1;
    // Built invisible; scrollBarPress uses it to find clicks beside the thumb.
    track = new GraphicMenuItem(766, dTrackTop + 88, 25, dTrackBottom - dTrackTop - 50, 3, false, this);
    GraphicMenuInfo* items = getMenuInfo();
    items->addMenuItem(upButton);
    items->addMenuItem(downButton);
    items->addMenuItem(thumb);
    items->addMenuItem(track);
    updateScrollButtons();
    GraphicMenu::setVisible(false);
}

GraphicSelector::~GraphicSelector() { delete rows; }

GraphicMenuInfo* GraphicSelector::getSelectorMenuInfo() { return rows; }

// Twelve rows with eight in view give 4; a list that fits gives 0 and cannot scroll.
int GraphicSelector::getMaxTopIndex()
{
    const int m = rows->getMenuItemsCount() - dRows;
    return m > 0 ? m : 0;
}

// Returns whether the index changed and leaves moving the rows to the caller. The buttons are
// updated even without a change, since the number of rows may be different.
bool GraphicSelector::setTopIndex(int n)
{
    n = std::max(0, std::min(n, getMaxTopIndex()));
    if (n == dTopIndex) {
        updateScrollButtons();
        return false;
    }
    dTopIndex = n;
    updateScrollButtons();
    return true;
}

bool GraphicSelector::scrollTo(int n)
{
    if (!setTopIndex(n))
        return false;
    layoutItems(dTopIndex);
    updateThumbPosition();
    return true;
}

void GraphicSelector::layoutItems(int dTop)
{
    int k = 0;
    for (GraphicMenuItem* row : *rows) {
        if (row == nullptr)
            continue;
        // With top index 3, row height 20 and dTopY 100, row 5 lands at 140, while row 2 lands at
        // 80 and is hidden. The move must come first, because visibility is judged from the new
        // position.
        row->moveToY((k - dTop) * dRowHeight + dTopY);
        updateItemVisibility(true, row);
        ++k;
    }
}

bool GraphicSelector::inView(GraphicMenuItem* item)
{
    const int row = floorDiv(item->getPosY() - dTopY, dRowHeight);
    return row >= 0 && row < dRows;
}

bool GraphicSelector::updateItemVisibility(bool bVisible, GraphicMenuItem* item)
{
    if (item == nullptr)
        return false;
    const bool v = bVisible && inView(item);
    item->setVisible(v);
    return v;
}

void GraphicSelector::updateScrollButtons()
{
    if (dTopIndex != 0) {
        upButton->setEnabled(true);
        // Only the disabled state is reset, so that a button being pressed keeps its look while
        // the list scrolls.
        if (upButton->getState() == ITEM_STATE_DISABLED)
            upButton->setState(ITEM_STATE_NORMAL);
    } else {
        upButton->setEnabled(false);
        upButton->setState(ITEM_STATE_DISABLED);
    }
    if (dTopIndex == getMaxTopIndex()) {
        downButton->setEnabled(false);
        downButton->setState(ITEM_STATE_DISABLED);
    } else {
        downButton->setEnabled(true);
        if (downButton->getState() == ITEM_STATE_DISABLED)
            downButton->setState(ITEM_STATE_NORMAL);
    }
}

// Places the thumb in proportion to the index: with limits 100 and 300 and index 3 of 4 it goes to
// 250. Returns false when there is nothing to scroll or the thumb is already there.
bool GraphicSelector::updateThumbPosition()
{
    const int maxTop = getMaxTopIndex();
    if (rows == nullptr || maxTop <= 0)
        return false;
    const double ratio = static_cast<double>(dTopIndex) / static_cast<double>(maxTop);
    const int y = dThumbMinY + static_cast<int>(static_cast<double>(dThumbMaxY - dThumbMinY) * ratio);
    if (y == thumb->getPosY())
        return false;
    setThumbY(y);
    return true;
}

bool GraphicSelector::updateTopFromThumb()
{
    const int range = dThumbMaxY - dThumbMinY;
    const double ratio = range > 0 ? static_cast<double>(thumb->getPosY() - dThumbMinY) / range : 0.0;
    logger().debug(format("GraphicSelector, promile scrollbar: %s", doubleToString(ratio * 1000.0)));
    // Splits the thumb's way into one equal zone per possible index. With a maximum of 4, the
    // middle gives 5 * 0.5, cut to 2; the very end gives 5, which setTopIndex limits to 4.
    return setTopIndex(static_cast<int>((getMaxTopIndex() + 1) * ratio));
}

// Moves the thumb and both rotors together; the rotors advance one phase for every five pixels.
void GraphicSelector::setThumbY(int y)
{
    thumb->moveToY(y);
    rotorUp.setPhase(y / 5);
    rotorDown.setPhase(y / 5);
}

void GraphicSelector::refresh()
{
    if (updateTopFromThumb())
        layoutItems(dTopIndex);
}

// The result tells whether the list scrolled, not whether the row was found: a row already in view
// gives false as well.
bool GraphicSelector::setSelected(int dIndex, bool bSelected)
{
    if (dIndex < 0 || dIndex >= rows->getMenuItemsCount()) {
        logger().error(format("Error in GraphicSelector::setSelected(INT dIndex, BOOL bSelected), index out of bounds, "
                              "index: %d",
                              dIndex));
        return false;
    }
    int k = 0;
    for (GraphicMenuItem* row : *rows) {
        if (row == nullptr)
            continue;
        if (k++ == dIndex) {
            rows->setChecked(row->getId(), bSelected);
            break;
        }
    }
    if (dIndex < dTopIndex)
        return scrollTo(dIndex);
    if (dIndex >= dTopIndex + dRows)
        return scrollTo(dIndex - dRows + 1);
    return false;
}

void GraphicSelector::setAllSelected(bool bSelected) { rows->setAllChecked(bSelected); }

void GraphicSelector::removeItem(int dId)
{
    rows->removeMenuItem(dId);
    // Keep the view inside the shorter list.
    setTopIndex(dTopIndex);
    // Laid out even if the index stayed, because the rows after the removed one have to close the
    // gap.
    layoutItems(dTopIndex);
    // Once everything fits, updateThumbPosition leaves the thumb alone, so it is sent back to its
    // start here.
    if (!updateThumbPosition() && getMaxTopIndex() == 0)
        setThumbY(dThumbMinY);
}

void GraphicSelector::scrollBarPress(int x, int y)
{
    // The thumb lies within the track, so it must be tested first.
    if (thumb->contains(x, y)) {
        thumb->setChecked(true);
        thumb->setState(ITEM_STATE_PRESSED);
        dDragStartY = y;
        dDragStartThumbY = thumb->getPosY();
    } else if (track->contains(x, y)) {
        if (y < thumb->getPosY())
            scrollTo(dTopIndex + 1 - dRows);
        else
            scrollTo(dTopIndex + dRows - 1);
    }
}

void GraphicSelector::onLButtonDown(int x, int y)
{
    logger().debug(format("onLButtonDown on selector [%d,%d]", x, y));
    scrollBarPress(x, y);
    ClippingButton::onLButtonDown(x, y);
}

void GraphicSelector::onLButtonDownRepetition(int x, int y)
{
    logger().debug(format("onLButtonDownRepetition on selector [%d,%d]", x, y));
    scrollBarPress(x, y);
    ClippingButton::onLButtonDownRepetition(x, y);
}

void GraphicSelector::onMouseMove(int x, int y)
{
    logger().debug(format("onMouseMove on selector [%d,%d]", x, y));
    if (thumb->isChecked() && contains(x, y)) {
        // Keeps the point where the thumb was grabbed under the mouse: pressed at 210 with the
        // thumb at 200, a move to 230 puts it at 220. The rows stay put during the drag.
        const int ny = std::max(dThumbMinY, std::min(dThumbMaxY, y + dDragStartThumbY - dDragStartY));
        setThumbY(ny);
    } else {
        thumb->setChecked(false);
        thumb->setState(ITEM_STATE_NORMAL);
    }
    ClippingButton::onMouseMove(x, y);
}

void GraphicSelector::onLButtonUp(int x, int y)
{
    logger().debug(format("onLButtonUp on selector [%d,%d]", x, y));
    const bool dragging = thumb->isChecked();
    thumb->setState(ITEM_STATE_NORMAL);
    if (dragging) {
        thumb->setChecked(false);
        refresh();
    }
    ClippingButton::onLButtonUp(x, y);
}

void GraphicSelector::onWheelUp(int x, int y)
{
    logger().debug(format("onWheelUp on selector, x: %d y: %d", x, y));
    // At the first row this asks for -1, which is limited to 0 and changes nothing.
    scrollTo(dTopIndex - 1);
}

void GraphicSelector::onWheelDown(int x, int y)
{
    logger().debug(format("onWheelDown on selector, x: %d y: %d", x, y));
    scrollTo(dTopIndex + 1);
}

void GraphicSelector::setActive(bool b)
{
    GraphicMenu::setActive(b);
    if (rows == nullptr)
        return;
    // The rows' container is set through its EventObject base, and each row is then handled on its
    // own, so that rows outside the view do not become active.
    rows->EventObject::setActive(b);
    for (GraphicMenuItem* row : *rows)
        if (row != nullptr)
            row->setActive(b && inView(row));
}

void GraphicSelector::onMouseClick(int x, int y) { logger().debug(format("onMouseClick on selector [%d,%d]", x, y)); }

void GraphicSelector::onEnter(int dId) { logger().debug(format("onEnter on selector menu item dId %d", dId)); }

void GraphicSelector::onClick(int dId)
{
    logger().debug(format("onMouseClick on selector item dId %d", dId));
    rows->setChecked(dId, true);
    // Ids 0 and 1 are the up and down buttons made in the constructor.
    if (dId == 0)
        scrollTo(dTopIndex - 1);
    else if (dId == 1)
        scrollTo(dTopIndex + 1);
}

void GraphicSelector::onShow()
{
    refresh();
    GraphicMenu::onShow();
}

void GraphicSelector::draw()
{
    try {
        GraphicMenu::draw();
        // The rotors share the place of the arrow buttons, so they are drawn after the menu to
        // appear on top.
        rotorUp.draw();
        rotorDown.draw();
        rows->draw();
    } catch (...) {
        logger().error("Caught unknown exception in GraphicSelector::draw()");
        throw;
    }
}

void GraphicSelector::setVisible(bool b)
{
    GraphicMenu::setVisible(b);
    if (rows == nullptr)
        return;
    for (GraphicMenuItem* row : *rows)
        if (row != nullptr)
            updateItemVisibility(b, row);
}

} // namespace graphics
