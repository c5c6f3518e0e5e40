#pragma once

// Helpers of the network tests: free loopback ports and bounded waits.

#include <netinet/in.h>
#include <sys/socket.h>
#include <unistd.h>

#include "FreePort.h"
#include "WaitFor.h"

#include <atomic>
#include <chrono>
#include <functional>
#include <thread>

namespace nettest {

const char* const LOOPBACK = "127.0.0.1";

using testutil::freePort;

// Polls the condition every 20 ms for at most the given time.
inline bool waitFor(const std::function<bool()>& condition, int maxMillis = 20000)
{
    return testutil::waitFor(condition, maxMillis, 20);
}

// Waits until something accepts connections on the loopback port.
inline bool waitForListening(int port)
{
    return waitFor([port] {
        int fd = ::socket(AF_INET, SOCK_STREAM, 0);
        sockaddr_in address{};
        address.sin_family = AF_INET;
        address.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
        address.sin_port = htons(static_cast<uint16_t>(port));
        bool ok = fd >= 0 && ::connect(fd, reinterpret_cast<sockaddr*>(&address), sizeof(address)) == 0;
        if (fd >= 0)
            ::close(fd);
        return ok;
    });
}

// Stops an engine when a test overruns its bound, so no wait can hang.
// A loopback port that this test holds, listening, until it is released.
class HeldPort {
public:
    HeldPort()
    {
        sockaddr_in address{};
        address.sin_family = AF_INET;
        address.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
        socklen_t length = sizeof(address);
        fd = ::socket(AF_INET, SOCK_STREAM, 0);
        if (fd >= 0 && ::bind(fd, reinterpret_cast<sockaddr*>(&address), sizeof(address)) == 0 && ::listen(fd, 1) == 0 &&
            ::getsockname(fd, reinterpret_cast<sockaddr*>(&address), &length) == 0)
            number = ntohs(address.sin_port);
    }
    ~HeldPort() { release(); }
    HeldPort(const HeldPort&) = delete;
    HeldPort& operator=(const HeldPort&) = delete;
    // 0 when no port could be held.
    int port() const { return number; }
    void release()
    {
        if (fd >= 0)
            ::close(fd);
        fd = -1;
    }

private:
    int fd = -1;
    int number = 0;
};

class Watchdog {
public:
    Watchdog(std::function<void()> onExpiry, int maxMillis) : expiry(std::move(onExpiry))
    {
        worker = std::thread([this, maxMillis] {
            const auto end = std::chrono::steady_clock::now() + std::chrono::milliseconds(maxMillis);
            while (!done.load()) {
                if (std::chrono::steady_clock::now() > end) {
                    fired.store(true);
                    expiry();
                    return;
                }
                std::this_thread::sleep_for(std::chrono::milliseconds(20));
            }
        });
    }
    ~Watchdog()
    {
        done.store(true);
        worker.join();
    }
    bool hasFired() const { return fired.load(); }

private:
    std::function<void()> expiry;
    std::atomic<bool> done{false};
    std::atomic<bool> fired{false};
    std::thread worker;
};

} // namespace nettest
