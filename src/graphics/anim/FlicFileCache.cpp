/*
 * Hands out the bytes of files as shared read-only vectors and remembers them by name through weak
 * pointers, so the map itself keeps no file in memory. A lookup compares the file's present size
 * and modification time with those noted at the last read and reads again when either differs. One
 * mutex guards the map in all three public methods.
 */
#include "graphics/anim/FlicFileCache.h"

#include <sys/stat.h>

#include <cstdio>
#include <map>
#include <mutex>

namespace graphics {

namespace {

struct Entry {
    std::weak_ptr<const std::vector<std::uint8_t>> data;
    off_t size = 0;
    long long mtimeNanos = 0;
};

std::mutex cacheMutex;
std::map<std::string, Entry>& cache()
{
    static std::map<std::string, Entry> entries;
    return entries;
}

long long modificationTime(const struct stat& st)
{
    return static_cast<long long>(st.st_mtim.tv_sec) * 1000000000LL + st.st_mtim.tv_nsec;
}

// A short read gives null rather than a partly filled vector. A file of size 0 gives an empty
// vector, which is not null.
FlicFileCache::Data readFile(const std::string& name, off_t size)
{
    FILE* f = std::fopen(name.c_str(), "rb");
    if (!f)
        return nullptr;
    auto bytes = std::make_shared<std::vector<std::uint8_t>>(static_cast<size_t>(size));
    size_t got = size > 0 ? std::fread(bytes->data(), 1, bytes->size(), f) : 0;
    std::fclose(f);
    if (got != bytes->size())
        return nullptr;
    return bytes;
}

} // namespace

FlicFileCache::Data FlicFileCache::get(const std::string& sFileName)
{
    struct stat st;
    if (sFileName.empty() || ::stat(sFileName.c_str(), &st) != 0 || !S_ISREG(st.st_mode))
        return nullptr;
    std::lock_guard<std::mutex> guard(cacheMutex);
    // Creates a blank entry for a new name; its expired pointer makes the code fall through to the
    // read.
    Entry& entry = cache()[sFileName];
    if (Data held = entry.data.lock()) {
        if (entry.size == st.st_size && entry.mtimeNanos == modificationTime(st))
            return held;
    }
    // The lock is held during the read, so two threads asking for the same file cannot both load
    // it. Holders of older bytes keep them through their own pointers.
    Data fresh = readFile(sFileName, st.st_size);
    if (!fresh) {
        // Erasing ends the life of the entry reference, so nothing may use it after this.
        cache().erase(sFileName);
        return nullptr;
    }
    entry.data = fresh;
    entry.size = st.st_size;
    entry.mtimeNanos = modificationTime(st);
    return fresh;
}

size_t FlicFileCache::getCachedCount()
{
    std::lock_guard<std::mutex> guard(cacheMutex);
    size_t n = 0;
    // Sweeps out expired entries while counting; get and isCached leave those of other names in
    // place.
    for (auto it = cache().begin(); it != cache().end();) {
        if (it->second.data.expired()) {
            it = cache().erase(it);
        } else {
            ++n;
            ++it;
        }
    }
    return n;
}

bool FlicFileCache::isCached(const std::string& sFileName)
{
    std::lock_guard<std::mutex> guard(cacheMutex);
    auto it = cache().find(sFileName);
    return it != cache().end() && !it->second.data.expired();
}

} // namespace graphics
