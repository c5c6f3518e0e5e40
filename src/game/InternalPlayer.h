#pragma once

#include "ot/RefPtr.h"

#include <atomic>

namespace engines {
class AbstractEngine;
}

namespace game {

class Board;
class Game;
class Referee;

// One side of the game as the referee sees it: runs the side's clock, asks
// its engine for a move and checks the answer before recording it.
class InternalPlayer {
public:
    InternalPlayer(Referee* referee, engines::AbstractEngine* engine, char square);
    virtual ~InternalPlayer();

    void init();
    void beforeGame();
    bool play();
    long afterGame(bool bFinishedOnTime);
    // A game that ended without a result: tells a network opponent why (the
    // refusal of its move, else dEnd), unless its copy ended the game itself.
    void tellEnd(int dEnd);
    void setNormalSquare(int index, char square);
    void setStopped(bool bStopped);
    void setPaused(bool bPaused);

    engines::AbstractEngine* getEngine() const { return engine; }
    char getSquare() const { return square; }
    void setSquare(char c) { square = c; }
    bool isBeforeGameDone() const { return bBeforeGameDone; }
    void setBeforeGameDone(bool b) { bBeforeGameDone = b; }
    bool isStopped() const { return stopped; }
    bool isPaused() const { return paused; }

private:
    engines::AbstractEngine* engine;
    char square;
    ot::RefPtr<Board> board;
    bool bBeforeGameDone = false;
    std::atomic<bool> stopped{true};
    std::atomic<bool> paused{false};
    ot::RefPtr<Game> game;
    Referee* referee;
    // Referee thread: the network opponent's copy ended the game; this side
    // refused the network opponent's move with this end (0: none).
    bool peerEnded = false;
    int refusal = 0;
};

} // namespace game
