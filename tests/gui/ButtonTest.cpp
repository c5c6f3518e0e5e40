/*
 * Checks menu buttons from their type records down to the blits they issue. The fixture loads the
 * shared animation tables before a test and releases them afterwards, since buttons take their
 * pictures from them. Tests usually build a button, drive it by simulated mouse input or by
 * setting its state, draw it under a BlitRecorder and compare texture, source rect and position,
 * while the recording menu shows which clicks arrived. State 0 is the normal look, 1 hover and 3
 * disabled.
 */
#include "GuiSuite.h"

#include "graphics/anim/Animation.h"
#include "graphics/toolkit/GraphicFont.h"
#include "graphics/toolkit/GraphicMenuInfo.h"
#include "graphics/toolkit/GraphicMenuItemButton.h"
#include "graphics/screens/GraphicMenuItemButtonEngine.h"
#include "graphics/screens/GraphicMenuItemButtonMove.h"
#include "graphics/toolkit/GraphicMenuItemRadioButton.h"
#include "graphics/toolkit/GraphicMenuItemText.h"

#include <gtest/gtest.h>

#include <set>

namespace {

using namespace guitest;
using graphics::GraphicMenuItemButton;

class ButtonTest : public GuiSuite {
protected:
    void SetUp() override
    {
        // Must run before a button is built: one constructed without the tables has no animations.
        GraphicMenuItemButton::initAnimationInfos();
        EventObject::setLButtonDown(false);
        // Button up and pointer outside the window, so no hover or press is carried over from an
        // earlier test.
        lastMouseX = lastMouseY = -1;
    }
    void TearDown() override { GraphicMenuItemButton::releaseAnimationInfos(); }

