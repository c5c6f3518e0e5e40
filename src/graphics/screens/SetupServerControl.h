#pragma once

namespace graphics {

// What the setup screen needs of the network server: its port and whether it
// runs. By default every call goes to the program's game::InternetServer;
// tests put a stand-in in its place (or none, for a program without server).
class SetupServerControl {
public:
    virtual ~SetupServerControl() = default;

    virtual int getPort();
    // Restarts a running server on the new port.
    virtual void setPort(int dPort);
    virtual bool start();
    // Joins the server thread; blocks until it has ended.
    virtual void stop();
    virtual bool isStopped();

    // Main thread only. The server the setup screen works on, null for none.
    static SetupServerControl* getServer();
    // Replaces the program's server (not owned; null: no server at all).
    static void setServer(SetupServerControl* server);
    // Back to the program's own server.
    static void useInternetServer();
};

} // namespace graphics
