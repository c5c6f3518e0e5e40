/*
 * Steps and draws two kinds of animation: FLIC files decoded frame by frame, and pictures whose
 * frames follow a table of numbers. The FLIC tests write small files with one flat colour per
 * frame, so a single pixel, read from the decoder or from the window, tells which frame is shown.
 * updateFrame() moves an animation on and draw() puts its current frame on the window. Animations
 * share a file cache and a global list, and some tests rebuild the graphics with CleanupGraphics()
 * and InitGraphics() to check that everything comes back.
 */
#include "GfxTestSupport.h"
#include "LogCapture.h"

#include <gtest/gtest.h>

#include <fstream>

#include <thread>
#include <vector>

#include "FlicWriter.h"
#include "graphics/anim/Animation.h"
#include "graphics/anim/FlicAnimation.h"
#include "graphics/anim/FlicFileCache.h"
#include "graphics/anim/PictureAnimation.h"
#include "graphics/faces/FlicAnimationInfo.h"
#include "graphics/faces/PictureAnimationInfo.h"

using namespace gfxtest;
using graphics::FlicAnimation;
using graphics::FlicAnimationInfo;
using graphics::PictureAnimation;
using graphics::PictureAnimationInfo;
using ot::RefPtr;

namespace {

const Uint32 BLACK = 0xFF000000u;
const Uint32 BLUE = 0xFF0000FFu;
const int SIZE = 22;

// Palette entry i of the test animations.
Uint32 paletteColor(int i)
{
    if (i == 5)
        return 0xFF404040u;
    // Index 1 gives 0xFF14EB64 and index 10 gives 0xFFC83764. Up to 12 both products stay within a
    // byte; beyond that they spill into higher bits, so frames should use no higher index.
    return 0xFF000000u | (static_cast<Uint32>(i * 20) << 16) | (static_cast<Uint32>(255 - i * 20) << 8) | 100u;
}

// A 22 x 22 FLC of the given frames; frame f is palette index f + 1, with its
// left half index 5 (0x404040) when keyed.
std::string writeFlic(const std::string& name, int frames, bool keyedLeftHalf = false)
{
    flicwriter::Palette palette{};
    for (int i = 0; i < 256; ++i) {
        Uint32 c = paletteColor(i);
        palette[static_cast<size_t>(i)] = {static_cast<uint8_t>(c >> 16), static_cast<uint8_t>(c >> 8),
                                           static_cast<uint8_t>(c)};
    }
    flicwriter::FlcWriter writer(SIZE, SIZE, palette);
    for (int f = 0; f < frames; ++f) {
        // Index 5 is the key colour, so the fifth frame takes 11 instead: ten frames use 1, 2, 3,
        // 4, 11, 6 and on to 10.
        std::vector<uint8_t> pixels(SIZE * SIZE, static_cast<uint8_t>(f + 1 == 5 ? 11 : f + 1));
        if (keyedLeftHalf)
            for (int y = 0; y < SIZE; ++y)
                for (int x = 0; x < SIZE / 2; ++x)
                    pixels[static_cast<size_t>(y * SIZE + x)] = 5;
        writer.addFrame(pixels);
    }
    std::string path = scratch(name);
    EXPECT_TRUE(writer.writeFile(path));
    return path;
}

int framePixel(FlicAnimation& a)
{
    // Reads a palette index, not a colour, at the last column of row 11. That lies in the right
    // half, which a keyed file leaves at the frame's own index: frame 0 gives 1.
    return static_cast<const Uint8*>(a.getDecoder()->surface->pixels)[SIZE * a.getDecoder()->surface->pitch / 2 + SIZE - 1];
}

RefPtr<FlicAnimation> flic(const std::string& file, int playMode, int range = 50, int keyFlag = 0)
{
    // The key colour is passed in any case; keyFlag decides whether it has an effect. The
    // animation stands at 100, 100 and so covers 100 to 121 both ways.
    RefPtr<FlicAnimationInfo> info(new FlicAnimationInfo(file, playMode, SIZE, SIZE, range, keyFlag, 0x404040, 50));
    return RefPtr<FlicAnimation>(new FlicAnimation(info, 100, 100));
}

class Animations : public WindowTest {
protected:
    static const std::string& tenFrames()
    {
        // Written once, on first use, and then only read. The one path also lets a test check that
        // many animations share a single file in the cache.
        static std::string path = writeFlic("vorlane_anim_ten.flc", 10);
        return path;
    }
};

} // namespace

