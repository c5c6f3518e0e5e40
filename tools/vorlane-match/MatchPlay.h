#pragma once

// Playing whole games between engines (built-in or plug-ins), for the match
// runner and the engine benchmark.

#include <chrono>
#include <cstdint>
#include <memory>
#include <string>
#include <vector>

#include "engines/AbstractEngine.h"

namespace match {

// Engine type codes as the catalogue uses them: 40..43 basic levels, 44 the
// pattern engine, 50..59 the search at difficulty 1..10. Null for others.
std::unique_ptr<engines::AbstractEngine> makeEngine(int code);
bool isKnownCode(int code);

// A player of a match: a built-in engine code or a plug-in library.
struct EngineSpec {
    int code = -1;       // built-in engine, -1 for a plug-in
    std::string library; // the plug-in's library path
    int parameter = 0;   // its init parameter
    std::string label;   // the text it was given as
};

// Reads a built-in code ("50"), a library path with an optional init
// parameter ("plugins/wren/libwren.so", "liblynx.so@2"), an entry of an
// engines file ("plugins/lynx/engines.xml:LYNX") or the bare name of a
// plug-in player, looked up in plugins/*/engines.xml under the working
// directory (the game folder). False with a message when none fits.
bool parseEngine(const std::string& text, EngineSpec& spec, std::string& error);
// A fresh engine, initialised on an empty board; a plug-in that does not
// load throws engines::EngineException.
std::unique_ptr<engines::AbstractEngine> makeEngine(const EngineSpec& spec);

// An opening: squares played alternately, X first.
typedef std::vector<int> Opening;

// Reads "# comment" and lines of 2 to 4 square indices (0..360); returns
// false with a message on the first bad line.
bool readOpenings(const std::string& path, std::vector<Opening>& openings, std::string& error);
// count random openings of 2 to 4 stones near the centre, from seed.
std::vector<Opening> makeOpenings(int count, std::uint32_t seed);

struct GameRecord {
    int winner = 0;       // 1 X, 2 O, 0 draw
    bool onTime = false;  // the loser ran out of time
    bool illegal = false; // the loser answered an occupied or outside square, changed the
                          // board or failed (an engine exception)
    // Why the loser's engine failed, when it did: "crashed in move", "stopped
    // answering in move" (a plug-in that ignored the stop), "took longer than
    // the move cap" (an untimed move).
    std::string failure;
    std::vector<int> moves; // every square, the opening's first
    double longestMoveMs[2] = {0, 0};
};

// Plays one game from the opening; untimed when gameMs is negative, else
// each side has a clock of gameMs milliseconds. The side to move is told to
// stop (setStopped) when its clock runs out, or, untimed, when its move has
// taken moveCapMs; either loses the game.
GameRecord playGame(engines::AbstractEngine& x, engines::AbstractEngine& o, const Opening& opening, long gameMs,
                    int maxMoves = 361, long moveCapMs = 60000);

// True when the side has five in a row on the board text.
bool hasFive(const std::string& board, char side);

} // namespace match
