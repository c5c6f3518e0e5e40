#pragma once

// Helpers of the network service's code: texts as SOAP byte blocks and the
// program's game server.

#include "ot/RefPtr.h"
#include "utils/utils.h"

struct xsd__base64Binary;
namespace game {
class InternetServer;
}

// Sets the block to a new[] copy of the text with its NUL (size: length + 1);
// the caller owns the copy and deletes it with delete[].
void toBinary(const String& s, xsd__base64Binary* out);

class vorlaneHelper {
public:
    // The program's game server; empty (and logged) when there is none.
    static ot::RefPtr<game::InternetServer> getInternetServer();
};
