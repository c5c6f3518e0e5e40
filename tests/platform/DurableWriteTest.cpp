// The crash safety of the durable write, seen from outside: this program
// puts its own fsync, fdatasync and rename in front of the C library's and
// records on which file each acts, so a write that skips the sync of its
// temporary file or of the folder after the rename fails here.
#include <dlfcn.h>
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <climits>
#include <cstdio>
#include <cstdlib>

#include <mutex>
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "TempDir.h"
#include "game/Properties.h"
#include "ot/io/File.h"
#include "ot/io/FileIO.h"
#include "ot/io/WriteException.h"

namespace {

struct Event {
    std::string what; // "sync" or "rename"
    std::string path; // the synced file or folder, or the rename's target
    std::string from; // the rename's source
    long long size;   // bytes of the synced file at the sync
    bool folder;
};

std::mutex eventsMutex;
std::vector<Event>* events = nullptr;
// When not 0, a sync of a file (not of a folder) fails with this error, as
// it does on a full or failing disk.
int failFileSyncWith = 0;

std::string pathOf(int fd)
{
    char link[64];
    std::snprintf(link, sizeof link, "/proc/self/fd/%d", fd);
    char target[4096];
    const ssize_t n = readlink(link, target, sizeof target - 1);
    return n < 0 ? std::string() : std::string(target, static_cast<size_t>(n));
}

void recordSync(int fd)
{
    std::lock_guard<std::mutex> lock(eventsMutex);
    if (!events)
        return;
    struct stat st {};
    fstat(fd, &st);
    events->push_back({"sync", pathOf(fd), "", static_cast<long long>(st.st_size), S_ISDIR(st.st_mode)});
}

template <class F>
F next(const char* name)
{
    return reinterpret_cast<F>(dlsym(RTLD_NEXT, name));
}

// Records every event between construction and destruction.
class Recorder {
public:
    Recorder()
    {
        std::lock_guard<std::mutex> lock(eventsMutex);
        events = &recorded;
    }
    ~Recorder()
    {
        std::lock_guard<std::mutex> lock(eventsMutex);
        events = nullptr;
    }
    std::vector<Event> taken()
    {
        std::lock_guard<std::mutex> lock(eventsMutex);
        return recorded;
    }

private:
    std::vector<Event> recorded;
};

// The path with its folder resolved, also for a file that is gone.
std::string canonical(const std::string& path)
{
    const size_t slash = path.rfind('/');
    const std::string folder = slash == std::string::npos ? "." : path.substr(0, slash);
    char buffer[PATH_MAX];
    if (!realpath(folder.c_str(), buffer))
        return path;
    return std::string(buffer) + "/" + path.substr(slash == std::string::npos ? 0 : slash + 1);
}

// The temporary file is synced whole before the rename puts it in place, and
// the folder after it; true when the events show that order for target.
::testing::AssertionResult syncedInOrder(const std::vector<Event>& seen, const std::string& target, long long bytes)
{
    const std::string file = canonical(target);
    const std::string folder = file.substr(0, file.rfind('/'));
    size_t renameAt = seen.size();
    for (size_t i = 0; i < seen.size(); ++i)
        if (seen[i].what == "rename" && canonical(seen[i].path) == file)
            renameAt = i;
    if (renameAt == seen.size())
        return ::testing::AssertionFailure() << "no rename onto " << file;
    const std::string temporary = seen[renameAt].from;
    bool fileSynced = false;
    for (size_t i = 0; i < renameAt; ++i)
        if (seen[i].what == "sync" && !seen[i].folder && seen[i].path == temporary && seen[i].size == bytes)
            fileSynced = true;
    bool folderSynced = false;
    for (size_t i = renameAt + 1; i < seen.size(); ++i)
        if (seen[i].what == "sync" && seen[i].folder && seen[i].path == folder)
            folderSynced = true;
    if (!fileSynced)
        return ::testing::AssertionFailure()
               << "the temporary " << temporary << " was not synced whole before the rename";
    if (!folderSynced)
        return ::testing::AssertionFailure() << "the folder " << folder << " was not synced after the rename";
    return ::testing::AssertionSuccess();
}

} // namespace

