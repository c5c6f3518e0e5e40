/*
 * Drives the hall of fame with a catalogue of ten players and checks its three slots, rank labels,
 * side buttons and ranking list. A test asks for a position, by index, by a click or by a row of
 * the list, and calls update() before it looks at the result. The helpers read the screen back
 * from its menu items, told apart by id and by the x of their slot. Positions count from 0 for the
 * highest rating, while the ranks shown count from 1.
 */
#include "ScreensSupport.h"

#include "graphics/anim/Animation.h"
#include "graphics/screens/GraphicHallOfFame.h"
#include "graphics/toolkit/GraphicMenuItemAnimation.h"
#include "graphics/toolkit/GraphicMenuItemButton.h"
#include "graphics/toolkit/GraphicMenuItemText.h"
#include "graphics/screens/GraphicSelectorScore.h"

#include <map>
#include <vector>

namespace {

using namespace screenstest;
using graphics::GraphicHallOfFame;
using graphics::GraphicMenuItem;

// Seven files serve ten players: prepare takes i % 7, so the last three players share the first
// three faces.
const char* const faceFiles[] = {"gfx/engines/basic0.flc", "gfx/local/Local00.flc", "gfx/engines/basic1.flc",
                                 "gfx/engines/pattern.flc", "gfx/local/Local01.flc", "gfx/engines/basic2.flc",
                                 "gfx/engines/basic3.flc"};

// The ids the tests rely on: 1, 2 and 3 are the left, centre and right rank labels, and 1 and 3
// also step; 4 is a face, 5 a text line, 6 the intro, 7 and 8 the buttons for the sides 'X' and
// 'O'. The slots stand at x 129, 276 and 423, 147 apart.
class HallOfFameTest : public ScreenFixture {
protected:
    void SetUp() override
    {
        ScreenFixture::SetUp();
        // A skip in the base SetUp returns only from that function, so it has to be asked for here
        // before the screens are used.
        if (IsSkipped())
            return;
        showStartLayout();
        hof = GraphicHallOfFame::getInstance();
    }
    void prepare() override
    {
        // Added best first; the sort puts them in the catalogue's rating
        // order, and position p is then the player of the p-th highest rating.
        static const char* const names[] = {"ANNA", "LYNX", "BASIC 4", "PATTERN", "OLAF",
                                            "BASIC 3", "BASIC 2", "MIRA", "BASIC 1", "NOVICE"};
        // The ratings fall from 1900 to 1090 in steps of 90. With no two alike, the sort cannot
        // swap players, and the index in players stays equal to the position.
        for (int i = 0; i < 10; ++i) {
            ot::RefPtr<game::GameEngineInfo> p =
                new game::GameEngineInfo(i % 2 ? 0 : 40, i % 3 == 1 ? 0 : 1, names[i], "",
                                         faceOf(faceFiles[i % 7]));
            p->setRating(1900 - 90 * i);
            game::GameConfig::addGameEngineInfo(p);
            players.push_back(p);
        }
        game::GameConfig::sortEngines();
    }
    void TearDown() override
    {
        // The test's references go before the base tears down, so that they do not keep the screen
        // or the players alive beyond it.
        hof = nullptr;
        players.clear();
        ScreenFixture::TearDown();
    }

    // The player shown at position p.
    ot::RefPtr<game::GameEngineInfo> at(int p) { return players[static_cast<size_t>(p)]; }

