#pragma once

#include <sys/types.h>

#include <atomic>
#include <chrono>
#include <mutex>
#include <string>

#include "engines/HostProtocol.h"

namespace engines {

// One plug-in host process (vorlane-engine-host) and its two channels, for
// DllEngine. Every wait is bounded; a wait for a call that may be stopped
// also ends, after the grace, once the stop flag it watches is set and
// wake() has been called. A host that does not answer in time is killed
// (SIGKILL); every host is reaped. Calls are serialised per channel.
class HostProcess {
public:
    enum Result {
        ANSWERED,
        ENDED,     // the host is gone (crashed, exited, or was killed before)
        TIMED_OUT, // no answer within the call's limit
        ABANDONED, // no answer within the grace after the stop
        BUSY,      // another call holds the channel, and the caller would not wait for it
    };

    HostProcess();
    // Closes the channels and lets the host end, killing it after the grace.
    ~HostProcess();

    // The host program: $VORLANE_ENGINE_HOST, else the one set (the build's
    // tools set theirs), else vorlane-engine-host next to the running executable.
    static void setProgram(const std::string& path);
    static std::string program();

    // Starts the host for the library and reads its HELLO within limitMs.
    // ANSWERED once it is up; ENDED or TIMED_OUT with the reason; ABANDONED
    // when the stop flag is set before or during the start, which then ends
    // at once. Only ANSWERED leaves a host running.
    Result start(const std::string& library, long limitMs, const std::atomic<bool>* stop, host::Header& hello,
                 std::string& error);

    // A call on the call channel. limitMs < 0: no limit of its own. With a
    // stop flag, the call ends graceMs after the flag is seen set. Unless
    // waitForChannel, a call that another still holds the channel for is
    // not made (BUSY).
    Result call(const host::Header& request, const std::string& payload, host::Header& answer,
                std::string& answerPayload, long limitMs, const std::atomic<bool>* stop, long graceMs,
                bool waitForChannel = true);
    // A flag for the host's flag thread; not answered.
    void sendFlag(const host::Header& request);
    // A question on the flag channel, answered within limitMs.
    Result ask(const host::Header& request, host::Header& answer, long limitMs);
    // Makes a waiting call look at its stop flag; safe from any thread.
    void wake();

    // Kills the host (if it still runs) and reaps it.
    void kill();
    // How the host ended ("signal 11", "exit status 1"), once it has.
    std::string endText();
    bool isRunning() const { return running.load(); }

    HostProcess(const HostProcess&) = delete;
    HostProcess& operator=(const HostProcess&) = delete;

private:
    typedef std::chrono::steady_clock Clock;
    enum Wait { READY, WAIT_TIMED_OUT, WAIT_ABANDONED, WAIT_HOST_ENDED };
    Wait waitFor(int fd, short events, Clock::time_point deadline, const std::atomic<bool>* stop, long graceMs,
                 Clock::time_point& stopDeadline);
    Result exchange(int fd, const host::Header& request, const std::string& payload, host::Header& answer,
                    std::string& answerPayload, long limitMs, const std::atomic<bool>* stop, long graceMs);
    // Waits up to limitMs for the host to end by itself, then kills it; reaps.
    void reap(long limitMs);
    void closeChannels();

    pid_t pid = -1;
    int pidFd = -1;
    int callFd = -1;
    int flagFd = -1;
    int wakeFd = -1;
    std::atomic<bool> running{false};
    std::mutex callLock;
    std::mutex flagLock;
    std::mutex processLock;
    std::string ending;
};

} // namespace engines
