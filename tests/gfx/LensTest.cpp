#include "GfxTestSupport.h"
#include "LogCapture.h"

#include <gtest/gtest.h>

#include <memory>
#include <vector>

#include "graphics/effects/Lens.h"
#include "vorlane.h"

using namespace gfxtest;
using graphics::effects::Lens;

namespace {

const int N = Lens::LENS_SIZE;

// A picture where every pixel differs from its neighbours.
SDL_Texture* patternTexture()
{
    SDL_Surface* s = SDL_CreateRGBSurfaceWithFormat(0, 800, 600, 32, SDL_PIXELFORMAT_ARGB8888);
    for (int y = 0; y < 600; ++y)
        for (int x = 0; x < 800; ++x)
            static_cast<Uint32*>(s->pixels)[y * s->pitch / 4 + x] =
                0xFF000000u | (static_cast<Uint32>(x & 0xFF) << 16) | (static_cast<Uint32>(y & 0xFF) << 8) |
                static_cast<Uint32>(((x >> 8) << 4) | (y >> 8));
    SDL_Texture* t = SDL_CreateTextureFromSurface(g_renderer, s);
    SDL_FreeSurface(s);
    return t;
}

class LensFixture : public WindowTest {
protected:
    void SetUp() override
    {
        WindowTest::SetUp();
        pattern = patternTexture();
        RECT all{0, 0, 800, 600};
        BltObject(0, 0, &all, pattern);
        int w, h;
        before = screenshot(w, h);
        lens.reset(new Lens());
    }
    void TearDown() override
    {
        lens.reset();
        SDL_DestroyTexture(pattern);
        WindowTest::TearDown();
    }

    // What the lens at (x, y) shows at its pixel (i, j), from the frame
    // before it was drawn.
    Uint32 expected(int x, int y, int i, int j) const
    {
        int k = i * N + j + lens->getLensOffset(i, j);
        return before[static_cast<size_t>((y + k / N) * 800 + x + k % N)];
    }

    // The frame after the enabled lens is drawn with its square's top-left
    // corner at (x, y).
    std::vector<Uint32> drawLensAt(int x, int y)
    {
        lastMouseX = x + N / 2;
        lastMouseY = y + N / 2;
        lens->setEnabled(1);
        drawEffects(g_renderer);
        int w, h;
        return screenshot(w, h);
    }

    SDL_Texture* pattern = nullptr;
    std::vector<Uint32> before;
    std::unique_ptr<Lens> lens;
};

} // namespace

TEST_F(LensFixture, TableIsZeroOutsideAndAntisymmetricInside)
{
    EXPECT_EQ(lens->getLensOffset(75, 75), 0);
    for (int r : {0, N - 1})
        for (int c : {0, N - 1})
            EXPECT_EQ(lens->getLensOffset(r, c), 0);
    int nonZero = 0;
    for (int y = 0; y < 75; ++y)
        for (int x = 0; x < 75; ++x) {
            ASSERT_EQ(lens->getLensOffset(75 + y, 75 + x), -lens->getLensOffset(75 - y, 75 - x)) << y << "," << x;
            nonZero += lens->getLensOffset(75 + y, 75 + x) != 0;
        }
    EXPECT_GT(nonZero, 1000);
}

TEST_F(LensFixture, MagnifiesThePictureUnderTheMouse)
{
    // The lens is centred on the pointer.
    std::vector<Uint32> after = drawLensAt(300, 200);
    int changed = 0;
    for (int i = 0; i < N; ++i)
        for (int j = 0; j < N; ++j) {
            Uint32 got = after[static_cast<size_t>((200 + i) * 800 + 300 + j)];
            ASSERT_EQ(got, expected(300, 200, i, j)) << i << "," << j;
            changed += got != before[static_cast<size_t>((200 + i) * 800 + 300 + j)];
        }
    EXPECT_GT(changed, 10000) << "the inside of the circle is enlarged";
    EXPECT_EQ(after[static_cast<size_t>(275 * 800 + 375)], before[static_cast<size_t>(275 * 800 + 375)]);
    // Outside the lens nothing moved.
    EXPECT_EQ(after[static_cast<size_t>(199 * 800 + 300)], before[static_cast<size_t>(199 * 800 + 300)]);
    EXPECT_EQ(after[static_cast<size_t>(200 * 800 + 450)], before[static_cast<size_t>(200 * 800 + 450)]);
    saveScreenshot(::testing::TempDir() + "vorlane_lens.png");
}

