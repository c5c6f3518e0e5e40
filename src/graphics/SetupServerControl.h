#pragma once

namespace graphics {

// What the setup screen needs of the network server: its port and whether
// it runs. The server registers an implementation while it exists; without
// one the screen treats the server as absent.
class SetupServerControl {
public:
    virtual ~SetupServerControl() = default;

    virtual int getPort() = 0;
    // Restarts a running server on the new port.
    virtual void setPort(int dPort) = 0;
    virtual bool start() = 0;
    // Joins the server thread; blocks until it has ended.
    virtual void stop() = 0;
    virtual bool isStopped() = 0;

    // Main thread only. Not owned; null when there is no server.
    static SetupServerControl* getServer();
    static void setServer(SetupServerControl* server);
};

} // namespace graphics
