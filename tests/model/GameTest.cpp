/*
 * Exercises a game's rules from outside: clocks, the ways it ends, taking moves back, copying,
 * rating refits, advice and use from two threads. Most tests get a game from the fixture's
 * newGame, push it into the wanted state through setStatus, forceStatus, setMovesDuration or
 * direct writes to the board, then call one deciding method and compare status, winner or message.
 * Tables of cases build a fresh game per row, so no row inherits clocks, moves or ratings from the
 * one before. Time passes only where a test advances the fake clock or hands in a duration. The
 * last part needs a separate probe program, because how the id generator is seeded shows only
 * between processes.
 */
#include <gtest/gtest.h>
#include <limits>

#include <cstdio>
#include <memory>
#include <set>
#include <string>
#include <thread>

#include "LogCapture.h"
#include "ModelFixture.h"
#include "engines/EngineException.h"
#include "engines/RemoteEngine.h"
#include "game/EngineCall.h"

using game::Game;
using ot::RefPtr;

namespace {

class GameTest : public ModelFixture {};

// Fills the board with a pattern that holds no five of either side.
void fillWithoutFives(Game& game, int leaveEmpty = -1)
{
    // The board is one flat array, row * 19 + column. Row 0 reads XXOOXXOO and so on, row 1 the
    // reverse, so a run is at most two long along a row or a diagonal and one long down a column.
    // The squares are written directly, so the move list, the clocks and the status know nothing
    // of them.
    char* squares = game.getBoard()->getData();
    for (int r = 0; r < 19; ++r)
        for (int c = 0; c < 19; ++c)
            squares[r * 19 + c] = ((c / 2) + r) % 2 == 0 ? 'X' : 'O';
    // The default of -1 leaves no square free; index 0 is a real square, hence the test for >= 0.
    if (leaveEmpty >= 0)
        squares[leaveEmpty] = 'N';
}

} // namespace

// The referee initialises the engines on their own threads, not the game.
TEST_F(GameTest, NewGameStartsUntimedWithXToMoveAndLeavesTheEnginesUninitialised)
{
    // Declared outside the block and atomic, because the engines count themselves out on other
    // threads after the game is gone; the counter has to outlive both.
    std::atomic<int> deleted{0};
    auto* x = new FakeEngine(&deleted);
    auto* o = new FakeEngine(&deleted);
    {
        RefPtr<Game> game(new Game(x, player("A", 43, 0), o, player("B", 43, 1)));
        EXPECT_EQ(game->getStatus(), game::GAME_STATUS_NOT_STARTED);
        EXPECT_EQ(game->getPlayingSquare(), 'X');
        EXPECT_EQ(game->getStartSquare(), 'X');
        EXPECT_EQ(game->getWinnerSquare(), -1);
        EXPECT_EQ(game->getMovesCount(), 0);
        EXPECT_EQ(game->getMoveClockState('X'), game::MOVE_CLOCK_STOPPED);
        EXPECT_EQ(game->getSpentTime('O'), 0);
        // -1 means that there is no limit, as opposed to 0, which would be a side with no time
        // left.
        EXPECT_EQ(game->getRemainingTime('X'), -1);
        EXPECT_EQ(x->inits, 0);
        EXPECT_EQ(o->inits, 0);
        // With no moves yet, index 0 is already out of range from either end and yields a null
        // pointer instead of an exception.
        EXPECT_FALSE(game->getMove(0));
        EXPECT_FALSE(game->getMoveFromEnd(0));
        RefPtr<Game> next(new Game(nullptr, player("C", 43, 0), nullptr, player("D", 43, 0)));
        // Ids a stranger cannot guess: 31 random bits, never -1.
        EXPECT_GE(game->getGameId(), 0);
        EXPECT_GE(next->getGameId(), 0);
        // Two draws of 31 bits agree about once in two billion runs, so equal ids here mean a
        // generator that repeats itself.
        EXPECT_NE(next->getGameId(), game->getGameId());
    }
    // Released on the engines' own threads once the game is gone.
    ASSERT_TRUE(game::EngineCall::waitForAll(20000, true));
    EXPECT_EQ(deleted, 2);
}

