#pragma once

// The main file's state and events: what the widgets read (ShellState.h)
// and what only the shell and its tests call.

#include <string>
#include <vector>

#include "graphics/toolkit/ShellState.h"

// Any thread may post.
void pushMouseMotionEvent(int x, int y);
// After every window (re)creation: the enabled events, no held modifier,
// no repetition running.
void resetInputState();
// Registers the shell's hooks with the graphics layer (gfx.h): the textures
// of animations and effects, the window's turns, the start-up failures. At
// start-up before the window is made; a second call changes nothing.
void installGraphicsHooks();

// Start-up failures the player must see. noteStartupFailure keeps the first
// text naming what failed and which file, for the report when start-up then
// gives up; reportStartupFailure writes "Vorlane cannot start: " and the text
// to standard error, logs it at fatal level and, when a display exists, shows
// it in an SDL message box until the player closes it. WinMain reports every
// failed start-up and returns non-zero; code that ends the program on its own
// calls reportStartupFailure itself.
void noteStartupFailure(const std::string& sText);
void reportStartupFailure(const std::string& sText);
// Start-up problems the game plays on with (a settings file it cannot read, a
// folder it cannot write): logged when noted, posted on the message strip when
// the intro ends, each once.
void noteStartupNotice(const std::string& sText);
std::vector<std::string> takeStartupNotices();
