#pragma once

#include "ot/RefPtr.h"
#include "ot/SynchronizedObject.h"

namespace ot {

// Holds the lock of a SynchronizedObject for its own lifetime. Built from a
// RefPtr it also keeps the lock object alive; an empty reference throws
// NullPointerException.
class AutoLock {
public:
    explicit AutoLock(const SynchronizedObject& object) : sync(&object) { sync->lock(); }
    explicit AutoLock(const SynchronizedObject* object) : sync(object)
    {
        if (!sync)
            throw NullPointerException("AutoLock on a null lock object", "ot::SynchronizedObject");
        sync->lock();
    }
    template <class T>
    explicit AutoLock(const RefPtr<T>& object) : holder(object.get()), sync(&*object)
    {
        sync->lock();
    }
    ~AutoLock() { sync->unlock(); }

    AutoLock(const AutoLock&) = delete;
    AutoLock& operator=(const AutoLock&) = delete;

private:
    RefPtr<const ManagedObject> holder;
    const SynchronizedObject* sync;
};

} // namespace ot
