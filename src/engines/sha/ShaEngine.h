#pragma once

#include "engines/AbstractEngine.h"
#include "engines/sha/PatternEvaluator.h"

namespace engines {
namespace sha {

// One-ply engine scoring squares by fixed threat patterns. The patterns'
// 'x' stands for the side to move and 'o' for its opponent.
class ShaEngine : public virtual AbstractEngine {
public:
    ShaEngine();
    ~ShaEngine() override;

    // -1 when the board has no empty square.
    int move(const char* board, char square, long remainingTime) override;
    void moveBack() override {}
    const char* getType() override { return "ShaEngine"; }
    bool isPauseSupported() override { return false; }

    PatternEvaluator& getEvaluator() { return *evaluator; }

private:
    PatternEvaluator* evaluator;
};

} // namespace sha
} // namespace engines
