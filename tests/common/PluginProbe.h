#pragma once

#include <dlfcn.h>

#include <cstdint>
#include <string>

// The test plug-in's report functions (tests/model/ProbePlugin.cpp), reached
// through the loader's shared copy of the library.
struct Probe {
    explicit Probe(const char* path) : handle(dlopen(path, RTLD_NOW | RTLD_LOCAL)) {}
    ~Probe()
    {
        if (handle)
            dlclose(handle);
    }
    Probe(const Probe&) = delete;
    Probe& operator=(const Probe&) = delete;
    template <class F>
    F fn(const char* name) const
    {
        return reinterpret_cast<F>(dlsym(handle, name));
    }
    std::string directory() const { return fn<const char* (*)()>("probeDirectory")(); }
    int lastId() const { return fn<int32_t (*)()>("probeLastId")(); }
    int moveBacks() const { return fn<int32_t (*)()>("probeMoveBacks")(); }
    int releases() const { return fn<int32_t (*)()>("probeReleases")(); }
    int waiting() const { return fn<int32_t (*)()>("probeWaiting")(); }
    // A move of the gated behaviour returns once the gate is open.
    void openGate(bool open) const { fn<void (*)(char)>("probeOpenGate")(open ? 1 : 0); }
    void* handle;
};

// The probe's behaviours, chosen by the init parameter.
enum ProbeBehaviour { PROBE_FIRST_EMPTY = 0, PROBE_WAIT_FOR_STOP = 1, PROBE_GATED = 5, PROBE_SLOW = 6 };
