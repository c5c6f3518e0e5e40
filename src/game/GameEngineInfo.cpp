/*
 * Holds one player's description: its own identity, what a network peer reported about it, its
 * rating with a hash over both, its endpoint and its face. Getters and setters take the object's
 * own lock, and several call others while holding it, so that lock must be re-entrant. The
 * getEffective methods choose between own and remote values by remoteInfoValid, which
 * copyRemoteInfo() switches on. Plain setters leave the hash alone: after changing name,
 * description, type, sort or rating, call updateHash(), or checkHash() will find a mismatch.
 */
#include "game/GameEngineInfo.h"

#include <cstdlib>

#include <log4cpp/Category.hh>

#include "game/GameConfig.h"
#include "game/Properties.h"
#include "game/ResourceBundle.h"
#include "graphics/faces/Face.h"
#include "ot/AutoLock.h"
#include "ot/io/FileIO.h"
#include "ot/net/MalformedURLException.h"
#include "ot/net/URL.h"

namespace game {

namespace {

log4cpp::Category& logger = getCategory("game.GameEngineInfo");

// clang-format off
const char* const ATTRIBUTE_NAMES[NUMBER_OF_ATTRIBUTES] = {
    "remote_name", "name",   "remote_description", "description", "remote_sort",
    "sort",        "hash",   "rating",             "type",        "server",
    "address",     "port",   "dll_name",           "dll_init_parameter", "engines_url"};
// clang-format on

UniqueCounterSync& uniqueCounterSync()
{
    // Constructed on the first call, so the lock exists even when a description is created while
    // other static objects are still being initialised.
    static UniqueCounterSync sync;
    return sync;
}

// Guarded by uniqueCounterSync(); it is raised before use, so the first id handed out is 1.
LONG uniqueCounter = 0;

// Like the C library's conversion of a signed decimal: leading blanks, a
// sign, digits up to the first other character; 0 without digits.
LONG parseNumber(const String& sText) { return static_cast<LONG>(std::atol(sText.c_str())); }

} // namespace

// The delegated constructor sets the defaults and the id first, then the given values replace
// them. The hash must be computed again at the end, because the one made there covers the default
// type and sort and an empty name.
GameEngineInfo::GameEngineInfo(LONG lType, INT dSort, const String& sName, const String& sDescription,
                               const ot::RefPtr<graphics::Face>& face)
    : GameEngineInfo(face)
{
    type = lType;
    sort = dSort;
    name = storedText(sName);
    description = storedText(sDescription);
    // Set directly together with its flag, so a later setName() changes name but leaves localName
    // at this first value.
    localName = name;
    localNameSet = TRUE;
    enginesURL = GameConfig::getEnginesURL(dSort);
    updateHash();
}

GameEngineInfo::GameEngineInfo(const ot::RefPtr<graphics::Face>& face) : face(face)
{
    // Must come before updateHash(), which reads type, sort and rating.
    initDefaults();
    uniqueId = nextUniqueId();
    enginesURL = GameConfig::getEnginesURL(-1);
    updateHash();
}

// Copies with a face of its own, so changing the copy's face does not alter the source's. The
// pointer must not be null. The unique id is copied too, so equals() treats copy and source as the
// same player.
GameEngineInfo::GameEngineInfo(const ot::RefPtr<GameEngineInfo>& other) : ot::ManagedObject(), ot::SynchronizedObject()
{
    // Held across both steps, so the fields and the cloned face belong to the same moment; the
    // assignment below takes this lock a second time.
    ot::AutoLock lock(*other);
    *this = *other;
    if (!other->face.isNull())
        face = new graphics::Face(other->face);
}

// Unlike the constructor taking a RefPtr, this one leaves both objects pointing to the same Face.
// The base classes are default-constructed, not copied from the source.
GameEngineInfo::GameEngineInfo(const GameEngineInfo& other) : ot::ManagedObject(), ot::SynchronizedObject()
{
    *this = other;
}

// Copies member by member, so a new field must be added here as well, or both copy constructors
// will silently lose it.
GameEngineInfo& GameEngineInfo::operator=(const GameEngineInfo& other)
{
    if (this == &other)
        return *this;
    // Only the source is locked: holding two descriptions' locks at once
    // would deadlock two assignments in opposite directions. The target of an
    // assignment is a fresh or private copy.
    ot::AutoLock otherLock(other);
    remoteInfoValid = other.remoteInfoValid;
    enginesURL = other.enginesURL;
    name = other.name;
    description = other.description;
    sort = other.sort;
    type = other.type;
    dllName = other.dllName;
    dllInitParameter = other.dllInitParameter;
    origin = other.origin;
    remoteName = other.remoteName;
    remoteDescription = other.remoteDescription;
    remoteSort = other.remoteSort;
    remoteType = other.remoteType;
    hash = other.hash;
    rating = other.rating;
    localName = other.localName;
    uniqueId = other.uniqueId;
    face = other.face;
    server = other.server;
    address = other.address;
    port = other.port;
    localNameSet = other.localNameSet;
    dllPath = other.dllPath;
    return *this;
}

GameEngineInfo::~GameEngineInfo() = default;

void GameEngineInfo::initDefaults()
{
    type = 0;
    sort = ENGINE_SORT_NONE;
    rating = GameConfig::DEFAULT_RATING;
    remoteSort = -1;
    remoteType = -1;
    origin = "ORIGIN";
    server = FALSE;
    address = "LOCALHOST";
    port = GameConfig::getServerPortDefault();
    remoteInfoValid = FALSE;
    dllInitParameter = -1;
    localNameSet = FALSE;
}

// The increment and the read happen under one lock, so two threads cannot receive the same id.
LONG GameEngineInfo::nextUniqueId()
{
    ot::AutoLock lock(uniqueCounterSync());
    return ++uniqueCounter;
}

// ---- attributes -----------------------------------------------------------------

String GameEngineInfo::getAttributeName(INT dIndex)
{
    // The table is indexed by the ATTRIBUTE_ constants, so its order must follow theirs; an index
    // outside it gives an empty name.
    return dIndex >= 0 && dIndex < NUMBER_OF_ATTRIBUTES ? ATTRIBUTE_NAMES[dIndex] : "";
}

String GameEngineInfo::getAttributeKey(INT dIndex)
{
    String sName = getAttributeName(dIndex);
    // An unknown index stays empty instead of becoming the bare prefix "engine_". For
    // ATTRIBUTE_PORT the key is "engine_port".
    return sName.empty() ? sName : "engine_" + sName;
}

INT GameEngineInfo::getAttributeIndex(const String& sName)
{
    // The comparison is exact and case-sensitive; an unknown name gives -1, which getAttribute()
    // and setAttribute() accept and ignore.
    for (INT i = 0; i < NUMBER_OF_ATTRIBUTES; ++i)
        if (sName == ATTRIBUTE_NAMES[i])
            return i;
    return -1;
}

// Gives each attribute as text in a form setAttribute() can parse: numbers in decimal, sorts by
// name, the server flag as "true" or "false".
String GameEngineInfo::getAttribute(INT dIndex)
{
    ot::AutoLock lock(*this);
    switch (dIndex) {
    case ATTRIBUTE_REMOTE_NAME: return remoteName;
    case ATTRIBUTE_NAME: return name;
    case ATTRIBUTE_REMOTE_DESCRIPTION: return remoteDescription;
    case ATTRIBUTE_DESCRIPTION: return description;
    case ATTRIBUTE_REMOTE_SORT: return GameConfig::sortToString(remoteSort);
    case ATTRIBUTE_SORT: return GameConfig::sortToString(sort);
    case ATTRIBUTE_HASH: return longToString(hash);
    case ATTRIBUTE_RATING: return intToString(rating);
    case ATTRIBUTE_TYPE: return longToString(type);
    case ATTRIBUTE_SERVER: return server ? "true" : "false";
    case ATTRIBUTE_ADDRESS: return address;
    case ATTRIBUTE_PORT: return intToString(port);
    case ATTRIBUTE_DLL_NAME: return dllName;
    case ATTRIBUTE_DLL_INIT_PARAMETER: return intToString(dllInitParameter);
    case ATTRIBUTE_ENGINES_URL: return enginesURL;
    default: return "";
    }
}

// Takes the text form back. An unknown index changes nothing, and text without digits gives 0 for
// the numeric attributes.
void GameEngineInfo::setAttribute(INT dIndex, const String& sValue)
{
    ot::AutoLock lock(*this);
    switch (dIndex) {
    case ATTRIBUTE_REMOTE_NAME: remoteName = storedText(sValue); break;
    // Goes through setName(), so the first name loaded also becomes localName.
    case ATTRIBUTE_NAME: setName(sValue); break;
    case ATTRIBUTE_REMOTE_DESCRIPTION: remoteDescription = storedText(sValue); break;
    case ATTRIBUTE_DESCRIPTION: description = storedText(sValue); break;
    case ATTRIBUTE_REMOTE_SORT: remoteSort = GameConfig::parseSort(sValue); break;
    case ATTRIBUTE_SORT: sort = GameConfig::parseSort(sValue); break;
    // Stored as read and not recomputed, so that checkHash() can later compare it with the values
    // loaded beside it.
    case ATTRIBUTE_HASH: hash = parseNumber(sValue); break;
    case ATTRIBUTE_RATING: rating = parseNumber(sValue); break;
    case ATTRIBUTE_TYPE: type = parseNumber(sValue); break;
    // Just these two spellings switch the flag on; anything else, "True" or "1" included, switches
    // it off.
    case ATTRIBUTE_SERVER: server = sValue == "true" || sValue == "TRUE"; break;
    case ATTRIBUTE_ADDRESS: address = storedText(sValue); break;
    // setPort() applies its range check, so an unusable number leaves the previous port in place.
    case ATTRIBUTE_PORT: setPort(parseNumber(sValue)); break;
    case ATTRIBUTE_DLL_NAME: dllName = storedText(sValue); break;
    case ATTRIBUTE_DLL_INIT_PARAMETER: dllInitParameter = parseNumber(sValue); break;
    case ATTRIBUTE_ENGINES_URL: enginesURL = sValue; break;
    default: break;
    }
}

// ---- fields -----------------------------------------------------------------------

#define LOCKED_GET(Type, getter, field)                                                                                \
    Type GameEngineInfo::getter()                                                                                      \
    {                                                                                                                  \
        ot::AutoLock lock(*this);                                                                                      \
        return field;                                                                                                  \
    }
// Stores the value as given, with no check and no change to other fields. The hash in particular
// keeps its old value after setRating(), setType() or setSort().
#define LOCKED_SET(Type, setter, field)                                                                                \
    void GameEngineInfo::setter(Type value)                                                                            \
    {                                                                                                                  \
        ot::AutoLock lock(*this);                                                                                      \
        field = value;                                                                                                 \
    }
// A text the catalogue writes is kept as it will read back.
#define LOCKED_SET_TEXT(setter, field)                                                                                 \
    void GameEngineInfo::setter(const String& value)                                                                   \
    {                                                                                                                  \
        const String stored = storedText(value);                                                                       \
        ot::AutoLock lock(*this);                                                                                      \
        field = stored;                                                                                                \
    }

// Each getter returns a copy made under the lock, but two calls in a row may see a change in
// between. Name and port have no generated setter, since setName() also looks after localName and
// setPort() checks a range.
LOCKED_GET(String, getName, name)
LOCKED_GET(String, getDescription, description)
LOCKED_SET_TEXT(setDescription, description)
LOCKED_GET(INT, getSort, sort)
LOCKED_SET(INT, setSort, sort)
LOCKED_GET(LONG, getType, type)
LOCKED_SET(LONG, setType, type)
LOCKED_GET(INT, getRating, rating)
LOCKED_SET(INT, setRating, rating)
LOCKED_GET(LONG, getHash, hash)
LOCKED_SET(LONG, setHash, hash)
LOCKED_GET(LONG, getUniqueId, uniqueId)
LOCKED_GET(ot::RefPtr<graphics::Face>, getFace, face)
LOCKED_SET(const ot::RefPtr<graphics::Face>&, setFace, face)
LOCKED_GET(String, getEnginesURL, enginesURL)
LOCKED_SET(const String&, setEnginesURL, enginesURL)
LOCKED_GET(String, getDllName, dllName)
LOCKED_SET_TEXT(setDllName, dllName)
LOCKED_GET(INT, getDllInitParameter, dllInitParameter)
LOCKED_SET(INT, setDllInitParameter, dllInitParameter)
LOCKED_GET(String, getDllPath, dllPath)
LOCKED_SET(const String&, setDllPath, dllPath)
LOCKED_GET(BOOL, isServer, server)
LOCKED_SET(BOOL, setServer, server)
LOCKED_GET(String, getAddress, address)
LOCKED_SET_TEXT(setAddress, address)
LOCKED_GET(INT, getPort, port)
LOCKED_GET(String, getLocalName, localName)
LOCKED_SET(const String&, setLocalName, localName)
LOCKED_GET(String, getOrigin, origin)
LOCKED_GET(String, getRemoteName, remoteName)
LOCKED_SET_TEXT(setRemoteName, remoteName)
LOCKED_GET(String, getRemoteDescription, remoteDescription)
LOCKED_SET_TEXT(setRemoteDescription, remoteDescription)
LOCKED_GET(INT, getRemoteSort, remoteSort)
LOCKED_SET(INT, setRemoteSort, remoteSort)
LOCKED_GET(LONG, getRemoteType, remoteType)
LOCKED_SET(LONG, setRemoteType, remoteType)
LOCKED_GET(BOOL, isRemoteInfoValid, remoteInfoValid)
LOCKED_SET(BOOL, setRemoteInfoValid, remoteInfoValid)

#undef LOCKED_GET
#undef LOCKED_SET
#undef LOCKED_SET_TEXT

String GameEngineInfo::storedText(const String& sText)
{
    // Name and description enter the hash, so a text that came back from storage in another form
    // would no longer match it and could cost the player the rating.
    return Properties::normalised(ot::io::replaceUnwritable(sText, '?'));
}

void GameEngineInfo::setName(const String& sName)
{
    const String stored = storedText(sName);
    ot::AutoLock lock(*this);
    name = stored;
    // Only the first name is taken over: setName("A") and then setName("B") on a fresh description
    // leave name "B" and localName "A".
    if (!localNameSet) {
        localName = stored;
        localNameSet = TRUE;
    }
}

String GameEngineInfo::getRatingAsString() { return intToString(getRating()); }
String GameEngineInfo::getHashAsString() { return longToString(getHash()); }

INT GameEngineInfo::setPort(INT dPort)
{
    ot::AutoLock lock(*this);
    // Ports below 1024 or above 65535 are ignored without an error. With port 5000 set,
    // setPort(80) leaves it at 5000; the return value tells the caller which port is in force.
    if (dPort >= 1024 && dPort <= 65535)
        port = dPort;
    return port;
}

String GameEngineInfo::getEffectiveName()
{
    ot::AutoLock lock(*this);
    // While remoteInfoValid is set the remote value is returned even if it is empty; there is no
    // fallback to the own name. The other getEffective methods follow the same rule.
    return remoteInfoValid ? remoteName : name;
}

String GameEngineInfo::getEffectiveDescription()
{
    ot::AutoLock lock(*this);
    return remoteInfoValid ? remoteDescription : description;
}

INT GameEngineInfo::getEffectiveSort()
{
    ot::AutoLock lock(*this);
    return remoteInfoValid ? remoteSort : sort;
}

LONG GameEngineInfo::getEffectiveType()
{
    ot::AutoLock lock(*this);
    return remoteInfoValid ? remoteType : type;
}

BOOL GameEngineInfo::equals(const ot::RefPtr<GameEngineInfo>& other)
{
    // Identity is the unique id alone, so two descriptions with equal contents but separate ids
    // differ, while a copy equals its source whatever was changed since. A null pointer is never
    // equal.
    return !other.isNull() && other->getUniqueId() == getUniqueId();
}

// Strictly less, so as a sort order it puts lower ratings first and treats equal ratings as
// equivalent.
BOOL GameEngineInfo::compareByRating(const GameEngineInfo& other) const { return rating < other.rating; }

// ---- texts ---------------------------------------------------------------------------

String GameEngineInfo::getRatingKey(INT r)
{
    // The limits are tested from the top down and the first one reached wins, so their order
    // matters: 1550 fails at 1600 and passes at 1500, giving "advanced". Anything below 1100,
    // negative values included, ends as "rookie".
    if (r >= 2200)
        return "gameengineinfo.rating.master";
    if (r >= 2000)
        return "gameengineinfo.rating.proplayer";
    if (r >= 1800)
        return "gameengineinfo.rating.greatexpert";
    if (r >= 1600)
        return "gameengineinfo.rating.expert";
    if (r >= 1500)
        return "gameengineinfo.rating.advanced";
    if (r >= 1400)
        return "gameengineinfo.rating.talent";
    if (r >= 1300)
        return "gameengineinfo.rating.amateur";
    if (r >= 1200)
        return "gameengineinfo.rating.beginner";
    if (r >= 1100)
        return "gameengineinfo.rating.jackaroo";
    return "gameengineinfo.rating.rookie";
}

String GameEngineInfo::getRatingText() { return ResourceBundle::getMessage(getRatingKey(getRating())); }

String GameEngineInfo::getHumanComputerText()
{
    INT effectiveSort = getEffectiveSort();
    // Uses the effective sort, so a network player whose peer reported LOCAL counts as human.
    if (effectiveSort == LOCAL)
        return ResourceBundle::getMessage("gameengineinfo.humancomputer.human");
    // Here the own sort is asked: a network player without valid remote data has nothing yet that
    // could tell human from computer.
    if (getSort() == INTERNET && !isRemoteInfoValid())
        return ResourceBundle::getMessage("gameengineinfo.humancomputer.unknown");
    return ResourceBundle::getMessage("gameengineinfo.humancomputer.computer");
}

String GameEngineInfo::getLocalRemoteText()
{
    // Takes the own sort and not the effective one, because the peer's sort describes the player
    // as seen from the peer; a remote human reported as LOCAL is still remote here.
    INT localSort = getSort();
    if (localSort == LOCAL || localSort == COMPUTER)
        return ResourceBundle::getMessage("gameengineinfo.localremote.local");
    if (localSort == INTERNET)
        return ResourceBundle::getMessage("gameengineinfo.localremote.remote");
    // Any other sort, such as ENGINE_SORT_NONE, has no text.
    return "";
}

// ---- network endpoint ----------------------------------------------------------

String GameEngineInfo::getServerURL()
{
    ot::AutoLock lock(*this);
    return address + ":" + intToString(port);
}

void GameEngineInfo::applyServerURL(const String& sURL, bool bDefaultPort, const char* method)
{
    String attempt = sURL;
    for (int round = 0; round < 2; ++round) {
        try {
            ot::net::URL url(attempt);
            ot::AutoLock lock(*this);
            address = url.getHost();
            int urlPort = url.getPort();
            // A negative value means the URL names no port. updateServerURL() then takes the
            // default port, while setServerURL() passes the negative number on and setPort()
            // rejects it, so the previous port stays.
            if (urlPort < 0 && bDefaultPort)
                urlPort = GameConfig::DEFAULT_SERVER_PORT;
            setPort(urlPort);
            return;
        } catch (const ot::net::MalformedURLException&) {
            if (round == 0)
                attempt = "http://" + sURL;
        }
    }
    logger.error(format("MalformedURLException in GameEngineInfo::%s(String sURL), sURL: %s", method, attempt.c_str()));
}

void GameEngineInfo::setServerURL(const String& sURL) { applyServerURL(sURL, false, "setServerURL"); }

void GameEngineInfo::updateServerURL(const String& sURL) { applyServerURL(sURL, true, "updateServerURL"); }

void GameEngineInfo::copyRemoteInfo(const ot::RefPtr<GameEngineInfo>& other)
{
    // Besides null, copying from itself is refused, as it would turn the player into an INTERNET
    // one.
    if (other.isNull() || other.get() == this)
        return;
    // The source is read through its locking getters before the own lock is taken, so two
    // descriptions copying from each other never hold both locks at once.
    String otherRemoteName = other->getRemoteName();
    INT otherRating = other->getRating();
    LONG otherRemoteType = other->getRemoteType();
    String otherRemoteDescription = other->getRemoteDescription();
    INT otherRemoteSort = other->getRemoteSort();
    ot::RefPtr<graphics::Face> otherFace = other->getFace();

    ot::AutoLock lock(*this);
    remoteName = otherRemoteName;
    rating = otherRating;
    remoteType = otherRemoteType;
    remoteDescription = otherRemoteDescription;
    remoteSort = otherRemoteSort;
    // Must precede updateHash(), because the sort is part of the hashed text, as the rating
    // assigned above is part of the hash. The own name, description and type are kept, and the
    // hash covers those, not the remote ones.
    sort = INTERNET;
    updateHash();
    // The Face is shared with the source and not cloned.
    face = otherFace;
    remoteInfoValid = TRUE;
}

// ---- rating integrity ---------------------------------------------------------------

String GameEngineInfo::getHashString(BOOL bRemote)
{
    ot::AutoLock lock(*this);
    // The field order and the sort's text form are part of the hash: changing either makes stored
    // hashes fail in checkHash().
    if (bRemote)
        return remoteName + remoteDescription + longToString(remoteType) + GameConfig::sortToString(remoteSort);
    return name + description + longToString(type) + GameConfig::sortToString(sort);
}

void GameEngineInfo::updateHash()
{
    ot::AutoLock lock(*this);
    // Identity and rating go in together, so a change to either one calls for a new hash.
    hash = hashString(getHashString(FALSE), rating);
}

// Tests whether the rating belongs to the identity; bRemote selects which identity is hashed, but
// both cases use the same rating and hash fields. The method may modify the object, so it is more
// than a query.
BOOL GameEngineInfo::checkHash(BOOL bRemote)
{
    ot::AutoLock lock(*this);
    String identity = getHashString(bRemote);
    LONG value = hashString(identity, rating);
    if (value == hash)
        return TRUE;
    // With this global property on, a mismatch is accepted: the rating stays, the hash is brought
    // in line and the result is TRUE.
    if (Properties::getGlobalBool("game.ih", false)) {
        hash = value;
        return TRUE;
    }
    // On a mismatch the rating falls back to the default and the hash is renewed to match it. The
    // caller learns of it once through FALSE; the same check repeated on unchanged data returns
    // TRUE.
    rating = GameConfig::DEFAULT_RATING;
    hash = hashString(identity, rating);
    return FALSE;
}

} // namespace game
