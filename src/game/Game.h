#pragma once

#include <memory>

#include <vector>

#include "game/AbstractMovesInfo.h"
#include "game/Board.h"
#include "game/EngineCall.h"
#include "game/Move.h"
#include "ot/RefPtr.h"
#include "ot/SynchronizedObject.h"
#include "utils/utils.h"

#include <xercesc/util/XercesDefs.hpp>

XERCES_CPP_NAMESPACE_BEGIN
class DOMDocument;
class DOMElement;
class DOMNode;
XERCES_CPP_NAMESPACE_END

namespace engines {
class AbstractEngine;
}

namespace game {

class GameEngineInfo;
class GameInfo;

// The status of a game; 3 to 5 count as finished.
enum GameStatus {
    GAME_STATUS_NOT_STARTED = 0,
    GAME_STATUS_RUNNING = 1,
    GAME_STATUS_PAUSED = 2,
    GAME_STATUS_FINISHED = 3, // the side to play has five in a row
    GAME_STATUS_DRAW = 4,     // full board (or equal times), no winner
    GAME_STATUS_FINISHED_ON_TIME = 5,
    GAME_STATUS_CANCELLED = 6,
    GAME_STATUS_STOPPED = 7
};

// State of one side's move clock.
enum MoveClockState { MOVE_CLOCK_RUNNING = 0, MOVE_CLOCK_PAUSED = 1, MOVE_CLOCK_STOPPED = 2 };

// One game: board, moves, the two players, the game type, the status with the
// winner, whose turn it is and both sides' clocks. Every operation takes the
// game's own re-entrant lock, so the referee thread, the main thread and the
// network threads may all use one game.
//
// The engines belong to the game once its constructor has succeeded, and its
// destructor deletes them; when the constructor throws, they still belong to
// the caller, who deletes them. Either engine may be null (the referee
// reports the missing player); a null engine is never called.
//
// A game without a game type (an unknown type id) plays untimed.
class Game : public AbstractMovesInfo, public ot::SynchronizedObject, public virtual ot::ManagedObject {
public:
    typedef std::vector<ot::RefPtr<Move>> MoveVector;

    // A new game. An empty player description throws engines::EngineException
    // with the text of "game.invalidplayer".
    Game(engines::AbstractEngine* engineX, ot::RefPtr<GameEngineInfo> gameEngineInfoX, engines::AbstractEngine* engineO,
         ot::RefPtr<GameEngineInfo> gameEngineInfoO);
    // A game read from the "game" element of a saved game (see XMLGameState).
    // Throws utils::CException (or engines::EngineException) on bad content.
    explicit Game(XERCES_CPP_NAMESPACE_QUALIFIER DOMNode* node);
    // A copy without engines, for the replay screen.
    explicit Game(ot::RefPtr<Game> other);
    ~Game() override;

    Game(const Game&) = delete;
    Game& operator=(const Game&) = delete;

    // The exception type of a saved game whose content the game cannot play.
    static constexpr const char* DAMAGED_SAVED_GAME = "DAMAGED SAVED GAME";

    static bool isFinishedStatus(int dStatus)
    {
        return dStatus >= GAME_STATUS_FINISHED && dStatus <= GAME_STATUS_FINISHED_ON_TIME;
    }
    // The lock of the class-wide game id counter.
    static ot::RefPtr<ot::SynchronizedObject> getGameSync();

    // Status and result.
    int getStatus();
    bool isFinished();
    // Ignored while the game is finished.
    void setStatus(int dStatus);
    void forceStatus(int dStatus);
    // True once the game ran (its status was RUNNING) or was loaded.
    bool wasStarted();
    char getWinnerSquare();
    void setWinnerSquare(char cSquare);
    // Judges the board (five of the side to play, full board) and, in a timed
    // game, the clocks; returns the status after the check.
    int checkGameStatus();
    // The status the clocks call for, with its winner in *cWinner.
    int checkGameStatusTime(char* cWinner);

    // Turn.
    char getPlayingSquare();
    bool setPlayingSquare(char cSquare);
    char getStartSquare();
    void setStartSquare(char cSquare);

    // Moves and board.
    void addMove(int dRow, int dColumn, char cSquare, long lDuration);
    void addMove(ot::RefPtr<Move> move);
    void removeLastMove();
    ot::RefPtr<Move> getMove(int dIndex) override;
    int getMovesCount() override;
    ot::RefPtr<Move> getMoveFromEnd(int n);
    ot::RefPtr<Move> getLastMove() { return getMoveFromEnd(0); }
    ot::RefPtr<Move> getPreviousMove() { return getMoveFromEnd(1); }
    // The list itself: iterate it while holding the game's lock.
    MoveVector* getMoves();
    // A new list of copies; the caller deletes it.
    MoveVector* copyMoves();
    int getMoveIndex(ot::RefPtr<Move> move);
    int getLastMoveIndex();
    int getPreviousMoveIndex();
    ot::RefPtr<Board> getBoard();

