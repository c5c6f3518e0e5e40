/*
 * Declares the serving side of a network game. The server is shared with the rest of the program
 * and outlives the engine, while the downloader is started and stopped with it.
 */
#pragma once

#include "engines/RemoteEngine.h"
#include "game/net/GameEngineInfoDownloader.h"
#include "game/net/InternetServer.h"

namespace engines {

// The network opponent on the copy whose service the peer calls, through the
// program's game server.
class RemoteEngineServer : public RemoteEngine {
public:
    // Shortest time between two messages about a peer that asks for the local player's own side.
    static constexpr LONG SAME_SQUARE_WARNING_MILLIS = 10000;

    RemoteEngineServer(BOOL bComputer, const ot::RefPtr<game::InternetServer>& internetServer);
    ~RemoteEngineServer() override;

    const char* getType() override;
    BOOL isConnected() override;
    BOOL startSender(CHAR cSquare) override;
    void beforeGame(LONG lUniqueIdOther, CHAR cSquareOther, INT* dGameType, LONG* lGameId) override;
    void afterGame(const char* sBoard, CHAR cSquare, INT dMovePosition, LONG lMoveDuration) override;
    INT moveRemote(ot::RefPtr<game::Board> board, CHAR cSquare, INT dLastMovePosition, LONG lLastMoveDuration,
                   LONG* lMoveDuration) override;
    void endRemote(const char* sBoard, CHAR cSquare, INT dEnd) override;
    BOOL hasPeerLeft() override;
    // Returns 0 while the game goes on and leaves an ordinary move in the queue for moveRemote.
    INT takePeerEnd(CHAR cSquare, LONG* lDuration) override;
    void disableSender() override;
    BOOL isSenderStopped() override;

private:
    // May be null: moveRemote then throws, while the other methods do nothing or return 0.
    ot::RefPtr<game::InternetServer> internetServer;
    ot::RefPtr<game::GameEngineInfoDownloader> downloader;
};

} // namespace engines
