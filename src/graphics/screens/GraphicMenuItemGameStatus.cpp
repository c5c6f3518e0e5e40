/*
 * Draws one side's plate in two ways: name and timer texts normally, and an animated label while
 * the item is in the over state. The label pictures come from two static tables, one for square X
 * and one for any other square, which initAnimationInfos must fill before a plate is built. Type
 * and sort numbers are first mapped to a local type, which is the index into the table. Square and
 * sort have to be set before the labels that depend on them are built.
 */
#include "graphics/screens/GraphicMenuItemGameStatus.h"

#include "gfx.h"
#include "graphics/anim/Animation.h"
#include "graphics/anim/PictureAnimation.h"
#include "graphics/faces/PictureAnimationInfo.h"
#include "graphics/toolkit/GraphicMenuItemText.h"
#include "utils/utils.h"

#include <log4cpp/Category.hh>

#include <vector>

namespace graphics {

namespace {

log4cpp::Category& logger()
{
    static log4cpp::Category& c = getCategory("graphic.GraphicMenuItemGameStatus");
    return c;
}

const int labelScript[] = {0, 0, 100, -1, 0, 0};
const int emptyScript[] = {-4, 0, 0, 0, 0, 100, -1, 0, 0};
// Cell top of each local animation type; type 0 has no cell.
const int labelTop[7] = {-1, 45, 90, 0, 135, 180, 225};

// A function static is created on first use, so the table does not depend on the initialization
// order of other source files.
std::vector<ot::RefPtr<PictureAnimationInfo>>& xAnimationInfos()
{
    static std::vector<ot::RefPtr<PictureAnimationInfo>> v;
    return v;
}

std::vector<ot::RefPtr<PictureAnimationInfo>>& oAnimationInfos()
{
    static std::vector<ot::RefPtr<PictureAnimationInfo>> v;
    return v;
}

} // namespace

void GraphicMenuItemGameStatus::initAnimationInfos()
{
    // The cells are 206 wide and 45 high, with X in the left column and O in the right. Local type
    // 4 for O, for example, starts at x 206, y 135.
    for (int side = 0; side < 2; ++side) {
        auto& table = side == 0 ? xAnimationInfos() : oAnimationInfos();
        // assign replaces the old content, so a second call rebuilds the tables instead of
        // appending to them.
        table.assign(7, ot::RefPtr<PictureAnimationInfo>());
        table[0] = new PictureAnimationInfo(emptyScript, 24, -1, -1, -1, -1);
        for (int t = 1; t < 7; ++t)
            table[t] = new PictureAnimationInfo(labelScript, 24, 206, 45, side * 206, labelTop[t]);
    }
}

void GraphicMenuItemGameStatus::releaseAnimationInfos()
{
    xAnimationInfos().clear();
    oAnimationInfos().clear();
}

GraphicMenuItemGameStatus::GraphicMenuItemGameStatus(int x, int y, int w, int h, int animationType, int dId,
                                                     bool bVisible, GraphicMenuItemListener* listener, char square,
                                                     int sort, const std::string& sName)
    : GraphicMenuItem(x, y, w, h, dId, bVisible, listener)
{
    // The square comes first because setAnimationType picks its table by it; likewise dSort is set
    // before buildAnimationOver reads it.
    setSquare(square);
    dAnimationType = -1;
    setAnimationType(animationType);
    dSort = sort;
    buildAnimationOver();
    // The texts are made visible even if the plate is not, because drawItem checks the plate
    // itself before it draws them.
    timerText = new GraphicMenuItemText(getPosX() + 26, getPosY() + 22, -1, -1, "", 4, 2, -1, false, nullptr);
    timerText->setCentered(false);
    timerText->setVisible(true);
    nameText = new GraphicMenuItemText(getPosX() + 26, getPosY() + 12, -1, -1, sName, cSquare == 'X' ? 4 : 3, 1, -1,
                                       false, nullptr);
    nameText->setCentered(false);
    nameText->setVisible(true);
}

GraphicMenuItemGameStatus::~GraphicMenuItemGameStatus()
{
    // The plate owns both texts through raw pointers; the labels are released by their RefPtr
    // members.
    delete timerText;
    delete nameText;
}

// An unknown type is logged and mapped to entry 0, so the result is a valid index into a filled
// table.
int GraphicMenuItemGameStatus::getLocalAnimationType(int type)
{
    switch (type) {
    case 0: return 0;
    case 1: return 3;
    case 2: return 4;
    default:
        logger().error(format("Error in GraphicMenuItemGameStatus::getLocalAnimationType(INT dAnimationType), unknown "
                              "dAnimationType: %d",
                              type));
        return 0;
    }
}

// Sort 0 gives local type 2, for example, whose cell starts at y 90. Sort -1, the initial value of
// dSort, shares cell 6 with sort 2 and is not an error.
int GraphicMenuItemGameStatus::getLocalAnimationTypeSort(int sort)
{
    switch (sort) {
    case 0: return 2;
    case 1: return 1;
    case 2:
    case -1: return 6;
    default:
        logger().error(format(
            "Error in GraphicMenuItemGameStatus::getLocalAnimationTypeSort(INT dSort), unknown dSort: %d", sort));
        return 6;
    }
}

int GraphicMenuItemGameStatus::getAnimationType() { return dAnimationType; }
char GraphicMenuItemGameStatus::getSquare() { return cSquare; }
void GraphicMenuItemGameStatus::setSquare(char square) { cSquare = square; }

void GraphicMenuItemGameStatus::setAnimationType(int type)
{
    // The raw type is kept, not the mapped one, because drawItem tests it for 0 to choose between
    // the labels.
    dAnimationType = type;
    const int local = getLocalAnimationType(type);
    auto& table = cSquare == 'X' ? xAnimationInfos() : oAnimationInfos();
    // A table that has not been filled has size 0, which ends in a null label and a log entry;
    // drawItem and setVisible both accept a null label.
    if (local < static_cast<int>(table.size()) && table[local]) {
        animation = new PictureAnimation(table[local], getPosX(), getPosY());
        animation->setVisible(isVisible());
    } else {
        animation = nullptr;
        logger().error(format("ERROR in GraphicMenuItemButton::setAnimation(INT cSquare,INT dLocalAnimationType), no "
                              "animation for the localAnimationType %d!",
                              local));
    }
}

void GraphicMenuItemGameStatus::buildAnimationOver()
{
    const int local = getLocalAnimationTypeSort(dSort);
    auto& table = cSquare == 'X' ? xAnimationInfos() : oAnimationInfos();
    if (local < static_cast<int>(table.size()) && table[local]) {
        animationOver = new PictureAnimation(table[local], getPosX(), getPosY());
        animationOver->setVisible(isVisible());
    } else {
        animationOver = nullptr;
        logger().error("ERROR in GraphicMenuItemButton::setAnimationOver(INT cSquare), null animation");
    }
}

void GraphicMenuItemGameStatus::setPlayer(int sort, const std::string& sName)
{
    // The label is replaced, not modified, so a pointer taken earlier from getLabelOver may no
    // longer be valid afterwards.
    dSort = sort;
    buildAnimationOver();
    if (nameText != nullptr) {
        nameText->setText(sName);
        nameText->layoutText();
    }
}

void GraphicMenuItemGameStatus::setTimeLimitGame(bool bTimeLimitGame)
{
    if (timerText == nullptr)
        return;
    timerText->setFontType(bTimeLimitGame ? 3 : 4);
    timerText->setVariant(2);
    timerText->layoutText();
}

void GraphicMenuItemGameStatus::setTimerText(const std::string& sTimer)
{
    if (timerText == nullptr)
        return;
    timerText->setText(sTimer);
    timerText->layoutText();
}

void GraphicMenuItemGameStatus::drawItem()
{
    try {
        if (!isVisible())
            return;
        if (getState() == ITEM_STATE_OVER) {
            // Type 0 falls back to the label chosen by sort. Any other type uses its own label,
            // even an unknown one that was mapped to the empty entry.
            Animation* label = dAnimationType != 0 ? animation.get() : animationOver.get();
            if (label != nullptr) {
                label->draw();
                const unsigned now = g_last_flip_time;
                // 0 means that no deadline is set. A first draw at time 1000 sets 1100; a draw at
                // 1099 changes nothing, one at 1100 advances the frame and clears the deadline,
                // and the draw after that sets a new one.
                if (dNextFrameTime == 0) {
                    dNextFrameTime = now + 100;
                    // The unsigned sum can wrap to exactly 0, which would read as no deadline.
                    if (dNextFrameTime == 0)
                        dNextFrameTime = 1;
                } else if (static_cast<int>(now - dNextFrameTime) >= 0) {
                    // The signed difference keeps the test right across a counter wrap: a deadline
                    // of 84, set 16 ticks before the wrap, gives -100 at that moment and so is not
                    // yet due.
                    label->updateFrame();
                    dNextFrameTime = 0;
                }
            }
        } else {
            if (nameText != nullptr)
                nameText->drawItem();
            if (timerText != nullptr)
                timerText->drawItem();
        }
    } catch (...) {
        logger().error("Caught unknown exception in GraphicMenuItemGameStatus::drawItem()");
        throw;
    }
}

void GraphicMenuItemGameStatus::setVisible(bool b)
{
    if (timerText != nullptr)
        timerText->setVisible(b);
    if (nameText != nullptr)
        nameText->setVisible(b);
    if (animation)
        animation->setVisible(b);
    if (animationOver)
        animationOver->setVisible(b);
    // The base class keeps the plate's own flag, which drawItem tests and newly built labels copy.
    GraphicMenuItem::setVisible(b);
}

} // namespace graphics
