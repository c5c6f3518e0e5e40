/*
 * Converts a player description between the local GameEngineInfo, a flat copy and the SOAP
 * structure. To send, the copy is built from the local player and written out by fill(). On
 * receipt it is built from the structure, its file names may be exchanged for local ones through
 * the setters, and createGameEngineInfo() turns it into a local description. Received texts are
 * cut and normalised on entry, whereas file paths, rating and hash are checked only in that last
 * step.
 */
#include "game/net/GameEngineInfoInternet.h"

#include <algorithm>

#include <log4cpp/Category.hh>

#include "game/GameConfig.h"
#include "game/GameEngineInfo.h"
#include "graphics/faces/AnimationInfo.h"
#include "graphics/faces/Face.h"
#include "ot/StringUtils.h"
#include "ot/io/File.h"
#include "soap/soapH.h"

namespace game {

namespace {

log4cpp::Category& logger = getCategory("game.GameEngineInfoInternet");

// Indexed by animation type; normal and mouse-over share one picture. Used when the name in the
// copy is empty, unsafe or leads to no file.
const char* const DEFAULT_FILES[GameEngineInfoInternet::NUMBER_OF_ANIMATIONS] = {
    "gfx/engines/noimage.flc", "gfx/local/good.flc", "gfx/local/poor.flc", "gfx/engines/noimage.flc"};

// The caller passes its own __LINE__, so the log shows which accessor got the bad index. Nothing
// is thrown; the caller falls back to a neutral result.
bool checkIndex(INT dType, int line)
{
    if (dType >= 0 && dType < GameEngineInfoInternet::NUMBER_OF_ANIMATIONS)
        return true;
    logger.error(format("Assertion failed: FALSE, file: src/game/GameConfig, line: %d, dType: %d", line, dType));
    return false;
}

// The length limit counts bytes, not characters. The cut comes before storedText(), so that
// conversion never sees half a character made by the cut.
String fromWire(const char* s)
{
    if (!s)
        return String();
    String text(s);
    if (text.size() > GameEngineInfoInternet::MAX_TEXT_LENGTH) {
        // Cut before a character, not inside one.
        size_t cut = GameEngineInfoInternet::MAX_TEXT_LENGTH;
        // UTF-8 continuation bytes have the form 10xxxxxx. If a two-byte character occupies bytes
        // 999 and 1000, text[1000] is such a byte, so cut drops to 999 and the whole character
        // goes. If a character starts at 1000, cut stays there. The index is valid because the
        // text is longer than the limit.
        while (cut > 0 && (static_cast<unsigned char>(text[cut]) & 0xC0) == 0x80)
            --cut;
        text.resize(cut);
    }
    // Kept in the catalogue: what a file cannot hold becomes "?".
    return GameEngineInfo::storedText(text);
}

} // namespace

GameEngineInfoInternet::GameEngineInfoInternet() = default;

// A null structure leaves the member defaults: empty texts, -1 for the numbers and 255 for the
// square. Numbers are taken over as they arrive, so code that uses the square or an animation
// value has to check it itself.
GameEngineInfoInternet::GameEngineInfoInternet(const api__GameEngineInfoInternet* info)
{
    if (!info)
        return;
    animationFiles[0] = fromWire(info->animFileNameNormal);
    animationFiles[1] = fromWire(info->animFileNameWin);
    animationFiles[2] = fromWire(info->animFileNameLose);
    animationFiles[3] = fromWire(info->animFileNameMouseOver);
    faceName = fromWire(info->faceName);
    faceDescription = fromWire(info->faceDescription);
    uniqueId = info->lUniqueId;
    square = info->cSquare;
    name = fromWire(info->name);
    description = fromWire(info->description);
    rating = info->dRating;
    type = info->lType;
    sort = info->dSort;
    hash = info->lHash;
    animationFormats[0] = info->dAnimFormatNormal;
    animationFormats[1] = info->dAnimFormatWin;
    animationFormats[2] = info->dAnimFormatLose;
    animationFormats[3] = info->dAnimFormatMouseOver;
    animationPlayModes[0] = info->dAnimPlayModeNormal;
    animationPlayModes[1] = info->dAnimPlayModeWin;
    animationPlayModes[2] = info->dAnimPlayModeLose;
    animationPlayModes[3] = info->dAnimPlayModeMouseOver;
}

void GameEngineInfoInternet::fill(struct soap* soap, api__GameEngineInfoInternet* info) const
{
    // Has to come first: it resets the whole structure and would wipe anything filled in before.
    soap_default_api__GameEngineInfoInternet(soap, info);
    info->cSquare = square;
    // Copied into the SOAP context, so this object may be gone before the message is written.
    info->name = soap_strdup(soap, name.c_str());
    info->description = soap_strdup(soap, description.c_str());
    info->dRating = rating;
    info->dSort = sort;
    info->lType = type;
    info->lHash = hash;
    info->faceName = soap_strdup(soap, faceName.c_str());
    info->faceDescription = soap_strdup(soap, faceDescription.c_str());
    info->animFileNameNormal = soap_strdup(soap, animationFiles[0].c_str());
    info->animFileNameWin = soap_strdup(soap, animationFiles[1].c_str());
    info->animFileNameLose = soap_strdup(soap, animationFiles[2].c_str());
    info->animFileNameMouseOver = soap_strdup(soap, animationFiles[3].c_str());
    info->dAnimFormatNormal = animationFormats[0];
    info->dAnimFormatWin = animationFormats[1];
    info->dAnimFormatLose = animationFormats[2];
    info->dAnimFormatMouseOver = animationFormats[3];
    info->dAnimPlayModeNormal = animationPlayModes[0];
    info->dAnimPlayModeWin = animationPlayModes[1];
    info->dAnimPlayModeLose = animationPlayModes[2];
    info->dAnimPlayModeMouseOver = animationPlayModes[3];
    info->lUniqueId = uniqueId;
    // The one field without a counterpart in this class; the receiving constructor ignores it.
    info->dResult = 0;
}

// The info must not be empty, as it is used without a test. A player without a face is allowed.
GameEngineInfoInternet::GameEngineInfoInternet(const ot::RefPtr<GameEngineInfo>& info, CHAR cSquare) : square(cSquare)
{
    uniqueId = info->getUniqueId();
    name = info->getName();
    description = info->getDescription();
    rating = info->getRating();
    type = info->getType();
    sort = info->getSort();
    hash = info->getHash();
    ot::RefPtr<graphics::Face> face = info->getFace();
    // Face texts and file names then stay empty, formats and play modes -1.
    if (face.isNull())
        return;
    faceName = face->getName();
    faceDescription = face->getDescription();
    for (INT i = 0; i < NUMBER_OF_ANIMATIONS; ++i) {
        ot::RefPtr<graphics::AnimationInfo> animation = face->getAnimationInfo(i);
        // Skips only this slot, which keeps its defaults; the later animations are still copied.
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
    // An empty name counts as not available without asking the file system.
    return !animationFiles[dType].empty() && ot::io::File(animationFiles[dType]).exists();
}

String GameEngineInfoInternet::getAnimationFile(INT dType)
{
    if (!checkIndex(dType, __LINE__))
        return "";
    return animationFiles[dType];
}

void GameEngineInfoInternet::setAnimationFile(INT dType, const String& sFile)
{
    if (checkIndex(dType, __LINE__))
        animationFiles[dType] = sFile;
}

// Unlike the file accessors, a bad index is not logged here. Since -1 is also the initial value, a
// caller cannot tell a bad index from a format that was never set.
INT GameEngineInfoInternet::getAnimationFormat(INT dType) const
{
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

// Only a whole ".." component is refused: "faces/../a.flc" fails, "faces/a..b.flc" passes. A
// backslash is refused anywhere, because the split at "/" would not see "..\\a.flc" as two
// components.
bool GameEngineInfoInternet::isSafeRelativePath(const String& sPath)
{
    if (sPath.empty() || sPath[0] == '/' || sPath.find('\\') != String::npos)
        return false;
    for (const String& part : ot::StringUtils::tokenize(sPath, "/"))
        if (part == "..")
            return false;
    return true;
}

// Builds new objects and leaves this copy unchanged. After a failure the downloader's install()
// stops before it touches the game.
ot::RefPtr<GameEngineInfo> GameEngineInfoInternet::createGameEngineInfo()
{
    try {
        ot::RefPtr<graphics::Face> face(new graphics::Face(faceName, faceDescription));
        for (INT i = 0; i < NUMBER_OF_ANIMATIONS; ++i) {
            // The peer names the files: nothing outside the working directory
            // is looked at, the default stands in.
            String file = isSafeRelativePath(animationFiles[i]) ? animationFiles[i] : String();
            // Each file goes with its own play mode: the peer's mode with the peer's file, cyclic
            // with the default. An unsafe name was emptied above and so leads to the default as
            // well.
            face->setAnimationInfo(
                i, GameConfig::createAnimationInfo(file, animationPlayModes[i], DEFAULT_FILES[i], graphics::CYCLIC));
        }
        ot::RefPtr<GameEngineInfo> info(new GameEngineInfo(face));
        info->setRemoteName(name);
        info->setRemoteDescription(description);
        // Brought into range first: a value the peer moved there no longer
        // matches its integrity value, so such a peer shows the default rating.
        info->setRating(std::clamp(rating, -GameEngineInfo::RATING_LIMIT, GameEngineInfo::RATING_LIMIT));
        // The sender's type and sort are kept as remote values, while the local sort marks the
        // player as a network one.
        info->setRemoteType(type);
        info->setRemoteSort(sort);
        info->setSort(INTERNET);
        info->setHash(hash);
        // The peer's name stands only in the remote field.
        info->setName("");
        // Comes after the setters, since the check weighs the values against the received hash. A
        // mismatch does not reject the player: the rating falls back to the default and the
        // description is still returned.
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
