/*
 * Keeps the program's settings in one process-wide object, fills it from the properties and hands
 * it back to them on store. init() clears leftovers of interrupted writes, loads the settings,
 * builds the game types, applies the advice mode and then reads the engines, in that order because
 * later steps use earlier results. store() writes nothing until that sequence has completed, and
 * cleanup() closes the gate again. Engine infos, game types and faces live in shared containers
 * guarded by the lock from getSync(), which must be re-entrant because methods holding it call
 * others that take it.
 */
#include "game/GameConfig.h"

#include <log4cpp/Category.hh>

#include "game/GameEngineInfo.h"
#include "game/GameInfo.h"
#include "game/MessageDoor.h"
#include "game/Properties.h"
#include "graphics/faces/Face.h"
#include "ot/AutoLock.h"
#include "ot/StringUtils.h"
#include "ot/io/File.h"
#include "ot/io/FileIO.h"

// The store's settings values, lock and containers; the game types and the
// full-screen resolutions. The catalogue's lookups and files and the faces
// live in GameConfigCatalogue.cpp and GameConfigFaces.cpp.

namespace game {

namespace {

log4cpp::Category& logger = getCategory("game.GameConfig");

// These initial values are in force until load() has run. A serverPort of -1 lies outside the
// valid range, so it can only mean that no port has been accepted yet.
struct Values {
    INT serverPort = -1;
    INT serverPortDefault = GameConfig::DEFAULT_SERVER_PORT;
    BOOL downloadAnimations = TRUE;
    BOOL proxyUsed = FALSE;
    String proxyHost;
    INT proxyPort = -1;
    String proxyUsername;
    String proxyPassword;
    INT fullscreenResolution = 0;
    BOOL fullscreen = FALSE;
    LONG startGameType = 0;
    BOOL showMoveNumbers = TRUE;
    BOOL autoAdviceMode = TRUE;
    String saveFileName = "./saves/save.xml";
    // TRUE only between the end of load() and cleanup(); store() relies on it to leave the user's
    // file alone.
    BOOL settingsLoaded = FALSE;
    // init began; until the catalogue is loaded nothing may be stored.
    BOOL initStarted = FALSE;
};

// Built on the first call, so the order in which static objects of other units are constructed
// does not matter. The object lives until the process ends: cleanup() resets its two flags but
// leaves the settings themselves as they are.
Values& values()
{
    static Values v;
    return v;
}

// A row is addressed by its index, and that index is what the settings file holds.
struct Resolution {
    const char* name;
    INT width;
    INT height;
};

// Append new rows rather than inserting or sorting: a saved index of 5 means 1280 X 768 and would
// silently select another resolution if the rows moved. Keep the row count equal to
// NUMBER_OF_RESOLUTIONS, since missing rows would be zero-filled, with a null name and no size.
const Resolution RESOLUTIONS[GameConfig::NUMBER_OF_RESOLUTIONS] = {
    {"800 X 600", 800, 600},     {"1024 X 600", 1024, 600},   {"1024 X 768", 1024, 768},   {"1152 X 864", 1152, 864},
    {"1200 X 800", 1200, 800},   {"1280 X 768", 1280, 768},   {"1280 X 800", 1280, 800},   {"1280 X 960", 1280, 960},
    {"1280 X 1024", 1280, 1024}, {"1366 X 768", 1366, 768},   {"1400 X 1050", 1400, 1050}, {"1440 X 900", 1440, 900},
    {"1600 X 900", 1600, 900},   {"1600 X 1024", 1600, 1024}, {"1600 X 1200", 1600, 1200}, {"1680 X 1050", 1680, 1050},
    {"1920 X 1080", 1920, 1080}, {"1920 X 1200", 1920, 1200}, {"1920 X 1440", 1920, 1440}, {"2048 X 1536", 2048, 1536}};

// Both ends are included: 1024 and 65535 pass, 1023 and 65536 do not. Ports below 1024 are the
// system ports, which many platforms reserve for privileged processes.
bool isValidPort(INT dPort) { return dPort >= 1024 && dPort <= 65535; }

} // namespace

// ---- life cycle ------------------------------------------------------------------

void GameConfig::load()
{
    Values& v = values();
    // The default comes first because the next line uses it as the fallback for a missing
    // server.port. An invalid default in the file is refused by the setter and leaves the built-in
    // one in place.
    setServerPortDefault(Properties::getGlobalInt("server.port.default", DEFAULT_SERVER_PORT));
    INT port = Properties::getGlobalInt("server.port", v.serverPortDefault);
    // The setter returns the port in force after the call, so a difference means the value was
    // refused. With 80 in the file on a first load it returns -1, and the default takes over.
    if (setServerPort(port) != port) {
        // The server must never be started on, nor the file given back, -1.
        logger.error(format("Error in GameConfig::load(), invalid server.port: %d, the default "
                            "port %d is used",
                            port, v.serverPortDefault));
        v.serverPort = v.serverPortDefault;
    }
    setDownloadAnimations(Properties::getGlobalBool("game.download.animations", true));
    setProxyUsed(Properties::getGlobalBool("client.proxy.usage", false));
    // The host, the user name and the password go through setters that trim them, so blanks around
    // a value in the file do not become part of it.
    setProxyHost(Properties::getGlobalString("client.proxy.host", ""));
    setProxyPort(Properties::getGlobalInt("client.proxy.port", 1234));
    setProxyUsername(Properties::getGlobalString("client.proxy.username", "mirel"));
    setProxyPassword(Properties::getGlobalString("client.proxy.password", "mirel"));
    // The setter clamps the index, so a number beyond the table selects the last resolution and a
    // negative one the first.
    setFullscreenResolution(Properties::getGlobalInt("graphics.screen.fullscreen.resolution", 0));
    setFullscreen(Properties::getGlobalBool("graphics.screen.fullscreen", false));
    // Taken over without a check against the known types, which do not exist yet at this point of
    // init(); getStartGameInfo() gives an empty pointer for an unknown id.
    setStartGameType(static_cast<LONG>(Properties::getGlobalLong("game.start.type", 0)));
    setShowMoveNumbers(Properties::getGlobalBool("game.showmovenumbers", true));
    // Set last, so that a load cut short by an exception leaves store() locked.
    v.settingsLoaded = TRUE;
}

// Adds up what was removed next to each file the program writes: the settings, the two engines
// files, each plugin's engines file and the saved games. init() calls it before anything is read.
void GameConfig::removeStaleTemporaries()
{
    int removed = 0;
    // The properties object may not exist; its file name can only be asked for when it does.
    if (!applicationProperties.isNull())
        removed += ot::io::removeStaleTemporaries(applicationProperties->getFileName());
    removed += ot::io::removeStaleTemporaries("./engines.xml");
    removed += ot::io::removeStaleTemporaries("./engines_user.xml");
    // Each name listed under ./plugins is taken as a plugin directory with its own engines.xml.
    for (const String& name : ot::io::File("./plugins").list())
        removed += ot::io::removeStaleTemporaries("./plugins/" + name + "/engines.xml");
    // Saved games have no fixed name, so here the whole directory is searched by suffix instead of
    // asking for one file.
    removed += ot::io::removeStaleTemporariesIn(Properties::getGlobalString("game.saves.dir", "./saves/"), ".xml");
    if (removed > 0)
        logger.info(format("GameConfig::removeStaleTemporaries(), removed %d temporary files of "
                           "interrupted writes",
                           removed));
}

void GameConfig::init()
{
    // Raised before any work: if a later step throws, store() sees a started but incomplete
    // initialisation and refuses to write.
    values().initStarted = TRUE;
    removeStaleTemporaries();
    load();
    // Must precede loadAutoAdviceMode(), which passes the loaded mode on to the training type and
    // finds it only once it is in the map. Until then that type carries the mode's initial value.
    initGameInfos();
    loadAutoAdviceMode();
    initAllEnginesXML();
}

// Goes through the setter rather than assigning the value, so that the training game type is
// updated as well.
void GameConfig::loadAutoAdviceMode() { setAutoAdviceMode(Properties::getGlobalBool("game.autoadvicemode", true)); }

void GameConfig::store()
{
    Values& v = values();
    // Two cases are blocked: load() never finished, or init() began and the catalogue is not
    // loaded. A caller that ran load() alone, without init(), has initStarted FALSE and may store.
    if (!v.settingsLoaded || (v.initStarted && !isCatalogueLoaded())) {
        // A start-up that failed before or while the configuration was read
        // must not replace the user's file with what it got so far.
        logger.error("Error in GameConfig::store(), the configuration was not loaded completely, "
                     "nothing stored");
        return;
    }
    Properties::setGlobalInt("server.port", v.serverPort);
    Properties::setGlobalInt("server.port.default", v.serverPortDefault);
    // BOOL is an integer type; the comparison turns every nonzero value into a proper true.
    Properties::setGlobalBool("game.download.animations", v.downloadAnimations != FALSE);
    Properties::setGlobalBool("game.autoadvicemode", v.autoAdviceMode != FALSE);
    Properties::setGlobalInt("graphics.screen.fullscreen.resolution", getFullscreenResolution());
    Properties::setGlobalBool("graphics.screen.fullscreen", v.fullscreen != FALSE);
    Properties::setGlobalLong("game.start.type", v.startGameType);
    Properties::setGlobalBool("game.showmovenumbers", v.showMoveNumbers != FALSE);

    // Start players chosen without a damaged engines file would replace the
    // player's own at the next start.
    const bool storeStartPlayers = getDamagedEnginesFile().empty();
    if (!storeStartPlayers)
        logger.error(format("Error in GameConfig::store(), %s was damaged, the start players are "
                            "not stored",
                            getDamagedEnginesFile().c_str()));
    const char sides[] = {'X', 'O'};
    for (char side : sides) {
        // Only the start players are skipped; the settings above are still written, and the names
        // already in the properties stay untouched.
        if (!storeStartPlayers)
            break;
        if (isStartPlayerStandIn(side)) {
            logger.error(format("Error in GameConfig::store(), the start player %c was refused while loading, "
                                "its name is kept",
                                side));
            continue;
        }
        ot::RefPtr<GameEngineInfo> info;
        // An id of -1 means that no start player is set. Both this and an id without an info leave
        // the pointer null, so one check below covers the two cases.
        LONG id = getStartGameEngineInfoId(side);
        if (id != -1)
            info = getGameEngineInfo(id);
        if (info.isNull()) {
            logger.error(format("Error in GameConfig::store(), null next gameEngineInfo %c, "
                                "unable to store the name",
                                side));
            continue;
        }
        // The side is appended to the key, giving game.start.engineNameX and
        // game.start.engineNameO. The name is stored, not the id used to look the player up.
        Properties::setGlobalString(String("game.start.engineName") + side, info->getName());
    }
    // The file is written once, after all the keys have been set. Without a properties object the
    // step is skipped silently.
    if (!applicationProperties.isNull() && !applicationProperties->store()) {
        logger.error("Error in GameConfig::store(), the settings file could not be written");
        if (!applicationProperties->getStoreFailure().empty())
            postMessage(applicationProperties->getStoreFailure(), 1);
    }
}

void GameConfig::cleanup()
{
    // Called before the lock is taken: a background store that needed the same lock could not end
    // while this thread held it.
    finishBackgroundStores();
    ot::AutoLock lock(getSync());
    getFaces().clear();
    getGameEngineInfoList().clear();
    getGameEngineInfoMap().clear();
    getGameInfoMap().clear();
    resetStartEngines();
    setCatalogueLoaded(FALSE);
    // With the flags down, a store() after the cleanup is refused, so the emptied catalogue cannot
    // reach the user's file. A new init() starts from the same state as the first.
    values().settingsLoaded = FALSE;
    values().initStarted = FALSE;
}

BOOL GameConfig::isSettingsLoaded() { return values().settingsLoaded; }

// ---- lock and containers ----------------------------------------------------------

ot::RefPtr<ot::SynchronizedObject> GameConfig::getSync()
{
    // One lock for all the containers, created on first use and handed out as a shared pointer. It
    // must be re-entrant: getFace() holds it while getNumberOfFaces() takes it again.
    static ot::RefPtr<ot::SynchronizedObject> sync(new ot::SynchronizedObject());
    return sync;
}

// Returns the container itself without locking. Callers hold getSync() for as long as they use the
// reference, as the methods below do; the same goes for the next three accessors.
FaceVector& GameConfig::getFaces()
{
    static FaceVector faces;
    return faces;
}

// Keeps the infos in the order they were added, for walking through them; the map beside it serves
// lookups by unique id. Change both together, as addGameEngineInfo() and removeGameEngineInfo()
// do.
GameEngineInfoVector& GameConfig::getGameEngineInfoList()
{
    static GameEngineInfoVector list;
    return list;
}

GameEngineInfoMap& GameConfig::getGameEngineInfoMap()
{
    static GameEngineInfoMap map;
    return map;
}

GameInfoMap& GameConfig::getGameInfoMap()
{
    static GameInfoMap map;
    return map;
}

// Hold getSync() from this call to the end of the loop, since adding or removing an info
// invalidates the iterators.
GameEngineInfoVector::iterator GameConfig::beginGameEngineInfos() { return getGameEngineInfoList().begin(); }

GameEngineInfoVector::iterator GameConfig::endGameEngineInfos() { return getGameEngineInfoList().end(); }

// Ignores a null info. Expects an id that is not in use yet: the list would take a second entry
// for it, while the map would replace the first.
void GameConfig::addGameEngineInfo(const ot::RefPtr<GameEngineInfo>& info)
{
    if (info.isNull())
        return;
    ot::AutoLock lock(getSync());
    getGameEngineInfoList().push_back(info);
    getGameEngineInfoMap()[info->getUniqueId()] = info;
}

void GameConfig::removeGameEngineInfo(LONG lUniqueId)
{
    ot::AutoLock lock(getSync());
    GameEngineInfoVector& list = getGameEngineInfoList();
    for (auto it = list.begin(); it != list.end(); ++it) {
        if (!it->isNull() && (*it)->getUniqueId() == lUniqueId) {
            list.erase(it);
            // The erase has invalidated the iterator, so the loop must not go on. An id that is
            // not found leaves both containers unchanged.
            break;
        }
    }
    getGameEngineInfoMap().erase(lUniqueId);
}

void GameConfig::addGameInfo(const ot::RefPtr<GameInfo>& info)
{
    if (info.isNull())
        return;
    ot::AutoLock lock(getSync());
    // insert keeps an existing entry, unlike the assignment used for engine infos: the first info
    // added for a type stays until removeGameInfo() or cleanup() takes it out.
    getGameInfoMap().insert(std::make_pair(info->getType(), info));
}

void GameConfig::removeGameInfo(LONG lGameType)
{
    ot::AutoLock lock(getSync());
    getGameInfoMap().erase(lGameType);
}

INT GameConfig::getNumberOfGameEngineInfos()
{
    ot::AutoLock lock(getSync());
    // Counts the map and therefore distinct ids, not the entries of the list.
    return static_cast<INT>(getGameEngineInfoMap().size());
}

INT GameConfig::getNumberOfGameInfos()
{
    ot::AutoLock lock(getSync());
    return static_cast<INT>(getGameInfoMap().size());
}

INT GameConfig::getNumberOfFaces()
{
    ot::AutoLock lock(getSync());
    return static_cast<INT>(getFaces().size());
}

// Valid indexes run from 0 to the number of faces minus 1. Others are logged and give an empty
// pointer, so callers have to test the result. The check and the access share one lock, so the
// faces cannot change in between.
ot::RefPtr<graphics::Face> GameConfig::getFace(INT dIndex)
{
    ot::AutoLock lock(getSync());
    if (dIndex < 0 || dIndex >= getNumberOfFaces()) {
        logger.error(format("Error in GameConfig::getFace(INT dIndex), wrong dIndex: %d", dIndex));
        return ot::RefPtr<graphics::Face>();
    }
    return getFaces()[static_cast<size_t>(dIndex)];
}

// ---- single values ------------------------------------------------------------------

INT GameConfig::getServerPort() { return values().serverPort; }

// An invalid port leaves the current one in force. The return value is the port after the call,
// and load() compares it with its argument to detect a refusal.
INT GameConfig::setServerPort(INT dPort)
{
    if (isValidPort(dPort))
        values().serverPort = dPort;
    return values().serverPort;
}

INT GameConfig::getServerPortDefault() { return values().serverPortDefault; }

// Follows the same rule as setServerPort(). It does not touch the port in use, even when that port
// was taken from the earlier default.
INT GameConfig::setServerPortDefault(INT dPort)
{
    if (isValidPort(dPort))
        values().serverPortDefault = dPort;
    return values().serverPortDefault;
}

BOOL GameConfig::isDownloadAnimations() { return values().downloadAnimations; }

// A value other than 0 or 1 is logged but kept; store() then writes it as true.
void GameConfig::setDownloadAnimations(BOOL bDownloadAnimations)
{
    if (bDownloadAnimations != 0 && bDownloadAnimations != 1)
        logger.error(format("GameConfig::setDownloadAnimations(BOOL bDownloadAnimations), "
                            "bDownloadAnimations: %d",
                            bDownloadAnimations));
    values().downloadAnimations = bDownloadAnimations;
}

BOOL GameConfig::isProxyUsed() { return values().proxyUsed; }
void GameConfig::setProxyUsed(BOOL bProxyUsed) { values().proxyUsed = bProxyUsed; }
String GameConfig::getProxyHost() { return values().proxyHost; }
void GameConfig::setProxyHost(const String& sHost) { values().proxyHost = ot::StringUtils::trim(sHost); }
INT GameConfig::getProxyPort() { return values().proxyPort; }
void GameConfig::setProxyPort(INT dPort) { values().proxyPort = dPort; }
String GameConfig::getProxyUsername() { return values().proxyUsername; }

void GameConfig::setProxyUsername(const String& sUsername)
{
    values().proxyUsername = ot::StringUtils::trim(sUsername);
}

String GameConfig::getProxyPassword() { return values().proxyPassword; }

void GameConfig::setProxyPassword(const String& sPassword)
{
    values().proxyPassword = ot::StringUtils::trim(sPassword);
}

INT GameConfig::getFullscreenResolution()
{
    ot::AutoLock lock(getSync());
    return values().fullscreenResolution;
}

void GameConfig::setFullscreenResolution(INT dResolution)
{
    // The clamp guarantees an index inside the table, so the width and height lookups for the
    // current resolution do not reach their fallback.
    if (dResolution < 0)
        dResolution = 0;
    if (dResolution >= NUMBER_OF_RESOLUTIONS)
        dResolution = NUMBER_OF_RESOLUTIONS - 1;
    ot::AutoLock lock(getSync());
    values().fullscreenResolution = dResolution;
}

BOOL GameConfig::isFullscreen() { return values().fullscreen; }
void GameConfig::setFullscreen(BOOL bFullscreen) { values().fullscreen = bFullscreen; }
LONG GameConfig::getStartGameType() { return values().startGameType; }
void GameConfig::setStartGameType(LONG lGameType) { values().startGameType = lGameType; }
BOOL GameConfig::isShowMoveNumbers() { return values().showMoveNumbers; }
void GameConfig::setShowMoveNumbers(BOOL bShowMoveNumbers) { values().showMoveNumbers = bShowMoveNumbers; }
BOOL GameConfig::isAutoAdviceMode() { return values().autoAdviceMode; }

void GameConfig::setAutoAdviceMode(BOOL bAutoAdviceMode)
{
    // Kept even while the map is still empty, because initGameInfos() passes this value to the
    // training type when it builds it.
    values().autoAdviceMode = bAutoAdviceMode;
    ot::AutoLock lock(getSync());
    GameInfoMap& map = getGameInfoMap();
    // 1 is the id of the training mode in initGameInfos(), the one type whose advice follows this
    // setting.
    auto it = map.find(1);
    if (it != map.end() && !it->second.isNull())
        it->second->setAutoAdvice(bAutoAdviceMode);
}

String GameConfig::getSaveFileName() { return values().saveFileName; }
void GameConfig::setSaveFileName(const String& sSaveFileName) { values().saveFileName = sSaveFileName; }

String GameConfig::getHomePage()
{
    // Without an address of its own the game's home is its help page.
    const String sDefault =
        ot::io::File::getCurrentDirectory() + ot::io::File::separator + "help" + ot::io::File::separator + "index.html";
    String s = ot::StringUtils::trim(Properties::getGlobalString("product.homepage", ""));
    // The address goes to the desktop's opener: a file, an option or another
    // scheme from an edited settings file is not passed on.
    for (const char* scheme : {"https://", "http://"}) {
        const String prefix(scheme);
        // The size test demands at least one character after the prefix, so a bare scheme is
        // refused. The comparison is case-sensitive: a scheme in capitals also ends at the help
        // page.
        if (s.size() > prefix.size() && s.compare(0, prefix.size(), prefix) == 0)
            return s;
    }
    // An empty setting is the normal way to ask for the help page and gives no warning.
    if (!s.empty())
        logger.warn("product.homepage is not an http or https address, using the help page");
    return sDefault;
}

// ---- derived values ------------------------------------------------------------------

String GameConfig::getLocalServerName()
{
    // Room for the 15 characters of a NetBIOS computer name and the terminating zero. On success
    // Windows sets size to the length without that zero, which is why the string can be built from
    // buffer and size.
    char buffer[16] = {0};
    DWORD size = sizeof(buffer);
    String name = GetComputerNameA(buffer, &size) ? String(buffer, size) : String("LOCALHOST");
    if (name.empty())
        name = "LOCALHOST";
    // The port is shown only when it differs from the default. With a default of 4000, a machine
    // PC serving on 5000 is named PC:5000, and on 4000 just PC.
    if (getServerPort() != getServerPortDefault())
        name += ":" + intToString(getServerPort());
    return name;
}

// In a window the size is fixed; in full screen it is that of the chosen resolution.
INT GameConfig::getScreenWidth() { return isFullscreen() ? getFullscreenWidth() : SCREEN_WIDTH; }
INT GameConfig::getScreenHeight() { return isFullscreen() ? getFullscreenHeight() : SCREEN_HEIGHT; }
// Half of the surplus width, which centres the fixed-size picture on the full screen. If
// SCREEN_WIDTH were 800, a width of 1280 would give (1280 - 800) / 2 = 240. In a window there is
// nothing to centre.
INT GameConfig::getScreenOffsetX() { return isFullscreen() ? (getFullscreenWidth() - SCREEN_WIDTH) / 2 : 0; }
INT GameConfig::getScreenOffsetY() { return isFullscreen() ? (getFullscreenHeight() - SCREEN_HEIGHT) / 2 : 0; }

// ---- game types and resolutions --------------------------------------------------

void GameConfig::initGameInfos()
{
    // The limit is in milliseconds, so 10000 stands for the 10 seconds in the name; -1, as used
    // for the two untimed types below, means no limit. The ids are saved as the start game type
    // and should keep their meaning.
    struct Type {
        LONG id;
        const char* name;
        LONG limit;
        const char* picture;
    };
    // Built in this order; the map orders them by id.
    const Type timed[] = {{2, "TIME GAME 10S", 10000, "gfx/menu_items/game/10s.png"},
                          {3, "TIME GAME 1M", 60000, "gfx/menu_items/game/1m.png"},
                          {4, "TIME GAME 2M", 120000, "gfx/menu_items/game/2m.png"},
                          {5, "TIME GAME 5M", 300000, "gfx/menu_items/game/5m.png"},
                          {6, "TIME GAME 10M", 600000, "gfx/menu_items/game/10m.png"},
                          {7, "TIME GAME 15M", 900000, "gfx/menu_items/game/15m.png"},
                          {8, "TIME GAME 20M", 1200000, "gfx/menu_items/game/20m.png"}};
    for (const Type& t : timed)
        addGameInfo(new GameInfo(t.id, t.name, "BEAT TIME LIMIT", t.limit, t.picture, FALSE));
    // The only type that receives the advice mode; the others pass FALSE. During init() this is
    // still the initial value, which loadAutoAdviceMode() then replaces.
    addGameInfo(new GameInfo(1, "TRAINING MODE", "JUST TRAIN, NO RATING NO LIMIT", -1,
                             "gfx/menu_items/game/training.png", isAutoAdviceMode()));
    addGameInfo(new GameInfo(0, "NORMAL MODE", "ORDINARY CHOICE", -1, "gfx/menu_items/game/normal.png", FALSE));
}

// An unknown type is logged and gives an empty pointer, which callers must expect; a Game without
// a type plays untimed.
ot::RefPtr<GameInfo> GameConfig::getGameInfo(LONG lGameType)
{
    ot::AutoLock lock(getSync());
    GameInfoMap& map = getGameInfoMap();
    auto it = map.find(lGameType);
    if (it == map.end()) {
        logger.error(format("Error in GameConfig::getGameInfo(LONG lGameType), no game info for "
                            "lGameType: %ld",
                            lGameType));
        return ot::RefPtr<GameInfo>();
    }
    return it->second;
}

// The start type comes from the settings file unchecked, so the result can be empty.
ot::RefPtr<GameInfo> GameConfig::getStartGameInfo() { return getGameInfo(getStartGameType()); }

// An index outside the table gives an empty text here, while the width and height below fall back
// to the window's size.
String GameConfig::getFullscreenResolutionName(INT dIndex)
{
    if (dIndex < 0 || dIndex >= NUMBER_OF_RESOLUTIONS)
        return "";
    return RESOLUTIONS[dIndex].name;
}

INT GameConfig::getFullscreenResolutionWidth(INT dIndex)
{
    if (dIndex < 0 || dIndex >= NUMBER_OF_RESOLUTIONS)
        return SCREEN_WIDTH;
    return RESOLUTIONS[dIndex].width;
}

INT GameConfig::getFullscreenResolutionHeight(INT dIndex)
{
    if (dIndex < 0 || dIndex >= NUMBER_OF_RESOLUTIONS)
        return SCREEN_HEIGHT;
    return RESOLUTIONS[dIndex].height;
}

INT GameConfig::getFullscreenWidth() { return getFullscreenResolutionWidth(getFullscreenResolution()); }
INT GameConfig::getFullscreenHeight() { return getFullscreenResolutionHeight(getFullscreenResolution()); }

// ---- sorts ---------------------------------------------------------------------------

String GameConfig::sortToString(INT dSort)
{
    // All values except COMPUTER and INTERNET become LOCAL, so the text made from an invalid sort
    // reads back through parseSort() as LOCAL.
    switch (dSort) {
    case COMPUTER: return "COMPUTER";
    case INTERNET: return "INTERNET";
    default: return "LOCAL";
    }
}

// The match is exact and case-sensitive: "local" gives ENGINE_SORT_NONE, which lets the caller
// tell bad text from a real sort.
INT GameConfig::parseSort(const String& sSort)
{
    if (sSort == "LOCAL")
        return LOCAL;
    if (sSort == "COMPUTER")
        return COMPUTER;
    if (sSort == "INTERNET")
        return INTERNET;
    return ENGINE_SORT_NONE;
}

String GameConfig::getEnginesURL(INT dSort)
{
    // Computer players have a file of their own; local and internet players share the user file.
    // An invalid sort also ends at the user file.
    if (dSort == COMPUTER)
        return "./engines.xml";
    // Asking for the debug level first saves formatting a message that would not be written.
    if (dSort != LOCAL && dSort != INTERNET && logger.isDebugEnabled())
        logger.debug(format("GameConfig::getEnginesURL(INT dSort), invalid value of dSort: %d", dSort));
    return "./engines_user.xml";
}

} // namespace game
