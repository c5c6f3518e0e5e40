/*
 * Drives the graphics layer through a real SDL renderer and judges it by read-back pixels,
 * captured log lines and global state. Tests on the Gfx fixture start with an open 800 x 600
 * window over generated pictures of one flat colour per table row, so a single pixel tells which
 * picture landed where. The remaining tests either open and clean up a window themselves, over a
 * faulty folder or the game's own one, or need no window at all. Pacing tests swap the clock and
 * the sleeper for fakes, which makes the expected times exact. The window, the texture table, the
 * settings and the hooks are process-wide, so a test that replaces one of them has to put it back
 * before the next test runs.
 */
#include "GfxTestSupport.h"
#include "LogCapture.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <vector>

#include "flic/FliDecoder.h"
#include "graphics/anim/FlicAnimation.h"
#include "graphics/faces/FlicAnimationInfo.h"

#include "gfx.h"
#include "graphics/toolkit/GraphicCursor.h"
#include "graphics/toolkit/GraphicObject.h"
#include "graphics/toolkit/SystemCursor.h"
#include "vorlane.h"

using namespace gfxtest;

namespace {

// Full alpha in each of these, because pixelAt forces the alpha byte to 0xFF before it returns a
// pixel.
const Uint32 BLACK = 0xFF000000u;
const Uint32 RED = 0xFFFF0000u;
const Uint32 GREEN = 0xFF00FF00u;
const Uint32 BLUE = 0xFF0000FFu;

// Brings the tests a short suite name; WindowTest opens and clears a new window for each test, so
// a pixel nobody painted reads as BLACK.
class Gfx : public WindowTest {};

} // namespace

// Goes through getTextureInfo and not the bare table, since some rows get their texture only when
// that call first asks for it.
TEST_F(Gfx, TablePicturesLoadWithTheirSizesAndKeys)
{
    for (int i = 0; i < TEXTURE_COUNT; ++i) {
        SCOPED_TRACE(i);
        TextureInfo* row = getTextureInfo(i);
        ASSERT_NE(row->texture, nullptr);
        int w = 0, h = 0;
        SDL_QueryTexture(row->texture, nullptr, nullptr, &w, &h);
        EXPECT_EQ(w, row->width);
        EXPECT_EQ(h, row->height);
    }
    EXPECT_TRUE(g_b_sdlvideo_init);
    EXPECT_TRUE(g_b_graphics_ready);

    // Row 12 is keyed: its left half (0x404040) lets the background through.
    SDL_Texture* back = solidTexture(200, 200, BLUE);
    // A rectangle is made anew for each blit, because BltObject writes the clipped limits back
    // into the one it is given.
    RECT all{0, 0, 200, 200};
    ASSERT_EQ(BltObject(0, 0, &all, back), 0);
    RECT cursor{0, 0, 184, 138};
    ASSERT_EQ(BltObject(0, 0, &cursor, 12), 0);
    EXPECT_EQ(pixelAt(10, 10), BLUE);
    // x 150 lies in the right half, which holds the row's own colour; x 10 above lies in the keyed
    // half.
    EXPECT_EQ(pixelAt(150, 10), rowColor(12));
    SDL_DestroyTexture(back);

    // An index outside the table still gives a row that can be dereferenced, with no texture and
    // zero width, and the mistake shows up only in the log.
    LogCapture log;
    EXPECT_EQ(getTextureInfo(36)->texture, nullptr);
    EXPECT_EQ(getTextureInfo(-1)->width, 0);
    EXPECT_TRUE(log.contains("out of the table"));
}

// The clip limit is 799 x 599, one less than the window. With right and bottom exclusive, an 800 x
// 600 picture paints columns 0 to 798 and rows 0 to 598, and the last column and row keep the
// black of the clear.
TEST_F(Gfx, BlitsNeverReachTheLastColumnAndRow)
{
    SDL_Texture* red = solidTexture(800, 600, RED);
    RECT rect{0, 0, 800, 600};
    ASSERT_EQ(BltObject(0, 0, &rect, red), 0);
    // The caller's rectangle is changed in place, from 800 to 799; code that uses a rectangle for
    // a second blit gets the clipped one.
    EXPECT_EQ(rect.right, 799);
    EXPECT_EQ(rect.bottom, 599);
    EXPECT_EQ(pixelAt(0, 0), RED);
    EXPECT_EQ(pixelAt(798, 598), RED);
    EXPECT_EQ(pixelAt(799, 300), BLACK);
    EXPECT_EQ(pixelAt(400, 599), BLACK);
    SDL_DestroyTexture(red);
}

