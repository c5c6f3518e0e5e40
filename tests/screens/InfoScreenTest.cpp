/*
 * Drives the information screen by simulated mouse clicks and checks which page is shown, which
 * row is checked and how far the page picture has played. The fixture takes the screen and its
 * page list from the singletons that ScreenFixture builds. A click on a row changes the file named
 * by getAnimationInfo() and the checked id, and picture() then gives the animation that belongs to
 * it. Rows exist once the screen has been shown, so the tests call setVisible(true) before they
 * look one up or click.
 */
#include "ScreensSupport.h"

#include "graphics/anim/Animation.h"
#include "graphics/screens/GraphicInfoMenu.h"
#include "graphics/toolkit/GraphicMenuItemAnimation.h"
#include "graphics/toolkit/GraphicMenuItemButton.h"
#include "graphics/screens/GraphicSelectorInfo.h"

namespace {

using namespace screenstest;
using graphics::GraphicInfoMenu;
using graphics::GraphicSelectorInfo;

class InfoScreenTest : public ScreenFixture {
protected:
    void SetUp() override
    {
        ScreenFixture::SetUp();
        // GTEST_SKIP in the base SetUp returns from that function alone, so without this test the
        // code below would ask for screens that were not built.
        if (IsSkipped())
            return;
        info = GraphicInfoMenu::getInstance();
        pages = info->getPagesList();
    }
    void TearDown() override
    {
        // Both references go before the base TearDown releases the screens, so the fixture does
        // not keep them alive past that point. After a skipped set-up they are still null and the
        // assignments do nothing.
        pages = nullptr;
        info = nullptr;
        ScreenFixture::TearDown();
    }

    // Looks the item up afresh on each call, so a test sees the item the menu holds now. The
    // result is null if item 1 is of another type.
    graphics::GraphicMenuItemAnimation* picture()
    {
        return dynamic_cast<graphics::GraphicMenuItemAnimation*>(info->getMenuInfo()->getMenuItem(1));
    }
    int checkedRow() { return pages->getSelectorMenuInfo()->getCheckedMenuItemId(1); }
    // Plays the picture on by a few frames.
    void play(int frames)
    {
        for (int i = 0; i < frames; ++i)
            picture()->getAnimation()->updateFrame();
    }
    // Middle of a row in window coordinates: the list starts at y 96 and rows are 11 pixels high,
    // so row 2 gives 96 + 22 + 5 = 123.
    static int rowY(int row) { return 96 + 11 * row + 5; }