TEST_F(Animations, CyclicWrapsAndCountsCycles)
{
    RefPtr<FlicAnimation> a = flic(tenFrames(), graphics::CYCLIC);
    EXPECT_EQ(a->getStatus(), 0);
    EXPECT_EQ(a->getFrameCount(), 10);
    EXPECT_EQ(a->getFrameIndex(), 0);
    EXPECT_EQ(framePixel(*a), 1);
    // Nine steps lead from frame 0 to frame 9. Reaching the last frame does not finish the cycle;
    // the step past it does, which wraps to 0 and raises the count.
    for (int i = 0; i < 9; ++i)
        EXPECT_EQ(a->updateFrame(), 0);
    EXPECT_EQ(a->getFrameIndex(), 9);
    EXPECT_TRUE(a->isLastFrame());
    EXPECT_EQ(a->getFinishedCount(), 0);
    EXPECT_EQ(a->updateFrame(), 0);
    EXPECT_EQ(a->getFrameIndex(), 0);
    EXPECT_EQ(framePixel(*a), 1);
    EXPECT_EQ(a->getFinishedCount(), 1);
    EXPECT_TRUE(a->isEndReached());
}

TEST_F(Animations, OnceModesHoldTheLastFrame)
{
    for (int mode : {graphics::ONCE, graphics::ONCE_DISABLE}) {
        SCOPED_TRACE(mode);
        RefPtr<FlicAnimation> a = flic(tenFrames(), mode);
        for (int i = 0; i < 9; ++i)
            a->updateFrame();
        EXPECT_EQ(a->getFrameIndex(), 9);
        EXPECT_FALSE(a->isEndReached());
        // A step past the end is refused with -1 and still counts as a finish, while the frame
        // stays.
        for (int i = 1; i <= 3; ++i) {
            EXPECT_EQ(a->updateFrame(), -1);
            EXPECT_EQ(a->getFrameIndex(), 9);
            EXPECT_EQ(a->getFinishedCount(), i);
        }
        EXPECT_TRUE(a->isEndReached());
        EXPECT_EQ(framePixel(*a), 10);
    }
}

TEST_F(Animations, OnceDisableIsHiddenAfterItsEndUntilRestart)
{
    RefPtr<FlicAnimation> a = flic(tenFrames(), graphics::ONCE_DISABLE);
    for (int i = 0; i < 9; ++i)
        a->updateFrame();
    a->draw();
    EXPECT_EQ(pixelAt(110, 110), paletteColor(10));
    a->updateFrame();
    // Without clearing, the pixel of the draw before would still be there and a hidden animation
    // could not be told from a drawn one.
    RenderClear();
    a->draw();
    EXPECT_EQ(pixelAt(110, 110), BLACK);
    EXPECT_EQ(a->restart(), 0);
    EXPECT_FALSE(a->isEndReached());
    EXPECT_EQ(a->getFrameIndex(), 0);
    a->draw();
    EXPECT_EQ(pixelAt(110, 110), paletteColor(1));
}

TEST_F(Animations, RestartAtTheFirstFrameOnlyClearsTheEndFlag)
{
    RefPtr<FlicAnimation> a = flic(tenFrames(), graphics::CYCLIC);
    for (int i = 0; i < 10; ++i)
        a->updateFrame();
    ASSERT_EQ(a->getFrameIndex(), 0);
    ASSERT_TRUE(a->isEndReached());
    // A copy, because the decoder may go on changing the state it points to. Equal frame numbers
    // afterwards mean that the restart left the decoder where it was.
    FliState before = *a->getDecoder()->state;
    a->restart();
    EXPECT_FALSE(a->isEndReached());
    EXPECT_EQ(a->getFinishedCount(), 1);
    EXPECT_EQ(a->getDecoder()->state->frameNumber, before.frameNumber);

    a->updateFrame();
    a->updateFrame();
    a->restart();
    EXPECT_EQ(a->getFrameIndex(), 0);
    EXPECT_EQ(framePixel(*a), 1);
}

