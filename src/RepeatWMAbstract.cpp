/*
 * Clocks a repetition: start() stamps the time and arms the repeater, clear() disarms it and
 * isDue() measures from the stamp.
 */
#include "RepeatWMAbstract.h"

#include "win32/win32.h"

RepeatWMAbstract::RepeatWMAbstract(long startLimit, long period) : startLimit(startLimit), period(period)
{
    RepeatWMAbstract::clear();
}

void RepeatWMAbstract::clear()
{
    startTime = 0;
    active = false;
    count = 0;
}

void RepeatWMAbstract::start()
{
    startTime = timeGetTime();
    active = true;
}

bool RepeatWMAbstract::isDue() const
{
    if (!active)
        return false;
    long limit = count == 0 ? startLimit : period;
    uint32_t elapsed = timeGetTime() - startTime;
    // A negative limit is due at once; with 500, an elapsed 500 is not yet due.
    return limit < 0 || static_cast<int64_t>(elapsed) > static_cast<int64_t>(limit);
}
