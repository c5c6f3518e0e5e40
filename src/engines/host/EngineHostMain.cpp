// vorlane-engine-host LIBRARY: runs one plug-in engine object apart from the
// game, so that a crash or a hang in the plug-in's code ends this process
// only. DllEngine starts it with the call channel on descriptor 3 and the
// flag channel on descriptor 4 (engines/HostProtocol.h); it loads the library,
// says HELLO, then serves calls on the main thread and flags on a second
// thread until DllEngine closes the channels.

#include <dlfcn.h>
#include <fcntl.h>
#include <poll.h>
#include <signal.h>
#include <sys/resource.h>
#include <unistd.h>

#include <algorithm>
#include <atomic>
#include <cerrno>
#include <chrono>
#include <condition_variable>
#include <cstdio>
#include <cstring>
#include <fstream>
#include <mutex>
#include <string>
#include <thread>

#include <xercesc/dom/DOMElement.hpp>

#include "engines/HostProtocol.h"
#include "engines/XMLPlatformGuard.h"
#include "engines/vorlane_plugin.h"

using namespace engines::host;

namespace {

void* library = nullptr;

template <class F>
F function(const char* name)
{
    return reinterpret_cast<F>(dlsym(library, name));
}

int32_t exportBits()
{
    const std::pair<const char*, int32_t> exports[] = {{VORLANE_PLUGIN_INIT, EXPORT_INIT},
                                                       {VORLANE_PLUGIN_MOVE, EXPORT_MOVE},
                                                       {VORLANE_PLUGIN_RELEASE, EXPORT_RELEASE},
                                                       {VORLANE_PLUGIN_MOVE_BACK, EXPORT_MOVE_BACK},
                                                       {VORLANE_PLUGIN_IS_PAUSE_SUPPORTED, EXPORT_IS_PAUSE_SUPPORTED},
                                                       {VORLANE_PLUGIN_SET_PAUSED, EXPORT_SET_PAUSED},
                                                       {VORLANE_PLUGIN_SET_STOPPED, EXPORT_SET_STOPPED},
                                                       {VORLANE_PLUGIN_LOAD, EXPORT_LOAD},
                                                       {VORLANE_PLUGIN_STORE, EXPORT_STORE}};
    int32_t bits = 0;
    for (const auto& e : exports)
        if (dlsym(library, e.first))
            bits |= e.second;
    return bits;
}

bool answer(int fd, const Header& request, int32_t status, int32_t result, const std::string& payload = {})
{
    Header h;
    h.op = request.op;
    h.a = status;
    h.b = result;
    return writeFrame(fd, h, payload);
}

// One call of the call channel; false when the answer cannot be written.
bool serveCall(const Header& r, std::string& payload)
{
    switch (r.op) {
    case INIT: {
        auto fn = function<vorlane_init_fn>(VORLANE_PLUGIN_INIT);
        if (!fn)
            return answer(CALL_FD, r, NO_EXPORT, 0);
        if (payload.size() < 3)
            return answer(CALL_FD, r, BAD_REQUEST, 0);
        const std::string directory = payload.substr(3);
        return answer(CALL_FD, r, ANSWERED, fn(r.a, r.b, r.c, payload[0], payload[1], payload[2], directory.c_str()));
    }
    case MOVE: {
        auto fn = function<vorlane_move_fn>(VORLANE_PLUGIN_MOVE);
        if (!fn)
            return answer(CALL_FD, r, NO_EXPORT, 0);
        // The board the plug-in gets is NUL-terminated though the contract does not say so.
        const std::string given = payload;
        const int32_t square = fn(r.a, payload.c_str(), static_cast<char>(r.b), r.c);
        return answer(CALL_FD, r, ANSWERED, square, payload == given ? std::string() : payload);
    }
    case MOVE_BACK: {
        auto fn = function<vorlane_move_back_fn>(VORLANE_PLUGIN_MOVE_BACK);
        if (!fn)
            return answer(CALL_FD, r, NO_EXPORT, 0);
        fn(r.a);
        return answer(CALL_FD, r, ANSWERED, 0);
    }
    case LOAD:
    case STORE: {
        const bool load = r.op == LOAD;
        void* fn = dlsym(library, load ? VORLANE_PLUGIN_LOAD : VORLANE_PLUGIN_STORE);
        if (!fn)
            return answer(CALL_FD, r, NO_EXPORT, 0);
        // No element crosses as an empty text, and reaches the plug-in as null.
        engines::XMLPlatformGuard platform;
        XmlElement element;
        if (!payload.empty() && !element.parse(payload))
            return answer(CALL_FD, r, BAD_REQUEST, 0);
        xercesc::DOMElement* e = payload.empty() ? nullptr : element.element();
        if (load)
            return answer(CALL_FD, r, ANSWERED, reinterpret_cast<vorlane_load_fn>(fn)(r.a, e));
        const char ok = reinterpret_cast<vorlane_store_fn>(fn)(r.a, e ? element.document() : nullptr, e);
        return answer(CALL_FD, r, ANSWERED, ok, e ? elementToXml(e) : std::string());
    }
    case RELEASE: {
        auto fn = function<vorlane_release_fn>(VORLANE_PLUGIN_RELEASE);
        if (!fn)
            return answer(CALL_FD, r, NO_EXPORT, 0);
        return answer(CALL_FD, r, ANSWERED, fn(r.a));
    }
    default: return answer(CALL_FD, r, BAD_REQUEST, 0);
    }
}

std::mutex doneLock;
std::condition_variable doneChanged;
bool callsDone = false;

// Serves the flag channel. When it closes while a call still runs (the game
// ended or gave up this engine), the process ends without waiting for it.
void serveFlags()
{
    Header r;
    std::string payload;
    while (readFrame(FLAG_FD, r, payload)) {
        if (r.op == SET_STOPPED || r.op == SET_PAUSED) {
            auto fn = function<vorlane_set_flag_fn>(r.op == SET_STOPPED ? VORLANE_PLUGIN_SET_STOPPED
                                                                        : VORLANE_PLUGIN_SET_PAUSED);
            if (fn)
                fn(r.a, r.b ? 1 : 0);
        } else if (r.op == IS_PAUSE_SUPPORTED) {
            auto fn = function<vorlane_is_pause_supported_fn>(VORLANE_PLUGIN_IS_PAUSE_SUPPORTED);
            if (!answer(FLAG_FD, r, fn ? ANSWERED : NO_EXPORT, fn && fn(r.a) != 0 ? 1 : 0))
                break;
        }
    }
    std::unique_lock<std::mutex> guard(doneLock);
    if (!doneChanged.wait_for(guard, std::chrono::seconds(1), [] { return callsDone; }))
        _exit(0);
}

// What of the plug-in's output reaches the game's standard output and error.
constexpr size_t OUTPUT_CAP = 1u << 20;
// The memory the plug-in may take beyond the host's own at its start, at
// most a quarter of the machine's.
constexpr rlim_t MEMORY_ALLOWANCE = rlim_t(2) << 30;

// The plug-in writes into pipes; a thread of the host passes the first
// OUTPUT_CAP bytes on to the game's descriptors when they take them at once
// and drops the rest, so that endless output neither blocks the plug-in on
// a pipe nobody reads nor fills the game's file or terminal.
void forwardOutput(int pipes[2], int targets[2])
{
    size_t passed = 0;
    bool told = false;
    char buffer[4096];
    for (;;) {
        pollfd fds[2] = {{pipes[0], POLLIN, 0}, {pipes[1], POLLIN, 0}};
        if (::poll(fds, 2, -1) < 0)
            continue;
        for (int i = 0; i < 2; ++i) {
            if (!fds[i].revents)
                continue;
            const ssize_t n = ::read(pipes[i], buffer, sizeof buffer);
            if (n <= 0)
                return;
            pollfd out = {targets[i], POLLOUT, 0};
            if (passed < OUTPUT_CAP && ::poll(&out, 1, 0) == 1 && (out.revents & POLLOUT)) {
                const size_t size = std::min(static_cast<size_t>(n), OUTPUT_CAP - passed);
                if (::write(targets[i], buffer, size) > 0)
                    passed += size;
            }
            if (passed >= OUTPUT_CAP && !told) {
                told = true;
                static const char note[] = "vorlane-engine-host: the plug-in's further output is not shown\n";
                if (::write(targets[1], note, sizeof note - 1) < 0) {
                }
            }
        }
    }
}

// Puts the plug-in's standard output and error behind forwardOutput.
void captureOutput()
{
    static int pipes[2], targets[2];
    for (int i = 0; i < 2; ++i) {
        int ends[2];
        if (::pipe2(ends, O_CLOEXEC) != 0)
            return;
        targets[i] = ::fcntl(1 + i, F_DUPFD_CLOEXEC, 5);
        if (targets[i] < 0 || ::dup2(ends[1], 1 + i) < 0)
            return;
        ::close(ends[1]);
        pipes[i] = ends[0];
    }
    std::thread(forwardOutput, pipes, targets).detach();
}

// The host's data (heap and private mappings) at most its own now and the
// allowance; no core files.
void limitResources()
{
    rlimit none = {0, 0};
    ::setrlimit(RLIMIT_CORE, &none);
    std::ifstream status("/proc/self/status");
    std::string line;
    rlim_t data = 0;
    while (std::getline(status, line))
        if (line.compare(0, 7, "VmData:") == 0)
            data = static_cast<rlim_t>(std::strtoull(line.c_str() + 7, nullptr, 10)) << 10;
    const long pages = ::sysconf(_SC_PHYS_PAGES);
    const long pageSize = ::sysconf(_SC_PAGESIZE);
    rlim_t allowance = MEMORY_ALLOWANCE;
    if (pages > 0 && pageSize > 0)
        allowance = std::min(allowance, static_cast<rlim_t>(pages) * static_cast<rlim_t>(pageSize) / 4);
    rlimit limit;
    if (data == 0 || ::getrlimit(RLIMIT_DATA, &limit) != 0)
        return;
    const rlim_t wanted = data + allowance;
    if (limit.rlim_cur == RLIM_INFINITY || limit.rlim_cur > wanted)
        limit.rlim_cur = wanted;
    ::setrlimit(RLIMIT_DATA, &limit);
}

// Loads the library. Nothing reads the channels meanwhile, so a watcher ends
// the process when the game's end of the call channel closes (the game was
// killed or gave up the start), however long the library's constructors take.
void* load(const char* path)
{
    int loaded[2];
    if (::pipe2(loaded, O_CLOEXEC) != 0)
        return dlopen(path, RTLD_NOW | RTLD_LOCAL);
    std::thread watcher([readEnd = loaded[0]] {
        pollfd fds[2] = {{CALL_FD, POLLRDHUP, 0}, {readEnd, POLLIN, 0}};
        for (;;) {
            const int n = ::poll(fds, 2, -1);
            if (n < 0 && errno == EINTR)
                continue;
            if (n < 0 || fds[1].revents)
                return;
            if (fds[0].revents & (POLLRDHUP | POLLHUP | POLLERR))
                _exit(1);
        }
    });
    void* handle = dlopen(path, RTLD_NOW | RTLD_LOCAL);
    ::close(loaded[1]);
    watcher.join();
    ::close(loaded[0]);
    return handle;
}

} // namespace