TEST_F(Animations, CyclicRandomWrapsWhenTheDrawHits)
{
    // With a range of 1 (and one below 1, which counts as 1) every draw hits.
    for (int range : {1, 0, -1}) {
        SCOPED_TRACE(range);
        RefPtr<FlicAnimation> a = flic(tenFrames(), graphics::CYCLIC_RANDOM, range);
        for (int i = 0; i < 10; ++i)
            a->updateFrame();
        EXPECT_EQ(a->getFrameIndex(), 0);
        EXPECT_EQ(a->getFinishedCount(), 1);
    }
    // The override of a running animation wins over the description's mode.
    RefPtr<FlicAnimation> b = flic(tenFrames(), graphics::CYCLIC);
    b->setPlayMode(graphics::ONCE);
    // Cycling through ten frames, twelve steps would end at frame 2; holding at 9 shows that ONCE
    // was in force.
    for (int i = 0; i < 12; ++i)
        b->updateFrame();
    EXPECT_EQ(b->getFrameIndex(), 9);
    b->resetPlayMode();
    EXPECT_EQ(b->getPlayMode(), graphics::CYCLIC);
}

TEST_F(Animations, MissingFileDrawsNothingButALogLine)
{
    LogCapture log;
    RefPtr<FlicAnimation> a = flic("no/such/file.flc", graphics::CYCLIC);
    EXPECT_EQ(a->getStatus(), -1);
    EXPECT_EQ(a->getFrameCount(), -1);
    EXPECT_FALSE(a->isLastFrame());
    EXPECT_EQ(a->updateFrame(), -1);
    EXPECT_TRUE(log.contains("Error in FlicAnimation(): FLIC file not found, name: no/such/file.flc"));
    a->draw();
    EXPECT_TRUE(log.contains("ERROR in FlicAnimation::draw(), animation was not drawn"));
    a->reInit();
    EXPECT_EQ(a->getStatus(), -1);
}

// A face that cannot be drawn is drawn every frame: it says so once per
// animation, not ten times a second.
TEST_F(Animations, AnAnimationThatCannotBeDrawnSaysSoOnce)
{
    std::ofstream("vorlane_anim_empty.flc", std::ios::binary).flush();
    // The length is given because the text holds zero bytes; without it the string would end after
    // its first byte.
    std::ofstream("vorlane_anim_short.flc", std::ios::binary) << std::string("\x80\x00\x00\x00\x12\xaf", 6);
    for (const char* file : {"no/such/file.flc", "vorlane_anim_empty.flc", "vorlane_anim_short.flc"}) {
        SCOPED_TRACE(file);
        LogCapture log;
        RefPtr<FlicAnimation> a = flic(file, graphics::CYCLIC);
        RefPtr<FlicAnimation> b = flic(file, graphics::CYCLIC);
        for (int frame = 0; frame < 100; ++frame) {
            a->updateFrame();
            a->draw();
            b->draw();
        }
        // Two animations of one file give two lines over a hundred draws each, so the message is
        // held back per animation and not per file.
        EXPECT_EQ(log.count("ERROR in FlicAnimation::draw(), animation was not drawn"), 2);
    }
    LogCapture log;
    static const int table[] = {0, 0, 10, -2, 40, 0};
    RefPtr<PictureAnimationInfo> info(new PictureAnimationInfo(table, 0, 22, 22, 0, 0));
    PictureAnimation picture(info, 0, 0);
    for (int frame = 0; frame < 100; ++frame)
        picture.draw();
    EXPECT_EQ(log.count("ERROR in PictureAnimation::draw(), animation was not drawn"), 1);
}

