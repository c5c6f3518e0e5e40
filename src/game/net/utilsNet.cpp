/*
 * Caps move durations from the wire, packs texts into SOAP byte blocks and fetches the game
 * server, logging when it is null.
 */
#include "game/net/utilsNet.h"

#include <algorithm>
#include <cstring>

#include <log4cpp/Category.hh>

#include "game/net/InternetServer.h"
#include "soap/soapH.h"
#include "utils/utils.h"

LONG game::peerMoveDuration(unsigned int lWireDuration)
{
    if (lWireDuration > 2147483647u)
        return -1;
    // A reported 20,000,000 ms comes back as 10,800,000, the three-hour cap.
    return std::min(static_cast<LONG>(lWireDuration), MAX_PEER_MOVE_MILLIS);
}

void toBinary(const String& s, xsd__base64Binary* out)
{
    if (!out)
        return;
    // The NUL goes along: "abc" gives a block of 4 bytes.
    unsigned char* bytes = new unsigned char[s.size() + 1];
    std::memcpy(bytes, s.c_str(), s.size() + 1);
    out->__ptr = bytes;
    out->__size = static_cast<int>(s.size() + 1);
}

ot::RefPtr<game::InternetServer> vorlaneHelper::getInternetServer()
{
    ot::RefPtr<game::InternetServer> server = game::InternetServer::getInstance();
    if (!server)
        getCategory(ROOT_LOGGER_ID).error("Error in vorlaneHelper::getInternetServer(), null internetServer");
    return server;
}
