#pragma once

// The frame's list of copies. While a frame is open the blits of the
// drawables are only listed; closing the frame compares the list with the
// previous one and draws only what differs: nothing when the frames are
// alike, the changed rectangles when the renderer keeps its back buffer
// between presents (SDL's software renderer), else the whole frame. Main
// thread only.

#include <SDL.h>

#include <cstdint>
#include <vector>

namespace gfx {

struct FrameCopy {
    SDL_Texture* texture;
    SDL_Rect src, dst;
    uint64_t content; // the texture's content version when listed
};

// Starts listing the copies of a frame.
void beginFrame();
// A copy onto the screen: listed while a frame is open, drawn at once
// otherwise. Returns SDL_RenderCopy's result, 0 when listed.
int submitCopy(SDL_Texture* texture, const SDL_Rect* src, const SDL_Rect* dst);
// Closes the frame and draws what changed since the previous one. A forced
// frame is drawn whole. Returns whether anything was drawn, so that there
// is something to present.
bool endFrame(bool forceWhole);
// The next frame is drawn whole (the window's contents were lost).
void invalidateFrame();
// A texture's pixels changed (or it was made): copies of it count as new.
void noteTextureChanged(SDL_Texture* texture);

// The rectangles redrawn by the last endFrame (empty when nothing was drawn;
// the whole screen when the frame was drawn whole). For tests.
const std::vector<SDL_Rect>& lastDamage();

// The rectangles that differ between two lists of copies: a pixel outside
// them is covered by the same copies in the same order in both.
std::vector<SDL_Rect> damageBetween(const std::vector<FrameCopy>& before, const std::vector<FrameCopy>& after);

} // namespace gfx
