/*
 * Forwards posted texts to one atomically stored sink; each post loads it once, so the pointer
 * tested is the one called.
 */
#include "game/MessageDoor.h"

#include <atomic>

namespace game {

namespace {
std::atomic<MessageSink> messageSink{nullptr};
}

void setMessageSink(MessageSink sink) { messageSink.store(sink); }

MessageSink getMessageSink() { return messageSink.load(); }

void postMessage(const std::string& sText, int dType)
{
    if (MessageSink sink = messageSink.load())
        sink(sText, dType);
}

} // namespace game
