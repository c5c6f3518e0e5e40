#pragma once

#include "ot/SynchronizedObject.h"

namespace ot {

// A re-entrant lock object for data shared between threads. Waiting in the
// program is done by sleeping and polling, so no wait or notify is offered.
class Monitor : public SynchronizedObject {
public:
    Monitor() = default;
};

} // namespace ot
