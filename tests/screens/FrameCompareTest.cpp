// The frames DrawScreen leaves in the window, pixel for pixel: a fixed walk
// through the screens (main menu, a game in play with a face stepping,
// options, hall of fame) must give the same pictures as the reference taken
// when every frame was drawn whole.
#include "ScreensSupport.h"

#include "graphics/board/GBScreenCommand.h"
#include "graphics/board/GraphicSquare.h"
#include "gfxFrame.h"
#include "win32/win32.h"

#include <algorithm>
#include <functional>
#include <cstdint>
#include <cstdlib>
#include <map>
#include <string>
#include <vector>

namespace {

using namespace screenstest;

void noSleep(DWORD) {}

// FNV-1a over the RGB of every pixel.
uint64_t checksum(SDL_Surface* s)
{
    uint64_t h = 1469598103934665603ull;
    for (int y = 0; y < s->h; ++y) {
        const Uint32* row = reinterpret_cast<const Uint32*>(static_cast<const Uint8*>(s->pixels) + y * s->pitch);
        for (int x = 0; x < s->w; ++x) {
            const Uint32 rgb = row[x] & 0xFFFFFF;
            for (int k = 0; k < 3; ++k) {
                h ^= (rgb >> (8 * k)) & 0xFF;
                h *= 1099511628211ull;
            }
        }
    }
    return h;
}

class FrameCompareTest : public ScreenFixture {
protected:
    void prepare() override
    {
        static const char* const names[] = {"ANNA", "LYNX", "OLAF", "MIRA"};
        static const char* const faces[] = {"gfx/local/Local00.flc", "gfx/engines/basic0.flc",
                                            "gfx/local/Local01.flc", "gfx/engines/pattern.flc"};
        for (int i = 0; i < 4; ++i) {
            ot::RefPtr<game::GameEngineInfo> p =
                new game::GameEngineInfo(i % 2 ? 40 : 0, i % 2 ? 1 : 0, names[i], "", faceOf(faces[i]));
            p->setRating(1600 - 100 * i);
            game::GameConfig::addGameEngineInfo(p);
            players.push_back(p);
        }
    }
    void TearDown() override
    {
        players.clear();
        gfx::setFlipSleeper(nullptr);
        ScreenFixture::TearDown();
    }

    // One frame of the program, and what the window then holds.
    uint64_t frame(const std::string& name)
    {
        EXPECT_TRUE(DrawScreen());
        SDL_Surface* shot = context.capture();
        context.save(shot, "frame-" + name + ".png");
        const uint64_t h = checksum(shot);
        SDL_FreeSurface(shot);
        damage[name] = gfx::lastDamage();
        return h;
    }

    void place(int row, int column, int type)
    {
        ot::RefPtr<graphics::GraphicBoard> board = graphics::GraphicBoard::getInstance();
        board->addCommand(ot::RefPtr<game::Command>(
            new graphics::GBScreenCommand(board, graphics::GB_SET_SQUARE_TYPE, row * 19 + column, type)));
    }

    // Main menu, a game with stones, options, hall of fame: each drawn whole
    // on the given context.
    std::vector<SDL_Surface*> walk(guitest::GuiGfx& gfxContext)
    {
        std::srand(7);
        applicationState = APP_STATE_RUNNING;
        showStartLayout();
        std::vector<SDL_Surface*> shots;
        shots.push_back(gfxContext.drawFrame());
        useGame(players[0], players[1], 'X');
        auto panel = graphics::GraphicExtensionMenu::getInstance();
        panel->updateOnEngineChange(players[0], 'X');
        panel->updateOnEngineChange(players[1], 'O');
        place(9, 9, 14);
        place(9, 10, 15);
        graphics::GraphicBoard::executeCommandsOfAllBoards();
        shots.push_back(gfxContext.drawFrame());
        menu->onClick(5);
        shots.push_back(gfxContext.drawFrame());
        menu->onClick(8);
        shots.push_back(gfxContext.drawFrame());
        return shots;
    }

    // The parts of the board a frame redrew.
    std::vector<SDL_Rect> onBoard(const std::string& name)
    {
        const SDL_Rect board{129, 55, 438, 438};
        std::vector<SDL_Rect> parts;
        for (const SDL_Rect& r : damage[name]) {
            SDL_Rect part;
            if (SDL_IntersectRect(&r, &board, &part))
                parts.push_back(part);
        }
        return parts;
    }

