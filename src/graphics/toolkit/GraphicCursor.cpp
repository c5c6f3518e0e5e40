/*
 * Draws the mouse pointer as an animated picture and keeps it on the mouse position. The
 * constructor turns the table of cursor rows into animation infos, held in two static vectors
 * shared by all cursors; setType then builds a running animation from the info of the chosen type.
 * Mouse events and updatePosition move that animation, and draw shows it and advances its frames.
 * The infos must exist before setType is called, because without them it leaves the cursor with no
 * picture.
 */
#include "graphics/toolkit/GraphicCursor.h"

#include "game/GameConfig.h"
#include "gfx.h"
#include "graphics/anim/Animation.h"
#include "graphics/anim/FlicAnimation.h"
#include "graphics/anim/PictureAnimation.h"
#include "graphics/faces/FlicAnimationInfo.h"
#include "graphics/faces/PictureAnimationInfo.h"
#include "graphics/toolkit/ShellState.h"
#include "graphics/toolkit/SystemCursor.h"
#include "utils/utils.h"

#include <log4cpp/Category.hh>

#include <vector>

namespace graphics {

namespace {

log4cpp::Category& logger()
{
    static log4cpp::Category& c = getCategory("graphic.GraphicCursor");
    return c;
}

// Picture size (w, h) and hot spot (dx, dy), both in pixels of the picture.
struct CursorRow {
    const char* file; // null: a cell of the cursor texture
    int w, h, dx, dy;
};

// The index is the cursor type. Rows 6 to 11 have to stay the ones without a file, since
// buildAnimationInfos picks their script with t - 6.
const CursorRow cursorRows[GraphicCursor::CURSOR_TYPE_COUNT] = {
    {"gfx/cursors/Cur1ao.flc", 24, 24, 0, 0},
    {"gfx/cursors/Cur1ax.flc", 24, 24, 0, 0},
    {"gfx/cursors/Cur1bo.flc", 24, 24, 0, 0},
    {"gfx/cursors/Cur1bx.flc", 24, 24, 0, 0},
    {"gfx/cursors/Cur1c.flc", 24, 24, 0, 0},
    {"gfx/cursors/Cur1d.flc", 24, 24, 0, 0},
    {nullptr, 29, 30, 14, 3},
    {nullptr, 29, 30, 14, 3},
    {nullptr, 29, 30, 14, 3},
    {nullptr, 29, 30, 14, 3},
    {nullptr, 29, 30, 14, 3},
    {nullptr, 29, 30, 14, 3},
    {"gfx/cursors/Cur03a.flc", 23, 21, 11, 10},
    {"gfx/cursors/Cur03b.flc", 23, 21, 11, 10},
    {"gfx/cursors/CurAdvice.flc", 26, 32, 13, 16},
};

// One still cell per pointer type, columns 0 to 5.
const int pointerScripts[6][6] = {
    {0, 0, 50, -1, 0, 0}, {1, 0, 50, -1, 0, 0}, {2, 0, 50, -1, 0, 0},
    {3, 0, 50, -1, 0, 0}, {4, 0, 50, -1, 0, 0}, {5, 0, 50, -1, 0, 0},
};

std::vector<ot::RefPtr<FlicAnimationInfo>>& flicInfos()
{
    static std::vector<ot::RefPtr<FlicAnimationInfo>> v;
    return v;
}

std::vector<ot::RefPtr<PictureAnimationInfo>>& pictureInfos()
{
    static std::vector<ot::RefPtr<PictureAnimationInfo>> v;
    return v;
}

// Gives only 1 or 0: SDL returns null when none of the program's windows has the mouse.
int pointerInsideWindowDefault()
{
    SDL_Window* focus = SDL_GetMouseFocus();
    return focus != nullptr ? 1 : 0;
}

} // namespace

std::function<int()> GraphicCursor::pointerInsideWindow = pointerInsideWindowDefault;

// Each type gets an entry in exactly one of the two vectors and stays null in the other, which is
// how setType tells the kinds apart. Type 6 takes pointerScripts[0] and type 11 takes
// pointerScripts[5].
void GraphicCursor::buildAnimationInfos()
{
    auto& flics = flicInfos();
    auto& pics = pictureInfos();
    flics.assign(CURSOR_TYPE_COUNT, ot::RefPtr<FlicAnimationInfo>());
    pics.assign(CURSOR_TYPE_COUNT, ot::RefPtr<PictureAnimationInfo>());
    for (int t = 0; t < CURSOR_TYPE_COUNT; ++t) {
        const CursorRow& r = cursorRows[t];
        if (r.file != nullptr)
            flics[t] = new FlicAnimationInfo(r.file, 0, r.w, r.h, 50, 1, 0x404040, 50);
        else
            pics[t] = new PictureAnimationInfo(pointerScripts[t - 6], 12, r.w, r.h, 0, 24);
    }
}

// From here on a change of type finds both vectors empty and ends without an animation.
void GraphicCursor::releaseAnimationInfos()
{
    flicInfos().clear();
    pictureInfos().clear();
}

// An unknown type, such as the initial -1, has its hot spot at 0, 0.
void GraphicCursor::getHotSpot(int dType, int* dx, int* dy)
{
    const bool known = dType >= 0 && dType < CURSOR_TYPE_COUNT;
    *dx = known ? cursorRows[dType].dx : 0;
    *dy = known ? cursorRows[dType].dy : 0;
}

GraphicCursor::GraphicCursor() : ClippingObject(0, 0, 800, 600)
{
    buildAnimationInfos();
    setType(1);
    setPosition(0, 0);
    visible = false;
    if (animation)
        animation->setVisible(false);
    // The cursor starts hidden but must be active, as dispatch passes over inactive targets and
    // the first mouse move is what can show it.
    EventObject::setActive(true);
}

GraphicCursor::~GraphicCursor() = default;

// Uses the base class's coordinates explicitly, because getX and getY are overridden here to
// return the mouse position. The right and lower edges are exclusive.
bool GraphicCursor::contains(int x, int y)
{
    return ClippingObject::getX() <= x && x < ClippingObject::getX() + getWidth() && ClippingObject::getY() <= y &&
           y < ClippingObject::getY() + getHeight();
}

void GraphicCursor::setType(int dType)
{
    // Asking for the current type again keeps the running animation instead of restarting it.
    if (dType == cursorType)
        return;
    try {
        if (dType < 0 || dType >= CURSOR_TYPE_COUNT) {
            logger().error(format("Error in GraphicCursor::setType(), unknown cursor type: %d", dType));
            return;
        }
        // Zero means no deadline is set, so the next draw times the new animation by its own
        // period.
        nextFrameTime = 0;
        cursorType = dType;
        int dx, dy;
        getHotSpot(dType, &dx, &dy);
        const auto& pics = pictureInfos();
        const auto& flics = flicInfos();
        // The size tests cover the time after releaseAnimationInfos, when the vectors are empty.
        if (dType < static_cast<int>(pics.size()) && pics[dType])
            animation = new PictureAnimation(pics[dType], posX - dx, posY - dy);
        else if (dType < static_cast<int>(flics.size()) && flics[dType])
            animation = new FlicAnimation(flics[dType], posX - dx, posY - dy);
        else {
            logger().error("ERROR in GraphicCursor::setType(), no animation!");
            animation = nullptr;
        }
        if (animation)
            animation->setVisible(visible);
    } catch (...) {
        logger().error("Caught unknown exception in GraphicCursor::setType()");
        throw;
    }
}

void GraphicCursor::setTypeDefault() { setType(0); }

// The picture is shifted so that its hot spot lies on the mouse: type 12 has the hot spot 11, 10,
// so a mouse at 100, 100 puts the picture at 89, 90.
void GraphicCursor::setPosition(int x, int y)
{
    posX = x;
    posY = y;
    if (animation) {
        int dx, dy;
        getHotSpot(cursorType, &dx, &dy);
        animation->setX(x - dx);
        animation->setY(y - dy);
    }
}

// Polls the mouse instead of waiting for an event and, unlike onMouseMove, leaves visibility as it
// is.
void GraphicCursor::updatePosition()
{
    int x = 0, y = 0;
    SDL_GetMouseState(&x, &y);
    // SDL reports window pixels: through the window's scaling to the logical
    // screen, which sits centred in a full screen, so take its offset away.
    gfx::windowToLogical(x, y, &x, &y);
    setPosition(x - game::GameConfig::getScreenOffsetX(), y - game::GameConfig::getScreenOffsetY());
}

void GraphicCursor::setVisible(bool b)
{
    // Showing is refused unless the application is running; hiding always goes through.
    if (b && applicationState.load() != APP_STATE_RUNNING)
        return;
    visible = b;
    if (animation)
        animation->setVisible(b);
}

void GraphicCursor::draw()
{
    // Tested only while visible, so this can hide the cursor but not bring it back; onMouseMove or
    // onActivate does that. An empty function is skipped because calling it would throw.
    if (visible && !game::GameConfig::isFullscreen() && pointerInsideWindow) {
        const int inside = pointerInsideWindow();
        if (inside >= 0)
            setVisible(inside != 0);
    }
    if (!animation)
        return;
    // Through the system's pointer where it can show the picture: it then
    // moves with the mouse at once, not once a frame.
    if (SystemCursor::isUsable()) {
        int dx, dy;
        getHotSpot(cursorType, &dx, &dy);
        if (!visible)
            SystemCursor::hide();
        else if (!SystemCursor::show(cursorType, animation.get(), dx, dy))
            animation->draw();
    } else if (visible) {
        animation->draw();
    }
    // The first draw sets a deadline one period ahead, and the draw that reaches it advances the
    // frame and clears it. A sum that wraps to 0 becomes 1, since 0 means unset. The signed
    // difference survives the wrap of the clock: with a deadline of 0xFFFFFFFB and now at 5 it is
    // 10, so the frame is due.
    const unsigned now = g_last_flip_time;
    if (nextFrameTime == 0) {
        nextFrameTime = now + static_cast<unsigned>(animation->getPeriodMillis());
        if (nextFrameTime == 0)
            nextFrameTime = 1;
    } else if (static_cast<int>(now - nextFrameTime) >= 0) {
        animation->updateFrame();
        nextFrameTime = 0;
    }
}

void GraphicCursor::onMouseMove(int x, int y)
{
    setPosition(x, y);
    if (!visible && contains(x, y))
        setVisible(true);
}

void GraphicCursor::onActivate(bool bActivated)
{
    logger().debug(format("cursor event onActivate:%d", bActivated ? 1 : 0));
    setVisible(bActivated);
}

// EventObject declares these handlers pure virtual, so they need bodies although the cursor reacts
// only to movement and activation.
void GraphicCursor::onLButtonDown(int, int) {}
void GraphicCursor::onLButtonDownRepetition(int, int) {}
void GraphicCursor::onLButtonUp(int, int) {}
void GraphicCursor::onRButtonDown(int, int) {}
void GraphicCursor::onRButtonDownRepetition(int, int) {}
void GraphicCursor::onRButtonUp(int, int) {}
void GraphicCursor::onKeyDown(const SDL_KeyboardEvent*) {}
void GraphicCursor::onWheelUp(int, int) {}
void GraphicCursor::onWheelDown(int, int) {}

} // namespace graphics
