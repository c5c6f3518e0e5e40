// The choice of the render driver: GL that would rasterise on the CPU gives
// way to SDL's software renderer, a driver asked for is kept.

#include "gfxDriver.h"

#include <SDL.h>

#include <gtest/gtest.h>

#include <cstdlib>
#include <string>

namespace {

TEST(RenderDriver, SoftwareRasterisersAreKnownByTheirRendererNames)
{
    // The AMD entry names LLVM although it is a hardware driver, so that word alone must not count
    // as software. A null name is allowed and counts as not software.
    const struct {
        const char* name;
        bool software;
    } cases[] = {{"llvmpipe (LLVM 15.0.6, 256 bits)", true},
                 {"softpipe", true},
                 {"Software Rasterizer", true},
                 {"Mesa DRI swrast", true},
                 {"Mesa Intel(R) UHD Graphics 620 (KBL GT2)", false},
                 {"AMD Radeon RX 6600 (radeonsi, navi23, LLVM 15.0.6, DRM 3.49)", false},
                 {"NVIDIA GeForce GTX 1080/PCIe/SSE2", false},
                 {"", false},
                 {nullptr, false}};
    for (const auto& c : cases)
        EXPECT_EQ(gfx::isSoftwareRasteriser(c.name), c.software) << (c.name ? c.name : "(null)");
}

class RenderDriverChoice : public ::testing::Test {
protected:
    void SetUp() override
    {
        // Hints belong to the process, so one left by an earlier test could pass for a driver
        // asked for.
        SDL_SetHint(SDL_HINT_RENDER_DRIVER, "");
        SDL_SetHint(SDL_HINT_FRAMEBUFFER_ACCELERATION, "");
        ASSERT_EQ(SDL_InitSubSystem(SDL_INIT_VIDEO), 0) << SDL_GetError();
    }
    void TearDown() override
    {
        // The variable would otherwise reach later tests, and one of them expects no switch to
        // software.
        unsetenv("LIBGL_ALWAYS_SOFTWARE");
        SDL_QuitSubSystem(SDL_INIT_VIDEO);
        SDL_SetHint(SDL_HINT_RENDER_DRIVER, "");
        SDL_SetHint(SDL_HINT_FRAMEBUFFER_ACCELERATION, "");
    }
    static std::string hint(const char* name)
    {
        // SDL returns null for a hint that is not set, and a std::string must not be built from
        // null.
        const char* v = SDL_GetHint(name);
        return v ? v : "";
    }
};

TEST_F(RenderDriverChoice, SoftwareGLTurnsToTheSoftwareRendererWithoutAGLFramebuffer)
{
    // Makes Mesa rasterise on the CPU, the condition under which the choice should turn to
    // software.
    setenv("LIBGL_ALWAYS_SOFTWARE", "1", 1);
    gfx::chooseRenderDriver();
    EXPECT_EQ(hint(SDL_HINT_RENDER_DRIVER), "software");
    EXPECT_EQ(hint(SDL_HINT_FRAMEBUFFER_ACCELERATION), "0");
}

TEST_F(RenderDriverChoice, ADriverAskedForIsKept)
{
    setenv("LIBGL_ALWAYS_SOFTWARE", "1", 1);
    // The hint has to be in place before the choice runs. Software GL is requested too, so that
    // keeping opengl is a real decision.
    SDL_SetHint(SDL_HINT_RENDER_DRIVER, "opengl");
    gfx::chooseRenderDriver();
    EXPECT_EQ(hint(SDL_HINT_RENDER_DRIVER), "opengl");
    EXPECT_EQ(hint(SDL_HINT_FRAMEBUFFER_ACCELERATION), "");
}

TEST_F(RenderDriverChoice, AVideoDriverWithoutGLIsLeftAlone)
{
    // The dummy driver of the tests draws in software anyway.
    gfx::chooseRenderDriver();
    EXPECT_EQ(hint(SDL_HINT_RENDER_DRIVER), "");
}

} // namespace
