#pragma once

#include <vector>

namespace game {

// An observer: every live listener is in listenerVector, in creation order,
// and Listener::notifyAll calls them all. Main thread only.
class Listener {
public:
    Listener();
    Listener(const Listener& other);
    Listener& operator=(const Listener&) { return *this; }
    virtual ~Listener();

    virtual void notify() = 0;

    static void notifyAll();
    static std::vector<Listener*>& getListenerVector();
};

} // namespace game