// Checks the clipping on its own, without drawing. A cut on the left or top moves the source edge
// inward by the hidden amount and puts the target at 0; a cut on the right shortens the width
// only.
TEST_F(Gfx, RectangleCheck)
{
    struct Case {
        const char* what;
        int x, y;
        RECT in;
        HRESULT result;
        // The source rectangle after clipping, in texture coordinates, while dst is in screen
        // coordinates. For a failing case both stay empty and are not compared.
        RECT out;
        SDL_Rect dst;
        const char* message;
    };
    // At x -10 a 50 wide source starts at 10 and leaves 40 columns for screen x 0. At x 780 there
    // are 799 - 780 = 19 columns left. At x 900 the same sum gives -101, so the right limit falls
    // below the left one; at x -100 the right edge would land at -50, which has a message of its
    // own.
    const Case cases[] = {
        {"inside", 10, 20, {5, 6, 25, 36}, 0, {5, 6, 25, 36}, {10, 20, 20, 30}, nullptr},
        {"cut on the left", -10, 5, {0, 0, 50, 20}, 0, {10, 0, 50, 20}, {0, 5, 40, 20}, nullptr},
        {"cut at the top", 5, -3, {0, 0, 50, 20}, 0, {0, 3, 50, 20}, {5, 0, 50, 17}, nullptr},
        {"cut on the right", 780, 0, {0, 0, 50, 20}, 0, {0, 0, 19, 20}, {780, 0, 19, 20}, nullptr},
        {"wholly right of the screen", 900, 0, {0, 0, 50, 20}, E_FAIL, {}, {}, "Error in test, right limit<left limit."},
        {"wholly below the screen", 0, 700, {0, 0, 50, 20}, E_FAIL, {}, {}, "Error in test, bottom limit<top limit."},
        {"wholly left of the screen", -100, 0, {0, 0, 50, 20}, E_FAIL, {}, {}, "Error in test, right limit<0 - outside of the screen."},
        {"wholly above the screen", 0, -100, {0, 0, 50, 20}, E_FAIL, {}, {}, "Error in test, bottom limit<0 - outside of the screen."},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        LogCapture log;
        RECT rect = c.in;
        SDL_Rect src{}, dst{};
        EXPECT_EQ(checkBltRects("test", c.x, c.y, &rect, &src, &dst), c.result);
        if (c.result == 0) {
            EXPECT_EQ(rect.left, c.out.left);
            EXPECT_EQ(rect.top, c.out.top);
            EXPECT_EQ(rect.right, c.out.right);
            EXPECT_EQ(rect.bottom, c.out.bottom);
            EXPECT_EQ(dst.x, c.dst.x);
            EXPECT_EQ(dst.y, c.dst.y);
            EXPECT_EQ(dst.w, c.dst.w);
            EXPECT_EQ(dst.h, c.dst.h);
            // The SDL source must agree with the rectangle as clipped, not as passed in, or the
            // picture would be shifted or stretched.
            EXPECT_EQ(src.x, rect.left);
            EXPECT_EQ(src.w, rect.right - rect.left);
        } else {
            EXPECT_TRUE(log.contains(c.message));
        }
    }
}

TEST_F(Gfx, BlitFailures)
{
    LogCapture log;
    // A row of the start layout whose texture is not there fails without a
    // word.
    SDL_Texture* saved = textureInfoTable[2].texture;
    // Only the pointer is taken out of the row. It goes back further down, so that the texture is
    // in the table again when TearDown cleans up.
    textureInfoTable[2].texture = nullptr;
    RECT rect{0, 0, 10, 10};
    EXPECT_EQ(BltObject(0, 0, &rect, 2), E_FAIL);
    // Has to stand before the calls below: they do log, and the same capture collects their lines.
    EXPECT_TRUE(log.lines().empty());
    textureInfoTable[2].texture = saved;

    // Unlike the missing texture, a null rectangle is reported in the log as well as by the
    // result.
    EXPECT_EQ(BltObject(0, 0, nullptr, 3), E_FAIL);
    EXPECT_TRUE(log.contains("null prc"));

    // A source rectangle outside the texture.
    RECT outside{100, 0, 130, 10};
    EXPECT_EQ(BltObject(0, 0, &outside, 4), E_FAIL);
    EXPECT_TRUE(log.contains("srcRect is out of range X"));
    EXPECT_TRUE(log.contains("Texture: NUMBERS_6X8, textureIndex: 4"));

    // The deferred call returns no result here, so the empty queue is the proof that a null
    // rectangle is refused at once and not kept until drawing.
    SignBltObject(0, 0, nullptr, 3);
    EXPECT_TRUE(signedBltObjectToDrawVector.empty());
}

TEST_F(Gfx, DeferredBlitsLieOnTopInTheirOrder)
{
    SDL_Texture* red = solidTexture(100, 100, RED);
    // Rows 0 and 1 are two plain colours; queue them overlapping, then draw
    // directly over the same place: the queue still ends on top.
    RECT r0{0, 0, 60, 60};
    RECT r1{0, 0, 60, 60};
    // Only queues a record. Row 0 will cover 10 to 69 and row 1 will cover 40 to 99 in both
    // directions, so they share the square from 40 to 69.
    SignBltObject(10, 10, &r0, 0);
    SignBltObject(40, 40, &r1, 1);
    EXPECT_EQ(signedBltObjectToDrawVector.size(), 2u);
    RECT direct{0, 0, 100, 100};
    ASSERT_EQ(BltObject(0, 0, &direct, red), 0);
    // The queue has drawn nothing yet, so the direct blit is still what shows.
    EXPECT_EQ(pixelAt(50, 50), RED);
    drawSignedBltObjects();
    EXPECT_TRUE(signedBltObjectToDrawVector.empty());
    // (20, 20) belongs to row 0 alone and (90, 90) to row 1 alone. (50, 50) lies in both and shows
    // row 1, the later record. (95, 5) lies in neither and keeps the red underneath.
    EXPECT_EQ(pixelAt(20, 20), rowColor(0));
    EXPECT_EQ(pixelAt(50, 50), rowColor(1));
    EXPECT_EQ(pixelAt(90, 90), rowColor(1));
    EXPECT_EQ(pixelAt(95, 5), RED);
    SDL_DestroyTexture(red);

    // A record whose rectangle is off the screen is dropped at drawing.
    RECT off{0, 0, 10, 10};
    // The off-screen record must leave the queue too; if it stayed, it would be tried again at
    // each later drawing.
    SignBltObject(2000, 0, &off, 0);
    drawSignedBltObjects();
    EXPECT_TRUE(signedBltObjectToDrawVector.empty());
}

TEST_F(Gfx, BlitRecorderTakesTheBlits)
{
    std::vector<gfx::BltRecord> records;
    // While a recorder is set, both kinds of blit leave a record, and a deferred one goes there
    // instead of into the queue, as the last check shows.
    gfx::setBltRecorder(&records);
    RECT a{1, 2, 3, 4};
    BltObject(5, 6, &a, 7);
    SignBltObject(8, 9, &a, 10);
    // The recorder is a pointer to a local vector, so it has to be cleared before that vector goes
    // out of scope.
    gfx::setBltRecorder(nullptr);
    ASSERT_EQ(records.size(), 2u);
    EXPECT_EQ(records[0].x, 5);
    EXPECT_EQ(records[0].textureIndex, 7);
    EXPECT_FALSE(records[0].deferred);
    EXPECT_EQ(records[1].rect.bottom, 4);
    EXPECT_TRUE(records[1].deferred);
    EXPECT_EQ(records[1].texture, textureInfoTable[10].texture);
    EXPECT_TRUE(signedBltObjectToDrawVector.empty());
}

