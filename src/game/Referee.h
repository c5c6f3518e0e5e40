#pragma once

#include "engines/EngineException.h"
#include "game/CommandProxy.h"
#include "game/CommandProxyManaged.h"
#include "game/Threadable.h"
#include "ot/RefPtr.h"
#include "utils/utils.h"

#include <atomic>
#include <condition_variable>
#include <cstdint>
#include <mutex>
#include <vector>

namespace game {

class Board;
class Game;
class InternalPlayer;
class Move;

// Stone kinds, the columns of the square-type table.
enum RefereeStoneKind {
    STONE_X = 0,
    STONE_O = 1,
    STONE_WIN_FIRST = 2,
    STONE_PLACING_X = 42,
    STONE_PLACING_O = 43,
    STONE_LAST_X = 44,
    STONE_LAST_O = 45,
    STONE_TAKEBACK_X = 46,
    STONE_TAKEBACK_O = 47
};

// An engine of a player could not be made: names the player, keeps the
// engine's method, reason and failure text.
class PlayerStartException : public engines::EngineException {
public:
    PlayerStartException(const String& sPlayer, const engines::EngineException& cause)
        : EngineException(cause.getMethod(), cause.getReason(), cause.getFailure()), player(sPlayer)
    {}
    const String& getPlayer() const { return player; }

private:
    String player;
};

// Runs one game between two engines on a worker thread of its own and reaches
// the screens only through queued commands: its own queue of screen commands
// and the board view's queue.
class Referee : public Threadable, public CommandProxy {
public:
    explicit Referee(char firstSquare);
    explicit Referee(ot::RefPtr<Game> game);
    ~Referee() override;

    // The current referee, shared between the main thread, the referee
    // thread and engines; the reference itself is guarded by a lock.
    static ot::RefPtr<Referee> getInstance();
    static void setInstance(ot::RefPtr<Referee> referee);
    static void releaseInstance();

    void run() override;
    void setStopped(bool bStopped) override;
    void setPaused(bool bPaused) override;
    bool start() override;
    virtual bool start(bool bShowGame);
    virtual void showSendersStopped();
    virtual bool isRatingTooLow(bool bShowMessage);
    virtual bool isLoopback(bool bShowMessage);
    virtual bool checkStoppedInternetPlayer(bool bShowMessage);
    virtual bool updateRatings(bool bShowMessage);
    virtual void setGameStatus(int status);
    const char* getName() override { return "Referee"; }

    // Asks the thread to stop and waits at most dTimeoutMs for it. Returns
    // false when the thread is still running then: it is logged and
    // abandoned (kept alive, never joined) so the caller can go on. A
    // pending take back is given up.
    bool stopWithin(uint32_t dTimeoutMs);
    // Waits at most dTimeoutMs for the threads of abandoned referees to end;
    // true when none is left.
    static bool waitForAbandoned(uint32_t dTimeoutMs);
    // How long a take back waits, frame by frame, for the game's thread.
    static constexpr uint32_t MOVE_BACK_STOP_MS = 2000;
    // Shows that the game could not start because of the player's engine:
    // the failure text for the player, else the reason.
    static void postStartFailure(const String& sPlayer, const engines::EngineException& e);

    ot::RefPtr<Game> getGame();
    void setGame(ot::RefPtr<Game> game);
    ot::RefPtr<Board> getBoard();
    ot::RefPtr<CommandProxyManaged> getGraphicBoard();
    void setGraphicBoard(ot::RefPtr<CommandProxyManaged> board);
    // Board view commands come from the user interface: kind is a
    // graphics::GBScreenCommandType, value the move number, the number's
    // visibility or the last move's square for the kinds that take one.
    using BoardCommandMaker = ot::RefPtr<Command> (*)(const ot::RefPtr<CommandProxyManaged>& view, int kind, int index,
                                                      int squareType, int value);
    static void setBoardCommandMaker(BoardCommandMaker maker);
    static ot::RefPtr<Command> makeBoardCommand(const ot::RefPtr<CommandProxyManaged>& view, int kind, int index = -1,
                                                int squareType = -1, int value = -1);
    // The port of this program's running game server, or -1; from network play.
    using OwnServerPort = int (*)();
    static void setOwnServerPort(OwnServerPort finder);
    bool isShowGame() const { return bShowGame; }
    void setShowGame(bool b) { bShowGame = b; }
    InternalPlayer* getCurrentPlayer();
    InternalPlayer* getOtherPlayer();
    bool hasRemotePlayer();

