/*
 * Checks menu items that carry a base animation and a second one for the hover state. The tests
 * build an item from small hand-written scripts, draw one frame under a BlitRecorder and turn the
 * recorded source rect back into a row of the 22-pixel cell texture, so the row tells which
 * animation was shown. They then change the state, type, position or texture rect and look again.
 */
#include "GuiSuite.h"

#include "graphics/anim/Animation.h"
#include "graphics/faces/Face.h"
#include "graphics/faces/PictureAnimationInfo.h"
#include "graphics/toolkit/GraphicMenuItemAnimation.h"
#include "graphics/toolkit/GraphicMenuItemPictAnimation.h"

#include <gtest/gtest.h>

namespace {

using namespace guitest;
using graphics::GraphicMenuItemAnimation;
using graphics::PictureAnimationInfo;
using ot::RefPtr;

// The second number is the row drawnRows reports: 4 here, 5 for stillB and 0 for stillC.
const int stillA[] = {0, 4, 100, -1, 0, 0};  // the X stone cell
const int stillB[] = {0, 5, 100, -1, 0, 0};  // the O stone cell
const int stillC[] = {1, 0, 100, -1, 0, 0};

RefPtr<graphics::AnimationInfo> cell(const int* script)
{
    return RefPtr<graphics::AnimationInfo>(new PictureAnimationInfo(script, 0, 22, 22, 0, 0));
}

class AnimationItemTest : public GuiSuite {
protected:
    void SetUp() override
    {
        // A skip in SetUp also keeps the test body from running.
        if (!gfxContext->hasTexture(0))
            GTEST_SKIP() << "22X22.png not generated";
    }

    // The cell rows drawn by one frame of the item.
    static std::vector<int> drawnRows(graphics::GraphicMenuItem& item)
    {
        BlitRecorder rec;
        item.drawItem();
        std::vector<int> rows;
        // Cells are 22 pixels high: a source top of 88 gives row 4, 110 gives row 5.
        for (const auto& r : rec.records)
            rows.push_back(r.rect.top / 22);
        return rows;
    }
};

TEST_F(AnimationItemTest, OverAnimationOnlyWhileHovered)
{
    GraphicMenuItemAnimation item(100, 100, 22, 22, 0, 1, true, &menu, cell(stillA), cell(stillB));
    EXPECT_EQ(std::vector<int>{4}, drawnRows(item));
    item.setState(1);
    EXPECT_EQ(std::vector<int>{5}, drawnRows(item));
    // State 2 falls back to the base animation; only state 1 shows the hover one.
    item.setState(2);
    EXPECT_EQ(std::vector<int>{4}, drawnRows(item));
    item.setVisible(false);
    EXPECT_TRUE(drawnRows(item).empty());
}

TEST_F(AnimationItemTest, SameTypeKeepsTheAnimationAndAMissingInfoLeavesNone)
{
    LogCapture log("graphic.GraphicMenuItemAnimation");
    GraphicMenuItemAnimation item(100, 100, 22, 22, 0, 1, true, &menu, cell(stillA), cell(stillB));
    // Compares addresses, because a rebuilt animation would draw the same row and go unnoticed.
    graphics::Animation* a = item.getAnimation().get();
    item.setAnimationType(0);
    EXPECT_EQ(a, item.getAnimation().get());
    item.setAnimationType(7);  // outside the four infos
    EXPECT_FALSE(item.getAnimation());
    EXPECT_TRUE(drawnRows(item).empty());
    // With no animation left, the check has to report the null instead of using it.
    item.checkTextureRectForAllAnimations();
    EXPECT_TRUE(log.contains("this->animation  or this->animationOver is null"));
}

TEST_F(AnimationItemTest, FaceItemShowsWinOnlyWhenAsked)
{
    RefPtr<graphics::Face> face(new graphics::Face("F", "D"));
    face->setAnimationInfo(0, cell(stillA));
    face->setAnimationInfo(1, cell(stillC));
    // Types 2 and 3 would draw row 5, so neither can be mistaken for the rows 4 and 0 expected
    // below.
    face->setAnimationInfo(2, cell(stillB));
    face->setAnimationInfo(3, cell(stillB));
    GraphicMenuItemAnimation item(0, 0, 22, 22, 0, 1, true, &menu, face);
    EXPECT_EQ(std::vector<int>{4}, drawnRows(item));
    item.setAnimationType(1);
    EXPECT_EQ(std::vector<int>{0}, drawnRows(item));
    EXPECT_EQ(0, item.getState());
}

TEST_F(AnimationItemTest, MovingTheItemMovesBothAnimationsAndTheTextureRectCuts)
{
    graphics::GraphicMenuItemPictAnimation item(
        0, 0, 22, 22, 0, 1, true, &menu, ot::staticCast<PictureAnimationInfo>(cell(stillA)),
        ot::staticCast<PictureAnimationInfo>(cell(stillB)));
    {
        LogCapture log("graphic.GraphicMenuItemAnimation");
        graphics::GraphicMenuItemPictAnimation bare(0, 0, 22, 22, 2, 1, true, &menu, RefPtr<PictureAnimationInfo>(),
                                                   RefPtr<PictureAnimationInfo>());
        bare.checkTextureRectForAllAnimations();
        EXPECT_TRUE(log.contains("GraphicMenuItemPictAnimation::checkTextureRectForAllAnimations(), this->pictAnimation"));
    }
    item.setPosX(300);
    item.setPosY(200);
    EXPECT_EQ(300, item.getAnimation()->getX());
    EXPECT_EQ(200, item.getAnimationOver()->getY());
    // The last two numbers act as width and height: the blit must measure 10 by 12 instead of the
    // full 22 by 22 cell.
    item.setTextureRect({2, 3, 10, 12});
    item.setTextureRectUsed(true);
    item.checkTextureRectForAllAnimations();
    BlitRecorder rec;
    item.drawItem();
    ASSERT_EQ(1u, rec.records.size());
    EXPECT_EQ(10, rec.records[0].rect.right - rec.records[0].rect.left);
    EXPECT_EQ(12, rec.records[0].rect.bottom - rec.records[0].rect.top);
}

} // namespace
