/*
 * Runs one game between two engines on its own thread and tells the screen about it through queued
 * commands. start checks the game and launches run, which prepares both players, lets them move in
 * turn until the game ends, is stopped or fails, and closes with endOfGame. Pause and stop
 * requests set flags that the game's thread looks at, and a take-back stops the thread, shortens
 * the game and starts again. A thread that ignores a stop is abandoned: its referee stays
 * referenced and loses its board view.
 */
#include "game/Referee.h"

#include "engines/AbstractEngine.h"
#include "engines/CPauseException.h"
#include "engines/CStopException.h"
#include "engines/EngineException.h"
#include "engines/RemoteEngine.h"
#include "game/Board.h"
#include "game/EngineCall.h"
#include "game/GBScreenCommandType.h"
#include "game/Game.h"
#include "game/GameConfig.h"
#include "game/GameEngineInfo.h"
#include "game/GameInfo.h"
#include "game/InternalPlayer.h"
#include "game/MessageDoor.h"
#include "game/Move.h"
#include "game/RefereeScreenCommand.h"
#include "game/ResourceBundle.h"
#include "ot/AutoLock.h"
#include "ot/Thread.h"
#include "utils/utils.h"

#include "win32/win32.h"
#include <log4cpp/Category.hh>

#include <algorithm>
#include <atomic>
#include <cctype>
#include <chrono>
#include <mutex>

