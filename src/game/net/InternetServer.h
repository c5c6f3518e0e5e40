#pragma once

#include <atomic>
#include <memory>
#include <mutex>

#include "game/net/InternetSender.h"

struct soap;

namespace game {

// The program's single game server: a worker thread that accepts one
// connection after another and lets the generated serve loop dispatch each
// request to a service operation. The operations answer from the outgoing
// queue and park requests in the incoming queue.
class InternetServer : public InternetSender {
public:
    static constexpr INT CONNECTION_SILENCE_MILLIS = 20000;

    static ot::RefPtr<InternetServer> getInstance(int dUnused = -1);
    // Null unless built; never builds the server.
    static ot::RefPtr<InternetServer> getExistingInstance();
    static void releaseInstance();

    ~InternetServer() override;

    void run() override;
    // Stopping also ends a pending accept at once.
    void setStopped(bool bStopped) override;
    // When stopped: prepares the context and starts the thread. 1 when the
    // server runs afterwards; never throws.
    bool start() override;
    // Stops the thread, then drops the queued moves and game starts.
    void stop() override;
    const char* getName() override;
    void disable() override;

    BOOL init();
    // Binds the listening socket; 0 when stopped, throws on failure.
    BOOL bind();
    INT getPort();
    void setPort(INT dPort);

    // The local address to listen on; empty (the default) is every address.
    static void setBindAddress(const String& sAddress);

    // The process-wide time of the last "server.wrongclientversion" message.
    static std::atomic<LONG>& lastVersionWarning();

private:
    InternetServer();
    void closeListening();

    std::unique_ptr<struct soap> context;
    std::atomic<bool> contextReady{false};
    // Read by the server thread without the lock, which setPort holds while
    // it waits for that thread.
    std::atomic<INT> port;
    LONG lastRequestTime = -1;
    // Guards the listening socket number between the server thread, which
    // opens and closes it, and a stopping thread, which shuts it down.
    std::mutex masterMutex;
    int masterSocket = -1;
};

} // namespace game
