/*
 * Steps through a table of three-number entries and draws one cell of a picture for the current
 * one. An entry whose first number is 0 or more is a frame: cell column, cell row, period. A
 * negative first number is a control entry, which runScript carries out until it reaches a frame
 * or has to stop. updateFrame moves frameIndex and then calls runScript; draw, getCellRect and
 * getPeriodMillis read the entry that frameIndex is left on.
 */
#include "graphics/anim/PictureAnimation.h"

#include <log4cpp/Category.hh>

#include "gfx.h"
#include "utils/utils.h"

namespace graphics {

namespace {
log4cpp::Category& logger = getCategory("graphic.PictureAnimation");
}

PictureAnimation::PictureAnimation(const ot::RefPtr<PictureAnimationInfo>& info, INT dX, INT dY) : Animation(dX, dY)
{
    // A null description is logged, yet the object stays usable: entry then gives null and the
    // other methods take their no-entry path.
    if (!info)
        logger.error("Null pictureAnimationInfo in PictureAnimation::PictureAnimation(..)");
    pictureInfo = info;
    animationInfo = info;
    frameIndex = 0;
    lastFrame = 0;
    if (info) {
        width = info->getWidth();
        height = info->getHeight();
    }
}

PictureAnimation::~PictureAnimation() = default;

void PictureAnimation::setLastFrame(int dLastFrame) { lastFrame = dLastFrame; }
ot::RefPtr<PictureAnimationInfo> PictureAnimation::getPictureAnimationInfo() { return pictureInfo; }
int PictureAnimation::getFrameCount() { return -1; }
bool PictureAnimation::isLastFrame() { return lastFrame != 0; }

int PictureAnimation::restart()
{
    frameIndex = 0;
    return 0;
}

const int* PictureAnimation::entry(int index)
{
    if (!pictureInfo)
        return nullptr;
    const int* table = pictureInfo->getFrameTable();
    if (!table || index < 0)
        return nullptr;
    int length = pictureInfo->getFrameTableLength();
    // A negative table length switches the upper bound check off, so such a table has to keep its
    // own jumps inside.
    if (length >= 0 && index >= length)
        return nullptr;
    // Three numbers to an entry, so entry 2 starts at number 6.
    return table + 3 * index;
}

int PictureAnimation::runScript()
{
    const int* e = entry(frameIndex);
    if (!e)
        return 0;
    int last = 0;
    int result = 0;
    int steps = 0;
    while (e[0] < 0) {
        if (++steps > MAX_SCRIPT_STEPS) {
            logger.error(format("Error in PictureAnimation::runScript(), no frame within %d control entries, entry: %d",
                                MAX_SCRIPT_STEPS, frameIndex));
            break;
        }
        bool stop = false;
        switch (e[0]) {
        // Marks the end of a pass. The flag lasts for this run only, since each later run that
        // meets an entry sets it afresh; isLastFrame has to be asked after each step.
        case -3:
            last = 1;
            ++frameIndex;
            break;
        // An absolute jump, where e[1] is the entry to go to.
        case -1: frameIndex = e[1]; break;
        // These four jump relative to the current entry: -2 with e[1] = -2 at entry 9 leads to
        // entry 7.
        case -2:
        case -5:
        case -6:
        case -7: frameIndex += e[1]; break;
        // Stays on this entry, so the next step meets it again and draw shows nothing, without an
        // error.
        case -4: stop = true; break;
        default:
            logger.error(format("Error in PictureAnimation::runScript(), unknown control entry %d at entry %d", e[0],
                                frameIndex));
            stop = true;
            break;
        }
        result = 1;
        if (stop)
            break;
        e = entry(frameIndex);
        if (!e) {
            logger.error(
                format("Error in PictureAnimation::runScript(), entry %d is outside the frame table", frameIndex));
            break;
        }
    }
    setLastFrame(last);
    return result;
}

int PictureAnimation::updateFrame()
{
    const int* e = entry(frameIndex);
    if (!e)
        return 0;
    // Already resting on a control entry: run it without moving on first, or a stop entry would be
    // stepped over.
    if (e[0] < 0) {
        runScript();
        return 0;
    }
    // With the entries {0,0,20}, {-3,0,0}, {-1,0,0} a step goes from 0 to 1, -3 sets the
    // last-frame flag and moves to 2, and -1 returns to 0.
    ++frameIndex;
    runScript();
    return 0;
}

int PictureAnimation::getPeriodMillis()
{
    const int* e = entry(frameIndex);
    if (!e) {
        logger.error("ERROR in PictureAnimation::getPeriodMillis(), unknown dPeriodMillis");
        return 100;
    }
    return e[2];
}

bool PictureAnimation::getCellRect(RECT* rect)
{
    const int* e = entry(frameIndex < 0 ? 0 : frameIndex);
    if (!e || e[0] < 0 || !pictureInfo)
        return false;
    // With origin 0,0 and cells of 22 by 22, the entry {6,1,20} gives the rectangle 132,22 to
    // 154,44.
    const int cellX = pictureInfo->getOriginX() + width * e[0];
    const int cellY = pictureInfo->getOriginY() + height * e[1];
    *rect = RECT{cellX, cellY, cellX + width, cellY + height};
    return true;
}

void PictureAnimation::draw()
{
    try {
        const int* e = entry(frameIndex);
        SDL_Texture* texture = nullptr;
        if (pictureInfo) {
            // Descriptions may be built on any thread; their own picture is
            // loaded here, on the main thread, the first time it is drawn.
            if (pictureInfo->isOwnsTexture() && !pictureInfo->isLoaded() && !pictureInfo->isLoadFailed())
                pictureInfo->restoreTexture();
            texture = pictureInfo->getTexture();
        }
        if (!isVisible() || !e || !texture) {
            if (isFirstDrawFailure())
                logger.error("ERROR in PictureAnimation::draw(), animation was not drawn");
            return;
        }
        if (e[0] >= 0) {
            int cellX = pictureInfo->getOriginX() + width * e[0];
            int cellY = pictureInfo->getOriginY() + height * e[1];
            // A texture rectangle is relative to the cell, so the cell's corner is added to all
            // four sides.
            RECT rect = isTextureRectSet() ? RECT{cellX + textureRect.left, cellY + textureRect.top,
                                                  cellX + textureRect.right, cellY + textureRect.bottom}
                                           : RECT{cellX, cellY, cellX + width, cellY + height};
            BltObject(x, y, &rect, texture);
        } else if (e[0] != -4) {
            logger.error("ERROR in PictureAnimation.draw(), no frame was drawn");
        }
    } catch (...) {
        logger.error("Caught unknown exception in PictureAnimation::draw()");
        throw;
    }
}

} // namespace graphics
