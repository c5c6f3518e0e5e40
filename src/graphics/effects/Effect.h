#pragma once

#include <SDL.h>

#include <vector>

namespace graphics {
namespace effects {

// A screen effect drawn over the finished frame, after the cursor and before
// the present. Knows the window's geometry; starts disabled. Main thread only.
class Effect {
public:
    Effect(int dWidth, int dHeight, int dScreenWidth, int dScreenHeight, int dScreenOffsetX, int dScreenOffsetY,
           int dBitsPerPixel);

    // Takes the window's geometry after every window set-up.
    virtual void setScreen(int dScreenWidth, int dScreenHeight, int dScreenOffsetX, int dScreenOffsetY,
                           int dBitsPerPixel);
    virtual void release() = 0;
    virtual ~Effect();
    virtual void draw(SDL_Renderer* renderer) = 0;
    virtual void releaseTextures() = 0;
    virtual int isEnabled();
    virtual void setEnabled(int dEnabled);
    virtual int getWidth();
    virtual int getHeight();
    virtual int getScreenWidth();
    virtual int getScreenHeight();
    virtual int getScreenOffsetX();
    virtual int getScreenOffsetY();
    virtual int getBitsPerPixel();

    // Every live effect in construction order.
    static std::vector<Effect*>& getEffectVector();

private:
    int enabled = 0;
    int width;
    int height;
    int screenWidth;
    int screenHeight;
    int screenOffsetX;
    int screenOffsetY;
    int bitsPerPixel;
};

// Hands the window's geometry to every effect (after each window set-up).
void initEffects(int dWidth, int dHeight, int dOffsetX, int dOffsetY, int dBitsPerPixel);
// Draws every enabled effect in list order.
void drawEffects(SDL_Renderer* renderer);
// Whether an effect will draw over the frame.
bool anyEnabled();
// Releases the effects' textures before the renderer goes.
void releaseEffects();

} // namespace effects
} // namespace graphics

using graphics::effects::drawEffects;
using graphics::effects::initEffects;
using graphics::effects::releaseEffects;
