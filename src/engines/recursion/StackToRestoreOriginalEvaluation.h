#pragma once

#include "engines/recursion/Move.h"
#include "ot/ManagedObject.h"

namespace engines {
namespace recursion {

// Undo stack of evaluation values: one save per stone holds the squares of
// every window through it (at most 36), and 19 nested saves fit.
class StackToRestoreOriginalEvaluation : public ot::ManagedObject {
public:
    static constexpr int CAPACITY = 720;
    static constexpr int MAX_DEPTH = 19;
    static constexpr int MAX_SAVE = 36;

    StackToRestoreOriginalEvaluation() { offsets[0] = 0; }

    int getDepth() const { return depth; }
    void setDepth(int value) { depth = value; }

    // Space for the next save; debug builds refuse to overrun the arrays.
    Move* beginSave();
    void endSave(int written);
    // The entries of the newest save, or an empty range when none is held.
    Move* lastSave(int& size);
    void popSave() { --depth; }

private:
    Move entries[CAPACITY];
    int offsets[MAX_DEPTH + 1];
    int depth = 0;
};

} // namespace recursion
} // namespace engines
