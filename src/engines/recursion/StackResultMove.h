#pragma once

#include "engines/recursion/ResultMove.h"
#include "ot/ManagedObject.h"

namespace engines {
namespace recursion {

// One ranked list per search level, reused from move to move.
class StackResultMove : public ot::ManagedObject {
public:
    static constexpr int CAPACITY = 50;

    // The list at the index, reset, and the index raised.
    ResultMove* next();
    int getIndex() const { return index; }
    void setIndex(int value) { index = value; }

private:
    ResultMove lists[CAPACITY];
    int index = 0;
};

} // namespace recursion
} // namespace engines
