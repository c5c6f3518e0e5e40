#pragma once

#include "ot/ManagedObject.h"

namespace ot {

// The body of a thread.
class Runnable : public virtual ManagedObject {
public:
    virtual void run() = 0;
};

} // namespace ot