    std::vector<ot::RefPtr<game::GameEngineInfo>> players;
    std::map<std::string, std::vector<SDL_Rect>> damage;
};

TEST_F(FrameCompareTest, TheScreensLookAsWhenEveryFrameWasDrawnWhole)
{
    std::srand(7);
    gfx::setFlipSleeper(noSleep);
    applicationState = APP_STATE_RUNNING;
    showStartLayout();
    std::vector<std::pair<std::string, uint64_t>> seen;
    seen.emplace_back("menu", frame("menu"));
    seen.emplace_back("menu-again", frame("menu-again"));

    useGame(players[0], players[1], 'X');
    auto panel = graphics::GraphicExtensionMenu::getInstance();
    panel->updateOnEngineChange(players[0], 'X');
    panel->updateOnEngineChange(players[1], 'O');
    panel->updateOnPlayerToMove('X');
    place(9, 9, 14);
    place(9, 10, 15);
    place(10, 10, 14);
    graphics::GraphicBoard::executeCommandsOfAllBoards();
    for (int i = 0; i < 4; ++i)
        seen.emplace_back("game-" + std::to_string(i), frame("game-" + std::to_string(i)));
    place(8, 8, 15);
    graphics::GraphicBoard::executeCommandsOfAllBoards();
    seen.emplace_back("game-move", frame("game-move"));

    menu->onClick(5);
    seen.emplace_back("options", frame("options"));
    seen.emplace_back("options-again", frame("options-again"));
    menu->onClick(8);
    seen.emplace_back("hall-of-fame", frame("hall-of-fame"));
    seen.emplace_back("hall-of-fame-again", frame("hall-of-fame-again"));

    // Taken from the program when it cleared and drew every frame in full
    // (every screen of the table built, the chat's panel among them).
    const std::vector<std::pair<std::string, uint64_t>> reference = {
        {"menu", 0x5d3d10d2c5d2585eull},
        {"menu-again", 0x5d3d10d2c5d2585eull},
        {"game-0", 0xc811aa69a32c8182ull},
        {"game-1", 0x4eb5f30fd1dfa222ull},
        {"game-2", 0x6ddc75670c58e719ull},
        {"game-3", 0xf102f519690270edull},
        {"game-move", 0x0ee57baf801dba04ull},
        {"options", 0x0fe020310d13cfd2ull},
        {"options-again", 0x0fe020310d13cfd2ull},
        {"hall-of-fame", 0x008899d1a4ad1ba1ull},
        {"hall-of-fame-again", 0x80a6f2d3d3abaaaaull},
    };
    ASSERT_EQ(seen.size(), reference.size());
    for (size_t i = 0; i < seen.size(); ++i)
        EXPECT_EQ(seen[i].second, reference[i].second)
            << seen[i].first << " differs (now 0x" << std::hex << seen[i].second << "); see frame-" << seen[i].first
            << ".png";

    // What was redrawn: nothing when nothing changed, the faces but not the
    // board when only they stepped, one square for a new stone.
    EXPECT_TRUE(damage["menu-again"].empty());
    for (const char* stepped : {"game-1", "game-2", "game-3"}) {
        EXPECT_FALSE(damage[stepped].empty()) << stepped;
        EXPECT_TRUE(onBoard(stepped).empty()) << stepped;
    }
    const std::vector<SDL_Rect> stone = onBoard("game-move");
    ASSERT_EQ(stone.size(), 1u);
    EXPECT_LE(stone[0].w, 23);
    EXPECT_LE(stone[0].h, 23);
}

namespace {
// Moves the fake clock; the first sleep of a frame also lets a stone arrive.
std::function<void()> duringFirstSleep;
void sleepAndLetArrive(DWORD ms)
{
    win32::advanceFakeTime(ms);
    if (duringFirstSleep) {
        auto arrive = duringFirstSleep;
        duringFirstSleep = nullptr;
        arrive();
    }
}
} // namespace

// A stone that arrives while a frame waits for its turn is in the picture
// that frame presents, not in the one after.
TEST_F(FrameCompareTest, AStoneThatArrivesWhileTheFrameWaitsShowsInThatFrame)
{
    applicationState = APP_STATE_RUNNING;
    showStartLayout();
    useGame(players[0], players[1], 'X');
    win32::setFakeTime(100000);
    gfx::setFlipSleeper(sleepAndLetArrive);
    g_next_flip_time = 0;
    ASSERT_TRUE(DrawScreen());
    duringFirstSleep = [&] { place(9, 9, 14); };
    EXPECT_EQ(frameTick(), 1);
    duringFirstSleep = nullptr;
    win32::resetTime();
    const SDL_Rect square{130 + 23 * 9, 56 + 23 * 9, 22, 22};
    bool drawn = false;
    for (const SDL_Rect& r : gfx::lastDamage())
        drawn = drawn || SDL_HasIntersection(&r, &square);
    EXPECT_TRUE(drawn);
    EXPECT_EQ(graphics::GraphicBoard::getInstance()->getSquare(9 * 19 + 9)->getType(), 14);
}

// Run under a window system with GL (the tests' Xvfb): the GL renderer,
// here Mesa's, blends with its own rounding but draws the same screens.
TEST_F(FrameCompareTest, TheGLRendererDrawsTheScreensAlikeWithinRounding)
{
    const char* video = SDL_GetCurrentVideoDriver();
    if (!video || std::string(video) != "x11")
        GTEST_SKIP() << "needs a window system with GL";
    const std::vector<SDL_Surface*> soft = walk(context);
    TearDown();
    std::vector<SDL_Surface*> gl;
    {
        guitest::GuiGfx glContext("opengl");
        if (!glContext.ready() || glContext.rendererName.rfind("opengl", 0) != 0) {
            SetUp();
            for (SDL_Surface* s : soft)
                SDL_FreeSurface(s);
            GTEST_SKIP() << "no GL renderer";
        }
        SetUp();
        gl = walk(glContext);
        TearDown();
    }
    SetUp();
    const char* const names[] = {"menu", "game", "options", "hall-of-fame"};
    ASSERT_EQ(soft.size(), gl.size());
    for (size_t i = 0; i < soft.size(); ++i) {
        context.save(gl[i], std::string("gl-") + names[i] + ".png");
        int off = 0, worst = 0;
        for (int y = 0; y < 600; ++y)
            for (int x = 0; x < 800; ++x) {
                const Uint32 a = guitest::GuiGfx::pixel(soft[i], x, y), b = guitest::GuiGfx::pixel(gl[i], x, y);
                int d = 0;
                for (int k = 0; k < 24; k += 8)
                    d = std::max(d, std::abs(static_cast<int>((a >> k) & 255) - static_cast<int>((b >> k) & 255)));
                worst = std::max(worst, d);
                off += d > 2 ? 1 : 0;
            }
        // Blends round up to two levels apart (Mesa's llvmpipe); a missing
        // or moved picture shows as many pixels far off.
        EXPECT_LE(off, 50) << names[i] << ", see gl-" << names[i] << ".png";
        EXPECT_LE(worst, 8) << names[i];
        SDL_FreeSurface(soft[i]);
        SDL_FreeSurface(gl[i]);
    }
}

// A renderer that does not keep its back buffer between presents (GL) gets
// every changed frame drawn whole; the software one gets only the change.
TEST_F(FrameCompareTest, TheGLRendererRedrawsAChangedFrameWhole)
{
    const char* video = SDL_GetCurrentVideoDriver();
    if (!video || std::string(video) != "x11")
        GTEST_SKIP() << "needs a window system with GL";
    auto newStone = [&] {
        gfx::setFlipSleeper(noSleep);
        applicationState = APP_STATE_RUNNING;
        showStartLayout();
        useGame(players[0], players[1], 'X');
        graphics::GraphicBoard::executeCommandsOfAllBoards();
        EXPECT_TRUE(DrawScreen());
        EXPECT_TRUE(DrawScreen());
        place(9, 9, 14);
        graphics::GraphicBoard::executeCommandsOfAllBoards();
        EXPECT_TRUE(DrawScreen());
        return gfx::lastDamage();
    };
    auto whole = [](const std::vector<SDL_Rect>& damage) {
        return damage.size() == 1 && damage[0].w == 800 && damage[0].h == 600;
    };
    const std::vector<SDL_Rect> soft = newStone();
    EXPECT_FALSE(soft.empty());
    EXPECT_FALSE(whole(soft));
    TearDown();
    {
        guitest::GuiGfx glContext("opengl");
        SetUp();
        if (!glContext.ready() || glContext.rendererName.rfind("opengl", 0) != 0)
            GTEST_SKIP() << "no GL renderer";
        EXPECT_TRUE(whole(newStone()));
        TearDown();
    }
    SetUp();
}

} // namespace
