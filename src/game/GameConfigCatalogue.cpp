/*
 * Keeps the player catalogue in step with its files: loads it at start, orders it by rating,
 * chooses the two start players, and writes it back. initAllEnginesXML drives the load: each
 * engines file fills the map by unique id, sortEngines derives the rating list from that map, and
 * initStartEngines then picks from the list, so these steps must run in that order. The loaded
 * flag is cleared first and set last, which makes storeAllEngines refuse to write after a load
 * that ended in an exception. A store runs either on the caller's thread or on the worker thread
 * owned by BackgroundStores; both go through storeAllEngines. Players the reader refused are
 * collected during the load and matched afterwards against the names in the settings.
 */
#include <algorithm>
#include <atomic>
#include <condition_variable>
#include <mutex>
#include <thread>

#include <log4cpp/Category.hh>

#include "engines/XMLEngineConfig.h"
#include "game/FileReasons.h"
#include "game/GameConfig.h"
#include "game/GameEngineInfo.h"
#include "game/MessageDoor.h"
#include "game/Properties.h"
#include "game/ResourceBundle.h"
#include "graphics/faces/Face.h"
#include "ot/AutoLock.h"
#include "ot/StringUtils.h"
#include "ot/io/File.h"
#include "ot/io/ReadFailure.h"

// The player catalogue: lookups, the order by rating, the start players and
// the engines and faces files it is loaded from and written back to.

namespace game {

namespace {

log4cpp::Category& logger = getCategory("game.GameConfig");

// Unique id of X's start player, -1 while none is chosen; startIdO is the same for O.
std::atomic<LONG> startIdX(-1);
std::atomic<LONG> startIdO(-1);
// Atomic because the worker thread reads it in storeAllEngines while the main thread sets it
// around a load.
std::atomic<bool> catalogueLoaded(false);
// Written on the main thread during start-up only, read afterwards.
String damagedEnginesFile;
// Has a meaning only while damagedEnginesFile is not empty; the two are set and reset together.
ot::io::ReadFailure damagedEnginesFailure;

// A player element the reader turned down. initStartEngines searches these by name to tell a
// refused start player from one that simply does not exist.
struct RefusedPlayer {
    String name;
    String file;
    String refused;
};
// Filled through noteRefusedPlayer while the files are read and emptied when the next load starts.
// The same name may occur more than once; the first entry wins in the search.
std::vector<RefusedPlayer> refusedPlayers;
// Per side: the stand-in for a refused start player (-1 when none) and the
// strip's text about it.
std::atomic<LONG> standInX(-1);
std::atomic<LONG> standInO(-1);
// Slot 0 belongs to X and slot 1 to O; an empty text means that the side has no refused start
// player.
String refusedStartTexts[2];

void forgetStandIns()
{
    standInX = -1;
    standInO = -1;
    refusedStartTexts[0].clear();
    refusedStartTexts[1].clear();
}

// The start fails without this file, while the user's file below may be absent and is then
// replaced by built-in players.
const char* const ENGINES_FILE = "./engines.xml";
const char* const USER_ENGINES_FILE = "./engines_user.xml";
const char* const PLUGINS_DIRECTORY = "./plugins";

// Defaults of the attributes a file's element lacks; 11 and 13 are numbers.
const char* const ATTRIBUTE_DEFAULTS[NUMBER_OF_ATTRIBUTES] = {
    "", "", "", "", "", "LOCAL", "-1", "-1", "-1", "false", "LOCALHOST", "", "", "", "./engines.xml"};

// The map is ordered by id, so its last key is the highest. Taken before a file is read, it marks
// which players that file added: with 12 as the highest id and a file adding 13 to 15,
// resolveLibraries visits just 13 to 15. This relies on new players getting ids above all present
// ones.
LONG highestId(const GameEngineInfoMap& map) { return map.empty() ? 0 : map.rbegin()->first; }

// Why a catalogue the start cannot do without was not read.
String catalogueFailure(const String& file, const ot::io::ReadFailure& failure)
{
    // Damage is worded as a parsing error; the other kinds, a missing file among them, only name
    // the file and what happened to it.
    if (failure.kind == ot::io::ReadFailure::DAMAGED)
        return format("Error during parsing of the file %s: it %s", file.c_str(), failure.describe().c_str());
    return format("the file %s %s", file.c_str(), failure.describe().c_str());
}

// Plug-in players may load a library only when they come from a plug-in
// directory's own engines file; the library is looked for inside it.
void resolveLibraries(const GameEngineInfoMap& map, LONG lAfterId, const String& sPluginDirectory)
{
    // upper_bound starts behind lAfterId, so players of files read earlier are not visited again
    // with the wrong plug-in directory.
    for (auto it = map.upper_bound(lAfterId); it != map.end(); ++it) {
        const ot::RefPtr<GameEngineInfo>& info = it->second;
        if (info.isNull() || info->getType() != ENGINE_TYPE_DLL)
            continue;
        // The two main engines files are passed with an empty directory: a plug-in player found
        // there stays in the catalogue, but no library path is set for it here.
        if (sPluginDirectory.empty()) {
            logger.error(format("Error in GameConfig::initAllEnginesXML(), plug-in player %s of %s "
                                "is outside a plug-in directory, its library is not loaded",
                                info->getName().c_str(), info->getEnginesURL().c_str()));
            continue;
        }
        // A refused library name arrives here as "", so the path is then set to empty.
        info->setDllPath(GameConfig::resolvePluginLibrary(sPluginDirectory, info->getDllName()));
    }
}

// The thread that stores the catalogue after a game, so that neither the
// referee nor a window waiting for it waits for the files. Requests made
// while one is pending become one store; a store made directly (the exit's)
// covers the requests before it.
class BackgroundStores {
public:
    // Destroying a std::thread that is still joinable terminates the program, so the worker is
    // joined first.
    ~BackgroundStores() { finish(); }