namespace {
// The waits the pacing asked for, in order. A Flip that was due or late adds no entry.
std::vector<DWORD> sleeps;
// Moves the fake clock on by the time asked for instead of blocking. Without the advance the clock
// would stand still and the present would never come due.
void fakeSleep(DWORD ms)
{
    sleeps.push_back(ms);
    win32::advanceFakeTime(ms);
}

// Holds the time and the sleeper in the test's hands for one scope, and gives both back at its end
// even when an ASSERT leaves the test early.
struct FakeClock {
    FakeClock()
    {
        win32::setFakeTime(100000);
        gfx::setFlipSleeper(fakeSleep);
        sleeps.clear();
        // Zero lets the next Flip present without a wait. That holds even close to the clock wrap,
        // where a due time of 0 would otherwise lie just ahead.
        g_next_flip_time = 0;
    }
    ~FakeClock()
    {
        gfx::setFlipSleeper(nullptr);
        win32::resetTime();
    }
};
} // namespace

// Each loop step is one frame: work passes on the clock, then Flip waits for what is left of the
// period.
TEST_F(Gfx, FlipPacesPresentsByThePeriod)
{
    FakeClock clock;
    std::vector<DWORD> presents;
    Flip();
    presents.push_back(g_last_flip_time);
    for (DWORD work : {10u, 10u, 120u, 10u, 49u, 50u}) {
        win32::advanceFakeTime(work);
        Flip();
        presents.push_back(g_last_flip_time);
    }
    // 10 ms frames: 50 ms apart. The 120 ms frame presents at once and the
    // next present follows it by 50 ms, not sooner.
    std::vector<DWORD> gaps;
    for (size_t i = 1; i < presents.size(); ++i)
        gaps.push_back(presents[i] - presents[i - 1]);
    EXPECT_EQ(gaps, (std::vector<DWORD>{50, 50, 120, 50, 50, 50}));
    // In times after the first present: 10 ms of work sleeps 40 to 50, and again to 100. The 120
    // ms frame arrives at 220, late for 150, and does not sleep. The next is due at 270 and sleeps
    // 40 from 230. 49 ms of work leaves 1 to sleep until 320, and 50 ms leaves nothing.
    EXPECT_EQ(sleeps, (std::vector<DWORD>{40, 40, 40, 1}));
}

// A frame first waits until its present is due and then does its work, so
// Flip presents at once; after a frame whose work overran its period, the
// schedule starts from that late present.
TEST_F(Gfx, AFrameWaitsForItsPresentBeforeItsWork)
{
    FakeClock clock;
    Flip();
    std::vector<DWORD> presents{g_last_flip_time};
    std::vector<DWORD> starts;
    // After the first present at 0 the frames start at 50, 100, 150 and 320. The third works 120
    // ms and presents at 270, a gap of 170, and the fourth waits 50 from there. Since the wait
    // comes before the work, Flip itself has nothing left to sleep.
    for (DWORD work : {0u, 0u, 120u, 0u}) {
        waitForFrameStart();
        starts.push_back(timeGetTime());
        win32::advanceFakeTime(work);
        Flip();
        presents.push_back(g_last_flip_time);
    }
    EXPECT_EQ(sleeps, (std::vector<DWORD>{50, 50, 50, 50}));
    for (size_t i = 0; i < starts.size(); ++i)
        EXPECT_EQ(starts[i], presents[i] + 50) << i;
    std::vector<DWORD> gaps;
    for (size_t i = 1; i < presents.size(); ++i)
        gaps.push_back(presents[i] - presents[i - 1]);
    EXPECT_EQ(gaps, (std::vector<DWORD>{50, 50, 170, 50}));
}

namespace {
// A plain function is registered as the observer, so what it sees has to be kept outside the test
// body.
std::vector<gfx::FlipTiming> seenFlips;
void seeFlip(const gfx::FlipTiming& t) { seenFlips.push_back(t); }
} // namespace

// Every Flip reports its times, a Repaint's as well as a frame's: when the
// pacing wanted it, when its wait ended, when it returned, and whether it
// presented.
TEST_F(Gfx, EveryFlipReportsItsTimes)
{
    FakeClock clock;
    seenFlips.clear();
    gfx::setFlipObserver(seeFlip);
    Flip();
    win32::advanceFakeTime(10);
    // Passing false presents nothing but still waits and moves the schedule on by one period,
    // which is why the Repaint below is due at 100 and not at 50.
    Flip(false);
    win32::advanceFakeTime(70);
    Repaint();
    // The Flip after this must go unreported, which the count of three confirms.
    gfx::setFlipObserver(nullptr);
    Flip();
    ASSERT_EQ(seenFlips.size(), 3u);
    const DWORD first = seenFlips[0].start;
    EXPECT_EQ(seenFlips[0].due, first);
    EXPECT_EQ(seenFlips[1].due, first + 50);
    EXPECT_EQ(seenFlips[1].start, first + 50);
    EXPECT_FALSE(seenFlips[1].presented);
    // Called 20 ms after it was due, the repaint does not wait.
    EXPECT_EQ(seenFlips[2].due, first + 100);
    EXPECT_EQ(seenFlips[2].start, first + 120);
    for (const gfx::FlipTiming& t : seenFlips)
        EXPECT_GE(t.end, t.start);
}

