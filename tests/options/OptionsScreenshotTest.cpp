#include "OptionsFixture.h"

#include "game/GameConfig.h"
#include "graphics/board/GraphicBoard.h"
#include "graphics/screens/GraphicExtensionMenu.h"
#include "graphics/screens/GraphicMainMenu.h"
#include "graphics/screens/GraphicSelectorMoves.h"
#include "graphics/screens/GraphicSelectorReplayMenu.h"
#include "graphics/screens/GraphicSelectorSavesMenu.h"
#include "graphics/toolkit/GraphicObject.h"

#include <set>

namespace optionstest {

namespace {

struct Area {
    int x, y, w, h;
};

int brightPixels(SDL_Surface* s, Area a, int threshold)
{
    int n = 0;
    for (int y = a.y; y < a.y + a.h; ++y)
        for (int x = a.x; x < a.x + a.w; ++x)
            n += guitest::GuiGfx::brightness(guitest::GuiGfx::pixel(s, x, y)) > threshold ? 1 : 0;
    return n;
}

size_t colours(SDL_Surface* s, Area a)
{
    std::set<Uint32> c;
    for (int y = a.y; y < a.y + a.h; ++y)
        for (int x = a.x; x < a.x + a.w; ++x)
            c.insert(guitest::GuiGfx::pixel(s, x, y));
    return c.size();
}

} // namespace

class OptionsScreenshotTest : public OptionsTest {
protected:
    SDL_Surface* frame()
    {
        return gfxContext->drawFrame();
    }
};

TEST_F(OptionsScreenshotTest, ThePlayerTabAndThePickerAreDrawnOverTheirBackgrounds)
{
    if (!gfxContext->ready() || !gfxContext->hasTexture(13) || !gfxContext->hasTexture(15) ||
        !gfxContext->hasTexture(21))
        GTEST_SKIP() << "the game folder's pictures are not generated";
    // The screens in the order of the start-up, which is the drawing order,
    // then the start layout and the options screen over the board and panel.
    options = nullptr;
    GraphicOptionsMenu::releaseInstance();
    graphics::GraphicSelectorSavesMenu::getInstance(true);
    graphics::GraphicSelectorSavesMenu::getInstance(false);
    graphics::GraphicSelectorReplayMenu::getInstance();
    graphics::GraphicSelectorMoves::getInstance();
    options = GraphicOptionsMenu::getInstance();
    RefPtr<graphics::GraphicMainMenu> menu = graphics::GraphicMainMenu::getInstance();
    graphics::GraphicBoard::getInstance();
    graphics::GraphicExtensionMenu::getInstance();
    menu->openMenu(0);
    menu->openMenu(14);
    menu->openMenu(10);
    if (!menu->openMenu(GraphicOptionsMenu::MENU_ID))
        open();
    // Each drawn frame moves the button and face animations on.
    for (int i = 0; i < 3; ++i)
        SDL_FreeSurface(frame());
    SDL_Surface* shot = frame();
    gfxContext->save(shot, "options-player.png");

    // The panel's frame and the player picture lie under the items.
    EXPECT_GT(brightPixels(shot, {300, 43, 100, 10}, 100), 10) << "no title";
    EXPECT_GT(colours(shot, {129, 102, 438, 298}), 40u);
    // A face plays in its frame; the name and the rating are written in
    // their fields; the list shows the people with the chosen one checked.
    EXPECT_GT(colours(shot, {384, 152, 150, 150}), 20u);
    EXPECT_GT(brightPixels(shot, {175, 152, 160, 20}, 140), 15) << "no name";
    EXPECT_GT(brightPixels(shot, {163, 252, 184, 20}, 140), 10) << "no rating";
    EXPECT_GT(brightPixels(shot, {611, 151, 154, 22}, 140), 15) << "no rows";
    EXPECT_GT(brightPixels(shot, {585, 56, 206, 66}, 140), 30) << "no sort buttons";
    SDL_FreeSurface(shot);

    click(options.get(), GraphicOptionsMenu::ITEM_GAME_MODE);
    clickRow(options->getOptionsMenuGame()->getSelectorGames().get(), "TRAINING MODE");
    for (int i = 0; i < 3; ++i)
        SDL_FreeSurface(frame());
    shot = frame();
    gfxContext->save(shot, "options-game.png");
    EXPECT_GT(colours(shot, {129, 102, 438, 298}), 40u) << "no game-type picture";
    EXPECT_GT(brightPixels(shot, {611, 96, 154, 99}, 140), 60) << "no game-type rows";
    SDL_FreeSurface(shot);

    // A network opponent served here: the computer's name in place of the
    // address, the switch on.
    players["FRIEND"]->setServer(TRUE);
    click(options.get(), GraphicOptionsMenu::ITEM_CANCEL);
    if (!menu->openMenu(GraphicOptionsMenu::MENU_ID))
        open();
    click(options.get(), GraphicOptionsMenu::ITEM_PLAYER_X);
    click(picker('X'), GraphicSelectorEnginesMenu::ITEM_INTERNET);
    clickRow(list('X', game::INTERNET), "FRIEND");
    for (int i = 0; i < 3; ++i)
        SDL_FreeSurface(frame());
    shot = frame();
    gfxContext->save(shot, "options-network.png");
    EXPECT_EQ(tab('X')->getTextureIndex(), 17);
    EXPECT_GT(brightPixels(shot, {163, 202, 184, 20}, 140), 15) << "no server name";
    EXPECT_GT(brightPixels(shot, {272, 288, 79, 24}, 100), 20) << "no switch";
    SDL_FreeSurface(shot);
}

} // namespace optionstest
