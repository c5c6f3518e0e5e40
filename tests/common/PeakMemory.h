#pragma once

#include <fstream>
#include <sstream>
#include <string>

// The peak resident memory of this process, from /proc: reset it before a
// case, read it after.
inline void resetPeakMemory()
{
    std::ofstream("/proc/self/clear_refs") << "5";
}

inline long peakMemoryMb()
{
    std::ifstream in("/proc/self/status");
    std::string line;
    while (std::getline(in, line))
        if (line.rfind("VmHWM:", 0) == 0)
            return std::stol(line.substr(6)) / 1024;
    return -1;
}