// The setting is held between 1 and 1000 ms: 0 and -5 become 1, and 100000 becomes 1000. It is
// changed with the window already open, so a value read once at set-up would fail here.
TEST_F(Gfx, FlipPeriodIsReadEveryFrameAndClamped)
{
    FakeClock clock;
    struct Case {
        long setting;
        DWORD expected;
    };
    for (const Case& c : {Case{20, 20}, Case{0, 1}, Case{-5, 1}, Case{1000, 1000}, Case{100000, 1000}}) {
        SCOPED_TRACE(c.setting);
        game::Properties::setGlobalLong("graphics.screen.flipperiod", c.setting);
        // Starts each case without a due time left over from the one before.
        g_next_flip_time = 0;
        Flip();
        // After a Flip the next due time is the present just made plus one period, so the
        // difference is the period in use.
        EXPECT_EQ(g_next_flip_time - g_last_flip_time, c.expected);
    }
}

// The due time wraps to 0xFFFFFFF0 + 50 = 0x22. After 10 ms the clock reads 0xFFFFFFFA, which as a
// plain number is far past 0x22, yet 40 ms are still to wait: 6 to the wrap and 34 after it.
TEST_F(Gfx, FlipKeepsPacingOverTheClockWrap)
{
    FakeClock clock;
    win32::setFakeTime(0xFFFFFFF0u);
    Flip();
    win32::advanceFakeTime(10);
    Flip();
    EXPECT_EQ(sleeps, (std::vector<DWORD>{40}));
    EXPECT_EQ(g_last_flip_time, 0xFFFFFFF0u + 50u);
}

// Does not use the fixture, because there the set-up has to succeed. The first folder has row 17
// one pixel too narrow, 437 for 438; the second lacks the file of row 20.
TEST(GfxSetUp, APictureOfAnotherSizeOrAMissingOneFailsTheSetUp)
{
    struct Case {
        const char* folder;
        int wrongSize;
        int missing;
        const char* message;
    };
    const Case cases[] = {
        {"vorlane_gfx_wrong_size", 17, -1,
         "Error in CheckTexturesSize(), texture width: 437 differs from registered width: 438 for Texture "
         "OPTIONS_MENU_INTERNET_SERVER, texture index: 17"},
        {"vorlane_gfx_missing", -1, 20, "Error in RestoreTextures(), IMG_Load(ddsi->fileName) for Texture SCROLLBAR has failed."},
    };
    applicationProperties = new game::Properties();
    for (const Case& c : cases) {
        SCOPED_TRACE(c.folder);
        // Declared inside the loop, so the old working directory is back before the next case
        // enters its folder.
        InFolder in(makeGfxFolder(c.folder, c.wrongSize, c.missing));
        GameConfig::setFullscreen(false);
        LogCapture log;
        EXPECT_EQ(InitGraphics(), E_FAIL);
        EXPECT_TRUE(log.contains(c.message));
        EXPECT_TRUE(log.contains("RestoreTextures() failed."));
        // A failed set-up leaves its clean-up to the caller. Afterwards no window and no texture
        // may remain, or the next case would start on the leftovers of this one.
        CleanupGraphics();
        EXPECT_FALSE(g_b_sdlvideo_init);
        EXPECT_EQ(g_window, nullptr);
        for (int i = 0; i < TEXTURE_COUNT; ++i)
            EXPECT_EQ(textureInfoTable[i].texture, nullptr);
    }
    applicationProperties = nullptr;
}

TEST_F(Gfx, WindowedResolutionChangeOnlyStoresTheIndex)
{
    SDL_Window* window = g_window;
    // Index 0 is the one SetUp has already stored and 5 is a new one; neither may touch the
    // window.
    setFullScreenResolution(0);
    EXPECT_EQ(g_window, window);
    setFullScreenResolution(5);
    EXPECT_EQ(GameConfig::getFullscreenResolution(), 5);
    EXPECT_FALSE(GameConfig::isFullscreen());
    EXPECT_EQ(g_window, window) << "windowed, nothing is rebuilt";
}

namespace {
// The resolution index whose size the dummy display has, -1 when none.
int displayResolutionIndex()
{
    SDL_DisplayMode mode;
    if (SDL_GetCurrentDisplayMode(0, &mode) != 0)
        return -1;
    int saved = GameConfig::getFullscreenResolution();
    int found = -1;
    for (int i = 0; i < 20 && found < 0; ++i) {
        // The width and height getters answer for the stored index, so each candidate is stored in
        // turn and the saved one is put back after the search.
        GameConfig::setFullscreenResolution(i);
        if (GameConfig::getFullscreenWidth() == mode.w && GameConfig::getFullscreenHeight() == mode.h)
            found = i;
    }
    GameConfig::setFullscreenResolution(saved);
    return found;
}
} // namespace

TEST_F(Gfx, FullScreenCentresTheLogicalScreen)
{
    int index = displayResolutionIndex();
    if (index < 0)
        GTEST_SKIP() << "the display's size is not one of the full-screen resolutions";
    setFullScreenResolution(index);
    goFullScreen();
    ASSERT_TRUE(g_b_sdlvideo_init);
    ASSERT_TRUE(GameConfig::isFullscreen());
    ASSERT_EQ(GameConfig::getFullscreenResolution(), index);
    const int ox = GameConfig::getScreenOffsetX();
    const int oy = GameConfig::getScreenOffsetY();
    // At 1024 x 768, for example, the offsets are 112 and 84.
    EXPECT_EQ(ox, (GameConfig::getScreenWidth() - 800) / 2);
    EXPECT_EQ(oy, (GameConfig::getScreenHeight() - 600) / 2);
    RenderClear();
    RECT rect{0, 0, 20, 20};
    // Blits take logical coordinates: (0, 0) lands at (ox, oy) in the window, and the 20 x 20
    // square ends at ox + 19, oy + 19.
    ASSERT_EQ(BltObject(0, 0, &rect, 2), 0);
    EXPECT_EQ(pixelAt(ox, oy), rowColor(2));
    EXPECT_EQ(pixelAt(ox + 19, oy + 19), rowColor(2));
    EXPECT_EQ(pixelAt(ox - 1, oy), BLACK);
    EXPECT_EQ(pixelAt(ox, oy - 1), BLACK);

    toggleFullScreen();
    EXPECT_FALSE(GameConfig::isFullscreen());
    EXPECT_EQ(GameConfig::getScreenOffsetX(), 0);
}

