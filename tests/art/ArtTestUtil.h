// Helpers of the artwork tests: the game folder and pixels of its pictures.
#pragma once

#include <SDL.h>
#include <SDL_image.h>

#include <cstdint>
#include <cstring>
#include <memory>
#include <string>

namespace arttest {

inline std::string gamePath(const std::string& rel) { return std::string(VORLANE_GAME_DIR) + "/" + rel; }

struct SurfaceDeleter {
  void operator()(SDL_Surface* s) const { SDL_FreeSurface(s); }
};
using Surface = std::unique_ptr<SDL_Surface, SurfaceDeleter>;

// The picture as 32-bit RGBA, plus whether the file itself had an alpha channel.
struct Picture {
  Surface rgba;
  bool fileHasAlpha = false;
  int width() const { return rgba ? rgba->w : 0; }
  int height() const { return rgba ? rgba->h : 0; }
  void channels(int x, int y, uint8_t& r, uint8_t& g, uint8_t& b, uint8_t& a) const {
    const uint8_t* p = static_cast<const uint8_t*>(rgba->pixels) + y * rgba->pitch + x * 4;
    uint32_t v;
    std::memcpy(&v, p, 4);
    SDL_GetRGBA(v, rgba->format, &r, &g, &b, &a);
  }
  uint32_t rgb(int x, int y) const {
    uint8_t r, g, b, a;
    channels(x, y, r, g, b, a);
    return (static_cast<uint32_t>(r) << 16) | (g << 8) | b;
  }
  uint8_t alpha(int x, int y) const {
    uint8_t r, g, b, a;
    channels(x, y, r, g, b, a);
    return a;
  }
};

inline Picture loadPicture(const std::string& rel) {
  Picture p;
  SDL_Surface* s = IMG_Load(gamePath(rel).c_str());
  if (!s) return p;
  p.fileHasAlpha = s->format->Amask != 0;
  p.rgba.reset(SDL_ConvertSurfaceFormat(s, SDL_PIXELFORMAT_RGBA32, 0));
  SDL_FreeSurface(s);
  return p;
}

}  // namespace arttest
