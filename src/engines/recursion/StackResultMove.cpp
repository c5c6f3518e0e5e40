/*
 * Hands out preallocated lists in stack order; the caller lowers the index through setIndex() to
 * reuse a level's list.
 */
#include "engines/recursion/StackResultMove.h"

#include "engines/EngineException.h"

namespace engines {
namespace recursion {

ResultMove* StackResultMove::next()
{
    if (index < 0 || index >= CAPACITY)
        throw EngineException("StackResultMove::next()", "Result stack overflow.");
    ResultMove* list = &lists[index++];
    list->reset();
    return list;
}

} // namespace recursion
} // namespace engines
