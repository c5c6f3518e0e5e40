/*
 * Drives a text input item through synthetic keys, text and clicks and checks its text, caret,
 * edit result and the notices its menu receives. The fixture puts one focused field with id 5 into
 * a visible menu, so typing works at once and each notice must carry 5. Characters arrive only
 * through text events, while key events edit, confirm or cancel. The caret test also replaces the
 * clock and records blits.
 */
#include "GuiTestSupport.h"

#include "graphics/toolkit/GraphicFont.h"
#include "graphics/toolkit/GraphicMenuInfo.h"
#include "graphics/toolkit/GraphicMenuItemInput.h"

#include <gtest/gtest.h>

namespace {

using namespace guitest;
using graphics::GraphicMenuItemInput;

class EnterListener : public RecordingMenu {
public:
    void onEnter(int dId) override
    {
        // The text is read inside the callback because the field clears itself once the notice
        // returns.
        RecordingMenu::onEnter(dId);
        seenOnEnter = field->getText();
    }
    GraphicMenuItemInput* field = nullptr;
    std::string seenOnEnter;
};

class InputTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        EventObject::setLButtonDown(false);
        field = new GraphicMenuItemInput(100, 100, 200, 20, 0, 5, true, &menu);
        menu.field = field;
        menu.getMenuInfo()->addMenuItem(field);
        menu.setVisible(true);
        field->setFocused(true);
    }
    // The fake clock is global, so it is reset here even when a failed assertion ends the caret
    // test early.
    void TearDown() override { win32::resetTime(); }

    EnterListener menu;
    GraphicMenuItemInput* field = nullptr;
};

TEST_F(InputTest, TextInputTypesCapitalsAndPunctuation)
{
    text("Hi, Bob!");
    EXPECT_EQ("Hi, Bob!", field->getText());
    EXPECT_EQ(8, field->getCaretPos());
}

// Cursor and function keys carry no character; under SDL2 their key codes'
// low bytes read as letters ('O' for Right, '9' for Caps Lock).
TEST_F(InputTest, KeysWithoutCharactersTypeNothing)
{
    for (SDL_Keycode k : {SDLK_RIGHT, SDLK_UP, SDLK_CAPSLOCK, SDLK_F1, SDLK_a, SDLK_LSHIFT})
        key(k);
    EXPECT_EQ("", field->getText());
}

TEST_F(InputTest, EditingKeysKeepTheirRules)
{
    text("abc");
    key(SDLK_BACKSPACE);
    EXPECT_EQ("ab", field->getText());
    key(SDLK_DELETE);  // at the end: nothing
    EXPECT_EQ("ab", field->getText());
    // With the caret at 0 in "ab", Backspace has nothing before it, and Delete then takes the "a"
    // after it, leaving "b".
    field->setCaretPos(0);
    key(SDLK_BACKSPACE);  // at the start: nothing
    key(SDLK_DELETE);
    EXPECT_EQ("b", field->getText());
}

TEST_F(InputTest, LimitsOfLengthWidthAndFontRefuseCharactersButNotBackspace)
{
    field->setMaxLength(3);
    text("abcd");
    EXPECT_EQ("abc", field->getText());
    key(SDLK_BACKSPACE);
    EXPECT_EQ("ab", field->getText());

    // The length limit is raised out of the way so that only the width can refuse. The limit is
    // exactly the width of "ab", so the third character no longer fits.
    field->setMaxLength(4096);
    field->clearText();
    field->setMaxTextWidth(graphics::GraphicFont::getTextWidth(6, "ab"));
    text("abc");
    EXPECT_EQ("ab", field->getText());

    field->setMaxTextWidth(1000);
    EXPECT_FALSE(field->writeUnicode(0x7F));  // no glyph in the font
    EXPECT_EQ("ab", field->getText());
    EXPECT_FALSE(field->writeUnicode(0xE9));  // bytes above 127 are refused
    EXPECT_FALSE(field->writeUnicode('\t'));
}

