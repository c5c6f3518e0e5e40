#include "MatchPlay.h"

#include <fstream>
#include <random>
#include <set>
#include <sstream>

#include "engines/basic/BasicEngine.h"
#include "engines/recursion/RecursionEngine.h"
#include "engines/sha/ShaEngine.h"
#include "game/Board.h"

namespace match {

bool isKnownCode(int code) { return (code >= 40 && code <= 44) || (code >= 50 && code <= 59); }

std::unique_ptr<engines::AbstractEngine> makeEngine(int code)
{
    static const int basicTypes[4] = {1, 2, 3, 0};
    std::unique_ptr<engines::AbstractEngine> engine;
    if (code >= 40 && code <= 43)
        engine = std::make_unique<engines::basic::BasicEngine>(basicTypes[code - 40]);
    else if (code == 44)
        engine = std::make_unique<engines::sha::ShaEngine>();
    else if (code >= 50 && code <= 59)
        engine = std::make_unique<engines::recursion::RecursionEngine>(code - 49);
    if (engine)
        engine->init(ot::RefPtr<game::Board>(new game::Board(19, 19)));
    return engine;
}

bool readOpenings(const std::string& path, std::vector<Opening>& openings, std::string& error)
{
    std::ifstream in(path);
    if (!in) {
        error = "cannot read " + path;
        return false;
    }
    std::string line;
    int number = 0;
    while (std::getline(in, line)) {
        ++number;
        const size_t hash = line.find('#');
        if (hash != std::string::npos)
            line.erase(hash);
        std::istringstream fields(line);
        Opening opening;
        std::set<int> seen;
        std::string field;
        while (fields >> field) {
            size_t used = 0;
            int square = -1;
            try {
                square = std::stoi(field, &used);
            } catch (...) {
                used = 0;
            }
            if (used != field.size() || square < 0 || square > 360 || !seen.insert(square).second) {
                error = path + ":" + std::to_string(number) + ": bad square \"" + field + "\"";
                return false;
            }
            opening.push_back(square);
        }
        if (opening.empty())
            continue;
        if (opening.size() < 2 || opening.size() > 4) {
            error = path + ":" + std::to_string(number) + ": an opening has 2 to 4 stones";
            return false;
        }
        openings.push_back(opening);
    }
    if (openings.empty()) {
        error = path + ": no openings";
        return false;
    }
    return true;
}

std::vector<Opening> makeOpenings(int count, std::uint32_t seed)
{
    std::mt19937 random(seed);
    std::uniform_int_distribution<int> offset(-3, 3);
    std::uniform_int_distribution<int> size(2, 4);
    std::set<Opening> made;
    std::vector<Opening> openings;
    while (static_cast<int>(openings.size()) < count) {
        Opening opening;
        const int stones = size(random);
        std::set<int> used;
        while (static_cast<int>(opening.size()) < stones) {
            const int square = (9 + offset(random)) * 19 + 9 + offset(random);
            if (used.insert(square).second)
                opening.push_back(square);
        }
        if (made.insert(opening).second)
            openings.push_back(opening);
    }
    return openings;
}

bool hasFive(const std::string& board, char side)
{
    game::Board b(board.c_str(), 19, 19);
    std::vector<int> indices;
    return b.findFives(side, indices) > 0;
}

GameRecord playGame(engines::AbstractEngine& x, engines::AbstractEngine& o, const Opening& opening, long gameMs,
                    int maxMoves)
{
    GameRecord record;
    std::string board(361, 'N');
    for (size_t i = 0; i < opening.size(); ++i) {
        board[opening[i]] = i % 2 ? 'O' : 'X';
        record.moves.push_back(opening[i]);
    }
    long clock[2] = {gameMs, gameMs};
    for (int turn = static_cast<int>(opening.size());; ++turn) {
        const int s = turn % 2;
        const char side = s ? 'O' : 'X';
        if (turn >= maxMoves || board.find('N') == std::string::npos)
            return record;
        engines::AbstractEngine& engine = s ? o : x;
        const auto start = std::chrono::steady_clock::now();
        const int square = engine.move(board.c_str(), side, gameMs < 0 ? -1 : clock[s]);
        const double ms = std::chrono::duration<double, std::milli>(std::chrono::steady_clock::now() - start).count();
        record.longestMoveMs[s] = std::max(record.longestMoveMs[s], ms);
        if (gameMs >= 0) {
            clock[s] -= static_cast<long>(ms + 0.5);
            if (clock[s] < 0) {
                record.winner = s ? 1 : 2;
                record.onTime = true;
                return record;
            }
        }
        if (square < 0 || square > 360 || board[square] != 'N') {
            record.winner = s ? 1 : 2;
            record.illegal = true;
            return record;
        }
        board[square] = side;
        record.moves.push_back(square);
        if (hasFive(board, side)) {
            record.winner = s + 1;
            return record;
        }
    }
}

}  // namespace match