    std::string label(int id)
    {
        GraphicMenuItem* item = hof->getMenuInfo()->getMenuItem(id);
        if (auto* b = dynamic_cast<graphics::GraphicMenuItemButton*>(item))
            return b->getText();
        if (auto* t = dynamic_cast<graphics::GraphicMenuItemText*>(item))
            return t->getText();
        return "<none>";
    }
    // Face items by the x they stand at.
    std::map<int, GraphicMenuItem*> faces()
    {
        // Two faces at the same x would count once, so the size is the number of slots filled.
        std::map<int, GraphicMenuItem*> out;
        for (GraphicMenuItem* item : *hof->getMenuInfo())
            if (item != nullptr && item->getId() == 4)
                out[item->getPosX()] = item;
        return out;
    }
    // The name line of each slot, by its x.
    std::map<int, std::string> names()
    {
        std::map<int, std::string> out;
        // Other lines may carry id 5 too; the height 420 picks out the name.
        for (GraphicMenuItem* item : *hof->getMenuInfo())
            if (item != nullptr && item->getId() == 5 && item->getPosY() == 420)
                out[item->getPosX()] = dynamic_cast<graphics::GraphicMenuItemText*>(item)->getText();
        return out;
    }
    void goTo(int p)
    {
        hof->setWantedIndex(p);
        hof->update();
    }

