/*
 * Drops references and deletes the object with the last one.
 */
#include "ot/ManagedObject.h"

namespace ot {

ManagedObject::~ManagedObject() = default;

void ManagedObject::release() const
{
    // fetch_sub returns the old count, so exactly one caller sees 1; acq_rel makes the other
    // threads' earlier writes visible to the deletion.
    if (refCount.fetch_sub(1, std::memory_order_acq_rel) == 1)
        const_cast<ManagedObject*>(this)->onFinalRelease();
}

void ManagedObject::onFinalRelease() { delete this; }

} // namespace ot
