#pragma once

#include "game/Command.h"
#include "game/GBScreenCommandType.h"
#include "ot/RefPtr.h"

namespace game {
class Move;
}

namespace graphics {

class GraphicBoard;

// A change of a board view, built on any thread and run on the main thread.
// The command does not own its board: it lives in that board's own queue,
// and an owning reference would keep every board with queued commands alive.
class GBScreenCommand : public game::Command {
public:
    GBScreenCommand(const ot::RefPtr<GraphicBoard>& board, int dType);
    GBScreenCommand(const ot::RefPtr<GraphicBoard>& board, int dType, int dSquareIndex);
    GBScreenCommand(const ot::RefPtr<GraphicBoard>& board, int dType, int dSquareIndex, int dSquareType);
    GBScreenCommand(const ot::RefPtr<GraphicBoard>& board, int dType, const ot::RefPtr<game::Move>& move);
    ~GBScreenCommand() override;

    void execute() override;

    void setMoveNumber(int n) { dMoveNumber = n; }
    void setShowNumber(bool b) { bShowNumber = b; }
    void setLastMove(int dSquareIndex) { dLastMove = dSquareIndex; }
    ot::RefPtr<GraphicBoard> getBoard() const;
    int getSquareIndex() const { return dSquareIndex; }
    int getSquareType() const { return dSquareType; }
    int getMoveNumber() const { return dMoveNumber; }
    int getLastMove() const { return dLastMove; }
    bool getShowNumber() const { return bShowNumber; }
    ot::RefPtr<game::Move> getMove() const;

    void performGBQueueSquareType();
    void performGBClearMoveSquare();
    void performGBResetBoard();
    void performGBSetSquareNumber();
    void performGBSetSquareNumberVisible();
    void performGBSetLastMove();
    void performGBSetSquareType();
    void performGBShowClearScreen();
    void performGBClearMarks();
    void performGBDrawAdvice();
    void performGBUndrawAdvice();

private:
    GraphicBoard* board;
    int dSquareIndex = -1;
    int dSquareType = -1;
    int dMoveNumber = -1;
    int dLastMove = -1;
    bool bShowNumber = false;
    ot::RefPtr<game::Move> move;
};

} // namespace graphics