TEST_F(GameTest, FailedConstructionLeavesTheEnginesToTheCaller)
{
    std::atomic<int> deleted{0};
    // The game gets only the raw pointers. When its constructor throws, its destructor does not
    // run, so ownership must still lie here; an engine freed by the failed constructor would be
    // deleted a second time by the resets below.
    std::unique_ptr<FakeEngine> x(new FakeEngine(&deleted));
    std::unique_ptr<FakeEngine> o(new FakeEngine(&deleted));
    try {
        Game game(x.get(), player("A", 43, 0), o.get(), RefPtr<game::GameEngineInfo>());
        ADD_FAILURE() << "built without a player";
    } catch (const engines::EngineException& e) {
        EXPECT_EQ(e.getReason(), "INVALID PLAYER");
    }
    EXPECT_EQ(deleted, 0);
    EXPECT_EQ(x->inits, 0);
    x.reset();
    o.reset();
    EXPECT_EQ(deleted, 2);
}

TEST_F(GameTest, MissingEnginesAreNeverCalled)
{
    RefPtr<Game> game(new Game(nullptr, player("A", 43, 0), nullptr, player("B", 43, 1)));
    EXPECT_EQ(game->getEngine('X'), nullptr);
    game->addMove(9, 9, 'X', 10);
    // Recording a move does not start a game: the status stays as it was until setStatus changes
    // it.
    EXPECT_EQ(game->checkGameStatus(), game::GAME_STATUS_NOT_STARTED);
}

TEST_F(GameTest, MoveClockCountsOnlyRunningTime)
{
    RefPtr<Game> game = newGame();
    game->startMoveClock('X');
    win32::advanceFakeTime(300);
    EXPECT_EQ(game->getCurrentMoveDuration('X'), 300);
    // Remembered to show that a second start keeps the first beginning; taking a new one would
    // lose the 300 ms already run.
    const int start = game->getCurrentMoveStart('X');
    game->startMoveClock('X'); // already running: unchanged
    EXPECT_EQ(game->getCurrentMoveStart('X'), start);
    game->pauseMoveClock('X');
    win32::advanceFakeTime(200);
    EXPECT_EQ(game->getCurrentMoveDuration('X'), 300);
    game->startMoveClock('X');
    win32::advanceFakeTime(100);
    // 300 ms before the pause and 100 after it; the 200 ms in between do not count. Stopping again
    // 100 ms later gives 400 once more and adds nothing to the side's total.
    EXPECT_EQ(game->stopMoveClock('X'), 400);
    win32::advanceFakeTime(100);
    EXPECT_EQ(game->stopMoveClock('X'), 400);
    EXPECT_EQ(game->getSpentTime('X'), 400);
    EXPECT_EQ(game->getCurrentMoveStart('X'), -1);
    // A new move starts from zero; the other side's clock never ran.
    game->startMoveClock('X');
    EXPECT_EQ(game->getCurrentMoveDuration('X'), 0);
    EXPECT_EQ(game->getSpentTime('O'), 0);
    // Another character than X and O changes nothing.
    EXPECT_EQ(game->getMovesDuration('N'), -1);
    EXPECT_EQ(game->getCurrentMoveStart('N'), -1);
    EXPECT_EQ(game->getLastMoveDuration('N'), -1);
    EXPECT_EQ(game->getMoveClockState('N'), -1);
    EXPECT_EQ(game->getCurrentMoveDuration('N'), 0);
}

