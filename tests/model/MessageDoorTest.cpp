// The model's door to the player's message strip.

#include "game/MessageDoor.h"

#include <gtest/gtest.h>

#include <string>
#include <utility>
#include <vector>

namespace {

// A plain function serves as the sink and has no object to keep state in, so the messages land
// here.
std::vector<std::pair<std::string, int>> received;

void collect(const std::string& sText, int dType)
{
    received.emplace_back(sText, dType);
}

TEST(MessageDoor, PostsReachTheRegisteredSinkWithTheirTypeAndGoNowhereWithout)
{
    // The sink is shared by the whole process, so the one found here is put back before the
    // comparison.
    const game::MessageSink before = game::getMessageSink();
    received.clear();
    game::setMessageSink(nullptr);
    game::postMessage("lost");
    EXPECT_TRUE(received.empty());

    game::setMessageSink(&collect);
    game::postMessage("plain");
    game::postMessage("warning", 1);
    game::setMessageSink(before);

    const std::vector<std::pair<std::string, int>> expected{{"plain", 0}, {"warning", 1}};
    EXPECT_EQ(received, expected);
}

} // namespace
