#pragma once

#include "game/Command.h"
#include "ot/RefPtr.h"

#include <vector>

namespace game {

enum RefereeScreenCommandKind {
    GAME_RESULT = 0,
    PLAYER_TO_MOVE = 1,
    SORT_ENGINES = 2,
    GAME_TYPE = 3,
    TIMER = 4,
    ENGINE_CHANGED = 5,
    PAUSE = 6,
    LOW_RATING = 7,
    SENDER_STOPPED = 8,
    GAME_STATUS_CHANGED = 9
};

// What the screens must show because of the game, queued by the referee's
// thread and executed by the main thread, which owns every screen.
class RefereeScreenCommand : public Command {
public:
    explicit RefereeScreenCommand(int kind);
    RefereeScreenCommand(int kind, char square);
    RefereeScreenCommand(int kind, char square, int value);

    void execute() override;

    // Tests of the referee run without screens: while a recorder is set,
    // execute() appends the command to it instead of performing it.
    static void setExecutionRecorder(std::vector<ot::RefPtr<RefereeScreenCommand>>* recorder);
    virtual void reset();
    // What the screens do with a command, registered by the user interface;
    // without it execute() does only the model's part.
    using ScreenPerformer = void (*)(RefereeScreenCommand& command);
    static void setScreenPerformer(ScreenPerformer performer);

    void setGameType(int d) { gameType = d; }
    void setPaused(bool b) { paused = b; }
    void setLowRating(bool b) { lowRating = b; }
    void setSenderStopped(bool b) { senderStopped = b; }
    void setTimeLimitGame(bool b) { timeLimitGame = b; }
    char getSquare() const { return square; }
    int getValue() const { return value; }
    int getGameType() const { return gameType; }
    bool isPaused() const { return paused; }
    bool isLowRating() const { return lowRating; }
    bool isSenderStopped() const { return senderStopped; }
    bool isTimeLimitGame() const { return timeLimitGame; }

private:
    char square = static_cast<char>(255);
    // Only GAME_TYPE sets it; -1 stands for "not defined".
    int gameType = -1;
    int value = -1;
    bool paused = false;
    bool lowRating = false;
    bool senderStopped = false;
    bool timeLimitGame = false;
};

} // namespace game
