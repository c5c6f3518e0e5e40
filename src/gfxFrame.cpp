/*
 * Collects the copies of one frame in a list and, when the frame closes, repaints only where it
 * differs from the last one. beginFrame empties the current list, submitCopy appends to it with a
 * content version for the texture, and endFrame compares it with the previous list through
 * damageBetween, draws, and swaps the two. All of them share one FrameState. A texture pointer
 * alone does not show that pixels changed, so noteTextureChanged has to run before the copy is
 * submitted.
 */
#include "gfxFrame.h"

#include <log4cpp/Category.hh>

#include <algorithm>
#include <cstring>
#include <unordered_map>

#include "gfx.h"
#include "utils/utils.h"

namespace gfx {

namespace {

log4cpp::Category& logger() { return getCategory(ROOT_LOGGER_ID); }

// Past this many separate rectangles, or this share of the screen, the
// frame is drawn whole.
const size_t MAX_DAMAGE_RECTS = 12;
const long WHOLE_FRAME_AREA = LOGICAL_SCREEN_WIDTH * LOGICAL_SCREEN_HEIGHT / 2;
// How far the comparison of two lists looks ahead for a copy that moved.
const size_t LOOKAHEAD = 64;

struct FrameState {
    bool open = false;
    std::vector<FrameCopy> current, previous;
    // While false, endFrame draws the whole frame without comparing the lists.
    bool previousValid = false;
    SDL_Renderer* renderer = nullptr;
    unsigned generation = 0;
    int outputW = 0, outputH = 0;
    uint64_t nextContent = 1;
    std::unordered_map<SDL_Texture*, uint64_t> content;
    std::vector<SDL_Rect> damage;
};

FrameState& state()
{
    static FrameState s;
    return s;
}

bool sameRect(const SDL_Rect& a, const SDL_Rect& b) { return a.x == b.x && a.y == b.y && a.w == b.w && a.h == b.h; }

bool sameCopy(const FrameCopy& a, const FrameCopy& b)
{
    return a.texture == b.texture && a.content == b.content && sameRect(a.src, b.src) && sameRect(a.dst, b.dst);
}

long area(const SDL_Rect& r) { return static_cast<long>(r.w) * r.h; }

// Edges that only meet count too: x 0 to 10 and x 10 to 15 in the same rows give 10 <= 10, and the
// two become one rectangle 15 wide.
bool touches(const SDL_Rect& a, const SDL_Rect& b)
{
    return a.x <= b.x + b.w && b.x <= a.x + a.w && a.y <= b.y + b.h && b.y <= a.y + a.h;
}

SDL_Rect unite(const SDL_Rect& a, const SDL_Rect& b)
{
    SDL_Rect r;
    SDL_UnionRect(&a, &b, &r);
    return r;
}

// Adds a rectangle, merging every one it touches, so the set stays disjoint.
void addDamage(std::vector<SDL_Rect>& set, SDL_Rect r)
{
    if (r.w <= 0 || r.h <= 0)
        return;
    // A merged rectangle is larger and may reach ones already passed, so the scan starts again.
    // Each merge removes an entry, so the loop ends.
    for (bool merged = true; merged;) {
        merged = false;
        for (size_t i = 0; i < set.size(); ++i) {
            if (touches(set[i], r)) {
                r = unite(set[i], r);
                set.erase(set.begin() + static_cast<std::ptrdiff_t>(i));
                merged = true;
                break;
            }
        }
    }
    set.push_back(r);
}

// A texture seen for the first time gets a fresh version, kept until noteTextureChanged replaces
// it or endFrame clears the map for a new renderer.
uint64_t contentOf(SDL_Texture* texture)
{
    FrameState& s = state();
    auto found = s.content.find(texture);
    if (found != s.content.end())
        return found->second;
    uint64_t v = s.nextContent++;
    s.content.emplace(texture, v);
    return v;
}

void drawCopies(SDL_Renderer* renderer, const std::vector<FrameCopy>& copies, const SDL_Rect* within)
{
    for (const FrameCopy& c : copies) {
        if (within && !SDL_HasIntersection(&c.dst, within))
            continue;
        if (SDL_RenderCopy(renderer, c.texture, &c.src, &c.dst) != 0)
            logger().error(format(
                "Error in BltObject(INT x, INT y, RECT* prc, SDL_Texture *pdds), SDL_RenderCopy() failed with error: %s.",
                SDL_GetError()));
    }
}

// The software renderer draws into the window's surface, which keeps its
// pixels between presents; at scale 1 a clipped copy sets exactly the
// pixels an unclipped one sets inside the clip.
bool keepsBackBuffer(SDL_Renderer* renderer)
{
    SDL_RendererInfo info;
    if (SDL_GetRendererInfo(renderer, &info) != 0 || !info.name || std::strcmp(info.name, "software") != 0)
        return false;
    float sx = 1.0f, sy = 1.0f;
    SDL_RenderGetScale(renderer, &sx, &sy);
    SDL_Rect viewport;
    SDL_RenderGetViewport(renderer, &viewport);
    return sx == 1.0f && sy == 1.0f && viewport.x == 0 && viewport.y == 0;
}

} // namespace

// Equal copies at both ends are skipped, then the middle is walked with one index per list. Before
// A, B, C and after A, C, B: A is the head; B against C finds each one step ahead, and the tie
// marks C and moves j on; B matches B; the old C is left over and marks its rectangle. The damage
// is C's rectangle alone.
std::vector<SDL_Rect> damageBetween(const std::vector<FrameCopy>& before, const std::vector<FrameCopy>& after)
{
    std::vector<SDL_Rect> damage;
    size_t head = 0;
    const size_t shorter = std::min(before.size(), after.size());
    while (head < shorter && sameCopy(before[head], after[head]))
        ++head;
    size_t tail = 0;
    // The limit keeps the tail off copies the head already took: for A against A, A the head is 1
    // and the tail stays 0.
    while (tail < shorter - head && sameCopy(before[before.size() - 1 - tail], after[after.size() - 1 - tail]))
        ++tail;
    const size_t beforeEnd = before.size() - tail, afterEnd = after.size() - tail;
    // In between, the copies both lists keep in the same order (a common
    // subsequence, found greedily within a window) stay; every other copy,
    // old or new, marks its rectangle.
    size_t i = head, j = head;
    while (i < beforeEnd || j < afterEnd) {
        if (i < beforeEnd && j < afterEnd && sameCopy(before[i], after[j])) {
            ++i;
            ++j;
            continue;
        }
        size_t inAfter = LOOKAHEAD + 1, inBefore = LOOKAHEAD + 1;
        for (size_t k = 1; k <= LOOKAHEAD && i < beforeEnd && j + k < afterEnd; ++k)
            if (sameCopy(before[i], after[j + k])) {
                inAfter = k;
                break;
            }
        for (size_t k = 1; k <= LOOKAHEAD && j < afterEnd && i + k < beforeEnd; ++k)
            if (sameCopy(before[i + k], after[j])) {
                inBefore = k;
                break;
            }
        if (inAfter <= LOOKAHEAD && inAfter <= inBefore) {
            for (size_t k = 0; k < inAfter; ++k)
                addDamage(damage, after[j + k].dst);
            j += inAfter;
        } else if (inBefore <= LOOKAHEAD) {
            for (size_t k = 0; k < inBefore; ++k)
                addDamage(damage, before[i + k].dst);
            i += inBefore;
        } else {
            // Neither copy has a partner within the window, so one from each list is marked and
            // passed. This also uses up the rest of the longer list.
            if (i < beforeEnd)
                addDamage(damage, before[i++].dst);
            if (j < afterEnd)
                addDamage(damage, after[j++].dst);
        }
    }
    return damage;
}

void beginFrame()
{
    FrameState& s = state();
    s.open = true;
    s.current.clear();
}

int submitCopy(SDL_Texture* texture, const SDL_Rect* src, const SDL_Rect* dst)
{
    FrameState& s = state();
    if (!s.open)
        return SDL_RenderCopy(g_renderer, texture, src, dst);
    // src and dst are read here, so they must not be null while a frame is open. The texture has
    // to live until endFrame, which does the drawing.
    s.current.push_back(FrameCopy{texture, *src, *dst, contentOf(texture)});
    return 0;
}

void noteTextureChanged(SDL_Texture* texture)
{
    FrameState& s = state();
    // A new texture needs this too, since it may get the address of a destroyed one and would
    // otherwise pass for it.
    s.content[texture] = s.nextContent++;
}

void invalidateFrame() { state().previousValid = false; }

const std::vector<SDL_Rect>& lastDamage() { return state().damage; }

bool endFrame(bool forceWhole)
{
    FrameState& s = state();
    s.open = false;
    s.damage.clear();
    SDL_Renderer* renderer = g_renderer;
    if (!renderer)
        return false;
    int w = 0, h = 0;
    SDL_GetRendererOutputSize(renderer, &w, &h);
    // The generation is compared as well, because a new renderer can sit at the old one's address.
    if (renderer != s.renderer || g_renderer_generation != s.generation || w != s.outputW || h != s.outputH) {
        // A new renderer or window: neither its pixels nor its textures are
        // those of the previous list.
        s.renderer = renderer;
        s.generation = g_renderer_generation;
        s.outputW = w;
        s.outputH = h;
        s.previousValid = false;
        s.content.clear();
        // The map was just emptied, so the listed copies get new versions. Otherwise the next
        // frame's submitCopy would hand out other numbers and every copy would look changed.
        for (FrameCopy& c : s.current)
            c.content = contentOf(c.texture);
    }

    bool whole = forceWhole || !s.previousValid;
    if (!whole) {
        s.damage = damageBetween(s.previous, s.current);
        if (s.damage.empty()) {
            std::swap(s.previous, s.current);
            return false;
        }
        // The rectangles are disjoint, so no pixel is counted twice.
        long total = 0;
        for (const SDL_Rect& r : s.damage)
            total += area(r);
        whole = !keepsBackBuffer(renderer) || s.damage.size() > MAX_DAMAGE_RECTS || total > WHOLE_FRAME_AREA;
    }
    if (whole) {
        s.damage.assign(1, SDL_Rect{0, 0, LOGICAL_SCREEN_WIDTH, LOGICAL_SCREEN_HEIGHT});
        SDL_SetRenderDrawColor(renderer, 0, 0, 0, 255);
        SDL_RenderClear(renderer);
        drawCopies(renderer, s.current, nullptr);
    } else {
        SDL_BlendMode mode;
        SDL_GetRenderDrawBlendMode(renderer, &mode);
        // Without blending the fill replaces the old pixels with black, so blended copies get the
        // same background as in a whole frame.
        SDL_SetRenderDrawBlendMode(renderer, SDL_BLENDMODE_NONE);
        SDL_SetRenderDrawColor(renderer, 0, 0, 0, 255);
        for (const SDL_Rect& r : s.damage) {
            SDL_RenderSetClipRect(renderer, &r);
            SDL_RenderFillRect(renderer, &r);
            drawCopies(renderer, s.current, &r);
        }
        SDL_RenderSetClipRect(renderer, nullptr);
        SDL_SetRenderDrawBlendMode(renderer, mode);
    }
    // The older list goes to current, where beginFrame clears it.
    std::swap(s.previous, s.current);
    s.previousValid = true;
    return true;
}

} // namespace gfx