    ot::RefPtr<GraphicInfoMenu> info;
    ot::RefPtr<GraphicSelectorInfo> pages;
};

TEST_F(InfoScreenTest, OpensOnTheVersionPageWithItsRowChecked)
{
    EXPECT_EQ(info->getAnimationInfo(), "gfx/info/infovers.flc");
    EXPECT_EQ(pages->getSelectorMenuInfo()->getMenuItemsCount(), 0) << "rows are built when the list is shown";
    info->setVisible(true);
    ASSERT_TRUE(pages->isVisible());
    struct Row {
        int id;
        const char* key;
        const char* file;
    } rows[] = {{7, "info.version", "gfx/info/infovers.flc"},
                {8, "info.authors", "gfx/info/infoauto.flc"},
                {9, "info.license", "gfx/info/infolic.flc"},
                {10, "info.appendix", "gfx/info/infoapp.flc"},
                {11, "info.plugins", "gfx/info/infoplug.flc"}};
    for (const Row& r : rows) {
        auto* row = dynamic_cast<graphics::GraphicMenuItemButton*>(pages->getSelectorMenuInfo()->getMenuItem(r.id));
        ASSERT_NE(row, nullptr) << r.id;
        EXPECT_EQ(row->getText(), game::ResourceBundle::getMessage(r.key));
        EXPECT_FALSE(row->getText().empty()) << r.key;
        EXPECT_EQ(pages->getPageFileName(r.id), r.file);
        EXPECT_TRUE(row->isVisible());
    }
    // 12 is one past the last row id, and an unknown id answers with an empty name.
    EXPECT_EQ(pages->getPageFileName(12), "");
    EXPECT_EQ(checkedRow(), 7);
    EXPECT_TRUE(picture()->isVisible());
    EXPECT_GT(picture()->getAnimation()->getFrameCount(), 1) << "the page picture is missing from the game folder";
}

TEST_F(InfoScreenTest, TheChosenPageSurvivesReopeningAndStartsAgain)
{
    info->setVisible(true);
    // Row ids start at 7, so row 2 is id 9, the license page.
    guitest::click(620, rowY(2));
    ASSERT_EQ(info->getAnimationInfo(), "gfx/info/infolic.flc");
    EXPECT_EQ(checkedRow(), 9);
    // Moves the picture off its first frame; otherwise the check for frame 0 after reopening would
    // pass without a restart.
    play(5);
    ASSERT_GT(picture()->getAnimation()->getFrameIndex(), 0);

    info->setVisible(false);
    EXPECT_FALSE(pages->isVisible());
    EXPECT_FALSE(picture()->isVisible());
    info->setVisible(true);
    EXPECT_EQ(info->getAnimationInfo(), "gfx/info/infolic.flc");
    EXPECT_EQ(picture()->getAnimation()->getFrameIndex(), 0);
    EXPECT_EQ(checkedRow(), 9) << "rows are rebuilt with the same ids";
}

TEST_F(InfoScreenTest, TheCheckedRowAndThePictureDoNotRestartThePage)
{
    info->setVisible(true);
    play(4);
    // Kept as a raw pointer to compare identity: a reloaded page would show up as another object
    // even if its frame number happened to match.
    graphics::Animation* before = picture()->getAnimation().get();
    const int frame = before->getFrameIndex();
    guitest::click(620, rowY(0));  // the row already checked
    // Opened after the click on the row, so the log holds the lines of the click on the picture
    // alone. That click has to reach the menu without being reported for item 1.
    guitest::LogCapture log("graphic.GraphicInfoMenu");
    guitest::click(300, 250);      // on the picture
    EXPECT_EQ(picture()->getAnimation().get(), before);
    EXPECT_EQ(before->getFrameIndex(), frame);
    EXPECT_FALSE(log.contains("onMouseClick on menu item dId 1"));
    EXPECT_TRUE(log.contains("onMouseClick on menu [300,250]"));
}

TEST_F(InfoScreenTest, AMissingCaptionKeyLeavesAWorkingRow)
{
    // Has to be swapped before the screen is shown, because the captions are looked up while the
    // rows are built.
    applicationResourceBundle = new game::ResourceBundle("./no-such-bundle", "en");
    info->setVisible(true);
    auto* row = dynamic_cast<graphics::GraphicMenuItemButton*>(pages->getSelectorMenuInfo()->getMenuItem(10));
    ASSERT_NE(row, nullptr);
    EXPECT_EQ(row->getText(), "");
    guitest::click(620, rowY(3));
    EXPECT_EQ(info->getAnimationInfo(), "gfx/info/infoapp.flc");
}

TEST_F(InfoScreenTest, CancelBringsBackTheBoardAndTheStatusPanel)
{
    showStartLayout();
    // The menu opens the screen here, unlike in the other tests, so its state and its checked item
    // 17 can be compared before and after Cancel.
    if (!menu->openMenu(16))
        GTEST_SKIP() << "the main menu does not open the information screen yet";
    EXPECT_TRUE(info->isVisible());
    EXPECT_FALSE(graphics::GraphicBoard::getInstance()->isVisible());
    EXPECT_FALSE(graphics::GraphicExtensionMenu::getInstance()->isVisible());
    EXPECT_EQ(menu->getMenuState(), 3);
    EXPECT_TRUE(menu->getMenuInfo()->getMenuItem(17)->isChecked());

    guitest::click(590, 475);  // cancel
    EXPECT_FALSE(info->isVisible());
    EXPECT_FALSE(pages->isVisible());
    EXPECT_TRUE(graphics::GraphicBoard::getInstance()->isVisible());
    EXPECT_TRUE(graphics::GraphicExtensionMenu::getInstance()->isVisible());
    EXPECT_EQ(menu->getMenuState(), 0);
    EXPECT_EQ(graphics::GraphicMainMenu::getCurrentRegionMenu(1), 14);
    EXPECT_EQ(graphics::GraphicMainMenu::getCurrentRegionMenu(2), 10);
}

TEST_F(InfoScreenTest, Screenshot)
{
    showStartLayout();
    // Drawn as the open screen: the centre and right column belong to it.
    graphics::GraphicBoard::getInstance()->setVisible(false);
    graphics::GraphicExtensionMenu::getInstance()->setVisible(false);
    menu->setMenuState(3);
    menu->getMenuInfo()->getMenuItem(17)->setChecked(true);
    info->setVisible(true);
    // Checks row 1 and leaves the pointer over row 3, so the picture shows a checked row and a
    // hovered one together.
    guitest::click(620, rowY(1));
    guitest::move(640, rowY(3));
    play(12);
    SDL_Surface* shot = context.drawFrame();
    context.save(shot, "info-screen.png");

    EXPECT_GT(detail(shot, 115 + 30, 41 + 40, 400, 380), 2000) << "the page picture shows its text";
    EXPECT_GT(detail(shot, 611, 96, 154, 55), 100) << "the page list shows its captions";
    EXPECT_GT(detail(shot, 585, 470, 206, 22), 50) << "the cancel button carries its text";
    // The checked row looks different from an unchecked one.
    auto rowLook = [&](int row) {
        long sum = 0;
        // Adds up the brightness of one pixel line through the middle of the row, x 612 to 759.
        // Row 4 is compared because it is neither checked nor under the pointer.
        for (int x = 612; x < 760; ++x)
            sum += guitest::GuiGfx::brightness(guitest::GuiGfx::pixel(shot, x, 96 + 11 * row + 5));
        return sum;
    };
    EXPECT_NE(rowLook(1), rowLook(4));
    SDL_FreeSurface(shot);
}

} // namespace