TEST_F(InputTest, CaseModesConvert)
{
    field->setCaseMode(1);
    text("abC");
    EXPECT_EQ("ABC", field->getText());
    field->clearText();
    field->setCaseMode(2);
    text("AbC");
    EXPECT_EQ("abc", field->getText());
}

TEST_F(InputTest, EnterReportsTheTextThenClearsIt)
{
    text("hello");
    key(SDLK_RETURN);
    EXPECT_EQ(std::vector<int>{5}, menu.enters);
    EXPECT_EQ("hello", menu.seenOnEnter);
    EXPECT_EQ("", field->getText());
    // The edit result is 0 after Enter and 1 after Escape.
    EXPECT_EQ(0, field->getEditResult());

    text("again");
    key(SDLK_RETURN, KMOD_LALT);  // Alt+Enter belongs to the screen mode
    EXPECT_EQ(1u, menu.enters.size());
    key(SDLK_KP_ENTER);
    EXPECT_EQ(2u, menu.enters.size());
}

TEST_F(InputTest, EscapeReportsAndUnfocusesWhenAsked)
{
    // The setting applies to Escape too: editing ends, the text stays, and the later "z" is
    // ignored.
    field->setUnfocusOnEnter(true);
    text("x1");
    key(SDLK_ESCAPE);
    EXPECT_EQ(std::vector<int>{5}, menu.escapes);
    EXPECT_EQ(1, field->getEditResult());
    EXPECT_FALSE(field->isEditing());
    EXPECT_EQ("x1", field->getText());
    text("z");
    EXPECT_EQ("x1", field->getText());
}

TEST_F(InputTest, TypingOverwritesAfterSetText)
{
    text("ab");
    // setText keeps the caret at 2, so "q" replaces the "Y". The caret is then at 3 and is pulled
    // back to 1 when the text shrinks to "A".
    field->setText("WXYZ");
    EXPECT_EQ(2, field->getCaretPos());
    text("q");
    EXPECT_EQ("WXqZ", field->getText());
    field->setText("A");
    EXPECT_EQ(1, field->getCaretPos());
}

TEST_F(InputTest, LeavingAnEditWithoutEnterRestoresTheSavedText)
{
    field->setFocused(false);
    click(110, 110);  // latched: editing begins and saves ""
    ASSERT_TRUE(field->isEditing());
    text("abc");
    // Focus is set again before the press at (10, 10), which lies outside the field. The text
    // returns to the empty string saved when the edit began, and the menu gets a blur notice.
    field->setFocused(true);
    press(10, 10);  // a press elsewhere ends the edit
    EXPECT_EQ("", field->getText());
    EXPECT_EQ(std::vector<int>{5}, menu.blurs);
}

TEST_F(InputTest, CaretBlinksWithTheClockAndHidesWhenLocked)
{
    BlitRecorder rec;
    const auto* caret1 = graphics::GraphicFont::findGlyph(1, graphics::GraphicFont::getGlyphTable(6, 0));
    const auto* caret2 = graphics::GraphicFont::findGlyph(2, graphics::GraphicFont::getGlyphTable(6, 0));
    ASSERT_TRUE(caret1 && caret2);
    // The glyph changes every 256 clock units: 0 to 255 shows glyph 2, 256 to 511 shows glyph 1,
    // and 512 starts over. The cases sit on the edges of these spans.
    struct Case {
        DWORD time;
        const graphics::GraphicFontGlyph* glyph;
    } cases[] = {{0, caret2}, {256, caret1}, {511, caret1}, {512, caret2}};
    for (const Case& c : cases) {
        win32::setFakeTime(c.time);
        rec.clear();
        field->drawItem();
        ASSERT_FALSE(rec.records.empty());
        const auto& last = rec.records.back();
        EXPECT_TRUE(last.deferred);
        EXPECT_EQ(c.glyph->x, last.rect.left) << c.time;
        EXPECT_EQ(c.glyph->y, last.rect.top) << c.time;
    }
    field->setLocked(true);
    text("abc");
    EXPECT_EQ("", field->getText());
    // The text is still empty, so any blit here could only come from a caret.
    rec.clear();
    field->drawItem();
    EXPECT_TRUE(rec.records.empty());
}

} // namespace
