#pragma once

#include <cstdint>

#include "engines/AbstractEngine.h"
#include "engines/recursion/FastEngine.h"
#include "engines/recursion/GameStateRecursion.h"
#include "engines/recursion/ResultMove.h"
#include "engines/recursion/StackResultMove.h"
#include "engines/recursion/StackToRestoreOriginalEvaluation.h"
#include "ot/RefPtr.h"

namespace engines {
namespace recursion {

// Narrow depth-first search over the best few squares of each side,
// difficulty 1 to 10. The search runs on a private copy of the board text,
// so the caller's text is never written.
//
// Time: every move is bounded by a budget of a twentieth of the remaining
// time, checked at every node, whatever the difficulty's time cap. Below
// 15 s left it plays the evaluated square at once, and so it does from its
// fourth move on below 30 s. A negative remaining time means an untimed game.
// A stop during the move ends it with CStopException, never with a square
// computed after the stop.
class RecursionEngine : public AbstractEngine {
public:
    static constexpr int MAX_DIFFICULTY = 10;

    explicit RecursionEngine(int difficulty);
    ~RecursionEngine() override;

    int move(const char* board, char square, long remainingTime) override;
    void moveBack() override {}
    const char* getType() override { return "recursionEngine"; }
    bool isPauseSupported() override { return false; }

    // Steps of one move on a board text the search may write to.
    ResultMove* moveRecursion(char* board, char side, long remainingTime);
    GameStateRecursion& evaluateMoveRecursion(GameStateRecursion& S, FastEngine* engine, char* board, int empty,
                                              char side, int previousSquare, int square,
                                              const ot::RefPtr<basic::GameStateEvaluation>& grandparent,
                                              const ot::RefPtr<basic::GameStateEvaluation>& parent, int depth,
                                              int limit);

    int getDifficulty() const { return difficulty; }
    // The difficulty the last move was computed at.
    int getCurrentDifficulty() const { return currentDifficulty; }
    // Search nodes visited by the last move: the benchmark's signature.
    std::uint64_t getLastNodeCount() const { return nodes; }

    // A square that completes five for side, or -1.
    static int findWinningSquare(const char* board, char side);
    // The difficulty cap for the remaining whole seconds of a timed game.
    static int timeCap(unsigned long seconds);

private:
    void chooseCounts(bool secondPlayer);
    bool outOfTime(const GameStateRecursion& S) const;

    const int difficulty;
    int currentDifficulty;
    FastEngine* firstEngine;
    FastEngine* secondEngine;
    FastEngine* opponentEngine;
    FastEngine* ownEngine;
    ot::RefPtr<StackToRestoreOriginalEvaluation> restoreStack;
    ot::RefPtr<StackResultMove> resultStack;
    int rootBestCount = 0;
    int rootDefenceCount = 0;
    int innerBestCount = 0;
    int innerDefenceCount = 0;
    int extraCount = 0;
    int maxDepth = 6;
    int minStones = 2;
    char ownSquare = 'X';
    char opponentSquare = 'O';
    long lastRemainingTime = -1;

    // Per-move time budget in ms; 0 when the game is untimed.
    unsigned int budget = 0;
    std::uint64_t nodes = 0;
};

} // namespace recursion
} // namespace engines
