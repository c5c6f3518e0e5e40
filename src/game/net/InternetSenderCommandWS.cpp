/*
 * Builds the queue entries that carry one service call or answer, and gives access to the two
 * shared payload objects an entry may hold. The payload accessors are defined here, where both
 * payload types are complete, because the header merely forward-declares them.
 */
#include "game/net/InternetSenderCommandWS.h"

#include "game/net/AnimationInfoInternet.h"
#include "game/net/GameEngineInfoInternet.h"

namespace game {

// Members not named in the initializer list keep the header's defaults, so bResultQueued stays 1
// and the side stays NO_SQUARE.
InternetSenderCommandWS::InternetSenderCommandWS(INT id) : dCommandId(id) {}

InternetSenderCommandWS::InternetSenderCommandWS(INT id, CHAR square) : dCommandId(id), cSquare(square) {}

InternetSenderCommandWS::InternetSenderCommandWS(BOOL resultQueued, INT id, CHAR square)
    : bResultQueued(resultQueued), dCommandId(id), cSquare(square)
{}

InternetSenderCommandWS::~InternetSenderCommandWS() = default;

ot::RefPtr<GameEngineInfoInternet> InternetSenderCommandWS::getGameEngineInfoInternet() const
{
    return gameEngineInfoInternet;
}

void InternetSenderCommandWS::setGameEngineInfoInternet(const ot::RefPtr<GameEngineInfoInternet>& info)
{
    gameEngineInfoInternet = info;
}

ot::RefPtr<graphics::AnimationInfoInternet> InternetSenderCommandWS::getAnimationInfoInternet() const
{
    return animationInfoInternet;
}

void InternetSenderCommandWS::setAnimationInfoInternet(const ot::RefPtr<graphics::AnimationInfoInternet>& info)
{
    animationInfoInternet = info;
}

} // namespace game
