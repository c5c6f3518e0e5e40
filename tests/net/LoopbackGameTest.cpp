// Two copies of the program on loopback: this test is the calling copy, the
// net_peer process the serving one.

#include <fcntl.h>
#include <signal.h>
#include <spawn.h>
#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <memory>
#include <cstdio>
#include <mutex>
#include <string>
#include <thread>
#include <vector>

#include <gtest/gtest.h>

#include "engines/CStopException.h"
#include "engines/EngineException.h"
#include "game/net/RemoteEngineClient.h"
#include "game/Board.h"
#include "game/net/InternetClient.h"
#include "game/net/InternetServer.h"
#include "game/net/WSClientgSoapWrapper.h"
#include "NetScenario.h"
#include "NetTestSupport.h"
#include "TestProxy.h"

// Plays a network game between this process, which acts as the client, and a spawned net_peer
// process, which serves. Peer runs that process: a reader thread collects its output lines, and
// the tests wait for particular lines to learn how far the other side has got. The scenario and
// the client come first, then the engine, then a watchdog that stops the engine if a wait
// overruns. The second test puts a proxy between the two sides to hold an answer back. The last
// one needs no child process, because its server runs in this process.
extern char** environ;

using namespace game;

namespace {

// The serving copy as a child process; its output lines are collected.
class Peer {
public:
    // Wires two pipes to the child's stdin and stdout, spawns it, then starts the reader. If a
    // pipe cannot be made it returns early with pid still -1 and no reader, so started() is false.
    Peer(int port, int moves)
    {
        int in[2];
        int out[2];
        if (pipe(in) != 0 || pipe(out) != 0)
            return;
        posix_spawn_file_actions_t actions;
        posix_spawn_file_actions_init(&actions);
        posix_spawn_file_actions_adddup2(&actions, in[0], 0);
        posix_spawn_file_actions_adddup2(&actions, out[1], 1);
        // The child must not keep the write end of its own stdin pipe, or its read of stdin would
        // not see the end of input when this side closes.
        posix_spawn_file_actions_addclose(&actions, in[1]);
        posix_spawn_file_actions_addclose(&actions, out[0]);
        std::string sPort = std::to_string(port);
        std::string sMoves = std::to_string(moves);
        // The strings behind these pointers have to live until posix_spawn returns. net_peer reads
        // the port from argv[1] and the number of moves from argv[2].
        char* argv[] = {const_cast<char*>(NET_PEER), sPort.data(), sMoves.data(), nullptr};
        // After a failed spawn the content of pid is not specified, so it is set back to -1, which
        // the other methods take as "no child".
        if (posix_spawn(&pid, NET_PEER, &actions, nullptr, argv, environ) != 0)
            pid = -1;
        posix_spawn_file_actions_destroy(&actions);
        close(in[0]);
        // With this copy of the write end left open, the reader would get no end of file after the
        // child's death, and the join in the destructor would hang.
        close(out[1]);
        stdinFd = in[1];
        // The descriptor is captured by value because the out array is gone once the constructor
        // returns; from here on the thread owns it and closes it.
        reader = std::thread([this, fd = out[0]] {
            std::string line;
            char c;
            while (read(fd, &c, 1) == 1) {
                // Text gathers in a variable local to the thread and is published at the newline,
                // so saw() and output() do not meet half a line.
                if (c != '\n') {
                    line += c;
                    continue;
                }
                std::lock_guard<std::mutex> lock(mutex);
                lines.push_back(line);
                line.clear();
            }
            close(fd);
        });
    }
    // The child is killed before the join: its death closes the write end of the output pipe,
    // which ends the reader's loop.
    ~Peer()
    {
        if (pid > 0) {
            kill(pid, SIGKILL);
            waitpid(pid, nullptr, 0);
        }
        finishInput();
        if (reader.joinable())
            reader.join();
    }
    bool started() const { return pid > 0; }
    bool saw(const std::string& text)
    {
        std::lock_guard<std::mutex> lock(mutex);
        // Compares whole lines, not parts: "PEER MOVE 40" does not match the line "PEER MOVE 40
        // 1001".
        return std::find(lines.begin(), lines.end(), text) != lines.end();
    }
    bool waitForLine(const std::string& text) { return nettest::waitFor([&] { return saw(text); }); }
    std::string output()
    {
        std::lock_guard<std::mutex> lock(mutex);
        std::string all;
        for (const std::string& l : lines)
            all += l + "\n";
        return all;
    }
    void finishInput()
    {
        // May be called repeatedly: exitCode() closes the descriptor, and the destructor's later
        // call finds -1 and does nothing.
        if (stdinFd >= 0)
            close(stdinFd);
        stdinFd = -1;
    }
    // The exit code, or -1 when it did not end in time.
    int exitCode()
    {
        // The peer's last step is to read stdin until it ends, so the input has to be closed
        // before waiting for the exit.
        finishInput();
        int status = 0;
        // With WNOHANG waitpid returns 0 while the child still runs, so the poll goes on until it
        // returns the child's own pid.
        bool ended = nettest::waitFor([&] { return waitpid(pid, &status, WNOHANG) == pid; });
        if (!ended)
            return -1;
        // The child has been reaped and its number may be reused, so the destructor must not send
        // a signal to it. A child ended by a signal also gives -1 below.
        pid = -1;
        return WIFEXITED(status) ? WEXITSTATUS(status) : -1;
    }
    void killNow()
    {
        if (pid > 0) {
            kill(pid, SIGKILL);
            waitpid(pid, nullptr, 0);
            pid = -1;
        }
    }

private:
    // Above zero while there is a child to reap; -1 when none was started or it has already been
    // reaped.
    pid_t pid = -1;
    int stdinFd = -1;
    std::thread reader;
    // Guards lines, which the reader thread fills while the test thread searches it.
    std::mutex mutex;
    std::vector<std::string> lines;
};

// The serving copy on the port, once it listens.
std::unique_ptr<Peer> startPeer(int port, int moves)
{
    std::unique_ptr<Peer> peer(new Peer(port, moves));
    // The result of the wait is dropped here; the tests check for the same line with saw() and
    // show the collected output when it is missing.
    if (port > 0 && peer->started())
        peer->waitForLine("PEER LISTENING");
    return peer;
}

ot::RefPtr<InternetClient> newClient(int port)
{
    return new InternetClient(std::string(nettest::LOOPBACK) + ":" + std::to_string(port), new WSClientgSoapWrapper());
}

} // namespace

