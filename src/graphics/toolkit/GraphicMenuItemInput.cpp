/*
 * Runs the editing of a one-line text field on top of the text item, which holds the string and
 * its drawing position. Pressing, focusing or unlocking the field can open an edit; beginEdit then
 * stores the current text and sets editResult to -1, Return sets it to 0 and Escape to 1. Typed
 * characters pass through onTextInput to writeUnicode, which applies the case mode and the limits,
 * while onKeyDown handles removal and the closing keys. Both change the string in place and then
 * call layoutText to renew the cached drawing position.
 */
#include "graphics/toolkit/GraphicMenuItemInput.h"

#include "graphics/toolkit/GraphicFont.h"
#include "graphics/toolkit/GraphicMenuItemListener.h"
#include "utils/utils.h"

#include <log4cpp/Category.hh>

#include <cctype>

namespace graphics {

namespace {
const int KEY_BACKSPACE = 8;
const int KEY_RETURN = 13;
const int KEY_ESCAPE = 27;
const int KEY_DELETE = 127;
const int LEFT_ALT = 0x0100;
} // namespace

// Static, so setInsertMode on one field changes the typing mode of every field.
bool GraphicMenuItemInput::insertMode = false;

// The text may be 20 pixels narrower than the item, so a width of 200 leaves 180 for characters.
// Centring is switched off, which makes the text start at the item's left edge and not shift while
// typing.
GraphicMenuItemInput::GraphicMenuItemInput(int x, int y, int w, int h, int dInputKind, int dId, bool bVisible,
                                           GraphicMenuItemListener* listener)
    : GraphicMenuItemText(x, y, w, h, "", 6, 0, dId, bVisible, listener), maxTextWidth(w - 20), inputKind(dInputKind)
{
    setInputKind(dInputKind);
    setCentered(false);
    setCaseMode(0);
}

int GraphicMenuItemInput::getInputKind() { return inputKind; }
void GraphicMenuItemInput::setInputKind(int kind) { inputKind = kind; }

void GraphicMenuItemInput::beginEdit()
{
    editResult = -1;
    savedText = getText();
}

int GraphicMenuItemInput::getCaretPos() { return caretPos; }

// An out-of-range p is not clamped but ignored: with five characters and the caret at 3,
// setCaretPos(9) leaves 3. Only when the old caret itself no longer fits is it pulled to the
// nearest end, which setText relies on after putting in a shorter string.
void GraphicMenuItemInput::setCaretPos(int p)
{
    const int len = getTextLength();
    if (p >= 0 && p <= len)
        caretPos = p;
    else if (caretPos < 0)
        caretPos = 0;
    else if (caretPos > len)
        caretPos = len;
}

bool GraphicMenuItemInput::isInsertMode() { return insertMode; }
void GraphicMenuItemInput::setInsertMode(bool b) { insertMode = b; }
int GraphicMenuItemInput::getTextLength() { return static_cast<int>(text().size()); }
int GraphicMenuItemInput::getMaxLength() { return maxLength; }
void GraphicMenuItemInput::setMaxLength(int n) { maxLength = n; }
int GraphicMenuItemInput::getMaxTextWidth() { return maxTextWidth; }
void GraphicMenuItemInput::setMaxTextWidth(int w) { maxTextWidth = w; }

int GraphicMenuItemInput::measureText(const std::string& s)
{
    return GraphicFont::getTextWidth(getFontType(), s.c_str());
}

int GraphicMenuItemInput::measureInputText() { return measureText(text()); }

void GraphicMenuItemInput::clearText()
{
    // The base setText does not lay the text out again, so layoutText has to follow.
    setText("");
    setCaretPos(getTextLength());
    layoutText();
}

bool GraphicMenuItemInput::isFocused() { return focused; }

// Starts a new edit only on the change from not editing to editing. Focusing a field that is
// already being edited therefore keeps the first saved text, while unlocking a focused one saves
// afresh.
void GraphicMenuItemInput::restartEditingIfNeeded(bool wasEditing)
{
    if (!wasEditing && isEditing())
        beginEdit();
}

void GraphicMenuItemInput::setFocused(bool b)
{
    const bool was = isEditing();
    focused = b;
    restartEditingIfNeeded(was);
}

bool GraphicMenuItemInput::isEditing() { return (isPressed() || focused) && !locked; }
bool GraphicMenuItemInput::isClearOnEnter() { return clearOnEnter; }
void GraphicMenuItemInput::setClearOnEnter(bool b) { clearOnEnter = b; }
bool GraphicMenuItemInput::isIdleCaretShown() { return showIdleCaret && !locked; }
void GraphicMenuItemInput::setShowIdleCaret(bool b) { showIdleCaret = b; }
bool GraphicMenuItemInput::isUnfocusOnEnter() { return unfocusOnEnter; }
void GraphicMenuItemInput::setUnfocusOnEnter(bool b) { unfocusOnEnter = b; }
int GraphicMenuItemInput::getCaseMode() { return caseMode; }
void GraphicMenuItemInput::setCaseMode(int mode) { caseMode = mode; }
bool GraphicMenuItemInput::isLocked() { return locked; }

void GraphicMenuItemInput::setLocked(bool b)
{
    const bool was = isEditing();
    locked = b;
    restartEditingIfNeeded(was);
}

int GraphicMenuItemInput::getCaretYOffset() { return caretYOffset; }
void GraphicMenuItemInput::setCaretYOffset(int dy) { caretYOffset = dy; }
std::string GraphicMenuItemInput::getSavedText() { return savedText; }
void GraphicMenuItemInput::setSavedText(const std::string& s) { savedText = s; }
int GraphicMenuItemInput::getEditResult() { return editResult; }
void GraphicMenuItemInput::setEditResult(int r) { editResult = r; }

void GraphicMenuItemInput::setText(const std::string& s)
{
    GraphicMenuItemText::setText(s);
    setCaretPos(caretPos);
}

void GraphicMenuItemInput::onPressedOn(int x, int y)
{
    GraphicMenuItem::onPressedOn(x, y);
    if (isEditing())
        beginEdit();
}

void GraphicMenuItemInput::onPressedOff(int x, int y)
{
    GraphicMenuItem::onPressedOff(x, y);
    // Any result but 0, so also an edit that was never closed by a key, puts the saved text back;
    // only text confirmed with Return is kept.
    if (isEditing() && editResult != 0) {
        setText(savedText);
        setCaretPos(getTextLength());
        layoutText();
    }
    if (getListener() != nullptr)
        getListener()->onBlurExternal(getId());
}

void GraphicMenuItemInput::onMouseOut(int x, int y) { GraphicMenuItemText::onMouseOut(x, y); }

void GraphicMenuItemInput::onKeyDown(const SDL_KeyboardEvent* key)
{
    if (key == nullptr || !isEditing())
        return;
    const SDL_Keycode c = key->keysym.sym;
    std::string& t = text();
    if (c == KEY_BACKSPACE) {
        // The caret steps back first because it stands behind the character to remove: in "abc"
        // with the caret at 2, "b" goes and the caret ends at 1.
        if (caretPos > 0) {
            --caretPos;
            t.erase(static_cast<std::size_t>(caretPos), 1);
        }
    } else if (c == KEY_DELETE) {
        if (caretPos >= 0 && caretPos < getTextLength())
            t.erase(static_cast<std::size_t>(caretPos), 1);
    } else if (c == KEY_ESCAPE) {
        editResult = 1;
        if (unfocusOnEnter) {
            setFocused(false);
            setPressed(false);
        }
        if (getListener() != nullptr)
            getListener()->onEscapeExternal(getId());
    } else if ((c == KEY_RETURN || c == SDLK_KP_ENTER) && (key->keysym.mod & LEFT_ALT) == 0) {
        // The result is set before focus and press are dropped and before the listener is called,
        // so the listener already finds the edit marked as confirmed.
        editResult = 0;
        if (unfocusOnEnter) {
            setFocused(false);
            setPressed(false);
        }
        if (getListener() != nullptr)
            getListener()->onEnterExternal(getId());
        // Clearing comes after the listener call, so that onEnterExternal can still read the
        // entered text.
        if (clearOnEnter) {
            setText("");
            setCaretPos(getTextLength());
            layoutText();
        }
    }
    // Printable characters come through onTextInput: a key code has no shift
    // state, and the low byte of SDL2's codes for cursor and function keys
    // would read as letters.
    layoutText();
}

void GraphicMenuItemInput::onTextInput(const char* input)
{
    if (input == nullptr || !isEditing())
        return;
    // The input is taken byte by byte; a refused byte is skipped and the following ones are still
    // offered.
    for (const char* p = input; *p != '\0'; ++p)
        writeUnicode(static_cast<unsigned char>(*p));
    layoutText();
}

bool GraphicMenuItemInput::writeUnicode(int dKey)
{
    unsigned char u = static_cast<unsigned char>(dKey & 0xFF);
    if (caseMode == 1)
        u = static_cast<unsigned char>(std::toupper(u));
    else if (caseMode == 2)
        u = static_cast<unsigned char>(std::tolower(u));
    const char c = static_cast<char>(u);
    // The signed comparison refuses control codes below 32 and also bytes from 128 up, which are
    // negative as signed char. Each byte of a multi-byte UTF-8 character is thus dropped.
    if (static_cast<signed char>(u) < ' ')
        return false;
    if (getTextLength() >= maxLength)
        return false;
    // The width is measured with the character appended, even if it will replace another one in
    // the middle, so a full field also refuses overwriting.
    if (measureText(text() + c) > maxTextWidth)
        return false;
    if (!GraphicFont::hasGlyph(c, getFontType()))
        return false;
    std::string& t = text();
    const std::size_t at = static_cast<std::size_t>(caretPos);
    // With "abc", the caret at 1 and "X" typed, insert mode gives "aXbc" and overwriting gives
    // "aXc"; the caret moves to 2 either way. At the end of the text there is nothing to replace,
    // so both modes append.
    if (insertMode || at >= t.size())
        t.insert(at, 1, c);
    else
        t[at] = c;
    setCaretPos(caretPos + 1);
    return true;
}

void GraphicMenuItemInput::drawItem()
{
    try {
        GraphicMenuItemText::drawItem();
        const bool editing = isEditing();
        if (!editing && !isIdleCaretShown())
            return;
        // While editing, bit 256 of the timer swaps the caret between glyphs 1 and 2 every 256
        // ticks; the idle caret stays on glyph 2.
        const char caret[2] = {static_cast<char>(editing && (timeGetTime() & 256) != 0 ? 1 : 2), '\0'};
        // The caret stands after the width of the text before it, so getTextX must be up to date
        // with the string.
        const int x = getTextX() + measureText(text().substr(0, static_cast<std::size_t>(caretPos)));
        GraphicFont::drawText(6, caret, x, getTextY() + caretYOffset, 0, 1);
    } catch (...) {
        getCategory("graphic.GraphicMenuItemInput")
            .error("Caught unknown exception in GraphicMenuItemInput::drawItem()");
        throw;
    }
}

} // namespace graphics
