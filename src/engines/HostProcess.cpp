/*
 * Runs a plug-in host as a child process, exchanges framed requests and answers with it over two
 * socket pairs, and kills and reaps it when an exchange fails. Until start has spawned a host,
 * running is false and call, ask and sendFlag do not reach one. start and exchange do their
 * waiting in waitFor, which polls the channel, the host's pidfd and the wake descriptor together,
 * so that data, a death, a stop or a deadline ends it. callLock guards the call channel, flagLock
 * the flag channel and processLock the pid and its end, so a flag can pass while a call is still
 * waiting.
 */
#include "engines/HostProcess.h"

#include <fcntl.h>
#include <poll.h>
#include <signal.h>
#include <spawn.h>
#include <sys/eventfd.h>
#include <sys/socket.h>
#include <sys/syscall.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cerrno>
#include <climits>
#include <cstdlib>
#include <cstring>
#include <vector>

extern char** environ;

namespace engines {

using host::Header;

namespace {

// The program set, as a function's static: it may be set from another
// file's static initialiser.
struct ProgramSetting {
    std::mutex lock;
    // Empty until setProgram gives one; program() then goes on to the executable's directory.
    std::string path;
};
ProgramSetting& programSetting()
{
    static ProgramSetting setting;
    return setting;
}

// A descriptor of 5 or more, so that the child's dup2 onto 3 and 4 never
// meets itself (which would keep its close-on-exec flag).
int highDescriptor(int fd)
{
    // A 6 comes back as it is; a 4 is copied to the lowest free number from 5 up and then closed.
    if (fd >= 5)
        return fd;
    const int high = fcntl(fd, F_DUPFD_CLOEXEC, 5);
    ::close(fd);
    return high;
}

void closeFd(int& fd)
{
    if (fd >= 0)
        ::close(fd);
    // The -1 makes a second close harmless and tells exchange and sendFlag that the channel is
    // gone.
    fd = -1;
}

std::string statusText(int status)
{
    if (WIFSIGNALED(status))
        return "signal " + std::to_string(WTERMSIG(status));
    if (WIFEXITED(status))
        return "exit status " + std::to_string(WEXITSTATUS(status));
    return "status " + std::to_string(status);
}

} // namespace

// Non-blocking, because start and call drain it without knowing whether a wake is pending; a
// blocking read would hang there.
HostProcess::HostProcess() : wakeFd(::eventfd(0, EFD_CLOEXEC | EFD_NONBLOCK)) {}

HostProcess::~HostProcess()
{
    // The order matters: the shut channels tell the host to end, reap gives it a second before
    // killing it, and only then may the pidfd go, since reap polls it.
    closeChannels();
    reap(1000);
    closeFd(pidFd);
    closeFd(wakeFd);
}

void HostProcess::setProgram(const std::string& path)
{
    ProgramSetting& setting = programSetting();
    std::lock_guard<std::mutex> guard(setting.lock);
    setting.path = path;
}

std::string HostProcess::program()
{
    if (const char* path = std::getenv("VORLANE_ENGINE_HOST"))
        if (*path)
            return path;
    {
        ProgramSetting& setting = programSetting();
        std::lock_guard<std::mutex> guard(setting.lock);
        if (!setting.path.empty())
            return setting.path;
    }
    // readlink adds no terminator, so n gives the length. /opt/game/bin/app leads to
    // /opt/game/bin/vorlane-engine-host; when the link cannot be read, the empty text has no slash
    // and the working directory is used.
    std::vector<char> self(PATH_MAX + 1, '\0');
    const ssize_t n = ::readlink("/proc/self/exe", self.data(), PATH_MAX);
    std::string directory = n > 0 ? std::string(self.data(), static_cast<size_t>(n)) : std::string();
    const size_t slash = directory.find_last_of('/');
    directory = slash == std::string::npos ? "." : directory.substr(0, slash);
    return directory + "/vorlane-engine-host";
}

HostProcess::Result HostProcess::start(const std::string& library, long limitMs, const std::atomic<bool>* stop,
                                       Header& hello, std::string& error)
{
    if (wakeFd >= 0) {
        // A wake left from before is not this start's.
        eventfd_t ignored;
        eventfd_read(wakeFd, &ignored);
    }
    // Looked at before anything is opened, so an early stop leaves nothing to clean up.
    if (stop && stop->load())
        return ABANDONED;
    // The -1s let the cleanup tell what was opened: when the second socketpair fails, only the
    // first pair is closed.
    int call[2] = {-1, -1}, flag[2] = {-1, -1};
    if (::socketpair(AF_UNIX, SOCK_STREAM | SOCK_CLOEXEC, 0, call) != 0 ||
        ::socketpair(AF_UNIX, SOCK_STREAM | SOCK_CLOEXEC, 0, flag) != 0) {
        error = std::string("no channel for the host: ") + std::strerror(errno);
        for (int fd : {call[0], call[1], flag[0], flag[1]})
            if (fd >= 0)
                ::close(fd);
        return ENDED;
    }
    callFd = call[0];
    flagFd = flag[0];
    // The game closes its copies of the child's ends after the spawn. If it kept them, the host's
    // exit would not show as the end of the stream on callFd and flagFd.
    const int childCall = highDescriptor(call[1]);
    const int childFlag = highDescriptor(flag[1]);

    // The host gets the two channels, no input and the game's output; every
    // other descriptor (sockets, the server's port, files) stays behind.
    posix_spawn_file_actions_t actions;
    posix_spawn_file_actions_init(&actions);
    posix_spawn_file_actions_adddup2(&actions, childCall, host::CALL_FD);
    posix_spawn_file_actions_adddup2(&actions, childFlag, host::FLAG_FD);
    posix_spawn_file_actions_addopen(&actions, 0, "/dev/null", O_RDONLY, 0);
    // Must follow the two dup2 actions: childCall and childFlag are 5 or more themselves and would
    // be closed before they were copied.
    posix_spawn_file_actions_addclosefrom_np(&actions, 5);
    // Signal dispositions and the mask of the calling thread are not its.
    posix_spawnattr_t attributes;
    posix_spawnattr_init(&attributes);
    sigset_t none, all;
    sigemptyset(&none);
    sigfillset(&all);
    posix_spawnattr_setsigmask(&attributes, &none);
    posix_spawnattr_setsigdefault(&attributes, &all);
    // A process group of its own: what the plug-in forks ends with the host.
    posix_spawnattr_setpgroup(&attributes, 0);
    // posix_spawn ignores the mask, the default signals and the group set above unless their flags
    // are given. reap relies on the group, whose number is the host's pid.
    posix_spawnattr_setflags(&attributes, POSIX_SPAWN_SETSIGMASK | POSIX_SPAWN_SETSIGDEF | POSIX_SPAWN_SETPGROUP);

    const std::string path = program();
    std::vector<char*> argv = {const_cast<char*>(path.c_str()), const_cast<char*>(library.c_str()), nullptr};
    pid_t child = -1;
    const int spawned = ::posix_spawn(&child, path.c_str(), &actions, &attributes, argv.data(), environ);
    posix_spawn_file_actions_destroy(&actions);
    posix_spawnattr_destroy(&attributes);
    ::close(childCall);
    ::close(childFlag);
    // posix_spawn returns the error number and need not set errno, hence strerror(spawned).
    if (spawned != 0) {
        error = "cannot start " + path + ": " + std::strerror(spawned);
        closeChannels();
        return ENDED;
    }
    {
        std::lock_guard<std::mutex> guard(processLock);
        pid = child;
        // Where this fails, pidFd is -1: poll skips that entry, and reap asks waitid instead.
        pidFd = static_cast<int>(::syscall(SYS_pidfd_open, child, 0));
        running = true;
    }

    std::string payload;
    Clock::time_point stopDeadline = Clock::time_point::max();
    const Clock::time_point deadline = Clock::now() + std::chrono::milliseconds(limitMs);
    char* into = reinterpret_cast<char*>(&hello);
    size_t got = 0;
    // The header, then its payload, within the limit; a stop ends the wait
    // at once.
    while (got < sizeof hello + payload.size()) {
        // With a grace of 0 the stop deadline is the moment the flag is seen, so the wait is
        // abandoned at once.
        const Wait wait = waitFor(callFd, POLLIN, deadline, stop, 0, stopDeadline);
        if (wait != READY) {
            kill();
            if (wait == WAIT_ABANDONED) {
                error = path + " was stopped before it answered";
                return ABANDONED;
            }
            error = path + " did not answer within " + std::to_string(limitMs) + " ms";
            return TIMED_OUT;
        }
        const bool inHeader = got < sizeof hello;
        char* target = inHeader ? into + got : &payload[got - sizeof hello];
        const size_t want = inHeader ? sizeof hello - got : payload.size() - (got - sizeof hello);
        const ssize_t n = ::recv(callFd, target, want, MSG_DONTWAIT);
        // Readiness from poll is only a hint, so an empty read goes back to waitFor, where the
        // same deadline still counts.
        if (n < 0 && (errno == EINTR || errno == EAGAIN))
            continue;
        if (n <= 0) {
            // reap comes before the text is built, because it is what records the ending that
            // endText returns.
            reap(1000);
            error = path + " ended before it answered (" + endText() + ")";
            return ENDED;
        }
        got += static_cast<size_t>(n);
        if (inHeader && got == sizeof hello) {
            // Checked before the size is used to allocate, so a program that speaks another
            // protocol is turned away here.
            if (hello.op != host::HELLO || hello.size > host::MAX_PAYLOAD) {
                kill();
                error = path + " is no plug-in host";
                return ENDED;
            }
            // This moves the loop's end: got equals sizeof hello now, so a size of 20 asks for 20
            // more bytes and a size of 0 ends the loop.
            payload.assign(hello.size, '\0');
        }
    }
    // For a host that is up but without its library, the payload is the reason; the host gets a
    // second to exit.
    if (hello.a != host::HELLO_LOADED) {
        error = payload;
        reap(1000);
        return ENDED;
    }
    return ANSWERED;
}

// Both deadlines are points in time, and the caller keeps stopDeadline between calls, so a frame
// that arrives in pieces does not restart either. When both have passed, the stop is reported
// rather than the time-out.
HostProcess::Wait HostProcess::waitFor(int fd, short events, Clock::time_point deadline, const std::atomic<bool>* stop,
                                       long graceMs, Clock::time_point& stopDeadline)
{
    for (;;) {
        const Clock::time_point now = Clock::now();
        // Set once only: a stop seen at 5000 ms with a grace of 1000 ends the exchange at 6000,
        // however many partial reads come between.
        if (stop && stop->load() && stopDeadline == Clock::time_point::max())
            stopDeadline = now + std::chrono::milliseconds(graceMs);
        if (now >= stopDeadline)
            return WAIT_ABANDONED;
        if (now >= deadline)
            return WAIT_TIMED_OUT;
        const Clock::time_point until = std::min(deadline, stopDeadline);
        // The 1 rounds up: with 0.4 ms left the count is 0, and poll(0) would spin until the
        // deadline. Without a deadline the count is huge, so it is cut to INT_MAX below and the
        // loop simply polls again.
        const auto left = std::chrono::duration_cast<std::chrono::milliseconds>(until - now).count() + 1;
        // The host's end shows on its pidfd even when a process it forked
        // keeps the channel open.
        pollfd fds[3] = {{fd, events, 0}, {pidFd, POLLIN, 0}, {stop ? wakeFd : -1, POLLIN, 0}};
        const int n = ::poll(fds, 3, static_cast<int>(std::min<long long>(left, INT_MAX)));
        // Reported as a time-out, which makes the callers kill the host.
        if (n < 0 && errno != EINTR)
            return WAIT_TIMED_OUT;
        // Left unread, the wake would end every later poll at once. The flag is read again at the
        // top of the loop, so it must be set before wake is called.
        if (n > 0 && (fds[2].revents & POLLIN)) {
            eventfd_t ignored;
            eventfd_read(wakeFd, &ignored);
        }
        // Tested before the pidfd, so an answer written just before the host exited is still read.
        // A hang-up or error counts as ready too; the recv or send that follows then reports it.
        if (n > 0 && fds[0].revents)
            return READY;
        if (n > 0 && fds[1].revents)
            return WAIT_HOST_ENDED;
    }
}

// Moves one request and its answer but leaves the process alone. The caller holds the channel's
// lock and must end the host on any result but ANSWERED, since a frame may be half moved.
HostProcess::Result HostProcess::exchange(int fd, const Header& request, const std::string& payload, Header& answer,
                                          std::string& answerPayload, long limitMs, const std::atomic<bool>* stop,
                                          long graceMs)
{
    if (!running.load() || fd < 0)
        return ENDED;
    Clock::time_point stopDeadline = Clock::time_point::max();
    const Clock::time_point deadline =
        limitMs < 0 ? Clock::time_point::max() : Clock::now() + std::chrono::milliseconds(limitMs);
    auto failed = [&](Wait wait) {
        if (wait == WAIT_ABANDONED)
            return ABANDONED;
        return wait == WAIT_HOST_ENDED ? ENDED : TIMED_OUT;
    };

    Header h = request;
    // The size comes from the payload, whatever the request's own field says.
    h.size = static_cast<std::uint32_t>(payload.size());
    std::string frame(sizeof h, '\0');
    std::memcpy(&frame[0], &h, sizeof h);
    frame += payload;
    for (size_t sent = 0; sent < frame.size();) {
        const Wait wait = waitFor(fd, POLLOUT, deadline, stop, graceMs, stopDeadline);
        if (wait != READY)
            return failed(wait);
        // MSG_DONTWAIT leaves all waiting to waitFor and its bounds; MSG_NOSIGNAL turns a write to
        // a dead host into an error instead of a SIGPIPE for the game.
        const ssize_t n = ::send(fd, frame.data() + sent, frame.size() - sent, MSG_DONTWAIT | MSG_NOSIGNAL);
        if (n < 0 && (errno == EINTR || errno == EAGAIN))
            continue;
        if (n <= 0)
            return ENDED;
        sent += static_cast<size_t>(n);
    }
    size_t got = 0;
    answerPayload.clear();
    while (got < sizeof answer + answerPayload.size()) {
        const Wait wait = waitFor(fd, POLLIN, deadline, stop, graceMs, stopDeadline);
        if (wait != READY)
            return failed(wait);
        const bool inHeader = got < sizeof answer;
        char* target = inHeader ? reinterpret_cast<char*>(&answer) + got : &answerPayload[got - sizeof answer];
        const size_t want = inHeader ? sizeof answer - got : answerPayload.size() - (got - sizeof answer);
        const ssize_t n = ::recv(fd, target, want, MSG_DONTWAIT);
        if (n < 0 && (errno == EINTR || errno == EAGAIN))
            continue;
        if (n <= 0)
            return ENDED;
        got += static_cast<size_t>(n);
        if (inHeader && got == sizeof answer) {
            // An answer must carry its request's op. Otherwise the stream is out of step, and
            // ENDED makes the caller reap the host rather than read on.
            if (answer.op != request.op || answer.size > host::MAX_PAYLOAD)
                return ENDED;
            answerPayload.assign(answer.size, '\0');
        }
    }
    return ANSWERED;
}

HostProcess::Result HostProcess::call(const Header& request, const std::string& payload, Header& answer,
                                      std::string& answerPayload, long limitMs, const std::atomic<bool>* stop,
                                      long graceMs, bool waitForChannel)
{
    std::unique_lock<std::mutex> guard(callLock, std::defer_lock);
    // BUSY returns without touching the host, which is still serving the call that holds the lock.
    if (waitForChannel)
        guard.lock();
    else if (!guard.try_lock())
        return BUSY;
    // No stop is lost here: waitFor reads the flag before it first polls.
    if (stop && wakeFd >= 0) {
        // A wake left from an earlier stop is not this call's.
        eventfd_t ignored;
        eventfd_read(wakeFd, &ignored);
    }
    const Result result = exchange(callFd, request, payload, answer, answerPayload, limitMs, stop, graceMs);
    // A host that is just dying gets a second, so that its own end is recorded, such as "signal
    // 11", rather than "killed".
    if (result == ENDED)
        reap(1000);
    else if (result != ANSWERED)
        kill();
    return result;
}

void HostProcess::sendFlag(const Header& request)
{
    std::lock_guard<std::mutex> guard(flagLock);
    if (!running.load() || flagFd < 0)
        return;
    Header h = request;
    h.size = 0;
    // A host too busy to take a flag within a moment is beyond flags.
    pollfd out = {flagFd, POLLOUT, 0};
    if (::poll(&out, 1, 100) == 1 && (out.revents & POLLOUT))
        ::send(flagFd, &h, sizeof h, MSG_DONTWAIT | MSG_NOSIGNAL);
}

// Takes flagLock only, so it does not queue behind a running call; a sendFlag made meanwhile waits
// for the answer or the limit.
HostProcess::Result HostProcess::ask(const Header& request, Header& answer, long limitMs)
{
    std::lock_guard<std::mutex> guard(flagLock);
    std::string ignored;
    const Result result = exchange(flagFd, request, std::string(), answer, ignored, limitMs, nullptr, 0);
    if (result == ENDED)
        reap(1000);
    else if (result != ANSWERED)
        kill();
    return result;
}

void HostProcess::wake()
{
    // The count stays until it is read, so a wake that comes just before the poll still ends it.
    if (wakeFd >= 0)
        eventfd_write(wakeFd, 1);
}

void HostProcess::kill() { reap(0); }

void HostProcess::reap(long limitMs)
{
    std::lock_guard<std::mutex> guard(processLock);
    // A host already reaped has pid -1, so reap and kill may be called again after any failure.
    if (pid < 0)
        return;
    bool ended = false;
    if (limitMs > 0 && pidFd >= 0) {
        pollfd exited = {pidFd, POLLIN, 0};
        ended = ::poll(&exited, 1, static_cast<int>(limitMs)) == 1;
    }
    if (!ended) {
        // Ended already, left to be reaped?
        siginfo_t info;
        // waitid with WNOHANG also returns 0 while the host still runs; only si_pid tells the two
        // apart. WNOWAIT leaves the host unreaped, so its pid stays valid for the kill and waitpid
        // below.
        info.si_pid = 0;
        ended = ::waitid(P_PID, static_cast<id_t>(pid), &info, WEXITED | WNOHANG | WNOWAIT) == 0 && info.si_pid == pid;
    }
    if (!ended)
        ::kill(pid, SIGKILL);
    // Until it is reaped the host's pid names its group, which no other
    // process can then take: what the plug-in forked goes with the host.
    ::kill(-pid, SIGKILL);
    int status = 0;
    // Cannot wait long: the host has ended or has just been sent SIGKILL.
    const pid_t reaped = ::waitpid(pid, &status, 0);
    ending = !ended ? "killed" : reaped == pid ? statusText(status) : "ended";
    pid = -1;
    // The pidfd stays open (and readable) while a wait may still poll it.
    running = false;
}

std::string HostProcess::endText()
{
    std::lock_guard<std::mutex> guard(processLock);
    return ending;
}

void HostProcess::closeChannels()
{
    // Shut down rather than closed: a waiting call sees the end, and no
    // descriptor number is reused under it.
    if (callFd >= 0)
        ::shutdown(callFd, SHUT_RDWR);
    if (flagFd >= 0)
        ::shutdown(flagFd, SHUT_RDWR);
    // Taken after the shutdowns, which end a running exchange; locking first could wait for that
    // call's whole limit. No other method holds both locks, so their order cannot clash.
    std::lock_guard<std::mutex> calls(callLock);
    std::lock_guard<std::mutex> flags(flagLock);
    closeFd(callFd);
    closeFd(flagFd);
}

} // namespace engines
