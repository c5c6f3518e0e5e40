/*
 * Keeps the state of one game: board, move list, status, winner, the clocks of X and O, their
 * engines and player data. A move enters through addMove, which first judges the position before
 * it, then charges its time and marks its square; a later checkGameStatus judges the new position
 * for playingSquare, so the turn must not pass to the other side before that. Methods that lock
 * the game call one another while holding the lock, so it has to be re-entrant. The engines are
 * given up through EngineCall, and a finished game can be turned into new ratings by
 * updateRatings.
 */
#include "game/Game.h"
#include "game/EngineCall.h"

#include <algorithm>

#include <cassert>
#include <cmath>
#include <limits>
#include <random>

#include <log4cpp/Category.hh>

#include "engines/AbstractEngine.h"
#include "engines/EngineException.h"
#include "engines/RemoteEngine.h"
#include "engines/recursion/FastEngine.h"
#include "engines/recursion/ResultMove.h"
#include "game/GameConfig.h"
#include "game/GameEngineInfo.h"
#include "game/GameInfo.h"
#include "game/ResourceBundle.h"
#include "game/rating/Ratings.h"
#include "ot/AutoLock.h"

using ot::RefPtr;

namespace game {

namespace {

log4cpp::Category& logger()
{
    static log4cpp::Category& category = getCategory("game.Game");
    return category;
}

// One generator for the whole process, seeded on first use. It has no lock of its own;
// assignGameId draws from it while holding the lock of getGameSync.
std::mt19937& gameIdSource()
{
    static std::mt19937 source([] {
        std::random_device entropy;
        std::seed_seq seed{entropy(), entropy(), entropy(), entropy()};
        return std::mt19937(seed);
    }());
    return source;
}

} // namespace

// A single lock shared by all games. The lock of one game would not keep two games from drawing an
// id at the same time.
RefPtr<ot::SynchronizedObject> Game::getGameSync()
{
    static RefPtr<ot::SynchronizedObject> sync(new ot::SynchronizedObject());
    return sync;
}

// Sets the starting values for both constructors. It assigns moves without freeing an earlier
// list, so it must run on an object that holds none. In the squares -1 stands for no side, and in
// gameId for no id yet.
void Game::initNewGame()
{
    moves = new MoveVector();
    board = new Board(Board::DEFAULT_ROWS, Board::DEFAULT_COLUMNS);
    status = GAME_STATUS_NOT_STARTED;
    playingSquare = -1;
    winnerSquare = -1;
    startSquare = 'X';
    engineX = nullptr;
    engineO = nullptr;
    loaded = 0;
    started = false;
    gameEngineInfoReceivedX = 0;
    gameEngineInfoReceivedO = 0;
    gameId = -1;
    sideX = Side();
    sideO = Side();
}

// The engines belong to the game once this returns; when it throws, they stay with the caller.
// Both infos are required, and a missing one ends in an EngineException.
Game::Game(engines::AbstractEngine* pEngineX, RefPtr<GameEngineInfo> infoX, engines::AbstractEngine* pEngineO,
           RefPtr<GameEngineInfo> infoO)
{
    ot::AutoLock lock(*this);
    initNewGame();
    engineX = pEngineX;
    engineO = pEngineO;
    try {
        if (!infoX || !infoO) {
            logger().error(
                format("Error in Game::Game(..), null gameEngineInfo, X: %d, O: %d", infoX ? 1 : 0, infoO ? 1 : 0));
            throw engines::EngineException("Game::Game(..)", ResourceBundle::getMessage("game.invalidplayer"));
        }
        gameEngineInfoX = infoX;
        gameEngineInfoO = infoO;
        gameInfo = GameConfig::getStartGameInfo();
        // Needs gameEngineInfoX in place, since the kind of that player decides whether an id is
        // drawn.
        assignGameId();
        playingSquare = startSquare;
        gameEngineInfoX->setRemoteInfoValid(false);
        gameEngineInfoO->setRemoteInfoValid(false);
        // The engines are initialised by the referee, on their own threads.
    } catch (...) {
        // The caller still owns the engines of a game that was not built.
        engineX = nullptr;
        engineO = nullptr;
        // The destructor does not run for an object whose constructor threw, so the plain pointer
        // has to be freed here.
        delete moves;
        moves = nullptr;
        throw;
    }
}

// Makes a second game from the same position, with an id assigned anew. Game info and player infos
// are shared with the other game by reference, while the move list is built from new Move objects.
// The engines stay null, so the copy has none to play with and none to release.
Game::Game(RefPtr<Game> other)
{
    assert(other.get() != nullptr);
    ot::AutoLock lock(*this);
    // The new object is not known to another thread yet, so taking its lock first cannot lead to a
    // deadlock with the other game's lock.
    ot::AutoLock otherLock(*other);
    initNewGame();
    // Drops the empty list made by initNewGame, which would otherwise leak when the new one is
    // assigned below.
    delete moves;
    moves = nullptr;
    gameInfo = other->gameInfo;
    board = new Board(other->board->getData(), other->board->getRows(), other->board->getColumns());
    moves = new MoveVector();
    if (other->moves)
        for (const auto& move : *other->moves)
            moves->push_back(RefPtr<Move>(new Move(move)));
    // The clocks go over with their state: one that is running in the other game runs on here from
    // the same start time.
    sideX = other->sideX;
    sideO = other->sideO;
    status = other->status;
    startSquare = other->startSquare;
    playingSquare = other->playingSquare;
    winnerSquare = other->winnerSquare;
    loaded = other->loaded;
    started = other->started;
    gameEngineInfoX = other->gameEngineInfoX;
    gameEngineInfoO = other->gameEngineInfoO;
    gameEngineInfoReceivedX = other->gameEngineInfoReceivedX;
    gameEngineInfoReceivedO = other->gameEngineInfoReceivedO;
    if (!gameEngineInfoX)
        logger().error("Null gameEngineInfoX in Game::Game(RefPtr<Game> other)");
    if (!gameEngineInfoO)
        logger().error("Null gameEngineInfoO in Game::Game(RefPtr<Game> other)");
    assignGameId();
}

// Ends with the engines, which are only handed over here; their deletion may go on after the game
// is gone.
Game::~Game()
{
    ot::AutoLock lock(*this);
    if (gameEngineInfoX)
        gameEngineInfoX->setRemoteInfoValid(false);
    if (gameEngineInfoO)
        gameEngineInfoO->setRemoteInfoValid(false);
    const int count = moves ? static_cast<int>(moves->size()) : 0;
    logger().debug(format("Destroying Game, moveVector size:%d", count));
    delete moves;
    moves = nullptr;
    logger().debug(format("Destroyed Game, moveVector size:%d", 0));
    deleteEngines();
}

// Expects the lock to be held. A second call does nothing, as the pointers are null by then, so
// releaseEngines may come before the destructor.
void Game::deleteEngines()
{
    // Released on the engines' own threads: a release that hangs keeps
    // nobody waiting, and an engine still inside a call is deleted after it.
    if (engineX) {
        logger().debug(format("Deleting engineX: %s", engineX->getType()));
        // An EngineCall owns its engine, so an existing one has to be used again: a second owner
        // would delete the engine twice. An engine that had none gets one just for the release.
        ot::RefPtr<EngineCall> call = engineCallX ? engineCallX : ot::RefPtr<EngineCall>(new EngineCall(engineX));
        engineCallX = nullptr;
        // The game lets go of the pointer before the disposal, so from then on getEngine and
        // getEngineCall give null for this side.
        engineX = nullptr;
        call->dispose();
    }
    if (engineO) {
        logger().debug(format("Deleting engineO: %s", engineO->getType()));
        ot::RefPtr<EngineCall> call = engineCallO ? engineCallO : ot::RefPtr<EngineCall>(new EngineCall(engineO));
        engineCallO = nullptr;
        engineO = nullptr;
        call->dispose();
    }
}

void Game::releaseEngines()
{
    ot::AutoLock lock(*this);
    deleteEngines();
}

std::shared_ptr<XERCES_CPP_NAMESPACE_QUALIFIER DOMDocument>
Game::getSavedPlayers(char cSquare, XERCES_CPP_NAMESPACE_QUALIFIER DOMElement** element)
{
    // The element belongs to its document, so the caller must keep the returned pointer for as
    // long as it uses the element. Both are null when nothing is saved for the side.
    ot::AutoLock lock(*this);
    *element = cSquare == 'X' ? savedPlayerX : cSquare == 'O' ? savedPlayerO : nullptr;
    return *element ? savedPlayers : nullptr;
}

// Makes the call object on first use and then returns the same one, so that all calls for an
// engine pass through one pair of threads. A square other than X or O, or a side without an
// engine, gives a null reference.
ot::RefPtr<EngineCall> Game::getEngineCall(char cSquare)
{
    ot::AutoLock lock(*this);
    engines::AbstractEngine* engine = cSquare == 'X' ? engineX : cSquare == 'O' ? engineO : nullptr;
    ot::RefPtr<EngineCall>& call = cSquare == 'X' ? engineCallX : engineCallO;
    if (!engine)
        return ot::RefPtr<EngineCall>();
    // After setEngineX or setEngineO the stored object may still be for the earlier engine, so it
    // is replaced when the two differ.
    if (!call || call->getEngine() != engine)
        call = new EngineCall(engine);
    return call;
}

// ---- status and result ----

int Game::getStatus()
{
    ot::AutoLock lock(*this);
    return status;
}

bool Game::isFinished()
{
    ot::AutoLock lock(*this);
    return isFinishedStatus(status);
}

// A finished status stays: setting GAME_STATUS_RUNNING on a finished game changes neither status
// nor started. forceStatus is the way to reopen one.
void Game::setStatus(int dStatus)
{
    ot::AutoLock lock(*this);
    if (!isFinishedStatus(status))
        status = dStatus;
    // Tests the status that took effect, not the argument. Once set, started stays set when the
    // game ends, so wasStarted tells whether it ever ran.
    if (status == GAME_STATUS_RUNNING)
        started = true;
}

// Overrides a finished status, which addMove and removeLastMove need to take up a finished game
// again. The winner is not touched, so those callers reset it themselves.
void Game::forceStatus(int dStatus)
{
    ot::AutoLock lock(*this);
    status = dStatus;
    if (status == GAME_STATUS_RUNNING)
        started = true;
}

bool Game::wasStarted()
{
    ot::AutoLock lock(*this);
    return started;
}

char Game::getWinnerSquare()
{
    ot::AutoLock lock(*this);
    return winnerSquare;
}

void Game::setWinnerSquare(char cSquare)
{
    ot::AutoLock lock(*this);
    winnerSquare = cSquare;
}

// Records a verdict, with the lock held by checkGameStatus. A finished game that has a winner is
// final and is left alone.
void Game::decide(int dStatus, char cWinner)
{
    if (isFinishedStatus(status) && winnerSquare != -1)
        return;
    // Read before setStatus, as afterwards the old state is lost. A running game won by X takes
    // both status and winner; a finished draw that is now judged as lost on time keeps its status,
    // and so must not get a winner either.
    const bool wasFinished = isFinishedStatus(status);
    setStatus(dStatus);
    // A finished draw may be judged again but keeps its status; only a status
    // that took effect brings its winner.
    if (!wasFinished || status == dStatus)
        winnerSquare = dStatus == GAME_STATUS_DRAW ? -1 : cWinner;
}

// Gives a fixed word for a side without an engine, so the log lines can be formatted without a
// check.
const char* Game::engineName(char cSquare)
{
    engines::AbstractEngine* engine = cSquare == 'X' ? engineX : cSquare == 'O' ? engineO : nullptr;
    return engine ? engine->getType() : "unknown";
}

// A limit of -1 means none, and a game without game info counts as unlimited. It takes no lock
// itself; its callers hold it.
bool Game::hasTimeLimit() { return gameInfo && gameInfo->getTimeLimit() != -1; }

// Judges in a fixed order: a five of the playing side, then the clocks while a square is free,
// then the full board. Since the five comes first, a winning row counts even when the time has run
// out as well. Only playingSquare is searched for a five, so it must still name the side that made
// the last move.
int Game::checkGameStatus()
{
    ot::AutoLock lock(*this);
    try {
        // A finished game without a winner, such as a draw, is judged again; one with a winner
        // returns at once.
        if (!board || (isFinishedStatus(status) && winnerSquare != -1))
            return status;
        const char p = playingSquare;
        const char q = getOpponentSquare(p);
        std::vector<int> fives;
        if (board->findFives(p, fives) > 0) {
            logger().debug(format("WIN %c, engine: %s", p, engineName(p)));
            decide(GAME_STATUS_FINISHED, p);
            // 'N' marks an empty square, so this branch is for a board on which play can go on.
            logger().debug(format("Game::checkGameStatus(), setStatus(GAME_STATUS_FINISHED), playingSquare: %c", p));
        } else if (board->countSquares('N') > 0) {
            if (!gameInfo) {
                logger().error("Null gameInfo in Game::checkGameStatus()");
            } else if (hasTimeLimit()) {
                // Starts from the recorded winner, so the value is meaningful even if the time
                // check leaves it alone.
                char cWinner = winnerSquare;
                const int dResult = checkGameStatusTime(&cWinner);
                if (dResult != status)
                    decide(dResult, cWinner);
            }
        } else if (hasTimeLimit()) {
            const int spentP = getSpentTime(p);
            const int spentQ = getSpentTime(q);
            // On a full board the side that spent less wins: 40000 ms against 55000 ms gives it to
            // the first. Spent time is capped at the limit, so two sides past a limit of 60000
            // both count 60000 and draw.
            if (spentP != spentQ) {
                const char cWinner = spentP < spentQ ? p : q;
                logger().debug(format("WIN %c on time, engine: %s", cWinner, engineName(cWinner)));
                decide(GAME_STATUS_FINISHED_ON_TIME, cWinner);
            } else {
                logger().debug(format("DRAW %c on time - time equals, engine: %s", p, engineName(p)));
                decide(GAME_STATUS_DRAW, -1);
            }
        } else {
            logger().debug(format("DRAW %c, engine: %s", p, engineName(p)));
            decide(GAME_STATUS_DRAW, -1);
        }
        return status;
    } catch (...) {
        logger().error("Caught unknown exception in Game::checkGameStatus()");
        throw;
    }
}

// Only works out the verdict and changes nothing in the game; checkGameStatus records it through
// decide. The winner goes to cWinner, which may be null. Without game info or a time limit the
// present status comes back.
int Game::checkGameStatusTime(char* cWinner)
{
    ot::AutoLock lock(*this);
    try {
        int dResult = status;
        if (cWinner)
            *cWinner = winnerSquare;
        if (!gameInfo) {
            logger().error("Null gameInfo in Game::checkGameStatusTime()");
            return status;
        }
        if (!hasTimeLimit())
            return status;
        const bool finished = isFinishedStatus(status);
        // Only a running game, or a finished one that has no winner, is judged on time. A game not
        // yet started keeps its status whatever its clocks say.
        if (!((!finished && status == GAME_STATUS_RUNNING) || (finished && winnerSquare == -1)))
            return status;
        const char p = playingSquare;
        if (status == GAME_STATUS_RUNNING) {
            RefPtr<GameEngineInfo> info = getGameEngineInfo(p);
            // The network opponent's clock is not judged while it is to move.
            if (info && info->getSort() == INTERNET)
                return status;
        }
        const char q = getOpponentSquare(p);
        const int rP = getRemainingTime(p);
        const int rQ = getRemainingTime(q);
        if (rP == -1)
            return status;
        // With a limit of 300000, p at 250000 and q at 300000 spent, the remainders are 50000 and
        // 0, so p wins. When both have time left none of the branches applies, and the present
        // status is returned.
        if (rP >= 1 && rQ <= 0) {
            dResult = GAME_STATUS_FINISHED_ON_TIME;
            if (cWinner)
                *cWinner = p;
            logger().debug(format("WIN %c on time, engine: %s", p, engineName(p)));
        } else if (rP < 1 && rQ > 0) {
            dResult = GAME_STATUS_FINISHED_ON_TIME;
            if (cWinner)
                *cWinner = q;
            logger().debug(format("WIN %c on time, engine: %s", q, engineName(q)));
        } else if (rP == 0 && rQ == 0) {
            dResult = GAME_STATUS_DRAW;
            // A draw has no winner, whatever was recorded before.
            if (cWinner)
                *cWinner = -1;
            logger().debug(format("DRAW %c on time - spent time equals, engine: %s", p, engineName(p)));
        }
        return dResult;
    } catch (...) {
        logger().error("Caught unknown exception in Game::checkGameStatusTime(..)");
        throw;
    }
}

// ---- turn ----

char Game::getPlayingSquare()
{
    ot::AutoLock lock(*this);
    return playingSquare;
}

// Returns whether the turn really changed, so a caller can tell a repeated call from a new turn.
bool Game::setPlayingSquare(char cSquare)
{
    ot::AutoLock lock(*this);
    const bool changed = playingSquare != cSquare;
    playingSquare = cSquare;
    return changed;
}

char Game::getStartSquare()
{
    ot::AutoLock lock(*this);
    return startSquare;
}

void Game::setStartSquare(char cSquare)
{
    ot::AutoLock lock(*this);
    startSquare = cSquare;
}

// ---- moves and board ----

void Game::addMove(int dRow, int dColumn, char cSquare, long lDuration)
{
    addMove(RefPtr<Move>(new Move(dRow, dColumn, cSquare, static_cast<LONG>(lDuration))));
}

// A null move is ignored. A move on a finished game reopens it first, with the old winner removed,
// as setStatus would hold on to the finished status.
void Game::addMove(RefPtr<Move> move)
{
    ot::AutoLock lock(*this);
    if (!move)
        return;
    if (isFinishedStatus(status)) {
        forceStatus(GAME_STATUS_RUNNING);
        winnerSquare = -1;
    }
    // Judges the board as it stands before this move: a move that comes after
    // its side's time ran out is recorded, but the game is decided on time.
    checkGameStatus();
    Side* s = side(move->cSquare);
    if (s) {
        // The time passes from the current move to the side's total: with 12000 so far, a move of
        // 3000 makes 15000. The current duration must go to 0 in the same step, or getSpentTime
        // would count those 3000 twice.
        s->movesDuration += move->lDuration;
        s->lastMoveDuration = move->lDuration;
        s->currentMoveDuration = 0;
    }
    if (!moves)
        moves = new MoveVector();
    // The list takes the move before the square is looked up, so a move outside the board is still
    // recorded and only the board stays unchanged.
    moves->push_back(move);
    if (board) {
        char* square = board->getMoveSquare(move);
        if (square)
            *square = move->cSquare;
        else
            logger().error(
                format("Error in Game::addMove(RefPtr<Move> move), move outside the board, row: %d, column: %d",
                       move->dRow, move->dColumn));
    }
}

// Takes back what addMove did: the list entry, the mark on the board and the time charged to the
// side. playingSquare is left as it is, so the check at the end judges for whichever side was set
// before.
void Game::removeLastMove()
{
    ot::AutoLock lock(*this);
    if (moves && !moves->empty()) {
        RefPtr<Move> last = moves->back();
        moves->pop_back();
        if (board) {
            char* square = board->getMoveSquare(last);
            if (square)
                *square = 'N';
        }
        Side* s = side(last->cSquare);
        if (s)
            s->movesDuration -= last->lDuration;
        // Both current durations are cleared, so time already spent thinking about the withdrawn
        // position is not charged to either side.
        sideX.currentMoveDuration = 0;
        sideO.currentMoveDuration = 0;
        if (moves->empty()) {
            Side* start = side(startSquare);
            if (start)
                start->lastMoveDuration = 0;
        } else {
            RefPtr<Move> previous = moves->back();
            Side* ps = side(previous->cSquare);
            if (ps)
                ps->lastMoveDuration = previous->lDuration;
        }
    }
    // Reopened even when there was no move to remove. The old verdict belonged to the old
    // position, and the check that follows may reach a new one, for example on time.
    if (isFinishedStatus(status)) {
        forceStatus(GAME_STATUS_RUNNING);
        winnerSquare = -1;
    }
    checkGameStatus();
}

// An index outside the list gives a null reference, so a caller can ask without knowing the count.
RefPtr<Move> Game::getMove(int dIndex)
{
    ot::AutoLock lock(*this);
    if (!moves || dIndex < 0 || dIndex >= static_cast<int>(moves->size()))
        return RefPtr<Move>();
    return (*moves)[static_cast<size_t>(dIndex)];
}

int Game::getMovesCount()
{
    ot::AutoLock lock(*this);
    // -1 tells a missing list from an empty one, which gives 0.
    return moves ? static_cast<int>(moves->size()) : -1;
}

// Counts back from the last move, which is 0: with five moves, n = 1 gives the entry at index 3. A
// value outside the list gives a null reference.
RefPtr<Move> Game::getMoveFromEnd(int n)
{
    ot::AutoLock lock(*this);
    if (!moves || n < 0 || n >= static_cast<int>(moves->size()))
        return RefPtr<Move>();
    return (*moves)[moves->size() - 1 - static_cast<size_t>(n)];
}

// Hands out the game's own list, not a copy. The lock ends with this call, so a caller that goes
// through the list has to hold the game's lock itself and must not delete the list; copyMoves
// gives one that can be read without it.
Game::MoveVector* Game::getMoves()
{
    ot::AutoLock lock(*this);
    return moves;
}

// The caller owns the returned list and must delete it. It is empty, not null, when the game has
// no moves.
Game::MoveVector* Game::copyMoves()
{
    ot::AutoLock lock(*this);
    MoveVector* copy = new MoveVector();
    if (moves)
        for (const auto& move : *moves)
            copy->push_back(RefPtr<Move>(new Move(move)));
    return copy;
}

// The move's place on the board, not in the move list. A null move gives -1, which
// getLastMoveIndex and getPreviousMoveIndex rely on when there is no such move.
int Game::getMoveIndex(RefPtr<Move> move)
{
    ot::AutoLock lock(*this);
    if (!move || !board)
        return -1;
    return board->getIndex(move->dRow, move->dColumn);
}

int Game::getLastMoveIndex()
{
    ot::AutoLock lock(*this);
    return getMoveIndex(getLastMove());
}

int Game::getPreviousMoveIndex()
{
    ot::AutoLock lock(*this);
    return getMoveIndex(getPreviousMove());
}

RefPtr<Board> Game::getBoard()
{
    ot::AutoLock lock(*this);
    return board;
}

// ---- clocks ----

Game::Side* Game::side(char cSquare)
{
    // The pointer leads into this game, so it is to be used under the lock. Any other character
    // gives null, which the clock methods check before they touch a side.
    if (cSquare == 'X')
        return &sideX;
    if (cSquare == 'O')
        return &sideO;
    return nullptr;
}

// Starting a clock that already runs does nothing, so a repeated call loses no time.
void Game::startMoveClock(char cSquare)
{
    ot::AutoLock lock(*this);
    Side* s = side(cSquare);
    if (!s)
        return;
    // After a pause the time gathered so far is kept: 4000 ms before the pause and 1000 after it
    // make 5000. A stopped clock begins again from 0 in the branch below.
    if (s->clockState == MOVE_CLOCK_PAUSED) {
        s->moveStart = static_cast<int>(timeGetTime());
        s->clockState = MOVE_CLOCK_RUNNING;
    } else if (s->clockState == MOVE_CLOCK_STOPPED) {
        s->currentMoveDuration = 0;
        s->moveStart = static_cast<int>(timeGetTime());
        s->clockState = MOVE_CLOCK_RUNNING;
    }
}

void Game::pauseMoveClock(char cSquare)
{
    ot::AutoLock lock(*this);
    Side* s = side(cSquare);
    if (!s || s->clockState != MOVE_CLOCK_RUNNING)
        return;
    // Must come before the state changes, since getCurrentMoveDuration adds the time since
    // moveStart only while the clock is running.
    s->currentMoveDuration = getCurrentMoveDuration(cSquare);
    s->moveStart = -1;
    s->clockState = MOVE_CLOCK_PAUSED;
}

// Returns the duration of the move, which also stays in the side until the next start or addMove.
// Stopping a stopped clock therefore gives the same value again and changes nothing.
int Game::stopMoveClock(char cSquare)
{
    ot::AutoLock lock(*this);
    Side* s = side(cSquare);
    if (!s)
        return 0;
    const int duration = getCurrentMoveDuration(cSquare);
    if (s->clockState != MOVE_CLOCK_STOPPED) {
        s->currentMoveDuration = duration;
        s->moveStart = -1;
        s->clockState = MOVE_CLOCK_STOPPED;
    }
    return duration;
}

int Game::getMoveClockState(char cSquare)
{
    Side* s = side(cSquare);
    return s ? s->clockState : -1;
}

void Game::setMoveClockState(char cSquare, int dState)
{
    Side* s = side(cSquare);
    if (s)
        s->clockState = dState;
}

// -1 also stands for a clock that was paused or stopped, as both clear the start.
int Game::getCurrentMoveStart(char cSquare)
{
    ot::AutoLock lock(*this);
    Side* s = side(cSquare);
    if (!s) {
        logger().error(format("Wrong cSquare in Game::getCurrentMoveStart(...), cSquare:%c ", cSquare));
        return -1;
    }
    return s->moveStart;
}

void Game::setMoveStart(char cSquare, int dStart)
{
    ot::AutoLock lock(*this);
    Side* s = side(cSquare);
    if (s)
        s->moveStart = dStart;
}

// Adds the time since the start to what was gathered before a pause. The start is kept as an int
// and turned back to unsigned for the difference: 4294967000 is stored as -296, and at a clock
// reading of 500 after the wrap the elapsed time is 296 + 500 = 796 ms.
int Game::getCurrentMoveDuration(char cSquare)
{
    ot::AutoLock lock(*this);
    Side* s = side(cSquare);
    if (!s)
        return 0;
    if (s->clockState != MOVE_CLOCK_RUNNING)
        return s->currentMoveDuration;
    // Without a known start the difference would be meaningless, so only the gathered time is
    // returned.
    if (s->moveStart == -1) {
        logger().error(
            "Error in Game::getCurrentMoveDuration(CHAR cSquare), as time of the last move's start is unknown");
        return s->currentMoveDuration;
    }
    // Unsigned difference: the millisecond clock wraps.
    const DWORD elapsed = timeGetTime() - static_cast<DWORD>(s->moveStart);
    return s->currentMoveDuration + static_cast<int>(elapsed);
}

void Game::setMoveDuration(char cSquare, int dDuration)
{
    ot::AutoLock lock(*this);
    Side* s = side(cSquare);
    if (s)
        s->currentMoveDuration = dDuration;
}

// The total of the moves already made, without the one being thought about; getSpentTime adds
// that.
int Game::getMovesDuration(char cSquare)
{
    ot::AutoLock lock(*this);
    Side* s = side(cSquare);
    if (!s) {
        logger().error(format("Wrong cSquare in Game::getMovesDuration(...), cSquare:%c ", cSquare));
        return -1;
    }
    return s->movesDuration;
}

void Game::setMovesDuration(char cSquare, long lDuration)
{
    ot::AutoLock lock(*this);
    Side* s = side(cSquare);
    if (s)
        s->movesDuration = static_cast<int>(lDuration);
}

int Game::getLastMoveDuration(char cSquare)
{
    ot::AutoLock lock(*this);
    Side* s = side(cSquare);
    return s ? s->lastMoveDuration : -1;
}

void Game::setLastMoveDuration(char cSquare, int dDuration)
{
    ot::AutoLock lock(*this);
    Side* s = side(cSquare);
    if (s)
        s->lastMoveDuration = dDuration;
}

// The sum is taken in a wider type, so it cannot overflow before the cap. With a limit of 300000,
// moves of 290000 and a current 15000 make 305000, which is returned as 300000.
int Game::getSpentTime(char cSquare)
{
    ot::AutoLock lock(*this);
    const int dMovesDuration = getMovesDuration(cSquare);
    long long spent = static_cast<long long>(dMovesDuration) + getCurrentMoveDuration(cSquare);
    if (hasTimeLimit() && spent > gameInfo->getTimeLimit())
        spent = gameInfo->getTimeLimit();
    return static_cast<int>(spent);
}

// -1 means that there is no limit. With one, the cap in getSpentTime keeps the result from falling
// below 0, so 0 means that the time is used up.
int Game::getRemainingTime(char cSquare)
{
    ot::AutoLock lock(*this);
    if (!hasTimeLimit())
        return -1;
    return static_cast<int>(gameInfo->getTimeLimit() - getSpentTime(cSquare));
}

// Types 0 and 1, and a game without info, show the time spent; other types show the time left, or
// zero when there is no limit.
String Game::getTimeText(char cSquare)
{
    ot::AutoLock lock(*this);
    long long value = 0;
    if (!gameInfo || gameInfo->getType() == 0 || gameInfo->getType() == 1)
        value = getSpentTime(cSquare);
    else if (hasTimeLimit())
        value = getRemainingTime(cSquare);
    // The cast to unsigned below would turn a negative value, such as the -1 that getMovesDuration
    // gives for a wrong square, into a huge time.
    if (value < 0)
        value = 0;
    return formatDuration(static_cast<unsigned long>(value));
}

// ---- game type, id, origin ----

RefPtr<GameInfo> Game::getGameInfo()
{
    ot::AutoLock lock(*this);
    return gameInfo;
}

void Game::setGameInfo(RefPtr<GameInfo> info)
{
    ot::AutoLock lock(*this);
    gameInfo = info;
}

int Game::getGameId()
{
    ot::AutoLock lock(*this);
    return gameId;
}

void Game::setGameId(int dGameId)
{
    ot::AutoLock lock(*this);
    gameId = dGameId;
}

// Only the info of X is looked at, so it has to be set before the call. The mask keeps a drawn id
// at 0 or above, so it cannot be mistaken for the -1 that stands for no id.
int Game::assignGameId()
{
    ot::AutoLock lock(*this);
    // A network game takes its id from the peer.
    if (!gameEngineInfoX || gameEngineInfoX->getType() == 1) {
        gameId = -1;
        return gameId;
    }
    // Taken while this game's own lock is held. Code that needs both must keep this order, or two
    // threads could block each other.
    RefPtr<ot::SynchronizedObject> sync = getGameSync();
    assert(sync.get() != nullptr);
    ot::AutoLock counterLock(*sync);
    // A peer must not guess the id of a running game: 31 random bits from a
    // generator seeded once from the system's entropy source.
    gameId = static_cast<int>(gameIdSource()() & 0x7fffffffU);
    return gameId;
}

bool Game::isLoaded()
{
    ot::AutoLock lock(*this);
    return loaded != 0;
}

void Game::setLoaded(int dLoaded)
{
    // A value other than 0 makes updateRatings refuse the game.
    ot::AutoLock lock(*this);
    loaded = dLoaded;
}

// ---- players ----

engines::AbstractEngine* Game::getEngineX()
{
    ot::AutoLock lock(*this);
    return engineX;
}

engines::AbstractEngine* Game::getEngineO()
{
    ot::AutoLock lock(*this);
    return engineO;
}

// Changes the pointer only: an engine set before is not released here, and getEngineCall notices
// the change at its next use.
void Game::setEngineX(engines::AbstractEngine* engine)
{
    ot::AutoLock lock(*this);
    engineX = engine;
}

void Game::setEngineO(engines::AbstractEngine* engine)
{
    ot::AutoLock lock(*this);
    engineO = engine;
}

// A null result is possible for a known side too, once the engines have been released, so callers
// have to check it.
engines::AbstractEngine* Game::getEngine(char cSquare)
{
    ot::AutoLock lock(*this);
    engines::AbstractEngine* engine = cSquare == 'X' ? engineX : cSquare == 'O' ? engineO : nullptr;
    if (!engine)
        logger().debug(format("Returns null Engine in Game::getEngine(CHAR square), square: %c", cSquare));
    return engine;
}

engines::AbstractEngine* Game::getPlayingEngine()
{
    ot::AutoLock lock(*this);
    return getEngine(playingSquare);
}

RefPtr<GameEngineInfo> Game::getGameEngineInfoX()
{
    ot::AutoLock lock(*this);
    return gameEngineInfoX;
}

RefPtr<GameEngineInfo> Game::getGameEngineInfoO()
{
    ot::AutoLock lock(*this);
    return gameEngineInfoO;
}

void Game::setGameEngineInfo(RefPtr<GameEngineInfo> info, char cSquare)
{
    ot::AutoLock lock(*this);
    if (cSquare == 'X')
        gameEngineInfoX = info;
    else if (cSquare == 'O')
        gameEngineInfoO = info;
}

RefPtr<GameEngineInfo> Game::getGameEngineInfo(char cSquare)
{
    ot::AutoLock lock(*this);
    RefPtr<GameEngineInfo> info = cSquare == 'X'   ? gameEngineInfoX
                                  : cSquare == 'O' ? gameEngineInfoO
                                                   : RefPtr<GameEngineInfo>();
    if (!info)
        logger().debug(
            format("Returns null GameEngineInfo in Game::getGameEngineInfo(CHAR square), square: %c", cSquare));
    return info;
}

// Finds the side by equals, not by address, and asks X first: if the engine equals both, the info
// of X is returned.
RefPtr<GameEngineInfo> Game::getGameEngineInfo(engines::AbstractEngine* engine)
{
    ot::AutoLock lock(*this);
    if (engine && engineX && engineX->equals(engine))
        return gameEngineInfoX;
    if (engine && engineO && engineO->equals(engine))
        return gameEngineInfoO;
    return RefPtr<GameEngineInfo>();
}

RefPtr<GameEngineInfo> Game::getPlayingGameEngineInfo()
{
    ot::AutoLock lock(*this);
    return getGameEngineInfo(playingSquare);
}

int Game::getGameEngineInfoReceived(char cSquare)
{
    ot::AutoLock lock(*this);
    if (cSquare == 'X')
        return gameEngineInfoReceivedX;
    if (cSquare == 'O')
        return gameEngineInfoReceivedO;
    return 0;
}

void Game::setGameEngineInfoReceived(char cSquare, int dReceived)
{
    ot::AutoLock lock(*this);
    if (cSquare == 'X')
        gameEngineInfoReceivedX = dReceived;
    else if (cSquare == 'O')
        gameEngineInfoReceivedO = dReceived;
}

// Only infos of type 1 have to arrive. A side with another type, or without an info, counts as
// received, so a game with no such player passes at once.
bool Game::areGameEngineInfosReceived()
{
    RefPtr<GameEngineInfo> infoX = getGameEngineInfoX();
    RefPtr<GameEngineInfo> infoO = getGameEngineInfoO();
    const bool okX = !infoX || infoX->getType() != 1 || getGameEngineInfoReceived('X') != 0;
    const bool okO = !infoO || infoO->getType() != 1 || getGameEngineInfoReceived('O') != 0;
    return okX && okO;
}

// Stops only the sending; the engines stay in the game until they are released. Engines that are
// not remote are passed over.
void Game::stopRemoteEngines()
{
    ot::AutoLock lock(*this);
    for (engines::AbstractEngine* engine : {engineX, engineO})
        if (engine && engine->isRemote())
            if (auto* remote = dynamic_cast<engines::RemoteEngine*>(engine))
                remote->disableSender();
}

// ---- ratings ----

namespace {

// The fitted rating as an int: truncated toward zero as before, within int's
// range, and on the side of the old one that the result allows.
int refitRating(double fitted, int old, bool won)
{
    // A NaN has no int value and would pass through the clamp unchanged, so the old rating is
    // kept.
    if (std::isnan(fitted))
        return old;
    // Converting a double outside the range of int is undefined, so the bounds are applied before
    // the cast.
    const double bounded = std::clamp(fitted, static_cast<double>(std::numeric_limits<int>::min()),
                                      static_cast<double>(std::numeric_limits<int>::max()));
    const int rating = static_cast<int>(bounded);
    // A winner with 1500 and a fit of 1493.7 gets max(1493, 1500) = 1500; a loser with the same
    // numbers gets 1493.
    return won ? std::max(rating, old) : std::min(rating, old);
}

// The change as the message shows it, within int's range.
int shownDifference(int now, int before)
{
    const long long d = static_cast<long long>(now) - before;
    return static_cast<int>(std::clamp<long long>(d, std::numeric_limits<int>::min(), std::numeric_limits<int>::max()));
}

} // namespace

// Refits both ratings from this single game and stores them in the infos. True means that at least
// one rating changed. An unfinished game or a missing info returns false without touching
// sMessage; the other refusals explain themselves in it.
bool Game::updateRatings(String& sMessage)
{
    ot::AutoLock lock(*this);
    if (!isFinishedStatus(status))
        return false;
    if (gameInfo && gameInfo->isTraining()) {
        sMessage = ResourceBundle::getMessage("game.noratings.training");
        return false;
    }
    if (loaded) {
        sMessage = ResourceBundle::getMessage("game.noratings.gameloaded");
        logger().debug("No new ratings, as the game has been loaded");
        return false;
    }
    if (!gameEngineInfoX || !gameEngineInfoO)
        return false;
    // Without the data of the network player its rating here would not be the real one, so no
    // refit is made from it.
    if ((gameEngineInfoX->getSort() == INTERNET && getGameEngineInfoReceived('X') == 0) ||
        (gameEngineInfoO->getSort() == INTERNET && getGameEngineInfoReceived('O') == 0)) {
        sMessage = ResourceBundle::getMessage("game.noratings.gameengineinfonotreceived");
        logger().debug("No new ratings, as the game engine info has not been received");
        return false;
    }
    const int rX = gameEngineInfoX->getRating();
    const int rO = gameEngineInfoO->getRating();
    // A draw leaves both ratings alone, so the message shows them with a difference of 0.
    if (status == GAME_STATUS_DRAW) {
        sMessage = format(ResourceBundle::getMessage("game.nochangeofratings"), rX, 0, rO, 0);
        return false;
    }
    logger().debug(format("OLD dXRating: %d, dORating: %d, diff: %d, winner is: %c", rX, rO, shownDifference(rX, rO),
                          playingSquare));
    // Wider than int: the ratings may lie anywhere in its range, so their sum,
    // the refit and the differences could overflow it.
    const long long centre = (static_cast<long long>(rX) + rO) / 2;
    // The fit works around zero in units of 30 points: ratings of 1600 and 1400 have the centre
    // 1500 and go in as 3.33 and -3.33.
    RefPtr<rating::RPlayer> playerX(new rating::RPlayer("playerX", static_cast<double>(rX - centre) / 30.0));
    RefPtr<rating::RPlayer> playerO(new rating::RPlayer("playerO", static_cast<double>(rO - centre) / 30.0));
    rating::Ratings::PlayerVector players{playerX, playerO};
    rating::Ratings::GameVector games{
        RefPtr<rating::RGame>(new rating::RGame(playerX, playerO, winnerSquare == 'X' ? 1 : 0))};
    RefPtr<rating::Ratings> ratings(new rating::Ratings(games, players));
    // The results are written into the two player objects, which the vectors share with playerX
    // and playerO, and are read from there below.
    ratings->calculate();
    // A winner never loses points and a loser never gains any, whatever the
    // fit gives at the ends of the range.
    const bool xWon = winnerSquare == 'X';
    // The way back to points: a fitted 3.6 around the centre 1500 gives 108 + 0.5 + 1500 = 1608.5,
    // cut to 1608. The half turns the truncation into rounding for positive ratings.
    const int nX = refitRating(playerX->rating * 30.0 + 0.5 + centre, rX, xWon);
    const int nO = refitRating(playerO->rating * 30.0 + 0.5 + centre, rO, !xWon);
    gameEngineInfoX->setRating(nX);
    // Follows setRating, so that the hash is renewed with the new rating already in place.
    gameEngineInfoX->updateHash();
    gameEngineInfoO->setRating(nO);
    gameEngineInfoO->updateHash();
    // The limits in refitRating can leave both ratings as they were, and then the message says so
    // and the result is false.
    const bool changed = nX != rX || nO != rO;
    sMessage = format(ResourceBundle::getMessage(changed ? "game.newratings" : "game.nochangeofratings"), nX,
                      shownDifference(nX, rX), nO, shownDifference(nO, rO));
    logger().debug(format("NEW dXRating: %d, dORating: %d, diff: %d, winner is: %c", nX, nO, shownDifference(nX, nO),
                          playingSquare));
    return changed;
}

// Tells whether the side of sort 0 is rated more than 200 points below an opponent of sort 1.
// Until both infos have arrived the answer is false. sMessage and cSquare are written only when
// the answer is true, and cSquare may be null.
bool Game::checkTooLowRating(char* cSquare, String& sMessage)
{
    ot::AutoLock lock(*this);
    if (!areGameEngineInfosReceived() || !gameEngineInfoX || !gameEngineInfoO)
        return false;
    const int sortX = gameEngineInfoX->getEffectiveSort();
    const int sortO = gameEngineInfoO->getEffectiveSort();
    const int rX = gameEngineInfoX->getRating();
    const int rO = gameEngineInfoO->getRating();
    char side = 0;
    // With X at 1700, O is too low at 1499, as 1699 < 1700, but not at 1500. The sum is taken in a
    // wider type, as a rating near the top of int would overflow.
    if (sortX == 1 && sortO == 0 && static_cast<long long>(rO) + 200 < rX) {
        sMessage = format(ResourceBundle::getMessage("game.toolowrating"), 'O', rO, rX);
        side = 'O';
    } else if (sortX == 0 && sortO == 1 && static_cast<long long>(rX) + 200 < rO) {
        sMessage = format(ResourceBundle::getMessage("game.toolowrating"), 'X', rX, rO);
        side = 'X';
    }
    if (!side)
        return false;
    if (cSquare)
        *cSquare = side;
    logger().info(format("checkTooLowRating(), message: %s", sMessage));
    return true;
}

// ---- advice ----

void Game::getAdviceMoves(int dCount, std::vector<RefPtr<Move>>& advice, std::vector<RefPtr<Move>>& threats)
{
    // Under the lock, so the board does not change while it is read.
    ot::AutoLock lock(*this);
    // Without a board or a wanted count both lists stay as they came in. Results are added to
    // them, not put in place of their contents.
    if (!board || dCount <= 0)
        return;
    engines::recursion::FastEngine engine(0);
    engines::recursion::ResultMove result;
    // The position is evaluated once, for the side to move; the loop then only takes the
    // candidates out of the result one by one.
    engine.evaluateBestMove(&result, board->getData(), board->countSquares('N'), playingSquare);
    // dCount limits both lists together: a count of 5 with two threats among the candidates gives
    // two threats and three pieces of advice.
    for (int i = 0; i < dCount; ++i) {
        RefPtr<engines::recursion::Move> best = result.getNextBestMove(board->getData());
        // The result can run out of candidates before dCount is reached, for example near the end
        // of a game, and then fewer moves are given.
        if (!best || best->getPosition() < 0)
            break;
        const int position = best->getPosition();
        // The engine counts squares by a single position, which the board turns into row and
        // column. The duration is 0, as the move is only a proposal.
        RefPtr<Move> move(new Move(board->getRow(position), board->getColumn(position), playingSquare, 0));
        if (engine.isThreat(best->getAttack(), best->getDefence()))
            threats.push_back(move);
        else
            advice.push_back(move);
    }
}

} // namespace game
