/*
 * Builds picture descriptions and enters each in a shared registry, whose references keep them
 * alive until clearRegistry. The registry is reached under registryMutex, and readers get a copy
 * of the list.
 */
#include "graphics/faces/PictureAnimationInfo.h"

namespace graphics {

namespace {
// Descriptions with their own file point at this one table rather than copy it, so it must have
// static lifetime.
const int defaultFrameTable[] = {0, 0, 50, -1, 0, 0};
}

std::mutex PictureAnimationInfo::registryMutex;

// Returns the live list, so the caller must hold registryMutex. The local static is built on first
// use, which lets descriptions be created during static initialization.
std::vector<ot::RefPtr<PictureAnimationInfo>>& PictureAnimationInfo::registry()
{
    static std::vector<ot::RefPtr<PictureAnimationInfo>> entries;
    return entries;
}

PictureAnimationInfo::PictureAnimationInfo(const int* pFrameTable, int dTextureIndex, int dWidth, int dHeight,
                                           int dOriginX, int dOriginY)
    : AnimationInfo(ANIMATION_FORMAT_PICTURE, "", CYCLIC, dWidth, dHeight), frameTable(pFrameTable),
      textureIndex(dTextureIndex), originX(dOriginX), originY(dOriginY)
{
    // Comes last, because other threads can find the object from here on and must see its fields
    // set.
    registerSelf();
}

// Delegates, so the object is registered once, by the constructor it calls.
PictureAnimationInfo::PictureAnimationInfo(const std::string& sFileName, int dWidth, int dHeight)
    : PictureAnimationInfo(sFileName, dWidth, dHeight, 0, 0)
{}

PictureAnimationInfo::PictureAnimationInfo(const std::string& sFileName, int dWidth, int dHeight, int dOriginX,
                                           int dOriginY)
    : AnimationInfo(ANIMATION_FORMAT_PICTURE, sFileName, CYCLIC, dWidth, dHeight), ownsTexture(1),
      frameTable(defaultFrameTable), textureIndex(-1), originX(dOriginX), originY(dOriginY)
{
    registerSelf();
}

// The own texture is released by the graphics layer before the last
// reference goes (releaseAll at shutdown); nothing here may call SDL.
PictureAnimationInfo::~PictureAnimationInfo() = default;

const int* PictureAnimationInfo::getDefaultFrameTable() { return defaultFrameTable; }

void PictureAnimationInfo::registerSelf()
{
    std::lock_guard<std::mutex> guard(registryMutex);
    registry().push_back(ot::RefPtr<PictureAnimationInfo>(this));
}

std::vector<ot::RefPtr<PictureAnimationInfo>> PictureAnimationInfo::getRegistry()
{
    std::lock_guard<std::mutex> guard(registryMutex);
    // The copy is made before the guard is released, so callers can walk it without the lock while
    // new descriptions are added.
    return registry();
}

size_t PictureAnimationInfo::getRegistrySize()
{
    std::lock_guard<std::mutex> guard(registryMutex);
    return registry().size();
}

void PictureAnimationInfo::clearRegistry()
{
    std::vector<ot::RefPtr<PictureAnimationInfo>> entries;
    {
        std::lock_guard<std::mutex> guard(registryMutex);
        entries.swap(registry());
    }
    // Released outside the lock: a destructor must be free to touch it.
}

} // namespace graphics
