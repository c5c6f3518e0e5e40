/*
 * Listens on a loopback port that the kernel picks. An accept thread hands each connection to a
 * worker, which reads the request, records it, asks onRequest, fetches the server's answer and
 * then sends it or holds it back. One mutex guards the list of workers and the recorded requests,
 * since test code reads the latter from its own thread. The waits for data and the hold are cut
 * into short steps that check a shared stop flag, which the destructor raises before it joins the
 * threads.
 */
#pragma once

// A loopback relay between a calling copy and a server for the network
// tests: one HTTP exchange per connection, each in a thread of its own. A
// rule may rewrite or refuse a request (an HTTP proxy's check) and may hold
// an answer back past the caller's patience and then drop it (a stalled
// link). Bounded: every wait ends with the relay.

#include <arpa/inet.h>
#include <netinet/in.h>
#include <poll.h>
#include <sys/socket.h>
#include <unistd.h>

#include <atomic>
#include <chrono>
#include <cstdlib>
#include <functional>
#include <list>
#include <mutex>
#include <string>
#include <thread>
#include <vector>

namespace nettest {

// The callbacks and holdMillis are read by the workers without the lock, so set them before the
// first connection arrives. Workers for different connections may run a callback at the same time.
class TestProxy {
public:
    // May change the request; false refuses it with the given status line.
    std::function<bool(std::string& request, std::string& status)> onRequest;
    // True holds the answer back for holdMillis and then drops it.
    std::function<bool(const std::string& answer)> holdBack;
    int holdMillis = 4500;

    explicit TestProxy(int targetPort) : target(targetPort)
    {
        listener = ::socket(AF_INET, SOCK_STREAM, 0);
        sockaddr_in address{};
        address.sin_family = AF_INET;
        address.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
        // Port 0 asks the kernel for a free port, so tests running side by side don't collide;
        // getsockname below then tells which one it was.
        address.sin_port = 0;
        socklen_t length = sizeof(address);
        if (::bind(listener, reinterpret_cast<sockaddr*>(&address), sizeof(address)) != 0 || ::listen(listener, 16) != 0 ||
            ::getsockname(listener, reinterpret_cast<sockaddr*>(&address), &length) != 0)
            return;
        // Reached when bind, listen and getsockname have all succeeded. After a failure port()
        // stays -1 and no accept thread runs, which is why the destructor checks joinable().
        listenPort = ntohs(address.sin_port);
        acceptor = std::thread([this] { acceptLoop(); });
    }
    ~TestProxy()
    {
        stopping.store(true);
        // The accept thread goes first: once it has ended, no new worker can join the list that is
        // walked next.
        if (acceptor.joinable())
            acceptor.join();
        std::lock_guard<std::mutex> lock(mutex);
        for (std::thread& t : workers)
            t.join();
        ::close(listener);
    }
    int port() const { return listenPort; }
    std::vector<std::string> requests()
    {
        std::lock_guard<std::mutex> lock(mutex);
        return seen;
    }
    int held() const { return heldCount.load(); }

private:
    void acceptLoop()
    {
        while (!stopping.load()) {
            pollfd p{listener, POLLIN, 0};
            // Waiting at most 50 ms at a time lets the loop notice the stop flag even when nobody
            // connects.
            if (::poll(&p, 1, 50) <= 0)
                continue;
            int client = ::accept(listener, nullptr, nullptr);
            if (client < 0)
                continue;
            std::lock_guard<std::mutex> lock(mutex);
            workers.emplace_back([this, client] { relay(client); });
        }
    }

