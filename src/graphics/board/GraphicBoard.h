#pragma once

#include "game/CommandProxyManaged.h"
#include "graphics/toolkit/GraphicCursorListener.h"
#include "graphics/toolkit/GraphicMenu.h"
#include "ot/RefPtr.h"
#include "ot/SynchronizedObject.h"

#include <condition_variable>
#include <mutex>
#include <vector>

namespace game {
class Game;
class Move;
} // namespace game

namespace graphics {

class FlicAnimationInfo;
class GraphicBoardNumber;
class GraphicMenuItemAnimation;
class GraphicSquare;
class PictureAnimationInfo;

// The board view: squares with stones and marks, move numbers, the edge
// numbers, the clearing animation, the cursor over the board, and the square
// a person clicked. Other threads change it only through queued
// GBScreenCommands, which the main thread runs once a frame.
class GraphicBoard : public game::CommandProxyManaged,
                     public ot::SynchronizedObject,
                     public GraphicMenu,
                     public GraphicCursorListener {
public:
    static constexpr int SQUARE_TYPE_COUNT = 71;
    static constexpr int GRAPHIC_BOARD_NUMBER_SIZE = 19;

    GraphicBoard(int dRows, int dColumns);
    ~GraphicBoard() override;

    // The play board, built on first use (19 x 19). Any thread.
    static ot::RefPtr<GraphicBoard> getInstance();
    // Null unless built; never builds the board.
    static ot::RefPtr<GraphicBoard> getExistingInstance();
    static void releaseInstance();
    static ot::RefPtr<ot::SynchronizedObject> getSync();
    static std::vector<GraphicBoard*>& getGraphicBoardVector();
    static void executeCommandsOfAllBoards();
    static ot::RefPtr<PictureAnimationInfo> getPictureSquareInfo(int dType);
    static ot::RefPtr<FlicAnimationInfo> getFlicSquareInfo(int dType);

    // The board's queue (CommandProxy) serves both bases. Commands run in
    // order outside the queue's and the board's locks, so a poster holding
    // the game's lock never waits on the board.
    void executeCommands() override;
    void addCommand(const ot::RefPtr<game::Command>& command) override;
    void clearCommands() override;
    virtual bool isPlayBoard();
    virtual void setPlayBoard(bool b);

    void setGame(const ot::RefPtr<game::Game>& game);
    ot::RefPtr<game::Game> getGame();
    // Square of the last move shown or of the last accepted click; any thread.
    int getLastMove();
    void setLastMove(int dSquareIndex);
    // Accepted clicks so far, and the square of the latest; any thread.
    long getClickCount();
    int getLastClick(long* clickCount);
    // Waits (at most the milliseconds) until the click count differs from
    // seen; true when it does. For the engine of a person, on its thread.
    bool waitForClick(long seen, int milliseconds);
    // After a person's click on a free square: waits (at most the
    // milliseconds) for the referee's commands that answer it, so that the
    // frame drawn next shows the stone. Main thread.
    void waitForClickedMove(int milliseconds);
    void resetBoard();
    void clearMarks();
    void drawAdvice();
    void undrawAdvice();
    void showClearScreen();
    void updateSquares();
    // Some square is changing (GraphicSquare::isChanging).
    bool hasChangingSquare() const;
    bool checkBoardFrameXY(int squareX, int squareY);
    void updateGraphicCursorType(int x, int y);
    void updateNumberHighlights();
    void highlightLastMoveNumbers();
    bool isAdviceDrawn() const { return bAdviceDrawn; }
    void setAdviceDrawn(bool b);

    GraphicSquare* getSquare(int dIndex);
    int getRows() const { return dRows; }
    int getColumns() const { return dColumns; }
    GraphicBoardNumber* getNumber(int side, int i); // side 0 top, 1 bottom, 2 left, 3 right
    GraphicMenuItemAnimation* getClearScreenItem() const { return clearScreenItem; }
    int getLastMouseOverSquareColumn() const { return dLastMouseOverSquareColumn; }
    int getLastMouseOverSquareRow() const { return dLastMouseOverSquareRow; }
    const std::vector<ot::RefPtr<game::Move>>& getAdviceMoves() const { return adviceMoves; }
    const std::vector<ot::RefPtr<game::Move>>& getWarningMoves() const { return warningMoves; }
    // The square under a logical point, or false when the point is not on one.
    bool squareAt(int x, int y, int* column, int* row) const;

    void draw() override;
    void setVisible(bool b) override;
    void onLButtonDown(int x, int y) override;
    void onLButtonUp(int x, int y) override;
    void onRButtonDown(int x, int y) override;
    void onRButtonUp(int x, int y) override;
    void onMouseMove(int x, int y) override;
    void onMouseOver(int x, int y) override;
    void onMouseClick(int x, int y) override;
    void onClick(int dId) override;
    void onEnter(int dId) override;
    void updateGraphicCursor() override;

private:
    static void buildSquareTypeTable();
    static void clearSquareTypeTable();
    bool isManualAdviceGame();
    void queueOwnCommand(int type);

    ot::RefPtr<game::Game> game;
    std::vector<GraphicSquare*> squares;
    bool bAdviceDrawn = false;
    int dColumns, dRows;
    int dLastMove = -1;
    int dLastMouseOverSquareColumn = -1;
    int dLastMouseOverSquareRow = -1;
    std::vector<ot::RefPtr<game::Move>> adviceMoves;
    std::vector<ot::RefPtr<game::Move>> warningMoves;
    bool bPlayBoard = true;
    std::vector<GraphicBoardNumber*> numbers[4];
    GraphicMenuItemAnimation* clearScreenItem = nullptr;
    long clickCount = 0;
    int lastClick = -1;
    // The click's waits: clicks seen by the person's engine, and whether a
    // command came after a click that expects one.
    std::mutex clickMutex;
    std::condition_variable clickSignal;
    long signalledClicks = 0;
    bool moveAwaited = false;
    bool commandArrived = false;
};

} // namespace graphics
