#pragma once

#include <unistd.h>

#include <cstdint>
#include <cstdio>
#include <string>

#include <log4cpp/Category.hh>

#include "utils/utils.h"

// Shared by the file-reader fuzz targets: the readers take a path, so each
// input is written to a file of this process first; logging is silenced.
namespace fuzz {

inline std::string inputPath(const char* name)
{
    const char* shm = access("/dev/shm", W_OK) == 0 ? "/dev/shm" : "/tmp";
    return std::string(shm) + "/vorlane-fuzz-" + std::to_string(getpid()) + "-" + name;
}

inline void writeInput(const std::string& path, const std::uint8_t* data, size_t size)
{
    FILE* f = std::fopen(path.c_str(), "wb");
    if (!f)
        std::abort();
    if (size && std::fwrite(data, 1, size, f) != size)
        std::abort();
    std::fclose(f);
}

inline void silenceLogging()
{
    getCategory(ROOT_LOGGER_ID);
    log4cpp::Category::getRoot().removeAllAppenders();
    log4cpp::Category::getRoot().setPriority(log4cpp::Priority::EMERG);
}

} // namespace fuzz
