// The chat strip on its own: the side prefix of a line, the history and its
// scrolling, typing, and what the strip draws.

#include "ChatSupport.h"

#include "game/net/InternetSenderCommandWS.h"
#include "graphics/toolkit/GraphicFont.h"
#include "graphics/toolkit/GraphicMenuItemInput.h"
#include "gfx.h"

#include <algorithm>

using chattest::ChatFixture;
using graphics::GraphicChatMessage;

namespace {

// What a message reports as its square when its text has no side prefix.
const char NONE = GraphicChatMessage::NO_SQUARE;

struct PrefixCase {
    const char* typed;
    char square;
    const char* text;
};

TEST(ChatMessage, SidePrefixIsReadBeforeTrimming)
{
    // A prefix is the same letter twice, in either case, at the very start. " OOps" starts with a
    // blank, so it keeps its letters and only loses the blank; "xo" mixes the sides and "X" is too
    // short. "xx" alone names a side and leaves an empty text.
    const PrefixCase cases[] = {
        {"xxhello", 'X', "hello"},
        {"XX  well played ", 'X', "well played"},
        {"oOready", 'O', "ready"},
        {"X", NONE, "X"},
        {" OOps", NONE, "OOps"},
        {"xo mixed", NONE, "xo mixed"},
        {"xx", 'X', ""},
        {"  plain\t", NONE, "plain"},
        {"", NONE, ""},
    };
    for (const PrefixCase& c : cases) {
        GraphicChatMessage m(c.typed, 0);
        EXPECT_EQ(m.getSquare(), c.square) << c.typed;
        EXPECT_EQ(m.getText(), c.text) << c.typed;
        EXPECT_EQ(m.isReceived(), 0);
    }
    EXPECT_EQ(GraphicChatMessage("hi", 1).isReceived(), 1);
}

TEST(ChatMessage, PeerTextKeepsOnlyPrintableCharactersUpToTheLimit)
{
    // The literal is split after \x03 because a hex escape takes in every hex digit that follows,
    // and the b would become part of it.
    EXPECT_EQ(graphics::GraphicChat::cleanReceivedText("a\x03" "b\x08\x0b\tc\x7f\n"), "abc");
    // The accented letter is two bytes in UTF-8, and both are dropped as not printable, without a
    // replacement character.
    EXPECT_EQ(graphics::GraphicChat::cleanReceivedText("caf\xc3\xa9 ok"), "caf ok");
    // Has to be longer than MAX_RECEIVED_LENGTH, or the cut would not be tested.
    const std::string longText(5000, 'w');
    EXPECT_EQ(graphics::GraphicChat::cleanReceivedText(longText).size(), graphics::GraphicChat::MAX_RECEIVED_LENGTH);
}

TEST_F(ChatFixture, HistoryIsNewestFirstAndDropsTheOldestBeyondAHundred)
{
    // Blanks are trimmed to an empty text, which addMessage() does not keep.
    typed("   ");
    EXPECT_TRUE(chat->getMessages().empty());
    guitest::LogCapture log("graphic.GraphicChat");
    // Fills the history exactly to its limit, which must not log anything yet. The next line,
    // m100, is the one that pushes out m0.
    for (int i = 0; i < 100; ++i)
        typed("m" + std::to_string(i));
    EXPECT_FALSE(log.contains("max messages count"));
    typed("m100");
    const std::vector<std::string> t = texts();
    ASSERT_EQ(t.size(), 100u);
    EXPECT_EQ(t.front(), "m100");
    EXPECT_EQ(t.back(), "m1");
    EXPECT_TRUE(log.contains("Info in GraphicChat::addMessage(), as max messages count has been exceeded: 100"));
}

TEST_F(ChatFixture, ScrollButtonsFollowThePosition)
{
    EXPECT_FALSE(enabled(graphics::GraphicChat::ID_UP));
    EXPECT_FALSE(enabled(graphics::GraphicChat::ID_DOWN));
    // Seven lines with a highest position of 2 mean that the window shows five at a time.
    for (int i = 0; i < 7; ++i)
        typed("line " + std::to_string(i));
    EXPECT_EQ(chat->getMaxScrollPosition(), 2);
    EXPECT_FALSE(enabled(graphics::GraphicChat::ID_UP));
    EXPECT_TRUE(enabled(graphics::GraphicChat::ID_DOWN));

    clickItem(graphics::GraphicChat::ID_DOWN);
    EXPECT_EQ(chat->getScrollPosition(), 1);
    EXPECT_EQ(chat->getRotorPhase(), 1);
    EXPECT_TRUE(enabled(graphics::GraphicChat::ID_UP));
    clickItem(graphics::GraphicChat::ID_DOWN);
    EXPECT_EQ(chat->getScrollPosition(), 2);
    EXPECT_FALSE(enabled(graphics::GraphicChat::ID_DOWN));
    EXPECT_TRUE(enabled(graphics::GraphicChat::ID_UP));
    // The button is disabled at the last position, so this click must change nothing.
    clickItem(graphics::GraphicChat::ID_DOWN);
    EXPECT_EQ(chat->getScrollPosition(), 2);

    // A new line slides the history under the window; the window stays.
    const std::string topBefore = texts()[2];
    typed("line 7");
    EXPECT_EQ(chat->getScrollPosition(), 2);
    EXPECT_EQ(texts()[2], "line 5");
    EXPECT_NE(texts()[2], topBefore);
    EXPECT_TRUE(enabled(graphics::GraphicChat::ID_DOWN));

    // The position is clamped to its range, and the return value tells whether it changed: -4
    // moves from 2 to 0, setting 0 again reports false, and 99 ends at the highest position.
    EXPECT_TRUE(chat->setScrollPosition(-4));
    EXPECT_EQ(chat->getScrollPosition(), 0);
    EXPECT_FALSE(chat->setScrollPosition(0));
    EXPECT_TRUE(chat->setScrollPosition(99));
    EXPECT_EQ(chat->getScrollPosition(), chat->getMaxScrollPosition());
}

TEST_F(ChatFixture, TypingOnTheStripEntersTheHistoryAtTheNextFrame)
{
    // The strip does not create a server by itself, so the test makes one to give the sent texts a
    // queue to wait in.
    ot::RefPtr<game::InternetServer> server = game::InternetServer::getInstance();
    guitest::click(400, 590);  // anywhere on the strip gives the input line the focus
    ASSERT_TRUE(chat->getInput()->isFocused());
    guitest::text("xxgood game");
    guitest::key(SDLK_RETURN);
    // Return only leaves the line waiting; the history changes in update().
    EXPECT_TRUE(chat->getMessages().empty());
    chat->update();
    const auto history = chat->getMessages();
    ASSERT_EQ(history.size(), 1u);
    EXPECT_EQ(history[0]->getText(), "good game");
    EXPECT_EQ(history[0]->getSquare(), 'X');
    EXPECT_EQ(history[0]->isReceived(), 0);

    // Return on an empty line still sends, but adds nothing.
    guitest::key(SDLK_RETURN);
    chat->update();
    EXPECT_EQ(chat->getMessages().size(), 1u);
    // Proves that the empty line was sent. The first text had the prefix "xx", which queues only
    // for the peer asking as O, so a command waiting for X can only come from the second Return.
    EXPECT_TRUE(server->hasOutgoingCommand(game::WS_GET_CHAT_MESSAGE_ID, 'X'));

    guitest::press(400, 300);  // a press elsewhere ends typing
    guitest::release(400, 300);
    EXPECT_FALSE(chat->getInput()->isFocused());
}

TEST_F(ChatFixture, WithoutAServerTheStripBuildsNone)
{
    chat->sendMessage(new GraphicChatMessage("hello", 0));
    chat->update();
    EXPECT_EQ(texts(), std::vector<std::string>{"hello"});
    // Neither sending nor the frame may create the singleton as a side effect.
    EXPECT_FALSE(game::InternetServer::getExistingInstance());
}

TEST_F(ChatFixture, EveryPrintableCharacterTypedReachesTheHistory)
{
    std::string all;
    // Covers 94 characters, codes 33 to 126. The space is left out here, and the run starts with
    // two different characters, so no side prefix is cut off.
    for (char c = '!'; c <= '~'; ++c)
        all += c;
    guitest::click(400, 590);
    guitest::text(all.c_str());
    EXPECT_EQ(chat->getInput()->getText(), all);
    guitest::key(SDLK_RETURN);
    chat->update();
    ASSERT_EQ(chat->getMessages().size(), 1u);
    EXPECT_EQ(chat->getMessages()[0]->getText(), all);
}

// The marker glyph and font variant of each kind of line, as the font itself
// draws that glyph.
TEST_F(ChatFixture, LinesAreDrawnWithTheMarkerOfTheirSide)
{
    struct Case {
        char square;
        int received;
        char marker;
        int variant;
    };
    // The marker depends on both the side and whether the line was received, while the variant
    // follows the side alone: 3 for X, 4 for O and 2 for neither.
    const Case cases[] = {
        {'X', 1, 8, 3}, {'X', 0, 9, 3}, {'O', 1, 10, 4}, {'O', 0, 11, 4}, {NONE, 1, 3, 2},
    };
    // Oldest first, so the first case ends on the bottom line.
    for (const Case& c : cases) {
        ot::RefPtr<GraphicChatMessage> m = new GraphicChatMessage("t", c.received);
        // The text "t" has no prefix, so the square has to be set by hand.
        m->setSquare(c.square);
        chat->addMessage(m);
    }
    chat->addMessage(new GraphicChatMessage("window", 0));  // pushes the first case out of view...
    // Six lines are in the history and five fit. Position 1 skips the newest, "window", and shows
    // exactly the five cases.
    chat->setScrollPosition(1);                            // ...and back in
    guitest::BlitRecorder blits;
    chat->draw();
    // A copy, because the recorder is cleared and used again for the single glyphs below.
    const std::vector<gfx::BltRecord> drawn = blits.records;
    for (int i = 0; i < 5; ++i) {
        // The newest line is on top, so row 0 is the last case and row 4 the first.
        const Case& c = cases[4 - i];
        blits.clear();
        const char glyph[2] = {c.marker, 0};
        // Draws the marker alone to learn which part of the font picture it uses. Only that
        // rectangle is compared, so the position 0, 0 does not matter.
        graphics::GraphicFont::drawText(6, glyph, 0, 0, c.variant, 1);
        ASSERT_EQ(blits.records.size(), 1u) << "marker " << int(c.marker);
        const RECT want = blits.records[0].rect;
        bool found = false;
        // Markers stand at x 117, with rows 12 pixels apart from y 532; row 2, for example, is at
        // 556.
        for (const gfx::BltRecord& r : drawn)
            if (r.x == 117 && r.y == 532 + 12 * i && r.deferred && r.rect.left == want.left && r.rect.top == want.top &&
                r.rect.right == want.right && r.rect.bottom == want.bottom)
                found = true;
        EXPECT_TRUE(found) << "line " << i;
    }
    bool background = false;
    for (const gfx::BltRecord& r : drawn)
        background |= r.x == 2 && r.y == 510 && r.textureIndex == 31 && !r.deferred;
    EXPECT_TRUE(background);
}

// A peer's line may be far wider than the strip: it is cut at the strip's
// right edge instead of running on past it.
TEST_F(ChatFixture, ALongLineEndsAtTheStripsRightEdge)
{
    received(std::string(graphics::GraphicChat::MAX_RECEIVED_LENGTH, 'W'), 'O');
    guitest::BlitRecorder blits;
    chat->draw();
    int rightmost = 0;
    int glyphs = 0;
    // Starting at x 130 leaves out the marker at 117, so only the glyphs of the text are counted.
    for (const gfx::BltRecord& r : blits.records)
        if (r.deferred && r.y == 532 && r.x >= 130) {
            rightmost = std::max(rightmost, r.x + (r.rect.right - r.rect.left));
            ++glyphs;
        }
    // Without this check the upper limit below would also pass when nothing was drawn, as
    // rightmost would stay 0.
    EXPECT_GT(glyphs, 50);
    EXPECT_LE(rightmost, 798);
    // With the check above, the last glyph must end between 786 and 798, so the line is neither
    // cut too early nor run over the edge.
    EXPECT_GE(rightmost, 798 - 12) << "the line fills the strip";
}

TEST_F(ChatFixture, ScreenshotOfAFewLines)
{
    // The empty strip is captured first with the same calls as the filled one, so that the two
    // pictures differ only by the lines.
    context.clear();
    chat->draw();
    drawSignedBltObjects();
    SDL_Surface* blank = context.capture();

    typed("Hello, anyone there?");
    received("ooHi! Ready when you are.", 'O');
    typed("xxGood luck, X opens");
    received("Thanks, you too", 'X');
    ASSERT_EQ(chat->getMessages().size(), 4u);
    context.clear();
    chat->draw();
    drawSignedBltObjects();
    SDL_Surface* s = context.capture();
    context.save(s, "chat_strip.png");

    // Pixels that the lines changed against the empty strip.
    auto inked = [&](int x0, int y0, int w, int h) {
        int n = 0;
        for (int y = y0; y < y0 + h; ++y)
            for (int x = x0; x < x0 + w; ++x)
                n += guitest::GuiGfx::pixel(s, x, y) != guitest::GuiGfx::pixel(blank, x, y) ? 1 : 0;
        return n;
    };
    EXPECT_NE(guitest::GuiGfx::pixel(blank, 400, 595), 0u) << "the strip's picture";
    EXPECT_EQ(guitest::GuiGfx::pixel(s, 400, 500), 0u) << "nothing above the strip";
    // The four lines take the rows at y 532, 544, 556 and 568. Low thresholds ask only that
    // something was drawn, not for exact glyph shapes.
    for (int line = 0; line < 4; ++line) {
        EXPECT_GT(inked(130, 532 + 12 * line, 60, 12), 10) << "text of line " << line;
        EXPECT_GT(inked(114, 532 + 12 * line, 14, 12), 3) << "marker of line " << line;
    }
    EXPECT_EQ(inked(114, 532 + 12 * 4, 300, 10), 0) << "the fifth line is empty";
    // Both surfaces are freed only here because inked() reads them up to the last check.
    SDL_FreeSurface(s);
    SDL_FreeSurface(blank);
}

} // namespace
