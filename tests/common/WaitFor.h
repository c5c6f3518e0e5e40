#pragma once

// A bounded wait on a condition: polls it for at most the given time. The
// bound keeps a broken test from hanging; it is no claim about speed, so it
// is generous for a loaded machine.

#include <chrono>
#include <functional>
#include <thread>

namespace testutil {

inline bool waitFor(const std::function<bool()>& condition, int maxMillis = 20000, int pollMillis = 5)
{
    const auto end = std::chrono::steady_clock::now() + std::chrono::milliseconds(maxMillis);
    while (!condition()) {
        if (std::chrono::steady_clock::now() > end)
            return false;
        std::this_thread::sleep_for(std::chrono::milliseconds(pollMillis));
    }
    return true;
}

}  // namespace testutil
