/*
 * Declares the calling side of a network game. Engine and downloaders share one client, and the
 * engine's destructor stops all of them.
 */
#pragma once

#include "engines/RemoteEngine.h"
#include "game/net/GameEngineInfoDownloader.h"
#include "game/net/InternetClient.h"

namespace engines {

// The network opponent on the copy that calls the peer's service, through its
// own client thread.
class RemoteEngineClient : public RemoteEngine {
public:
    RemoteEngineClient(BOOL bComputer, const ot::RefPtr<game::InternetClient>& internetClient);
    ~RemoteEngineClient() override;

    const char* getType() override;
    BOOL isConnected() override;
    BOOL startSender(CHAR cSquare) override;
    void beforeGame(LONG lUniqueIdOther, CHAR cSquareOther, INT* dGameType, LONG* lGameId) override;
    void afterGame(const char* sBoard, CHAR cSquare, INT dMovePosition, LONG lMoveDuration) override;
    INT moveRemote(ot::RefPtr<game::Board> board, CHAR cSquare, INT dLastMovePosition, LONG lLastMoveDuration,
                   LONG* lMoveDuration) override;
    void endRemote(const char* sBoard, CHAR cSquare, INT dEnd) override;
    BOOL hasPeerLeft() override;
    // Returns 0 while the game goes on, so a caller can ask again and again during the local turn.
    INT takePeerEnd(CHAR cSquare, LONG* lDuration) override;
    void disableSender() override;
    BOOL isSenderStopped() override;

    ot::RefPtr<game::InternetClient> getInternetClient() const { return internetClient; }

private:
    // May be null: most methods then do nothing or return 0, but moveRemote throws.
    ot::RefPtr<game::InternetClient> internetClient;
    // Started in the constructor and given the opponent's square in beforeGame.
    ot::RefPtr<game::GameEngineInfoDownloader> downloader0;
    ot::RefPtr<game::GameEngineInfoDownloader> downloader1;
};

} // namespace engines
