/*
 * Holds a menu's items and passes events, drawing and state changes on to them in list order. It
 * is registered as a single event target, and forEachItem carries each call to the items. Handlers
 * may add, move or remove items while such a walk runs: removed slots become null and deletions
 * wait in doomed until the outermost walk ends. The list owns its items and deletes them unless
 * they are taken out with bDelete false.
 */
#include "graphics/toolkit/GraphicMenuInfo.h"

#include "graphics/toolkit/GraphicMenuItem.h"
#include "utils/utils.h"

#include <log4cpp/Category.hh>

#include <algorithm>

namespace graphics {

namespace {
log4cpp::Category& logger()
{
    static log4cpp::Category& c = getCategory("graphic.GraphicMenuInfo");
    return c;
}
} // namespace

GraphicMenuInfo::GraphicMenuInfo() : EventObject(true) {}

GraphicMenuInfo::~GraphicMenuInfo() { deleteMenuItems(); }

// The count is fixed at the start, so items added by a handler wait for the next walk. Indices are
// used because an addition may reallocate the vector. If B in A, B, C removes itself, its slot
// turns null, C still gets its turn at index 2, and afterwards the list is A, C and B is deleted.
template <class F>
void GraphicMenuInfo::forEachItem(F&& f)
{
    // As a destructor does the counting down, the depth is also restored when f throws. Walks can
    // nest, and only the outermost one compacts.
    struct Guard {
        GraphicMenuInfo* self;
        explicit Guard(GraphicMenuInfo* s) : self(s) { ++self->walkDepth; }
        ~Guard()
        {
            if (--self->walkDepth == 0)
                self->compact();
        }
    } guard(this);
    const std::size_t n = items.size();
    for (std::size_t i = 0; i < n && i < items.size(); ++i) {
        if (items[i] != nullptr)
            f(items[i]);
    }
}

void GraphicMenuInfo::compact()
{
    items.erase(std::remove(items.begin(), items.end(), nullptr), items.end());
    // The pointers move to a local vector first, so an item's destructor that calls back into this
    // object cannot disturb the loop.
    std::vector<GraphicMenuItem*> dead;
    dead.swap(doomed);
    for (GraphicMenuItem* item : dead)
        delete item;
}

// The slot must hold an item. Outside a walk the later items move down by one; during a walk every
// index stays as it was.
void GraphicMenuInfo::takeOut(std::size_t index, bool bDelete)
{
    GraphicMenuItem* item = items[index];
    if (walkDepth > 0) {
        items[index] = nullptr;
        // The walk may be inside this item's own handler: delete it when the
        // walk has ended.
        if (bDelete)
            doomed.push_back(item);
        return;
    }
    items.erase(items.begin() + static_cast<std::ptrdiff_t>(index));
    if (bDelete)
        delete item;
}

void GraphicMenuInfo::forwardPointer(int x, int y, void (GraphicMenuItem::*handler)(int, int))
{
    forEachItem([&](GraphicMenuItem* item) {
        if (!item->isActive())
            return;
        // A disabled item that is still active gets the event as well; only the flag for the
        // cursor differs.
        item->updateCursorIfOver(x, y, item->getState() != ITEM_STATE_DISABLED);
        (item->*handler)(x, y);
    });
}

void GraphicMenuInfo::onLButtonDown(int x, int y) { forwardPointer(x, y, &GraphicMenuItem::onLButtonDown); }
void GraphicMenuInfo::onLButtonUp(int x, int y) { forwardPointer(x, y, &GraphicMenuItem::onLButtonUp); }
void GraphicMenuInfo::onRButtonDown(int x, int y) { forwardPointer(x, y, &GraphicMenuItem::onRButtonDown); }
void GraphicMenuInfo::onRButtonUp(int x, int y) { forwardPointer(x, y, &GraphicMenuItem::onRButtonUp); }
void GraphicMenuInfo::onMouseMove(int x, int y) { forwardPointer(x, y, &GraphicMenuItem::onMouseMove); }

// Repetitions, keys, text and the wheel go to active items without touching the cursor. The active
// flag is read at each item's turn, so an earlier handler can still switch off a later item.
void GraphicMenuInfo::onLButtonDownRepetition(int x, int y)
{
    forEachItem([&](GraphicMenuItem* item) {
        if (item->isActive())
            item->onLButtonDownRepetition(x, y);
    });
}

void GraphicMenuInfo::onRButtonDownRepetition(int x, int y)
{
    forEachItem([&](GraphicMenuItem* item) {
        if (item->isActive())
            item->onRButtonDownRepetition(x, y);
    });
}

void GraphicMenuInfo::onKeyDown(const SDL_KeyboardEvent* key)
{
    forEachItem([&](GraphicMenuItem* item) {
        if (item->isActive())
            item->onKeyDown(key);
    });
}

void GraphicMenuInfo::onTextInput(const char* text)
{
    forEachItem([&](GraphicMenuItem* item) {
        if (item->isActive())
            item->onTextInput(text);
    });
}

void GraphicMenuInfo::onActivate(bool bActivated)
{
    forEachItem([&](GraphicMenuItem* item) {
        if (item->isActive())
            item->onActivate(bActivated);
    });
}

void GraphicMenuInfo::onWheelUp(int x, int y)
{
    forEachItem([&](GraphicMenuItem* item) {
        if (item->isActive())
            item->onWheelUp(x, y);
    });
}

void GraphicMenuInfo::onWheelDown(int x, int y)
{
    forEachItem([&](GraphicMenuItem* item) {
        if (item->isActive())
            item->onWheelDown(x, y);
    });
}

void GraphicMenuInfo::setActive(bool b)
{
    forEachItem([&](GraphicMenuItem* item) { item->setActive(b); });
    // Once inactive, the list is passed over by the event dispatch, so no item is reached through
    // it.
    EventObject::setActive(b);
}

// Later items are drawn after earlier ones, so the order of the list decides which is handled
// last.
void GraphicMenuInfo::draw()
{
    try {
        forEachItem([&](GraphicMenuItem* item) {
            if (item->isVisible())
                item->drawItem();
        });
    } catch (...) {
        logger().error("Caught unknown exception in GraphicMenuInfo::draw()");
        throw;
    }
}

void GraphicMenuInfo::setState(char dState)
{
    forEachItem([&](GraphicMenuItem* item) { item->setState(dState); });
}

void GraphicMenuInfo::setVisible(bool b)
{
    forEachItem([&](GraphicMenuItem* item) { item->setVisible(b); });
    EventObject::setActive(b);
}

void GraphicMenuInfo::deleteMenuItems()
{
    // The list is emptied before any item is deleted, so a destructor that looks into it finds no
    // dying items.
    std::vector<GraphicMenuItem*> old;
    old.swap(items);
    if (walkDepth > 0) {
        items.assign(old.size(), nullptr); // keep the running walk's indices valid
        for (GraphicMenuItem* item : old)
            if (item != nullptr)
                doomed.push_back(item);
        return;
    }
    for (GraphicMenuItem* item : old)
        delete item;
    for (GraphicMenuItem* item : doomed)
        delete item;
    doomed.clear();
}

// The list takes ownership. An item must not be added twice, because it would then be deleted
// twice.
void GraphicMenuInfo::addMenuItem(GraphicMenuItem* item)
{
    if (item != nullptr)
        items.push_back(item);
}

// With duplicate ids the first in list order wins; null when there is none.
GraphicMenuItem* GraphicMenuInfo::getMenuItem(int dId)
{
    for (GraphicMenuItem* item : items)
        if (item != nullptr && item->getId() == dId)
            return item;
    return nullptr;
}

int GraphicMenuInfo::getMenuItemsCount()
{
    // Slots emptied during a walk are not counted.
    return static_cast<int>(std::count_if(items.begin(), items.end(), [](GraphicMenuItem* i) { return i != nullptr; }));
}

GraphicMenuItem* GraphicMenuInfo::getLastMenuItem()
{
    for (auto it = items.rbegin(); it != items.rend(); ++it)
        if (*it != nullptr)
            return *it;
    return nullptr;
}

// Looks only at items of toggle mode 1; -1 means that none in the group is checked.
int GraphicMenuInfo::getCheckedMenuItemId(int dEventGroupId)
{
    for (GraphicMenuItem* item : items)
        if (item != nullptr && item->getToggleMode() == 1 && item->getEventGroupId() == dEventGroupId &&
            item->isChecked())
            return item->getId();
    return -1;
}

// The other toggle items of the group get the opposite value. In a group of items 5 and 6,
// setChecked(5, true) clears 6 and setChecked(5, false) checks it.
void GraphicMenuInfo::setChecked(int dId, bool bChecked)
{
    GraphicMenuItem* found = getMenuItem(dId);
    if (found == nullptr || found->getToggleMode() != 1)
        return;
    const int group = found->getEventGroupId();
    forEachItem([&](GraphicMenuItem* item) {
        if (item->getId() == dId)
            item->setChecked(bChecked);
        else if (item->getToggleMode() == 1 && item->getEventGroupId() == group)
            item->setChecked(!bChecked);
    });
}

void GraphicMenuInfo::setAllChecked(bool bChecked)
{
    forEachItem([&](GraphicMenuItem* item) { item->setChecked(bChecked); });
}

// If dNew is already in use, the renamed items join that group.
void GraphicMenuInfo::renameEventGroup(int dOld, int dNew)
{
    for (GraphicMenuItem* item : items)
        if (item != nullptr && item->getEventGroupId() == dOld)
            item->setEventGroupId(dNew);
}

// Moves the items with this id to the end, keeping their order: ids 1, 2, 3 become 2, 3, 1 for dId
// 1. During a walk they land beyond its fixed count, so an item not yet reached misses the current
// event.
void GraphicMenuInfo::popMenuItem(int dId)
{
    try {
        std::vector<GraphicMenuItem*> moved;
        for (std::size_t i = 0; i < items.size();) {
            if (items[i] != nullptr && items[i]->getId() == dId) {
                moved.push_back(items[i]);
                takeOut(i, false);
                // Outside a walk the next item has moved into slot i, so the index must stay;
                // during a walk the slot is only null and has to be stepped over.
                if (walkDepth > 0)
                    ++i;
            } else {
                ++i;
            }
        }
        items.insert(items.end(), moved.begin(), moved.end());
    } catch (...) {
        logger().error("Caught unknown exception in GraphicMenuInfo::popMenuItem(INT dId)");
    }
}

// Deletes every item of the group, at once or, during a walk, when the walk ends.
void GraphicMenuInfo::removeEventGroup(int dEventGroupId)
{
    for (std::size_t i = 0; i < items.size();) {
        logger().debug(format("removeEventGroup(INT dEventGroupId), menuVector size: %d", getMenuItemsCount()));
        if (items[i] != nullptr && items[i]->getEventGroupId() == dEventGroupId) {
            takeOut(i, true);
            if (walkDepth > 0)
                ++i;
        } else {
            ++i;
        }
    }
}

void GraphicMenuInfo::removeMenuItem(int dId) { removeMenuItem(getMenuItem(dId), true); }

// With bDelete false the item is only taken out, and the caller becomes responsible for deleting
// it.
void GraphicMenuInfo::removeMenuItem(int dId, bool bDelete) { removeMenuItem(getMenuItem(dId), bDelete); }

void GraphicMenuInfo::removeMenuItem(GraphicMenuItem* item) { removeMenuItem(item, true); }

void GraphicMenuInfo::removeMenuItem(GraphicMenuItem* item, bool bDelete)
{
    // An id that getMenuItem did not find arrives here as null and is ignored, as is an item that
    // is not in the list.
    if (item == nullptr)
        return;
    auto it = std::find(items.begin(), items.end(), item);
    if (it != items.end())
        takeOut(static_cast<std::size_t>(it - items.begin()), bDelete);
}

} // namespace graphics
