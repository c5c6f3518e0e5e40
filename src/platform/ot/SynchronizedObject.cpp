#include "ot/SynchronizedObject.h"

namespace ot {

SynchronizedObject::~SynchronizedObject() = default;

} // namespace ot
