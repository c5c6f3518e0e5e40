// A plug-in that reports what the game asked of it, for the engine's tests.
// It runs in the engine's host process, so it reports by appending lines to
// the file $VORLANE_PROBE_JOURNAL (tests/common/PluginProbe.h reads them).
// The init parameter picks a behaviour (see Behaviour). Built complete, with
// PROBE_MINIMAL exporting only init, move and release, with PROBE_FUTURE
// answering an interface version newer than the game's, and with
// PROBE_SLOW_LOAD (minimal too) slow to load and deaf to SIGTERM.
#define VORLANE_PLUGIN_IMPLEMENTATION
#include "engines/vorlane_plugin.h"

#include <fcntl.h>
#include <signal.h>
#include <unistd.h>

#include <atomic>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <map>
#include <mutex>
#include <string>
#include <thread>

namespace {

enum Behaviour {
    FIRST_EMPTY = 0,     // the first empty square
    WAIT_FOR_STOP = 1,   // thinks until stopped, then answers "stopped"
    SAYS_STOPPED = 2,    // answers "stopped" at once
    SAYS_PAUSED = 3,     // answers "paused" at once
    RELEASE_FAILS = 4,   // like FIRST_EMPTY, but release answers failure
    GATED = 5,           // like FIRST_EMPTY once the journal's gate file exists
    ON_CUE = 6,          // on turn, writes "on-turn" into its directory, then
                         // like FIRST_EMPTY once a file "go" is there
    CRASHES = 7,         // crashes in move (a null pointer write)
    HANGS = 8,           // never answers move and ignores the stop
    ABORTS = 9,          // aborts in move
    HANGS_IN_INIT = 10,  // never answers init
    CRASHES_IN_INIT = 11, // crashes in init
    THIRD_MOVE_CRASHES = 12, // like FIRST_EMPTY, but crashes in its third move
    PAUSED_LATE = 13,    // thinks until a pause came and went, then answers "paused"
    SLOW_INIT = 1000,    // 1000 + N: init takes N ms, then like FIRST_EMPTY
};

// Bounds every hang, so that no test leaves a process behind for long.
const auto kHang = std::chrono::seconds(120);

void note(const std::string& line) {
    const char* path = std::getenv("VORLANE_PROBE_JOURNAL");
    if (!path) return;
    const std::string text = std::to_string(getpid()) + " " + line + "\n";
    const int fd = ::open(path, O_WRONLY | O_APPEND | O_CREAT | O_CLOEXEC, 0600);
    if (fd < 0) return;
    if (::write(fd, text.data(), text.size()) < 0) {
    }
    ::close(fd);
}

#ifdef PROBE_SLOW_LOAD
// The library's constructor ignores SIGTERM, then sleeps
// $VORLANE_PROBE_LOAD_MS milliseconds (none when unset, at most the hang).
__attribute__((constructor)) void slowLoad() {
    signal(SIGTERM, SIG_IGN);
    note("loading");
    const char* ms = std::getenv("VORLANE_PROBE_LOAD_MS");
    const long wait = ms ? std::strtol(ms, nullptr, 10) : 0;
    const auto bound = std::chrono::duration_cast<std::chrono::milliseconds>(kHang).count();
    std::this_thread::sleep_for(std::chrono::milliseconds(wait < 0 || wait > bound ? bound : wait));
    note("loaded");
}
#endif

bool gateOpen() {
    const char* path = std::getenv("VORLANE_PROBE_JOURNAL");
    return path && ::access((std::string(path) + ".gate").c_str(), F_OK) == 0;
}

[[noreturn]] void crash() {
    volatile int* nowhere = nullptr;
    *nowhere = 1;
    std::abort();
}

struct Instance {
    int behaviour = 0;
    int moves = 0;
    std::string directory;
    std::atomic<bool> stopped{false};
    std::atomic<bool> paused{false};
    std::atomic<int> pauses{0};
};

std::mutex lock;
std::map<int32_t, Instance*> instances;
int32_t nextId = 0;

Instance* find(int32_t id, const char* call) {
    note(std::string(call) + " " + std::to_string(id));
    std::lock_guard<std::mutex> guard(lock);
    auto it = instances.find(id);
    return it == instances.end() ? nullptr : it->second;
}

} // namespace

