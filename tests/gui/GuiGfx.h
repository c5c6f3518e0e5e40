#pragma once

// A headless drawing context for the GUI tests: SDL's dummy video driver, a
// software renderer, and the game folder's textures.

#include "gfx.h"
#include "graphics/toolkit/GraphicObject.h"

#include <SDL.h>
#include <SDL_image.h>

#include <gtest/gtest.h>

#include <string>
#include <unistd.h>

namespace guitest {

class GuiGfx {
public:
    // SDL's software renderer, or the named render driver (a window system
    // with GL for "opengl").
    explicit GuiGfx(const char* driver = "software")
    {
        const bool software = std::string(driver) == "software";
        SDL_SetHint(SDL_HINT_RENDER_DRIVER, driver);
        if (SDL_InitSubSystem(SDL_INIT_VIDEO) != 0)
            return;
        window = SDL_CreateWindow("gui tests", 0, 0, 800, 600, SDL_WINDOW_HIDDEN | (software ? 0 : SDL_WINDOW_OPENGL));
        if (window == nullptr)
            return;
        renderer = SDL_CreateRenderer(window, -1, software ? SDL_RENDERER_SOFTWARE : SDL_RENDERER_ACCELERATED);
        if (renderer == nullptr)
            return;
        SDL_RendererInfo info;
        if (SDL_GetRendererInfo(renderer, &info) == 0 && info.name)
            rendererName = info.name;
        // Textures of an earlier context went with its renderer.
        ++g_renderer_generation;
        g_window = window;
        g_renderer = renderer;
        g_b_sdlvideo_init = true;
        char cwd[4096];
        if (getcwd(cwd, sizeof cwd) != nullptr)
            oldDir = cwd;
        if (chdir(VORLANE_GAME_DIR) != 0)
            return;
        // Row by row, so a picture the generator has not drawn yet only
        // leaves its own texture empty.
        for (int i = 0; i < TEXTURE_COUNT; ++i) {
            TextureInfo& t = textureInfoTable[i];
            SDL_Surface* s = IMG_Load(t.fileName);
            if (s == nullptr)
                continue;
            if (t.colorKeyFlag)
                SDL_SetColorKey(s, SDL_TRUE,
                                SDL_MapRGB(s->format, (t.colorKey >> 16) & 255, (t.colorKey >> 8) & 255, t.colorKey & 255));
            t.texture = SDL_CreateTextureFromSurface(renderer, s);
            SDL_FreeSurface(s);
            ++loaded;
        }
    }

    ~GuiGfx()
    {
        for (int i = 0; i < TEXTURE_COUNT; ++i)
            if (textureInfoTable[i].texture != nullptr) {
                SDL_DestroyTexture(textureInfoTable[i].texture);
                textureInfoTable[i].texture = nullptr;
            }
        clearSignedBltObjects();
        ++g_renderer_generation;
        g_renderer = nullptr;
        g_window = nullptr;
        g_b_sdlvideo_init = false;
        if (renderer != nullptr)
            SDL_DestroyRenderer(renderer);
        if (window != nullptr)
            SDL_DestroyWindow(window);
        SDL_QuitSubSystem(SDL_INIT_VIDEO);
        if (!oldDir.empty() && chdir(oldDir.c_str()) != 0) {
        }
    }

    bool ready() const { return renderer != nullptr && loaded > 0; }
    bool hasTexture(int index) const { return textureInfoTable[index].texture != nullptr; }

    void clear()
    {
        SDL_SetRenderDrawColor(renderer, 0, 0, 0, 255);
        SDL_RenderClear(renderer);
    }

    // The frame as drawn so far, as 32-bit ARGB.
    SDL_Surface* capture()
    {
        SDL_Surface* s = SDL_CreateRGBSurfaceWithFormat(0, 800, 600, 32, SDL_PIXELFORMAT_ARGB8888);
        SDL_RenderReadPixels(renderer, nullptr, SDL_PIXELFORMAT_ARGB8888, s->pixels, s->pitch);
        return s;
    }

    // One frame as the program draws it: every visible drawable in
    // registration order, then the deferred blits.
    SDL_Surface* drawFrame()
    {
        clear();
        for (graphics::GraphicObject* o : graphics::GraphicObject::getGraphicObjectVector())
            if (o != nullptr && o->isVisible())
                o->draw();
        drawSignedBltObjects();
        return capture();
    }

    static Uint32 pixel(SDL_Surface* s, int x, int y)
    {
        return static_cast<Uint32*>(s->pixels)[y * (s->pitch / 4) + x] & 0xFFFFFF;
    }

    static int brightness(Uint32 rgb)
    {
        return static_cast<int>(((rgb >> 16) & 255) * 299 + ((rgb >> 8) & 255) * 587 + (rgb & 255) * 114) / 1000;
    }

    // Written next to the test program, for a person to look at.
    void save(SDL_Surface* s, const std::string& name) const
    {
        IMG_SavePNG(s, (oldDir + "/" + name).c_str());
    }

    SDL_Window* window = nullptr;
    SDL_Renderer* renderer = nullptr;
    std::string rendererName;
    int loaded = 0;
    std::string oldDir;
};

} // namespace guitest
