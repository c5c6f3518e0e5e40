#pragma once

#include "game/Command.h"
#include "ot/RefPtr.h"

namespace game {
class Move;
}

namespace graphics {

class GraphicBoard;

enum GBScreenCommandType {
    GB_QUEUE_SQUARE_TYPE = 0,
    GB_CLEAR_MOVE_SQUARE = 1,
    GB_RESET_BOARD = 2,
    GB_SET_SQUARE_NUMBER = 3,
    GB_SET_SQUARE_NUMBER_VISIBLE = 4,
    GB_SET_LAST_MOVE = 5,
    GB_SET_SQUARE_TYPE = 6,
    GB_SHOW_CLEAR_SCREEN = 7,
    GB_CLEAR_MARKS = 8,
    GB_DRAW_ADVICE = 9,
    GB_UNDRAW_ADVICE = 10
};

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