TEST_F(Gfx, AResolutionLargerThanTheDisplayIsScaledIntoTheDesktopsMode)
{
    // Needed only to avoid the display's own size. A match at 19 moves the choice to 18; any other
    // index, or -1 for no match, leaves it at 19.
    int index = displayResolutionIndex();
    // Without that mode the switch takes the desktop's and scales the larger
    // logical screen down into it; no failure is told.
    int larger = index == 19 ? 18 : 19;
    LogCapture log;
    switchScreenMode(larger);
    EXPECT_FALSE(log.contains("Error in the switch of screen mode"));
    ASSERT_TRUE(g_b_sdlvideo_init);
    EXPECT_NE(g_window, nullptr);
    EXPECT_TRUE(GameConfig::isFullscreen());
    EXPECT_TRUE(gfx::isScaled());
    EXPECT_FALSE(gfx::takeScreenModeFailure());
    // The textures have to be there again after the switch to the new mode, so every row is asked
    // for once more.
    for (int i = 0; i < TEXTURE_COUNT; ++i)
        EXPECT_NE(getTextureInfo(i)->texture, nullptr);
    RenderClear();
    RECT rect{0, 0, 20, 20};
    const int ox = GameConfig::getScreenOffsetX(), oy = GameConfig::getScreenOffsetY();
    EXPECT_EQ(BltObject(0, 0, &rect, 2), 0);
    EXPECT_EQ(pixelAt(ox + 5, oy + 5), rowColor(2));
    toggleFullScreen();
    EXPECT_FALSE(GameConfig::isFullscreen());
}

// Runs over the game folder the generator wrote and not over the flat test pictures, so it checks
// that folder's files against the registered sizes.
TEST(GfxGameFolder, EveryTextureOfTheGeneratedFolderPassesTheSizeCheck)
{
    InFolder in(VORLANE_GAME_DIR);
    applicationProperties = new game::Properties();
    GameConfig::setFullscreen(false);
    LogCapture log;
    ASSERT_EQ(InitGraphics(), 0);
    EXPECT_FALSE(log.contains("Error vorlane icon was not loaded."));
    EXPECT_EQ(CheckTexturesSize(), 0);
    // The start layout's pictures are made at once, a later screen's (the
    // options frame, the hall of fame) on first use, at the registered size.
    EXPECT_NE(textureInfoTable[2].texture, nullptr);
    EXPECT_NE(textureInfoTable[10].texture, nullptr);
    for (int later : {13, 34}) {
        // Must be read from the table itself; a getTextureInfo call here would create the texture
        // whose absence is being checked.
        EXPECT_EQ(textureInfoTable[later].texture, nullptr) << later;
        SDL_Texture* made = getTextureInfo(later)->texture;
        ASSERT_NE(made, nullptr) << later;
        int w = 0, h = 0;
        SDL_QueryTexture(made, nullptr, nullptr, &w, &h);
        EXPECT_EQ(w, textureInfoTable[later].width);
        EXPECT_EQ(h, textureInfoTable[later].height);
    }
    RenderClear();
    RECT board{0, 0, 438, 438};
    EXPECT_EQ(BltObject(129, 55, &board, 10), 0);
    RECT menu{0, 0, 112, 466};
    EXPECT_EQ(BltObject(2, 41, &menu, 2), 0);
    {
        using graphics::FlicAnimationInfo;
        // These pointers live in a block of their own, so that they let go of the animations
        // before CleanupGraphics takes the renderer away.
        ot::RefPtr<graphics::FlicAnimation> face(new graphics::FlicAnimation(
            ot::RefPtr<FlicAnimationInfo>(new FlicAnimationInfo("gfx/local/Local01.flc", 0, 154, 157)), 613, 120));
        // The places follow a grid with a step of 23 pixels: the stone lies at 337, 263 and the
        // cursor, one column further on plus a small shift, at 365, 271.
        ot::RefPtr<graphics::FlicAnimation> stone(new graphics::FlicAnimation(
            ot::RefPtr<FlicAnimationInfo>(new FlicAnimationInfo("gfx/board/22xb.flc", 0, 22, 22)), 130 + 23 * 9, 56 + 23 * 9));
        ot::RefPtr<graphics::FlicAnimation> cursor(new graphics::FlicAnimation(
            ot::RefPtr<FlicAnimationInfo>(new FlicAnimationInfo("gfx/cursors/Cur1ax.flc", 0, 24, 24, 50, 1, 0x404040, 50)),
            130 + 23 * 10 + 5, 56 + 23 * 9 + 8));
        EXPECT_EQ(face->getStatus(), 0);
        EXPECT_EQ(stone->getStatus(), 0);
        EXPECT_EQ(cursor->getStatus(), 0);
        face->draw();
        stone->draw();
        cursor->draw();
    }
    // Nothing is compared with this picture; it is there to be looked at. It has to be saved
    // before the clean-up, because reading the pixels needs the renderer.
    saveScreenshot(::testing::TempDir() + "vorlane_gfx_game_folder.png");
    CleanupGraphics();
    applicationProperties = nullptr;
}

