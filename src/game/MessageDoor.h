#pragma once

#include <string>

namespace game {

// Where the model and network play post texts for the player. The message
// strip registers itself as the sink when it is built; until then, and in
// programs without one, posted texts go nowhere. Any thread may post.
using MessageSink = void (*)(const std::string& sText, int dType);

void setMessageSink(MessageSink sink);
MessageSink getMessageSink();

// dType 0 is a plain text, 1 a warning.
void postMessage(const std::string& sText, int dType = 0);

} // namespace game