TEST_F(Animations, ColourKeyIsTransparent)
{
    std::string keyed = writeFlic("vorlane_anim_keyed.flc", 2, true);
    SDL_Texture* back = solidTexture(200, 200, BLUE);
    RECT all{0, 0, 200, 200};
    // A blue ground makes a skipped pixel differ from both the key grey and the black of a cleared
    // window.
    BltObject(0, 0, &all, back);
    RefPtr<FlicAnimation> withKey = flic(keyed, graphics::CYCLIC, 50, 1);
    withKey->draw();
    EXPECT_EQ(pixelAt(102, 110), BLUE);
    EXPECT_EQ(pixelAt(118, 110), paletteColor(1));
    // The same file without the key flag draws its grey.
    RefPtr<FlicAnimation> plain = flic(keyed, graphics::CYCLIC, 50, 0);
    plain->setX(150);
    plain->draw();
    EXPECT_EQ(pixelAt(152, 110), 0xFF404040u);
    SDL_DestroyTexture(back);
}

TEST_F(Animations, TextureRectangleDrawsAPart)
{
    RefPtr<FlicAnimation> a = flic(tenFrames(), graphics::CYCLIC);
    // Right and bottom are exclusive: the part covers x 100 to 104 and y 100 to 102, so 105 and
    // 103 are the first pixels outside.
    a->setTextureRect(RECT{0, 0, 5, 3});
    a->draw();
    EXPECT_EQ(pixelAt(104, 102), paletteColor(1));
    EXPECT_EQ(pixelAt(105, 102), BLACK);
    EXPECT_EQ(pixelAt(104, 103), BLACK);
}

TEST_F(Animations, OneFileInMemoryForManyAnimations)
{
    std::vector<RefPtr<FlicAnimation>> squares;
    for (int i = 0; i < 361; ++i)
        squares.push_back(flic(tenFrames(), graphics::CYCLIC));
    EXPECT_EQ(graphics::FlicFileCache::getCachedCount(), 1u);
    // Each decodes on its own.
    squares[7]->updateFrame();
    squares[7]->updateFrame();
    EXPECT_EQ(squares[7]->getFrameIndex(), 2);
    EXPECT_EQ(squares[8]->getFrameIndex(), 0);
    EXPECT_EQ(framePixel(*squares[7]), 3);
    EXPECT_EQ(framePixel(*squares[8]), 1);
    for (auto& s : squares)
        s->draw();
    // With the last reference gone, the cache lets go of the file too, so it does not keep files
    // alive by itself.
    squares.clear();
    EXPECT_EQ(graphics::FlicFileCache::getCachedCount(), 0u);
}

TEST_F(Animations, ReInitAllReopensAgainstTheNewRenderer)
{
    RefPtr<FlicAnimation> a = flic(tenFrames(), graphics::CYCLIC);
    a->updateFrame();
    a->updateFrame();
    a->draw();
    size_t before = graphics::Animation::getAnimationVector().size();
    EXPECT_GE(before, 1u);

    // A round trip through the mode switch's steps.
    CleanupGraphics();
    // The renderer must be there before reInitAll(), since the animations reopen against it. They
    // start over at frame 0, not at the frame 2 reached above.
    ASSERT_EQ(InitGraphics(), 0);
    graphics::Animation::reInitAll();
    EXPECT_EQ(a->getFrameIndex(), 0);
    EXPECT_EQ(framePixel(*a), 1);
    RenderClear();
    a->draw();
    EXPECT_EQ(pixelAt(110, 110), paletteColor(1));
    // The list does not keep an animation alive: dropping the last reference removes its entry.
    a.reset();
    EXPECT_EQ(graphics::Animation::getAnimationVector().size(), before - 1);
}

namespace {

struct ScriptCase {
    const char* what;
    // Entries of three numbers. A frame is column, row and milliseconds; a negative first number
    // is a command: -1 jumps to the entry given, -2 and -5 jump by an offset counted from their
    // own entry, -3 sets the end flag and -4 stops.
    std::vector<int> table;
    std::vector<int> indexes;  // frame index after each update
    std::vector<int> lastFlags;
};

} // namespace