    // Reads one HTTP message: the head and a body of Content-Length bytes,
    // or everything until the sender closes.
    bool readMessage(int fd, std::string& message)
    {
        const auto end = std::chrono::steady_clock::now() + std::chrono::seconds(20);
        bool lengthKnown = false;
        size_t need = 0;
        while (!stopping.load() && std::chrono::steady_clock::now() < end) {
            const size_t head = message.find("\r\n\r\n");
            // With the blank line at offset 40 and "Content-Length: 5", need is 40 + 4 + 5 = 49
            // bytes. The number starts 15 characters after the header name's first letter, and
            // strtoul skips the space. A match beyond the head belongs to the body and is ignored.
            if (!lengthKnown && head != std::string::npos) {
                size_t at = message.find("Content-Length:");
                if (at == std::string::npos)
                    at = message.find("content-length:");
                if (at != std::string::npos && at < head) {
                    need = head + 4 + std::strtoul(message.c_str() + at + 15, nullptr, 10);
                    lengthKnown = true;
                }
            }
            if (lengthKnown && message.size() >= need)
                return true;
            pollfd p{fd, POLLIN, 0};
            if (::poll(&p, 1, 50) <= 0)
                continue;
            char buffer[8192];
            ssize_t n = ::recv(fd, buffer, sizeof(buffer), 0);
            // A close or an error ends the message. Whatever has arrived by then counts as a
            // message, even if it is shorter than Content-Length promised; nothing at all counts
            // as a failure.
            if (n <= 0)
                return !message.empty();
            message.append(buffer, static_cast<size_t>(n));
        }
        return false;
    }

    static void sendAll(int fd, const std::string& data)
    {
        size_t sent = 0;
        while (sent < data.size()) {
            // send may take just part of the data, hence the loop. MSG_NOSIGNAL turns a write to a
            // closed peer into an error return; otherwise SIGPIPE could end the whole test
            // process.
            ssize_t n = ::send(fd, data.data() + sent, data.size() - sent, MSG_NOSIGNAL);
            if (n <= 0)
                return;
            sent += static_cast<size_t>(n);
        }
    }

    void relay(int client)
    {
        std::string request;
        if (readMessage(client, request)) {
            {
                // Recorded before onRequest can rewrite it, so requests() shows what the caller
                // sent, refused requests included.
                std::lock_guard<std::mutex> lock(mutex);
                seen.push_back(request);
            }
            std::string status;
            if (onRequest && !onRequest(request, status)) {
                sendAll(client, "HTTP/1.1 " + status + "\r\nContent-Length: 0\r\nConnection: close\r\n\r\n");
            } else {
                std::string answer = forward(request);
                // The server has already handled the request at this point, so a held answer means
                // work done there that the caller doesn't hear about.
                if (holdBack && holdBack(answer)) {
                    // Counted when the hold begins, so a test can see it through held() without
                    // waiting for holdMillis to pass.
                    heldCount.fetch_add(1);
                    const auto end = std::chrono::steady_clock::now() + std::chrono::milliseconds(holdMillis);
                    while (!stopping.load() && std::chrono::steady_clock::now() < end)
                        std::this_thread::sleep_for(std::chrono::milliseconds(20));
                } else {
                    sendAll(client, answer);
                }
            }
        }
        ::close(client);
    }

    // Returns an empty string when the connection fails; unless holdBack picks it, the caller then
    // just sees its connection close. The result of readMessage is not looked at, so an answer cut
    // short is passed on as far as it came.
    std::string forward(const std::string& request)
    {
        int fd = ::socket(AF_INET, SOCK_STREAM, 0);
        sockaddr_in address{};
        address.sin_family = AF_INET;
        address.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
        address.sin_port = htons(static_cast<uint16_t>(target));
        std::string answer;
        if (::connect(fd, reinterpret_cast<sockaddr*>(&address), sizeof(address)) == 0) {
            sendAll(fd, request);
            readMessage(fd, answer);
        }
        ::close(fd);
        return answer;
    }

    int target;
    int listener = -1;
    int listenPort = -1;
    std::atomic<bool> stopping{false};
    std::atomic<int> heldCount{0};
    std::thread acceptor;
    std::mutex mutex;
    std::list<std::thread> workers;
    std::vector<std::string> seen;
};

} // namespace nettest