// Game start with an agreed id, moves both ways, both player descriptions,
// chat both ways, and then the lost connection when the peer goes away.
TEST(LoopbackGame, TwoCopiesPlayExchangeDescriptionsChatAndLoseTheConnection)
{
    const int port = nettest::freePort();
    const int moves = 3;
    std::unique_ptr<Peer> started = startPeer(port, moves);
    Peer& peer = *started;
    ASSERT_TRUE(peer.saw("PEER LISTENING")) << peer.output();

    nettest::Scenario scenario('X', "Client Player", false);
    ot::RefPtr<InternetClient> client = newClient(port);
    {
        engines::RemoteEngineClient engine(1, client);
        // Declared after the engine, so it is destroyed first and its thread is joined before the
        // engine it refers to goes away.
        nettest::Watchdog watchdog([&] { engine.setStopped(true); }, 30000);
        ASSERT_TRUE(engine.startSender('O'));

        // The peer starts with -1 for both values, so its line "PEER GAME 4242 3" proves that they
        // came from this side.
        INT gameType = 3;
        LONG gameId = 4242;
        engine.beforeGame(scenario.local->getUniqueId(), 'X', &gameType, &gameId);
        EXPECT_EQ(gameId, 4242);
        EXPECT_EQ(client->getGameId(), 4242);
        EXPECT_TRUE(peer.waitForLine("PEER GAME 4242 3")) << peer.output();

        ot::RefPtr<Board> board = new Board(Board::DEFAULT_ROWS, Board::DEFAULT_COLUMNS);
        // The peer answers with the square after ours, so 180, 40 and 300 bring back 181, 41 and
        // 301, and no square is used twice.
        const int squares[moves] = {180, 40, 300};
        for (int i = 0; i < moves; ++i) {
            board->getData()[squares[i]] = 'X';
            LONG duration = -1;
            INT answer = engine.moveRemote(board, 'O', squares[i], 1000 + i, &duration);
            ASSERT_EQ(answer, squares[i] + 1) << peer.output();
            // The peer sends 100 + i as the duration of its move and prints the 1000 + i it got
            // from us, so both directions are checked with different numbers.
            EXPECT_EQ(duration, 100 + i);
            EXPECT_TRUE(peer.waitForLine("PEER MOVE " + std::to_string(squares[i]) + " " + std::to_string(1000 + i)))
                << peer.output();
            board->getData()[answer] = 'O';
        }
        EXPECT_TRUE(engine.isConnected());

        // The peer's description arrives in the running game, and ours in its.
        EXPECT_TRUE(nettest::waitFor([&] { return scenario.game->getGameEngineInfoReceived('O') != 0; }));
        EXPECT_EQ(scenario.remote->getRemoteName(), "Peer Player");
        EXPECT_TRUE(peer.waitForLine("PEER DESCRIPTION Client Player")) << peer.output();

        // Chat: our text out, the peer's reply back.
        InternetSenderCommandWSPtr text = new InternetSenderCommandWS(WS_SET_CHAT_MESSAGE_ID);
        text->setMessage("hello from the client");
        InternetClient::pushOutcomingCommandToAll(text);
        EXPECT_TRUE(peer.waitForLine("PEER CHAT hello from the client")) << peer.output();
        InternetSenderCommandWSPtr reply;
        EXPECT_TRUE(nettest::waitFor([&] {
            // Asks again once the earlier request has left the queue, so polling every 20 ms does
            // not pile up requests. The pop gives null until the reply is there.
            if (!client->hasOutgoingCommand(WS_GET_CHAT_MESSAGE_ID))
                client->pushOutcomingCommand(new InternetSenderCommandWS(WS_GET_CHAT_MESSAGE_ID));
            reply = client->popIncomingCommand(WS_GET_CHAT_MESSAGE_ID);
            return bool(reply);
        }));
        if (reply) {
            EXPECT_EQ(reply->getMessage(), "hello from the server");
            EXPECT_EQ(reply->getSquare(), 'O');
        }
        EXPECT_TRUE(peer.waitForLine("PEER DONE")) << peer.output();
        // Closing the peer's stdin inside exitCode() lets it finish; 0 also means that its own
        // watchdog did not fire.
        EXPECT_EQ(peer.exitCode(), 0) << peer.output();

        // The peer is gone: a waiting move ends with the stop, and the
        // connection is reported lost after the failed attempts.
        client->removeOutgoingCommands(WS_GET_CHAT_MESSAGE_ID);
        // moveRemote blocks this thread, so another one has to see the connection drop and stop
        // the engine.
        std::thread stopper([&] {
            nettest::waitFor([&] { return !client->isConnected(); });
            engine.setStopped(true);
        });
        EXPECT_THROW(engine.moveRemote(board, 'O', 5, 10, nullptr), engines::CStopException);
        // The thread uses the engine and the client by reference and must end before this block
        // does.
        stopper.join();
        EXPECT_FALSE(engine.isConnected());
        EXPECT_FALSE(watchdog.hasFired());
        engine.disableSender();
        EXPECT_TRUE(engine.isSenderStopped());
    }
    // The engine ended with the block above; with this reference dropped too, no client may remain
    // registered.
    client = nullptr;
    EXPECT_EQ(InternetClient::getRegistrySize(), 0);
}