TEST_F(LensFixture, ShowsThePixelsWorkedOutByHand)
{
    // Radius 75, depth 40: a lens pixel (dx, dy) from the centre shows the
    // pixel moved by trunc(dx * s - dx), trunc(dy * s - dy) with
    // s = 40 / sqrt(1600 - (dx^2 + dy^2 - 5625)).
    //   (10, 0):  s = 40 / sqrt(7125) = 0.4739, shift (-5, 0)
    //   (30, 40): s = 40 / sqrt(4725) = 0.5819, shift (-12, -16), mirrored in each quadrant
    //   (60, 30): s = 40 / sqrt(2725) = 0.7663, shift (-14, -7)
    //   (74, 0):  s = 40 / sqrt(1749) = 0.9565, shift (-3, 0)
    //   (53, 53): outside the circle, unchanged; the centre too.
    struct Case {
        int row, column;         // lens pixel
        int fromRow, fromColumn; // the pixel it shows
    };
    const Case cases[] = {
        {75, 85, 75, 80},    {115, 105, 99, 93}, {35, 45, 51, 57},     {115, 45, 99, 57}, {35, 105, 51, 93},
        {105, 135, 98, 121}, {75, 149, 75, 146}, {128, 128, 128, 128}, {75, 75, 75, 75},
    };
    std::vector<Uint32> after = drawLensAt(300, 200);
    for (const Case& c : cases)
        EXPECT_EQ(after[static_cast<size_t>((200 + c.row) * 800 + 300 + c.column)],
                  before[static_cast<size_t>((200 + c.fromRow) * 800 + 300 + c.fromColumn)])
            << c.row << "," << c.column;
}

TEST_F(LensFixture, IsCutAtTheLowerRightCorner)
{
    std::vector<Uint32> after = drawLensAt(700, 520);
    // The last row and column stay as cleared; near the lens centre, where the
    // picture comes from inside the window, it is magnified.
    EXPECT_EQ(after[static_cast<size_t>(599 * 800 + 750)] | 0xFF000000u, 0xFF000000u);
    EXPECT_EQ(after[static_cast<size_t>(560 * 800 + 799)] | 0xFF000000u, 0xFF000000u);
    for (int i = 40; i < 70; ++i)
        for (int j = 40; j < 70; ++j)
            EXPECT_EQ(after[static_cast<size_t>((520 + i) * 800 + 700 + j)], expected(700, 520, i, j)) << i << "," << j;
}

TEST_F(LensFixture, IsCutAtTheUpperLeftCornerWithoutShiftingThePicture)
{
    // The square starts at (-40, -30): the part inside the window still shows
    // each pixel from the place the table gives it.
    std::vector<Uint32> after = drawLensAt(-40, -30);
    for (int i = 60; i < 90; ++i)
        for (int j = 60; j < 90; ++j)
            ASSERT_EQ(after[static_cast<size_t>((i - 30) * 800 + j - 40)], expected(-40, -30, i, j)) << i << "," << j;
    EXPECT_EQ(after[static_cast<size_t>(130 * 800 + 120)], before[static_cast<size_t>(130 * 800 + 120)]);
}

TEST_F(LensFixture, DisabledLensDrawsNothingAndKeepsItsSprite)
{
    lastMouseX = 300;
    lastMouseY = 200;
    lens->setEnabled(1);
    lens->setEnabled(0);
    drawEffects(g_renderer);
    int w, h;
    EXPECT_EQ(screenshot(w, h), before);
    EXPECT_NE(lens->getSprite(), nullptr);
}

TEST_F(LensFixture, WorksAgainstTheRendererOfANewWindow)
{
    CleanupGraphics();
    EXPECT_EQ(lens->getSprite(), nullptr) << "released with the window";
    ASSERT_EQ(InitGraphics(), 0);
    ASSERT_NE(lens->getSprite(), nullptr);
    SDL_DestroyTexture(pattern);
    pattern = patternTexture();
    RenderClear();
    RECT all{0, 0, 800, 600};
    BltObject(0, 0, &all, pattern);
    int w, h;
    before = screenshot(w, h);
    lastMouseX = 100 + N / 2;
    lastMouseY = 100 + N / 2;
    lens->setEnabled(1);
    drawEffects(g_renderer);
    std::vector<Uint32> after = screenshot(w, h);
    EXPECT_EQ(after[static_cast<size_t>((100 + 60) * 800 + 100 + 60)], expected(100, 100, 60, 60));
    EXPECT_NE(after, before);
}

// A pointer resting beyond an edge of the picture (in the black bands of a
// scaled window) fails the rectangle check on every frame: it is logged once
// until the lens is drawn inside again.
TEST_F(LensFixture, AFailingEdgeIsLoggedOnceUntilTheLensIsInsideAgain)
{
    LogCapture log(ROOT_LOGGER_ID);
    auto lensLines = [&] {
        int n = 0;
        for (const std::string& line : log.lines())
            n += line.find("Lens::") != std::string::npos;
        return n;
    };
    struct Edge {
        const char* name;
        int x, y;
    };
    const Edge edges[] = {{"bottom", 400, 750}, {"right", 950, 300}, {"top", 400, -150}, {"left", -150, 300}};
    int expectedLines = 0;
    for (const Edge& e : edges) {
        for (int frame = 0; frame < 200; ++frame) // 10 s of frames
            drawLensAt(e.x - N / 2, e.y - N / 2);
        const int edgeLines = lensLines() - expectedLines;
        EXPECT_GE(edgeLines, 1) << e.name;
        EXPECT_LE(edgeLines, 2) << e.name; // at most the check of each of the lens's two steps
        expectedLines += edgeLines;
        drawLensAt(300, 200);
        EXPECT_EQ(lensLines(), expectedLines) << e.name;
    }
}