    std::vector<ot::RefPtr<game::GameEngineInfo>> players;
    ot::RefPtr<GraphicHallOfFame> hof;
};

// The positions cover the middle, both ends and a place next to an end, and they are visited in
// jumps, so no case leans on the one before it.
TEST_F(HallOfFameTest, TheBestPlayerIsRankOneAndHeadsTheRankingList)
{
    hof->setVisible(true);
    struct Case {
        int position;
        const char *left, *centre, *right;
    } cases[] = {{4, "4", "5", "6"}, {0, "l", "1", "2"}, {9, "9", "10", "p"}, {1, "1", "2", "3"}};
    // The labels are ranks, one more than the position: position 4 shows 4, 5, 6. Where there is
    // no neighbour, "l" or "p" stands in place of the number.
    for (const Case& c : cases) {
        goTo(c.position);
        EXPECT_EQ(hof->getCurrentIndex(), c.position);
        EXPECT_EQ(label(1), c.left) << c.position;
        EXPECT_EQ(label(2), c.centre) << c.position;
        EXPECT_EQ(label(3), c.right) << c.position;
        EXPECT_EQ(names()[276], at(c.position)->getName());
        // The end slots stay empty at the ends of the order.
        EXPECT_EQ(faces().size(), c.position == 0 || c.position == 9 ? 2u : 3u) << c.position;
        // The rows of the list have ids from 4 on, so position 9 is checked as id 13.
        EXPECT_EQ(hof->getScoreList()->getSelectorMenuInfo()->getCheckedMenuItemId(1), 4 + c.position);
    }
    EXPECT_EQ(at(0)->getName(), "ANNA");
    auto* first = dynamic_cast<graphics::GraphicMenuItemButton*>(
        hof->getScoreList()->getSelectorMenuInfo()->getMenuItem(4));
    ASSERT_NE(first, nullptr);
    EXPECT_EQ(first->getText(), "ANNA") << "the ranking list starts with the best";
}

// The item pointers tell a slide from a rebuild: after a step of one, two of the three faces must
// be the same objects at a new x.
TEST_F(HallOfFameTest, AStepSlidesTheFacesAndAJumpRebuildsThem)
{
    hof->setVisible(true);
    goTo(4);
    std::map<int, GraphicMenuItem*> before = faces();
    ASSERT_EQ(before.size(), 3u);

    hof->onClick(3);  // one player on
    hof->update();
    std::map<int, GraphicMenuItem*> after = faces();
    ASSERT_EQ(after.size(), 3u);
    EXPECT_EQ(after[129], before[276]) << "the centre face slid left";
    EXPECT_EQ(after[276], before[423]) << "the right face slid to the centre";
    // The event group belongs to the slot and not to the face, so a face that slid from the centre
    // to the left has to change from 2 to 1.
    EXPECT_EQ(after[129]->getEventGroupId(), 1);
    EXPECT_EQ(after[276]->getEventGroupId(), 2);
    EXPECT_EQ(after[423]->getEventGroupId(), 3);
    EXPECT_EQ(names(), (std::map<int, std::string>{{129, at(4)->getName()}, {276, at(5)->getName()},
                                                   {423, at(6)->getName()}}));

    before = after;
    hof->onClick(1);  // and back
    hof->update();
    after = faces();
    // Stepping back moves the same two objects to the right again, and only the left slot needs a
    // new face.
    EXPECT_EQ(after[276], before[129]);
    EXPECT_EQ(after[423], before[276]);
    EXPECT_EQ(hof->getCurrentIndex(), 4);

    // A far row of the ranking list: every slot is built anew.
    before = after;
    // Id 12 is position 8, four places from position 4. It still has a neighbour on both sides,
    // hence three faces below.
    hof->getScoreList()->onClick(4 + 8);  // row 8, the second weakest
    hof->update();
    EXPECT_EQ(hof->getCurrentIndex(), 8);
    // Freed items' addresses may be reused, so the new slots are told by their players.
    EXPECT_EQ(faces().size(), 3u);
    EXPECT_EQ(names()[276], at(8)->getName());
}

TEST_F(HallOfFameTest, TheIntroPlaysUntilTheFirstPlayerIsShown)
{
    ASSERT_NE(hof->getMenuInfo()->getMenuItem(6), nullptr);
    hof->setVisible(true);
    // No game: the arrows ask for positions that do not exist.
    for (int id : {1, 3, 7, 8}) {
        hof->onClick(id);
        hof->update();
    }
    // -100 stands for no player shown yet. One step from it, to -99 or -101, is still outside 0 to
    // 9, so the arrows change nothing.
    EXPECT_EQ(hof->getCurrentIndex(), -100);
    EXPECT_NE(hof->getMenuInfo()->getMenuItem(6), nullptr);
    EXPECT_EQ(label(1), "l");
    EXPECT_EQ(label(3), "p");
    EXPECT_TRUE(faces().empty());

    // This call takes the row counted from 0, without the 4 that onClick of the list expects in
    // its ids.
    hof->setWantedFromScoreRow(9);
    hof->update();
    EXPECT_EQ(hof->getCurrentIndex(), 9);
    EXPECT_EQ(hof->getMenuInfo()->getMenuItem(6), nullptr);
    // With no game to follow, opening again keeps the last position. That is the end of the order,
    // so two slots have faces.
    hof->setVisible(false);
    hof->setVisible(true);
    EXPECT_EQ(hof->getMenuInfo()->getMenuItem(6), nullptr) << "the intro is gone for the rest of the run";
    EXPECT_EQ(hof->getCurrentIndex(), 9);
    EXPECT_EQ(faces().size(), 2u);
}

TEST_F(HallOfFameTest, OpeningFollowsThePlayerToMoveAndTheSideButtons)
{
    // 'O' is to move and is the player at position 6, so the screen opens there with button 8
    // checked.
    useGame(at(2), at(6), 'O');
    hof->setVisible(true);
    hof->update();
    EXPECT_EQ(hof->getCurrentIndex(), 6);
    EXPECT_TRUE(hof->getMenuInfo()->getMenuItem(8)->isChecked());
    EXPECT_FALSE(hof->getMenuInfo()->getMenuItem(7)->isChecked());

    hof->onClick(7);
    hof->update();
    EXPECT_EQ(hof->getCurrentIndex(), 2);
    EXPECT_TRUE(hof->getMenuInfo()->getMenuItem(7)->isChecked());
    EXPECT_FALSE(hof->getMenuInfo()->getMenuItem(8)->isChecked());

    // Position 3 is neither of the two people playing, so the step must clear both side buttons.
    hof->onClick(3);
    hof->update();
    EXPECT_EQ(hof->getCurrentIndex(), 3);
    EXPECT_FALSE(hof->getMenuInfo()->getMenuItem(7)->isChecked());
    EXPECT_FALSE(hof->getMenuInfo()->getMenuItem(8)->isChecked());
}

TEST_F(HallOfFameTest, APlayerWithoutAFaceKeepsItsTexts)
{
    // The face is taken away before the slot is built. The neighbours at 4 and 6 keep theirs,
    // which leaves two faces and an empty centre.
    at(5)->setFace(ot::RefPtr<graphics::Face>());
    hof->setVisible(true);
    goTo(5);
    std::map<int, GraphicMenuItem*> f = faces();
    EXPECT_EQ(f.size(), 2u);
    EXPECT_EQ(f.count(276), 0u);
    EXPECT_EQ(names()[276], at(5)->getName());
}

TEST_F(HallOfFameTest, CancelBringsBackTheBoardAndTheStatusPanel)
{
    if (!menu->openMenu(13))
        GTEST_SKIP() << "the main menu does not open the hall of fame yet";
    EXPECT_TRUE(hof->isVisible());
    EXPECT_TRUE(hof->getScoreList()->isVisible());
    EXPECT_FALSE(graphics::GraphicBoard::getInstance()->isVisible());
    // The click is given in window pixels, so it depends on where the cancel button stands. It has
    // to undo all that opening did: the list goes too, the board and the panel return, and the
    // menu is back in state 0.
    guitest::click(135, 475);
    EXPECT_FALSE(hof->isVisible());
    EXPECT_FALSE(hof->getScoreList()->isVisible());
    EXPECT_TRUE(graphics::GraphicBoard::getInstance()->isVisible());
    EXPECT_TRUE(graphics::GraphicExtensionMenu::getInstance()->isVisible());
    EXPECT_EQ(menu->getMenuState(), 0);
}

TEST_F(HallOfFameTest, Screenshot)
{
    useGame(at(5), at(3), 'X');
    // The screen is shown here without the main menu's help, so the board, the panel, the menu
    // state and the checked button are set by hand.
    graphics::GraphicBoard::getInstance()->setVisible(false);
    graphics::GraphicExtensionMenu::getInstance()->setVisible(false);
    menu->setMenuState(3);
    menu->getMenuInfo()->getMenuItem(8)->setChecked(true);
    hof->setVisible(true);
    // Before the first player: the intro plays in the centre.
    for (int i = 0; i < 10; ++i)
        SDL_FreeSurface(context.drawFrame());
    // The caller owns each surface drawFrame returns, so the ten before this one were freed as
    // they came.
    SDL_Surface* intro = context.drawFrame();
    context.save(intro, "hall-of-fame-intro.png");
    EXPECT_GT(detail(intro, 129, 102, 438, 160), 1000) << "the intro shows its title";
    SDL_FreeSurface(intro);
    // Only now does the screen turn to the player to move, 'X' at position 5, which has neighbours
    // for both outer slots.
    hof->update();
    ASSERT_EQ(hof->getCurrentIndex(), 5);
    // A few frames, so that the faces are past their first picture.
    for (int i = 0; i < 6; ++i) {
        SDL_Surface* s = context.drawFrame();
        SDL_FreeSurface(s);
    }
    SDL_Surface* shot = context.drawFrame();
    context.save(shot, "hall-of-fame.png");

    // Starting 10 in and 120 wide, the area stays inside one slot, so a face next door cannot make
    // up for a missing one.
    for (int x : {129, 276, 423})
        EXPECT_GT(detail(shot, x + 10, 110, 120, 140), 800) << "a face stands in the slot at " << x;
    for (int x : {129, 276, 423})
        EXPECT_GT(detail(shot, x, 287, 142, 170), 150) << "the slot at " << x << " carries its lines";
    EXPECT_GT(detail(shot, 276, 79, 146, 22), 20) << "the centre's rank";
    EXPECT_GT(detail(shot, 611, 96, 154, 110), 200) << "the ranking list";
    SDL_FreeSurface(shot);
}

} // namespace