TEST_F(GameTest, TimeCheckDecidesWhoseClockRanOut)
{
    // Game type 2: 10 seconds a side; X is to move.
    struct Case {
        int spentX, spentO, sortX;
        int status;
        char winner;
    } cases[] = {
        {12000, 0, 0, game::GAME_STATUS_FINISHED_ON_TIME, 'O'},
        {0, 12000, 0, game::GAME_STATUS_FINISHED_ON_TIME, 'X'},
        {10000, 10000, 0, game::GAME_STATUS_DRAW, -1},
        {5000, 5000, 0, game::GAME_STATUS_RUNNING, -1},
        // The network opponent's clock is not judged while it is to move.
        {12000, 0, 2, game::GAME_STATUS_RUNNING, -1},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(testing::Message() << c.spentX << "/" << c.spentO << " sort " << c.sortX);
        // The arguments are the game type, the ratings of X and O, then the sorts of X and O. Sort
        // 2 is the network opponent, so only the last row exempts X's clock.
        RefPtr<Game> game = newGame(2, 800, 800, c.sortX, 1);
        game->setStatus(game::GAME_STATUS_RUNNING);
        game->setWinnerSquare('O'); // a stale winner must not survive a draw
        game->setMovesDuration('X', c.spentX);
        game->setMovesDuration('O', c.spentO);
        // Spent time is capped at the limit: 12000 ms set gives 10000 spent and 0 remaining, never
        // a negative rest.
        EXPECT_EQ(game->getSpentTime('X'), std::min(c.spentX, 10000));
        EXPECT_EQ(game->getRemainingTime('X'), 10000 - std::min(c.spentX, 10000));
        LogCapture log("game.Game");
        char winner = 0;
        EXPECT_EQ(game->checkGameStatusTime(&winner), c.status);
        // For a running game the winner is left unchecked, since it has a meaning only once the
        // game is decided.
        if (c.status != game::GAME_STATUS_RUNNING) {
            EXPECT_EQ(winner, c.winner);
        }
        if (c.status == game::GAME_STATUS_FINISHED_ON_TIME) {
            // The log names the winner and the winner's engine.
            const std::string line = std::string("WIN ") + c.winner + " on time, engine: engine" + c.winner;
            EXPECT_TRUE(log.contains(line)) << line;
        }
    }
}

TEST_F(GameTest, EveryWayAGameEnds)
{
    // Five of the side to play.
    RefPtr<Game> five = newGame();
    // addMove does not change the side to play. X is therefore still the side examined after five
    // moves of its own, and also in the second game, where the five belong to O and the game runs
    // on.
    five->setStatus(game::GAME_STATUS_RUNNING);
    for (int c = 0; c < 5; ++c)
        five->addMove(3, c, 'X', 100);
    EXPECT_EQ(five->checkGameStatus(), game::GAME_STATUS_FINISHED);
    EXPECT_EQ(five->getWinnerSquare(), 'X');
    // Five of the other side do not count for the side to play.
    RefPtr<Game> other = newGame();
    other->setStatus(game::GAME_STATUS_RUNNING);
    for (int c = 0; c < 5; ++c)
        other->addMove(3, c, 'O', 100);
    EXPECT_EQ(other->checkGameStatus(), game::GAME_STATUS_RUNNING);

    // A full board: a draw untimed, the faster side wins timed, equal times draw.
    struct Case {
        // In the timed rows neither side has used up its 10000 ms. With 100 against 900 X wins
        // because the board is full and X used less, yet the status is the same as for a clock
        // that ran out.
        LONG type;
        int spentX, spentO;
        int status;
        char winner;
    } cases[] = {
        {0, 100, 900, game::GAME_STATUS_DRAW, -1},
        {2, 100, 900, game::GAME_STATUS_FINISHED_ON_TIME, 'X'},
        {2, 900, 100, game::GAME_STATUS_FINISHED_ON_TIME, 'O'},
        {2, 500, 500, game::GAME_STATUS_DRAW, -1},
        {99, 100, 900, game::GAME_STATUS_DRAW, -1}, // unknown type: untimed
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(testing::Message() << "type " << c.type << " " << c.spentX << "/" << c.spentO);
        RefPtr<Game> game = newGame(c.type);
        game->setStatus(game::GAME_STATUS_RUNNING);
        fillWithoutFives(*game);
        game->setMovesDuration('X', c.spentX);
        game->setMovesDuration('O', c.spentO);
        EXPECT_EQ(game->checkGameStatus(), c.status);
        EXPECT_EQ(game->getWinnerSquare(), c.winner);
        EXPECT_TRUE(game->isFinished());
        EXPECT_EQ(game->getRemainingTime('X'), c.type == 2 ? 10000 - c.spentX : -1);
    }
}

