#pragma once

#include <mutex>

#include "ot/ManagedObject.h"

namespace ot {

// An object with its own re-entrant lock: the same thread may lock it again.
// Used as a base ("the object's own lock") and as a stand-alone lock object
// held by a RefPtr. A copy gets a lock of its own.
class SynchronizedObject : public virtual ManagedObject {
public:
    SynchronizedObject() = default;
    SynchronizedObject(const SynchronizedObject&) : ManagedObject() {}
    SynchronizedObject& operator=(const SynchronizedObject&) { return *this; }
    ~SynchronizedObject() override;

    void lock() const { mutex.lock(); }
    void unlock() const { mutex.unlock(); }
    bool tryLock() const { return mutex.try_lock(); }

private:
    mutable std::recursive_mutex mutex;
};

} // namespace ot