    // Marks a store as wanted and returns without waiting for files. The worker is created by the
    // first request, and again by the first one after finish. Since the mutex is held here, a new
    // worker cannot look at the flags before pending is set.
    void request()
    {
        std::lock_guard<std::mutex> lock(mutex);
        pending = true;
        if (!thread.joinable())
            thread = std::thread([this] { run(); });
        wake.notify_one();
    }

    // Called by storeAllEngines before it collects anything, so requests made up to then are
    // served by that store. One that arrives later sets pending again and gets a store of its own,
    // because its changes may have missed the files already written.
    void covered()
    {
        std::lock_guard<std::mutex> lock(mutex);
        pending = false;
    }

    // The pending store runs; then the thread ends.
    void finish()
    {
        {
            std::lock_guard<std::mutex> lock(mutex);
            // Without a worker there is nothing pending either, since request sets the flag and
            // starts the thread under one lock.
            if (!thread.joinable())
                return;
            stopping = true;
            wake.notify_one();
        }
        // The lock must be released by now: the worker needs the mutex to see stopping and to
        // leave its loop, so joining while holding it would deadlock.
        thread.join();
        std::lock_guard<std::mutex> lock(mutex);
        thread = std::thread();
        // Left set, it would end the next worker right after its first store, and later requests
        // would find a joinable thread that no longer runs.
        stopping = false;
    }

private:
    // The worker's loop: it sleeps until a store is wanted or the end is requested. The mutex is
    // held except while waiting and while storing.
    void run()
    {
        std::unique_lock<std::mutex> lock(mutex);
        for (;;) {
            // The predicate is tested before sleeping too, so a request made before the worker got
            // here is not lost, and a spurious wake-up does nothing.
            wake.wait(lock, [this] { return pending || stopping; });
            // pending is looked at before stopping is obeyed, so a store requested before finish
            // still runs.
            if (!pending)
                return;
            // Cleared before the store and not after it, otherwise a request made during the store
            // would be wiped out. Three requests during one store lead to one further store.
            pending = false;
            // storeAllEngines calls covered, which locks this same non-recursive mutex; keeping it
            // here would block the worker on itself. It also lets request return at once while
            // files are written.
            lock.unlock();
            std::vector<String> reasons;
            GameConfig::storeAllEngines(nullptr, &reasons);
            for (const String& reason : reasons)
                postMessage(reason, 1);
            lock.lock();
        }
    }