int main(int argc, char** argv)
{
    // Terminal signals go to the game's whole process group; the game decides
    // when this process ends.
    signal(SIGINT, SIG_IGN);
    signal(SIGHUP, SIG_IGN);
    signal(SIGQUIT, SIG_IGN);
    signal(SIGPIPE, SIG_IGN);
    // Its output may reach a terminal whose foreground is the game's group.
    signal(SIGTTOU, SIG_IGN);
    if (argc != 2)
        return 2;
    captureOutput();
    limitResources();
    Header hello;
    hello.op = HELLO;
    library = load(argv[1]);
    if (!library) {
        const char* error = dlerror();
        hello.a = HELLO_NOT_LOADED;
        writeFrame(CALL_FD, hello, error ? error : "unknown loader error");
        return 1;
    }
    // A library without the query speaks the first version.
    auto version = function<vorlane_abi_version_fn>(VORLANE_PLUGIN_ABI_VERSION_QUERY);
    hello.a = HELLO_LOADED;
    hello.b = version ? version() : 1;
    hello.c = exportBits();
    if (!writeFrame(CALL_FD, hello, std::string()))
        return 1;

    std::thread flags(serveFlags);
    Header request;
    std::string payload;
    while (readFrame(CALL_FD, request, payload) && serveCall(request, payload)) {
    }
    {
        std::lock_guard<std::mutex> guard(doneLock);
        callsDone = true;
    }
    doneChanged.notify_all();
    // The game closes both channels together.
    flags.join();
    engines::XMLPlatformGuard::shutdown();
    // The library stays mapped: its destructors run at the exit, and a
    // thread of its own that still runs does not lose its code under it.
    return 0;
}
