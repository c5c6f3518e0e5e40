/*
 * A smart pointer whose count lives in the object itself, so a raw pointer can be wrapped again at
 * any time without a second count. Constructors from a raw pointer or a copy add a reference, a
 * move takes over the existing one, and the destructor gives it back. Assignments build a
 * temporary and swap, which leaves the old reference to the temporary's destructor. Comparisons,
 * ordering and hashing go by address, not by content.
 */
#pragma once

#include <cstddef>
#include <functional>
#include <type_traits>
#include <typeinfo>
#include <utility>

#include "ot/ManagedObject.h"
#include "ot/NullPointerException.h"

namespace ot {

// Counted reference to a ManagedObject. May be empty; using an empty one with
// -> or * throws NullPointerException.
template <class T>
class RefPtr {
public:
    typedef T element_type;

    RefPtr() noexcept : ptr(nullptr) {}
    RefPtr(std::nullptr_t) noexcept : ptr(nullptr) {}
    // Implicit, so a raw pointer can be passed where a RefPtr is expected. For a new object this
    // raises the count from 0 to 1.
    RefPtr(T* raw) : ptr(raw) { acquire(); }
    RefPtr(const RefPtr& other) : ptr(other.ptr) { acquire(); }
    RefPtr(RefPtr&& other) noexcept : ptr(other.ptr) { other.ptr = nullptr; }
    // Takes part only where U* converts to T*, so derived to base works and unrelated types are
    // rejected at overload resolution.
    template <class U, class = typename std::enable_if<std::is_convertible<U*, T*>::value>::type>
    RefPtr(const RefPtr<U>& other) : ptr(other.get())
    {
        acquire();
    }
    ~RefPtr()
    {
        if (ptr)
            base(ptr)->release();
    }

    RefPtr& operator=(const RefPtr& other)
    {
        // The new object is acquired before the old one is released, so self-assignment cannot
        // drop the count to zero in between.
        RefPtr tmp(other);
        swap(tmp);
        return *this;
    }
    RefPtr& operator=(RefPtr&& other) noexcept
    {
        RefPtr tmp(std::move(other));
        swap(tmp);
        return *this;
    }
    RefPtr& operator=(T* raw)
    {
        // Also holds for assigning the pointer already held: the count goes up by one, then down
        // by one.
        RefPtr tmp(raw);
        swap(tmp);
        return *this;
    }
    RefPtr& operator=(std::nullptr_t)
    {
        reset();
        return *this;
    }

    T* get() const noexcept { return ptr; }
    T* operator->() const
    {
        check();
        return ptr;
    }
    T& operator*() const
    {
        check();
        return *ptr;
    }

    bool isNull() const noexcept { return ptr == nullptr; }
    explicit operator bool() const noexcept { return ptr != nullptr; }

    void reset()
    {
        // This reference is already empty when the old object is released, so a destructor that
        // reaches back here finds null.
        RefPtr tmp;
        swap(tmp);
    }
    void swap(RefPtr& other) noexcept { std::swap(ptr, other.ptr); }

private:
    // Through the base, so that a member of the same name in T cannot hide
    // the counting.
    static const ManagedObject* base(const T* p) { return p; }
    void acquire()
    {
        if (ptr)
            base(ptr)->addRef();
    }
    void check() const
    {
        if (!ptr)
            throw NullPointerException("use of an empty RefPtr", typeid(T).name());
    }

    T* ptr;
};

template <class T, class U>
bool operator==(const RefPtr<T>& a, const RefPtr<U>& b) noexcept
{
    return a.get() == b.get();
}
template <class T, class U>
bool operator!=(const RefPtr<T>& a, const RefPtr<U>& b) noexcept
{
    return a.get() != b.get();
}
template <class T, class U>
bool operator==(const RefPtr<T>& a, const U* b) noexcept
{
    return a.get() == b;
}
template <class T, class U>
bool operator!=(const RefPtr<T>& a, const U* b) noexcept
{
    return a.get() != b;
}
template <class T, class U>
bool operator==(const U* a, const RefPtr<T>& b) noexcept
{
    return a == b.get();
}
template <class T, class U>
bool operator!=(const U* a, const RefPtr<T>& b) noexcept
{
    return a != b.get();
}
template <class T>
bool operator==(const RefPtr<T>& a, std::nullptr_t) noexcept
{
    return a.isNull();
}
template <class T>
bool operator!=(const RefPtr<T>& a, std::nullptr_t) noexcept
{
    return !a.isNull();
}
template <class T>
bool operator==(std::nullptr_t, const RefPtr<T>& a) noexcept
{
    return a.isNull();
}
template <class T>
bool operator!=(std::nullptr_t, const RefPtr<T>& a) noexcept
{
    return !a.isNull();
}
// Ordering by address, for sorted containers.
template <class T, class U>
bool operator<(const RefPtr<T>& a, const RefPtr<U>& b) noexcept
{
    // std::less orders unrelated pointers consistently, which the built-in < does not promise.
    return std::less<const void*>()(a.get(), b.get());
}

// The object as another type of its hierarchy; empty when it is not one.
template <class T, class U>
RefPtr<T> dynamicCast(const RefPtr<U>& p)
{
    // The result counts its own reference, so it keeps the object alive independently of p.
    return RefPtr<T>(dynamic_cast<T*>(p.get()));
}

// Unchecked: the caller must know that the object really is a T. Does not compile for a downcast
// from a virtual base; dynamicCast is needed there.
template <class T, class U>
RefPtr<T> staticCast(const RefPtr<U>& p)
{
    return RefPtr<T>(static_cast<T*>(p.get()));
}

} // namespace ot

namespace std {
template <class T>
struct hash<ot::RefPtr<T>> {
    size_t operator()(const ot::RefPtr<T>& p) const noexcept { return hash<T*>()(p.get()); }
};
} // namespace std
