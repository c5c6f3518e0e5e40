// The one-writer lock of a folder: taken once, refused to every other open
// of it (also in this process), given back by the kernel when its holder
// dies, and found the same way whatever stands in the place of its file.
#include <fcntl.h>
#include <signal.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <filesystem>
#include <fstream>
#include <vector>

#include <gtest/gtest.h>

#include "ReadFile.h"
#include "TempDir.h"
#include "ot/io/FolderLock.h"

using ot::io::FolderLock;
namespace fs = std::filesystem;

namespace {

// A child that takes the lock, tells the parent through a pipe, and waits to
// be killed.
pid_t holdInChild(const std::string& folder)
{
    // The child sends one byte after its attempt, 'L' for success. Reading it makes the parent
    // wait until the lock is really held, without guessing a delay.
    int ready[2];
    if (pipe(ready) != 0)
        return -1;
    const pid_t child = fork();
    if (child == 0) {
        close(ready[0]);
        FolderLock lock;
        const char result = lock.lock(folder) == FolderLock::LOCKED ? 'L' : 'X';
        if (write(ready[1], &result, 1) != 1)
            _exit(2);
        // pause() returns after a handled signal, so it is repeated. The child must never return
        // from here, or it would go on running the tests as a second copy.
        for (;;)
            pause();
    }
    // With the parent's copy of the write end closed, read() returns 0 if the child dies before it
    // reports, instead of waiting for ever.
    close(ready[1]);
    char result = 0;
    const bool ok = read(ready[0], &result, 1) == 1 && result == 'L';
    close(ready[0]);
    if (!ok) {
        kill(child, SIGKILL);
        waitpid(child, nullptr, 0);
        return -1;
    }
    return child;
}

void killChild(pid_t child)
{
    kill(child, SIGKILL);
    // Waiting reaps the child and makes sure that it has ended, and with it its hold on the lock,
    // before the test goes on.
    waitpid(child, nullptr, 0);
}

} // namespace

TEST(FolderLockTest, OneHolderAtATimeAndTheRefusedOneLearnsWho)
{
    TempDir dir;
    FolderLock first;
    ASSERT_EQ(first.lock(dir.path), FolderLock::LOCKED);
    EXPECT_TRUE(first.isHeld());
    EXPECT_EQ(readFile(dir.file(FolderLock::FILE_NAME)), std::to_string(getpid()) + "\n");

    FolderLock second;
    EXPECT_EQ(second.lock(dir.path), FolderLock::BUSY);
    EXPECT_FALSE(second.isHeld());
    // The holder is another object in this same process, so the id found is our own.
    EXPECT_EQ(second.holderPid(), getpid());

    first.release();
    // An object that was refused can be used again for a new attempt.
    EXPECT_EQ(second.lock(dir.path), FolderLock::LOCKED);
}

TEST(FolderLockTest, AKilledHolderLeavesNoLockBehind)
{
    TempDir dir;
    const pid_t child = holdInChild(dir.path);
    ASSERT_GT(child, 0);
    FolderLock lock;
    EXPECT_EQ(lock.lock(dir.path), FolderLock::BUSY);
    EXPECT_EQ(lock.holderPid(), child);
    killChild(child);
    // The file with the dead holder's id stays; the lock does not.
    ASSERT_TRUE(fs::exists(dir.file(FolderLock::FILE_NAME)));
    EXPECT_EQ(lock.lock(dir.path), FolderLock::LOCKED);
    // The new holder replaces the dead one's id in the file.
    EXPECT_EQ(readFile(dir.file(FolderLock::FILE_NAME)), std::to_string(getpid()) + "\n");
}

TEST(FolderLockTest, ProcessesStartedTogetherGetOneLock)
{
    TempDir dir;
    // Three pipes steer the children: go starts them, results brings back one letter from each,
    // and done keeps them alive until all have reported. Start and end are signalled by closing
    // the write end, because one close wakes every waiting reader.
    int go[2], done[2], results[2];
    ASSERT_EQ(pipe(go), 0);
    ASSERT_EQ(pipe(done), 0);
    ASSERT_EQ(pipe(results), 0);
    const int copies = 8;
    std::vector<pid_t> children;
    for (int i = 0; i < copies; ++i) {
        const pid_t child = fork();
        if (child == 0) {
            // Each child inherits the write ends as well. If it kept them open, its own reads from
            // go and done would never see the end of the pipe.
            close(go[1]);
            close(done[1]);
            close(results[0]);
            char c;
            // The signal is the end of the pipe, where read() returns 0; only a negative result is
            // an error.
            if (read(go[0], &c, 1) < 0)
                _exit(3);
            FolderLock lock;
            const FolderLock::Result result = lock.lock(dir.path);
            // 'X' stands for any other result and makes the counts at the end fail.
            const char text = result == FolderLock::LOCKED ? 'L' : result == FolderLock::BUSY ? 'B' : 'X';
            if (write(results[1], &text, 1) != 1)
                _exit(3);
            // Each holds what it got until all have tried.
            if (read(done[0], &c, 1) < 0)
                _exit(3);
            _exit(0);
        }
        children.push_back(child);
    }
    close(go[0]);
    close(done[0]);
    // Without this the loop below could not see the end of the pipe if a child ended before it had
    // reported.
    close(results[1]);
    close(go[1]); // all try at once
    std::string seen;
    char c;
    while (seen.size() < static_cast<size_t>(copies) && read(results[0], &c, 1) == 1)
        seen += c;
    // Only now may the children leave. A winner that ended earlier would free the lock for a late
    // starter, and two 'L' could be counted.
    close(done[1]);
    for (pid_t child : children)
        waitpid(child, nullptr, 0);
    close(results[0]);
    ASSERT_EQ(seen.size(), static_cast<size_t>(copies)) << seen;
    // With eight copies exactly one 'L' and seven 'B' must arrive, in any order.
    EXPECT_EQ(std::count(seen.begin(), seen.end(), 'L'), 1) << seen;
    EXPECT_EQ(std::count(seen.begin(), seen.end(), 'B'), copies - 1) << seen;
}

