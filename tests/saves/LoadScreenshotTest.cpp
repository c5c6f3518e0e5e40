/*
 * Draws the load screen through a real graphics context and judges the result by its pixels. Two
 * games are stored in the test's own folder, then the screen is drawn once with no row chosen and
 * once after a row was clicked and the stones had time to settle. The first frame is the baseline:
 * each later check on the board compares the same spot in both. The singleton screen and the
 * global application state are put away at the end.
 */
#include "../gui/GuiGfx.h"
#include "SavesFixture.h"

#include "game/XMLGameState.h"
#include "graphics/toolkit/GraphicMenuItemButton.h"
#include "graphics/toolkit/GraphicMenuInfo.h"
#include "graphics/toolkit/GraphicObject.h"
#include "graphics/screens/GraphicSelectorSaves.h"
#include "graphics/screens/GraphicSelectorSavesMenu.h"

#include <sys/stat.h>

namespace {

using guitest::GuiGfx;
using savestest::SavesFixture;

class LoadScreenshotTest : public SavesFixture {};

TEST_F(LoadScreenshotTest, TheLoadScreenPreviewsTheChosenGame)
{
    gfx::setBltRecorder(nullptr);
    GuiGfx context;
    // Pictures from the game folder, saved games from the test's own folder.
    ASSERT_EQ(chdir(directory.c_str()), 0);
    // Without these two pictures the pixel checks would have nothing to look at, so the test is
    // skipped instead of failing.
    if (!context.ready() || !context.hasTexture(11) || !context.hasTexture(25))
        GTEST_SKIP() << "the game folder's pictures are not generated";
    context.oldDir = directory;
    applicationState = APP_STATE_RUNNING;

    mkdir("saves", 0755);
    // Each pair is row first, then column. X plays the even indexes and O the odd ones, which the
    // stone check below relies on.
    const std::vector<std::pair<int, int>> moves = {{9, 9}, {9, 10}, {10, 10}, {8, 8}, {11, 11}, {8, 10}};
    game::XMLGameState::store("./saves/evening.xml", currentGame(moves));
    game::XMLGameState::store("./saves/morning.xml", currentGame({{0, 0}}));
    // Removes the game that storing the saves left as the current one.
    game::Referee::releaseInstance();

    {
        // This reference ends with the inner block, so the test holds none when releaseInstance is
        // called after it.
        ot::RefPtr<graphics::GraphicSelectorSavesMenu> load = graphics::GraphicSelectorSavesMenu::getInstance(true);
        load->setVisible(true);
        SDL_Surface* empty = context.drawFrame();
        graphics::GraphicSelectorSaves* list = load->getSelectorSaves();
        list->onClick(5);  // EVENING, the first row
        ASSERT_EQ(load->getInputText(), "EVENING");
        // Frames as the main loop runs them, until the stones have settled.
        for (int i = 0; i < 300; ++i) {
            graphics::GraphicBoard::executeCommandsOfAllBoards();
            // The clock is pushed on by hand, 300 times 30, or 9000 in all, so settling does not
            // depend on how fast the loop runs.
            g_last_flip_time += 30;
            context.clear();
            for (graphics::GraphicObject* o : graphics::GraphicObject::getGraphicObjectVector())
                if (o != nullptr && o->isVisible())
                    o->draw();
            clearSignedBltObjects();
            load->getBoard()->updateSquares();
        }
        SDL_Surface* shot = context.drawFrame();
        IMG_SavePNG(shot, (previousDirectory + "/load-screen-preview.png").c_str());

        // The load panel's picture fills the right column.
        int lit = 0;
        for (int y = 45; y < 500; y += 5)
            for (int x = 585; x < 795; x += 5)
                lit += GuiGfx::pixel(shot, x, y) != 0 ? 1 : 0;
        // The grid has 42 columns (585 to 790) and 91 rows (45 to 495), 3822 points, so more than
        // 1911 must be non-black.
        EXPECT_GT(lit, 42 * 91 / 2);
        // Stones on the preview: X dark, O light, other squares unchanged.
        auto probe = [](SDL_Surface* s, int c, int r) { return GuiGfx::pixel(s, 130 + 23 * c + 6, 56 + 23 * r + 5); };
        for (size_t i = 0; i < moves.size(); ++i) {
            // The first move, {9, 9}, is probed at x 130 + 207 + 6 = 343 and y 56 + 207 + 5 = 268.
            const int c = moves[i].second, r = moves[i].first;
            const int wood = GuiGfx::brightness(probe(empty, c, r));
            if (i % 2 == 0)
                EXPECT_LT(GuiGfx::brightness(probe(shot, c, r)), wood - 40) << c << "," << r;
            else
                EXPECT_GT(GuiGfx::brightness(probe(shot, c, r)), wood + 10) << c << "," << r;
        }
        EXPECT_EQ(probe(empty, 3, 15), probe(shot, 3, 15));
        // The last move keeps the preview's own wood around its stone.
        const int left = 130 + 23 * moves.back().second, top = 56 + 23 * moves.back().first;
        // The last move {8, 10} has its corner at 360, 240. The offsets touch the left and right
        // edges of the 23 pixel square, near its top and bottom.
        for (int d : {0, 1, 20, 21}) {
            EXPECT_EQ(GuiGfx::pixel(empty, left + d, top + 1), GuiGfx::pixel(shot, left + d, top + 1)) << d;
            EXPECT_EQ(GuiGfx::pixel(empty, left + d, top + 20), GuiGfx::pixel(shot, left + d, top + 20)) << d;
        }
        // The chosen row is drawn checked, unlike the other.
        bool rowsDiffer = false;
        // Rows lie 11 pixels apart, so y 189 and 200 cut both at the same height. The scan stops
        // at the first difference.
        for (int x = 615; x < 760 && !rowsDiffer; ++x)
            rowsDiffer = GuiGfx::pixel(shot, x, 184 + 5) != GuiGfx::pixel(shot, x, 195 + 5);
        EXPECT_TRUE(rowsDiffer);
        SDL_FreeSurface(empty);
        SDL_FreeSurface(shot);
        load->setVisible(false);
    }
    graphics::GraphicSelectorSavesMenu::releaseInstance();
    applicationState = APP_STATE_INTRO;
}

} // namespace
