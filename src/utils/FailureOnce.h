#pragma once

#include <map>
#include <utility>

namespace utils {

// Keeps a failure that repeats on every frame to one log line: a call site
// (and the object it acts on) that fails the same way again is not told
// again until it has succeeded or failed another way. One thread only.
class FailureOnce {
public:
    // True when this failure of the site is new and should be told.
    bool isNew(const void* site, const void* subject, int kind)
    {
        auto [at, inserted] = failing.try_emplace({site, subject}, kind);
        if (inserted)
            return true;
        if (at->second == kind)
            return false;
        at->second = kind;
        return true;
    }
    void succeeded(const void* site, const void* subject)
    {
        if (!failing.empty())
            failing.erase({site, subject});
    }

private:
    std::map<std::pair<const void*, const void*>, int> failing;
};

} // namespace utils