TEST(FolderLockTest, WhateverStandsInPlaceOfTheFileAllLockTheSameThing)
{
    // Each case puts something in the file's place that an ordinary open for writing may refuse or
    // block on: a FIFO waits for its other end, and the dangling link cannot be created through
    // because its parent folders do not exist.
    struct Case {
        const char* name;
        void (*make)(const std::string& path);
    } cases[] = {
        {"a folder", [](const std::string& p) { fs::create_directory(p); }},
        {"a FIFO", [](const std::string& p) { mkfifo(p.c_str(), 0644); }},
        {"a read-only file",
         [](const std::string& p) {
             std::ofstream(p) << "1\n";
             chmod(p.c_str(), 0444);
         }},
        {"a link to a folder",
         [](const std::string& p) {
             fs::create_directory(p + ".d");
             fs::create_directory_symlink(p + ".d", p);
         }},
        {"a dangling link", [](const std::string& p) { fs::create_symlink("nowhere/at/all", p); }},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        TempDir dir;
        c.make(dir.file(FolderLock::FILE_NAME));
        FolderLock first, second;
        ASSERT_EQ(first.lock(dir.path), FolderLock::LOCKED);
        // If the two objects fell back to different things, both would succeed. BUSY shows that
        // they settled on the same one.
        EXPECT_EQ(second.lock(dir.path), FolderLock::BUSY);
        first.release();
        EXPECT_EQ(second.lock(dir.path), FolderLock::LOCKED);
    }
}

TEST(FolderLockTest, AFolderReachedThroughALinkIsTheSameFolder)
{
    TempDir dir;
    fs::create_directory(dir.file("game"));
    fs::create_directory_symlink(dir.file("game"), dir.file("link"));
    FolderLock direct, linked;
    ASSERT_EQ(direct.lock(dir.file("game")), FolderLock::LOCKED);
    EXPECT_EQ(linked.lock(dir.file("link")), FolderLock::BUSY);
    // The link is followed before "..", so the path goes up from the real game folder and comes
    // down into it again.
    EXPECT_EQ(linked.lock(dir.file("link/../game")), FolderLock::BUSY);
}

TEST(FolderLockTest, WithoutCreatingAMissingFileMeansNoHolder)
{
    TempDir dir;
    FolderLock probe;
    // With false as the second argument a missing file is reported and not created, so a mere look
    // leaves no trace in the folder.
    EXPECT_EQ(probe.lock(dir.path, false), FolderLock::ABSENT);
    EXPECT_FALSE(fs::exists(dir.file(FolderLock::FILE_NAME)));
    FolderLock game;
    ASSERT_EQ(game.lock(dir.path), FolderLock::LOCKED);
    EXPECT_EQ(probe.lock(dir.path, false), FolderLock::BUSY);
    game.release();
    // Releasing leaves the file in place, so the probe now finds it and gets the lock, where it
    // got ABSENT at first.
    EXPECT_EQ(probe.lock(dir.path, false), FolderLock::LOCKED);
}

TEST(FolderLockTest, AFolderThatCannotBeOpenedIsToldNotLocked)
{
    TempDir dir;
    FolderLock lock;
    // The folder is not created on the way, and problem() must name the path that failed.
    EXPECT_EQ(lock.lock(dir.file("missing")), FolderLock::UNSUPPORTED);
    EXPECT_FALSE(lock.isHeld());
    EXPECT_NE(lock.problem().find("missing"), std::string::npos) << lock.problem();
}

TEST(FolderLockTest, TheLockIsNotHandedToPrograms)
{
    TempDir dir;
    FolderLock lock;
    ASSERT_EQ(lock.lock(dir.path), FolderLock::LOCKED);
    // Every descriptor of this process that is open on the lock file is
    // closed on exec, so a helper program outliving the game keeps no lock.
    const std::string target = fs::canonical(dir.file(FolderLock::FILE_NAME)).string();
    // The links under /proc/self/fd show resolved paths, which is why the target was made
    // canonical before comparing.
    int found = 0;
    for (const auto& entry : fs::directory_iterator("/proc/self/fd")) {
        // A link that cannot be read gives an empty path instead of an exception, and so does not
        // match.
        std::error_code ec;
        if (fs::read_symlink(entry.path(), ec).string() != target)
            continue;
        ++found;
        // Each entry is named after its descriptor number.
        const int fd = std::stoi(entry.path().filename().string());
        EXPECT_TRUE(fcntl(fd, F_GETFD) & FD_CLOEXEC);
    }
    // Exactly one match is required; with none, the loop would have checked nothing and the test
    // would still pass.
    EXPECT_EQ(found, 1);
}
