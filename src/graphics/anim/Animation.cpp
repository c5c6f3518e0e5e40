/*
 * Holds the state that animations share, such as position, size, frame index and play mode, and
 * keeps a list of the live ones. The constructor adds the object to the list, the destructor takes
 * it out, and reInitAll walks it, each under the lock from getSync. Decoding and frame stepping
 * are left to subclasses, which work on these fields.
 */
#include "graphics/anim/Animation.h"

#include <algorithm>
#include <cassert>

#include <log4cpp/Category.hh>

#include "ot/AutoLock.h"
#include "utils/utils.h"

namespace graphics {

namespace {
log4cpp::Category& logger = getCategory("graphic.Animation");
}

// Both live to the very end of the process: animations held by other
// class-wide tables may be destroyed during the exit's static clean-up.
std::vector<Animation*>& Animation::getAnimationVector()
{
    static auto* animationVector = new std::vector<Animation*>();
    return *animationVector;
}

ot::RefPtr<ot::SynchronizedObject> Animation::getSync()
{
    static auto* sync = new ot::RefPtr<ot::SynchronizedObject>(new ot::SynchronizedObject());
    return *sync;
}

Animation::Animation(INT dX, INT dY) : GraphicObject(false), x(dX), y(dY)
{
    // Registration comes before the subclass constructor runs, so the list can hold an object that
    // is not fully built yet.
    ot::AutoLock lock(*getSync());
    getAnimationVector().push_back(this);
}

Animation::~Animation()
{
    ot::AutoLock lock(*getSync());
    auto& v = getAnimationVector();
    auto it = std::find(v.begin(), v.end(), this);
    if (it != v.end())
        v.erase(it);
    if (v.size() < 10)
        logger.debug(format("Animation::~Animation(), animationVector size: %ld", static_cast<long>(v.size())));
}

void Animation::reInitAll()
{
    assert(Animation::getSync().get() != nullptr);
    ot::AutoLock lock(*getSync());
    auto& v = getAnimationVector();
    logger.debug(
        format("Reinitialization of all AnimationObjects, animationVector size:%d", static_cast<int>(v.size())));
    // The loop iterates the list itself, so a reInit must not create or destroy an animation.
    for (Animation* a : v)
        a->reInit();
}

void Animation::setStatus(int dStatus) { status = dStatus; }
void Animation::setFrameIndex(int dFrameIndex) { frameIndex = dFrameIndex; }
void Animation::reInit() {}
int Animation::getFinishedCount() { return finishedCount; }
void Animation::setFinishedCount(int dFinishedCount) { finishedCount = dFinishedCount; }
int Animation::isEndReached() { return endReached; }
void Animation::setEndReached(int dEndReached) { endReached = dEndReached; }
int Animation::getStatus() { return status; }
int Animation::getFrameIndex() { return frameIndex; }
int Animation::getX() { return x; }
int Animation::getY() { return y; }
int Animation::getWidth() { return width; }
int Animation::getHeight() { return height; }
void Animation::setX(int dX) { x = dX; }
void Animation::setY(int dY) { y = dY; }
void Animation::setWidth(int dWidth) { width = dWidth; }
void Animation::setHeight(int dHeight) { height = dHeight; }
RECT& Animation::getTextureRect() { return textureRect; }
// Covers the whole frame as sized now; a later setWidth or setHeight does not adjust it.
void Animation::resetTextureRect() { textureRect = RECT{0, 0, width, height}; }
void Animation::setTextureRect(const RECT& rect) { textureRect = rect; }
ot::RefPtr<AnimationInfo> Animation::getAnimationInfo() { return animationInfo; }
void Animation::setAnimationInfo(const ot::RefPtr<AnimationInfo>& info) { animationInfo = info; }

int Animation::getPlayMode()
{
    // -1 stands for no override; with no description either, the mode is CYCLIC.
    if (playModeOverride != -1)
        return playModeOverride;
    return animationInfo ? animationInfo->getPlayMode() : CYCLIC;
}

void Animation::setPlayMode(int dPlayMode) { playModeOverride = dPlayMode; }

// Copies the description's mode into the override, so a later setAnimationInfo no longer changes
// the mode. Without a description the override is cleared.
void Animation::resetPlayMode() { playModeOverride = animationInfo ? animationInfo->getPlayMode() : -1; }

} // namespace graphics
