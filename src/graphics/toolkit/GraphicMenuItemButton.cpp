/*
 * Draws buttons of fixed types from tables that give, for each look state, a picture or FLIC row,
 * a font and optional marks at both ends. initAnimationInfos must run before buttons are created,
 * because setAnimation builds a button's four animations from the shared infos; without them it
 * logs an error and leaves the state empty. setType picks the record, setState rewinds the
 * animation it switches to, and drawItem draws either one animation or a base layer with the over
 * or pressed layer on top.
 */
#include "graphics/toolkit/GraphicMenuItemButton.h"

#include "gfx.h"
#include "graphics/anim/Animation.h"
#include "graphics/anim/FlicAnimation.h"
#include "graphics/anim/PictureAnimation.h"
#include "graphics/faces/FlicAnimationInfo.h"
#include "graphics/faces/PictureAnimationInfo.h"
#include "graphics/toolkit/GraphicFont.h"
#include "utils/utils.h"

#include <log4cpp/Category.hh>

#include <vector>

namespace graphics {

namespace {

log4cpp::Category& logger()
{
    static log4cpp::Category& c = getCategory("graphic.GraphicMenuItemButton");
    return c;
}

// Geometry of a picture row: texture, cell size and the cell's top-left.
struct RowCell {
    // x and y are pixels inside the texture, not on screen: row 38 is the 25 by 22 cell at 288, 0
    // of texture 32.
    int texture, w, h, x, y;
};

// Picture rows 0 to 100 (row 0 draws nothing); FLIC rows are 101 and 102.
const RowCell rowCells[101] = {
    {1, 102, 22, 0, 0},                                                                           // 0
    {1, 102, 22, 0, 0},                                                                           // 1
    {1, 102, 22, 0, 0},    {1, 102, 22, 0, 0},    {1, 102, 22, 102, 0},   {1, 102, 22, 102, 0},   // 2-5
    {1, 102, 22, 0, 22},   {1, 102, 22, 0, 22},   {1, 102, 22, 102, 22},  {1, 102, 22, 102, 22},  // 6-9
    {1, 438, 22, 0, 220},  {1, 438, 22, 0, 220},  {1, 438, 22, 0, 242},   {1, 438, 22, 0, 242},   // 10-13
    {1, 438, 22, 0, 264},  {1, 438, 22, 0, 264},  {1, 438, 22, 0, 286},   {1, 438, 22, 0, 286},   // 14-17
    {1, 102, 22, 0, 0},    {1, 102, 22, 0, 0},    {1, 102, 22, 102, 0},   {1, 102, 22, 0, 0},     // 18-21
    {20, 25, 45, 25, 0},   {20, 25, 45, 50, 0},   {20, 25, 45, 75, 0},    {20, 25, 45, 0, 0},     // 22-25
    {20, 25, 45, 25, 69},  {20, 25, 45, 50, 69},  {20, 25, 45, 75, 69},   {20, 25, 45, 0, 69},    // 26-29
    {20, 25, 23, 0, 46},   {20, 25, 23, 0, 46},   {20, 25, 23, 25, 46},                           // 30-32
    {1, 154, 11, 204, 0},  {1, 154, 11, 204, 0},  {1, 154, 11, 204, 11},  {1, 154, 11, 204, 22},  // 33-36
    {32, 25, 22, 313, 0},  {32, 25, 22, 288, 0},  {32, 25, 22, 338, 0},   {32, 25, 22, 363, 0},   // 37-40
    {32, 25, 22, 313, 22}, {32, 25, 22, 288, 22}, {32, 25, 22, 338, 22},  {32, 25, 22, 363, 22},  // 41-44
    {1, 140, 22, 0, 44},   {1, 140, 22, 0, 44},   {1, 140, 22, 140, 44},  {1, 140, 22, 140, 44},  // 45-48
    {1, 140, 22, 0, 66},   {1, 140, 22, 0, 66},   {1, 140, 22, 140, 66},  {1, 140, 22, 140, 66},  // 49-52
    {1, 154, 22, 0, 88},   {1, 154, 22, 0, 88},   {1, 154, 22, 154, 88},  {1, 154, 22, 154, 88},  // 53-56
    {1, 154, 22, 0, 110},  {1, 154, 22, 0, 110},  {1, 154, 22, 154, 110}, {1, 154, 22, 154, 110}, // 57-60
    {1, 145, 22, 0, 308},  {1, 145, 22, 0, 308},  {1, 145, 22, 0, 330},   {1, 145, 22, 0, 330},   // 61-64
    {1, 145, 22, 0, 352},  {1, 145, 22, 0, 352},  {1, 145, 22, 0, 374},   {1, 145, 22, 0, 374},   // 65-68
    {1, 206, 22, 0, 176},  {1, 206, 22, 0, 176},  {1, 206, 22, 206, 176}, {1, 206, 22, 206, 176}, // 69-72
    {1, 206, 22, 0, 198},  {1, 206, 22, 0, 198},  {1, 206, 22, 206, 198}, {1, 206, 22, 206, 198}, // 73-76
    {35, 79, 24, 0, 0},    {35, 79, 24, 0, 0},    {35, 79, 24, 0, 0},     {35, 79, 24, 0, 0},     // 77-80
    {35, 79, 24, 79, 0},   {35, 79, 24, 79, 0},   {35, 79, 24, 79, 0},    {35, 79, 24, 79, 0},    // 81-84
    {35, 79, 24, 0, 24},   {35, 79, 24, 0, 24},   {35, 79, 24, 0, 24},    {35, 79, 24, 0, 24},    // 85-88
    {35, 79, 24, 79, 24},  {35, 79, 24, 79, 24},  {35, 79, 24, 79, 24},   {35, 79, 24, 79, 24},   // 89-92
    {35, 42, 24, 0, 48},   {35, 42, 24, 42, 48},  {35, 42, 24, 84, 48},   {35, 42, 24, 0, 48},    // 93-96
    {35, 42, 24, 0, 72},   {35, 42, 24, 42, 72},  {35, 42, 24, 84, 72},   {35, 42, 24, 0, 72},    // 97-100
};

// Stored at row number minus 101: row 102 is entry 1. The size is given here so that a button's
// size can be told from the tables alone.
struct FlicRow {
    const char* file;
    int playMode, w, h;
};
const FlicRow flicRows[2] = {
    {"gfx/menu_items/butt01.flc", 0, 206, 22},
    {"gfx/others/vorlogo.flc", 1, 102, 45},
};

// A still frame: one cell, shown again and again.
int stillFrameScript[] = {0, 0, 100, -1, 0, 0};

#define ST(r, f, v)                                                                                                    \
    {                                                                                                                  \
        r, f, v, nullptr                                                                                               \
    }
#define STM(r, f, v, m)                                                                                                \
    {                                                                                                                  \
        r, f, v, m                                                                                                     \
    }
// Four consecutive rows from a, in the state order normal, over, pressed, disabled, with font f.
// PLAIN4(2, 3) uses rows 2 to 5; rows 2 and 3 hold the same cell, so there the over state differs
// from normal only by its font variant, 1 instead of 0.
#define PLAIN4(a, f)                                                                                                   \
    {                                                                                                                  \
        {ST(a, f, 0), ST(a + 1, f, 1), ST(a + 2, f, 3), ST(a + 3, f, 4)}, false, 0                                     \
    }
#define NOFONT4(a)                                                                                                     \
    {                                                                                                                  \
        {ST(a, 0, 0), ST(a + 1, 0, 0), ST(a + 2, 0, 0), ST(a + 3, 0, 0)}, false, 0                                     \
    }
// m0 marks the normal and over states, m1 the pressed and disabled ones: with "d" and "h" from row
// 10, rows 10 and 11 show d, rows 12 and 13 show h. The marks stand 20 pixels in from the edges.
#define MARK4(a, f, m0, m1)                                                                                            \
    {                                                                                                                  \
        {STM(a, f, 0, m0), STM(a + 1, f, 1, m0), STM(a + 2, f, 3, m1), STM(a + 3, f, 4, m1)}, false, 20                \
    }

// The index is the button type, so the order must not change. Types may share rows: 4 to 7 all use
// rows 10 to 13 and differ only in their marks. Row 0 fills states that have no picture of their
// own, as in type 1, where over and pressed add no picture to the base layer.
const ButtonTypeRecord buttonTypes[GraphicMenuItemButton::BUTTON_TYPE_COUNT] = {
    {{ST(0, 0, 0), ST(0, 0, 0), ST(0, 0, 0), ST(0, 0, 0)}, false, 0},         // 0: never drawn
    {{ST(1, 0, 0), ST(0, 0, 0), ST(0, 0, 0), ST(0, 0, 0)}, false, 0},         // 1
    PLAIN4(2, 3),                                                             // 2
    PLAIN4(6, 4),                                                             // 3
    PLAIN4(10, 3),                                                            // 4
    MARK4(10, 3, "x", "x"),                                                   // 5
    MARK4(10, 3, "o", "o"),                                                   // 6
    MARK4(10, 3, "d", "h"),                                                   // 7
    MARK4(14, 4, "d", "h"),                                                   // 8
    {{ST(18, 1, 4), ST(19, 1, 1), ST(20, 1, 0), ST(21, 1, 0)}, false, 0},     // 9
    NOFONT4(22),                                                              // 10: selector up arrow
    NOFONT4(26),                                                              // 11: selector down arrow
    {{ST(30, 0, 0), ST(31, 0, 0), ST(32, 0, 0), ST(0, 0, 0)}, true, 0},       // 12: selector thumb
    {{ST(33, 1, 0), ST(34, 1, 0), ST(35, 1, 5), ST(36, 1, 1)}, false, 0},     // 13: list row
    NOFONT4(37),                                                              // 14
    NOFONT4(41),                                                              // 15
    PLAIN4(45, 3),                                                            // 16
    PLAIN4(49, 4),                                                            // 17
    PLAIN4(53, 3),                                                            // 18
    PLAIN4(57, 4),                                                            // 19
    PLAIN4(61, 3),                                                            // 20
    PLAIN4(65, 4),                                                            // 21
    PLAIN4(69, 3),                                                            // 22
    PLAIN4(73, 4),                                                            // 23
    PLAIN4(77, 3),                                                            // 24: radio kind 0, on
    PLAIN4(81, 3),                                                            // 25: radio kind 0, off
    PLAIN4(85, 3),                                                            // 26: radio kind 1, on
    PLAIN4(89, 3),                                                            // 27: radio kind 1, off
    PLAIN4(93, 3),                                                            // 28
    PLAIN4(97, 3),                                                            // 29
    {{ST(101, 3, 0), ST(101, 3, 1), ST(101, 3, 3), ST(101, 3, 4)}, true, 0},  // 30
    {{ST(102, 3, 0), ST(102, 3, 1), ST(102, 3, 3), ST(102, 3, 4)}, false, 0}, // 31
};

#undef ST
#undef STM
#undef PLAIN4
#undef NOFONT4
#undef MARK4

std::vector<ot::RefPtr<PictureAnimationInfo>>& pictureInfos()
{
    static std::vector<ot::RefPtr<PictureAnimationInfo>> v;
    return v;
}

std::vector<ot::RefPtr<FlicAnimationInfo>>& flicInfos()
{
    static std::vector<ot::RefPtr<FlicAnimationInfo>> v;
    return v;
}

} // namespace

// Fills both lists to the same length, so a row number below ANIMATION_ROW_COUNT is a valid index
// in either; a row has an info in one list at most and null in the other. Calling it again
// replaces the infos.
void GraphicMenuItemButton::initAnimationInfos()
{
    auto& pics = pictureInfos();
    auto& flics = flicInfos();
    pics.assign(ANIMATION_ROW_COUNT, ot::RefPtr<PictureAnimationInfo>());
    flics.assign(ANIMATION_ROW_COUNT, ot::RefPtr<FlicAnimationInfo>());
    for (int row = 0; row <= 100; ++row) {
        const RowCell& c = rowCells[row];
        // Row 0 gets an info with no script, so it still counts as a picture row and states that
        // use it log no missing animation.
        pics[row] = new PictureAnimationInfo(row == 0 ? nullptr : stillFrameScript, c.texture, c.w, c.h, c.x, c.y);
    }
    for (int i = 0; i < 2; ++i)
        flics[101 + i] = new FlicAnimationInfo(flicRows[i].file, flicRows[i].playMode, flicRows[i].w, flicRows[i].h);
}

void GraphicMenuItemButton::releaseAnimationInfos()
{
    pictureInfos().clear();
    flicInfos().clear();
}

bool GraphicMenuItemButton::areAnimationInfosReady() { return !pictureInfos().empty(); }

int GraphicMenuItemButton::getAnimationRowKind(int row)
{
    if (row < 0 || row >= ANIMATION_ROW_COUNT)
        return 0;
    // The size tests cover the time before initAnimationInfos, when both lists are empty and each
    // row is of kind 0.
    if (row < static_cast<int>(pictureInfos().size()) && pictureInfos()[row])
        return 1;
    if (row < static_cast<int>(flicInfos().size()) && flicInfos()[row])
        return 2;
    return 0;
}

const ButtonTypeRecord* GraphicMenuItemButton::getButtonTypeRecord(int dType)
{
    if (dType < 0 || dType >= BUTTON_TYPE_COUNT)
        return nullptr;
    return &buttonTypes[dType];
}

// Reads the constant tables only, so it works before initAnimationInfos and inside the
// constructor's initializer list. State 0 stands for the whole type: type 5 has row 10, giving
// 438; type 30 has row 101, giving 206 from flicRows[0]. An unknown type gives 0.
int GraphicMenuItemButton::getButtonWidth(int dType)
{
    const ButtonTypeRecord* t = getButtonTypeRecord(dType);
    if (t == nullptr)
        return 0;
    const int row = t->states[0].row;
    return row <= 100 ? rowCells[row].w : flicRows[row - 101].w;
}

int GraphicMenuItemButton::getButtonHeight(int dType)
{
    const ButtonTypeRecord* t = getButtonTypeRecord(dType);
    if (t == nullptr)
        return 0;
    const int row = t->states[0].row;
    return row <= 100 ? rowCells[row].h : flicRows[row - 101].h;
}

GraphicMenuItemButton::GraphicMenuItemButton(int x, int y, const std::string& s, int dType, int dId, bool bVisible,
                                             GraphicMenuItemListener* listener)
    : GraphicMenuItem(x, y, getButtonWidth(dType), getButtonHeight(dType), dId, bVisible, listener), sText(s)
{
    // The base constructor set the visibility before the animations existed; setAnimation, called
    // from here, copies it to each of them.
    setType(dType);
    setReleaseMode(0);
}

GraphicMenuItemButton::~GraphicMenuItemButton() = default;

void GraphicMenuItemButton::setType(int dType)
{
    if (dType == buttonType)
        return;
    if (getButtonTypeRecord(dType) == nullptr) {
        logger().error(format("Error in GraphicMenuItemButton::setType(INT dType), unknown button type: %d", dType));
        // An unknown type leaves a button that has a type as it was; one that has none yet, marked
        // by -1, becomes type 0, which drawItem skips.
        if (buttonType != -1)
            return;
        dType = 0;
    }
    setState(ITEM_STATE_NORMAL);
    buttonType = dType;
    typeRecord = &buttonTypes[dType];
    // Position and size of the item stay as they are; the new animations take over the current
    // position.
    for (int s = 0; s < 4; ++s)
        setAnimation(dType, s);
}

void GraphicMenuItemButton::setAnimation(int dType, int dState)
{
    const ButtonTypeRecord* t = getButtonTypeRecord(dType);
    if (t == nullptr || dState < 0 || dState > 3)
        return;
    const int row = t->states[dState].row;
    switch (getAnimationRowKind(row)) {
    case 1: animations[dState] = new PictureAnimation(pictureInfos()[row], getPosX(), getPosY()); break;
    case 2: animations[dState] = new FlicAnimation(flicInfos()[row], getPosX(), getPosY()); break;
    default:
        logger().error(
            format("ERROR in GraphicMenuItemButton::setAnimation(INT dType,INT dState), no animation for the state %d!",
                   dState));
        animations[dState] = nullptr;
    }
    // New animations know nothing of the item's visibility, and setVisible reaches only those that
    // exist when it is called.
    if (animations[dState])
        animations[dState]->setVisible(isVisible());
}

Animation* GraphicMenuItemButton::getAnimation(int dState)
{
    if (dState < 0 || dState > 3)
        return nullptr;
    return animations[dState].get();
}

Animation* GraphicMenuItemButton::getAnimation() { return getAnimation(getState()); }
const ButtonTypeRecord* GraphicMenuItemButton::getTypeRecord() { return typeRecord; }

const ButtonStateRecord* GraphicMenuItemButton::getStateRecord(int dState)
{
    if (typeRecord == nullptr || dState < 0 || dState > 3)
        return nullptr;
    return &typeRecord->states[dState];
}

const ButtonStateRecord* GraphicMenuItemButton::getStateRecord() { return getStateRecord(getState()); }

std::string GraphicMenuItemButton::getText() { return sText; }
// Nothing is cached: the text is measured again at each draw.
void GraphicMenuItemButton::setText(const std::string& s) { sText = s; }
bool GraphicMenuItemButton::isTextCentered() { return textCentered; }
void GraphicMenuItemButton::setTextCentered(bool b) { textCentered = b; }
char GraphicMenuItemButton::getBaseState() { return baseState; }
void GraphicMenuItemButton::setBaseState(char s) { baseState = s; }
int GraphicMenuItemButton::getType() { return buttonType; }

int GraphicMenuItemButton::computeButtonTextX(Animation* animation, int dFontType, const std::string& text)
{
    // Animation at 100, width 206, text width 50: 100 + 156 / 2 = 178. A text wider than the
    // button starts left of its edge by half the excess; uncentered text starts 5 pixels in.
    if (textCentered)
        return animation->getX() + (animation->getWidth() - GraphicFont::getTextWidth(dFontType, text.c_str())) / 2;
    return animation->getX() + 5;
}

int GraphicMenuItemButton::computeButtonTextY(Animation* animation, int dFontType, const std::string& text)
{
    // The first glyph stands for the height of the line: y 40, height 22, glyph 12 gives 45. An
    // empty text counts as height 0.
    const int h = text.empty() ? 0 : GraphicFont::getGlyphHeight(dFontType, text[0]);
    return animation->getY() + (animation->getHeight() - h) / 2;
}

void GraphicMenuItemButton::drawMarks(Animation* animation, const ButtonStateRecord& record, int dMode)
{
    if (record.mark == nullptr || typeRecord == nullptr)
        return;
    const int font = record.fontType;
    const std::string mark(record.mark);
    // The vertical place comes from the animation, left and right from the item's own position and
    // width. With posX 100, width 438, margin 20 and a mark 8 wide, the marks start at 120 and
    // 510.
    const int y = computeButtonTextY(animation, font, mark);
    const int margin = typeRecord->markMargin;
    GraphicFont::drawText(font, record.mark, getPosX() + margin, y, record.fontVariant, dMode);
    GraphicFont::drawText(font, record.mark,
                          getPosX() + getPosWidth() - margin - GraphicFont::getTextWidth(font, record.mark), y,
                          record.fontVariant, dMode);
}

void GraphicMenuItemButton::drawTextsMode(Animation* animation, const ButtonStateRecord& record, int dMode)
{
    if (animation == nullptr)
        return;
    const int font = record.fontType;
    GraphicFont::drawText(font, sText.c_str(), computeButtonTextX(animation, font, sText),
                          computeButtonTextY(animation, font, sText), record.fontVariant, dMode);
    drawMarks(animation, record, dMode);
}

void GraphicMenuItemButton::drawTexts(Animation* animation, const ButtonStateRecord& record)
{
    drawTextsMode(animation, record, 0);
}

void GraphicMenuItemButton::drawTextsDeferred(Animation* animation, const ButtonStateRecord& record)
{
    drawTextsMode(animation, record, 1);
}

void GraphicMenuItemButton::drawItem()
{
    try {
        // Leaving here also skips the frame step, so a hidden button does not advance its
        // animation.
        if (buttonType == 0 || !isVisible() || typeRecord == nullptr)
            return;
        const int state = getState();
        if (state < 0 || state > 3)
            return;
        Animation* current = animations[state].get();
        if (typeRecord->singleAnimation) {
            if (current != nullptr) {
                current->draw();
                drawTextsDeferred(current, typeRecord->states[state]);
            }
        } else {
            // Over and pressed are drawn on top of the normal picture, which stays visible where
            // theirs draws nothing. In the normal and disabled states the base is the whole
            // picture, and the same animation as current.
            const char base = state == ITEM_STATE_DISABLED ? ITEM_STATE_DISABLED : ITEM_STATE_NORMAL;
            setBaseState(base);
            Animation* baseAnimation = animations[static_cast<int>(base)].get();
            if (baseAnimation != nullptr) {
                // The base shows its first frame at each draw, whatever updateFrame did to it
                // below.
                baseAnimation->restart();
                baseAnimation->draw();
                drawTexts(baseAnimation, typeRecord->states[static_cast<int>(base)]);
            }
            if ((state == ITEM_STATE_OVER || state == ITEM_STATE_PRESSED) && current != nullptr) {
                current->draw();
                drawTextsDeferred(current, typeRecord->states[state]);
            }
        }
        if (current != nullptr) {
            // nextFrameTime is 0 while no deadline is set. With a period of 100, a draw at 1000
            // sets 1100, a draw at 1050 does nothing, one at 1110 steps the frame and clears the
            // time, and the next draw sets a new one. The time belongs to the button, so a change
            // of state does not restart the wait.
            const unsigned now = g_last_flip_time;
            if (nextFrameTime == 0) {
                nextFrameTime = now + static_cast<unsigned>(current->getPeriodMillis());
                // 0 is kept for no deadline, so a sum that wraps to exactly 0 is moved by one.
                if (nextFrameTime == 0)
                    nextFrameTime = 1;
            } else if (static_cast<int>(now - nextFrameTime) >= 0) {
                // The signed difference holds across the wrap of the 32-bit clock: now 5 and a
                // deadline of 4294967290 give 11, so the step is due, where a plain comparison
                // would wait.
                current->updateFrame();
                nextFrameTime = 0;
            }
        }
    } catch (...) {
        logger().error("Caught unknown exception in GraphicMenuItemButton::drawItem()");
        throw;
    }
}

void GraphicMenuItemButton::setState(char dState)
{
    // Must come before the base call, while getState still gives the old state. Only a real change
    // rewinds the animation, so setting the same state over and over lets it run on; the range
    // tests come before the array index.
    if (isVisible() && dState != getState() && dState >= 0 && dState <= 3 && animations[static_cast<int>(dState)])
        animations[static_cast<int>(dState)]->restart();
    GraphicMenuItem::setState(dState);
}

void GraphicMenuItemButton::setVisible(bool b)
{
    for (auto& a : animations)
        if (a)
            a->setVisible(b);
    GraphicMenuItem::setVisible(b);
}

void GraphicMenuItemButton::setPosX(int x)
{
    // The animations keep their own position, and the ones of other states must move too or the
    // button would jump at the next state change. moveToX arrives here through the virtual
    // setPosX.
    for (auto& a : animations)
        if (a)
            a->setX(x);
    GraphicMenuItem::setPosX(x);
}

void GraphicMenuItemButton::setPosY(int y)
{
    for (auto& a : animations)
        if (a)
            a->setY(y);
    GraphicMenuItem::setPosY(y);
}

void GraphicMenuItemButton::setPosWidth(int w)
{
    // This resizes what is drawn and moves the right-hand mark; the size handed to ClippingButton
    // at construction is not changed here.
    for (auto& a : animations)
        if (a)
            a->setWidth(w);
    GraphicMenuItem::setPosWidth(w);
}

void GraphicMenuItemButton::setPosHeight(int h)
{
    for (auto& a : animations)
        if (a)
            a->setHeight(h);
    GraphicMenuItem::setPosHeight(h);
}

} // namespace graphics
