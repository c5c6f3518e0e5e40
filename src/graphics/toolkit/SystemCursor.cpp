/*
 * Shows an animation's current frame as the system's mouse pointer. show takes the frame's pixels
 * through rawFrame, scales them to the window, makes an SDL cursor and caches it by type, frame
 * and scale. When it returns false the caller has to draw the pointer itself. The caches and flags
 * are shared by the whole file without a lock, and isUsable first resets them if the video system
 * has been restarted, so no cursor from before is used again.
 */
#include "graphics/toolkit/SystemCursor.h"

#include <SDL_image.h>

#include <log4cpp/Category.hh>

#include <algorithm>
#include <cmath>
#include <map>
#include <tuple>

#include "game/GameConfig.h"
#include "gfx.h"
#include "graphics/anim/Animation.h"
#include "graphics/anim/FlicAnimation.h"
#include "graphics/anim/PictureAnimation.h"
#include "utils/utils.h"

namespace graphics {

namespace {

log4cpp::Category& logger()
{
    static log4cpp::Category& c = getCategory("graphic.GraphicCursor");
    return c;
}

// (type, frame, scale in thousandths) -> cursor. SDL frees every cursor when
// the video subsystem quits, so the table is forgotten, not freed, then.
typedef std::tuple<int, long, int> CursorKey;
std::map<CursorKey, SDL_Cursor*> cursors;
unsigned cursorsGeneration = 0;
SDL_Cursor* current = nullptr;
bool shown = false;
bool failed = false;
// 0 turns the system pointer off and 1 asks for it with any video driver; other values let the
// driver decide.
int mode = -1;

// The pictures of the texture table that picture cursors are cut from.
std::map<int, SDL_Surface*> sheets;

// The returned surface stays owned by the table, so callers must not free it. A failed load is
// stored as null too, which keeps it from being tried again for every frame.
SDL_Surface* sheet(int textureIndex)
{
    auto it = sheets.find(textureIndex);
    if (it != sheets.end())
        return it->second;
    TextureInfo* row = getTextureInfo(textureIndex);
    SDL_Surface* loaded = row->fileName && *row->fileName ? IMG_Load(row->fileName) : nullptr;
    SDL_Surface* argb = loaded ? SDL_ConvertSurfaceFormat(loaded, SDL_PIXELFORMAT_ARGB8888, 0) : nullptr;
    if (loaded)
        SDL_FreeSurface(loaded);
    if (argb && row->colorKeyFlag) {
        // Alpha is forced to full on both sides, so only the colour counts: key 0xFF00FF matches
        // both 0xFFFF00FF and 0x00FF00FF. A match becomes 0, fully transparent.
        const Uint32 key = 0xFF000000u | static_cast<Uint32>(row->colorKey);
        for (int y = 0; y < argb->h; ++y) {
            Uint32* p = reinterpret_cast<Uint32*>(static_cast<Uint8*>(argb->pixels) + y * argb->pitch);
            for (int x = 0; x < argb->w; ++x)
                if ((p[x] | 0xFF000000u) == key)
                    p[x] = 0;
        }
    }
    sheets[textureIndex] = argb;
    return argb;
}

// The frame's own pixels, ARGB, at the animation's size.
SDL_Surface* rawFrame(Animation* animation, long* frameKey)
{
    if (auto* flic = dynamic_cast<FlicAnimation*>(animation)) {
        FliDecoder* decoder = flic->getDecoder();
        SDL_Surface* s = decoder ? decoder->surface : nullptr;
        if (!s || !s->format->palette || s->format->BytesPerPixel != 1)
            return nullptr;
        *frameKey = decoder->state ? static_cast<long>(decoder->state->frameNumber) : 0;
        // The key is set on the frame when it is drawn; the system path
        // draws none, so it is set here.
        flic->setColorKey();
        Uint32 key = 0;
        // Without a colour key the call fails and keyed is false, so index 0 is not taken for the
        // key by mistake.
        const bool keyed = SDL_GetColorKey(s, &key) == 0;
        SDL_Surface* out = SDL_CreateRGBSurfaceWithFormat(0, s->w, s->h, 32, SDL_PIXELFORMAT_ARGB8888);
        if (!out)
            return nullptr;
        const SDL_Palette* palette = s->format->palette;
        for (int y = 0; y < s->h; ++y) {
            const Uint8* from = static_cast<const Uint8*>(s->pixels) + y * s->pitch;
            Uint32* to = reinterpret_cast<Uint32*>(static_cast<Uint8*>(out->pixels) + y * out->pitch);
            for (int x = 0; x < s->w; ++x) {
                const Uint8 i = from[x];
                // An index beyond the palette has no colour to read, so it is made transparent
                // like the key.
                if ((keyed && i == key) || i >= palette->ncolors) {
                    to[x] = 0;
                    continue;
                }
                const SDL_Color& c = palette->colors[i];
                to[x] = 0xFF000000u | (Uint32(c.r) << 16) | (Uint32(c.g) << 8) | Uint32(c.b);
            }
        }
        return out;
    }
    if (auto* picture = dynamic_cast<PictureAnimation*>(animation)) {
        RECT cell;
        ot::RefPtr<PictureAnimationInfo> info = picture->getPictureAnimationInfo();
        if (!info || !picture->getCellRect(&cell))
            return nullptr;
        SDL_Surface* from = sheet(info->getTextureIndex());
        if (!from)
            return nullptr;
        *frameKey = cell.top * 100000L + cell.left;
        SDL_Surface* out = SDL_CreateRGBSurfaceWithFormat(0, cell.right - cell.left, cell.bottom - cell.top, 32,
                                                          SDL_PIXELFORMAT_ARGB8888);
        if (!out)
            return nullptr;
        SDL_Rect src{cell.left, cell.top, out->w, out->h};
        // Blending is off so that colour and alpha are copied unchanged instead of being mixed
        // with the empty target.
        SDL_SetSurfaceBlendMode(from, SDL_BLENDMODE_NONE);
        SDL_BlitSurface(from, &src, out, nullptr);
        return out;
    }
    return nullptr;
}

// Takes over s: the result is either s itself or a new surface, with s freed. When the new surface
// cannot be made, s is freed all the same and null comes back.
SDL_Surface* scaled(SDL_Surface* s, double scale)
{
    if (!s || std::fabs(scale - 1.0) < 0.001)
        return s;
    // A side never rounds down to 0: 32 at scale 1.5 gives 48, while 32 at 0.01 gives 1.
    const int w = std::max(1, static_cast<int>(std::lround(s->w * scale)));
    const int h = std::max(1, static_cast<int>(std::lround(s->h * scale)));
    SDL_Surface* out = SDL_CreateRGBSurfaceWithFormat(0, w, h, 32, SDL_PIXELFORMAT_ARGB8888);
    if (out) {
        SDL_SetSurfaceBlendMode(s, SDL_BLENDMODE_NONE);
        SDL_BlitScaled(s, nullptr, out, nullptr);
    }
    SDL_FreeSurface(s);
    return out;
}

bool driverShowsWindows()
{
    // Null when video is not initialized. The two named drivers put no windows on a screen, so a
    // system pointer would not be seen there.
    const char* driver = SDL_GetCurrentVideoDriver();
    return driver && SDL_strcasecmp(driver, "dummy") != 0 && SDL_strcasecmp(driver, "offscreen") != 0;
}

} // namespace

void SystemCursor::setMode(int m)
{
    mode = m;
    // Lets the system pointer be tried again after an earlier failure.
    failed = false;
}

void SystemCursor::forgetIfVideoRestarted()
{
    if (cursorsGeneration == g_renderer_generation)
        return;
    cursors.clear();
    // Unlike the cursors, these surfaces are not freed by SDL when video quits, so they are
    // released here.
    for (auto& entry : sheets)
        if (entry.second)
            SDL_FreeSurface(entry.second);
    sheets.clear();
    // A new cursor could get the same address as the old one, and show would then skip setting it.
    current = nullptr;
    shown = false;
    failed = false;
    cursorsGeneration = g_renderer_generation;
}

bool SystemCursor::isUsable()
{
    // Comes first because it may clear failed, giving a restarted video system a fresh try.
    forgetIfVideoRestarted();
    if (mode == 0 || failed || !g_window)
        return false;
    return mode == 1 || driverShowsWindows();
}

// Bypasses the cursor cache and the usability check; the caller owns the surface, which may be
// null.
SDL_Surface* SystemCursor::frameSurface(Animation* animation, double scale)
{
    long frameKey = 0;
    return scaled(rawFrame(animation, &frameKey), scale);
}

bool SystemCursor::show(int dType, Animation* animation, int hotX, int hotY)
{
    if (!isUsable() || !animation)
        return false;
    const double scale = gfx::getWindowScale();
    long frameKey = 0;
    // Needed even when the cursor is cached, since the frame key comes from here; the surface is
    // then simply freed.
    SDL_Surface* frame = rawFrame(animation, &frameKey);
    const CursorKey key(dType, frameKey, static_cast<int>(std::lround(scale * 1000)));
    SDL_Cursor* cursor = nullptr;
    auto it = cursors.find(key);
    if (it != cursors.end()) {
        cursor = it->second;
        if (frame)
            SDL_FreeSurface(frame);
    } else {
        frame = scaled(frame, scale);
        // The hot spot grows with the picture, so the same point keeps pointing: 10 at scale 1.5
        // becomes 15.
        if (frame)
            cursor = SDL_CreateColorCursor(frame, static_cast<int>(std::lround(hotX * scale)),
                                           static_cast<int>(std::lround(hotY * scale)));
        if (frame)
            SDL_FreeSurface(frame);
        if (!cursor) {
            logger().error(
                format("The pointer cannot be shown through the system (%s); it is drawn instead", SDL_GetError()));
            // Stays set until setMode or a video restart, so the error is not logged again for
            // every frame. Hiding the system pointer avoids showing two once the caller draws its
            // own.
            failed = true;
            hide();
            return false;
        }
        cursors[key] = cursor;
    }
    // Skips the SDL call while the same frame stays on show.
    if (cursor != current) {
        SDL_SetCursor(cursor);
        current = cursor;
    }
    if (!shown) {
        SDL_ShowCursor(SDL_ENABLE);
        shown = true;
    }
    return true;
}

void SystemCursor::hide()
{
    // SDL is asked as well because its pointer may be visible without show having turned it on.
    // current is kept, so showing the same cursor again only has to enable it.
    if (shown || SDL_ShowCursor(SDL_QUERY) == SDL_ENABLE)
        SDL_ShowCursor(SDL_DISABLE);
    shown = false;
}

} // namespace graphics
