// Costs of the FLIC decoder, the blits and a whole frame of the play screen:
// the board with an animated stone on every square, two faces, the side
// panels, deferred text and the cursor.
//
// Run from anywhere; it works in the game folder. SDL_VIDEODRIVER=dummy gives
// the software renderer; under X the default renderer is used.

#include <benchmark/benchmark.h>

#include <unistd.h>

#include <cstdio>
#include <memory>
#include <string>
#include <vector>

#include "flic/FliDecoder.h"
#include "game/GameConfig.h"
#include "gfx.h"
#include "graphics/anim/FlicAnimation.h"
#include "graphics/anim/FlicFileCache.h"
#include "graphics/faces/FlicAnimationInfo.h"
#include "vorlaneState.h"

using game::GameConfig;
using graphics::FlicAnimation;
using graphics::FlicAnimationInfo;
using ot::RefPtr;

namespace {

struct Window {
    Window()
    {
        if (chdir(VORLANE_GAME_DIR) != 0)
            std::perror(VORLANE_GAME_DIR);
        GameConfig::setFullscreen(false);
        installGraphicsHooks();
        ok = InitGraphics() == 0;
    }
    ~Window() { CleanupGraphics(); }
    bool ok = false;
};

Window& window()
{
    static Window w;
    return w;
}

void decodeFile(benchmark::State& state, const char* file)
{
    window();
    graphics::FlicFileCache::Data data = graphics::FlicFileCache::get(file);
    if (!data) {
        state.SkipWithError("file missing");
        return;
    }
    SDL_RWops* rw = SDL_RWFromConstMem(data->data(), static_cast<int>(data->size()));
    FliDecoder* d = nullptr;
    if (FLI_Open(rw, &d) != FLI_OK) {
        state.SkipWithError("not decodable");
        SDL_RWclose(rw);
        return;
    }
    for (auto _ : state)
        benchmark::DoNotOptimize(FLI_DecodeNextFrame(d));
    state.counters["pixels"] = d->width * d->height;
    FLI_Close(d);
    SDL_RWclose(rw);
}

void BM_DecodeIntroFrame(benchmark::State& state) { decodeFile(state, "gfx/others/intro.flc"); }
void BM_DecodeSquareFrame(benchmark::State& state) { decodeFile(state, "gfx/board/22xwin01.flc"); }
void BM_DecodeFaceFrame(benchmark::State& state) { decodeFile(state, "gfx/local/Local01.flc"); }

void BM_BlitBoard(benchmark::State& state)
{
    if (!window().ok) {
        state.SkipWithError("no window");
        return;
    }
    for (auto _ : state) {
        RECT board{0, 0, 438, 438};
        benchmark::DoNotOptimize(BltObject(129, 55, &board, 10));
        // Copies are queued until flushed; do the drawing inside the loop.
        SDL_RenderFlush(g_renderer);
    }
}

void BM_BlitSquare(benchmark::State& state)
{
    if (!window().ok) {
        state.SkipWithError("no window");
        return;
    }
    for (auto _ : state) {
        RECT square{0, 88, 22, 110};
        benchmark::DoNotOptimize(BltObject(130, 56, &square, 0));
        SDL_RenderFlush(g_renderer);
    }
}

// The play screen: 361 animated stones (stepped every second frame, as the
// board does), two faces, panels, 40 deferred glyphs and the cursor.
struct PlayScreen {
    PlayScreen()
    {
        const char* stones[] = {"gfx/board/22xwin01.flc", "gfx/board/22owin01.flc", "gfx/board/22xb.flc", "gfx/board/22ob.flc"};
        for (int i = 0; i < 361; ++i) {
            RefPtr<FlicAnimationInfo> info(new FlicAnimationInfo(stones[i % 4], graphics::CYCLIC, 22, 22));
            squares.push_back(RefPtr<FlicAnimation>(new FlicAnimation(info, 130 + 23 * (i % 19), 56 + 23 * (i / 19))));
        }
        for (int side = 0; side < 2; ++side) {
            RefPtr<FlicAnimationInfo> info(new FlicAnimationInfo("gfx/local/Local01.flc", graphics::CYCLIC, 154, 157));
            faces.push_back(RefPtr<FlicAnimation>(new FlicAnimation(info, 613, 120 + side * 250)));
        }
        RefPtr<FlicAnimationInfo> cursorInfo(
            new FlicAnimationInfo("gfx/cursors/Cur1ax.flc", graphics::CYCLIC, 24, 24, 50, 1, 0x404040, 50));
        cursor = new FlicAnimation(cursorInfo, 300, 300);
    }

    void frame()
    {
        RenderClear();
        RECT menu{0, 0, 112, 466};
        BltObject(2, 41, &menu, 2);
        RECT status{0, 0, 216, 466};
        BltObject(582, 41, &status, 23);
        RECT board{0, 0, 438, 438};
        BltObject(129, 55, &board, 10);
        RECT strip{0, 0, 796, 38};
        BltObject(2, 0, &strip, 33);
        RECT chat{0, 0, 796, 90};
        BltObject(2, 510, &chat, 31);
        for (auto& s : squares) {
            if (tick % 2 == 0)
                s->updateFrame();
            s->draw();
        }
        for (auto& f : faces) {
            f->updateFrame();
            f->draw();
        }
        for (int i = 0; i < 40; ++i) {
            RECT glyph{(i % 10) * 6, 0, (i % 10) * 6 + 6, 8};
            SignBltObject(20 + i * 7, 10, &glyph, 4);
        }
        drawSignedBltObjects();
        cursor->updateFrame();
        cursor->draw();
        ++tick;
    }

    std::vector<RefPtr<FlicAnimation>> squares;
    std::vector<RefPtr<FlicAnimation>> faces;
    RefPtr<FlicAnimation> cursor;
    int tick = 0;
};

void BM_PlayScreenFrame(benchmark::State& state)
{
    if (!window().ok) {
        state.SkipWithError("no window");
        return;
    }
    PlayScreen screen;
    for (auto _ : state) {
        screen.frame();
        SDL_RenderPresent(g_renderer);
    }
    SDL_RendererInfo info;
    SDL_GetRendererInfo(g_renderer, &info);
    state.SetLabel(info.name);
}

// The same frame, paced by Flip at the default 50 ms: CPU time over real time
// is the program's CPU use at 20 frames per second.
void BM_PlayScreenPacedAt20fps(benchmark::State& state)
{
    if (!window().ok) {
        state.SkipWithError("no window");
        return;
    }
    PlayScreen screen;
    g_next_flip_time = 0;
    for (auto _ : state) {
        screen.frame();
        Flip();
    }
    SDL_RendererInfo info;
    SDL_GetRendererInfo(g_renderer, &info);
    state.SetLabel(info.name);
}

} // namespace

BENCHMARK(BM_DecodeIntroFrame);
BENCHMARK(BM_DecodeSquareFrame);
BENCHMARK(BM_DecodeFaceFrame);
BENCHMARK(BM_BlitBoard);
BENCHMARK(BM_BlitSquare);
BENCHMARK(BM_PlayScreenFrame)->Unit(benchmark::kMillisecond)->MeasureProcessCPUTime()->MinTime(2.0);
BENCHMARK(BM_PlayScreenPacedAt20fps)->Unit(benchmark::kMillisecond)->MeasureProcessCPUTime()->Iterations(60);

BENCHMARK_MAIN();
