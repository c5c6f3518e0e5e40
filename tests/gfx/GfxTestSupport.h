#pragma once

// A headless window over a folder of generated pictures, and pixel read-back.

#include <SDL.h>
#include <SDL_image.h>

#include <gtest/gtest.h>

#include <sys/stat.h>
#include <unistd.h>

#include <climits>
#include <filesystem>
#include <string>
#include <vector>

#include "game/GameConfig.h"
#include "game/Properties.h"
#include "gfx.h"

namespace gfxtest {

using game::GameConfig;

// The colour every generated table picture is filled with.
inline Uint32 rowColor(int index)
{
    return 0xFF000000u | (static_cast<Uint32>(20 + index * 6) << 16) | (static_cast<Uint32>(200 - index * 5) << 8) |
           static_cast<Uint32>(40 + index * 3);
}

inline void makeDirs(const std::string& path)
{
    for (size_t pos = path.find('/', 1); pos != std::string::npos; pos = path.find('/', pos + 1))
        ::mkdir(path.substr(0, pos).c_str(), 0755);
    ::mkdir(path.c_str(), 0755);
}

inline bool savePicture(const std::string& path, int w, int h, Uint32 color, bool keyedLeftHalf = false)
{
    makeDirs(path.substr(0, path.rfind('/')));
    SDL_Surface* s = SDL_CreateRGBSurfaceWithFormat(0, w, h, 32, SDL_PIXELFORMAT_ARGB8888);
    if (!s)
        return false;
    SDL_FillRect(s, nullptr, color);
    if (keyedLeftHalf) {
        SDL_Rect left{0, 0, w / 2, h};
        SDL_FillRect(s, &left, 0xFF404040u);
    }
    bool ok = IMG_SavePNG(s, path.c_str()) == 0;
    SDL_FreeSurface(s);
    return ok;
}

// A folder with every picture of the texture table (rows 5 and 12 with the
// colour key on their left half) and the icon. wrongSize names a row drawn
// one pixel too narrow, missing a row left out.
// A folder of this test process, removed at its end (ctest runs test
// processes side by side).
inline std::string scratch(const std::string& name)
{
    struct Scratch {
        std::string dir = ::testing::TempDir() + "vorlane_gfx_" + std::to_string(getpid());
        Scratch() { makeDirs(dir); }
        ~Scratch()
        {
            std::error_code ignored;
            std::filesystem::remove_all(dir, ignored);
        }
    };
    static Scratch s;
    return s.dir + "/" + name;
}

inline std::string makeGfxFolder(const std::string& name, int wrongSize = -1, int missing = -1)
{
    std::string root = scratch(name);
    makeDirs(root);
    for (int i = 0; i < TEXTURE_COUNT; ++i) {
        if (i == missing)
            continue;
        const TextureInfo& row = textureInfoTable[i];
        int w = i == wrongSize ? row.width - 1 : row.width;
        EXPECT_TRUE(savePicture(root + "/" + row.fileName, w, row.height, rowColor(i), row.colorKeyFlag != 0));
    }
    EXPECT_TRUE(savePicture(root + "/gfx/others/vorlane.png", 32, 32, 0xFF3366CCu));
    return root;
}

// Runs the test inside a folder (the program reads "gfx/..." relative to it).
class InFolder {
public:
    explicit InFolder(const std::string& dir)
    {
        char buf[PATH_MAX];
        old = getcwd(buf, sizeof buf) ? buf : ".";
        EXPECT_EQ(chdir(dir.c_str()), 0) << dir;
    }
    ~InFolder() { (void)!chdir(old.c_str()); }

private:
    std::string old;
};

// The current frame as ARGB pixels of the whole window.
inline std::vector<Uint32> screenshot(int& w, int& h)
{
    SDL_GetRendererOutputSize(g_renderer, &w, &h);
    std::vector<Uint32> pixels(static_cast<size_t>(w * h));
    SDL_RenderReadPixels(g_renderer, nullptr, SDL_PIXELFORMAT_ARGB8888, pixels.data(), w * 4);
    return pixels;
}

inline Uint32 pixelAt(int x, int y)
{
    Uint32 p = 0;
    SDL_Rect r{x, y, 1, 1};
    SDL_RenderReadPixels(g_renderer, &r, SDL_PIXELFORMAT_ARGB8888, &p, 4);
    return p | 0xFF000000u;
}

inline void saveScreenshot(const std::string& path)
{
    int w = 0, h = 0;
    std::vector<Uint32> pixels = screenshot(w, h);
    SDL_Surface* s = SDL_CreateRGBSurfaceWithFormatFrom(pixels.data(), w, h, 32, w * 4, SDL_PIXELFORMAT_ARGB8888);
    IMG_SavePNG(s, path.c_str());
    SDL_FreeSurface(s);
}

// A texture outside the table, of one colour.
inline SDL_Texture* solidTexture(int w, int h, Uint32 color)
{
    SDL_Surface* s = SDL_CreateRGBSurfaceWithFormat(0, w, h, 32, SDL_PIXELFORMAT_ARGB8888);
    SDL_FillRect(s, nullptr, color);
    SDL_Texture* t = SDL_CreateTextureFromSurface(g_renderer, s);
    SDL_FreeSurface(s);
    return t;
}

// A window in the 800 x 600 mode over a generated folder, with settings.
class WindowTest : public ::testing::Test {
protected:
    static const std::string& folder()
    {
        static std::string dir = makeGfxFolder("vorlane_gfx_tables");
        return dir;
    }

    void SetUp() override
    {
        applicationProperties = new game::Properties();
        in = new InFolder(folder());
        GameConfig::setFullscreen(false);
        GameConfig::setFullscreenResolution(0);
        ASSERT_EQ(InitGraphics(), 0);
        RenderClear();
    }
    void TearDown() override
    {
        CleanupGraphics();
        delete in;
        applicationProperties = nullptr;
    }

    InFolder* in = nullptr;
};

} // namespace gfxtest
