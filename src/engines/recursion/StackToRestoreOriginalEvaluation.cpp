/*
 * Keeps saves of varying length back to back in one array, with offsets marking where each begins.
 * A writer calls beginSave(), fills the space and passes the count to endSave(); undoing reads
 * lastSave() before popSave().
 */
#include "engines/recursion/StackToRestoreOriginalEvaluation.h"

#include "engines/EngineException.h"

namespace engines {
namespace recursion {

Move* StackToRestoreOriginalEvaluation::beginSave()
{
#ifndef NDEBUG
    if (depth < 0 || depth >= MAX_DEPTH || offsets[depth] + MAX_SAVE > CAPACITY)
        throw EngineException("StackToRestoreOriginalEvaluation::beginSave()", "Undo stack overflow.");
#endif
    return entries + offsets[depth];
}

void StackToRestoreOriginalEvaluation::endSave(int written)
{
#ifndef NDEBUG
    if (written < 0 || written > MAX_SAVE)
        throw EngineException("StackToRestoreOriginalEvaluation::endSave()", "Undo stack overflow.");
#endif
    // After saves of 30 and 20 entries, offsets holds 0, 30, 50.
    offsets[depth + 1] = offsets[depth] + written;
    ++depth;
}

Move* StackToRestoreOriginalEvaluation::lastSave(int& size)
{
    if (depth <= 0) {
        size = 0;
        return nullptr;
    }
    size = offsets[depth] - offsets[depth - 1];
    return entries + offsets[depth - 1];
}

} // namespace recursion
} // namespace engines
