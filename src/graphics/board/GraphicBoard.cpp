/*
 * Shows a board of squares with number strips on its four sides and turns mouse input into clicks,
 * highlights and advice marks. Changes arrive as commands in the board's queue;
 * executeCommandsOfAllBoards runs them for every registered board, and they act on the squares
 * through the methods here. A click is recorded with a running count and signalled, so that
 * another thread can wait for it and answer with a command. The tables of square descriptions are
 * shared by all boards and emptied when the last one goes.
 */
#include "graphics/board/GraphicBoard.h"

#include "engines/AbstractEngine.h"
#include "game/Board.h"
#include "game/Game.h"
#include "game/GameConfig.h"
#include "game/GameInfo.h"
#include "game/Move.h"
#include "gfx.h"
#include "graphics/anim/FlicAnimation.h"
#include "graphics/board/GBScreenCommand.h"
#include "graphics/board/GraphicBoardNumber.h"
#include "graphics/board/GraphicSquare.h"
#include "graphics/faces/FlicAnimationInfo.h"
#include "graphics/faces/PictureAnimationInfo.h"
#include "graphics/toolkit/GraphicCursor.h"
#include "graphics/toolkit/GraphicMenuInfo.h"
#include "graphics/toolkit/GraphicMenuItemAnimation.h"
#include "graphics/toolkit/ShellState.h"
#include "ot/AutoLock.h"
#include "utils/utils.h"

#include <log4cpp/Category.hh>

#include <algorithm>
#include <mutex>

