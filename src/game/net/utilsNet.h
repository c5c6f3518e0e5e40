#pragma once

// Helpers of the network service's code: texts as SOAP byte blocks and the
// program's game server.

#include "ot/RefPtr.h"
#include "utils/utils.h"

struct xsd__base64Binary;
namespace game {
class InternetServer;
}

namespace game {
// The longest move the other copy may report (three hours): a side's moves,
// at most 181 on a 19 x 19 board, still add up within its clock's range.
constexpr LONG MAX_PEER_MOVE_MILLIS = 3 * 60 * 60 * 1000;
// A move's duration as it came on the wire: -1 (not known) for the marker and
// for what no clock measures (2^31 ms and more), else at most
// MAX_PEER_MOVE_MILLIS.
LONG peerMoveDuration(unsigned int lWireDuration);
} // namespace game

// Sets the block to a new[] copy of the text with its NUL (size: length + 1);
// the caller owns the copy and deletes it with delete[].
void toBinary(const String& s, xsd__base64Binary* out);

class vorlaneHelper {
public:
    // The program's game server; empty (and logged) when there is none.
    static ot::RefPtr<game::InternetServer> getInternetServer();
};
