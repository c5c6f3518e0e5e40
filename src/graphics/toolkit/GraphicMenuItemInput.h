#pragma once

#include "graphics/toolkit/GraphicMenuItemText.h"

#include <SDL.h>

#include <string>

namespace graphics {

// A one-line text field. It edits while it is pressed or focused and not
// locked; characters arrive as text input (so shift, caps lock and layouts
// work), Backspace, Delete, Return and Escape as keys.
class GraphicMenuItemInput : public GraphicMenuItemText {
public:
    GraphicMenuItemInput(int x, int y, int w, int h, int dInputKind, int dId, bool bVisible,
                         GraphicMenuItemListener* listener);

    virtual int getInputKind();
    virtual void setInputKind(int kind);
    virtual void beginEdit();
    virtual int getCaretPos();
    virtual void setCaretPos(int p);
    virtual bool isInsertMode();
    virtual void setInsertMode(bool b);
    virtual int getTextLength();
    virtual int getMaxLength();
    virtual void setMaxLength(int n);
    virtual int getMaxTextWidth();
    virtual void setMaxTextWidth(int w);
    virtual int measureText(const std::string& s);
    virtual int measureInputText();
    virtual void clearText();
    virtual bool isFocused();
    virtual void setFocused(bool b);
    virtual bool isEditing();
    virtual bool isClearOnEnter();
    virtual void setClearOnEnter(bool b);
    virtual bool isIdleCaretShown();
    virtual void setShowIdleCaret(bool b);
    virtual bool isUnfocusOnEnter();
    virtual void setUnfocusOnEnter(bool b);
    virtual int getCaseMode();
    virtual void setCaseMode(int mode);
    virtual bool isLocked();
    virtual void setLocked(bool b);
    virtual int getCaretYOffset();
    virtual void setCaretYOffset(int dy);
    virtual std::string getSavedText();
    virtual void setSavedText(const std::string& s);
    virtual int getEditResult();
    virtual void setEditResult(int r);

    void onKeyDown(const SDL_KeyboardEvent* key) override;
    void onTextInput(const char* text) override;
    void onMouseOut(int x, int y) override;
    void onPressedOn(int x, int y) override;
    void onPressedOff(int x, int y) override;
    void drawItem() override;
    void setText(const std::string& s) override;

    // Offers one character (the low byte of dKey); returns whether it was taken.
    bool writeUnicode(int dKey);

private:
    void restartEditingIfNeeded(bool wasEditing);

    int caretPos = 0;
    int maxLength = 4096;
    int maxTextWidth;
    int caseMode = 0;
    bool focused = false;
    bool clearOnEnter = true;
    bool showIdleCaret = true;
    bool unfocusOnEnter = false;
    bool locked = false;
    int caretYOffset = 0;
    std::string savedText;
    int editResult = -1;
    int inputKind;
    static bool insertMode;
};

} // namespace graphics
