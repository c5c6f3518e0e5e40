/*
 * Turns pattern texts into base-3 codes once, then scores squares by table lookup. The constructor
 * fills the patterns and links each code to the pattern numbers sharing it. chooseSquare()
 * rewrites the board as digits seen from the side to move, starts scoreRuns() at each square, and
 * addList() adds the values to the target squares. The highest scoring empty square wins, with
 * nextRandom() settling ties. Scores and generator state live in the object, so two threads must
 * not share one.
 */
#include "engines/sha/PatternEvaluator.h"

namespace engines {
namespace sha {

namespace {

struct FixedGroup {
    int first;
    int value;
    const char* texts[6];
    int count;
};

// Lines are read in one direction only, so a text that is not its own mirror image needs its
// reverse as well: "o*o-o" comes with "o-o*o".
const FixedGroup FIXED[] = {
    {19, 100000, {"x*x-x", "x*-xx", "xx*-x", "x-*xx", "xx-*x", "x-x*x"}, 6},
    {25, 80000, {"o*o-o", "o-o*o"}, 2},
    {35, 12000, {"--xx*-", "--x*x-", "--*xx-", "-xx*--", "-x*x--", "-*xx--"}, 6},
    {41, 11000, {"-xx-*-", "-x-*x-", "-x*-x-", "-*-xx-", "-x-x*-", "-*x-x-"}, 6},
    {47, 10000, {"x-*-x"}, 1},
    {48, 10000, {"o*-oo", "oo*-o", "o-*oo", "oo-*o"}, 4},
    {52, 1200, {"--oo*-", "--o*o-", "--*oo-", "-oo*--", "-o*o--", "-*oo--"}, 6},
    {58, 1100, {"-oo-*-", "-o-*o-", "-o*-o-", "-*-oo-", "-o-o*-", "-*o-o-"}, 6},
    {64, 1000, {"o-*-o"}, 1},
    {65, 60, {"--x*-", "-x*--", "--*x-", "-*x--"}, 4},
    {69, 50, {"-x-*-", "-*-x-"}, 2},
    {71, 11, {"--o*-", "-o*--", "--*o-", "-*o--"}, 4},
    {75, 1, {"-o-*-", "-*-o-"}, 2},
};

// Texts made by putting '*' in place of one letter at each given position.
struct GeneratedGroup {
    int first;
    int value;
    const char* text;
    int fromPosition;
    int toPosition;
};

// Numbers follow the position: in the group starting at 27, position 1 gives "-*xxx" number 27 and
// position 4 gives "-xxx*" number 30. Together with FIXED they fill 1 to 76 without a gap.
const GeneratedGroup GENERATED[] = {
    {1, 100000000, "xxxxx", 0, 4}, {6, 20000000, "ooooo", 0, 4}, {11, 3000000, "-xxxx-", 1, 4},
    {15, 600000, "-oooo-", 1, 4},  {27, 60000, "-xxxx", 1, 4},   {31, 60000, "xxxx-", 0, 3},
};

} // namespace

// "x*x-x" gives 2 + 3 + 18 + 27 + 162 = 212, and "x-x*x" gives the same, because the digit does
// not tell the target from another empty square.
int PatternEvaluator::codeOf(const std::string& text)
{
    int code = 0;
    int weight = 1;
    for (char c : text) {
        const int digit = c == 'x' ? 2 : (c == 'o' ? 0 : 1);
        code += digit * weight;
        weight *= 3;
    }
    return code;
}

void PatternEvaluator::addPattern(int number, const std::string& text, int value)
{
    Pattern& pattern = patterns[number - 1];
    pattern.value = value;
    pattern.length = static_cast<int>(text.size());
    pattern.target = static_cast<int>(text.find('*'));
    pattern.code = codeOf(text);
}

PatternEvaluator::PatternEvaluator() : columnStep{-1, 0, 1, 1}, rowStep{1, 1, 1, 0}, randomA(1), randomB(7), randomC(13)
{
    for (auto& column : scores)
        for (auto& score : column)
            score = 0;
    for (const GeneratedGroup& group : GENERATED) {
        for (int position = group.fromPosition; position <= group.toPosition; ++position) {
            std::string text = group.text;
            text[position] = '*';
            addPattern(group.first + position - group.fromPosition, text, group.value);
        }
    }
    for (const FixedGroup& group : FIXED)
        for (int i = 0; i < group.count; ++i)
            addPattern(group.first + i, group.texts[i], group.value);

    for (int& entry : fiveCodes)
        entry = 0;
    for (int& entry : sixCodes)
        entry = 0;
    for (int number = 1; number <= PATTERN_COUNT; ++number) {
        const Pattern& pattern = patterns[number - 1];
        int& entry = pattern.length == 5 ? fiveCodes[pattern.code] : sixCodes[pattern.code];
        // Patterns sharing a code are packed as two decimal digits each: 19 and 24 become 1924,
        // which addList() unpacks from the right. Zero means no pattern, so numbers must stay
        // within 1 to 99.
        entry = entry == 0 ? number : entry * 100 + number;
    }
}

// Needs a positive count. From the initial 1, 7 and 13 the first call leaves randomA at 24, so a
// count of 5 draws 4.
int PatternEvaluator::nextRandom(int count)
{
    randomC = (randomC + randomB) % 39;
    randomA = (randomA + randomC) % 31;
    randomB = (randomB + 7) % 1017;
    randomC = (randomC + randomB) % 39;
    randomA = (randomA + randomC) % 31;
    return randomA % count;
}

void PatternEvaluator::addList(int list, const int* digits, int n, int column, int row, int dc, int dr)
{
    for (; list > 0; list /= 100) {
        const Pattern& pattern = patterns[list % 100 - 1];
        const int c = column + pattern.target * dc;
        const int r = row + pattern.target * dr;
        if (digits[c * n + r] == 1)
            scores[c][r] += pattern.value;
    }
}

void PatternEvaluator::scoreRuns(const int* digits, int n, int column, int row)
{
    for (int d = 0; d < 4; ++d) {
        const int dc = columnStep[d];
        const int dr = rowStep[d];
        const int c4 = column + 4 * dc;
        const int r4 = row + 4 * dr;
        // A straight run with both ends on the board lies on it entirely.
        if (c4 < 0 || c4 >= n || r4 < 0 || r4 >= n)
            continue;
        int code5 = 0;
        int weight = 1;
        for (int i = 0; i < 5; ++i, weight *= 3)
            code5 += digits[(column + i * dc) * n + row + i * dr] * weight;
        addList(fiveCodes[code5], digits, n, column, row, dc, dr);
        const int c5 = column + 5 * dc;
        const int r5 = row + 5 * dr;
        if (c5 < 0 || c5 >= n || r5 < 0 || r5 >= n)
            continue;
        // The sixth square has weight 3^5 = 243, so the five-square code is extended rather than
        // rebuilt.
        const int code6 = code5 + 243 * digits[c5 * n + r5];
        addList(sixCodes[code6], digits, n, column, row, dc, dr);
    }
}

int PatternEvaluator::chooseSquare(const char* board, int n, char own, char opponent)
{
    int digits[MAX_SIZE * MAX_SIZE];
    for (int c = 0; c < n; ++c) {
        for (int r = 0; r < n; ++r) {
            const char square = board[r * n + c];
            // The digits are stored column by column, while the board text runs row by row.
            digits[c * n + r] = square == own ? 2 : (square == opponent ? 0 : 1);
            scores[c][r] = 0;
        }
    }
    for (int c = 0; c < n; ++c)
        for (int r = 0; r < n; ++r)
            scoreRuns(digits, n, c, r);

    // Starting below zero lets a square scoring 0 win, so no ties means no empty square.
    std::int64_t best = -1;
    int ties = 0;
    for (int c = 0; c < n; ++c) {
        for (int r = 0; r < n; ++r) {
            if (board[r * n + c] != 'N')
                continue;
            const std::int64_t s = scores[c][r];
            if (s > best) {
                best = s;
                ties = 0;
            }
            // Once sixteen equal squares are held, later ones in column order are left out of the
            // draw.
            if (s == best && ties < TIE_CAPACITY) {
                tieColumns[ties] = c;
                tieRows[ties] = r;
                ++ties;
            }
        }
    }
    if (ties == 0)
        return -1;
    // A lone best square leaves the generator state untouched.
    const int pick = ties == 1 ? 0 : nextRandom(ties);
    return tieRows[pick] * n + tieColumns[pick];
}

} // namespace sha
} // namespace engines
