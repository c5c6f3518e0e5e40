/*
 * Keeps the list of registered event targets, their active state and the shared state of the mouse
 * buttons. Constructors add to the list and destructors remove from it, which may happen while the
 * list is being walked. A DispatchGuard must live through such a walk: meanwhile destroyed objects
 * leave null entries, which the walk has to skip.
 */
#include "graphics/toolkit/EventObject.h"

#include "game/Listener.h"

#include <algorithm>

namespace {
bool lButtonDown = false;
bool rButtonDown = false;
} // namespace

int EventObject::dispatchDepth = 0;

EventObject::DispatchGuard::DispatchGuard() { ++dispatchDepth; }

EventObject::DispatchGuard::~DispatchGuard()
{
    // Guards may nest; only the outermost one removes the null entries, since doing so earlier
    // would shift the indices of an outer walk.
    if (--dispatchDepth == 0) {
        auto& v = getEventObjectVector();
        v.erase(std::remove(v.begin(), v.end(), nullptr), v.end());
    }
}

std::vector<EventObject*>& EventObject::getEventObjectVector()
{
    // Created on first use, so that objects built during static initialisation can already
    // register.
    static std::vector<EventObject*> eventObjectVector;
    return eventObjectVector;
}

EventObject::EventObject(bool bRegister) : registered(bRegister)
{
    if (bRegister)
        getEventObjectVector().push_back(this);
}

EventObject::~EventObject()
{
    if (!registered)
        return;
    auto& v = getEventObjectVector();
    auto it = std::find(v.begin(), v.end(), this);
    if (it == v.end())
        return;
    if (dispatchDepth > 0)
        *it = nullptr; // keep the indices of the running walk valid
    else
        v.erase(it);
}

void EventObject::onTextInput(const char*) {}

bool EventObject::isActive() { return active; }

void EventObject::setActive(bool bActive)
{
    // While an owner blocks the object, requests are dropped, not remembered for later.
    if (blockingOwner != nullptr)
        return;
    if (bActive != active) {
        active = bActive;
        game::Listener::notifyAll();
    }
}

const void* EventObject::getBlockingOwner() { return blockingOwner; }

void EventObject::setBlockingOwner(const void* owner)
{
    blockingOwner = owner;
    // The active state follows the owner: null activates, anything else deactivates. Passing from
    // one owner to another changes no state and notifies nobody.
    const bool b = owner == nullptr;
    if (b != active) {
        active = b;
        game::Listener::notifyAll();
    }
}

bool EventObject::isRegistered() { return registered; }

bool EventObject::isLButtonRepetitionEnabled() { return lRepetition; }

void EventObject::setLButtonRepetitionEnabled(bool b) { lRepetition = b; }

bool EventObject::isRButtonRepetitionEnabled() { return rRepetition; }

void EventObject::setRButtonRepetitionEnabled(bool b) { rRepetition = b; }

void EventObject::setLButtonDown(bool b) { lButtonDown = b; }

bool EventObject::isLButtonDown() { return lButtonDown; }

void EventObject::setRButtonDown(bool b) { rButtonDown = b; }

bool EventObject::isRButtonDown() { return rButtonDown; }
