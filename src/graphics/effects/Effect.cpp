/*
 * Keeps a list of the live effects and passes screen geometry, drawing and texture release on to
 * them. Each effect enters the list in its constructor and leaves it in its destructor, so the
 * free functions need no separate registration. They walk the list directly, so an effect must not
 * be created or destroyed from within setScreen, draw or releaseTextures.
 */
#include "graphics/effects/Effect.h"

#include <algorithm>

#include <log4cpp/Category.hh>

#include "utils/utils.h"

namespace graphics {
namespace effects {

namespace {
log4cpp::Category& logger = getCategory("graphic.effects.Effect");
}

std::vector<Effect*>& Effect::getEffectVector()
{
    // Kept to the end of the process, for effects destroyed during the exit.
    static auto* effectVector = new std::vector<Effect*>();
    return *effectVector;
}

Effect::Effect(int dWidth, int dHeight, int dScreenWidth, int dScreenHeight, int dScreenOffsetX, int dScreenOffsetY,
               int dBitsPerPixel)
    : width(dWidth), height(dHeight), screenWidth(dScreenWidth), screenHeight(dScreenHeight),
      screenOffsetX(dScreenOffsetX), screenOffsetY(dScreenOffsetY), bitsPerPixel(dBitsPerPixel)
{
    // New effects go to the end, so where two overlap the later one is drawn on top.
    getEffectVector().push_back(this);
}

Effect::~Effect()
{
    auto& v = getEffectVector();
    auto it = std::find(v.begin(), v.end(), this);
    if (it != v.end())
        v.erase(it);
}

void Effect::setScreen(int dScreenWidth, int dScreenHeight, int dScreenOffsetX, int dScreenOffsetY, int dBitsPerPixel)
{
    // The effect's own width and height stay as constructed; only the values of the screen change.
    screenWidth = dScreenWidth;
    screenHeight = dScreenHeight;
    screenOffsetX = dScreenOffsetX;
    screenOffsetY = dScreenOffsetY;
    bitsPerPixel = dBitsPerPixel;
}

int Effect::isEnabled() { return enabled; }
// Any nonzero value is stored as 1, so setting 5 reads back as 1.
void Effect::setEnabled(int dEnabled) { enabled = dEnabled ? 1 : 0; }
int Effect::getWidth() { return width; }
int Effect::getHeight() { return height; }
int Effect::getScreenWidth() { return screenWidth; }
int Effect::getScreenHeight() { return screenHeight; }
int Effect::getScreenOffsetX() { return screenOffsetX; }
int Effect::getScreenOffsetY() { return screenOffsetY; }
int Effect::getBitsPerPixel() { return bitsPerPixel; }

void initEffects(int dWidth, int dHeight, int dOffsetX, int dOffsetY, int dBitsPerPixel)
{
    logger.debug(format("initEffects(), effects: %d", static_cast<int>(Effect::getEffectVector().size())));
    for (Effect* e : Effect::getEffectVector())
        e->setScreen(dWidth, dHeight, dOffsetX, dOffsetY, dBitsPerPixel);
}

void drawEffects(SDL_Renderer* renderer)
{
    for (Effect* e : Effect::getEffectVector())
        if (e->isEnabled())
            e->draw(renderer);
}

bool anyEnabled()
{
    for (Effect* e : Effect::getEffectVector())
        if (e->isEnabled())
            return true;
    return false;
}

void releaseEffects()
{
    // Disabled effects are included, because one can hold a texture without being drawn; Lens
    // builds its sprite before it is ever enabled.
    for (Effect* e : Effect::getEffectVector())
        e->releaseTextures();
}

} // namespace effects
} // namespace graphics