bool failsAsAFile(int fd)
{
    std::lock_guard<std::mutex> lock(eventsMutex);
    struct stat st {};
    return failFileSyncWith != 0 && fstat(fd, &st) == 0 && S_ISREG(st.st_mode);
}

extern "C" int fsync(int fd)
{
    recordSync(fd);
    if (failsAsAFile(fd)) {
        errno = failFileSyncWith;
        return -1;
    }
    static auto real = next<int (*)(int)>("fsync");
    return real(fd);
}

extern "C" int fdatasync(int fd)
{
    recordSync(fd);
    static auto real = next<int (*)(int)>("fdatasync");
    return real(fd);
}

extern "C" int rename(const char* from, const char* to)
{
    static auto real = next<int (*)(const char*, const char*)>("rename");
    const int rc = real(from, to);
    std::lock_guard<std::mutex> lock(eventsMutex);
    if (events && rc == 0)
        events->push_back({"rename", canonical(to), canonical(from), 0, false});
    return rc;
}

TEST(DurableWrite, TheTemporaryIsSyncedBeforeTheRenameAndTheFolderAfter)
{
    TempDir dir;
    const std::string path = dir.file("engines.xml");
    ot::io::writeFile(path, "old");
    const std::string text(10000, 'x');
    Recorder recorder;
    ot::io::writeFileAtomic(path, text);
    EXPECT_TRUE(syncedInOrder(recorder.taken(), path, static_cast<long long>(text.size())));
    EXPECT_EQ(ot::io::readFile(path), text);
}

// The settings go the same way, and so does a new file.
TEST(DurableWrite, TheSettingsAreWrittenDurably)
{
    TempDir dir;
    ot::RefPtr<game::Properties> settings = new game::Properties(dir.file("vorlane.properties"));
    settings->setString("server.port", "9010");
    Recorder recorder;
    ASSERT_TRUE(settings->store());
    EXPECT_TRUE(syncedInOrder(recorder.taken(), dir.file("vorlane.properties"),
                              static_cast<long long>(std::string("server.port = 9010\n").size())));
}

// The read-back comes after the sync of what it reads and before the rename;
// a temporary that does not read back is never renamed.
TEST(DurableWrite, ATemporaryThatDoesNotReadBackIsNeverRenamed)
{
    TempDir dir;
    const std::string path = dir.file("save.xml");
    ot::io::writeFile(path, "old");
    Recorder recorder;
    bool synced = false;
    EXPECT_THROW(ot::io::writeFileAtomic(path, "new",
                                         [&](const std::string&) {
                                             for (const Event& e : recorder.taken())
                                                 synced = synced || (e.what == "sync" && e.size == 3);
                                             return std::string("wrong");
                                         }),
                 ot::io::WriteException);
    EXPECT_TRUE(synced);
    for (const Event& e : recorder.taken())
        EXPECT_NE(e.what, "rename");
    EXPECT_EQ(ot::io::readFile(path), "old");
}

// A sync of the temporary that fails (a full disk, a failing one) installs
// nothing: the old file stays, no temporary is left, the cause is named.
TEST(DurableWrite, AFailedSyncOfTheTemporaryKeepsTheOldFile)
{
    const std::pair<int, const char*> failures[] = {{ENOSPC, "No space left on device"}, {EIO, "Input/output error"}};
    for (const auto& [error, cause] : failures) {
        SCOPED_TRACE(cause);
        TempDir dir;
        const std::string path = dir.file("engines_user.xml");
        ot::io::writeFile(path, "old");
        {
            std::lock_guard<std::mutex> lock(eventsMutex);
            failFileSyncWith = error;
        }
        try {
            ot::io::writeFileAtomic(path, "new");
            ADD_FAILURE() << "written";
        } catch (const ot::io::WriteException& e) {
            EXPECT_EQ(e.getPath(), path);
            EXPECT_EQ(e.getCause(), cause);
        }
        {
            std::lock_guard<std::mutex> lock(eventsMutex);
            failFileSyncWith = 0;
        }
        EXPECT_EQ(ot::io::readFile(path), "old");
        EXPECT_EQ(ot::io::File(dir.path).list(), std::vector<std::string>{"engines_user.xml"}) << "no temporary left";
    }
}
