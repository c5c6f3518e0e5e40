/*
 * Checks the status plates of the two players: which label appears on hover, and where and in
 * which font the name and clock are drawn. The labels() helper draws one hovered frame and keeps
 * the blits that come from the label texture, so a test can tell the chosen label by the corner of
 * its source cell. The shared animation infos are set up before an item is built and released
 * after each test.
 */
#include "GuiSuite.h"

#include "graphics/toolkit/GraphicMenuInfo.h"
#include "graphics/screens/GraphicMenuItemGameStatus.h"
#include "graphics/toolkit/GraphicMenuItemText.h"

#include <gtest/gtest.h>

namespace {

using namespace guitest;
using graphics::GraphicMenuItemGameStatus;

class GameStatusTest : public GuiSuite {
protected:
    void SetUp() override
    {
        // The label picture may not exist on this machine; without it there is nothing to compare,
        // so the test is skipped.
        if (!gfxContext->hasTexture(24))
            GTEST_SKIP() << "extmenustatus_labels.png not generated";
        GraphicMenuItemGameStatus::initAnimationInfos();
        g_last_flip_time = 5000;
    }
    // GoogleTest calls this even when SetUp() skipped the test, so the release can come without a
    // matching init.
    void TearDown() override { GraphicMenuItemGameStatus::releaseAnimationInfos(); }

    // The label cells drawn from texture 24 by one hovered frame.
    static std::vector<gfx::BltRecord> labels(GraphicMenuItemGameStatus& item)
    {
        BlitRecorder rec;
        item.setState(1);
        item.drawItem();
        std::vector<gfx::BltRecord> v;
        // The frame also holds blits from other textures, which are left out here.
        for (const auto& r : rec.records)
            if (r.texture == textureInfoTable[24].texture)
                v.push_back(r);
        return v;
    }
};

TEST_F(GameStatusTest, HoverShowsTheSortUntilAResultIsSet)
{
    GraphicMenuItemGameStatus x(588, 60, 206, 45, 0, 1, true, &menu, 'X', 0, "ANNA");
    auto l = labels(x);
    ASSERT_EQ(1u, l.size());
    // The cells are 206 by 45 pixels. X uses the left column and O the one starting at 206; row 2
    // begins at 2 * 45 = 90.
    EXPECT_EQ(90, l[0].rect.top);  // LOCAL
    EXPECT_EQ(0, l[0].rect.left);
    x.setAnimationType(1);
    l = labels(x);
    ASSERT_EQ(1u, l.size());
    EXPECT_EQ(0, l[0].rect.top);  // the first result label
    // Type 0 takes the result away again and the label of the sort returns.
    x.setAnimationType(0);
    EXPECT_EQ(90, labels(x)[0].rect.top);

    GraphicMenuItemGameStatus o(588, 200, 206, 45, 0, 2, true, &menu, 'O', 1, "BOT");
    l = labels(o);
    ASSERT_EQ(1u, l.size());
    EXPECT_EQ(206, l[0].rect.left);
    EXPECT_EQ(45, l[0].rect.top);  // COMPUTER
}

TEST_F(GameStatusTest, UnknownValuesLogAndFallBack)
{
    LogCapture log("graphic.GraphicMenuItemGameStatus");
    GraphicMenuItemGameStatus x(588, 60, 206, 45, 0, 1, true, &menu, 'X', 7, "?");
    EXPECT_TRUE(log.contains("Error in GraphicMenuItemGameStatus::getLocalAnimationTypeSort(INT dSort), unknown dSort: 7"));
    auto l = labels(x);
    ASSERT_EQ(1u, l.size());
    // The fallback label for an unknown sort is in row 5: 5 * 45 = 225.
    EXPECT_EQ(225, l[0].rect.top);
    x.setAnimationType(3);
    EXPECT_TRUE(log.contains("unknown dAnimationType: 3"));
    EXPECT_TRUE(labels(x).empty());  // local type 0 draws nothing
    // The sort -1 is unknown as well and ends at the same fallback label, while the name is still
    // taken over.
    x.setPlayer(-1, "NOBODY");
    x.setAnimationType(0);
    EXPECT_EQ(225, labels(x)[0].rect.top);
    EXPECT_EQ("NOBODY", x.getNameText()->getText());
}

TEST_F(GameStatusTest, NameAndClockSitOnThePlateInTheirFonts)
{
    GraphicMenuItemGameStatus x(588, 60, 206, 45, 0, 1, true, &menu, 'X', 0, "ANNA");
    GraphicMenuItemGameStatus o(588, 200, 206, 45, 0, 2, true, &menu, 'O', 0, "BEA");
    EXPECT_EQ(4, x.getNameText()->getFontType());
    EXPECT_EQ(3, o.getNameText()->getFontType());
    // The texts are placed relative to the item at (588, 60): 26 pixels right, with the name 12
    // and the clock 22 pixels down.
    EXPECT_EQ(614, x.getNameText()->getTextX());
    EXPECT_EQ(72, x.getNameText()->getTextY());
    EXPECT_EQ(82, x.getTimerText()->getTextY());
    x.setTimeLimitGame(true);
    EXPECT_EQ(3, x.getTimerText()->getFontType());
    x.setTimeLimitGame(false);
    EXPECT_EQ(4, x.getTimerText()->getFontType());
    EXPECT_EQ(2, x.getTimerText()->getVariant());
    x.setTimerText("00:01:02,50");
    BlitRecorder rec;
    x.setState(0);
    x.drawItem();
    bool clock = false;
    // The clock is found by its row and texture rather than by its index, as the frame contains
    // other blits too.
    for (const auto& r : rec.records)
        clock = clock || (r.y == 82 && r.textureIndex == 6);
    EXPECT_TRUE(clock);
}

} // namespace
