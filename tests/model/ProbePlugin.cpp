// A plug-in that reports what the game asked of it, for the engine's tests.
// The init parameter picks a behaviour of move (see Behaviour). Built
// complete, with PROBE_MINIMAL exporting only init, move and release, and with
// PROBE_FUTURE answering an interface version newer than the game's.
#define VORLANE_PLUGIN_IMPLEMENTATION
#include "engines/vorlane_plugin.h"

#include <unistd.h>

#include <atomic>
#include <chrono>
#include <cstdio>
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
    GATED = 5,           // like FIRST_EMPTY once probeOpenGate(1) was called
    ON_CUE = 6,          // on turn, writes "on-turn" into its directory, then
                         // like FIRST_EMPTY once a file "go" is there
};

struct Instance {
    int behaviour = 0;
    std::string directory;
    std::atomic<bool> stopped{false};
    std::atomic<bool> paused{false};
};

std::mutex lock;
std::map<int32_t, Instance*> instances;
int32_t nextId = 0;
std::string lastDirectory;
std::atomic<int32_t> lastId{-100};
std::atomic<int32_t> moveBacks{0};
std::atomic<int32_t> releases{0};
std::atomic<int32_t> waiting{0};
std::atomic<bool> gateOpen{false};

Instance* find(int32_t id) {
    std::lock_guard<std::mutex> guard(lock);
    lastId = id;
    auto it = instances.find(id);
    return it == instances.end() ? nullptr : it->second;
}

} // namespace

extern "C" {

VORLANE_PLUGIN_EXPORT const char* probeDirectory() { return lastDirectory.c_str(); }
VORLANE_PLUGIN_EXPORT int32_t probeLastId() { return lastId; }
VORLANE_PLUGIN_EXPORT int32_t probeMoveBacks() { return moveBacks; }
VORLANE_PLUGIN_EXPORT int32_t probeReleases() { return releases; }
VORLANE_PLUGIN_EXPORT int32_t probeWaiting() { return waiting; }
VORLANE_PLUGIN_EXPORT void probeOpenGate(char open) { gateOpen = open != 0; }

int32_t init(int32_t initParameter, int32_t columns, int32_t rows, char sideX, char sideO, char empty,
             const char* directory) {
    std::lock_guard<std::mutex> guard(lock);
    lastDirectory = directory ? directory : "(null)";
    if (initParameter < 0) return initParameter;
    if (columns != 19 || rows != 19 || sideX != 'X' || sideO != 'O' || empty != 'N') return -9;
    Instance* instance = new Instance();
    instance->behaviour = initParameter;
    instance->directory = lastDirectory;
    instances[nextId] = instance;
    return nextId++;
}

int32_t move(int32_t instanceId, const char* board, char /*side*/, int32_t /*remainingMillis*/) {
    Instance* instance = find(instanceId);
    if (!instance) return -7;
    switch (instance->behaviour) {
    case WAIT_FOR_STOP:
        ++waiting;
        while (!instance->stopped) std::this_thread::sleep_for(std::chrono::milliseconds(1));
        --waiting;
        return VORLANE_MOVE_STOPPED;
    case SAYS_STOPPED:
        return VORLANE_MOVE_STOPPED;
    case SAYS_PAUSED:
        return VORLANE_MOVE_PAUSED;
    case GATED: {
        // Bounded, so a test that forgets the gate still ends.
        ++waiting;
        const auto end = std::chrono::steady_clock::now() + std::chrono::seconds(30);
        while (!gateOpen && std::chrono::steady_clock::now() < end)
            std::this_thread::sleep_for(std::chrono::milliseconds(1));
        --waiting;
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
    std::lock_guard<std::mutex> guard(lock);
    lastId = instanceId;
    auto it = instances.find(instanceId);
    if (it == instances.end()) return 0;
    const bool fails = it->second->behaviour == RELEASE_FAILS;
    delete it->second;
    instances.erase(it);
    ++releases;
    return fails ? 0 : 1;
}

#ifndef PROBE_MINIMAL
#ifdef PROBE_FUTURE
int32_t vorlaneAbiVersion(void) { return VORLANE_PLUGIN_ABI_VERSION + 1; }
#else
int32_t vorlaneAbiVersion(void) { return VORLANE_PLUGIN_ABI_VERSION; }
#endif

void moveBack(int32_t instanceId) {
    if (find(instanceId)) ++moveBacks;
}

char isPauseSupported(int32_t instanceId) { return find(instanceId) ? 1 : 0; }

void setPaused(int32_t instanceId, char flag) {
    if (Instance* instance = find(instanceId)) instance->paused = flag != 0;
}

void setStopped(int32_t instanceId, char flag) {
    if (Instance* instance = find(instanceId)) instance->stopped = flag != 0;
}

char load(int32_t instanceId, void* playerElement) { return find(instanceId) && playerElement ? 1 : 0; }

char store(int32_t instanceId, void* document, void* playerElement) {
    return find(instanceId) && document && playerElement ? 1 : 0;
}
#endif

} // extern "C"
