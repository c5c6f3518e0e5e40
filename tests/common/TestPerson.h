#pragma once

#include "engines/AbstractEngine.h"
#include "engines/CPauseException.h"
#include "engines/CStopException.h"
#include "ot/Thread.h"

#include <atomic>

// A person at the board, as the referee sees one: plays the square clicked
// during its turn, pauses and stops at once.
class TestPerson : public engines::AbstractEngine {
public:
    TestPerson() : AbstractEngine(0, 0) {}
    int move(const char*, char, long) override
    {
        turns++;
        waiting = true;
        for (;;) {
            if (isStopped()) {
                waiting = false;
                throw engines::CStopException("TestPerson::move", "stopped");
            }
            if (isPaused()) {
                waiting = false;
                throw engines::CPauseException("TestPerson::move", "paused");
            }
            const int square = click.exchange(-1);
            if (square >= 0) {
                waiting = false;
                return square;
            }
            ot::Thread::sleep(2);
        }
    }
    void moveBack() override {}
    const char* getType() override { return "TestPerson"; }
    bool isPauseSupported() override { return true; }

    std::atomic<int> click{-1};
    // Whether it waits for a click now, and how many turns it began.
    std::atomic<bool> waiting{false};
    std::atomic<int> turns{0};
};