TEST_F(Animations, PictureFrameTables)
{
    // In the relative case the first step reaches entry 1, which jumps by 2 to entry 3. The next
    // reaches entry 4, which jumps by -2 to entry 2, and the two frames then alternate. In the
    // first case one step runs through -3 and -1, so the flag is set when frame 0 is back, and the
    // following step clears it.
    const ScriptCase cases[] = {
        {"cycle end flag", {0, 0, 100, 1, 0, 100, -3, 0, 0, -1, 0, 0}, {1, 0, 1, 0}, {0, 1, 0, 1}},
        {"stop entry", {0, 0, 50, 1, 0, 50, -4, 0, 0}, {1, 2, 2}, {0, 0, 0}},
        {"relative jumps", {0, 0, 10, -2, 2, 0, 1, 0, 10, 2, 0, 10, -5, -2, 0}, {3, 2, 3, 2}, {0, 0, 0, 0}},
        {"default table of a picture", {0, 0, 50, -1, 0, 0}, {0, 0, 0}, {0, 0, 0}},
    };
    for (const ScriptCase& c : cases) {
        SCOPED_TRACE(c.what);
        RefPtr<PictureAnimationInfo> info(new PictureAnimationInfo(c.table.data(), 0, 22, 22, 0, 0));
        PictureAnimation anim(info, 10, 10);
        EXPECT_EQ(anim.getFrameIndex(), 0);
        EXPECT_EQ(anim.getFrameCount(), -1);
        for (size_t i = 0; i < c.indexes.size(); ++i) {
            EXPECT_EQ(anim.updateFrame(), 0);
            EXPECT_EQ(anim.getFrameIndex(), c.indexes[i]) << "update " << i;
            EXPECT_EQ(anim.isLastFrame(), c.lastFlags[i] != 0) << "update " << i;
        }
    }
    // The default table holds its only frame for 50 ms.
    RefPtr<PictureAnimationInfo> info(new PictureAnimationInfo(PictureAnimationInfo::getDefaultFrameTable(), 0, 22, 22, 0, 0));
    PictureAnimation still(info, 0, 0);
    EXPECT_EQ(still.getPeriodMillis(), 50);
}

TEST_F(Animations, PictureScriptsThatWouldNeverEndStop)
{
    LogCapture log;
    // A jump to itself, and a ring of jumps without a frame.
    const int selfLoop[] = {0, 0, 10, -1, 1, 0};
    const int ring[] = {0, 0, 10, -1, 2, 0, -1, 1, 0};
    for (const int* table : {selfLoop, ring}) {
        RefPtr<PictureAnimationInfo> info(new PictureAnimationInfo(table, 0, 22, 22, 0, 0));
        PictureAnimation anim(info, 0, 0);
        // The call has to return although no frame can be reached, so the number of entries tried
        // in one step is limited. The index is then left on a jump entry, 1 or higher.
        anim.updateFrame();
        anim.updateFrame();
        EXPECT_GE(anim.getFrameIndex(), 1);
    }
    EXPECT_TRUE(log.contains("no frame within"));

    // A jump out of a table of known length stops at the edge.
    log.clear();
    const int outside[] = {0, 0, 10, -2, 40, 0};
    RefPtr<PictureAnimationInfo> info(new PictureAnimationInfo(outside, 0, 22, 22, 0, 0));
    // Two entries, 0 and 1. Entry 1 jumps by 40 to entry 41, which a bare pointer to the numbers
    // could not show to be outside.
    info->setFrameTableLength(2);
    PictureAnimation anim(info, 0, 0);
    anim.updateFrame();
    anim.updateFrame();
    // Visible, so the failing draw is due to the lost frame and not to a hidden picture.
    anim.setVisible(true);
    anim.draw();
    EXPECT_TRUE(log.contains("outside the frame table"));
    EXPECT_TRUE(log.contains("ERROR in PictureAnimation::draw(), animation was not drawn"));
}