    // Clocks and times, in milliseconds; the side is 'X' or 'O'.
    void startMoveClock(char cSquare);
    void pauseMoveClock(char cSquare);
    // The duration of the move just finished.
    int stopMoveClock(char cSquare);
    // Callers hold the lock.
    int getMoveClockState(char cSquare);
    void setMoveClockState(char cSquare, int dState);
    int getCurrentMoveStart(char cSquare);
    void setMoveStart(char cSquare, int dStart);
    int getCurrentMoveDuration(char cSquare);
    void setMoveDuration(char cSquare, int dDuration);
    int getMovesDuration(char cSquare);
    void setMovesDuration(char cSquare, long lDuration);
    int getLastMoveDuration(char cSquare);
    void setLastMoveDuration(char cSquare, int dDuration);
    // Recorded moves plus the running one, capped at the time limit.
    int getSpentTime(char cSquare);
    // -1 without a time limit.
    int getRemainingTime(char cSquare);
    String getTimeText(char cSquare);

    // Game type, id and origin.
    ot::RefPtr<GameInfo> getGameInfo();
    void setGameInfo(ot::RefPtr<GameInfo> gameInfo);
    int getGameId();
    void setGameId(int dGameId);
    int assignGameId();
    virtual bool isLoaded();
    virtual void setLoaded(int dLoaded);

    // Players.
    engines::AbstractEngine* getEngineX();
    engines::AbstractEngine* getEngineO();
    // Replace the pointer; the old engine is not deleted.
    void setEngineX(engines::AbstractEngine* engine);
    void setEngineO(engines::AbstractEngine* engine);
    engines::AbstractEngine* getEngine(char cSquare);
    engines::AbstractEngine* getPlayingEngine();
    // The owner of the side's engine that runs its calls; made on first use,
    // empty without an engine. The game's engines go with it: released on
    // that owner's thread when the game goes or releaseEngines is called.
    ot::RefPtr<EngineCall> getEngineCall(char cSquare);
    // Hands both engines over for release now; the game keeps no engine.
    void releaseEngines();
    // A loaded game's player element of the side, for its engine's load
    // after init: the document that holds it, and the element; empty for a
    // new game.
    std::shared_ptr<XERCES_CPP_NAMESPACE_QUALIFIER DOMDocument>
    getSavedPlayers(char cSquare, XERCES_CPP_NAMESPACE_QUALIFIER DOMElement** element);
    ot::RefPtr<GameEngineInfo> getGameEngineInfoX();
    ot::RefPtr<GameEngineInfo> getGameEngineInfoO();
    void setGameEngineInfo(ot::RefPtr<GameEngineInfo> gameEngineInfo, char cSquare);
    ot::RefPtr<GameEngineInfo> getGameEngineInfo(char cSquare);
    ot::RefPtr<GameEngineInfo> getGameEngineInfo(engines::AbstractEngine* engine);
    ot::RefPtr<GameEngineInfo> getPlayingGameEngineInfo();
    int getGameEngineInfoReceived(char cSquare);
    void setGameEngineInfoReceived(char cSquare, int dReceived);
    bool areGameEngineInfosReceived();
    // Disables the senders of network opponents' engines.
    void stopRemoteEngines();

    // Result and ratings: true when a rating changed; message gets the text
    // for the user.
    bool updateRatings(String& sMessage);
    // True when a person would play a far stronger computer player; the side
    // concerned goes to *cSquare.
    bool checkTooLowRating(char* cSquare, String& sMessage);

    // Up to dCount suggestions for the side to move, best first: squares that
    // mainly block a threat go to threats, the others to advice.
    void getAdviceMoves(int dCount, std::vector<ot::RefPtr<Move>>& advice, std::vector<ot::RefPtr<Move>>& threats);

    // Appends the "game" element of a saved game to parent.
    virtual bool toDOM(XERCES_CPP_NAMESPACE_QUALIFIER DOMDocument* document,
                       XERCES_CPP_NAMESPACE_QUALIFIER DOMElement* parent);

private:
    struct Side {
        int movesDuration = 0;
        int clockState = MOVE_CLOCK_STOPPED;
        int currentMoveDuration = 0;
        int lastMoveDuration = 0;
        int moveStart = -1;
    };

    Side* side(char cSquare);
    void initNewGame();
    void deleteEngines();
    void keepSavedPlayers(XERCES_CPP_NAMESPACE_QUALIFIER DOMElement* playerX,
                          XERCES_CPP_NAMESPACE_QUALIFIER DOMElement* playerO);
    const char* engineName(char cSquare);
    // Sets a decided status unless the game is already finished; a draw has
    // no winner.
    void decide(int dStatus, char cWinner);
    bool hasTimeLimit();
    void readFromDOM(XERCES_CPP_NAMESPACE_QUALIFIER DOMNode* node);

    MoveVector* moves;
    ot::RefPtr<Board> board;
    int status;
    char playingSquare;
    char winnerSquare;
    char startSquare;
    engines::AbstractEngine* engineX;
    engines::AbstractEngine* engineO;
    ot::RefPtr<EngineCall> engineCallX;
    ot::RefPtr<EngineCall> engineCallO;
    std::shared_ptr<XERCES_CPP_NAMESPACE_QUALIFIER DOMDocument> savedPlayers;
    XERCES_CPP_NAMESPACE_QUALIFIER DOMElement* savedPlayerX = nullptr;
    XERCES_CPP_NAMESPACE_QUALIFIER DOMElement* savedPlayerO = nullptr;
    ot::RefPtr<GameEngineInfo> gameEngineInfoX;
    ot::RefPtr<GameEngineInfo> gameEngineInfoO;
    ot::RefPtr<GameInfo> gameInfo;
    int loaded;
    bool started;
    int gameEngineInfoReceivedX;
    int gameEngineInfoReceivedO;
    int gameId;
    Side sideX;
    Side sideO;
};

} // namespace game
