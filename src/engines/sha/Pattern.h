#pragma once

namespace engines {
namespace sha {

// One threat pattern: a run of 5 or 6 squares and the square it scores.
// The code has one base-3 digit per square (weight 3^i): 1 for '*' or '-',
// 2 for 'x' (own stone), 0 for 'o' (opponent stone).
struct Pattern {
    int value;
    int length;
    int target;
    int code;
};

} // namespace sha
} // namespace engines
