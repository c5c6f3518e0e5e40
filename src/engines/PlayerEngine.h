#pragma once

#include "engines/AbstractEngine.h"

namespace engines {

// The person at this computer: waits on the referee thread until the user
// clicks an empty square of the board view during this turn.
class PlayerEngine : public AbstractEngine {
public:
    PlayerEngine();
    // Registers the maker of the human player (type 0) with GameConfig.
    static void registerMaker();

    int move(const char* board, char square, long remainingTime) override;
    void moveBack() override;
    const char* getType() override;
    bool isPauseSupported() override;
};

} // namespace engines
