#pragma once

#include "engines/basic/BasicEngine.h"
#include "engines/recursion/ResultMove.h"
#include "engines/recursion/StackToRestoreOriginalEvaluation.h"
#include "ot/RefPtr.h"

namespace engines {
namespace recursion {

// The basic engine's evaluation kept up to date stone by stone: a new stone
// changes only the windows through it, and the squares of those windows are
// saved on the undo stack first so the search can take the stone back.
class FastEngine : public basic::BasicEngine {
public:
    struct WindowSpan {
        int start; // first square of the first whole window through the square
        int count; // number of such windows, 0..5
    };

    explicit FastEngine(int type);

    const char* getType() override { return "fastEngine"; }

    void setRestoreStack(const ot::RefPtr<StackToRestoreOriginalEvaluation>& stack) { restoreStack = stack; }
    ot::RefPtr<StackToRestoreOriginalEvaluation> getRestoreStack() const { return restoreStack; }

    const WindowSpan& getWindow(int direction, int square) const { return windowTable[direction][square]; }

    // Full evaluation of the board for side into a fresh evaluation that the
    // result then ranks; returns the best square (not marked as handed out).
    int evaluateBestMove(ResultMove* result, const char* board, int emptyCount, char side);
    // Incremental step: the board already holds side's stone at ownSquare and
    // the opponent's at opponentSquare; evaluation (made for side two plies
    // earlier) is updated in place and shared with the result.
    // board is written only to mark opponentSquare and is restored.
    void move(ResultMove* result, char* board, int emptyCount, char side, int ownSquare, int opponentSquare,
              const ot::RefPtr<basic::GameStateEvaluation>& evaluation);
    using basic::BasicEngine::move;

    void saveSquares(basic::GameStateEvaluation* evaluation, int square);
    void restoreSquares(basic::GameStateEvaluation* evaluation);
    void updateLine(basic::GameStateEvaluation* evaluation, int square, int direction, const char* board, char side,
                    char other, bool own) const;
    void applyStone(basic::GameStateEvaluation* evaluation, const char* board, char side, char other, int square,
                    bool own);
    // board is written only to mark opponentSquare while ownSquare is applied;
    // it is restored before the call returns.
    void applyMovePair(basic::GameStateEvaluation* evaluation, char* board, char side, char other, int ownSquare,
                       int opponentSquare);

private:
    WindowSpan windowTable[4][361];
    ot::RefPtr<StackToRestoreOriginalEvaluation> restoreStack;
};

} // namespace recursion
} // namespace engines