    // Main thread, once a frame: completes a pending take back, then runs the
    // queued screen commands.
    void executeCommands() override;

    // Main thread: asks the game's thread to stop and returns; the moves are
    // taken back by executeCommands once the thread has ended (at once when
    // it had already). A second request while one is pending does nothing.
    void moveBack();
    bool isMoveBackPending() const { return moveBackPending.load(); }

    // Board drawing.
    int getDrawMode() const { return drawMode; }
    void setDrawMode(int dMode);
    int getTextureIndex(int kind) const;
    void queueSquareType(int index, int squareType);
    void setSquareType(int index, int squareType);
    void drawMove(ot::RefPtr<Move> move, int moveNumber);
    void drawLastMove();
    void drawMoveStone(ot::RefPtr<Move> move);
    void redrawAllMoves();
    void redrawFinishedGame();
    void undrawFinishedGame(ot::RefPtr<Move> move);
    void syncBoardToGame(const std::vector<ot::RefPtr<Move>>& moves);

    void queueGameResult();
    void printResultMessages();
    void updateRatingsAndSort();
    void setPlayerToMove();
    void waitWhilePaused(char cSquare);
    // Referee thread: whether the copy of a network opponent that is not to
    // move has ended the game (asked at each look until one has); endAsPeer
    // then ends it here the same way.
    bool hasPeerEnded();
    bool endAsPeer();

private:
    void makePlayers();
    void initEngine(InternalPlayer* player);
    // Shows that the engine of cSquare stopped working; returns the text.
    String postEngineFailure(char cSquare, const String& sFailure);
    // Another referee became the current one: the game's engines are
    // released once this one's thread has ended.
    void onReplaced();
    void releaseGameEngines();
    void queueStartCommands();
    void turnChecks();
    void endOfGame();
    void addBoardCommand(int type, int index = -1, int squareType = -1);
    void addScreenCommand(int kind, char square);
    // Main thread: takes the moves back once the thread has ended and
    // restarts it; gives up after MOVE_BACK_STOP_MS, or when an engine was
    // abandoned on the stop, and names that engine.
    void finishMoveBack();
    void takeBackMoves();
    // The thread did not stop within dWaitedMs: the referee is kept for the
    // rest of the run and its view taken away.
    void abandonThread(const char* sMethod, uint32_t dWaitedMs);
    // Tells that the engine of cSquare stopped working on a stop.
    void postAbandonedEngine(char cSquare);
    // Wakes the wait while paused to look at the flags again.
    void notifyFlags();

    bool bShowGame = true;
    int drawMode = 0;
    ot::RefPtr<CommandProxyManaged> graphicBoard;
    InternalPlayer** players = nullptr;
    ot::RefPtr<Game> game;
    std::atomic<bool> replaced{false};
    std::atomic<bool> runEnded{false};
    std::atomic<bool> enginesReleased{false};
    // Referee thread: the end a network opponent's copy reported, with its
    // thinking time, and that opponent.
    int peerEnd = 0;
    long peerEndDuration = -1;
    InternalPlayer* peerEndPlayer = nullptr;
    // Taking back; main thread only but for the pending flag.
    std::atomic<bool> moveBackPending{false};
    uint32_t moveBackAsked = 0;
    bool threadAbandoned = false;
    String sAbandonedFailure;
    std::mutex flagMutex;
    std::condition_variable flagChanged;
};

} // namespace game
