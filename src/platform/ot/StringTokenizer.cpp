/*
 * Splits the whole text on construction, then hands out the stored pieces in order, one per call.
 */
#include "ot/StringTokenizer.h"

#include "ot/StringUtils.h"

namespace ot {

StringTokenizer::StringTokenizer(const std::string& text, const std::string& delimiters)
    : tokens(StringUtils::tokenize(text, delimiters))
{}

std::string StringTokenizer::nextToken() { return hasMoreTokens() ? tokens[next++] : std::string(); }

} // namespace ot
