#pragma once

#include "engines/AbstractEngine.h"

// An engine that never finds a move: for tests that need players in a game
// but drive or inspect it themselves. A computer unless told otherwise.
class IdleEngine : public engines::AbstractEngine {
public:
    explicit IdleEngine(int isComputer = 1) : AbstractEngine(0, isComputer) {}
    int move(const char*, char, long) override { return -1; }
    void moveBack() override {}
    const char* getType() override { return "IdleEngine"; }
    bool isPauseSupported() override { return true; }
};
