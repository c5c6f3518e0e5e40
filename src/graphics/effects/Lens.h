#pragma once

#include <vector>

#include "graphics/effects/Effect.h"

namespace graphics {
namespace effects {

// A round magnifying glass of 150 x 150 pixels whose top-left corner follows
// the mouse: every frame it reads the finished picture under it back from the
// renderer and draws it enlarged towards the centre at the same place.
class Lens : public Effect {
public:
    static const int LENS_SIZE = 150;
    static const int LENS_RADIUS = 75;
    static const int LENS_DEPTH = 40;

    Lens();
    ~Lens() override;

    // The base's, then a new sprite for the new renderer and a new table.
    void setScreen(int dScreenWidth, int dScreenHeight, int dScreenOffsetX, int dScreenOffsetY,
                   int dBitsPerPixel) override;
    void release() override;
    void releaseTextures() override;
    void draw(SDL_Renderer* renderer) override;

    void build(int w, int h);
    // Fills the sprite from the picture at (x, y); 1 when it did.
    int apply_lens(int x, int y, SDL_Renderer* renderer);

    // Offset from the lens pixel (row, column) to the pixel it shows, in
    // pixels of a 150-pixel-wide block.
    int getLensOffset(int row, int column) const { return lens[static_cast<size_t>(row * LENS_SIZE + column)]; }
    SDL_Texture* getSprite() const { return sprite; }

private:
    SDL_Texture* sprite = nullptr;
    Uint32 spriteFormat = SDL_PIXELFORMAT_UNKNOWN;
    unsigned spriteGeneration = 0;
    std::vector<int> lens;
    std::vector<Uint8> block;
};

} // namespace effects
} // namespace graphics