// The serving copy's first move answer is held on the link past the caller's
// patience and then dropped: the caller asks again, gets the same move, and
// the game goes on to its end on both copies.
TEST(LoopbackGame, AMoveAnswerLostOnAStalledLinkIsGivenAgain)
{
    const int port = nettest::freePort();
    const int moves = 3;
    std::unique_ptr<Peer> started = startPeer(port, moves);
    Peer& peer = *started;
    ASSERT_TRUE(peer.saw("PEER LISTENING")) << peer.output();
    nettest::TestProxy link(port);
    ASSERT_GT(link.port(), 0);
    std::atomic<bool> heldOnce{false};
    // A time-out of N seconds gives a hold of N * 1000 + 1500 milliseconds, so the caller has
    // given up before the proxy lets go.
    link.holdMillis = (WSClientgSoapWrapper::CALL_TIMEOUT_SECONDS + 1) * 1000 + 500;
    link.holdBack = [&](const std::string& answer) {
        // The order matters: exchange runs just for answers that contain a board, so other answers
        // do not use up the single hold. The first board answer sees false and is held, later ones
        // see true and pass.
        return answer.find("<cBoard>") != std::string::npos && !heldOnce.exchange(true);
    };

    nettest::Scenario scenario('X', "Client Player", false);
    ot::RefPtr<InternetClient> client = newClient(link.port());
    {
        engines::RemoteEngineClient engine(1, client);
        // The deliberate stall counts towards this bound, which is twice that of the test above.
        nettest::Watchdog watchdog([&] { engine.setStopped(true); }, 60000);
        ASSERT_TRUE(engine.startSender('O'));
        INT gameType = 3;
        LONG gameId = 4243;
        engine.beforeGame(scenario.local->getUniqueId(), 'X', &gameType, &gameId);
        ASSERT_TRUE(peer.waitForLine("PEER GAME 4243 3")) << peer.output();
        ot::RefPtr<Board> board = new Board(Board::DEFAULT_ROWS, Board::DEFAULT_COLUMNS);
        const int squares[moves] = {180, 40, 300};
        for (int i = 0; i < moves; ++i) {
            board->getData()[squares[i]] = 'X';
            INT answer = engine.moveRemote(board, 'O', squares[i], 1000 + i, nullptr);
            ASSERT_EQ(answer, squares[i] + 1) << peer.output();
            board->getData()[answer] = 'O';
        }
        // Without this check the test could pass although no answer had been held.
        EXPECT_EQ(link.held(), 1);
        // The third move arrives as square 300 with duration 1000 + 2, so the repeated question
        // did not shift the order of moves on the peer.
        EXPECT_TRUE(peer.waitForLine("PEER MOVE 300 1002")) << peer.output();
        EXPECT_FALSE(watchdog.hasFired());
        engine.disableSender();
    }
    client = nullptr;
    // No chat is sent in this test, so the peer would still be waiting for one; it is killed
    // instead of being asked for its exit code.
    peer.killNow();
}

