/*
 * Holds the settings of one game type and hands them out through getters and setters. The type id
 * and the time limit go through the object's own lock, and the tests for training, time limit and
 * equality build on those locked getters. The texts and the advice flag are plain member access.
 */
#include "game/GameInfo.h"

#include "ot/AutoLock.h"
#include "utils/utils.h"

#include <log4cpp/Category.hh>

namespace game {

namespace {
// The class's category, so that the logging settings can name it.
log4cpp::Category& logger = getCategory("game.GameInfo");
} // namespace

GameInfo::GameInfo(LONG lType, const String& sName, const String& sDescription, LONG lTimeLimit, const String& sPicture,
                   BOOL bAutoAdvice)
    : timeLimit(lTimeLimit), name(sName), description(sDescription), type(lType), picture(sPicture),
      autoAdvice(bAutoAdvice)
{}

// Reads through the getters, so the id and the time limit are taken under the source's lock. The
// reference must not be empty.
GameInfo::GameInfo(const ot::RefPtr<GameInfo>& other)
    : timeLimit(other->getTimeLimit()), name(other->getName()), description(other->getDescription()),
      type(other->getType()), picture(other->getPicture()), autoAdvice(other->isAutoAdvice())
{}

GameInfo::~GameInfo() = default;

LONG GameInfo::getType()
{
    ot::AutoLock lock(*this);
    return type;
}

void GameInfo::setType(LONG lType)
{
    ot::AutoLock lock(*this);
    type = lType;
}

LONG GameInfo::getTimeLimit()
{
    ot::AutoLock lock(*this);
    return timeLimit;
}

void GameInfo::setTimeLimit(LONG lTimeLimit)
{
    ot::AutoLock lock(*this);
    timeLimit = lTimeLimit;
}

BOOL GameInfo::isTraining() { return getType() == 1; }
// Only -1 means untimed; a limit of 0 still counts as a limit.
BOOL GameInfo::hasTimeLimit() { return getTimeLimit() != -1; }

String GameInfo::getName() { return name; }
void GameInfo::setName(const String& sName) { name = sName; }
String GameInfo::getDescription() { return description; }
void GameInfo::setDescription(const String& sDescription) { description = sDescription; }
String GameInfo::getPicture() { return picture; }
void GameInfo::setPicture(const String& sPicture) { picture = sPicture; }
BOOL GameInfo::isAutoAdvice() { return autoAdvice; }
void GameInfo::setAutoAdvice(BOOL bAutoAdvice) { autoAdvice = bAutoAdvice; }

// Each getType() releases its lock before it returns, so the two objects' locks are not held
// together here.
BOOL GameInfo::equals(const ot::RefPtr<GameInfo>& other) { return !other.isNull() && other->getType() == getType(); }

} // namespace game
