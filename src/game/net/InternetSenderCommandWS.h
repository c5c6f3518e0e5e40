#pragma once

#include "ot/ManagedObject.h"
#include "ot/RefPtr.h"
#include "utils/utils.h"

namespace graphics {
class AnimationInfoInternet;
}

namespace game {

class GameEngineInfoInternet;

// One command id per operation of the network service.
enum WSCommandId {
    WS_GET_SERVER_MOVE_ID = 0,
    WS_SET_CLIENT_MOVE_ID = 1,
    WS_START_GAME_SYNC_ID = 2,
    WS_GET_CHAT_MESSAGE_ID = 3,
    WS_SET_CHAT_MESSAGE_ID = 4,
    WS_GET_REQUESTED_CLIENT_ANIMATION_ID = 5,
    WS_GET_SERVER_ANIMATION_ID = 6,
    WS_SET_CLIENT_ANIMATION_ID = 7,
    WS_GET_SERVER_GAME_ENGINE_INFO_ID = 8,
    WS_SET_CLIENT_GAME_ENGINE_INFO_ID = 9
};

// The protocol version both copies must speak.
const LONG WS_CLIENT_VERSION = 1;
// Result code of a request that was read and changes nothing (a repeated or
// late move, a square off the board, a side another caller holds): the
// caller must not repeat it.
const INT WS_REFUSED = -4;

// The square value of a command that names no side.
const CHAR NO_SQUARE = static_cast<CHAR>(255);

// One service call or one answer, parked in a sender's queue. Filled before it
// is pushed and read by whoever popped it, so it has no lock.
class InternetSenderCommandWS : public virtual ot::ManagedObject {
public:
    explicit InternetSenderCommandWS(INT dCommandId);
    InternetSenderCommandWS(INT dCommandId, CHAR cSquare);
    InternetSenderCommandWS(BOOL bResultQueued, INT dCommandId, CHAR cSquare);
    ~InternetSenderCommandWS() override;

    INT getCommandId() const { return dCommandId; }
    BOOL isResultQueued() const { return bResultQueued; }
    BOOL isUnique() const { return bUnique; }
    void setUnique(BOOL b) { bUnique = b; }
    INT getMovePosition() const { return dMovePosition; }
    void setMovePosition(INT d) { dMovePosition = d; }
    LONG getMoveDuration() const { return lMoveDuration; }
    void setMoveDuration(LONG l) { lMoveDuration = l; }
    String getBoard() const { return sBoard; }
    void setBoard(const String& s) { sBoard = s; }
    CHAR getSquare() const { return cSquare; }
    void setSquare(CHAR c) { cSquare = c; }
    INT getGameType() const { return dGameType; }
    void setGameType(INT d) { dGameType = d; }
    String getMessage() const { return sMessage; }
    void setMessage(const String& s) { sMessage = s; }
    INT getAnimationType() const { return dAnimationType; }
    void setAnimationType(INT d) { dAnimationType = d; }
    LONG getAnimationUniqueId() const { return lAnimationUniqueId; }
    void setAnimationUniqueId(LONG l) { lAnimationUniqueId = l; }
    LONG getPeerInstanceId() const { return lVorlaneId; }
    void setPeerInstanceId(LONG l) { lVorlaneId = l; }
    LONG getGameId() const { return lGameId; }
    void setGameId(LONG l) { lGameId = l; }
    // The service's result code of the call that brought an answer.
    INT getResult() const { return dResult; }
    void setResult(INT d) { dResult = d; }
    // The IPv4 address of the peer a request came from; 0 for local commands.
    unsigned int getPeerAddress() const { return uPeerAddress; }
    void setPeerAddress(unsigned int u) { uPeerAddress = u; }
    ot::RefPtr<GameEngineInfoInternet> getGameEngineInfoInternet() const;
    void setGameEngineInfoInternet(const ot::RefPtr<GameEngineInfoInternet>& info);
    ot::RefPtr<graphics::AnimationInfoInternet> getAnimationInfoInternet() const;
    void setAnimationInfoInternet(const ot::RefPtr<graphics::AnimationInfoInternet>& info);

private:
    BOOL bResultQueued = 1;
    INT dCommandId = -1;
    BOOL bUnique = 0;
    INT dMovePosition = -1;
    LONG lMoveDuration = -1;
    String sBoard;
    CHAR cSquare = NO_SQUARE;
    INT dGameType = -1;
    String sMessage;
    INT dAnimationType = -1;
    LONG lAnimationUniqueId = -1;
    LONG lVorlaneId = -1;
    LONG lGameId = -1;
    unsigned int uPeerAddress = 0;
    INT dResult = 0;
    ot::RefPtr<GameEngineInfoInternet> gameEngineInfoInternet;
    ot::RefPtr<graphics::AnimationInfoInternet> animationInfoInternet;
};

} // namespace game