namespace graphics {

namespace {

// Index 0 of the shared animation palette; no other entry has this colour.
const int SQUARE_COLOR_KEY = 0x404040;

log4cpp::Category& logger()
{
    static log4cpp::Category& c = getCategory("graphic.GraphicBoard");
    return c;
}

// Frame tables of the picture square types, cells of texture 0.
const int t0[] = {-4, 0, 0, 0, 7, 20, 1, 7, 20, 2, 7, 20, 3, 7, 20, 4, 7, 20, -5, 1, 0, 4, 7, 20, -3, 0, 0, -2, -2, 0};
// Holds a single cell: from entry 0 a step passes -3 at entry 1, and -1 at entry 2 leads back to
// entry 0. Each step therefore reports a last frame while the picture stays the same.
const int t1[] = {0, 0, 20, -3, 0, 0, -1, 0, 0};
const int t2[] = {1, 0, 20, -3, 0, 0, -1, 0, 0};
const int t3[] = {2, 0, 20, -3, 0, 0, -1, 0, 0};
const int t4[] = {3, 0, 20, -3, 0, 0, -1, 0, 0};
const int t5[] = {4, 0, 20, -3, 0, 0, -1, 0, 0};
const int t6[] = {11, 0, 20, -3, 0, 0, -1, 0, 0};
const int t7[] = {12, 0, 20, -3, 0, 0, -1, 0, 0};
// Plays once: nine frames in entries 0 to 8, then -3 at entry 9 reports the end and -4 at entry 10
// holds. A PictureAnimation resting there draws nothing.
const int t8[] = {0,  0, 20, 0,  1, 20, 1,  1, 20, 2,  1,  20, 2, 1,  20, 3, 1,
                  20, 4, 1,  20, 5, 1,  20, 6, 1,  20, -3, 0,  0, -4, 0,  0};
const int t9[] = {0, 0, 20, 7, 1, 20, 8, 1, 20, 9, 1, 20, 10, 1, 20, 11, 1, 20, 12, 1, 20, -3, 0, 0, -4, 0, 0};
const int t10[] = {0, 0, 20, 1, 2, 20, 2, 2, 20, 3,  2, 20, 4, 2, 20, 5,  2, 20, 6,  2, 20,
                   7, 2, 20, 8, 2, 20, 9, 2, 20, 10, 2, 20, 9, 2, 20, -3, 0, 0,  -4, 0, 0};
const int t11[] = {0, 3, 20, 1, 3, 20, 2, 3, 20, 3,  3, 20, 4, 3, 20, 5,  3, 20, 6,  3, 20,
                   7, 3, 20, 8, 3, 20, 9, 3, 20, 10, 3, 20, 0, 0, 20, -3, 0, 0,  -4, 0, 0};
const int t12[] = {0, 4, 20, 1, 4, 20, 2, 4, 20, 3,  4, 20, 4, 4, 20, 5,  4, 20, 6,  4, 20,
                   7, 4, 20, 8, 4, 20, 9, 4, 20, 10, 4, 20, 0, 0, 20, -3, 0, 0,  -4, 0, 0};
const int t13[] = {0, 0, 20, 1, 5, 20, 2, 5, 20, 3,  5, 20, 4, 5, 20, 5,  5, 20, 6,  5, 20,
                   7, 5, 20, 8, 5, 20, 9, 5, 20, 10, 5, 20, 9, 5, 20, -3, 0, 0,  -4, 0, 0};
// These two hold cells 0,4 and 0,5, the start of the rows that t61 and t62 play from cell 1 to
// cell 10.
const int t14[] = {0, 4, 20, -3, 0, 0, -1, 0, 0};
const int t15[] = {0, 5, 20, -3, 0, 0, -1, 0, 0};
const int t60[] = {4, 0, 20, 5, 0, 20, 6, 0, 20, 7, 0, 20, 8, 0, 20, 9, 0, 20, -3, 0, 0, -4, 0, 0};
const int t61[] = {1, 4, 20, 2, 4, 20, 3, 4, 20, 4,  4, 20, 5,  4, 20, 6,  4, 20,
                   7, 4, 20, 8, 4, 20, 9, 4, 20, 10, 4, 20, -3, 0, 0,  -4, 0, 0};
const int t62[] = {1, 5, 20, 2, 5, 20, 3, 5, 20, 4,  5, 20, 5,  5, 20, 6,  5, 20,
                   7, 5, 20, 8, 5, 20, 9, 5, 20, 10, 5, 20, -3, 0, 0,  -4, 0, 0};

// Links a square type to its file. The type is used directly as an index into flicSquareInfos, so
// it must be below SQUARE_TYPE_COUNT.
struct FlicSquare {
    int type;
    const char* file;
    int playMode;
};
// Types 60 to 62 are left out because they are picture squares, and 16 to 55 because
// buildSquareTypeTable fills them by number.
const FlicSquare flicSquares[] = {
    {56, "gfx/board/22xa.flc", 1},       {57, "gfx/board/22oa.flc", 1},      {58, "gfx/board/22xundo.flc", 1},
    {59, "gfx/board/22oundo.flc", 1},    {63, "gfx/board/22xb.flc", 0},      {64, "gfx/board/22ob.flc", 0},
    {65, "gfx/board/22xadvice.flc", 0},  {66, "gfx/board/22oadvice.flc", 0}, {67, "gfx/board/22xwarning.flc", 0},
    {68, "gfx/board/22owarning.flc", 0}, {69, "gfx/board/22xload.flc", 1},   {70, "gfx/board/22oload.flc", 1},
};

// Indexed by square type. buildSquareTypeTable gives a type either a picture here or a file in
// flicSquareInfos, and leaves null in the other table.
std::vector<ot::RefPtr<PictureAnimationInfo>>& pictureSquares()
{
    static std::vector<ot::RefPtr<PictureAnimationInfo>> v;
    return v;
}

std::vector<ot::RefPtr<FlicAnimationInfo>>& flicSquareInfos()
{
    static std::vector<ot::RefPtr<FlicAnimationInfo>> v;
    return v;
}

// The singleton is read from the referee thread; guard it on its own so that
// getInstance never waits behind the boards' lock.
std::mutex& instanceMutex()
{
    static std::mutex m;
    return m;
}

// To be touched with instanceMutex held, for reading as well.
ot::RefPtr<GraphicBoard>& instance()
{
    static ot::RefPtr<GraphicBoard> board;
    return board;
}

// Rounds down for negative a too, where plain division rounds towards zero: floorDiv(-1, 23) is -1
// and floorDiv(-24, 23) is -2, while -1 / 23 would be 0. b must be positive.
int floorDiv(int a, int b) { return a >= 0 ? a / b : -((-a + b - 1) / b); }

} // namespace

// Holds bare pointers that own nothing: the constructor adds a board and the destructor removes
// it, both under the getSync lock.
std::vector<GraphicBoard*>& GraphicBoard::getGraphicBoardVector()
{
    static std::vector<GraphicBoard*> graphicBoardVector;
    return graphicBoardVector;
}

ot::RefPtr<ot::SynchronizedObject> GraphicBoard::getSync()
{
    static ot::RefPtr<ot::SynchronizedObject> sync(new ot::SynchronizedObject());
    return sync;
}

// The board is built while instanceMutex is held, and that mutex is not recursive, so nothing in
// the constructor may ask for the instance.
ot::RefPtr<GraphicBoard> GraphicBoard::getInstance()
{
    std::lock_guard<std::mutex> guard(instanceMutex());
    if (!instance())
        instance() = new GraphicBoard(19, 19);
    return instance();
}

// Gives null when there is no play board yet, for callers that must not create one.
ot::RefPtr<GraphicBoard> GraphicBoard::getExistingInstance()
{
    std::lock_guard<std::mutex> guard(instanceMutex());
    return instance();
}

void GraphicBoard::releaseInstance()
{
    ot::RefPtr<GraphicBoard> old;
    {
        std::lock_guard<std::mutex> guard(instanceMutex());
        // Only the pointer is taken out under the mutex. The reset below may run the destructor,
        // which takes the getSync lock, and that should not happen while getInstance is blocked.
        old.swap(instance());
    }
    old.reset();
    // The boards of the load, save and replay screens may outlive the play
    // board; their squares keep using the table until the last board goes.
    ot::AutoLock lock(getSync());
    if (getGraphicBoardVector().empty())
        clearSquareTypeTable();
}

// Fills the tables with nulls instead of emptying them, so their size stays the same and a lookup
// in range gives null. Descriptions still held elsewhere live on through their own references.
void GraphicBoard::clearSquareTypeTable()
{
    pictureSquares().assign(SQUARE_TYPE_COUNT, ot::RefPtr<PictureAnimationInfo>());
    flicSquareInfos().assign(SQUARE_TYPE_COUNT, ot::RefPtr<FlicAnimationInfo>());
}

// Runs for each new board and replaces the shared descriptions; animations made earlier keep the
// ones they hold.
void GraphicBoard::buildSquareTypeTable()
{
    auto& pics = pictureSquares();
    pics.assign(SQUARE_TYPE_COUNT, ot::RefPtr<PictureAnimationInfo>());
    const int* tables[16] = {t0, t1, t2, t3, t4, t5, t6, t7, t8, t9, t10, t11, t12, t13, t14, t15};
    for (int t = 0; t < 16; ++t)
        pics[t] = new PictureAnimationInfo(tables[t], 0, 22, 22, 0, 0);
    pics[60] = new PictureAnimationInfo(t60, 0, 22, 22, 0, 0);
    pics[61] = new PictureAnimationInfo(t61, 0, 22, 22, 0, 0);
    pics[62] = new PictureAnimationInfo(t62, 0, 22, 22, 0, 0);

    // The square animations leave their empty part in the key colour, so the
    // board beneath shows through: one file fits every square of the play
    // board and of the paler previews.
    auto keyed = [](const std::string& file, int playMode) {
        return new FlicAnimationInfo(file, playMode, 22, 22, 50, 1, SQUARE_COLOR_KEY, 50);
    };
    auto& flics = flicSquareInfos();
    flics.assign(SQUARE_TYPE_COUNT, ot::RefPtr<FlicAnimationInfo>());
    // Two types for each file number, x on the even one and o on the odd one: k = 0 gives types 16
    // and 17 with number 01, k = 19 gives 54 and 55 with number 20. That ends just below 56, the
    // first type in flicSquares.
    for (int k = 0; k < 20; ++k) {
        flics[16 + 2 * k] = keyed(format("gfx/board/22xwin%02d.flc", k + 1), 0);
        flics[17 + 2 * k] = keyed(format("gfx/board/22owin%02d.flc", k + 1), 0);
    }
    for (const FlicSquare& f : flicSquares)
        flics[f.type] = keyed(f.file, f.playMode);
}

ot::RefPtr<PictureAnimationInfo> GraphicBoard::getPictureSquareInfo(int dType)
{
    const auto& v = pictureSquares();
    if (dType < 0 || dType >= static_cast<int>(v.size()))
        return ot::RefPtr<PictureAnimationInfo>();
    return v[dType];
}

ot::RefPtr<FlicAnimationInfo> GraphicBoard::getFlicSquareInfo(int dType)
{
    const auto& v = flicSquareInfos();
    if (dType < 0 || dType >= static_cast<int>(v.size()))
        return ot::RefPtr<FlicAnimationInfo>();
    return v[dType];
}

// Registers the board and fills the type tables before the first square is made. Squares, numbers
// and the clear screen item are bare pointers owned by the board and deleted in its destructor.
GraphicBoard::GraphicBoard(int rows, int columns) : GraphicMenu(14, 129, 55, 438, 438), dColumns(columns), dRows(rows)
{
    {
        ot::AutoLock lock(getSync());
        getGraphicBoardVector().push_back(this);
        logger().debug(format("Constructing GraphicBoard, graphicBoardVector size:%d",
                              static_cast<int>(getGraphicBoardVector().size())));
    }
    buildSquareTypeTable();
    logger().debug(format("Constructing GraphicBoard, eventVector size:%d",
                          static_cast<int>(EventObject::getEventObjectVector().size())));
    const bool showNumbers = game::GameConfig::isShowMoveNumbers();
    // Stored row by row, so square r, c is at r * columns + c; a 19 by 19 board has 361.
    squares.reserve(static_cast<std::size_t>(rows * columns));
    for (int i = 0; i < rows * columns; ++i) {
        squares.push_back(new GraphicSquare());
        squares.back()->setShowNumber(showNumbers);
    }
    // Side 0 is above the board, 1 below, 2 left and 3 right. The column strips count up from
    // image 0, while the row strips count down from 38 at the top row to 20 at row 18, so row
    // numbers rise from the bottom.
    for (int i = 0; i < GRAPHIC_BOARD_NUMBER_SIZE; ++i) {
        // Hidden like the board itself; setVisible shows them with it.
        numbers[0].push_back(new GraphicBoardNumber(130 + 23 * i, 41, i, false, 1));
        numbers[1].push_back(new GraphicBoardNumber(130 + 23 * i, 495, i, false, 1));
        numbers[2].push_back(new GraphicBoardNumber(115, 56 + 23 * i, 38 - i, false, 0));
        numbers[3].push_back(new GraphicBoardNumber(569, 56 + 23 * i, 38 - i, false, 0));
    }
    ot::RefPtr<AnimationInfo> clearInfo(new FlicAnimationInfo("gfx/menus/clscr.flc", 3, 466, 466, -1, 1, 0, -1));
    clearScreenItem = new GraphicMenuItemAnimation(115, 41, -1, -1, 0, 1, true, this, clearInfo, clearInfo);
    clearScreenItem->setBlockingOwner(this);
    // Needs the squares and the numbers in place, since it positions the former and clears the
    // state of the latter.
    resetBoard();
    // The qualified call hides the board alone; the numbers were already created hidden.
    GraphicObject::setVisible(false);
}

GraphicBoard::~GraphicBoard()
{
    // Taken out of the menu before it is deleted, so the menu does not keep a dangling pointer.
    getMenuInfo()->removeMenuItem(clearScreenItem, false);
    delete clearScreenItem;
    for (auto& side : numbers)
        for (GraphicBoardNumber* n : side)
            delete n;
    for (GraphicSquare* s : squares)
        delete s;
    ot::AutoLock lock(getSync());
    auto& v = getGraphicBoardVector();
    v.erase(std::remove(v.begin(), v.end(), this), v.end());
    logger().debug(format("Destroying GraphicBoard, graphicBoardVector size:%d", static_cast<int>(v.size())));
    // The last board to go empties the tables, whether or not it was the play board.
    if (v.empty())
        clearSquareTypeTable();
}

void GraphicBoard::executeCommandsOfAllBoards()
{
    // Take counted references first, then run each board's commands without
    // the class-wide lock: a command may take the game's lock, and the
    // referee may hold that lock while it asks for the board.
    std::vector<ot::RefPtr<GraphicBoard>> boards;
    {
        ot::AutoLock lock(getSync());
        for (GraphicBoard* b : getGraphicBoardVector())
            boards.push_back(ot::RefPtr<GraphicBoard>(b));
    }
    // The references taken above keep each board alive while its commands run, which the commands
    // rely on because they hold bare pointers. A board created by one of these commands waits for
    // the next call.
    for (auto& b : boards)
        b->executeCommands();
}

void GraphicBoard::executeCommands() { game::CommandProxy::executeCommands(); }

void GraphicBoard::addCommand(const ot::RefPtr<game::Command>& command)
{
    // Queued before the signal, so a thread woken from waitForClickedMove finds the command
    // already there.
    game::CommandProxy::addCommand(command);
    {
        std::lock_guard<std::mutex> lock(clickMutex);
        commandArrived = true;
    }
    clickSignal.notify_all();
}

void GraphicBoard::clearCommands()
{
    // Also drops the rest of a batch that is running.
    game::CommandProxy::clearCommands();
}

bool GraphicBoard::isPlayBoard() { return bPlayBoard; }
void GraphicBoard::setPlayBoard(bool b) { bPlayBoard = b; }
void GraphicBoard::setGame(const ot::RefPtr<game::Game>& g) { game = g; }
ot::RefPtr<game::Game> GraphicBoard::getGame() { return game; }

int GraphicBoard::getLastMove()
{
    ot::AutoLock lock(static_cast<const ot::SynchronizedObject&>(*this));
    return dLastMove;
}

// Redraws the number highlights on a real change, and after the lock is released, because
// updateNumberHighlights reads the value back through getLastMove.
void GraphicBoard::setLastMove(int dSquareIndex)
{
    bool changed;
    {
        ot::AutoLock lock(static_cast<const ot::SynchronizedObject&>(*this));
        changed = dLastMove != dSquareIndex;
        dLastMove = dSquareIndex;
    }
    if (changed)
        updateNumberHighlights();
}

long GraphicBoard::getClickCount()
{
    ot::AutoLock lock(static_cast<const ot::SynchronizedObject&>(*this));
    return clickCount;
}

// Reads the square and the count under one lock, the same one onMouseClick writes them under, so
// the two belong to the same click.
int GraphicBoard::getLastClick(long* count)
{
    ot::AutoLock lock(static_cast<const ot::SynchronizedObject&>(*this));
    if (count != nullptr)
        *count = clickCount;
    return lastClick;
}

// True when the signalled count differs from seen, false on timeout. A click that came after the
// caller read the count but before this call returns at once, so it is not lost.
bool GraphicBoard::waitForClick(long seen, int milliseconds)
{
    std::unique_lock<std::mutex> lock(clickMutex);
    return clickSignal.wait_for(lock, std::chrono::milliseconds(milliseconds), [&] { return signalledClicks != seen; });
}

// Waits only after a click that onMouseClick marked as awaiting a stone. Any command that arrives
// ends the wait, and a timeout ends it as well; either way the mark is cleared, so one click is
// waited for once.
void GraphicBoard::waitForClickedMove(int milliseconds)
{
    std::unique_lock<std::mutex> lock(clickMutex);
    if (!moveAwaited)
        return;
    clickSignal.wait_for(lock, std::chrono::milliseconds(milliseconds), [&] { return commandArrived; });
    moveAwaited = false;
}

// Null outside the board. Callers lean on this check instead of testing indexes themselves.
GraphicSquare* GraphicBoard::getSquare(int dIndex)
{
    if (dIndex < 0 || dIndex >= static_cast<int>(squares.size()))
        return nullptr;
    return squares[static_cast<std::size_t>(dIndex)];
}

GraphicBoardNumber* GraphicBoard::getNumber(int side, int i)
{
    if (side < 0 || side > 3 || i < 0 || i >= GRAPHIC_BOARD_NUMBER_SIZE)
        return nullptr;
    return numbers[side][static_cast<std::size_t>(i)];
}

void GraphicBoard::resetBoard()
{
    // Drops waiting commands first, or they would put old stones on the cleared board.
    clearCommands();
    for (int c = 0; c < dColumns; ++c)
        for (int r = 0; r < dRows; ++r) {
            GraphicSquare* s = squares[static_cast<std::size_t>(r * dColumns + c)];
            // Squares are 23 pixels apart and start one pixel inside the grid corner at 129,55.
            // Row 2, column 3 lands at 199,102.
            s->setPosition(130 + 23 * c, 56 + 23 * r);
            s->setDrawable(true);
            s->reset();
        }
    clearMarks();
}

void GraphicBoard::clearMarks()
{
    // Has to come before the rest, as it needs the stored advice moves to find the marked squares.
    undrawAdvice();
    {
        ot::AutoLock lock(static_cast<const ot::SynchronizedObject&>(*this));
        dLastMove = -1;
    }
    // Forgetting the square lets the next onMouseOver highlight it again even if the mouse has not
    // left it.
    dLastMouseOverSquareColumn = -1;
    dLastMouseOverSquareRow = -1;
    for (auto& side : numbers)
        for (GraphicBoardNumber* n : side)
            n->setState(0);
}

// Rebuilds the state of all the numbers in three passes: 0 for each, 1 for the row and column
// under the mouse, 2 for those of the last move. The later pass wins where the two share a number.
void GraphicBoard::updateNumberHighlights()
{
    for (auto& side : numbers)
        for (GraphicBoardNumber* n : side)
            n->setState(0);
    const int c = dLastMouseOverSquareColumn, r = dLastMouseOverSquareRow;
    if (c >= 0 && r >= 0 && c < GRAPHIC_BOARD_NUMBER_SIZE && r < GRAPHIC_BOARD_NUMBER_SIZE) {
        numbers[0][c]->setState(1);
        numbers[1][c]->setState(1);
        numbers[2][r]->setState(1);
        numbers[3][r]->setState(1);
    }
    highlightLastMoveNumbers();
}

void GraphicBoard::highlightLastMoveNumbers()
{
    const int last = getLastMove();
    if (last < 0)
        return;
    // Reverses row * columns + column: with 19 columns, square 61 is column 4, row 3.
    const int c = last % dColumns, r = last / dColumns;
    if (c >= GRAPHIC_BOARD_NUMBER_SIZE || r >= GRAPHIC_BOARD_NUMBER_SIZE || r >= dRows)
        return;
    numbers[0][c]->setState(2);
    numbers[1][c]->setState(2);
    numbers[2][r]->setState(2);
    numbers[3][r]->setState(2);
}

// Asks the game's own board, which may accept fewer squares than the view shows. Without a game it
// says no, so onMouseClick may use game freely once this has passed.
bool GraphicBoard::checkBoardFrameXY(int squareX, int squareY)
{
    if (!game)
        return false;
    ot::RefPtr<game::Board> board = game->getBoard();
    return board && board->isInside(squareX, squareY);
}

// Column and row are written even when the result is false. A cell takes 23 pixels, including the
// line to its left: x from 129 to 151 is column 0, 152 is column 1 and 128 is column -1. The
// closing line of a 19-column board, x = 566, gives column 19 and is refused.
bool GraphicBoard::squareAt(int x, int y, int* column, int* row) const
{
    // Floor division: points left of or above the grid must not land in
    // column or row 0.
    *column = floorDiv(x - 129, 23);
    *row = floorDiv(y - 55, 23);
    return *column >= 0 && *column < dColumns && *row >= 0 && *row < dRows;
}

bool GraphicBoard::isManualAdviceGame()
{
    if (!game)
        return false;
    ot::RefPtr<game::GameInfo> info = game->getGameInfo();
    return info && !info->isAutoAdvice();
}

// Queues instead of acting at once, so the change runs in order with the commands already waiting.
void GraphicBoard::queueOwnCommand(int type)
{
    addCommand(ot::RefPtr<game::Command>(new GBScreenCommand(ot::RefPtr<GraphicBoard>(this), type)));
}

void GraphicBoard::setAdviceDrawn(bool b)
{
    if (b != bAdviceDrawn) {
        bAdviceDrawn = b;
        // The cursor has a type of its own while advice is shown, so it is chosen again on each
        // change.
        updateGraphicCursor();
    }
}

// Does nothing unless this is the play board of an unfinished game with at least one move made,
// and no computer or remote engine is to move. The marked moves stay in adviceMoves and
// warningMoves, because undrawAdvice needs them to find the squares again.
void GraphicBoard::drawAdvice()
{
    if (!game || bAdviceDrawn || !bPlayBoard || game->isFinished())
        return;
    engines::AbstractEngine* engine = game->getPlayingEngine();
    if (engine != nullptr && (engine->isComputer() || engine->isRemote()))
        return;
    if (game->getMovesCount() <= 0)
        return;
    setAdviceDrawn(true);
    adviceMoves.clear();
    warningMoves.clear();
    game->getAdviceMoves(3, adviceMoves, warningMoves);
    const bool x = game->getPlayingSquare() == 'X';
    // The effects of a kind 6 and a kind 4 command, run at once.
    auto mark = [&](const std::vector<ot::RefPtr<game::Move>>& moves, int typeX, int typeO) {
        for (const auto& m : moves) {
            if (GraphicSquare* s = getSquare(game->getMoveIndex(m))) {
                s->clearQueue();
                s->setType(x ? typeX : typeO);
                s->setShowNumber(false);
            }
        }
    };
    mark(adviceMoves, 65, 66);
    // Marked second, so a square in both lists ends up with the warning.
    mark(warningMoves, 67, 68);
    logger().debug(format("GraphicBoard advice move count: %d", static_cast<int>(adviceMoves.size())));
    logger().debug(format("GraphicBoard warning move count: %d", static_cast<int>(warningMoves.size())));
}

void GraphicBoard::undrawAdvice()
{
    if (!bAdviceDrawn)
        return;
    // The flag is cleared even when there is no game to clear squares for, so advice can be drawn
    // again later; drawAdvice empties the lists itself before filling them.
    setAdviceDrawn(false);
    if (!game)
        return;
    auto clear = [&](std::vector<ot::RefPtr<game::Move>>& moves, const char* text) {
        for (const auto& m : moves) {
            if (GraphicSquare* s = getSquare(game->getMoveIndex(m))) {
                s->clearQueue();
                // Type 0 is what the cursor and click code treat as a free square.
                s->setType(0);
            }
        }
        logger().debug(format(text, static_cast<int>(moves.size())));
        moves.clear();
    };
    clear(adviceMoves, "GraphicBoard advice move count: %d");
    clear(warningMoves, "GraphicBoard warning move count: %d");
}

void GraphicBoard::showClearScreen()
{
    GraphicMenuInfo* info = getMenuInfo();
    // Removed before it is added again, so a call while the item is still showing does not list it
    // twice. The restart makes the animation begin from its start each time.
    info->removeMenuItem(clearScreenItem, false);
    if (ot::RefPtr<Animation> a = clearScreenItem->getAnimation())
        a->restart();
    clearScreenItem->setVisible(true);
    info->addMenuItem(clearScreenItem);
}

void GraphicBoard::updateSquares()
{
    for (GraphicSquare* s : squares)
        s->updateFromQueue();
}

bool GraphicBoard::hasChangingSquare() const
{
    for (const GraphicSquare* s : squares)
        if (s->isChanging())
            return true;
    return false;
}

// Picks the cursor from whose turn it is, whether the square is taken and which button is down. On
// the play board with a person to move, a free square gives 0 or 1 for O or X, and 2 or 3 while
// the left button is down; a taken square gives 4, or 5 when pressed. Inside the window but off
// the board, the cursor is left as it was.
void GraphicBoard::updateGraphicCursorType(int x, int y)
{
    if (!game || graphicCursor == nullptr)
        return;
    try {
        engines::AbstractEngine* engine = game->getPlayingEngine();
        // Concerns the play board alone; a preview board falls through to types 12 and 13, as does
        // the play board while a computer or remote engine is to move.
        const bool nobodyToMove = bPlayBoard && game->getStatus() != game::GAME_STATUS_RUNNING;
        if (engine == nullptr && bPlayBoard && !nobodyToMove)
            return;
        if (isActiveAndContains(x, y)) {
            int column, row;
            if (!squareAt(getLastMouseX(), getLastMouseY(), &column, &row) || !checkBoardFrameXY(column, row))
                return;
            GraphicSquare* square = getSquare(row * dColumns + column);
            const bool occupied = square != nullptr && square->getType() != 0;
            // Tested first, so holding the right button over shown advice wins over the turn
            // cursors.
            if (bAdviceDrawn && isRButtonDown() && isManualAdviceGame()) {
                graphicCursor->setType(14);
            } else if (bPlayBoard && game->getStatus() == game::GAME_STATUS_RUNNING && engine != nullptr &&
                       !engine->isRemote() && !engine->isComputer()) {
                const bool o = game->getPlayingSquare() == 'O';
                if (isLButtonDown())
                    graphicCursor->setType(occupied ? 5 : (o ? 2 : 3));
                else
                    graphicCursor->setType(occupied ? 4 : (o ? 0 : 1));
            } else if (nobodyToMove) {
                // Nobody is to move: the ordinary pointer, not the wait.
                graphicCursor->setType(isLButtonDown() ? 7 : 6);
            } else {
                graphicCursor->setType(isLButtonDown() ? 13 : 12);
            }
        } else if (x < 0 || x >= 800 || y < 0 || y >= 600) {
            graphicCursor->setType(9);
        }
    } catch (...) {
        logger().error("Caught unknown exception in GraphicBoard::updateGraphicCursorType(INT x,INT y)");
        throw;
    }
}

void GraphicBoard::updateGraphicCursor() { updateGraphicCursorType(getLastMouseX(), getLastMouseY()); }

// Paints back to front: the board picture, the four corner pieces where the number strips meet,
// the squares, then whatever GraphicMenu draws on top. The board picture is 438 pixels each way,
// 19 cells of 23 plus the closing line.
void GraphicBoard::draw()
{
    try {
        RECT board{0, 0, 438, 438};
        BltObject(129, 55, &board, bPlayBoard ? 10 : 11);
        RECT a{48, 0, 60, 12};
        BltObject(115, 41, &a, 9);
        a = {48, 0, 60, 12};
        BltObject(569, 495, &a, 9);
        RECT b{48, 12, 60, 24};
        BltObject(115, 495, &b, 9);
        b = {48, 12, 60, 24};
        BltObject(569, 41, &b, 9);
        for (GraphicSquare* s : squares)
            s->drawSquare();
    } catch (...) {
        logger().error("Caught unknown exception in GraphicBoard::draw()");
        throw;
    }
    GraphicMenu::draw();
}

void GraphicBoard::setVisible(bool b)
{
    // The numbers are objects of their own and would stay on screen if they were not switched
    // along with the board.
    for (auto& side : numbers)
        for (GraphicBoardNumber* n : side)
            n->setVisible(b);
    GraphicMenu::setVisible(b);
}

void GraphicBoard::onLButtonDown(int x, int y)
{
    updateGraphicCursorType(x, y);
    ClippingButton::onLButtonDown(x, y);
}

void GraphicBoard::onLButtonUp(int x, int y)
{
    updateGraphicCursorType(x, y);
    ClippingButton::onLButtonUp(x, y);
}

void GraphicBoard::onMouseMove(int x, int y)
{
    updateGraphicCursorType(x, y);
    ClippingButton::onMouseMove(x, y);
}

void GraphicBoard::onRButtonDown(int x, int y)
{
    GraphicMenu::onRButtonDown(x, y);
    // Advice is asked for only by a press on the board, but onRButtonUp has no such test: the
    // button may be released elsewhere, and the marks must still go.
    if (!contains(x, y))
        return;
    logger().debug(format("onRButtonDown graphicBoard [%d,%d]", x, y));
    if (isManualAdviceGame())
        queueOwnCommand(GB_DRAW_ADVICE);
}

void GraphicBoard::onRButtonUp(int x, int y)
{
    GraphicMenu::onRButtonUp(x, y);
    logger().debug(format("onRButtonUp graphicBoard [%d,%d]", x, y));
    if (isManualAdviceGame())
        queueOwnCommand(GB_UNDRAW_ADVICE);
}

void GraphicBoard::onMouseOver(int x, int y)
{
    int column, row;
    if (!squareAt(x, y, &column, &row) || !checkBoardFrameXY(column, row))
        return;
    if (!contains(x, y))
        return;
    // Skips the rebuild while the mouse moves within one square. Leaving the board changes nothing
    // here, so the last square stays highlighted.
    if (dLastMouseOverSquareColumn != -1 && dLastMouseOverSquareRow != -1 && dLastMouseOverSquareColumn == column &&
        dLastMouseOverSquareRow == row)
        return;
    dLastMouseOverSquareColumn = column;
    dLastMouseOverSquareRow = row;
    updateNumberHighlights();
}

// Records a click on a valid square and wakes the waiting threads. Outside a running game it goes
// no further than removing advice and restarting the square's animation.
void GraphicBoard::onMouseClick(int x, int y)
{
    logger().debug(format("onClick graphicBoard [%d,%d]", x, y));
    int column, row;
    if (!squareAt(x, y, &column, &row) || !checkBoardFrameXY(column, row))
        return;
    logger().debug(format("click on square [%d,%d]", column, row));
    // Queued before commandArrived is cleared below, so the board's own command does not end the
    // wait for the stone.
    if (game->getGameInfo())
        queueOwnCommand(GB_UNDRAW_ADVICE);
    const int index = row * dColumns + column;
    GraphicSquare* square = getSquare(index);
    if (square != nullptr && square->getAnimation() != nullptr)
        square->getAnimation()->restart();
    if (game->getStatus() == game::GAME_STATUS_RUNNING) {
        setLastMove(index);
        long clicks;
        {
            ot::AutoLock lock(static_cast<const ot::SynchronizedObject&>(*this));
            lastClick = index;
            // The new count is kept in a local, so the value signalled under clickMutex is the one
            // belonging to this click. The two locks are taken one after the other, not nested.
            clicks = ++clickCount;
        }
        // A person to move on a free square: the referee answers with the stone.
        engines::AbstractEngine* engine = game->getPlayingEngine();
        const bool person = engine != nullptr && !engine->isRemote() && !engine->isComputer();
        {
            std::lock_guard<std::mutex> lock(clickMutex);
            signalledClicks = clicks;
            // A taken square, a preview board or an engine's turn brings no stone, so there is
            // nothing to wait for.
            if (bPlayBoard && person && square != nullptr && square->getType() == 0) {
                moveAwaited = true;
                commandArrived = false;
            }
        }
        clickSignal.notify_all();
    }
}

// Only logs; the work of a click needs its position and is done in onMouseClick.
void GraphicBoard::onClick(int dId) { logger().debug(format("onClick graphicBoard [%d]", dId)); }

void GraphicBoard::onEnter(int dId) { logger().debug(format("onEnter graphicBoard [%d]", dId)); }

} // namespace graphics