    // Blits of the button's cells (texture 1), in order.
    static std::vector<gfx::BltRecord> cells(const BlitRecorder& rec, int texture)
    {
        std::vector<gfx::BltRecord> v;
        // A record may name its texture by table index, or hold index -1 and just the texture
        // itself; both count as a match. The test for texture >= 0 guards the table lookup.
        for (const auto& r : rec.records)
            if (r.textureIndex == texture || (texture >= 0 && r.textureIndex == -1 && r.texture == textureInfoTable[texture].texture))
                v.push_back(r);
        return v;
    }
};

// Every picture row is in the picture table and the two FLIC rows in the FLIC
// table; no row is in both.
TEST_F(ButtonTest, EachAnimationRowLivesInExactlyOneTable)
{
    for (int row = 0; row < GraphicMenuItemButton::ANIMATION_ROW_COUNT; ++row)
        EXPECT_EQ(row <= 100 ? 1 : 2, GraphicMenuItemButton::getAnimationRowKind(row)) << row;
    // A set, so a row shared by several states or types is counted once.
    std::set<int> used;
    for (int t = 0; t < GraphicMenuItemButton::BUTTON_TYPE_COUNT; ++t)
        for (const auto& s : GraphicMenuItemButton::getButtonTypeRecord(t)->states)
            used.insert(s.row);
    EXPECT_EQ(103u, used.size());
    // One past the last type and one before the first: both must give null, not a stray record.
    EXPECT_EQ(nullptr, GraphicMenuItemButton::getButtonTypeRecord(32));
    EXPECT_EQ(nullptr, GraphicMenuItemButton::getButtonTypeRecord(-1));
}

// The cell each state of each picture type shows, as the button catalogue
// lists them: {texture, x0, y0, x1, y1, x2, y2, x3, y3}; -1 for no picture.
TEST_F(ButtonTest, EveryPictureTypeShowsItsCatalogueCells)
{
    // The index is the button type. Row 0 is a placeholder that keeps the two aligned, and the
    // loop below starts at type 1.
    const int cells[30][9] = {
        {-1},
        {1, 0, 0, -1, -1, -1, -1, -1, -1},
        {1, 0, 0, 0, 0, 102, 0, 102, 0},
        {1, 0, 22, 0, 22, 102, 22, 102, 22},
        {1, 0, 220, 0, 220, 0, 242, 0, 242},
        {1, 0, 220, 0, 220, 0, 242, 0, 242},
        {1, 0, 220, 0, 220, 0, 242, 0, 242},
        {1, 0, 220, 0, 220, 0, 242, 0, 242},
        {1, 0, 264, 0, 264, 0, 286, 0, 286},
        {1, 0, 0, 0, 0, 102, 0, 0, 0},
        {20, 25, 0, 50, 0, 75, 0, 0, 0},
        {20, 25, 69, 50, 69, 75, 69, 0, 69},
        {20, 0, 46, 0, 46, 25, 46, -1, -1},
        {1, 204, 0, 204, 0, 204, 11, 204, 22},
        {32, 313, 0, 288, 0, 338, 0, 363, 0},
        {32, 313, 22, 288, 22, 338, 22, 363, 22},
        {1, 0, 44, 0, 44, 140, 44, 140, 44},
        {1, 0, 66, 0, 66, 140, 66, 140, 66},
        {1, 0, 88, 0, 88, 154, 88, 154, 88},
        {1, 0, 110, 0, 110, 154, 110, 154, 110},
        {1, 0, 308, 0, 308, 0, 330, 0, 330},
        {1, 0, 352, 0, 352, 0, 374, 0, 374},
        {1, 0, 176, 0, 176, 206, 176, 206, 176},
        {1, 0, 198, 0, 198, 206, 198, 206, 198},
        {35, 0, 0, 0, 0, 0, 0, 0, 0},
        {35, 79, 0, 79, 0, 79, 0, 79, 0},
        {35, 0, 24, 0, 24, 0, 24, 0, 24},
        {35, 79, 24, 79, 24, 79, 24, 79, 24},
        {35, 0, 48, 42, 48, 84, 48, 0, 48},
        {35, 0, 72, 42, 72, 84, 72, 0, 72},
    };
    for (int type = 1; type < 30; ++type) {
        const int texture = cells[type][0];
        // Leaves out just the types whose picture is absent; the others are still checked.
        if (!gfxContext->hasTexture(texture))
            continue;
        GraphicMenuItemButton b(50, 60, "", type, 4, true, nullptr);
        for (int state = 0; state < 4; ++state) {
            // Draws the state's own animation, not the whole item, because the item can put the
            // normal cell underneath and so add a second record.
            graphics::Animation* a = b.getAnimation(state);
            BlitRecorder rec;
            if (a != nullptr)
                a->draw();
            // State s is in columns 1 + 2s and 2 + 2s. For type 10, state 2 reads columns 5 and 6
            // and expects the cell at (75, 0).
            const int x = cells[type][1 + 2 * state], y = cells[type][2 + 2 * state];
            if (x < 0) {
                EXPECT_TRUE(rec.records.empty()) << "type " << type << " state " << state;
                continue;
            }
            // Has to be an ASSERT, since records[0] is read right after it.
            ASSERT_EQ(1u, rec.records.size()) << "type " << type << " state " << state;
            const auto& r = rec.records[0];
            EXPECT_EQ(textureInfoTable[texture].texture, r.texture) << "type " << type;
            EXPECT_EQ(x, r.rect.left) << "type " << type << " state " << state;
            EXPECT_EQ(y, r.rect.top) << "type " << type << " state " << state;
            EXPECT_EQ(GraphicMenuItemButton::getButtonWidth(type), r.rect.right - r.rect.left) << "type " << type;
            EXPECT_EQ(50, r.x);
        }
    }
}

TEST_F(ButtonTest, SizesComeFromTheTypesFirstCell)
{
    // Type 0 has a size although it has no picture, and the unknown type 99 gives 0 by 0.
    struct Case {
        int type, w, h;
    } cases[] = {{0, 102, 22}, {4, 438, 22}, {10, 25, 45}, {12, 25, 23}, {13, 154, 11}, {24, 79, 24},
                 {28, 42, 24}, {30, 206, 22}, {31, 102, 45}, {99, 0, 0}};
    for (const Case& c : cases) {
        EXPECT_EQ(c.w, GraphicMenuItemButton::getButtonWidth(c.type)) << c.type;
        EXPECT_EQ(c.h, GraphicMenuItemButton::getButtonHeight(c.type)) << c.type;
    }
}

TEST_F(ButtonTest, TypeZeroClicksButNeverDraws)
{
    auto* b = new GraphicMenuItemButton(10, 10, "GO", 0, 4, true, &menu);
    menu.getMenuInfo()->addMenuItem(b);
    menu.setVisible(true);
    BlitRecorder rec;
    b->drawItem();
    EXPECT_TRUE(rec.records.empty());
    // Inside the area of 102 by 22 that starts at (10, 10), so the click lands by size alone.
    click(20, 20);
    EXPECT_EQ(std::vector<int>{4}, menu.clicks);
}

TEST_F(ButtonTest, HoverDrawsTheNormalCellThenTheHoverCellWithDeferredText)
{
    if (!gfxContext->hasTexture(1))
        GTEST_SKIP() << "buttons.png not generated";
    auto* b = new GraphicMenuItemButton(100, 200, "PLAY", 2, 4, true, &menu);
    menu.getMenuInfo()->addMenuItem(b);
    menu.setVisible(true);
    // Within the button, which covers x 100 to 201 and y 200 to 221.
    move(110, 210);
    ASSERT_EQ(1, b->getState());
    BlitRecorder rec;
    b->drawItem();
    const auto c = cells(rec, 1);
    // Both cells lie at (0, 0) in the texture, so it is the count of two that shows the hover cell
    // was drawn as well as the normal one.
    ASSERT_EQ(2u, c.size());
    EXPECT_EQ(0, c[0].rect.left);  // state 0 cell
    EXPECT_EQ(0, c[1].rect.left);  // state 1 cell of type 2 is at (0,0) too
    EXPECT_FALSE(c[0].deferred);
    // Text: immediate variant 0 with the base, deferred variant 1 over it.
    bool immediateText = false, deferredText = false;
    for (const auto& r : rec.records) {
        if (r.textureIndex == 6 && !r.deferred)
            immediateText = true;
        // Variant 1 of the font is found in texture rows 24 to 47, which tells the hover text from
        // variant 0.
        if (r.textureIndex == 6 && r.deferred && r.rect.top >= 24 && r.rect.top < 48)
            deferredText = true;
    }
    EXPECT_TRUE(immediateText);
    EXPECT_TRUE(deferredText);

    // Drops the hover frame's records, so the count of two below belongs to the pressed frame
    // alone.
    rec.clear();
    press(110, 210);
    b->drawItem();
    const auto p = cells(rec, 1);
    ASSERT_EQ(2u, p.size());
    EXPECT_EQ(102, p[1].rect.left);  // pressed cell
}

TEST_F(ButtonTest, DisabledDrawsOnlyTheDisabledCell)
{
    if (!gfxContext->hasTexture(1))
        GTEST_SKIP() << "buttons.png not generated";
    auto* b = new GraphicMenuItemButton(100, 200, "PLAY", 3, 4, true, &menu);
    menu.getMenuInfo()->addMenuItem(b);
    b->setEnabled(false);
    b->setState(3);
    BlitRecorder rec;
    b->drawItem();
    const auto c = cells(rec, 1);
    // A single record: unlike hover and pressed, the disabled look has no normal cell below it.
    // For type 3 it is the cell at (102, 22).
    ASSERT_EQ(1u, c.size());
    EXPECT_EQ(102, c[0].rect.left);
    EXPECT_EQ(22, c[0].rect.top);
}

TEST_F(ButtonTest, MarksSitTwentyPixelsInsideBothEnds)
{
    if (!gfxContext->hasTexture(1))
        GTEST_SKIP() << "buttons.png not generated";
    // The caption is empty, so the only blits expected from texture 6 are the two marks.
    auto* b = new GraphicMenuItemButton(129, 300, "", 5, 4, true, &menu);
    menu.getMenuInfo()->addMenuItem(b);
    BlitRecorder rec;
    b->drawItem();
    std::vector<int> xs;
    for (const auto& r : rec.records)
        if (r.textureIndex == 6)
            xs.push_back(r.x);
    ASSERT_EQ(2u, xs.size());
    EXPECT_EQ(129 + 20, xs[0]);
    // The right mark ends 20 pixels before the button's end: 129 + 438 - 20 = 547, less the width
    // of the "x" to get its left edge.
    EXPECT_EQ(129 + 438 - 20 - graphics::GraphicFont::getTextWidth(3, "x"), xs[1]);
}

TEST_F(ButtonTest, NewTypeResetsTheStateAndBadTypesAreRefused)
{
    LogCapture log("graphic.GraphicMenuItemButton");
    auto* b = new GraphicMenuItemButton(0, 0, "A", 2, 4, true, &menu);
    menu.getMenuInfo()->addMenuItem(b);
    b->setState(1);
    // Setting the type it already has must leave the state alone; only the change to 3 below
    // resets it.
    b->setType(2);
    EXPECT_EQ(1, b->getState());
    b->setType(3);
    EXPECT_EQ(0, b->getState());
    EXPECT_EQ(3, b->getType());
    // An unknown type is logged and the old one kept, whereas the constructor below, with no old
    // type to keep, falls back to 0.
    b->setType(40);
    EXPECT_EQ(3, b->getType());
    EXPECT_TRUE(log.contains("unknown button type: 40"));
    auto* odd = new GraphicMenuItemButton(0, 0, "A", -7, 5, true, &menu);
    menu.getMenuInfo()->addMenuItem(odd);
    EXPECT_EQ(0, odd->getType());
}

TEST_F(ButtonTest, ButtonBuiltBeforeTheTablesHasNoPicturesAndDrawsNothing)
{
    // Undoes the fixture's loading. TearDown releases once more, so releasing twice in a row has
    // to work.
    GraphicMenuItemButton::releaseAnimationInfos();
    auto* b = new GraphicMenuItemButton(0, 0, "A", 2, 4, true, &menu);
    menu.getMenuInfo()->addMenuItem(b);
    EXPECT_EQ(nullptr, b->getAnimation(0));
    // Moving the button and changing its state must cope with the null animations.
    b->setPosX(5);
    b->setState(1);
    BlitRecorder rec;
    b->drawItem();
    // The caption may still be drawn; what must be missing is any blit from the button texture.
    for (const auto& r : rec.records)
        EXPECT_NE(1, r.textureIndex);
}

TEST_F(ButtonTest, LockedEngineRowStaysDisabledUnlessChecked)
{
    auto* b = new graphics::GraphicMenuItemButtonEngine(0, 0, "ENGINE", 13, 4, true, &menu);
    menu.getMenuInfo()->addMenuItem(b);
    b->setAboveRatingLimit(true);
    EXPECT_FALSE(b->isEnabled());
    EXPECT_EQ(3, b->getState());
    // While the row is locked and unchecked, a request to enable it is ignored.
    b->setEnabled(true);
    EXPECT_FALSE(b->isEnabled());
    // Checking moves the row to state 2 and lifts the block, so the next setEnabled(true) takes
    // effect.
    b->setChecked(true);
    EXPECT_EQ(2, b->getState());
    b->setEnabled(true);
    EXPECT_TRUE(b->isEnabled());
    // Unchecking brings the lock back at once, because the rating limit is still set.
    b->setChecked(false);
    EXPECT_EQ(3, b->getState());
    // Removing the limit enables the row by itself, with no further setEnabled call.
    b->setAboveRatingLimit(false);
    EXPECT_TRUE(b->isEnabled());
}

TEST_F(ButtonTest, RadioSwapsItsLookBeforeTheMenuHearsOfTheClick)
{
    class Watching : public RecordingMenu {
    public:
        void onClick(int dId) override
        {
            RecordingMenu::onClick(dId);
            // Sampled inside the callback, because a look after the click could not tell whether
            // the swap came before or after the menu was told.
            onWhenClicked = radio->isOn();
        }
        graphics::GraphicMenuItemRadioButton* radio = nullptr;
        bool onWhenClicked = false;
    };
    Watching m;
    // Set after construction, as the radio button needs the menu's address first.
    m.radio = new graphics::GraphicMenuItemRadioButton(10, 10, "ON", 0, 9, true, &m);
    m.getMenuInfo()->addMenuItem(m.radio);
    m.setVisible(true);
    EXPECT_EQ(25, m.radio->getActiveButton()->getType());
    click(15, 15);
    EXPECT_EQ(std::vector<int>{9}, m.clicks);
    EXPECT_TRUE(m.onWhenClicked);
    // One click swaps the active button from type 25 to type 24, and the other one is hidden so
    // that they don't overlap.
    EXPECT_EQ(24, m.radio->getActiveButton()->getType());
    EXPECT_TRUE(m.radio->getActiveButton()->isVisible());
    EXPECT_FALSE(m.radio->getInactiveButton()->isVisible());

    // Radio kind 5 is not accepted and becomes kind 0.
    graphics::GraphicMenuItemRadioButton odd(0, 0, "", 5, 1, false, nullptr);
    EXPECT_EQ(0, odd.getRadioKind());
}

TEST_F(ButtonTest, MoveRowDrawsItsSecondTextAtItsOwnX)
{
    if (!gfxContext->hasTexture(1))
        GTEST_SKIP() << "buttons.png not generated";
    auto* b = new graphics::GraphicMenuItemButtonMove(611, 96, "     x 1.", 13, 4, true, &menu);
    b->setSecondText("(10,J)");
    // 707 is 96 pixels right of the row's own x of 611 and still within its width of 154.
    b->setSecondTextX(707);
    menu.getMenuInfo()->addMenuItem(b);
    BlitRecorder rec;
    b->drawItem();
    bool atSecond = false;
    for (const auto& r : rec.records)
        atSecond = atSecond || (r.textureIndex == 5 && r.x == 707);
    EXPECT_TRUE(atSecond);
}

// Type 30 is a single FLIC animation: only the current state is drawn, and
// it steps by the flip time.
TEST_F(ButtonTest, SingleAnimationTypeDrawsOnlyTheCurrentState)
{
    auto* b = new GraphicMenuItemButton(300, 300, "HOME", 30, 4, true, &menu);
    menu.getMenuInfo()->addMenuItem(b);
    ASSERT_NE(nullptr, b->getAnimation(0));
    // An absent FLIC shows up as an animation without frames, not as a null pointer.
    if (b->getAnimation(0)->getFrameCount() <= 0)
        GTEST_SKIP() << "butt01.flc not generated";
    b->setState(1);
    auto animationBlits = [](const BlitRecorder& rec) {
        int n = 0;
        // FLIC frames are recorded without a table index; the position separates them from other
        // such blits.
        for (const auto& r : rec.records)
            n += r.textureIndex < 0 && r.x == 300 && r.y == 300 ? 1 : 0;
        return n;
    };
    g_last_flip_time = 10000;
    int steps = 0;
    int frame = b->getAnimation(1)->getFrameIndex();
    for (int i = 0; i < 6; ++i) {
        BlitRecorder rec;
        b->drawItem();
        EXPECT_EQ(1, animationBlits(rec));
        // The six draws happen at times 10000 to 10300 in steps of 60. Those at 10000, 10120 and
        // 10240 arm the animation; those at 10060, 10180 and 10300 advance it.
        g_last_flip_time += 60;
        if (b->getAnimation(1)->getFrameIndex() != frame) {
            ++steps;
            frame = b->getAnimation(1)->getFrameIndex();
        }
    }
    EXPECT_EQ(3, steps);  // armed on one frame, stepped on the next
}

TEST_F(ButtonTest, CentredTextWiderThanItsItemStartsLeftOfIt)
{
    // The item is only 10 wide, so a longer caption centred on it sticks out at both sides and
    // begins left of x 100.
    graphics::GraphicMenuItemText wide(100, 0, 10, 12, "A LONG CAPTION", 1, 0, 1, true, nullptr);
    EXPECT_LT(wide.getTextX(), 100);
    wide.setCentered(false);
    EXPECT_EQ(100, wide.getTextX());
    // Moving the item must carry both the text and the hit area along: (205, 5) is inside only
    // once the box starts at x 200.
    wide.moveToX(200);
    EXPECT_EQ(200, wide.getTextX());
    EXPECT_TRUE(wide.contains(205, 5));
}

} // namespace
