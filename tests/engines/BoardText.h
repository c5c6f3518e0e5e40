#pragma once

#include <string>
#include <utility>
#include <vector>

// Board texts for the engine tests: 361 squares, row after row.
namespace testboard {

inline std::string empty() { return std::string(361, 'N'); }

inline int at(int row, int column) { return row * 19 + column; }

// Stones given as (square index, 'X' or 'O').
inline std::string with(const std::vector<std::pair<int, char>>& stones)
{
    std::string board = empty();
    for (const auto& stone : stones)
        board[stone.first] = stone.second;
    return board;
}

// count stones of side from (row, column) on, stepping (dr, dc).
inline void line(std::string& board, int row, int column, int dr, int dc, int count, char side)
{
    for (int i = 0; i < count; ++i)
        board[at(row + i * dr, column + i * dc)] = side;
}

}  // namespace testboard
