/*
 * Formats a candidate's state and its won, lost, drawn and undecided leaf counts for the log.
 */
#include "engines/recursion/GameStateRecursion.h"

#include "utils/utils.h"

#include <log4cpp/Category.hh>

namespace engines {
namespace recursion {

std::string GameStateRecursion::stateValue() const
{
    return format("stateValue: %d, W: %d, L: %d, D: %d, LD: %d", state, W, L, D, LD);
}

} // namespace recursion
} // namespace engines
