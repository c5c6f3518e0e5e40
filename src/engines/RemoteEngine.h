#pragma once

#include <atomic>

#include "engines/AbstractEngine.h"
#include "utils/utils.h"

namespace engines {

// Move positions that end the game instead of placing a stone: what the
// copy that ended it tells its peer. Any other negative position cancels.
enum PeerEnd {
    PEER_BOARD_DIFFERS = -2,
    PEER_LOST_ON_TIME = -3,
    PEER_STOPPED = -4,
    PEER_REFUSED_MOVE = -5,
    // Never sent: the peer's copy left the game (it was started again).
    PEER_LEFT = -6,
};

// Whether a position is one of the ends above.
inline bool isPeerEnd(INT dPosition) { return dPosition <= PEER_BOARD_DIFFERS && dPosition >= PEER_REFUSED_MOVE; }

// The engine that stands for the player on the other computer. The referee
// asks it only through moveRemote; it talks to the peer by pushing commands
// into its sender's queues and polling them every 200 ms.
class RemoteEngine : public AbstractEngine {
public:
    static constexpr long POLL_MILLIS = 200;

    RemoteEngine(BOOL bClient, BOOL bComputer);
    ~RemoteEngine() override;

    int move(const char* board, char square, long remainingTime) override;
    void moveBack() override;
    bool isPauseSupported() override;

    virtual BOOL isConnected() = 0;
    virtual BOOL startSender(CHAR cSquare) = 0;
    // The start handshake: dGameType and lGameId come in as the local game's
    // values and go out as the agreed ones (lGameId -1: no game was agreed).
    virtual void beforeGame(LONG lUniqueIdOther, CHAR cSquareOther, INT* dGameType, LONG* lGameId) = 0;
    virtual void afterGame(const char* sBoard, CHAR cSquare, INT dMovePosition, LONG lMoveDuration) = 0;
    // The peer's move: its square index, -2 when its board does not agree,
    // or the end the peer reports (PeerEnd).
    virtual INT moveRemote(ot::RefPtr<game::Board> board, CHAR cSquare, INT dLastMovePosition, LONG lLastMoveDuration,
                           LONG* lMoveDuration) = 0;
    // Tells the peer that this copy ended the game without a move (a PeerEnd);
    // never waits for the peer.
    virtual void endRemote(const char* sBoard, CHAR cSquare, INT dEnd);
    // Whether the peer's copy is known to have left the game (it was started
    // again, or its game is gone).
    virtual BOOL hasPeerLeft();
    // While this side (cSquare) is not to move: the end that the peer's copy
    // reported meanwhile (a PeerEnd, with the thinking time it sent), or
    // PEER_LEFT, else 0. Never waits; a calling copy asks the peer again.
    virtual INT takePeerEnd(CHAR cSquare, LONG* lDuration);
    virtual void disableSender() = 0;
    virtual BOOL isSenderStopped() = 0;

    BOOL isClient() const { return bClient; }
    BOOL isFirstMove() const { return firstMove.load(); }
    void setFirstMove(BOOL b) { firstMove.store(b != 0); }

    // Whether a received move agrees with the board before it: a position on
    // the board (or the markers -2 and -3), a board text of the board's size
    // made of 'X', 'O' and 'N', differing from the board in exactly that
    // square.
    static INT checkMove(const ot::RefPtr<game::Board>& board, INT dPosition, const String& sPeerBoard);

private:
    const BOOL bClient;
    std::atomic<bool> firstMove{false};
};

} // namespace engines