TEST_F(Animations, PictureDrawsItsCellAndNothingOnAStop)
{
    static const int table[] = {1, 2, 50, -4, 0, 0};
    RefPtr<PictureAnimationInfo> info(new PictureAnimationInfo(table, 1, 20, 10, 4, 6));
    PictureAnimation anim(info, 300, 200);
    anim.setVisible(true);
    std::vector<gfx::BltRecord> records;
    gfx::setBltRecorder(&records);
    anim.draw();
    anim.setTextureRect(RECT{2, 3, 12, 8});
    anim.draw();
    LogCapture log;
    anim.updateFrame();
    anim.draw();
    // The recorder points to a local vector and must be taken off before the test returns.
    gfx::setBltRecorder(nullptr);
    ASSERT_EQ(records.size(), 2u);
    EXPECT_EQ(records[0].x, 300);
    EXPECT_EQ(records[0].y, 200);
    // Column 1, row 2 of cells of 20 x 10 pixels, moved by the picture's offset 4, 6: left is 4 +
    // 1 * 20 and top is 6 + 2 * 10.
    EXPECT_EQ(records[0].rect.left, 4 + 20);
    EXPECT_EQ(records[0].rect.top, 6 + 20);
    EXPECT_EQ(records[0].rect.right, 4 + 40);
    EXPECT_EQ(records[0].rect.bottom, 6 + 30);
    // The texture rectangle counts from the cell's corner at 24, 26, not from the texture's.
    EXPECT_EQ(records[1].rect.left, 24 + 2);
    EXPECT_EQ(records[1].rect.bottom, 26 + 8);
    EXPECT_EQ(records[0].texture, textureInfoTable[1].texture);
    EXPECT_TRUE(log.lines().empty()) << "a stop entry draws nothing silently";

    anim.setVisible(false);
    // The restart leaves the stop entry, so the message now comes from the picture being hidden.
    anim.restart();
    anim.draw();
    EXPECT_TRUE(log.contains("ERROR in PictureAnimation::draw(), animation was not drawn"));
}

TEST_F(Animations, TableTexturePicturesFollowAReload)
{
    static const int table[] = {0, 0, 50, -1, 0, 0};
    RefPtr<PictureAnimationInfo> info(new PictureAnimationInfo(table, 12, 29, 30, 0, 24));
    PictureAnimation anim(info, 50, 50);
    anim.setVisible(true);
    CleanupGraphics();
    ASSERT_EQ(InitGraphics(), 0);
    RenderClear();
    anim.draw();
    // The picture goes by its index into the table, so it finds the texture made by the second
    // InitGraphics().
    EXPECT_EQ(info->getTexture(), textureInfoTable[12].texture);
    EXPECT_EQ(pixelAt(51, 51), BLACK) << "the keyed left half of the cursor picture";
    // A black pixel could also mean that nothing was drawn, so another part of texture 12 is drawn
    // to prove that it holds its picture.
    RECT r{150, 24, 184, 54};
    BltObject(150, 50, &r, 12);
    EXPECT_EQ(pixelAt(160, 60), rowColor(12));
}

TEST_F(Animations, OwnPicturesLoadOnTheMainThreadWhenFirstDrawn)
{
    std::string file = scratch("vorlane_own_picture.png");
    ASSERT_TRUE(savePicture(file, 40, 30, 0xFF11AA22u));
    RefPtr<PictureAnimationInfo> info;
    std::thread maker([&] { info = new PictureAnimationInfo(file, 40, 30); });
    maker.join();
    EXPECT_EQ(info->getOwnTexture(), nullptr) << "nothing is made off the main thread";
    PictureAnimation anim(info, 400, 300);
    anim.setVisible(true);
    anim.draw();
    EXPECT_TRUE(info->isLoaded());
    EXPECT_EQ(pixelAt(420, 310), 0xFF11AA22u);

    // Released with the window and loaded again with the next one.
    CleanupGraphics();
    EXPECT_FALSE(info->isLoaded());
    EXPECT_EQ(info->getOwnTexture(), nullptr);
    ASSERT_EQ(InitGraphics(), 0);
    // Loaded by InitGraphics() itself; nothing has been drawn since the cleanup.
    EXPECT_TRUE(info->isLoaded());

    // A missing file is reported once, not read again at every frame.
    LogCapture log;
    RefPtr<PictureAnimationInfo> missing(new PictureAnimationInfo("no/such/picture.png", 40, 30));
    PictureAnimation lost(missing, 0, 0);
    lost.setVisible(true);
    lost.draw();
    lost.draw();
    // Counted, because contains() would pass for two lines as well as for one.
    int notFound = 0;
    for (const std::string& line : log.lines())
        notFound += line.find("File not found no/such/picture.png in PictureAnimationInfo::restoreTexture()") != std::string::npos;
    EXPECT_EQ(notFound, 1);
    EXPECT_TRUE(log.contains("ERROR in PictureAnimation::draw(), animation was not drawn"));
    graphics::PictureAnimationInfo::releaseAll();
}
