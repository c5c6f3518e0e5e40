/*
 * Stores a portrait's texts and its four animation slots. Slot access passes through checkIndex,
 * which logs a bad index and lets the caller answer with an empty reference or leave the slots
 * alone.
 */
#include "graphics/faces/Face.h"

#include <log4cpp/Category.hh>

#include "utils/utils.h"

namespace graphics {

namespace {
log4cpp::Category& logger = getCategory("graphic.Face");

// The line comes from the caller's __LINE__, so the log tells a bad read from a bad write.
bool checkIndex(int dIndex, int line)
{
    if (dIndex >= 0 && dIndex < Face::NUMBER_OF_ANIMATIONS)
        return true;
    logger.error(format("Assertion failed: FALSE, file: src/graphics/Face, line: %d, dIndex: %d", line, dIndex));
    return false;
}
} // namespace

Face::Face() = default;

Face::Face(const std::string& sName, const std::string& sDescription) : description(sDescription), name(sName) {}

Face::Face(const ot::RefPtr<Face>& other) : Face()
{
    // A null source gives the same blank face as the default constructor.
    if (other.isNull())
        return;
    name = other->name;
    description = other->description;
    // Only the references are copied, so a setter called on a shared description shows in both
    // faces.
    for (int i = 0; i < NUMBER_OF_ANIMATIONS; ++i)
        animations[i] = other->animations[i];
}

Face::~Face() = default;

std::string Face::getName() const { return name; }
void Face::setName(const std::string& sName) { name = sName; }
std::string Face::getDescription() const { return description; }
void Face::setDescription(const std::string& sDescription) { description = sDescription; }

ot::RefPtr<AnimationInfo> Face::getAnimationInfo(int dIndex) const
{
    if (!checkIndex(dIndex, __LINE__))
        return ot::RefPtr<AnimationInfo>();
    return animations[dIndex];
}

void Face::setAnimationInfo(int dIndex, const ot::RefPtr<AnimationInfo>& info)
{
    if (!checkIndex(dIndex, __LINE__))
        return;
    animations[dIndex] = info;
}

} // namespace graphics
