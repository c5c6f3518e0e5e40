#pragma once

#include "engines/AbstractEngine.h"
#include "engines/basic/GameStateEvaluation.h"

namespace engines {
namespace basic {

// One-ply player: every run of five squares that holds stones of one side
// only adds a weight by its stone count to its five squares, as attack for
// the side to play and as defence against the opponent; the empty square
// with the largest sum is played.
//
// Weight table: entries 0..5 are attack weights by own stones in a window
// free of opponent stones, 6..11 defence weights by opponent stones in a
// window free of own stones.
class BasicEngine : public AbstractEngine {
public:
    static constexpr int WEIGHT_COUNT = 12;

    explicit BasicEngine(int type);

    int move(const char* board, char square, long remainingTime) override;
    void moveBack() override {}
    const char* getType() override { return "basicEngine"; }
    bool isPauseSupported() override { return true; }

    // The table of the even and of the odd directions; both are the one table.
    virtual const double* getWeights() const { return weights; }
    virtual const double* getOddWeights() const { return weights; }
    // True when second outweighs first and is at least twice the defence
    // weight of three opponent stones.
    virtual bool isThreat(double first, double second) const;

    void evaluate(GameStateEvaluation* evaluation, const char* board, char side, char opponent) const;
    void evaluateDirection(GameStateEvaluation* evaluation, const char* board, int direction, char side,
                           char opponent) const;
    // Highest attack plus defence over the empty squares, lowest index on
    // ties; 180 on an empty board, -1 on a full one.
    static int chooseBestSquare(const char* board, const GameStateEvaluation* evaluation);

    int getWeightType() const { return type; }
    static const double* weightTable(int type);

protected:
    const int type;
    const double* const weights;
};

} // namespace basic
} // namespace engines
