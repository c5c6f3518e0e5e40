/*
 * Carries one change to a board view from the code that builds it to the thread that runs the
 * board's queue. The type given to the constructor selects a perform method in execute, and the
 * other fields are its arguments; those a constructor does not take keep their defaults or are set
 * through the setters before the command is queued. Each perform method takes a counted reference
 * to the board first and does nothing to the view when the board is null.
 */
#include "graphics/board/GBScreenCommand.h"

#include "game/Move.h"
#include "graphics/board/GraphicBoard.h"
#include "graphics/board/GraphicSquare.h"
#include "utils/utils.h"

#include <log4cpp/Category.hh>

namespace graphics {

namespace {
log4cpp::Category& logger()
{
    static log4cpp::Category& c = getCategory("graphic.GBScreenCommand");
    return c;
}
} // namespace

// Keeps the bare pointer only, so the board has to outlive the command.
GBScreenCommand::GBScreenCommand(const ot::RefPtr<GraphicBoard>& b, int dType) : game::Command(dType), board(b.get()) {}

GBScreenCommand::GBScreenCommand(const ot::RefPtr<GraphicBoard>& b, int dType, int index)
    : game::Command(dType), board(b.get()), dSquareIndex(index)
{}

GBScreenCommand::GBScreenCommand(const ot::RefPtr<GraphicBoard>& b, int dType, int index, int squareType)
    : game::Command(dType), board(b.get()), dSquareIndex(index), dSquareType(squareType)
{}

GBScreenCommand::GBScreenCommand(const ot::RefPtr<GraphicBoard>& b, int dType, const ot::RefPtr<game::Move>& m)
    : game::Command(dType), board(b.get()), move(m)
{}

GBScreenCommand::~GBScreenCommand() = default;

// Counts the board for as long as the caller keeps the result, so it cannot be destroyed in the
// middle of a perform method.
ot::RefPtr<GraphicBoard> GBScreenCommand::getBoard() const { return ot::RefPtr<GraphicBoard>(board); }

ot::RefPtr<game::Move> GBScreenCommand::getMove() const { return move; }

void GBScreenCommand::execute()
{
    switch (getType()) {
    case GB_QUEUE_SQUARE_TYPE: performGBQueueSquareType(); break;
    case GB_CLEAR_MOVE_SQUARE: performGBClearMoveSquare(); break;
    case GB_RESET_BOARD: performGBResetBoard(); break;
    case GB_SET_SQUARE_NUMBER: performGBSetSquareNumber(); break;
    case GB_SET_SQUARE_NUMBER_VISIBLE: performGBSetSquareNumberVisible(); break;
    case GB_SET_LAST_MOVE: performGBSetLastMove(); break;
    case GB_SET_SQUARE_TYPE: performGBSetSquareType(); break;
    case GB_SHOW_CLEAR_SCREEN: performGBShowClearScreen(); break;
    case GB_CLEAR_MARKS: performGBClearMarks(); break;
    case GB_DRAW_ADVICE: performGBDrawAdvice(); break;
    case GB_UNDRAW_ADVICE: performGBUndrawAdvice(); break;
    // A type without a case is ignored silently.
    default: break;
    }
}

void GBScreenCommand::performGBQueueSquareType()
{
    ot::RefPtr<GraphicBoard> b = getBoard();
    // getSquare gives null for an index outside the board, so the default index -1 changes
    // nothing.
    if (GraphicSquare* s = b ? b->getSquare(dSquareIndex) : nullptr) {
        s->queueType(dSquareType);
        // An idle square takes its first type at once, so the frame drawn
        // next shows it.
        s->updateFromQueue();
    }
}

void GBScreenCommand::performGBClearMoveSquare()
{
    ot::RefPtr<GraphicBoard> b = getBoard();
    if (!b || !move)
        return;
    // Squares are stored row by row: with 19 columns, row 3 and column 4 give 3 * 19 + 4 = 61.
    if (GraphicSquare* s = b->getSquare(move->getRow() * b->getColumns() + move->getColumn()))
        s->reset();
}

void GBScreenCommand::performGBResetBoard()
{
    ot::RefPtr<GraphicBoard> b = getBoard();
    if (b)
        b->resetBoard();
}

// Uses the number from setMoveNumber, which is -1 if that was not called.
void GBScreenCommand::performGBSetSquareNumber()
{
    ot::RefPtr<GraphicBoard> b = getBoard();
    if (GraphicSquare* s = b ? b->getSquare(dSquareIndex) : nullptr)
        s->setMoveNumber(dMoveNumber);
}

void GBScreenCommand::performGBSetSquareNumberVisible()
{
    ot::RefPtr<GraphicBoard> b = getBoard();
    if (GraphicSquare* s = b ? b->getSquare(dSquareIndex) : nullptr)
        s->setShowNumber(bShowNumber);
}

void GBScreenCommand::performGBSetLastMove()
{
    ot::RefPtr<GraphicBoard> b = getBoard();
    if (!b) {
        logger().error("Error in GBScreenCommand::performGBSetLastMove(), null GraphicBoard");
        return;
    }
    // The default -1 means no last move and takes the highlight away.
    b->setLastMove(dLastMove);
}

void GBScreenCommand::performGBSetSquareType()
{
    ot::RefPtr<GraphicBoard> b = getBoard();
    if (GraphicSquare* s = b ? b->getSquare(dSquareIndex) : nullptr) {
        // Types still waiting in the queue would otherwise replace the new one later. This is the
        // difference from performGBQueueSquareType, which lets them play in turn.
        s->clearQueue();
        s->setType(dSquareType);
    }
}

void GBScreenCommand::performGBShowClearScreen()
{
    ot::RefPtr<GraphicBoard> b = getBoard();
    if (b)
        b->showClearScreen();
}

void GBScreenCommand::performGBClearMarks()
{
    ot::RefPtr<GraphicBoard> b = getBoard();
    if (b)
        b->clearMarks();
}

// GraphicBoard queues this command and the next one for itself, on the right mouse button and on
// clicks, so advice changes keep their order among the other commands.
void GBScreenCommand::performGBDrawAdvice()
{
    ot::RefPtr<GraphicBoard> b = getBoard();
    if (!b) {
        logger().error("Error in GBScreenCommand::performGBDrawAdvice(), null GraphicBoard");
        return;
    }
    b->drawAdvice();
}

void GBScreenCommand::performGBUndrawAdvice()
{
    ot::RefPtr<GraphicBoard> b = getBoard();
    if (!b) {
        logger().error("Error in GBScreenCommand::performGBUndrawAdvice(), null GraphicBoard");
        return;
    }
    b->undrawAdvice();
}

} // namespace graphics