    // Guards pending, stopping and the thread object.
    std::mutex mutex;
    std::condition_variable wake;
    bool pending = false;
    bool stopping = false;
    std::thread thread;
};

// Built on first use, which the language makes thread-safe for a local static; its destructor at
// program end finishes a worker still running.
BackgroundStores& backgroundStores()
{
    static BackgroundStores stores;
    return stores;
}

} // namespace

void GameConfig::setCatalogueLoaded(BOOL bLoaded) { catalogueLoaded = bLoaded != FALSE; }
BOOL GameConfig::isCatalogueLoaded() { return catalogueLoaded ? TRUE : FALSE; }

String GameConfig::getDamagedEnginesFile() { return damagedEnginesFile; }

String GameConfig::getDamagedEnginesMessage()
{
    return damagedEnginesFile.empty() ? String() : catalogueNotRead(damagedEnginesFile, damagedEnginesFailure);
}

// Takes no lock, as the list belongs to the loading phase on the main thread.
void GameConfig::noteRefusedPlayer(const String& sName, const String& sFile, const String& sRefused)
{
    refusedPlayers.push_back(RefusedPlayer{sName, sFile, sRefused});
}

// At most two texts, X's before O's.
std::vector<String> GameConfig::getRefusedStartPlayerMessages()
{
    std::vector<String> texts;
    for (const String& text : refusedStartTexts)
        if (!text.empty())
            texts.push_back(text);
    return texts;
}

BOOL GameConfig::isStartPlayerStandIn(CHAR cSquare)
{
    const LONG standIn = cSquare == 'X' ? standInX.load() : cSquare == 'O' ? standInO.load() : -1;
    return standIn != -1 && standIn == getStartGameEngineInfoId(cSquare) ? TRUE : FALSE;
}

void GameConfig::resetStartEngines()
{
    startIdX = -1;
    startIdO = -1;
    forgetStandIns();
}

// ---- player descriptions from the files -------------------------------------------

String GameConfig::getAttributeDefault(INT index)
{
    return index >= 0 && index < NUMBER_OF_ATTRIBUTES ? String(ATTRIBUTE_DEFAULTS[index]) : String();
}

// Builds the face first, then copies the attributes one by one from the keys made of prefix and
// attribute key. An exception is logged and not passed on: thrown before the player exists, it
// leads to a player with a blank face; thrown in the loop, it leaves the player with the
// attributes set so far.
ot::RefPtr<GameEngineInfo> GameConfig::createGameEngineInfo(const String& enginePrefix,
                                                            const ot::RefPtr<Properties>& enginesProperties)
{
    ot::RefPtr<GameEngineInfo> info;
    try {
        ot::RefPtr<graphics::Face> face = createFace(enginePrefix, enginesProperties);
        info = new GameEngineInfo(face);
        for (INT index = 0; index < NUMBER_OF_ATTRIBUTES; ++index) {
            String key = enginePrefix + GameEngineInfo::getAttributeKey(index);
            String value;
            // The two numeric attributes go through getInt and back to text. Their defaults, 9010
            // and -1, come from here and not from the table, which holds "" for them.
            if (index == ATTRIBUTE_PORT)
                value = intToString(enginesProperties->getInt(key, DEFAULT_SERVER_PORT));
            else if (index == ATTRIBUTE_DLL_INIT_PARAMETER)
                value = intToString(enginesProperties->getInt(key, -1));
            else
                value = enginesProperties->getString(key, ATTRIBUTE_DEFAULTS[index]);
            info->setAttribute(index, value);
        }
    } catch (...) {
        logger.error("Unknown Exception in GameConfig::createGameEngineInfo(String enginePrefix, "
                     "RefPtr<Properties> enginesProperties)");
    }
    if (info.isNull())
        info = new GameEngineInfo(ot::RefPtr<graphics::Face>(new graphics::Face()));
    // Comes after all attributes are set, as the hash is checked against the finished player. The
    // log shows rating and hash as they stand after the check.
    if (!info->checkHash(FALSE))
        logger.info(format("Wrong hash in game engine: %s, rating set to default value: %ld, new "
                           "hash: %ld",
                           info->getName().c_str(), info->getRating(), info->getHash()));
    return info;
}

// ---- start players ---------------------------------------------------------------

LONG GameConfig::getStartGameEngineInfoId(CHAR cSquare)
{
    if (cSquare == 'X')
        return startIdX;
    if (cSquare == 'O')
        return startIdO;
    return -1;
}

// Squares other than X and O are ignored. The id is not compared with the catalogue; an id the map
// lacks shows up only when the player is looked up.
void GameConfig::setStartGameEngineInfoId(CHAR cSquare, LONG lUniqueId)
{
    if (cSquare == 'X')
        startIdX = lUniqueId;
    else if (cSquare == 'O')
        startIdO = lUniqueId;
}

ot::RefPtr<GameEngineInfo> GameConfig::getStartGameEngineInfo(CHAR cSquare)
{
    return getGameEngineInfo(getStartGameEngineInfoId(cSquare));
}

void GameConfig::initStartEngines()
{
    String nameX = Properties::getGlobalString("game.start.engineNameX", "LOCAL FEMALE 01");
    String nameO = Properties::getGlobalString("game.start.engineNameO", "LOCAL FEMALE 02");
    ot::RefPtr<GameEngineInfo> infoX = getGameEngineInfoByName(nameX);
    ot::RefPtr<GameEngineInfo> infoO = getGameEngineInfoByName(nameO);

    if (getNumberOfGameEngineInfos() < 2) {
        const char* text = "Fatal error in GameConfig::initStartEngines(), less than 2 engines";
        logger.fatal(text);
        throw utils::CException(text);
    }
    if (!infoX.isNull())
        setStartGameEngineInfoId('X', infoX->getUniqueId());
    if (!infoO.isNull())
        setStartGameEngineInfoId('O', infoO->getUniqueId());

    const INT sorts[] = {LOCAL, COMPUTER, INTERNET};
    // An lExcluded of -1 means that no player is excluded. With both names unknown and a single
    // LOCAL player, X gets that one and O moves on to the best COMPUTER player.
    auto choose = [&](LONG lExcluded) {
        ot::RefPtr<GameEngineInfo> best;
        for (INT sort : sorts) {
            best = lExcluded == -1 ? getBestGameEngineInfoBySort(sort) : getBestGameEngineInfoBySort(sort, lExcluded);
            if (!best.isNull())
                break;
        }
        return best;
    };
    // Only players of unknown sorts left: no start player can be chosen, and
    // a game without players must not start.
    auto fail = [](char side) {
        String text = format("Fatal error in GameConfig::initStartEngines(), no start engine for %c", side);
        logger.fatal(text);
        throw utils::CException(text);
    };

    // A start player that is there but was refused is the player's choice
    // all the same: its stand-in plays, and the settings keep the name.
    auto standIn = [](char side, const String& name, LONG id) {
        for (const RefusedPlayer& refused : refusedPlayers) {
            if (refused.name != name)
                continue;
            (side == 'X' ? standInX : standInO) = id;
            refusedStartTexts[side == 'X' ? 0 : 1] = playerRefused(name, refused.file, refused.refused);
            logger.error(format("Error in GameConfig::initStartEngines(), start player %c: %s of %s was refused "
                                "(%s), the settings keep it",
                                side, name.c_str(), refused.file.c_str(), refused.refused.c_str()));
            return;
        }
    };

    if (infoX.isNull()) {
        ot::RefPtr<GameEngineInfo> best = choose(infoO.isNull() ? -1 : infoO->getUniqueId());
        if (best.isNull())
            fail('X');
        setStartGameEngineInfoId('X', best->getUniqueId());
        // The O step below excludes X's player through infoX, so it must not stay empty.
        infoX = getStartGameEngineInfo('X');
        logger.error(format("Error in GameConfig::initStartEngines(), gameEngineNameX: %s does not "
                            "exist",
                            nameX.c_str()));
        standIn('X', nameX, best->getUniqueId());
    }
    if (infoO.isNull()) {
        ot::RefPtr<GameEngineInfo> best = choose(infoX->getUniqueId());
        if (best.isNull())
            fail('O');
        setStartGameEngineInfoId('O', best->getUniqueId());
        logger.error(format("Error in GameConfig::initStartEngines(), gameEngineNameO: %s does not "
                            "exist",
                            nameO.c_str()));
        standIn('O', nameO, best->getUniqueId());
    }
}

// ---- lookups -------------------------------------------------------------------------

ot::RefPtr<GameEngineInfo> GameConfig::getGameEngineInfo(LONG lUniqueId)
{
    ot::AutoLock lock(getSync());
    GameEngineInfoMap& map = getGameEngineInfoMap();
    auto it = map.find(lUniqueId);
    if (it == map.end() || it->second.isNull()) {
        logger.error(format("Error in GameConfig::getGameEngineInfo(LONG lUniqueId), no engine "
                            "info for lUniqueId: %ld",
                            lUniqueId));
        return ot::RefPtr<GameEngineInfo>();
    }
    return it->second;
}

// Names need not be unique: the map is walked by ascending id, so the lowest id wins. No match
// gives an empty reference without a log line, which lets initStartEngines probe names freely.
ot::RefPtr<GameEngineInfo> GameConfig::getGameEngineInfoByName(const String& sName)
{
    ot::AutoLock lock(getSync());
    for (auto& entry : getGameEngineInfoMap())
        if (!entry.second.isNull() && entry.second->getName() == sName)
            return entry.second;
    return ot::RefPtr<GameEngineInfo>();
}

// Index 0 is the start of the list, or its end with bReverse. An index out of range is logged and
// gives an empty reference.
ot::RefPtr<GameEngineInfo> GameConfig::getGameEngineInfoSortedByRating(INT dIndex, BOOL bReverse)
{
    ot::AutoLock lock(getSync());
    if (bReverse)
        dIndex = reverseIndex(dIndex);
    GameEngineInfoVector& list = getGameEngineInfoList();
    // Checked against the list's own size as well, because the list is rebuilt by sortEngines and
    // need not match the number of players at every moment.
    if (dIndex < 0 || dIndex >= getNumberOfGameEngineInfos() || dIndex >= static_cast<INT>(list.size())) {
        logger.error(format("Error in GameConfig::getGameEngineInfoSortedByRating(INT dIndex, "
                            "bReverse), wrong dIndex: %d, bReverse: %d",
                            dIndex, bReverse));
        return ot::RefPtr<GameEngineInfo>();
    }
    return list[static_cast<size_t>(dIndex)];
}

// Finds the player with equals and not by its reference. An empty reference or a player outside
// the list gives -1, which is never mirrored.
INT GameConfig::getGameEngineInfoIndexSortedByRating(const ot::RefPtr<GameEngineInfo>& info, BOOL bReverse)
{
    if (info.isNull())
        return -1;
    ot::AutoLock lock(getSync());
    GameEngineInfoVector& list = getGameEngineInfoList();
    for (size_t i = 0; i < list.size(); ++i)
        if (info->equals(list[i]))
            return bReverse ? reverseIndex(static_cast<INT>(i)) : static_cast<INT>(i);
    return -1;
}

// Mirrors a position: with 5 players 0 becomes 4 and 4 becomes 0. An index out of range stays out
// of range, 5 becoming -1, so callers can check it after mirroring.
INT GameConfig::reverseIndex(INT dIndex) { return getNumberOfGameEngineInfos() - dIndex - 1; }

// Walks the rating list from its last position down and returns the first player of the sort, so
// the end of the list counts as the best. No such player gives an empty reference.
ot::RefPtr<GameEngineInfo> GameConfig::getBestGameEngineInfoBySort(INT dSort)
{
    for (INT position = getNumberOfGameEngineInfos() - 1; position >= 0; --position) {
        ot::RefPtr<GameEngineInfo> info = getGameEngineInfoSortedByRating(position, FALSE);
        if (!info.isNull() && info->getSort() == dSort)
            return info;
    }
    return ot::RefPtr<GameEngineInfo>();
}

ot::RefPtr<GameEngineInfo> GameConfig::getBestGameEngineInfoBySort(INT dSort, LONG lExcludedUniqueId)
{
    for (INT position = getNumberOfGameEngineInfos() - 1; position >= 0; --position) {
        ot::RefPtr<GameEngineInfo> info = getGameEngineInfoSortedByRating(position, FALSE);
        if (!info.isNull() && info->getSort() == dSort && info->getUniqueId() != lExcludedUniqueId)
            return info;
    }
    return ot::RefPtr<GameEngineInfo>();
}

// The two main files come first even when no player belongs to them, which is how a missing user
// file gets created by a store. Further files come from the rating list, each added once. The
// vector is appended to, not emptied.
void GameConfig::getAllEnginesURLs(std::vector<String>& urls)
{
    urls.push_back(ENGINES_FILE);
    urls.push_back(USER_ENGINES_FILE);
    ot::AutoLock lock(getSync());
    for (const ot::RefPtr<GameEngineInfo>& info : getGameEngineInfoList()) {
        if (info.isNull())
            continue;
        String url = info->getEnginesURL();
        if (std::find(urls.begin(), urls.end(), url) == urls.end())
            urls.push_back(url);
    }
}

// Rebuilds the rating list from the map. Copies of the players are sorted, then each is traded by
// its id for the map's own reference, so the list shares its objects with the map and a later
// change of a player is seen through both.
void GameConfig::sortEngines()
{
    ot::AutoLock lock(getSync());
    std::vector<GameEngineInfo> copies;
    for (auto& entry : getGameEngineInfoMap()) {
        if (logger.isDebugEnabled())
            logger.debug(format("GameConfig::sortEngines(), sorting of engine uniqueID: %ld", entry.first));
        if (!entry.second.isNull())
            copies.push_back(*entry.second);
    }
    // Stable, so players of equal rating keep the order of their ids.
    std::stable_sort(copies.begin(), copies.end(),
                     [](const GameEngineInfo& a, const GameEngineInfo& b) { return a.compareByRating(b) != FALSE; });
    GameEngineInfoVector sorted;
    for (GameEngineInfo& copy : copies) {
        // Takes the lock a second time on this thread, which works only because it is re-entrant.
        ot::RefPtr<GameEngineInfo> info = getGameEngineInfo(copy.getUniqueId());
        if (!info.isNull())
            sorted.push_back(info);
    }
    // Replaces the list in one step. Iterators taken earlier now belong to the discarded vector,
    // so a walk over the list must hold the lock.
    getGameEngineInfoList().swap(sorted);
}

// ---- the catalogue's files --------------------------------------------------------

void GameConfig::initAllEnginesXML()
{
    // Must come first: if anything below throws, the flag stays FALSE and no store can overwrite
    // the files with a partial catalogue.
    setCatalogueLoaded(FALSE);
    damagedEnginesFile.clear();
    damagedEnginesFailure = ot::io::ReadFailure();
    refusedPlayers.clear();
    forgetStandIns();
    GameEngineInfoMap& map = getGameEngineInfoMap();
    map.clear();
    initAllFacesXML(".");

    LONG before = highestId(map);
    ot::io::ReadFailure failure;
    // A result other than 0 means the file was not read. There is no replacement for the main
    // file, so the exception ends the load.
    if (engines::XMLEngineConfig::initializeAll(ENGINES_FILE, map, &failure) != 0)
        throw utils::CException(catalogueFailure(ENGINES_FILE, failure));
    resolveLibraries(map, before, "");

    before = highestId(map);
    if (engines::XMLEngineConfig::initializeAll(USER_ENGINES_FILE, map, &failure) != 0) {
        // A missing file is created at the next write; one that is there but
        // unreadable stays as it is.
        if (failure.kind != ot::io::ReadFailure::MISSING) {
            damagedEnginesFile = USER_ENGINES_FILE;
            damagedEnginesFailure = failure;
            logger.error(format("Error in GameConfig::initAllEnginesXML(), %s %s, its "
                                "players' changes and the start players are not saved",
                                USER_ENGINES_FILE, failure.describe().c_str()));
        }
        ot::RefPtr<GameEngineInfo> local(
            new GameEngineInfo(ENGINE_TYPE_PLAYER, LOCAL, "???", "???", createDefaultFace(LOCAL)));
        local->setRemoteName("???");
        ot::RefPtr<GameEngineInfo> server(
            new GameEngineInfo(ENGINE_TYPE_PLAYER, INTERNET, "SERVER", "SERVER", createDefaultFace(INTERNET)));
        server->setRemoteName("SERVER");
        server->setServer(TRUE);
        server->setType(ENGINE_TYPE_REMOTE);
        ot::RefPtr<GameEngineInfo> client(
            new GameEngineInfo(ENGINE_TYPE_PLAYER, INTERNET, "CLIENT", "CLIENT", createDefaultFace(INTERNET)));
        client->setRemoteName("CLIENT");
        client->setServer(FALSE);
        client->setType(ENGINE_TYPE_REMOTE);
        client->setServerURL("LOCALHOST");
        // Sealed again: type and server flag belong to the identity, and the
        // next start would otherwise find a mismatching value in the file.
        for (const ot::RefPtr<GameEngineInfo>& info : {local, server, client}) {
            // The hash has to be renewed after the last setter above and before the player enters
            // the map.
            info->updateHash();
            map[info->getUniqueId()] = info;
        }
    }
    resolveLibraries(map, before, "");

    ot::io::File plugins(PLUGINS_DIRECTORY);
    for (const String& name : plugins.list()) {
        String directory = String(PLUGINS_DIRECTORY) + "/" + name;
        // Plain files lying in the plug-ins directory are passed over; each subdirectory is one
        // plug-in.
        if (!ot::io::File(directory).isDirectory())
            continue;
        initAllFacesXML(directory);
        String file = directory + "/" + "engines.xml";
        // A directory without an engines file is allowed and contributes its faces only.
        if (!ot::io::File(file).exists())
            continue;
        if (logger.isDebugEnabled())
            logger.debug(format("GameConfig::initAllEnginesXML(), parsing file: %s", file.c_str()));
        before = highestId(map);
        // Stricter than for the user's file and for faces: a plug-in engines file that exists but
        // cannot be read ends the load.
        if (engines::XMLEngineConfig::initializeAll(file, map, &failure) != 0)
            throw utils::CException(catalogueFailure(file, failure));
        resolveLibraries(map, before, directory);
    }

    // The start players are chosen by rating, so the list must be sorted before. The flag follows
    // last, when map, list and start players are all in place.
    sortEngines();
    initStartEngines();
    setCatalogueLoaded(TRUE);
}

// Reads the matching files of the "faces" subdirectory into the shared face list, which is added
// to and not emptied here. The name test ignores case: "Faces_2.XML" is taken, "myfaces.xml" is
// not.
void GameConfig::initAllFacesXML(const String& sFacesDirectory)
{
    String directory = sFacesDirectory + "/" + "faces";
    for (const String& name : ot::io::File(directory).list()) {
        String lower = ot::StringUtils::toLowerCase(name);
        if (!ot::StringUtils::startsWith(lower, "faces") || !ot::StringUtils::endsWith(lower, ".xml"))
            continue;
        String file = directory + "/" + name;
        ot::io::File entry(file);
        if (entry.isDirectory() || !entry.exists())
            continue;
        if (logger.isDebugEnabled())
            logger.debug(format("GameConfig::initAllFacesXML(String sFacesDirectory), parsing "
                                "file: %s, start",
                                file.c_str()));
        // A damaged faces file costs its faces, not the start of the game.
        if (engines::XMLEngineConfig::initializeAllFaces(file, getFaces()) != 0)
            logger.error(format("Error during parsing of the file %s, its faces are skipped", file.c_str()));
        if (logger.isDebugEnabled())
            logger.debug(format("GameConfig::initAllFacesXML(String sFacesDirectory), parsing "
                                "file: %s, end",
                                file.c_str()));
    }
}

// Tries every file even after one has failed, so a single bad file does not keep the others from
// being written. Both output vectors are optional and are appended to.
BOOL GameConfig::storeAllEngines(std::vector<String>* unsaved, std::vector<String>* reasons)
{
    if (!isCatalogueLoaded()) {
        // Writing a catalogue that was never (or only partly) read would
        // remove every player the files hold.
        logger.error("Error in GameConfig::storeAllEngines(), the catalogue was not loaded, "
                     "nothing stored");
        return FALSE;
    }
    // Before the files are collected, so that a request arriving during the writing still leads to
    // another store.
    backgroundStores().covered();
    std::vector<String> urls;
    getAllEnginesURLs(urls);
    BOOL allStored = TRUE;
    for (const String& url : urls) {
        String cause;
        if (engines::XMLEngineConfig::storeAll(url, url, &cause) != 0) {
            logger.error(format("Error in GameConfig::storeAllEngines(), the file %s was not "
                                "stored",
                                url.c_str()));
            allStored = FALSE;
            // This file makes the result FALSE, but it is not reported again after each game; its
            // own message, getDamagedEnginesMessage, covers it.
            if (url == damagedEnginesFile)
                continue;
            if (unsaved)
                unsaved->push_back(url);
            // With no cause given, the general text naming just the file is used.
            if (reasons)
                reasons->push_back(cause.empty()
                                       ? format(ResourceBundle::getMessage("io.cataloguenotsaved"), url.c_str())
                                       : fileNotWritten(url, cause));
        }
    }
    return allStored;
}

void GameConfig::storeAllEnginesInBackground() { backgroundStores().request(); }

void GameConfig::finishBackgroundStores() { backgroundStores().finish(); }

// Compares whole parts of the name, not characters: "lib/x.so" in "./plugins/a" becomes
// "./plugins/a/lib/x.so", "lib/../x.so" is refused, and "v1..2/x.so" passes. Only the path is
// composed; whether the library exists is not checked.
String GameConfig::resolvePluginLibrary(const String& sPluginDirectory, const String& sDllName)
{
    bool refused = sDllName.empty() || sDllName[0] == '/';
    for (const String& part : ot::StringUtils::tokenize(sDllName, "/"))
        if (part == "..")
            refused = true;
    if (refused) {
        logger.error(format("Error in GameConfig::resolvePluginLibrary(String sPluginDirectory, "
                            "String sDllName), refused library name: %s in %s",
                            sDllName.c_str(), sPluginDirectory.c_str()));
        return "";
    }
    return sPluginDirectory + "/" + sDllName;
}

} // namespace game
