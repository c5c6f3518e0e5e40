#include "GuiGfx.h"
#include "GuiTestSupport.h"

#include "graphics/board/GBScreenCommand.h"
#include "graphics/board/GraphicBoard.h"
#include "graphics/anim/Animation.h"
#include "graphics/toolkit/GraphicCursor.h"
#include "graphics/toolkit/GraphicMenuInfo.h"
#include "graphics/toolkit/GraphicMenuItemAnimation.h"
#include "graphics/toolkit/GraphicObject.h"
#include "graphics/board/GraphicSquare.h"

#include <gtest/gtest.h>

#include <cstdlib>

namespace {

using namespace guitest;
using graphics::GraphicBoard;
using ot::RefPtr;

// One frame as DrawScreen makes it: every visible drawable, the deferred
// blits, the cursor.
SDL_Surface* drawFrame(GuiGfx& gfxContext)
{
    gfxContext.clear();
    for (graphics::GraphicObject* o : graphics::GraphicObject::getGraphicObjectVector())
        if (o != nullptr && o->isVisible())
            o->draw();
    drawSignedBltObjects();
    if (graphicCursor != nullptr)
        graphicCursor->draw();
    return gfxContext.capture();
}

TEST(BoardScreenshotTest, APositionShowsStonesNumbersAndMarksOnTheWood)
{
    GuiGfx gfxContext;
    if (!gfxContext.ready() || !gfxContext.hasTexture(10) || !gfxContext.hasTexture(0))
        GTEST_SKIP() << "the game folder's pictures are not generated";
    applicationState = APP_STATE_RUNNING;
    RefPtr<GraphicBoard> board(new GraphicBoard(19, 19));
    board->setVisible(true);
    SDL_Surface* empty = drawFrame(gfxContext);

    struct Stone {
        int c, r, type, number;
    } stones[] = {{9, 9, 14, 1}, {10, 9, 15, 2}, {10, 10, 14, 3}, {8, 8, 15, 4}, {11, 11, 14, 5},
                  {9, 11, 15, 6}, {12, 12, 63, 7}};
    for (const Stone& s : stones) {
        const int index = s.r * 19 + s.c;
        auto* set = new graphics::GBScreenCommand(board, graphics::GB_SET_SQUARE_TYPE, index, s.type);
        board->addCommand(RefPtr<game::Command>(set));
        auto* number = new graphics::GBScreenCommand(board, graphics::GB_SET_SQUARE_NUMBER, index);
        number->setMoveNumber(s.number);
        board->addCommand(RefPtr<game::Command>(number));
        auto* show = new graphics::GBScreenCommand(board, graphics::GB_SET_SQUARE_NUMBER_VISIBLE, index);
        show->setShowNumber(true);
        board->addCommand(RefPtr<game::Command>(show));
    }
    board->addCommand(RefPtr<game::Command>(new graphics::GBScreenCommand(board, graphics::GB_SET_SQUARE_TYPE, 13 * 19 + 13, 65)));
    board->getSquare(13 * 19 + 13)->setShowNumber(false);  // as the advice drawing leaves it
    auto* last = new graphics::GBScreenCommand(board, graphics::GB_SET_LAST_MOVE);
    last->setLastMove(12 * 19 + 12);
    board->addCommand(RefPtr<game::Command>(last));
    GraphicBoard::executeCommandsOfAllBoards();

    auto probeBefore = graphics::GraphicCursor::pointerInsideWindow;
    graphics::GraphicCursor::pointerInsideWindow = [] { return -1; };
    graphics::GraphicCursor cursor;
    graphicCursor = &cursor;
    cursor.setVisible(true);
    cursor.setType(1);
    cursor.setPosition(130 + 23 * 6 + 4, 56 + 23 * 14 + 4);

    SDL_Surface* shot = drawFrame(gfxContext);
    gfxContext.save(shot, "board-position.png");

    auto probe = [&](SDL_Surface* s, int c, int r) { return GuiGfx::pixel(s, 130 + 23 * c + 6, 56 + 23 * r + 5); };
    // Empty squares keep the board picture; stones cover it.
    EXPECT_EQ(probe(empty, 0, 0), probe(shot, 0, 0));
    EXPECT_EQ(probe(empty, 15, 3), probe(shot, 15, 3));
    for (const Stone& s : stones)
        EXPECT_NE(probe(empty, s.c, s.r), probe(shot, s.c, s.r)) << s.c << "," << s.r;
    const int wood = GuiGfx::brightness(probe(empty, 9, 9));
    EXPECT_LT(GuiGfx::brightness(probe(shot, 9, 9)), wood - 60);      // X: dark stone
    EXPECT_GT(GuiGfx::brightness(probe(shot, 10, 9)), wood + 10);     // O: light stone
    EXPECT_NE(probe(empty, 13, 13), probe(shot, 13, 13));     // advice mark
    // Around the last-move ring and the advice mark the board's own wood and
    // grid stay: no square of other wood frames them.
    for (int sq : {12, 13}) {
        const int left = 130 + 23 * sq, top = 56 + 23 * sq;
        for (int dy = 0; dy < 22; ++dy)
            for (int dx = 0; dx < 22; ++dx) {
                const double ex = dx - 11.0, ey = dy - 11.0;  // pixel centre to the stone's centre
                if (ex * ex + ey * ey > 12.5 * 12.5) {
                    EXPECT_EQ(GuiGfx::pixel(empty, left + dx, top + dy), GuiGfx::pixel(shot, left + dx, top + dy))
                        << "square " << sq << " at " << dx << "," << dy;
                }
            }
    }
    // The edge numbers of the last move stand out from the others.
    const int x = 130 + 23 * 12;
    bool differs = false;
    for (int dx = 0; dx < 22 && !differs; ++dx)
        for (int dy = 0; dy < 12 && !differs; ++dy)
            differs = GuiGfx::pixel(shot, x + dx, 41 + dy) != GuiGfx::pixel(empty, x + dx, 41 + dy);
    EXPECT_TRUE(differs);

    SDL_FreeSurface(empty);
    SDL_FreeSurface(shot);
    graphicCursor = nullptr;
    graphics::GraphicCursor::pointerInsideWindow = probeBefore;
    graphics::GraphicCursor::releaseAnimationInfos();
    applicationState = APP_STATE_INTRO;
}

// The clear screen is a light that sweeps the board from left to right: ahead
// of it the board as it was shows through (its black is transparent), behind
// it the empty board.
TEST(BoardScreenshotTest, TheClearScreenLeavesTheBoardShowingAheadOfItsSweep)
{
    GuiGfx gfxContext;
    if (!gfxContext.ready() || !gfxContext.hasTexture(10))
        GTEST_SKIP() << "the game folder's pictures are not generated";
    applicationState = APP_STATE_RUNNING;
    RefPtr<GraphicBoard> board(new GraphicBoard(19, 19));
    board->setVisible(true);
    SDL_Surface* empty = drawFrame(gfxContext);
    for (int c : {1, 17})
        board->addCommand(RefPtr<game::Command>(
            new graphics::GBScreenCommand(board, graphics::GB_SET_SQUARE_TYPE, 9 * 19 + c, 14)));
    GraphicBoard::executeCommandsOfAllBoards();
    SDL_Surface* stones = drawFrame(gfxContext);

    board->showClearScreen();
    auto* item = dynamic_cast<graphics::GraphicMenuItemAnimation*>(board->getMenuInfo()->getMenuItem(1));
    ASSERT_NE(item, nullptr);
    RefPtr<graphics::Animation> sweep = item->getAnimation();
    ASSERT_TRUE(sweep);
    const SDL_Rect area{129, 55, 438, 438};
    auto differing = [&](SDL_Surface* a, SDL_Surface* b) {
        int n = 0;
        for (int y = area.y; y < area.y + area.h; ++y)
            for (int x = area.x; x < area.x + area.w; ++x)
                n += GuiGfx::pixel(a, x, y) != GuiGfx::pixel(b, x, y) ? 1 : 0;
        return n;
    };
    // Mean brightness difference over one square.
    auto distance = [](SDL_Surface* a, SDL_Surface* b, int column) {
        const int x0 = 130 + 23 * column, y0 = 56 + 23 * 9;
        long sum = 0;
        for (int y = y0; y < y0 + 22; ++y)
            for (int x = x0; x < x0 + 22; ++x)
                sum += std::abs(GuiGfx::brightness(GuiGfx::pixel(a, x, y)) - GuiGfx::brightness(GuiGfx::pixel(b, x, y)));
        return sum / (22 * 22);
    };
    // Before the light comes in, the whole board shows as it was.
    SDL_Surface* first = drawFrame(gfxContext);
    gfxContext.save(first, "board-clear-first.png");
    EXPECT_EQ(differing(first, stones), 0);
    // Half way, the left stone is swept away and the right one still shows.
    while (sweep->getFrameIndex() < sweep->getFrameCount() / 2)
        sweep->updateFrame();
    SDL_Surface* half = drawFrame(gfxContext);
    gfxContext.save(half, "board-clear-half.png");
    EXPECT_LT(distance(half, empty, 1) * 4, distance(half, stones, 1));
    EXPECT_EQ(distance(half, stones, 17), 0);
    EXPECT_GT(distance(half, empty, 17), 20);

    for (SDL_Surface* s : {empty, stones, first, half})
        SDL_FreeSurface(s);
    applicationState = APP_STATE_INTRO;
}

} // namespace
