/*
 * Passes the setup screen's server calls on to game::InternetServer, behind a pointer that can be
 * switched to another implementation or to null.
 */
#include "graphics/screens/SetupServerControl.h"

#include "game/net/InternetServer.h"

namespace graphics {

namespace {
SetupServerControl internetServerControl;
SetupServerControl* currentServer = &internetServerControl;
} // namespace

// The server instance is fetched on every call, so no pointer to it is kept here.
int SetupServerControl::getPort() { return game::InternetServer::getInstance()->getPort(); }
void SetupServerControl::setPort(int dPort) { game::InternetServer::getInstance()->setPort(dPort); }
bool SetupServerControl::start() { return game::InternetServer::getInstance()->start(); }
void SetupServerControl::stop() { game::InternetServer::getInstance()->stop(); }
bool SetupServerControl::isStopped() { return game::InternetServer::getInstance()->isStopped(); }

SetupServerControl* SetupServerControl::getServer() { return currentServer; }
// Only the pointer is stored: the object must outlive its use here, until another server is set or
// useInternetServer() is called.
void SetupServerControl::setServer(SetupServerControl* server) { currentServer = server; }
void SetupServerControl::useInternetServer() { currentServer = &internetServerControl; }

} // namespace graphics
