/*
 * Takes, holds and gives up an exclusive flock that marks a folder as in use. lock() looks for
 * something to lock in steps: the lock file for writing, the same name read-only, then the folder
 * itself. The open descriptor is the lock, so whatever closes it ends the hold.
 */
#include "ot/io/FolderLock.h"

#include <fcntl.h>
#include <sys/file.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <cstdio>
#include <cstdlib>
#include <cstring>

namespace ot {
namespace io {

const char* const FolderLock::FILE_NAME = "vorlane.lock";

namespace {

bool isRegular(int fd)
{
    struct stat st {};
    return fstat(fd, &st) == 0 && S_ISREG(st.st_mode);
}

bool isDirectory(int fd)
{
    struct stat st {};
    return fstat(fd, &st) == 0 && S_ISDIR(st.st_mode);
}

long readPid(int fd)
{
    // Opening falls back to directories, which hold no id to read.
    if (!isRegular(fd))
        return 0;
    char text[24] = {0};
    const ssize_t n = pread(fd, text, sizeof text - 1, 0);
    if (n <= 0)
        return 0;
    char* end = nullptr;
    const long pid = std::strtol(text, &end, 10);
    // An empty or unreadable text gives 0, the value for an unknown holder.
    return pid > 0 && end != text ? pid : 0;
}

} // namespace

FolderLock::~FolderLock() { release(); }

void FolderLock::release()
{
    if (fd >= 0)
        ::close(fd);
    fd = -1;
}

FolderLock::Result FolderLock::lock(const std::string& sFolder, bool create)
{
    // Must come first: flock treats each open separately, so this object's own earlier lock would
    // make the new attempt BUSY.
    release();
    folder = sFolder;
    holder = 0;
    reason.clear();
    const std::string path = folder + "/" + FILE_NAME;
    bool writable = true;
    int handle = ::open(path.c_str(), O_RDWR | O_NONBLOCK | O_CLOEXEC | (create ? O_CREAT : 0), 0644);
    if (handle < 0 && errno == ENOENT && !create)
        return ABSENT;
    if (handle < 0) {
        // Read-only, or a folder of that name: lock what can be opened.
        writable = false;
        handle = ::open(path.c_str(), O_RDONLY | O_NONBLOCK | O_CLOEXEC);
    }
    if (handle >= 0 && !isRegular(handle) && !isDirectory(handle)) {
        ::close(handle);
        handle = -1;
    }
    if (handle < 0) {
        if (!create && errno == ENOENT)
            return ABSENT;
        handle = ::open(folder.c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC);
    }
    if (handle < 0) {
        reason = folder + ": " + std::strerror(errno);
        return UNSUPPORTED;
    }
    int rc;
    do
        rc = ::flock(handle, LOCK_EX | LOCK_NB);
    while (rc != 0 && errno == EINTR);
    if (rc != 0) {
        const int err = errno;
        if (err == EWOULDBLOCK) {
            holder = readPid(handle);
            ::close(handle);
            return BUSY;
        }
        ::close(handle);
        reason = std::strerror(err);
        return UNSUPPORTED;
    }
    fd = handle;
    // writable can still be true when a FIFO or device was dropped for the folder, so the type is
    // tested again.
    if (writable && isRegular(fd)) {
        char text[24];
        const int n = std::snprintf(text, sizeof text, "%ld\n", static_cast<long>(getpid()));
        // Truncated first, or a shorter id would keep digits of a longer one before it.
        if (ftruncate(fd, 0) != 0 || pwrite(fd, text, static_cast<size_t>(n), 0) != n) {
            // The lock holds all the same; only the refused copy's message lacks the id.
        }
    }
    return LOCKED;
}

} // namespace io
} // namespace ot