namespace game {

namespace {

log4cpp::Category& logger() { return getCategory("game.Referee"); }

// Square types of the board view, one row per draw mode.
struct TextureTable {
    int rows[3][64];
    // Kinds 0 to 43 map to 14 + kind, so kind 2 gives 16 and kind 43 gives 57. Kinds 44 to 47 have
    // their own values, and kinds from 48 on stay 0. Draw mode 1 then replaces kinds 0, 1, 42 and
    // 43, so this must come after the loop.
    TextureTable()
    {
        for (auto& row : rows)
            for (int& v : row)
                v = 0;
        for (int mode = 0; mode < 3; ++mode) {
            for (int k = 0; k <= 43; ++k)
                rows[mode][k] = 14 + k;
            rows[mode][44] = 63;
            rows[mode][45] = 64;
            rows[mode][46] = 58;
            rows[mode][47] = 59;
        }
        rows[1][0] = 69;
        rows[1][1] = 70;
        rows[1][42] = 1;
        rows[1][43] = 1;
    }
};

// Built at the first call; C++ makes the initialisation of a local static safe between threads.
const TextureTable& textureTable()
{
    static const TextureTable table;
    return table;
}

std::mutex& instanceMutex()
{
    static std::mutex m;
    return m;
}

// Read or change this only while holding instanceMutex.
ot::RefPtr<Referee>& instanceRef()
{
    static ot::RefPtr<Referee> instance;
    return instance;
}

// Referees whose thread ignored a stop: they stay referenced for the rest of
// the run so the thread never touches freed memory. Deliberately never freed.
std::vector<ot::RefPtr<Referee>>& abandonedReferees()
{
    static auto* v = new std::vector<ot::RefPtr<Referee>>();
    return *v;
}

std::string message(const char* key) { return ResourceBundle::getMessage(key); }

// Accepts a missing array and empty slots, since a referee made without a game has no players.
template <class Action>
void forEachPlayer(InternalPlayer** players, Action action)
{
    if (!players)
        return;
    for (int i = 0; i < 2; ++i)
        if (players[i])
            action(players[i]);
}

// Joins and drops the abandoned referees whose thread has ended after all.
void reapAbandonedReferees()
{
    auto& list = abandonedReferees();
    for (auto it = list.begin(); it != list.end();) {
        // The thread is asked through its own reference, and erase may release the last reference
        // to the referee, so nothing of the referee is used after it.
        ot::RefPtr<ot::Thread> thread = (*it)->getThread();
        if (!thread || !thread->isAlive()) {
            (*it)->Threadable::stop();
            it = list.erase(it);
        } else {
            ++it;
        }
    }
}

} // namespace

// Gives abandoned threads up to dTimeoutMs in total to end, and returns true when none is left.
// With 1000 ms and a first thread that takes 300, the second gets about 700.
bool Referee::waitForAbandoned(uint32_t dTimeoutMs)
{
    const auto end = std::chrono::steady_clock::now() + std::chrono::milliseconds(dTimeoutMs);
    std::vector<ot::RefPtr<ot::Thread>> threads;
    for (const ot::RefPtr<Referee>& referee : abandonedReferees())
        if (ot::RefPtr<ot::Thread> thread = referee->getThread())
            threads.push_back(thread);
    // One deadline for all: each wait gets what the earlier ones left.
    for (const ot::RefPtr<ot::Thread>& thread : threads) {
        const auto left =
            std::chrono::duration_cast<std::chrono::milliseconds>(end - std::chrono::steady_clock::now()).count();
        // The remaining time is kept from going below 0. Once a thread outlasts the deadline the
        // later ones are not waited for, but those that have ended are still removed below.
        if (!thread->join(std::max<long>(0, static_cast<long>(left))))
            break;
    }
    reapAbandonedReferees();
    return abandonedReferees().empty();
}

// ---- construction and the current referee --------------------------------

Referee::Referee(char firstSquare)
{
    bShowGame = true;
    players = new InternalPlayer* [2] { nullptr, nullptr };
    ot::RefPtr<GameEngineInfo> infoX = game::GameConfig::getStartGameEngineInfo('X');
    ot::RefPtr<GameEngineInfo> infoO = game::GameConfig::getStartGameEngineInfo('O');
    auto make = [](char side, const ot::RefPtr<GameEngineInfo>& info) {
        try {
            // A stop passes through unchanged, while other engine errors are wrapped with the
            // player's name, or with the letter of the side when there is no info.
            return side == 'X' ? game::GameConfig::createGameEngineX() : game::GameConfig::createGameEngineO();
        } catch (engines::CStopException&) {
            throw;
        } catch (engines::EngineException& e) {
            throw PlayerStartException(info ? info->getName() : String(1, side), e);
        }
    };
    engines::AbstractEngine* engineX = make('X', infoX);
    engines::AbstractEngine* engineO = nullptr;
    try {
        engineO = make('O', infoO);
    } catch (...) {
        delete engineX;
        delete[] players;
        players = nullptr;
        throw;
    }
    try {
        game = new Game(engineX, infoX, engineO, infoO);
    } catch (...) {
        // The game owns its engines only once it exists.
        delete engineX;
        delete engineO;
        delete[] players;
        players = nullptr;
        throw;
    }
    game->setStartSquare(firstSquare);
    game->setPlayingSquare(firstSquare);
    makePlayers();
    drawMode = 0;
    queueStartCommands();
}

// Takes over an existing game, which may already hold moves. A null game is accepted: the players
// stay null, the accessors cope with that, and start refuses to run.
Referee::Referee(ot::RefPtr<Game> aGame)
{
    bShowGame = true;
    players = new InternalPlayer* [2] { nullptr, nullptr };
    game = aGame;
    if (game)
        makePlayers();
    drawMode = 0;
    queueStartCommands();
}

// Deletes the players but not the engines, which belong to the game.
Referee::~Referee()
{
    if (players) {
        delete players[0];
        delete players[1];
        delete[] players;
    }
}

// players[0] is the side that moves first. getCurrentPlayer and getOtherPlayer rely on this order,
// so it must follow the start square and not the letter.
void Referee::makePlayers()
{
    char start = game->getStartSquare();
    char other = getOpponentSquare(start);
    players[0] = new InternalPlayer(this, game->getEngine(start), start);
    players[1] = new InternalPlayer(this, game->getEngine(other), other);
}

// Fills the screen with the state of the new game. It works without a game too: the type is then
// not set and queueGameResult returns at once.
void Referee::queueStartCommands()
{
    addCommand(new RefereeScreenCommand(TIMER));
    addCommand(new RefereeScreenCommand(ENGINE_CHANGED, 'X'));
    addCommand(new RefereeScreenCommand(ENGINE_CHANGED, 'O'));
    RefereeScreenCommand* type = new RefereeScreenCommand(GAME_TYPE);
    if (game && game->getGameInfo())
        type->setGameType(game->getGameInfo()->getType());
    addCommand(type);
    queueGameResult();
}

ot::RefPtr<Referee> Referee::getInstance()
{
    std::lock_guard<std::mutex> lock(instanceMutex());
    return instanceRef();
}

// Only the swap happens under the lock. onReplaced may release engines, and the last reference may
// run a destructor, so both wait until the lock is free and other threads can call getInstance
// meanwhile.
void Referee::setInstance(ot::RefPtr<Referee> referee)
{
    ot::RefPtr<Referee> old;
    {
        std::lock_guard<std::mutex> lock(instanceMutex());
        old = instanceRef();
        instanceRef() = referee;
    }
    // A replaced game gives its engines back now, or when its thread ends.
    if (old && old != referee)
        old->onReplaced();
    // old is released here, outside the lock: its destructor may run.
}

void Referee::releaseInstance()
{
    setInstance(ot::RefPtr<Referee>());
    reapAbandonedReferees();
}

// ---- accessors ---------------------------------------------------------------

ot::RefPtr<Game> Referee::getGame()
{
    // The caller gets its own reference, so the game stays alive for it even if setGame replaces
    // it right after the lock is released.
    ot::AutoLock lock(this);
    return game;
}

void Referee::setGame(ot::RefPtr<Game> aGame)
{
    ot::AutoLock lock(this);
    game = aGame;
}

ot::RefPtr<Board> Referee::getBoard()
{
    ot::AutoLock lock(this);
    if (!game)
        return ot::RefPtr<Board>();
    return game->getBoard();
}

namespace {
// Function pointers installed from outside. While one is null its feature is off: no board
// commands are made, and no own server port is known.
std::atomic<Referee::BoardCommandMaker> boardCommandMaker{nullptr};
std::atomic<Referee::OwnServerPort> ownServerPort{nullptr};
} // namespace

void Referee::setBoardCommandMaker(BoardCommandMaker maker) { boardCommandMaker.store(maker); }

ot::RefPtr<Command> Referee::makeBoardCommand(const ot::RefPtr<CommandProxyManaged>& view, int kind, int index,
                                              int squareType, int value)
{
    // Loaded once, so the test and the call use the same pointer even if another thread changes
    // it. A null result means that there is nothing to queue, and callers check for it.
    BoardCommandMaker maker = boardCommandMaker.load();
    return maker && view ? maker(view, kind, index, squareType, value) : ot::RefPtr<Command>();
}

void Referee::setOwnServerPort(OwnServerPort finder) { ownServerPort.store(finder); }

ot::RefPtr<CommandProxyManaged> Referee::getGraphicBoard()
{
    // Locked: an abandoned referee's view is taken away from the main thread.
    ot::AutoLock lock(this);
    return graphicBoard;
}

void Referee::setGraphicBoard(ot::RefPtr<CommandProxyManaged> board)
{
    ot::AutoLock lock(this);
    graphicBoard = board;
}

// The number of moves decides whose turn it is: even means players[0], the side that started, so
// after 3 moves players[3 % 2] is players[1]. The result is null without a game.
InternalPlayer* Referee::getCurrentPlayer()
{
    ot::AutoLock lock(this);
    if (!game || !players)
        return nullptr;
    int n = std::max(0, game->getMovesCount());
    return players[n % 2];
}

InternalPlayer* Referee::getOtherPlayer()
{
    ot::AutoLock lock(this);
    if (!game || !players)
        return nullptr;
    int n = std::max(0, game->getMovesCount());
    return players[(n + 1) % 2];
}

// Answers false unless both players have an engine.
bool Referee::hasRemotePlayer()
{
    ot::AutoLock lock(this);
    if (!players || !players[0] || !players[1])
        return false;
    engines::AbstractEngine* a = players[0]->getEngine();
    engines::AbstractEngine* b = players[1]->getEngine();
    if (!a || !b)
        return false;
    return a->isRemote() || b->isRemote();
}

// Completes a pending take-back, then runs the queued commands. The take-back comes before the
// lock because it deals with the game's thread, which takes the same lock during its turns.
void Referee::executeCommands()
{
    try {
        finishMoveBack();
    } catch (utils::CException& e) {
        // What the click would have caught when the thread had ended already.
        logger().debug(
            format("Exception in Referee::executeCommands(), taking back, reason: %s", e.toString().c_str()));
    }
    ot::AutoLock lock(this);
    CommandProxy::executeCommands();
}

void Referee::addScreenCommand(int kind, char square) { addCommand(new RefereeScreenCommand(kind, square)); }

// ---- game control --------------------------------------------------------------

bool Referee::start() { return start(true); }

// Runs the checks that forbid a game, then launches the thread. A refusal sets the status to
// cancelled and throws, so the thread never starts. bShow false, used after a take-back, leaves
// out the redraw and the start message.
bool Referee::start(bool bShow)
{
    bShowGame = bShow;
    if (bShowGame)
        addBoardCommand(7);
    if (!game || !game->getEngineX() || !game->getEngineO()) {
        setGameStatus(GAME_STATUS_CANCELLED);
        throw utils::CException(message("game.invalidplayer"));
    }
    if (isRatingTooLow(true)) {
        setGameStatus(GAME_STATUS_CANCELLED);
        throw engines::CStopException("Referee::run(void)", "Too low rating of the opponent");
    }
    ot::RefPtr<GameEngineInfo> infoX = game->getGameEngineInfoX();
    ot::RefPtr<GameEngineInfo> infoO = game->getGameEngineInfoO();
    // Without game info the type is -1, so the test for equal engines below still applies; only
    // type 1 lets the same engine play both sides.
    int type = game->getGameInfo() ? game->getGameInfo()->getType() : -1;
    if (infoX && infoO && infoX->equals(infoO) && type != 1) {
        setGameStatus(GAME_STATUS_CANCELLED);
        std::string text = message("game.doubledengine");
        game::postMessage(text, 1);
        throw utils::CException(text);
    }
    if (isLoopback(true)) {
        setGameStatus(GAME_STATUS_CANCELLED);
        throw utils::CException(message("game.loopback"));
    }
    // Reset before the thread exists, so that an end noted in the previous run cannot finish the
    // new one at its first turn.
    runEnded.store(false);
    peerEnd = 0;
    peerEndPlayer = nullptr;
    return Threadable::start();
}

// Sets the flag on both players and on the referee itself, then wakes waitWhilePaused. Pausing
// does not interrupt an engine that lacks support for it, so in that case the user is told that
// the pause has to wait.
void Referee::setPaused(bool bPaused)
{
    if (bPaused && !isPaused()) {
        InternalPlayer* current = getCurrentPlayer();
        ot::RefPtr<Game> g = getGame();
        if (current && current->getEngine() && g && !g->isFinished() && !current->isPauseSupported())
            game::postMessage(message("game.paused.waiting"));
    }
    forEachPlayer(players, [bPaused](InternalPlayer* player) { player->setPaused(bPaused); });
    Threadable::setPaused(bPaused);
    notifyFlags();
}

// Stops the players before the referee, then wakes a paused thread, which would otherwise notice
// the stop only after its 100 ms wait.
void Referee::setStopped(bool bStopped)
{
    forEachPlayer(players, [bStopped](InternalPlayer* player) { player->setStopped(bStopped); });
    Threadable::setStopped(bStopped);
    notifyFlags();
}

void Referee::notifyFlags()
{
    // The waiting thread holds flagMutex from testing the flags until it sleeps. Taking it here,
    // after the flags were set, keeps the wake-up from falling into that gap and getting lost.
    std::lock_guard<std::mutex> lock(flagMutex);
    flagChanged.notify_all();
}

// Returns true when the thread has ended or there was none. On false the referee is abandoned and
// must not be used for another game.
bool Referee::stopWithin(uint32_t dTimeoutMs)
{
    reapAbandonedReferees();
    // Cleared first, so that a take-back still waiting does not restart the game that is being
    // stopped.
    moveBackPending.store(false);
    setStopped(true);
    ot::RefPtr<ot::Thread> thread = getThread();
    if (thread && !thread->join(static_cast<long>(dTimeoutMs))) {
        abandonThread("Referee::stopWithin()", dTimeoutMs);
        return false;
    }
    Threadable::stop();
    return true;
}

void Referee::abandonThread(const char* sMethod, uint32_t dWaitedMs)
{
    logger().fatal(format("%s, the game's thread did not stop within %d ms; its engine is abandoned", sMethod,
                          static_cast<int>(dWaitedMs)));
    // stopWithin and finishMoveBack can both get here for one referee; the flag keeps it from
    // entering the list twice.
    if (!threadAbandoned) {
        threadAbandoned = true;
        abandonedReferees().push_back(ot::RefPtr<Referee>(this));
    }
    // Whatever it still computes must not reach the next game's view.
    setGraphicBoard(ot::RefPtr<CommandProxyManaged>());
}

// The status is always written, but the screen command is queued only when it changes.
void Referee::setGameStatus(int status)
{
    ot::RefPtr<Game> g = getGame();
    if (!g)
        return;
    int before = g->getStatus();
    g->setStatus(status);
    if (before != status)
        addCommand(new RefereeScreenCommand(GAME_STATUS_CHANGED));
}

// ---- checks ------------------------------------------------------------------------

bool Referee::isRatingTooLow(bool bShowMessage)
{
    ot::RefPtr<Game> g = getGame();
    if (!g)
        return false;
    // Filled in by checkTooLowRating with the side concerned, and used to mark that player on the
    // screen.
    char side = 'N';
    std::string text;
    bool tooLow = g->checkTooLowRating(&side, text);
    if (tooLow && bShowMessage) {
        game::postMessage(text);
        RefereeScreenCommand* c = new RefereeScreenCommand(LOW_RATING, side);
        c->setLowRating(true);
        addCommand(c);
    }
    return tooLow;
}

// True when a game still in progress has a network engine whose sender has stopped. Both sides are
// looked at even after the first hit, so each one concerned gets its mark on the screen.
bool Referee::checkStoppedInternetPlayer(bool bShowMessage)
{
    ot::RefPtr<Game> g = getGame();
    if (!g || g->isFinished())
        return false;
    bool result = false;
    for (char side : {'X', 'O'}) {
        engines::AbstractEngine* engine = g->getEngine(side);
        if (!engine || !engine->isRemote())
            continue;
        auto* remote = dynamic_cast<engines::RemoteEngine*>(engine);
        if (!remote || !remote->isSenderStopped())
            continue;
        result = true;
        logger().debug(format(
            "checkStoppedInternetPlayer(), remote engine %c's sender is stopped, but the game is running", side));
        if (bShowMessage) {
            RefereeScreenCommand* c = new RefereeScreenCommand(SENDER_STOPPED, side);
            c->setSenderStopped(true);
            addCommand(c);
        }
    }
    return result;
}

// Detects a network client that would connect to this program's own server. With the own server on
// port 5000, a client set to "LocalHost" and 5000 matches, while the same name with port 5001 does
// not.
bool Referee::isLoopback(bool bShowMessage)
{
    ot::RefPtr<Game> g = getGame();
    if (!g)
        return false;
    for (char side : {'X', 'O'}) {
        ot::RefPtr<GameEngineInfo> info = g->getGameEngineInfo(side);
        if (!info || info->getSort() != INTERNET || info->isServer())
            continue;
        OwnServerPort finder = ownServerPort.load();
        // Without a finder, or with a negative answer from it, there is no own server to compare
        // with and no side can match.
        const int port = finder ? finder() : -1;
        if (port < 0 || port != info->getPort())
            continue;
        std::string address = info->getAddress();
        std::string upper;
        for (char c : address)
            upper.push_back(static_cast<char>(std::toupper(static_cast<unsigned char>(c))));
        if (upper != "LOCALHOST" && address != "127.0.0.1")
            continue;
        if (bShowMessage)
            game::postMessage(message("game.loopback"), 1);
        return true;
    }
    return false;
}

void Referee::showSendersStopped()
{
    for (char side : {'X', 'O'}) {
        RefereeScreenCommand* c = new RefereeScreenCommand(SENDER_STOPPED, side);
        c->setSenderStopped(true);
        addCommand(c);
    }
}

bool Referee::updateRatings(bool bShowMessage)
{
    ot::RefPtr<Game> g = getGame();
    if (!g)
        return false;
    std::string text;
    bool changed = g->updateRatings(text);
    if (bShowMessage && !text.empty())
        game::postMessage(text);
    return changed;
}

// The engine list is sorted again only when a rating really changed.
void Referee::updateRatingsAndSort()
{
    if (updateRatings(true))
        addCommand(new RefereeScreenCommand(SORT_ENGINES));
}

// ---- the thread ----------------------------------------------------------------------

void Referee::setPlayerToMove()
{
    ot::AutoLock lock(this);
    InternalPlayer* current = getCurrentPlayer();
    if (!current || !game)
        return;
    // Brings the game's playing square in line with the player whose turn it is. Any other letter
    // leaves the square as it was, and the command then shows the old one.
    char s = current->getSquare();
    if (s == 'O' || s == 'X')
        game->setPlayingSquare(s);
    addScreenCommand(PLAYER_TO_MOVE, game->getPlayingSquare());
}

void Referee::turnChecks()
{
    // The playing square is set before the checks, so the screen shows the right side even if a
    // check ends the game. Each exception thrown here makes run cancel the game.
    setPlayerToMove();
    if (isRatingTooLow(true))
        throw engines::EngineException("Referee::run(void)", "Too low rating of the opponent");
    if (checkStoppedInternetPlayer(true))
        throw engines::EngineException("Referee::run(void)", "Running game, but stopped internet player's sender");
    if (isLoopback(true))
        throw engines::EngineException("Referee::run(void)", "Internet client loopback to the local server");
}

void Referee::run()
{
    // Shared by the handlers for errors; a stop does not come here, since it is no failure and
    // gets its own status.
    auto cancel = [this](const std::string& reason) {
        logger().error(reason);
        showSendersStopped();
        setGameStatus(GAME_STATUS_CANCELLED);
    };
    try {
        // The stop flags were cleared by start() before this thread existed;
        // clearing them again here would lose a stop that came meanwhile.
        if (bShowGame)
            redrawAllMoves();
        setGameStatus(GAME_STATUS_NOT_STARTED);
        InternalPlayer* current = getCurrentPlayer();
        InternalPlayer* other = getOtherPlayer();
        // Both engines are initialised before either player is, so a failure in the second engine
        // shows before any beforeGame call has been made.
        initEngine(current);
        initEngine(other);
        current->init();
        other->init();
        current->beforeGame();
        if (!isStopped()) {
            other->beforeGame();
        }
        if (!isStopped()) {
            setGameStatus(GAME_STATUS_RUNNING);
            // A game taken over with moves may already be decided. The loop is then skipped and
            // endOfGame reports the result.
            game->checkGameStatus();
            if (!game->isFinished()) {
                turnChecks();
                // A network opponent that moves first has no local move to
                // report before its own.
                if (auto* remote = dynamic_cast<engines::RemoteEngine*>(game->getPlayingEngine()))
                    remote->setFirstMove(true);
                if (bShowGame)
                    game::postMessage(message("game.started"));
                for (;;) {
                    bool goOn;
                    try {
                        // One turn. An end announced by the network opponent takes the place of
                        // the move; both calls return whether the game goes on.
                        goOn = hasPeerEnded() ? endAsPeer() : getCurrentPlayer()->play();
                    } catch (engines::CPauseException& e) {
                        logger().info(format("CPauseException in Referee::run(), reason: %s", e.toString().c_str()));
                        // The interrupted player has not moved, so after the pause the loop goes
                        // round again and asks the same player.
                        waitWhilePaused(getCurrentPlayer()->getSquare());
                        // A stop that ended the wait ends the game, whatever
                        // the engine would answer next.
                        if (isStopped())
                            throw engines::CStopException("Referee::run(void)", "Stopped while paused");
                        continue;
                    } catch (engines::CStopException&) {
                        // Passed on ahead of the next handler, so that a stop is not reported as
                        // an engine failure.
                        throw;
                    } catch (engines::EngineException& e) {
                        // An engine that can no longer play is named with what
                        // happened to it.
                        if (!e.getFailure().empty())
                            postEngineFailure(getCurrentPlayer()->getSquare(), e.getFailure());
                        throw;
                    }
                    if (!goOn)
                        break;
                    // A stop that came between two turns ends the game as one
                    // that came during a move does.
                    if (isStopped()) {
                        if (!game->isFinished())
                            setGameStatus(GAME_STATUS_STOPPED);
                        break;
                    }
                    // The move is done, so these checks and the pause below already concern the
                    // next player.
                    turnChecks();
                    waitWhilePaused(getCurrentPlayer()->getSquare());
                }
            }
        }
    } catch (engines::CStopException& e) {
        logger().info(format("CStopException in Referee::run(), reason: %s", e.toString().c_str()));
        setGameStatus(GAME_STATUS_STOPPED);
    } catch (engines::EngineException& e) {
        cancel(format("EngineException in Referee::run(), reason: %s", e.toString().c_str()));
    } catch (utils::CException& e) {
        cancel(format("CException in Referee::run(), reason: %s", e.toString().c_str()));
    } catch (const char* s) {
        cancel(format("StringException in Referee::run(), string: %s", s ? s : ""));
    } catch (...) {
        cancel("Caught unknown exception in Referee::run()");
    }
    // Reached after each of the handlers above, so clocks, results and ratings are settled however
    // the game ended.
    endOfGame();
    logger().debug("Referee::run() quits");
    // runEnded is set before replaced is read, while onReplaced sets replaced before it reads
    // runEnded. Whatever the timing, at least one side sees the other's flag and releases the
    // engines. Swapping the two lines could leave them unreleased.
    runEnded.store(true);
    if (replaced.load())
        releaseGameEngines();
}

// Tells the user which player could not start, then rethrows so that run cancels the game. A stop
// passes without a message.
void Referee::initEngine(InternalPlayer* player)
{
    try {
        player->initEngine();
    } catch (engines::CStopException&) {
        throw;
    } catch (engines::EngineException& e) {
        ot::RefPtr<Game> g = getGame();
        ot::RefPtr<GameEngineInfo> info = g ? g->getGameEngineInfo(player->getSquare()) : ot::RefPtr<GameEngineInfo>();
        postStartFailure(info ? info->getName() : String(1, player->getSquare()), e);
        throw;
    }
}

// The player is named by the engine's name, or by its letter when there is no info. The text is
// returned so that postAbandonedEngine can keep it and moveBack can show it again.
String Referee::postEngineFailure(char cSquare, const String& sFailure)
{
    ot::RefPtr<Game> g = getGame();
    ot::RefPtr<GameEngineInfo> info = g ? g->getGameEngineInfo(cSquare) : ot::RefPtr<GameEngineInfo>();
    const String text = format(message("game.enginefailed").c_str(),
                               info ? info->getName().c_str() : String(1, cSquare).c_str(), sFailure.c_str());
    game::postMessage(text, 1);
    return text;
}

void Referee::postStartFailure(const String& sPlayer, const engines::EngineException& e)
{
    // The failure text is preferred; the reason serves when the exception carries none.
    const String sReason = e.getFailure().empty() ? e.getReason() : e.getFailure();
    game::postMessage(message("game.startfailed") + " " +
                          format(message("game.startfailed.reason").c_str(), sPlayer.c_str(), sReason.c_str()),
                      1);
}

void Referee::releaseGameEngines()
{
    // run and onReplaced may both decide to release; exchange lets the first through and turns the
    // second away.
    if (enginesReleased.exchange(true))
        return;
    if (ot::RefPtr<Game> g = getGame())
        g->releaseEngines();
}

// Called by setInstance once another referee has taken this one's place. If the thread still runs,
// its engines are in use, so run releases them at its end.
void Referee::onReplaced()
{
    replaced.store(true);
    moveBackPending.store(false);
    ot::RefPtr<ot::Thread> thread = getThread();
    if (runEnded.load() || !thread || !thread->isAlive())
        releaseGameEngines();
}

// Settles a game on the game's own thread after the loop. Nothing thrown here gets out, so run
// still reaches the lines that mark its end and release the engines.
void Referee::endOfGame()
{
    try {
        queueGameResult();
        if (game->isFinished()) {
            logger().debug("Game finished in Referee::run()");
            try {
                InternalPlayer* current = getCurrentPlayer();
                InternalPlayer* other = getOtherPlayer();
                // The player to move closes the game. Its opponent is called as well only when
                // time ran out and that opponent is a network engine.
                current->afterGame(false);
                if (game->getStatus() == GAME_STATUS_FINISHED_ON_TIME && other->getEngine() &&
                    other->getEngine()->isRemote())
                    other->afterGame(true);
            } catch (engines::CStopException& e) {
                logger().info(format("CStopException in Referee::run() - final, reason: %s", e.toString().c_str()));
                // The game then counts as stopped, for which printResultMessages has no text; the
                // ratings and the storing still follow.
                setGameStatus(GAME_STATUS_STOPPED);
            }
        } else {
            // An unfinished game may have ended in the middle of a move, so both clocks are
            // stopped, whoever was to move.
            game->stopMoveClock('X');
            game->stopMoveClock('O');
            // The network opponents' copies end the game too.
            forEachPlayer(players, [](InternalPlayer* player) { player->tellEnd(engines::PEER_STOPPED); });
        }
        logger().debug(format("Referee::endOfGame(), spent time X: %d ms, O: %d ms", game->getSpentTime('X'),
                              game->getSpentTime('O')));
        printResultMessages();
        updateRatingsAndSort();
        game::GameConfig::storeAllEnginesInBackground();
    } catch (...) {
        logger().error("Caught unknown exception in Referee::run() - final");
    }
}

// Blocks the game's thread while the pause lasts, and returns at once when there is none or a stop
// is set. It ends in one of three ways: a stop, a continue, or the network opponent's end.
void Referee::waitWhilePaused(char cSquare)
{
    if (!isPaused() || isStopped())
        return;
    RefereeScreenCommand* on = new RefereeScreenCommand(PAUSE, cSquare);
    on->setPaused(isPaused());
    addCommand(on);
    // The clock is stopped for the waiting time, so a pause does not use up the player's time.
    game->pauseMoveClock(cSquare);
    setGameStatus(GAME_STATUS_PAUSED);
    // Woken by a stop or a continue; a network opponent's end is looked for
    // at least every 100 ms.
    while (!hasPeerEnded()) {
        // Locked anew on each round, so flagMutex is free while hasPeerEnded runs and setPaused or
        // setStopped need not wait for it.
        std::unique_lock<std::mutex> lock(flagMutex);
        if (flagChanged.wait_for(lock, std::chrono::milliseconds(100), [this] { return !isPaused() || isStopped(); }))
            break;
    }
    // The pause stays on the screen and in the status here; the stop leads to the final status
    // elsewhere.
    if (isStopped())
        return;
    // A network opponent's end takes the pause off the screen too.
    if (!isPaused() || peerEnd != 0) {
        RefereeScreenCommand* off = new RefereeScreenCommand(PAUSE, cSquare);
        off->setPaused(false);
        addCommand(off);
    }
    // After a network opponent's end the clock stays stopped, because the next turn goes to
    // endAsPeer and not to a move.
    if (!isPaused() && peerEnd == 0) {
        setGameStatus(GAME_STATUS_RUNNING);
        game->startMoveClock(cSquare);
    }
}

// Looks for an end announced by the player who is not to move. The first one found is kept with
// its duration, so later calls answer true without asking again, and endAsPeer can act on it
// afterwards.
bool Referee::hasPeerEnded()
{
    if (peerEnd != 0)
        return true;
    InternalPlayer* current = getCurrentPlayer();
    for (int i = 0; players && i < 2; ++i) {
        InternalPlayer* player = players[i];
        if (!player || player == current)
            continue;
        long duration = -1;
        const int end = player->takePeerEnd(&duration);
        if (end == 0)
            continue;
        logger().info(format("Referee::hasPeerEnded(), the copy of the network opponent %c ended the game: %d",
                             player->getSquare(), end));
        peerEnd = end;
        peerEndDuration = duration;
        peerEndPlayer = player;
        return true;
    }
    return false;
}

// Returns like play: false ends the loop in run. With no end noted the game simply goes on.
bool Referee::endAsPeer()
{
    if (peerEnd == 0 || !peerEndPlayer)
        return true;
    return peerEndPlayer->endByPeer(peerEnd, peerEndDuration);
}

// ---- results ---------------------------------------------------------------------------

void Referee::queueGameResult()
{
    ot::RefPtr<Game> g = getGame();
    if (!g)
        return;
    char p = g->getPlayingSquare();
    char o = getOpponentSquare(p);
    int forP = 0, forO = 0;
    if (g->isFinished()) {
        char winner = g->getWinnerSquare();
        if (winner == p) {
            forP = 1;
            forO = 2;
        } else if (winner == o) {
            forP = 2;
            forO = 1;
        } else {
            forP = 2;
            forO = 2;
        }
    }
    bool timeLimit = g->getGameInfo() && g->getGameInfo()->hasTimeLimit();
    RefereeScreenCommand* a = new RefereeScreenCommand(GAME_RESULT, p, forP);
    a->setTimeLimitGame(timeLimit);
    addCommand(a);
    RefereeScreenCommand* b = new RefereeScreenCommand(GAME_RESULT, o, forO);
    b->setTimeLimitGame(timeLimit);
    addCommand(b);
}

void Referee::printResultMessages()
{
    ot::RefPtr<Game> g = getGame();
    if (!g)
        return;
    char winner = g->getWinnerSquare();
    // Statuses without a case, such as stopped, post no message.
    switch (g->getStatus()) {
    case GAME_STATUS_FINISHED:
        if (winner == -1)
            logger().error("Error in Referee::printResultMessages(), winner square is not defined for game.result.win");
        else
            game::postMessage(format(message("game.result.win").c_str(), winner));
        break;
    case GAME_STATUS_DRAW: game::postMessage(message("game.result.draw")); break;
    case GAME_STATUS_FINISHED_ON_TIME:
        if (g->getGameInfo() && g->getGameInfo()->hasTimeLimit()) {
            if (winner == -1)
                logger().error(
                    "Error in Referee::printResultMessages(), winner square is not defined for game.result.win.time");
            else
                game::postMessage(format(message("game.result.win.time").c_str(), winner));
        }
        break;
    case GAME_STATUS_CANCELLED: game::postMessage(message("game.result.cancelled")); break;
    default: break;
    }
}

// ---- taking back -------------------------------------------------------------------------

void Referee::moveBack()
{
    if (threadAbandoned) {
        // Its view is gone; the reason is told again.
        if (!sAbandonedFailure.empty())
            game::postMessage(sAbandonedFailure, 1);
        return;
    }
    // A second request while one is pending is ignored; otherwise it would restart the time
    // allowed for the stop.
    if (moveBackPending.load())
        return;
    reapAbandonedReferees();
    // Only a thread that had ended before the click (a finished game) is
    // taken back at once; a running one on a later frame.
    ot::RefPtr<ot::Thread> thread = getThread();
    const bool running = thread && thread->isAlive();
    // The time is noted before the flag is set, as finishMoveBack measures from it as soon as it
    // sees the flag.
    moveBackAsked = timeGetTime();
    moveBackPending.store(true);
    setStopped(true);
    if (!running)
        finishMoveBack();
}

// Tried again on each executeCommands call until the thread has ended or MOVE_BACK_STOP_MS has
// passed. It then takes the moves back and restarts the game, or abandons the thread.
void Referee::finishMoveBack()
{
    if (!moveBackPending.load())
        return;
    ot::RefPtr<ot::Thread> thread = getThread();
    // A wait of 0 only asks whether the thread has ended, so the caller is not held up.
    if (thread && !thread->join(0)) {
        if (timeGetTime() - moveBackAsked < MOVE_BACK_STOP_MS)
            return;
        moveBackPending.store(false);
        abandonThread("Referee::moveBack()", MOVE_BACK_STOP_MS);
        InternalPlayer* current = getCurrentPlayer();
        postAbandonedEngine(current ? current->getSquare() : 'X');
        return;
    }
    // Cleared before start, which can throw; otherwise a refused restart would be tried again on
    // the next call.
    moveBackPending.store(false);
    Threadable::stop();
    // An engine given up on the stop cannot play on: the game stays as it is.
    InternalPlayer* current = getCurrentPlayer();
    InternalPlayer* other = getOtherPlayer();
    for (InternalPlayer* player : {current, other})
        if (player && player->getAbandonedCall()) {
            postAbandonedEngine(player->getSquare());
            return;
        }
    // Safe to change the moves now, because the game's thread has ended and the new one starts
    // only afterwards.
    takeBackMoves();
    start(false);
}

void Referee::postAbandonedEngine(char cSquare)
{
    // Stays null when the player has no abandoned call, for instance when the whole thread did not
    // stop; the text then says "move".
    const char* call = nullptr;
    forEachPlayer(players, [&call, cSquare](InternalPlayer* player) {
        if (player->getSquare() == cSquare)
            call = player->getAbandonedCall();
    });
    sAbandonedFailure = postEngineFailure(cSquare, format("stopped answering in %s", call ? call : "move"));
}

// Drops the last two moves, so the same side is to move again: 7 moves become 5. With a single
// move only that one goes, and an empty game stays empty.
void Referee::takeBackMoves()
{
    ot::AutoLock lock(this);
    if (!game)
        return;
    // This vector belongs to the caller. It is deleted after the handler, so it is freed on both
    // paths.
    std::vector<ot::RefPtr<Move>>* copy = game->copyMoves();
    try {
        if (copy) {
            size_t drop = std::min<size_t>(2, copy->size());
            copy->resize(copy->size() - drop);
            syncBoardToGame(*copy);
        }
        queueGameResult();
        addCommand(new RefereeScreenCommand(TIMER));
    } catch (...) {
        logger().error("Caught unknown exception in Referee::moveBack()");
    }
    delete copy;
    // Queued before the next move of each engine, on its own thread.
    for (char side : {'X', 'O'})
        if (ot::RefPtr<EngineCall> call = game->getEngineCall(side))
            call->queue([](engines::AbstractEngine* e) { e->moveBack(); });
}

// ---- board drawing -------------------------------------------------------------------------

void Referee::setDrawMode(int dMode)
{
    // Other values are ignored, which keeps drawMode a valid row of the texture table.
    if (dMode >= 0 && dMode <= 2)
        drawMode = dMode;
}

// Translates a kind of square into the number the view draws in the current draw mode. A kind
// outside 0 to 63 gives 0.
int Referee::getTextureIndex(int kind) const
{
    if (kind < 0 || kind >= 64)
        return 0;
    return textureTable().rows[drawMode][kind];
}

void Referee::addBoardCommand(int type, int index, int squareType)
{
    // Without a view no command is made, so graphicBoard is not used while null. This is what
    // silences an abandoned referee.
    if (ot::RefPtr<Command> c = makeBoardCommand(graphicBoard, type, index, squareType))
        graphicBoard->addCommand(c);
}

void Referee::queueSquareType(int index, int squareType)
{
    ot::AutoLock lock(this);
    addBoardCommand(0, index, squareType);
}

// Same arguments as queueSquareType, but a command of kind 6 instead of 0.
void Referee::setSquareType(int index, int squareType)
{
    ot::AutoLock lock(this);
    addBoardCommand(6, index, squareType);
}

// The number travels in the last argument; -1 fills the square type, which has no meaning here.
static void queueNumber(ot::RefPtr<CommandProxyManaged>& view, int index, int number)
{
    if (ot::RefPtr<Command> c = Referee::makeBoardCommand(view, graphics::GB_SET_SQUARE_NUMBER, index, -1, number))
        view->addCommand(c);
}

static void queueShowNumber(ot::RefPtr<CommandProxyManaged>& view, int index, bool show)
{
    if (ot::RefPtr<Command> c =
            Referee::makeBoardCommand(view, graphics::GB_SET_SQUARE_NUMBER_VISIBLE, index, -1, show ? 1 : 0))
        view->addCommand(c);
}

// Draws a stone that is not the latest. moveNumber counts from 1, so callers add 1 to the index of
// the move.
void Referee::drawMove(ot::RefPtr<Move> move, int moveNumber)
{
    ot::AutoLock lock(this);
    if (!move || !graphicBoard || !game)
        return;
    int index = game->getMoveIndex(move);
    queueNumber(graphicBoard, index, moveNumber);
    queueShowNumber(graphicBoard, index, game::GameConfig::isShowMoveNumbers());
    char side = move->getSquare();
    if (side == 'X') {
        // Two types are queued for the square, the placing one first and the resting stone after
        // it, so the resting one is what remains.
        queueSquareType(index, getTextureIndex(STONE_PLACING_X));
        queueSquareType(index, getTextureIndex(STONE_X));
    } else if (side == 'O') {
        queueSquareType(index, getTextureIndex(STONE_PLACING_O));
        queueSquareType(index, getTextureIndex(STONE_O));
    }
}

// Draws the newest stone with its own texture and tells the view where it is. On an empty board a
// command of kind 8 goes out instead.
void Referee::drawLastMove()
{
    ot::AutoLock lock(this);
    if (!game)
        return;
    ot::RefPtr<Move> last = game->getLastMove();
    if (last) {
        if (!graphicBoard)
            return;
        int index = game->getMoveIndex(last);
        queueNumber(graphicBoard, index, game->getMovesCount());
        queueShowNumber(graphicBoard, index, game::GameConfig::isShowMoveNumbers());
        char side = last->getSquare();
        if (side == 'X') {
            queueSquareType(index, getTextureIndex(STONE_PLACING_X));
            queueSquareType(index, getTextureIndex(STONE_LAST_X));
        } else if (side == 'O') {
            queueSquareType(index, getTextureIndex(STONE_PLACING_O));
            queueSquareType(index, getTextureIndex(STONE_LAST_O));
        }
        if (ot::RefPtr<Command> c = makeBoardCommand(graphicBoard, graphics::GB_SET_LAST_MOVE, -1, -1, index))
            graphicBoard->addCommand(c);
    } else if (game->getMovesCount() <= 0) {
        addBoardCommand(8);
    }
}

// Draws the stone like drawMove but leaves the move number alone. It needs no test for the view,
// since addBoardCommand makes nothing without one.
void Referee::drawMoveStone(ot::RefPtr<Move> move)
{
    ot::AutoLock lock(this);
    if (!move || !game)
        return;
    int index = game->getMoveIndex(move);
    if (move->getSquare() == 'X') {
        queueSquareType(index, getTextureIndex(STONE_PLACING_X));
        queueSquareType(index, getTextureIndex(STONE_X));
    } else if (move->getSquare() == 'O') {
        queueSquareType(index, getTextureIndex(STONE_PLACING_O));
        queueSquareType(index, getTextureIndex(STONE_O));
    }
}

void Referee::redrawAllMoves()
{
    ot::AutoLock lock(this);
    if (!game)
        return;
    int n = game->getMovesCount();
    // Stops one short of the end: the last move gets its special look from drawLastMove, and a
    // winning row is painted over both afterwards.
    for (int i = 0; i < n - 1; ++i)
        drawMove(game->getMove(i), i + 1);
    drawLastMove();
    redrawFinishedGame();
}

// Repaints the winning stones of the playing square, if there are any. It must follow the drawing
// of the stones, which would cover it.
void Referee::redrawFinishedGame()
{
    ot::AutoLock lock(this);
    if (!game)
        return;
    char p = game->getPlayingSquare();
    std::vector<int> squares;
    int count = game->getBoard()->findFives(p, squares);
    if (count <= 0)
        return;
    // dRand lies between 0 and 19 and picks one pair of kinds, even for X and odd for O. With 5, X
    // gets kind 12 and O kind 13; the highest pair is 40 and 41.
    int dRand = getRandomInt(0, 1000) % 20;
    int dWinTypeX = 2 + 2 * dRand;
    int dWinTypeO = 3 + 2 * dRand;
    logger().debug(
        format("Referee::redrawFinishedGame(), dRand: %d, dWinTypeX: %d, dWinTypeO: %d", dRand, dWinTypeX, dWinTypeO));
    for (int index : squares)
        setSquareType(index, getTextureIndex(p == 'X' ? dWinTypeX : dWinTypeO));
}

// Gives the stones of a winning row their normal look again when the move that completed it is
// taken back. It must run while that move is still on the board, or findFives would no longer find
// the row.
void Referee::undrawFinishedGame(ot::RefPtr<Move> move)
{
    ot::AutoLock lock(this);
    if (!move || !game)
        return;
    char p = game->getPlayingSquare();
    std::vector<int> squares;
    int count = game->getBoard()->findFives(p, squares);
    if (count <= 0)
        return;
    int moveIndex = game->getBoard()->getIndex(move->getRow(), move->getColumn());
    if (std::find(squares.begin(), squares.end(), moveIndex) == squares.end())
        return;
    // The move's own square is left out, because syncBoardToGame has already emptied it.
    for (int index : squares)
        if (index != moveIndex)
            setSquareType(index, getTextureIndex(p == 'X' ? STONE_X : STONE_O));
}

// Makes the game and the view match the given list by removing or adding moves at the end. Only
// the lengths are compared, so the shorter list must be the beginning of the longer one. Equal
// lengths just redraw the last move and a winning row.
void Referee::syncBoardToGame(const std::vector<ot::RefPtr<Move>>& moves)
{
    ot::AutoLock lock(this);
    if (!game)
        return;
    int t = static_cast<int>(moves.size());
    int c = std::max(0, game->getMovesCount());
    if (t < c) {
        // The advice and the edge numbers' marks belong to the position before;
        // the last move's marks come back with drawLastMove below.
        addBoardCommand(8);
        // Goes backwards, since removeLastMove can only take the end: from 5 moves to 3 it removes
        // index 4, then 3.
        for (int i = c - 1; i >= t; --i) {
            ot::RefPtr<Move> m = game->getMove(i);
            int s = game->getMoveIndex(m);
            if (m->getSquare() == 'X')
                setSquareType(s, getTextureIndex(STONE_TAKEBACK_X));
            else if (m->getSquare() == 'O')
                setSquareType(s, getTextureIndex(STONE_TAKEBACK_O));
            // Queued after the take-back texture, so the square ends up with type 0.
            queueSquareType(s, 0);
            if (graphicBoard)
                queueShowNumber(graphicBoard, s, false);
            undrawFinishedGame(game->getLastMove());
            game->removeLastMove();
        }
    } else if (c < t) {
        ot::RefPtr<Move> last = game->getLastMove();
        if (last) {
            int s = game->getMoveIndex(last);
            // The stone that was last so far loses its special look before newer ones follow.
            setSquareType(s, getTextureIndex(last->getSquare() == 'X' ? STONE_X : STONE_O));
            if (graphicBoard)
                queueShowNumber(graphicBoard, s, game::GameConfig::isShowMoveNumbers());
        }
        for (int i = c; i < t; ++i) {
            // The final move is added but not drawn here, as drawLastMove below gives it its own
            // texture.
            if (i < t - 1)
                drawMove(moves[i], i + 1);
            game->addMove(moves[i]);
        }
    }
    drawLastMove();
    redrawFinishedGame();
}

} // namespace game
