/*
 * Flattens mouse, wheel, key and activation events into short strings kept in one list in order of
 * arrival, which a caller reads directly or tallies by prefix.
 */
#pragma once

#include "graphics/toolkit/EventObject.h"

#include <string>
#include <vector>

// An input target that writes down every handler call it receives.
class RecordingTarget : public EventObject {
public:
    RecordingTarget() : EventObject(true) { setActive(true); }

    void onLButtonDown(int x, int y) override { add("LDown", x, y); }
    void onLButtonDownRepetition(int x, int y) override { add("LRep", x, y); }
    void onLButtonUp(int x, int y) override { add("LUp", x, y); }
    void onRButtonDown(int x, int y) override { add("RDown", x, y); }
    void onRButtonDownRepetition(int x, int y) override { add("RRep", x, y); }
    void onRButtonUp(int x, int y) override { add("RUp", x, y); }
    void onMouseMove(int x, int y) override { add("Move", x, y); }
    // Stores the SDL keycode as a decimal number, so the A key gives "Key 97".
    void onKeyDown(const SDL_KeyboardEvent* key) override { calls.push_back("Key " + std::to_string(key->keysym.sym)); }
    void onActivate(bool b) override { calls.push_back(b ? "Activate" : "Deactivate"); }
    void onWheelUp(int x, int y) override { add("WheelUp", x, y); }
    void onWheelDown(int x, int y) override { add("WheelDown", x, y); }

    // Matches only the start of an entry: "Wheel" counts both directions, "LDown 3,4" also counts
    // "LDown 3,45", and an empty prefix counts every entry.
    int count(const std::string& prefix) const
    {
        int n = 0;
        for (const auto& c : calls)
            if (c.compare(0, prefix.size(), prefix) == 0)
                ++n;
        return n;
    }

    std::vector<std::string> calls;

private:
    // Fixes the text that prefixes must match: add("LDown", 3, 4) stores "LDown 3,4".
    void add(const char* what, int x, int y)
    {
        calls.push_back(std::string(what) + " " + std::to_string(x) + "," + std::to_string(y));
    }
};