TEST_F(Gfx, EveryWindowSetUpShowsTheDrawnCursorAtTheMouse)
{
    int savedState = applicationState.load();
    applicationState = APP_STATE_RUNNING;
    // Created after the fixture's window is up, so it starts hidden. Only the second InitGraphics,
    // which finds the cursor already there, makes it visible.
    graphicCursor = new graphics::GraphicCursor();
    ASSERT_FALSE(graphicCursor->isVisible());
    CleanupGraphics();
    ASSERT_EQ(InitGraphics(), 0);
    EXPECT_TRUE(graphicCursor->isVisible());
    SDL_PumpEvents();
    SDL_Event events[16];
    // Takes up to sixteen motion events off the queue in the order they came, so the last one
    // holds the newest mouse position. An error gives -1, which the assertion below stops before
    // it becomes an index.
    int n = SDL_PeepEvents(events, 16, SDL_GETEVENT, SDL_MOUSEMOTION, SDL_MOUSEMOTION);
    ASSERT_GE(n, 1);
    EXPECT_EQ(events[n - 1].motion.x, graphicCursor->getX());
    EXPECT_EQ(events[n - 1].motion.y, graphicCursor->getY());
    delete graphicCursor;
    // Cleared at once, because TearDown still runs CleanupGraphics and must not find a pointer to
    // a deleted cursor.
    graphicCursor = nullptr;
    applicationState = savedState;
}

// Every animation the generator wrote decodes frame by frame, twice round.
TEST(GfxGameFolder, EveryGeneratedFlicDecodesThroughItsLoop)
{
    int files = 0;
    for (const auto& entry : std::filesystem::recursive_directory_iterator(std::string(VORLANE_GAME_DIR) + "/gfx")) {
        if (entry.path().extension() != ".flc")
            continue;
        SCOPED_TRACE(entry.path().string());
        ++files;
        SDL_RWops* rw = SDL_RWFromFile(entry.path().c_str(), "rb");
        ASSERT_NE(rw, nullptr);
        FliDecoder* d = nullptr;
        ASSERT_EQ(FLI_Open(rw, &d), FLI_OK);
        // Two full rounds also cover the step from the last frame back to the first, where the
        // second round builds on what the first one left. After them the frame counter is back at
        // 1.
        for (unsigned f = 0; f < 2 * d->state->frameCount; ++f)
            ASSERT_EQ(FLI_DecodeNextFrame(d), FLI_OK) << "frame " << f;
        EXPECT_EQ(d->state->frameNumber, 1u);
        // The decoder was opened on the stream, so it is closed before the stream is.
        FLI_Close(d);
        SDL_RWclose(rw);
    }
    // Without a lower limit an empty folder would pass, as the loop would check nothing.
    EXPECT_GT(files, 50);
}

// The narrower direction sets the scale, and divisions round down. 640 x 600 is limited by its
// width: 640 * 600 / 800 = 480 high, with (600 - 480) / 2 = 60 above. 701 x 500 is limited by its
// height: 500 * 800 / 600 gives 666 wide, with 35 / 2 = 17 on the left.
TEST(GfxScaling, TheLetterboxIsCentredAndKeepsTheAspect)
{
    struct Case {
        int w, h;
        SDL_Rect box;
    } cases[] = {
        {800, 600, {0, 0, 800, 600}},   {1024, 768, {0, 0, 1024, 768}}, {1280, 600, {240, 0, 800, 600}},
        {640, 600, {0, 60, 640, 480}},  {1920, 1080, {240, 0, 1440, 1080}}, {701, 500, {17, 0, 666, 500}},
    };
    for (const Case& c : cases) {
        SDL_Rect box = gfx::letterbox(c.w, c.h, 800, 600);
        EXPECT_EQ(std::vector<int>({box.x, box.y, box.w, box.h}),
                  std::vector<int>({c.box.x, c.box.y, c.box.w, c.box.h}))
            << c.w << "x" << c.h;
    }
}

// Every window pixel maps to the logical pixel whose picture covers its
// centre: logical pixel p fills the window from box.x + p * box.w / 800 to
// box.x + (p + 1) * box.w / 800. Pixels of the bands map outside 0..799.
TEST(GfxScaling, MousePositionsMapToThePixelDrawnUnderThemAtEverySize)
{
    // These sizes cover a smaller picture without bands, bands at the sides, bands above and below
    // with a smaller picture, and an enlarged picture without bands.
    for (SDL_Point size : {SDL_Point{640, 480}, SDL_Point{1000, 600}, SDL_Point{700, 760}, SDL_Point{1024, 768}}) {
        SCOPED_TRACE(std::to_string(size.x) + "x" + std::to_string(size.y));
        const SDL_Rect box = gfx::letterbox(size.x, size.y, 800, 600);
        // Misses are counted and checked once per size, so a wrong formula gives one failure and
        // not one for each pixel.
        int wrong = 0;
        for (int wx = 0; wx < size.x; ++wx) {
            int lx = 0, ly = 0;
            // The other coordinate stays in the middle of the box, so only the one being walked
            // can fall into a band.
            gfx::mapThroughBox(box, 800, 600, wx, box.y + box.h / 2, &lx, &ly);
            // Window pixel wx covers wx to wx + 1. At 640 x 480 a logical pixel is 0.8 wide, so
            // window pixel 3 with its centre at 3.5 belongs to logical pixel 4, which covers 3.2
            // to 4.0.
            const double centre = wx + 0.5;
            const bool inside = wx >= box.x && wx < box.x + box.w;
            if (inside) {
                if (lx < 0 || lx >= 800 || !(box.x + lx * box.w / 800.0 <= centre) ||
                    !(centre < box.x + (lx + 1) * box.w / 800.0))
                    ++wrong;
            } else if (lx >= 0 && lx < 800) {
                ++wrong;
            }
        }
        for (int wy = 0; wy < size.y; ++wy) {
            int lx = 0, ly = 0;
            gfx::mapThroughBox(box, 800, 600, box.x + box.w / 2, wy, &lx, &ly);
            const double centre = wy + 0.5;
            const bool inside = wy >= box.y && wy < box.y + box.h;
            // Inside the box the row must be the one covering the centre; in a band it must fall
            // outside 0 to 599, or a click beside the picture would count as one on it.
            if (inside ? (ly < 0 || ly >= 600 || !(box.y + ly * box.h / 600.0 <= centre) ||
                          !(centre < box.y + (ly + 1) * box.h / 600.0))
                       : (ly >= 0 && ly < 600))
                ++wrong;
        }
        EXPECT_EQ(wrong, 0);
    }
}

