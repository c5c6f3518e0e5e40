/*
 * Adds to a move the evaluation it belongs to, a count with its limit, and a plain engine pointer.
 * ResultMove compares count with maxCount to tell whether moves remain.
 */
#pragma once

#include "engines/basic/GameStateEvaluation.h"
#include "engines/recursion/Move.h"
#include "ot/RefPtr.h"

namespace engines {
namespace recursion {

class FastEngine;

// The best move of an evaluation, with the evaluation it was taken from.
class ResultMoveBase : public Move {
public:
    ResultMoveBase() : evaluation(new basic::GameStateEvaluation(0)) {}

    ot::RefPtr<basic::GameStateEvaluation> getEvaluation() const { return evaluation; }
    // Borrowed pointer: it stays valid only while some RefPtr holds the evaluation, so a later
    // setEvaluation() may end its life.
    basic::GameStateEvaluation* evaluationPtr() const { return evaluation.get(); }
    void setEvaluation(const ot::RefPtr<basic::GameStateEvaluation>& value) { evaluation = value; }
    int getCount() const { return count; }
    int getMaxCount() const { return maxCount; }
    void setMaxCount(int value) { maxCount = value; }
    FastEngine* getEngine() const { return engine; }
    void setEngine(FastEngine* value) { engine = value; }

protected:
    ot::RefPtr<basic::GameStateEvaluation> evaluation;
    int count = 0;
    int maxCount = 0;
    FastEngine* engine = nullptr;
};

} // namespace recursion
} // namespace engines
