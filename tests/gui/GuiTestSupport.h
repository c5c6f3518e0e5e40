/*
 * Sends synthetic mouse, key and text events through EventObject::dispatch and records what comes
 * out, as blits or as calls to a menu's handlers. Dispatch calls the handlers directly, so a test
 * can check results on its next line. The left-button flag and the last mouse position are globals
 * that outlast a test, so fixtures that depend on them reset them first.
 */
#pragma once

#include "gfx.h"
#include "graphics/toolkit/GraphicMenu.h"
#include "utils/utils.h"
#include "vorlane.h"

#include "LogCapture.h"

#include <SDL.h>

#include <string>
#include <vector>

namespace guitest {

using ::LogCapture;

// Records every blit while it lives.
class BlitRecorder {
public:
    BlitRecorder() { gfx::setBltRecorder(&records); }
    // Puts back no recorder, not the previous one, so keep only one alive at a time.
    ~BlitRecorder() { gfx::setBltRecorder(nullptr); }
    void clear() { records.clear(); }
    std::vector<gfx::BltRecord> records;
};

// A menu that remembers what reached its screen handlers.
class RecordingMenu : public graphics::GraphicMenu {
public:
    explicit RecordingMenu(int id = 99, int x = 0, int y = 0, int w = 800, int h = 600) : GraphicMenu(id, x, y, w, h) {}
    void onClick(int dId) override { clicks.push_back(dId); }
    void onEnter(int dId) override { enters.push_back(dId); }
    void onEscape(int dId) override { escapes.push_back(dId); }
    void onBlur(int dId) override { blurs.push_back(dId); }
    void onShow() override { ++shows; }
    std::vector<int> clicks, enters, escapes, blurs;
    int shows = 0;
};

// Synthetic input, as the event services deliver it.
inline void move(int x, int y)
{
    lastMouseX = x;
    lastMouseY = y;
    EventObject::dispatch([&](EventObject* o) { o->onMouseMove(x, y); });
}

inline void press(int x, int y)
{
    EventObject::setLButtonDown(true);
    EventObject::dispatch([&](EventObject* o) { o->onLButtonDown(x, y); });
}

inline void release(int x, int y)
{
    EventObject::setLButtonDown(false);
    EventObject::dispatch([&](EventObject* o) { o->onLButtonUp(x, y); });
}

inline void click(int x, int y)
{
    // The move comes first so that items know the pointer is over them before the button goes
    // down.
    move(x, y);
    press(x, y);
    release(x, y);
}

inline void repeat(int x, int y)
{
    // The button flag stays set afterwards; only a release lowers it.
    EventObject::setLButtonDown(true);
    EventObject::dispatch([&](EventObject* o) {
        if (o->isLButtonRepetitionEnabled())
            o->onLButtonDownRepetition(x, y);
    });
}

inline void key(SDL_Keycode code, Uint16 mod = 0)
{
    SDL_KeyboardEvent e{};
    e.type = SDL_KEYDOWN;
    e.keysym.sym = code;
    e.keysym.mod = mod;
    EventObject::dispatch([&](EventObject* o) { o->onKeyDown(&e); });
}

inline void text(const char* t)
{
    EventObject::dispatch([&](EventObject* o) { o->onTextInput(t); });
}

} // namespace guitest
