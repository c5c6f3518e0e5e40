/*
 * Renders a square index as board coordinates for log lines.
 */
#include "engines/recursion/Move.h"

#include "utils/utils.h"

#include <log4cpp/Category.hh>

namespace engines {
namespace recursion {

std::string Move::toString() const
{
    // Position 20 gives [2,R]; a negative one gives [0,S].
    const int column = position >= 0 ? position % 19 : -1;
    const int row = position >= 0 ? position / 19 : 0;
    return format("position: %d, [%d,%c]", position, column + 1, 'S' - row);
}

} // namespace recursion
} // namespace engines
