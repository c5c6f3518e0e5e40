/*
 * Turns a player's description and face into plain fields for the exchange with a network peer,
 * and turns such fields back into a description. The constructor that takes a description copies
 * out its local fields and, for each animation slot, the file, format and play mode.
 * createGameEngineInfo() goes the other way: it stores the peer's values as remote fields, takes a
 * file name only if isSafeRelativePath() accepts it, and checks the rating against its hash. The
 * animation arrays share one slot index, which the accessors check before use.
 */
#include "game/GameEngineInfoInternet.h"

#include <log4cpp/Category.hh>

#include "game/GameConfig.h"
#include "game/GameEngineInfo.h"
#include "graphics/AnimationInfo.h"
#include "graphics/Face.h"
#include "ot/StringUtils.h"
#include "ot/io/File.h"

namespace game {

namespace {

log4cpp::Category& logger = getCategory("game.GameEngineInfoInternet");

// One entry per animation slot: createGameEngineInfo() hands entry i to createAnimationInfo()
// beside the peer's file for slot i, so the order here must follow the face's slots.
const char* const DEFAULT_FILES[GameEngineInfoInternet::NUMBER_OF_ANIMATIONS] = {
    "gfx/engines/noimage.flc", "gfx/local/good.flc", "gfx/local/poor.flc",
    "gfx/engines/noimage.flc"};

// Valid slots run from 0 to NUMBER_OF_ANIMATIONS - 1. Callers pass their own __LINE__, so the log
// entry points at the accessor that was given the bad slot.
bool checkIndex(INT dType, int line)
{
    if (dType >= 0 && dType < GameEngineInfoInternet::NUMBER_OF_ANIMATIONS)
        return true;
    logger.error(format("Assertion failed: FALSE, file: src/game/GameConfig, line: %d, dType: %d",
                        line, dType));
    return false;
}

} // namespace

GameEngineInfoInternet::GameEngineInfoInternet() = default;

// The reference must not be empty, as it is read at once. The local fields are taken, not the
// remote ones: what is local on this side becomes remote on the side that rebuilds it.
GameEngineInfoInternet::GameEngineInfoInternet(const ot::RefPtr<GameEngineInfo>& info, CHAR cSquare)
    : square(cSquare)
{
    uniqueId = info->getUniqueId();
    name = info->getName();
    description = info->getDescription();
    rating = info->getRating();
    type = info->getType();
    sort = info->getSort();
    hash = info->getHash();
    ot::RefPtr<graphics::Face> face = info->getFace();
    // Without a face, the face texts and the animation slots keep their initial values.
    if (face.isNull())
        return;
    faceName = face->getName();
    faceDescription = face->getDescription();
    for (INT i = 0; i < NUMBER_OF_ANIMATIONS; ++i) {
        ot::RefPtr<graphics::AnimationInfo> animation = face->getAnimationInfo(i);
        // A gap does not shift the later slots: entry i stays animation i of the face.
        if (animation.isNull())
            continue;
        animationFiles[i] = animation->getFileName();
        animationFormats[i] = animation->getFormat();
        animationPlayModes[i] = animation->getPlayMode();
    }
}

GameEngineInfoInternet::~GameEngineInfoInternet() = default;

BOOL GameEngineInfoInternet::isAnimationFileAvailable(INT dType)
{
    if (!checkIndex(dType, __LINE__))
        return FALSE;
    // The empty test comes first, so a slot without a name causes no file lookup.
    return !animationFiles[dType].empty() && ot::io::File(animationFiles[dType]).exists();
}

String GameEngineInfoInternet::getAnimationFile(INT dType)
{
    // A bad slot gives an empty text, just like a slot without a file; only the log tells the two
    // apart.
    if (!checkIndex(dType, __LINE__))
        return "";
    return animationFiles[dType];
}

void GameEngineInfoInternet::setAnimationFile(INT dType, const String& sFile)
{
    if (checkIndex(dType, __LINE__))
        animationFiles[dType] = sFile;
}

INT GameEngineInfoInternet::getAnimationFormat(INT dType) const
{
    // A bad slot gives -1 and, unlike in the file accessors, no log entry.
    return dType >= 0 && dType < NUMBER_OF_ANIMATIONS ? animationFormats[dType] : -1;
}

void GameEngineInfoInternet::setAnimationFormat(INT dType, INT dFormat)
{
    if (dType >= 0 && dType < NUMBER_OF_ANIMATIONS)
        animationFormats[dType] = dFormat;
}

INT GameEngineInfoInternet::getAnimationPlayMode(INT dType) const
{
    return dType >= 0 && dType < NUMBER_OF_ANIMATIONS ? animationPlayModes[dType] : -1;
}

void GameEngineInfoInternet::setAnimationPlayMode(INT dType, INT dPlayMode)
{
    if (dType >= 0 && dType < NUMBER_OF_ANIMATIONS)
        animationPlayModes[dType] = dPlayMode;
}

// Refuses an empty path, a leading slash, a backslash anywhere and a part that is exactly "..". So
// "gfx/a.flc" and "gfx/a..b.flc" pass, while "gfx/../a.flc" does not.
bool GameEngineInfoInternet::isSafeRelativePath(const String& sPath)
{
    if (sPath.empty() || sPath[0] == '/' || sPath.find('\\') != String::npos)
        return false;
    for (const String& part : ot::StringUtils::tokenize(sPath, "/"))
        if (part == "..")
            return false;
    return true;
}

// Gives an empty reference when anything in here throws, so the caller has to test the result.
ot::RefPtr<GameEngineInfo> GameEngineInfoInternet::createGameEngineInfo()
{
    try {
        ot::RefPtr<graphics::Face> face(new graphics::Face(faceName, faceDescription));
        for (INT i = 0; i < NUMBER_OF_ANIMATIONS; ++i) {
            // The peer names the files: nothing outside the working directory
            // is looked at, the default stands in.
            String file = isSafeRelativePath(animationFiles[i]) ? animationFiles[i] : String();
            face->setAnimationInfo(i, GameConfig::createAnimationInfo(file, animationPlayModes[i],
                                                                      DEFAULT_FILES[i], graphics::CYCLIC));
        }
        ot::RefPtr<GameEngineInfo> info(new GameEngineInfo(face));
        info->setRemoteName(name);
        info->setRemoteDescription(description);
        info->setRating(rating);
        info->setRemoteType(type);
        info->setRemoteSort(sort);
        // The local sort is that of a network opponent whatever the peer says of itself; its own
        // statement stays in the remote sort.
        info->setSort(INTERNET);
        info->setHash(hash);
        info->setName("");
        // Remote fields, rating and hash must be set before this call, because with TRUE the check
        // builds its text from the remote fields. FALSE means the rating went back to 800, so the
        // log shows the values after the reset.
        if (!info->checkHash(TRUE))
            logger.info(format("Wrong hash in remote game engine: %s, rating set to default value: "
                               "%ld, new hash: %ld",
                               name.c_str(), info->getRating(), info->getHash()));
        return info;
    } catch (...) {
        logger.error("Caught unknown exception in GameEngineInfoInternet::createGameEngineInfo()");
        return ot::RefPtr<GameEngineInfo>();
    }
}

} // namespace game
