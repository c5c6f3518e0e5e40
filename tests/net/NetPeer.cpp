// The serving copy of a loopback network game, run as its own process by the
// network tests: listens on 127.0.0.1 at the given port, its local player
// "Peer Player" plays 'O' against the caller's player on 'X', and it answers
// the caller's chat text. Prints what it saw; exit code 0 when every step went
// as expected. Every wait is bounded by a watchdog.
//   net_peer <port> <moves>

#include <cstdio>
#include <cstdlib>

#include "engines/CStopException.h"
#include "game/net/RemoteEngineServer.h"
#include "game/Board.h"
#include "game/net/InternetServer.h"
#include "NetScenario.h"
#include "NetTestSupport.h"

using namespace game;

namespace {

int fail(const char* what)
{
    std::printf("PEER FAILED: %s\n", what);
    std::fflush(stdout);
    return 1;
}

int play(const ot::RefPtr<InternetServer>& server, int moves)
{
    nettest::Scenario scenario('O', "Peer Player", true);
    engines::RemoteEngineServer engine(1, server);
    nettest::Watchdog watchdog([&] { engine.setStopped(true); }, 30000);
    if (!engine.startSender('X'))
        return fail("server start");
    std::printf("PEER LISTENING\n");
    std::fflush(stdout);
    INT gameType = -1;
    LONG gameId = -1;
    engine.beforeGame(scenario.local->getUniqueId(), 'O', &gameType, &gameId);
    std::printf("PEER GAME %d %d\n", static_cast<int>(gameId), static_cast<int>(gameType));
    std::fflush(stdout);
    if (gameId == -1)
        return fail("no game agreed");
    engine.setFirstMove(1);
    try {
        ot::RefPtr<Board> board = new Board(Board::DEFAULT_ROWS, Board::DEFAULT_COLUMNS);
        INT last = -1;
        LONG lastDuration = -1;
        for (int i = 0; i < moves; ++i) {
            LONG duration = -1;
            INT position = engine.moveRemote(board, 'X', last, lastDuration, &duration);
            std::printf("PEER MOVE %d %d\n", static_cast<int>(position), static_cast<int>(duration));
            std::fflush(stdout);
            if (position < 0)
                return fail("client move refused");
            board->getData()[position] = 'X';
            last = position + 1;  // the answer: the square after the caller's
            lastDuration = 100 + i;
            board->getData()[last] = 'O';
        }
        engine.afterGame(board->getData(), 'X', last, lastDuration);
    } catch (const engines::CStopException&) {
        return fail("stopped during the game");
    }
    // The caller's description reaches the game through the downloader.
    if (!nettest::waitFor([&] { return scenario.game->getGameEngineInfoReceived('X') != 0; }))
        return fail("no description");
    std::printf("PEER DESCRIPTION %s\n", scenario.remote->getRemoteName().c_str());
    InternetSenderCommandWSPtr chat;
    if (!nettest::waitFor([&] { return bool(chat = server->popIncomingCommand(WS_SET_CHAT_MESSAGE_ID, 'O')); }))
        return fail("no chat");
    std::printf("PEER CHAT %s\n", chat->getMessage().c_str());
    InternetSenderCommandWSPtr reply = new InternetSenderCommandWS(WS_GET_CHAT_MESSAGE_ID, 'O');
    reply->setMessage("hello from the server");
    server->pushOutcomingCommand(reply);
    nettest::waitFor([&] { return !server->hasOutgoingCommand(WS_GET_CHAT_MESSAGE_ID, 'O'); });
    std::printf("PEER DONE\n");
    std::fflush(stdout);
    // Stay reachable until the caller is finished (it closes our stdin).
    char buffer[16];
    while (std::fread(buffer, 1, sizeof(buffer), stdin) > 0) {
    }
    return watchdog.hasFired() ? fail("watchdog") : 0;
}

} // namespace

int main(int argc, char** argv)
{
    std::setvbuf(stdout, nullptr, _IOLBF, 0);
    if (argc < 3)
        return fail("usage");
    InternetServer::setBindAddress(nettest::LOOPBACK);
    ot::RefPtr<InternetServer> server = InternetServer::getInstance();
    server->setPort(std::atoi(argv[1]));
    int result = play(server, std::atoi(argv[2]));
    server->stop();
    InternetServer::releaseInstance();
    return result;
}
