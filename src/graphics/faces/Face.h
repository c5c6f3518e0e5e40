#pragma once

#include <string>

#include "graphics/faces/AnimationInfo.h"
#include "ot/ManagedObject.h"
#include "ot/RefPtr.h"

namespace graphics {

// Slot of a face's animation.
enum FaceAnimationType { FACE_NORMAL = 0, FACE_WIN = 1, FACE_LOSE = 2, FACE_MOUSEOVER = 3 };

// A player's animated portrait: a name, a description and four animation
// descriptions. A plain container without a lock: built on one thread, then
// only read.
class Face : public virtual ot::ManagedObject {
public:
    static const int NUMBER_OF_ANIMATIONS = 4;

    Face();
    Face(const std::string& sName, const std::string& sDescription);
    // Copies the texts and shares the other face's animation descriptions;
    // replacing a slot of the copy later leaves the original alone.
    explicit Face(const ot::RefPtr<Face>& other);
    ~Face() override;

    std::string getName() const;
    void setName(const std::string& sName);
    std::string getDescription() const;
    void setDescription(const std::string& sDescription);

    // Empty for an unset slot and for an index outside 0..3.
    ot::RefPtr<AnimationInfo> getAnimationInfo(int dIndex) const;
    void setAnimationInfo(int dIndex, const ot::RefPtr<AnimationInfo>& info);

private:
    std::string description;
    std::string name;
    ot::RefPtr<AnimationInfo> animations[NUMBER_OF_ANIMATIONS];
};

} // namespace graphics