TEST_F(Gfx, AResizedWindowDrawsTheLogicalScreenIntoItsLetterbox)
{
    ASSERT_FALSE(gfx::isScaled());
    SDL_SetWindowSize(g_window, 1000, 600);
    // The test resizes the window directly, so it also asks for the new scaling itself; the box is
    // read from the window's present size.
    gfx::updateScaling();
    ASSERT_TRUE(gfx::isScaled());
    SDL_Rect box = gfx::getScaledBox();
    EXPECT_EQ(std::vector<int>({box.x, box.y, box.w, box.h}), std::vector<int>({100, 0, 800, 600}));
    int lx = 0, ly = 0;
    gfx::windowToLogical(100, 10, &lx, &ly);
    EXPECT_EQ(lx, 0);
    gfx::windowToLogical(99, 10, &lx, &ly);
    EXPECT_LT(lx, 0) << "the band left of the picture lies outside the screen";

    // Drawing and reading back (the lens) still use logical pixels.
    RenderClear();
    RECT rect{0, 0, 20, 20};
    ASSERT_EQ(BltObject(0, 0, &rect, 2), 0);
    EXPECT_EQ(pixelAt(5, 5), rowColor(2));
    Flip();
    EXPECT_EQ(pixelAt(5, 5), rowColor(2)) << "the frame stays the drawing target after the presentation";

    SDL_SetWindowSize(g_window, 800, 600);
    gfx::updateScaling();
    EXPECT_FALSE(gfx::isScaled());
    // Back at 800 x 600 the mapping is one to one again, so the x that lay in the band now gives
    // 99.
    gfx::windowToLogical(99, 10, &lx, &ly);
    EXPECT_EQ(lx, 99);
}

TEST_F(Gfx, FullScreenWithoutTheExactModeTakesTheDesktopsAndScales)
{
    SDL_DisplayMode mode;
    ASSERT_EQ(SDL_GetCurrentDisplayMode(0, &mode), 0);
    int missing = -1;
    // Looks for a resolution smaller than the display both ways, so it cannot be the display's
    // current mode.
    for (int i = 0; i < 20 && missing < 0; ++i)
        if (GameConfig::getFullscreenResolutionWidth(i) < mode.w && GameConfig::getFullscreenResolutionHeight(i) < mode.h)
            missing = i;
    if (missing < 0)
        GTEST_SKIP() << "no resolution smaller than the display's";
    LogCapture log;
    switchScreenMode(missing);
    ASSERT_TRUE(g_b_sdlvideo_init);
    EXPECT_TRUE(GameConfig::isFullscreen());
    EXPECT_EQ(GameConfig::getFullscreenResolution(), missing);
    EXPECT_FALSE(log.contains("Error in the switch of screen mode"));
    EXPECT_FALSE(gfx::takeScreenModeFailure());
    // The dummy display keeps the window's size; a real one (the end-to-end
    // test) gives it the desktop's. Either way the picture fits the window.
    int w = 0, h = 0;
    SDL_GetWindowSize(g_window, &w, &h);
    // Scaling is expected exactly when the window's size differs from the logical one, so the
    // check holds on the dummy display and on a real one.
    EXPECT_EQ(gfx::isScaled(), w != GameConfig::getScreenWidth() || h != GameConfig::getScreenHeight());
    toggleFullScreen();
    EXPECT_FALSE(GameConfig::isFullscreen());
    EXPECT_FALSE(gfx::isScaled());
}

namespace {
// Transparent and opaque pixels of an ARGB surface.
std::pair<int, int> alphaCounts(SDL_Surface* s)
{
    // A pixel that is partly transparent goes into neither count, so the two need not add up to
    // the whole surface.
    int clear = 0, solid = 0;
    for (int y = 0; y < s->h; ++y) {
        // The pitch is in bytes and can exceed the width times four, so the row is found through a
        // byte pointer before it is read as pixels.
        const Uint32* row = reinterpret_cast<const Uint32*>(static_cast<const Uint8*>(s->pixels) + y * s->pitch);
        for (int x = 0; x < s->w; ++x) {
            const Uint32 a = row[x] >> 24;
            if (a == 0)
                ++clear;
            else if (a == 0xFF)
                ++solid;
        }
    }
    return {clear, solid};
}
} // namespace

TEST(GfxGameFolder, TheCursorsFramesBecomeSystemPointersWithTheKeyTransparent)
{
    InFolder in(VORLANE_GAME_DIR);
    applicationProperties = new game::Properties();
    GameConfig::setFullscreen(false);
    ASSERT_EQ(InitGraphics(), 0);
    int savedState = applicationState.load();
    applicationState = APP_STATE_RUNNING;
    {
        // The cursor sits in an inner block, so it is destroyed while the renderer is still open.
        graphics::GraphicCursor cursor;
        struct Case {
            int type, w, h;
        } cases[] = {{1, 24, 24}, {4, 24, 24}, {6, 29, 30}, {8, 29, 30}, {14, 26, 32}};
        for (const Case& c : cases) {
            SCOPED_TRACE(c.type);
            cursor.setType(c.type);
            // At scale 2.0 a 24 x 24 frame must come out as 48 x 48, with the key still
            // see-through.
            for (double scale : {1.0, 2.0}) {
                SDL_Surface* s = graphics::SystemCursor::frameSurface(cursor.getAnimation(), scale);
                ASSERT_NE(s, nullptr);
                EXPECT_EQ(s->w, static_cast<int>(c.w * scale));
                EXPECT_EQ(s->h, static_cast<int>(c.h * scale));
                std::pair<int, int> counts = alphaCounts(s);
                // A tenth of the area is a loose limit: for 24 x 24 pixels more than 57 must be
                // clear, and as many solid. It catches a key that was ignored or a frame that came
                // out empty without depending on the exact drawing.
                EXPECT_GT(counts.first, s->w * s->h / 10) << "the key colour is see-through";
                EXPECT_GT(counts.second, s->w * s->h / 10) << "the shape is solid";
                // frameSurface hands the surface over to its caller, who has to free it.
                SDL_FreeSurface(s);
            }
        }
        // The dummy display shows no window: the cursor is drawn into the
        // picture there, and wherever the system is not to be used.
        EXPECT_FALSE(graphics::SystemCursor::isUsable());
        graphics::SystemCursor::setMode(0);
        EXPECT_FALSE(graphics::SystemCursor::isUsable());
        graphics::SystemCursor::setMode(-1);
    }
    applicationState = savedState;
    CleanupGraphics();
    applicationProperties = nullptr;
}

