#pragma once

#include <cstdint>
#include <string>

#include "engines/sha/Pattern.h"

namespace engines {
namespace sha {

// Scores every empty square by the threat patterns of the runs of five and
// six squares through it, and picks the best one; ties are drawn by a small
// generator whose state runs on from move to move.
class PatternEvaluator {
public:
    static constexpr int MAX_SIZE = 25;
    static constexpr int PATTERN_COUNT = 76;
    static constexpr int TIE_CAPACITY = 16;

    PatternEvaluator();

    // board: n x n square text; own stones are 'x', the opponent's 'o'.
    // Returns the chosen square index, or -1 when no square is empty.
    int chooseSquare(const char* board, int n, char own, char opponent);

    // The draw among count ties.
    int nextRandom(int count);

    const Pattern& getPattern(int number) const { return patterns[number - 1]; }
    int getFiveCode(int code) const { return fiveCodes[code]; }
    int getSixCode(int code) const { return sixCodes[code]; }
    std::int64_t getScore(int column, int row) const { return scores[column][row]; }
    static int codeOf(const std::string& text);

private:
    void addPattern(int number, const std::string& text, int value);
    void scoreRuns(const int* digits, int n, int column, int row);
    void addList(int list, const int* digits, int n, int column, int row, int dc, int dr);

    // 64-bit: many five-patterns on one square would overflow an int.
    std::int64_t scores[MAX_SIZE][MAX_SIZE];
    Pattern patterns[PATTERN_COUNT];
    int columnStep[4];
    int rowStep[4];
    int tieColumns[TIE_CAPACITY];
    int tieRows[TIE_CAPACITY];
    int randomA;
    int randomB;
    int randomC;
    int fiveCodes[243];
    int sixCodes[729];
};

} // namespace sha
} // namespace engines