TEST_F(GameTest, MoveAfterTimeRanOutIsRecordedButTheGameIsLostOnTime)
{
    RefPtr<Game> game = newGame(2);
    game->setStatus(game::GAME_STATUS_RUNNING);
    for (int c = 0; c < 4; ++c)
        game->addMove(5, c, 'X', 10);
    // Replaces the 40 ms of the four moves with the whole limit, so X's time is gone before the
    // fifth move arrives.
    game->setMovesDuration('X', 10000);
    game->addMove(5, 4, 'X', 500); // would be five, but X's time was over
    EXPECT_EQ(game->getMovesCount(), 5);
    EXPECT_EQ(game->getStatus(), game::GAME_STATUS_FINISHED_ON_TIME);
    EXPECT_EQ(game->getWinnerSquare(), 'O');
    // Asking again must not find the five on the board and turn the loss into a win for X.
    EXPECT_EQ(game->checkGameStatus(), game::GAME_STATUS_FINISHED_ON_TIME);
}

TEST_F(GameTest, TakingBackTheWinningMoveReopensTheGame)
{
    RefPtr<Game> game = newGame();
    game->setStatus(game::GAME_STATUS_RUNNING);
    // Each move lasts a different time, 100 to 104 ms, so the sums below show which one was taken
    // off: 510 in all, 406 without the last.
    for (int c = 0; c < 5; ++c)
        game->addMove(0, c, 'X', 100 + c);
    ASSERT_EQ(game->checkGameStatus(), game::GAME_STATUS_FINISHED);
    // setStatus is ignored once a game has ended. Only taking back the move reopens it here, which
    // also clears the winner.
    game->setStatus(game::GAME_STATUS_RUNNING);
    EXPECT_EQ(game->getStatus(), game::GAME_STATUS_FINISHED); // setStatus cannot reopen
    game->removeLastMove();
    EXPECT_EQ(game->getStatus(), game::GAME_STATUS_RUNNING);
    EXPECT_EQ(game->getWinnerSquare(), -1);
    EXPECT_EQ(game->getBoard()->getData()[4], 'N');
    EXPECT_EQ(game->getMovesDuration('X'), 100 + 101 + 102 + 103);
    EXPECT_EQ(game->getLastMoveDuration('X'), 103);
    EXPECT_EQ(game->getLastMoveIndex(), 3);
    while (game->getMovesCount() > 0)
        game->removeLastMove();
    EXPECT_EQ(game->getLastMoveDuration('X'), 0);
    game->removeLastMove(); // nothing left: no change
    EXPECT_EQ(game->getMovesCount(), 0);
}

TEST_F(GameTest, CopyHasTheMovesButNoEngines)
{
    RefPtr<Game> game = newGame(3);
    game->addMove(1, 2, 'X', 300);
    game->addMove(2, 3, 'O', 400);
    RefPtr<Game> copy(new Game(game));
    EXPECT_EQ(copy->getEngineX(), nullptr);
    EXPECT_EQ(copy->getEngineO(), nullptr);
    EXPECT_EQ(copy->getMovesCount(), 2);
    // Moves and board are separate objects with equal content, so playing on in the copy leaves
    // the original alone.
    EXPECT_NE(copy->getMove(1), game->getMove(1));
    EXPECT_EQ(copy->getMove(1)->lDuration, 400);
    EXPECT_EQ(std::string(copy->getBoard()->getData()), game->getBoard()->getData());
    EXPECT_NE(copy->getBoard(), game->getBoard());
    EXPECT_EQ(copy->getSpentTime('O'), 400);
    EXPECT_EQ(copy->getGameInfo()->getType(), 3);
    EXPECT_NE(copy->getGameId(), game->getGameId());
    // The player infos are shared, not copied: a rating changed through one game shows in the
    // other as well.
    EXPECT_EQ(copy->getGameEngineInfoX(), game->getGameEngineInfoX());
}

