#pragma once

#include <string>
#include <vector>

namespace ot {

// Walks the pieces of a text between delimiter characters; empty pieces are
// skipped.
class StringTokenizer {
public:
    StringTokenizer(const std::string& text, const std::string& delimiters);

    bool hasMoreTokens() const { return next < tokens.size(); }
    // "" once no token is left.
    std::string nextToken();
    size_t countTokens() const { return tokens.size() - next; }

private:
    std::vector<std::string> tokens;
    size_t next = 0;
};

} // namespace ot