namespace {
// A drawable of one small picture at a place of its own.
class Tile : public graphics::GraphicObject {
public:
    // The test passes the tile to no one; being a visible GraphicObject is enough for DrawScreen
    // to draw it.
    explicit Tile(SDL_Texture* t) : texture(t) { setVisible(true); }
    void draw() override
    {
        // Built anew at each draw, because BltObject clips the rectangle in place.
        RECT r{0, 0, 20, 20};
        BltObject(x, 100, &r, texture);
    }
    // The test changes this between two frames, which is the only difference between them.
    int x = 100;
    // Borrowed, not owned: the test destroys the texture after the tile is gone.
    SDL_Texture* texture;
};

// The pictures the dummy video driver saved, one per present, in the
// working directory; removes them.
int takeSavedPresents()
{
    int n = 0;
    for (const auto& e : std::filesystem::directory_iterator("."))
        if (e.path().filename().string().rfind("SDL_window", 0) == 0) {
            // Removing the counted files makes the next call start from zero, so each call tells
            // only the presents since the one before.
            std::filesystem::remove(e.path());
            ++n;
        }
    return n;
}
} // namespace

// The frame pacing presents a frame that draws what the last one drew not
// at all, as the window system sees it; a frame with a change it presents.
TEST_F(Gfx, AnUnchangedFrameIsNotPresented)
{
    const char* video = SDL_GetCurrentVideoDriver();
    if (!video || std::string(video) != "dummy")
        GTEST_SKIP() << "counts the dummy video driver's saved frames";
    SDL_Texture* picture = SDL_CreateTexture(g_renderer, SDL_PIXELFORMAT_ARGB8888, SDL_TEXTUREACCESS_STATIC, 20, 20);
    // 20 x 20 pixels make 400 entries, and a row of 20 pixels at 4 bytes gives the pitch of 80
    // below.
    std::vector<Uint32> white(400, 0xFFFFFFFFu);
    SDL_UpdateTexture(picture, nullptr, white.data(), 80);
    {
        Tile tile(picture);
        // Clears away pictures left from before, so the first count holds only this test's own
        // present.
        takeSavedPresents();
        setenv("SDL_VIDEO_DUMMY_SAVE_FRAMES", "1", 1);
        ASSERT_TRUE(DrawScreen());
        const int first = takeSavedPresents();
        // Two frames with nothing moved must give no present; DrawScreen still reports success for
        // them.
        ASSERT_TRUE(DrawScreen());
        ASSERT_TRUE(DrawScreen());
        const int unchanged = takeSavedPresents();
        // One changed coordinate is enough to make the next frame count as different.
        tile.x = 140;
        ASSERT_TRUE(DrawScreen());
        const int moved = takeSavedPresents();
        unsetenv("SDL_VIDEO_DUMMY_SAVE_FRAMES");
        EXPECT_EQ(first, 1);
        EXPECT_EQ(unchanged, 0);
        EXPECT_EQ(moved, 1);
    }
    SDL_DestroyTexture(picture);
}

namespace {

// One list for all the hooks below, so the order between texture users and the window hook can be
// seen and not only the order within each.
std::vector<std::string> turns;
void recordRelease() { turns.push_back("release"); }
void recordRestore() { turns.push_back("restore"); }
void recordSetUp(int w, int h, int x, int y, int bits)
{
    turns.push_back(format("setUp %dx%d+%d+%d/%d", w, h, x, y, bits));
}
void recordWindow(gfx::WindowTurn turn)
{
    // Indexed by the value of the turn, so the names must stand in the order of the WindowTurn
    // values, and a new turn needs its name added here.
    static const char* const names[] = {"opened", "ready", "failed", "lost"};
    turns.push_back(names[static_cast<int>(turn)]);
}

} // namespace

// The graphics layer reaches the layers above only through what the shell
// registered, at these turns and in this order.
TEST_F(Gfx, TheWindowsTurnsReachTheRegisteredHooksInOrder)
{
    // Closes the fixture's window first, so that the recorders see a whole life of a window from
    // opening to release.
    CleanupGraphics();
    gfx::addTextureUser({recordRelease, recordRestore, recordSetUp, nullptr});
    gfx::addTextureUser({recordRelease, recordRestore, recordSetUp, nullptr}); // kept once
    gfx::setWindowHook(recordWindow);
    // Starts the list after the registration, so only the turns of the set-up and clean-up below
    // are in it.
    turns.clear();
    ASSERT_EQ(InitGraphics(), 0);
    CleanupGraphics();
    installGraphicsHooks();
    // The textures are restored between the opening and the ready turn, and the sizes follow once
    // the window is ready. One restore, one setUp and one release show that the user registered
    // twice is called once.
    EXPECT_EQ(turns, (std::vector<std::string>{"opened", "restore", "ready", "setUp 800x600+0+0/16", "release"}));
    // Opened again under the hooks just installed, so TearDown finds a window to clean up as after
    // any other test.
    ASSERT_EQ(InitGraphics(), 0);
}