// A client that reaches this very copy's server stops with the loopback
// refusal instead of playing itself.
TEST(LoopbackGame, ClientThatReachesItsOwnServerIsRefused)
{
    const int port = nettest::freePort();
    ASSERT_GT(port, 0);
    InternetServer::setBindAddress(nettest::LOOPBACK);
    ot::RefPtr<InternetServer> server = InternetServer::getInstance();
    server->setPort(port);
    ASSERT_TRUE(server->start());
    ASSERT_TRUE(nettest::waitForListening(port));
    // The serving engine's answer to a game start, as this copy would give it.
    InternetSenderCommandWSPtr answer = new InternetSenderCommandWS(WS_START_GAME_SYNC_ID, 'O');
    answer->setGameId(7);
    answer->setGameType(1);
    // Queued before the client exists, so that its start request finds an answer waiting.
    server->pushOutcomingCommand(answer);
    {
        ot::RefPtr<InternetClient> client = newClient(port);
        engines::RemoteEngineClient engine(1, client);
        nettest::Watchdog watchdog([&] { engine.setStopped(true); }, 20000);
        ASSERT_TRUE(engine.startSender('O'));
        INT gameType = -1;
        LONG gameId = -1;
        try {
            engine.beforeGame(-1, 'X', &gameType, &gameId);
            // A recorded failure is not an exception, so the handler below does not swallow it.
            ADD_FAILURE() << "no loopback refusal";
        } catch (const engines::EngineException& e) {
            // The text is compared because an EngineException by itself would not show that the
            // loopback was the cause.
            EXPECT_EQ(e.getReason(), "Internet client loopback to the local server");
        }
        EXPECT_EQ(gameId, -1);
        EXPECT_FALSE(watchdog.hasFired());
    }
    // The server instance is shared by the whole process, so it is stopped, reset and released
    // before another test asks for it.
    server->stop();
    server->reset();
    InternetServer::releaseInstance();
}
