#pragma once

#include <atomic>

namespace ot {

// Base of reference-counted objects. The count is intrusive and atomic, since
// references travel between threads; the object deletes itself when the last
// reference goes. Shared by several classes as a virtual base.
//
// A new object starts with no references: hand it to a RefPtr at once. Copies
// start with no references of their own.
class ManagedObject {
public:
    ManagedObject() noexcept : refCount(0) {}
    ManagedObject(const ManagedObject&) noexcept : refCount(0) {}
    ManagedObject& operator=(const ManagedObject&) noexcept { return *this; }
    virtual ~ManagedObject();

    void addRef() const noexcept { refCount.fetch_add(1, std::memory_order_relaxed); }
    void release() const;
    long getRefCount() const noexcept { return refCount.load(std::memory_order_acquire); }

protected:
    // Called when the count drops to zero; deletes the object.
    virtual void onFinalRelease();

private:
    mutable std::atomic<long> refCount;
};

} // namespace ot