extern "C" {

int32_t init(int32_t initParameter, int32_t columns, int32_t rows, char sideX, char sideO, char empty,
             const char* directory) {
    const std::string given = directory ? directory : "(null)";
    note("init " + std::to_string(initParameter) + " " + given);
    if (initParameter == HANGS_IN_INIT) std::this_thread::sleep_for(kHang);
    if (initParameter == CRASHES_IN_INIT) crash();
    if (initParameter >= SLOW_INIT) std::this_thread::sleep_for(std::chrono::milliseconds(initParameter - SLOW_INIT));
    std::lock_guard<std::mutex> guard(lock);
    if (initParameter < 0) return initParameter;
    if (columns != 19 || rows != 19 || sideX != 'X' || sideO != 'O' || empty != 'N') return -9;
    Instance* instance = new Instance();
    instance->behaviour = initParameter;
    instance->directory = given;
    instances[nextId] = instance;
    return nextId++;
}

int32_t move(int32_t instanceId, const char* board, char /*side*/, int32_t /*remainingMillis*/) {
    Instance* instance = find(instanceId, "move");
    if (!instance) return -7;
    ++instance->moves;
    switch (instance->behaviour) {
    case WAIT_FOR_STOP:
        note("waiting");
        while (!instance->stopped) std::this_thread::sleep_for(std::chrono::milliseconds(1));
        note("waited");
        return VORLANE_MOVE_STOPPED;
    case PAUSED_LATE:
        note("waiting");
        while (instance->pauses == 0 || instance->paused)
            std::this_thread::sleep_for(std::chrono::milliseconds(1));
        return VORLANE_MOVE_PAUSED;
    case CRASHES:
        crash();
    case ABORTS:
        std::abort();
    case HANGS:
        note("waiting");
        std::this_thread::sleep_for(kHang);
        break;
    case THIRD_MOVE_CRASHES:
        if (instance->moves == 3) crash();
        break;
    case SAYS_STOPPED:
        return VORLANE_MOVE_STOPPED;
    case SAYS_PAUSED:
        return VORLANE_MOVE_PAUSED;
    case GATED: {
        // Bounded, so a test that forgets the gate still ends.
        note("waiting");
        const auto end = std::chrono::steady_clock::now() + std::chrono::seconds(30);
        while (!gateOpen() && std::chrono::steady_clock::now() < end)
            std::this_thread::sleep_for(std::chrono::milliseconds(1));
        note("waited");
        break;
    }
    case ON_CUE: {
        const std::string prefix = instance->directory.empty() ? std::string() : instance->directory + "/";
        if (std::FILE* f = std::fopen((prefix + "on-turn").c_str(), "w"))
            std::fclose(f);
        // Bounded, so a driver that never gives the cue still ends.
        const auto end = std::chrono::steady_clock::now() + std::chrono::seconds(120);
        while (::access((prefix + "go").c_str(), F_OK) != 0 && std::chrono::steady_clock::now() < end)
            std::this_thread::sleep_for(std::chrono::milliseconds(10));
        break;
    }
    default:
        break;
    }
    for (int32_t i = 0; i < 361; ++i)
        if (board[i] == 'N') return i;
    return -5;
}

char release(int32_t instanceId) {
    note("release " + std::to_string(instanceId));
    std::lock_guard<std::mutex> guard(lock);
    auto it = instances.find(instanceId);
    if (it == instances.end()) return 0;
    const bool fails = it->second->behaviour == RELEASE_FAILS;
    delete it->second;
    instances.erase(it);
    return fails ? 0 : 1;
}

#ifndef PROBE_MINIMAL
#ifdef PROBE_FUTURE
int32_t vorlaneAbiVersion(void) { return VORLANE_PLUGIN_ABI_VERSION + 1; }
#else
int32_t vorlaneAbiVersion(void) { return VORLANE_PLUGIN_ABI_VERSION; }
#endif

void moveBack(int32_t instanceId) { find(instanceId, "moveBack"); }

char isPauseSupported(int32_t instanceId) { return find(instanceId, "isPauseSupported") ? 1 : 0; }

void setPaused(int32_t instanceId, char flag) {
    if (Instance* instance = find(instanceId, "setPaused")) {
        if (flag) ++instance->pauses;
        instance->paused = flag != 0;
    }
}

void setStopped(int32_t instanceId, char flag) {
    if (Instance* instance = find(instanceId, "setStopped")) instance->stopped = flag != 0;
}

char load(int32_t instanceId, void* playerElement) { return find(instanceId, "load") && playerElement ? 1 : 0; }

char store(int32_t instanceId, void* document, void* playerElement) {
    return find(instanceId, "store") && document && playerElement ? 1 : 0;
}
#endif

} // extern "C"
