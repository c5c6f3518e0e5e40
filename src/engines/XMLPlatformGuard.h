#pragma once

namespace engines {

// Keeps the XML library's platform layer started while it lives. The layer is
// started once per process, by the first guard, under a lock, and stays up
// for later guards on any thread; starting and stopping it around every call
// is not safe while another thread parses. shutdown() stops it at exit when
// no guard is alive.
class XMLPlatformGuard {
public:
    // Throws the library's XMLException when the platform cannot start.
    XMLPlatformGuard();
    ~XMLPlatformGuard();

    XMLPlatformGuard(const XMLPlatformGuard&) = delete;
    XMLPlatformGuard& operator=(const XMLPlatformGuard&) = delete;

    static void shutdown();
    static bool isStarted();

private:
    static void start();
};

} // namespace engines
