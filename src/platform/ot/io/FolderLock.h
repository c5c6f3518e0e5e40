#pragma once

#include <string>

namespace ot {
namespace io {

// One writer per folder: an advisory lock (flock) on the file "vorlane.lock"
// in the folder, held until release() or the end of the process, so the
// kernel gives it up when its holder dies. Where that file cannot be opened
// for writing (a read-only folder or file) the existing file, else the folder
// itself, is locked, so two processes on one folder always lock one thing.
// The holder writes its process id into the file for whoever is refused.
class FolderLock {
public:
    enum Result {
        LOCKED,     // held by this object
        BUSY,       // another open of the lock holds it: holderPid() may say whose
        ABSENT,     // lock(folder, false) found no lock file: no process has locked it
        UNSUPPORTED // the file system offers no lock: problem() says why
    };
    static const char* const FILE_NAME;

    FolderLock() = default;
    ~FolderLock();
    FolderLock(const FolderLock&) = delete;
    FolderLock& operator=(const FolderLock&) = delete;

    // Tries once, without waiting; a lock already held is released first.
    // With create false a missing lock file is not made (ABSENT).
    Result lock(const std::string& folder, bool create = true);
    void release();
    bool isHeld() const { return fd >= 0; }
    // The folder as given to the last lock().
    const std::string& getFolder() const { return folder; }
    // After BUSY: the process id the holder wrote, 0 when unknown.
    long holderPid() const { return holder; }
    // After UNSUPPORTED: the system's reason.
    const std::string& problem() const { return reason; }

private:
    int fd = -1;
    long holder = 0;
    std::string folder;
    std::string reason;
};

} // namespace io
} // namespace ot