TEST_F(GameTest, RatingUpdateRefitsDecidedGamesOnly)
{
    // What one side gains the other loses, so the sum stays: 800 + 1500 = 1132 + 1168. The step is
    // not the same for both sides, as between equals a win moves X by 8 but O by 15. The number in
    // brackets in the message is the change.
    struct Case {
        INT ratingX, ratingO;
        char winner;
        int status;
        bool changed;
        INT newX, newO;
        const char* message;
    } cases[] = {
        {800, 800, 'X', game::GAME_STATUS_FINISHED, true, 808, 792, "NEW RATINGS X 808 (8) O 792 (-8)"},
        {800, 800, 'O', game::GAME_STATUS_FINISHED_ON_TIME, true, 785, 815, "NEW RATINGS X 785 (-15) O 815 (15)"},
        {801, 800, 'X', game::GAME_STATUS_FINISHED, true, 809, 792, "NEW RATINGS X 809 (8) O 792 (-8)"},
        {800, 1500, 'X', game::GAME_STATUS_FINISHED, true, 1132, 1168, "NEW RATINGS X 1132 (332) O 1168 (-332)"},
        // The favourite's expected win teaches the fit nothing.
        {900, 800, 'X', game::GAME_STATUS_FINISHED, false, 900, 800, "SAME RATINGS X 900 (0) O 800 (0)"},
        {900, 800, -1, game::GAME_STATUS_DRAW, false, 900, 800, "SAME RATINGS X 900 (0) O 800 (0)"},
        {900, 800, -1, game::GAME_STATUS_RUNNING, false, 900, 800, "untouched"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(testing::Message() << c.ratingX << " vs " << c.ratingO << " winner " << c.winner);
        RefPtr<Game> game = newGame(0, c.ratingX, c.ratingO);
        game->forceStatus(c.status);
        game->setWinnerSquare(c.winner);
        // Preset so that the running game can show that no message is written at all, unlike the
        // draw, which reports the same ratings.
        String message = "untouched";
        EXPECT_EQ(game->updateRatings(message), c.changed);
        EXPECT_EQ(message, c.message);
        EXPECT_EQ(game->getGameEngineInfoX()->getRating(), c.newX);
        EXPECT_EQ(game->getGameEngineInfoO()->getRating(), c.newO);
    }
}

TEST_F(GameTest, TrainingLoadedAndPeerlessGamesChangeNoRatings)
{
    RefPtr<Game> training = newGame(1);
    training->forceStatus(game::GAME_STATUS_FINISHED);
    training->setWinnerSquare('X');
    String message;
    EXPECT_FALSE(training->updateRatings(message));
    EXPECT_EQ(message, "NO RATINGS IN TRAINING");

    RefPtr<Game> loaded = newGame();
    loaded->forceStatus(game::GAME_STATUS_FINISHED);
    loaded->setWinnerSquare('X');
    loaded->setLoaded(1);
    EXPECT_FALSE(loaded->updateRatings(message));
    EXPECT_EQ(message, "NO RATINGS FOR A LOADED GAME");

    RefPtr<Game> network = newGame(0, 800, 800, 0, 2);
    network->forceStatus(game::GAME_STATUS_FINISHED);
    network->setWinnerSquare('X');
    EXPECT_FALSE(network->updateRatings(message));
    EXPECT_EQ(message, "NO RATINGS WITHOUT THE PEER");
    // The refusal uses nothing up: the same game refits as soon as the peer's info counts as
    // received, with the same 808 as any 800 against 800 win of X.
    network->setGameEngineInfoReceived('O', 1);
    EXPECT_TRUE(network->updateRatings(message));
    EXPECT_EQ(network->getGameEngineInfoX()->getRating(), 808);
}

TEST_F(GameTest, PersonMayNotPlayAFarStrongerComputer)
{
    struct Case {
        INT sortX, sortO, ratingX, ratingO;
        bool refused;
        char side;
        const char* message;
    } cases[] = {
        {1, 0, 800, 599, true, 'O', "O RATED 599 MAY NOT PLAY 800"},
        {1, 0, 800, 600, false, 0, ""},
        {0, 1, 599, 800, true, 'X', "X RATED 599 MAY NOT PLAY 800"},
        {0, 0, 100, 2000, false, 0, ""},
        {1, 1, 100, 2000, false, 0, ""},
    };
    // Only a person (sort 0) against a computer (sort 1) is judged, and the gap may be 200 but not
    // more: 600 may play 800, 599 may not. The side returned is the person's; when nothing is
    // refused, side and message stay empty.
    for (const Case& c : cases) {
        SCOPED_TRACE(testing::Message() << c.sortX << "/" << c.sortO << " " << c.ratingX << "/" << c.ratingO);
        RefPtr<Game> game = newGame(0, c.ratingX, c.ratingO, c.sortX, c.sortO);
        char side = 0;
        String message;
        EXPECT_EQ(game->checkTooLowRating(&side, message), c.refused);
        EXPECT_EQ(side, c.side);
        EXPECT_EQ(message, c.message);
    }
}

TEST_F(GameTest, AdviceSuggestsEmptySquaresOnly)
{
    RefPtr<Game> full = newGame();
    fillWithoutFives(*full);
    std::vector<RefPtr<game::Move>> advice, threats;
    full->getAdviceMoves(3, advice, threats);
    EXPECT_TRUE(advice.empty() && threats.empty());

    RefPtr<Game> one = newGame();
    // Index 200 is row 10, column 10, the only square left. The suggestion may land in either
    // list, so the two sizes are added.
    fillWithoutFives(*one, 200);
    one->getAdviceMoves(3, advice, threats);
    ASSERT_EQ(advice.size() + threats.size(), 1u);
    RefPtr<game::Move> move = advice.empty() ? threats[0] : advice[0];
    EXPECT_EQ(move->dRow * 19 + move->dColumn, 200);
    EXPECT_EQ(move->cSquare, 'X');

    // O's open four must be blocked: a threat, ranked first.
    RefPtr<Game> block = newGame();
    for (int c = 6; c < 10; ++c)
        block->getBoard()->getData()[9 * 19 + c] = 'O';
    block->getBoard()->getData()[0] = 'X';
    // Emptied so that the first threat read below can only come from this call.
    advice.clear();
    threats.clear();
    block->getAdviceMoves(3, advice, threats);
    ASSERT_FALSE(threats.empty());
    const int first = threats[0]->dRow * 19 + threats[0]->dColumn;
    // O holds columns 6 to 9 of row 9, so columns 5 and 10 are the two ends, and blocking either
    // is accepted.
    EXPECT_TRUE(first == 9 * 19 + 5 || first == 9 * 19 + 10) << first;
}

// The referee thread plays while the main thread reads clocks and status
// each frame; every accessor takes the game's lock.
TEST_F(GameTest, ReadersAndTheRefereeShareOneGame)
{
    RefPtr<Game> game = newGame(8);
    game->setStatus(game::GAME_STATUS_RUNNING);
    std::atomic<bool> done{false};
    std::thread referee([&] {
        for (int i = 0; i < 200; ++i) {
            const char side = i % 2 ? 'O' : 'X';
            game->startMoveClock(side);
            // The clock is stopped while the arguments are evaluated, so the move is recorded with
            // its finished duration. No lock spans the whole turn, so the reader can see the game
            // between any two of these calls.
            game->addMove(i / 19, i % 19, side, game->stopMoveClock(side));
            game->setPlayingSquare(getOpponentSquare(side));
            if (i % 7 == 0)
                game->removeLastMove();
        }
        done = true;
    });
    int frames = 0;
    // Runs at least one frame even if the referee finishes before the loop is reached.
    while (!done || frames == 0) {
        char winner = 0;
        game->checkGameStatusTime(&winner);
        game->getTimeText('X');
        game->getRemainingTime('O');
        RefPtr<Game> copy(new Game(game));
        // Zero is allowed: the referee takes its very first move back, so a copy can meet an empty
        // list.
        EXPECT_GE(copy->getMovesCount(), 0);
        ++frames;
    }
    // Joined before the last check, and before the locals that the thread holds by reference go
    // away.
    referee.join();
    EXPECT_GT(game->getMovesCount(), 0);
}

namespace {

class FakeRemoteEngine : public engines::RemoteEngine {
public:
    FakeRemoteEngine() : RemoteEngine(1, 0) {}
    const char* getType() override { return "fakeRemoteEngine"; }
    BOOL isConnected() override { return TRUE; }
    BOOL startSender(CHAR) override { return TRUE; }
    void beforeGame(LONG, CHAR, INT*, LONG*) override {}
    void afterGame(const char*, CHAR, INT, LONG) override {}
    INT moveRemote(ot::RefPtr<game::Board>, CHAR, INT, LONG, LONG*) override { return 0; }
    void disableSender() override { ++disabled; }
    // Reports the senders as stopped from the first disableSender on, so code that asks afterwards
    // finds nothing left to wait for.
    BOOL isSenderStopped() override { return disabled > 0; }
    int disabled = 0;
};

} // namespace

TEST_F(GameTest, StoppingAGameDisablesTheNetworkOpponentsSenders)
{
    auto* remote = new FakeRemoteEngine();
    auto* local = new FakeEngine();
    RefPtr<Game> game(new Game(local, player("A", 43, 0), remote, player("PEER", 1, 2)));
    game->stopRemoteEngines();
    // Read through the raw pointer, which is valid only while the game that owns the engine is
    // alive.
    EXPECT_EQ(remote->disabled, 1);
}

// Each copy of the program draws other game ids: the generator is seeded
// from the system's entropy, not from a constant.
TEST(GameIds, FreshCopiesDrawDifferentIds)
{
    // Within one process even a constant seed gives different ids, so each id has to come from a
    // new process. The lines are compared as text; each ends in the same newline, so equal text
    // means equal ids.
    std::set<std::string> ids;
    const int copies = 4;
    for (int i = 0; i < copies; ++i) {
        FILE* probe = ::popen(GAME_ID_PROBE, "r");
        ASSERT_NE(probe, nullptr);
        char line[64] = {0};
        const bool read = std::fgets(line, sizeof(line), probe) != nullptr;
        // The pipe is closed before the read is judged, because the assertion below leaves the
        // test and would otherwise leave the child unreaped.
        EXPECT_EQ(::pclose(probe), 0);
        ASSERT_TRUE(read);
        EXPECT_GE(std::stol(line), 0);
        ids.insert(line);
    }
    // Four random ids hold a chance pair about once in 360 million runs.
    EXPECT_EQ(ids.size(), static_cast<size_t>(copies));
}

// Ratings at the ends of what the catalogue holds: the refit never wraps
// around, the winner never loses points and the loser never gains any, and
// the result is a number the catalogue writes and reads back.
TEST_F(GameTest, ExtremeRatingsStayInRangeAndMoveTheRightWay)
{
    const INT big = std::numeric_limits<INT>::max(), small = std::numeric_limits<INT>::min();
    const struct {
        INT ratingX, ratingO;
        char winner;
    } cases[] = {
        {big, big, 'X'},   {big, big, 'O'},      {small, small, 'X'},  {small, big, 'X'},   {big, small, 'O'},
        {big, small, 'X'}, {32767, -32767, 'O'}, {-32767, 32767, 'X'}, {big - 1, big, 'X'}, {small, small + 1, 'O'},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(testing::Message() << c.ratingX << " vs " << c.ratingO << " winner " << c.winner);
        RefPtr<Game> game = newGame(0, c.ratingX, c.ratingO);
        game->forceStatus(game::GAME_STATUS_FINISHED);
        game->setWinnerSquare(c.winner);
        String message;
        // The return value is ignored, since a rating already at its end may have nowhere to go.
        // The checks below allow equality for the same reason, while a sum wrapped past the
        // maximum would turn negative and fail them.
        game->updateRatings(message);
        const INT nX = game->getGameEngineInfoX()->getRating(), nO = game->getGameEngineInfoO()->getRating();
        if (c.winner == 'X') {
            EXPECT_GE(nX, c.ratingX);
            EXPECT_LE(nO, c.ratingO);
        } else {
            EXPECT_LE(nX, c.ratingX);
            EXPECT_GE(nO, c.ratingO);
        }
    }
}

// Many refits in a row keep both ratings finite and apart by the results.
TEST_F(GameTest, ManyRefitsKeepTheRatingsInRange)
{
    RefPtr<Game> game = newGame(0, 800, 800);
    game->forceStatus(game::GAME_STATUS_FINISHED);
    game->setWinnerSquare('X');
    String message;
    // Nothing marks a game as already rated, so every round refits from the ratings the round
    // before left. A favourite's win may change nothing, as with 900 against 800, so only the
    // direction is checked and not a final number.
    for (int i = 0; i < 3000; ++i)
        game->updateRatings(message);
    const INT nX = game->getGameEngineInfoX()->getRating(), nO = game->getGameEngineInfoO()->getRating();
    EXPECT_GT(nX, 800);
    EXPECT_LT(nO, 800);
    EXPECT_GT(nX, nO);
}
