#pragma once

#include "game/EngineCall.h"
#include "ot/RefPtr.h"

#include <atomic>
#include <functional>
#include <memory>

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

    // How long a stopped engine may take to answer before it is abandoned,
    // and after how long an init is shown as slow.
    static constexpr int STOP_GRACE_MS = 500;
    static constexpr int SLOW_INIT_MS = 300;

    void init();
    // Initialises the side's engine once, on its own thread, and hands it its
    // part of a loaded game; shows a waiting text when it takes a while. Then
    // asks once, on the engine's flag thread, whether it can pause.
    void initEngine();
    // The engine's answer to that question, without waiting: false while it
    // has not answered.
    bool isPauseSupported();
    // The engine call that was given up after a stop ("init", "move"), or
    // null while none was.
    const char* getAbandonedCall() const { return abandonedCall.load(); }
    void beforeGame();
    bool play();
    long afterGame(bool bFinishedOnTime);
    // A game that ended without a result: tells a network opponent why (the
    // refusal of its move, else dEnd), unless its copy ended the game itself.
    void tellEnd(int dEnd);
    // A network opponent that is not to move: the end its copy reported
    // meanwhile (engines::RemoteEngine::takePeerEnd), else 0; never waits.
    int takePeerEnd(long* lDuration);
    // Ends the game as the network opponent's copy did (dEnd, with the
    // thinking time it sent): false when it was won, else throws as the end
    // requires (a stop, or a cancel with its reason).
    bool endByPeer(int dEnd, long lDuration);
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
    // Runs job, the engine's call named sCall, on the engine's thread; a stop
    // gives it STOP_GRACE_MS, then it is abandoned with
    // engines::CStopException. When bEnd holds the engine is stopped and the
    // call given up the same way.
    void callEngine(const char* sCall, const EngineCall::Job& job, int dSlowMs = -1,
                    const std::function<void()>& onSlow = nullptr, const std::function<bool()>& bEnd = nullptr);

    engines::AbstractEngine* engine;
    ot::RefPtr<EngineCall> call;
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
    // 1 the engine can pause, 0 it cannot, -1 no answer yet; written on the
    // flag thread, which may answer after this player is gone.
    std::shared_ptr<std::atomic<int>> pauseAnswer = std::make_shared<std::atomic<int>>(-1);
    bool pauseAsked = false;
    std::atomic<const char*> abandonedCall{nullptr};
};

} // namespace game
