#pragma once

#include "ot/ManagedObject.h"

#include <cstdint>

// Fires the repetition of a held mouse button or key: first after startLimit
// milliseconds, then every period. The event loop calls checkRepetition on
// every pass that finds the queue empty.
class RepeatWMAbstract : public virtual ot::ManagedObject {
public:
    RepeatWMAbstract(long startLimit, long period);
    ~RepeatWMAbstract() override = default;

    virtual void clear();
    virtual void start();
    virtual void checkRepetition() = 0;

    bool isActive() const { return active; }
    int getCount() const { return count; }
    long getStartLimit() const { return startLimit; }
    long getPeriod() const { return period; }

protected:
    // True when the limit for the next repetition has passed. Uses the
    // difference of two clock readings, so the 32-bit wrap does no harm, and
    // a separate flag, so a clock reading of 0 does not mean "inactive".
    bool isDue() const;

    uint32_t startTime = 0;
    bool active = false;
    int count = 0;
    long startLimit;
    long period;
};
