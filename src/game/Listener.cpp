#include "game/Listener.h"

#include <log4cpp/Category.hh>

#include <algorithm>

#include "utils/utils.h"

namespace game {

namespace {

log4cpp::Category& logger = getCategory("game.Listener");

} // namespace

std::vector<Listener*>& Listener::getListenerVector()
{
    static std::vector<Listener*> listenerVector;
    return listenerVector;
}

Listener::Listener()
{
    std::vector<Listener*>& listeners = getListenerVector();
    listeners.push_back(this);
    logger.debug(format("Constructing Listener, listenerVector size:%d", listeners.size()));
}

Listener::Listener(const Listener&) : Listener() {}

Listener::~Listener()
{
    std::vector<Listener*>& listeners = getListenerVector();
    auto it = std::find(listeners.begin(), listeners.end(), this);
    if (it != listeners.end())
        listeners.erase(it);
    logger.debug(format("Destroying Listener, listenerVector size:%d", listeners.size()));
}

void Listener::notifyAll()
{
    // By index: a notify that adds or removes a listener must not leave the
    // walk on a stale position.
    std::vector<Listener*>& listeners = getListenerVector();
    for (size_t i = 0; i < listeners.size(); ++i)
        listeners[i]->notify();
}

} // namespace game
