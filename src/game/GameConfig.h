#pragma once

#include <map>
#include <vector>

#include "ot/RefPtr.h"
#include "ot/SynchronizedObject.h"
#include "utils/utils.h"

namespace graphics {
class AnimationInfo;
class Face;
} // namespace graphics

namespace engines {
class AbstractEngine;
}

namespace game {

class GameEngineInfo;
class GameInfo;
class Properties;

typedef std::vector<ot::RefPtr<graphics::Face>> FaceVector;
typedef std::vector<ot::RefPtr<GameEngineInfo>> GameEngineInfoVector;
typedef std::map<LONG, ot::RefPtr<GameEngineInfo>> GameEngineInfoMap;
typedef std::map<LONG, ot::RefPtr<GameInfo>> GameInfoMap;

// The game configuration of the running program, all static: the settings
// values, the faces, the player catalogue (a list by rating and a map by
// unique id, which is the authority), the game types and the two start
// players. The containers are guarded by the re-entrant lock of getSync();
// functions marked "locked" take it themselves, callers that walk a container
// take it around the walk. The single values are plain words written on the
// main thread only.
//
// The catalogue is the user's history: it is written back only after it was
// loaded completely, and every file is replaced atomically.
class GameConfig {
public:
    static const INT SCREEN_WIDTH = 800;
    static const INT SCREEN_HEIGHT = 600;
    static const INT NUMBER_OF_RESOLUTIONS = 20;
    static const INT DEFAULT_SERVER_PORT = 9010;
    static const INT DEFAULT_RATING = 800;

    // ---- life cycle (main thread) -----------------------------------------
    // Copies the settings into the single values.
    static void load();
    // load, the game types, the auto-advice mode, then the catalogue; an
    // exception of the catalogue ends the start-up.
    static void init();
    // Writes the stored values and the start players' names into the settings
    // and the settings file. Does nothing unless the settings were loaded and,
    // once init began, the catalogue too.
    static void store();
    // Empties the containers and forgets the start players; nothing is stored
    // after it until the next load.
    static void cleanup();
    static void loadAutoAdviceMode();
    // Removes what writes cut off by a kill left beside the settings, the
    // engines files and the saved games; init runs it first.
    static void removeStaleTemporaries();
    static BOOL isSettingsLoaded();
    static BOOL isCatalogueLoaded();

    // ---- lock and containers ------------------------------------------------
    static ot::RefPtr<ot::SynchronizedObject> getSync();
    static FaceVector& getFaces();
    static GameEngineInfoVector& getGameEngineInfoList();
    static GameEngineInfoMap& getGameEngineInfoMap();
    static GameInfoMap& getGameInfoMap();
    static GameEngineInfoVector::iterator beginGameEngineInfos();
    static GameEngineInfoVector::iterator endGameEngineInfos();
    static void addGameEngineInfo(const ot::RefPtr<GameEngineInfo>& info);
    static void removeGameEngineInfo(LONG lUniqueId);
    static void addGameInfo(const ot::RefPtr<GameInfo>& info);
    static void removeGameInfo(LONG lGameType);
    static INT getNumberOfGameEngineInfos();
    static INT getNumberOfGameInfos();
    static INT getNumberOfFaces();
    static ot::RefPtr<graphics::Face> getFace(INT dIndex);

    // ---- single values --------------------------------------------------------
    static INT getServerPort();
    // Taken only within 1024..65535; returns the port in force.
    static INT setServerPort(INT dPort);
    static INT getServerPortDefault();
    static INT setServerPortDefault(INT dPort);
    static BOOL isDownloadAnimations();
    static void setDownloadAnimations(BOOL bDownloadAnimations);
    static BOOL isProxyUsed();
    static void setProxyUsed(BOOL bProxyUsed);
    static String getProxyHost();
    static void setProxyHost(const String& sHost);
    static INT getProxyPort();
    static void setProxyPort(INT dPort);
    static String getProxyUsername();
    static void setProxyUsername(const String& sUsername);
    // Held as the settings file holds it; never logged.
    static String getProxyPassword();
    static void setProxyPassword(const String& sPassword);
    static INT getFullscreenResolution();
    // Clamped to 0..19.
    static void setFullscreenResolution(INT dResolution);
    static BOOL isFullscreen();
    static void setFullscreen(BOOL bFullscreen);
    static LONG getStartGameType();
    static void setStartGameType(LONG lGameType);
    static BOOL isShowMoveNumbers();
    static void setShowMoveNumbers(BOOL bShowMoveNumbers);
    static BOOL isAutoAdviceMode();
    // Also the auto-advice flag of game type 1.
    static void setAutoAdviceMode(BOOL bAutoAdviceMode);
    static String getSaveFileName();
    static void setSaveFileName(const String& sSaveFileName);
    // The product's home page, read from "product.homepage" on each call; only
    // an http or https address is taken, anything else gives the default.
    static String getHomePage();

    // ---- derived values -------------------------------------------------------
    // The computer's name, with ":port" when the port is not the default.
    static String getLocalServerName();
    static INT getScreenWidth();
    static INT getScreenHeight();
    static INT getScreenOffsetX();
    static INT getScreenOffsetY();

    // ---- game types and full-screen resolutions -----------------------------
    // Builds the nine game types.
    static void initGameInfos();
    static ot::RefPtr<GameInfo> getGameInfo(LONG lGameType);
    static ot::RefPtr<GameInfo> getStartGameInfo();
    // "" outside 0..19.
    static String getFullscreenResolutionName(INT dIndex);
    static INT getFullscreenResolutionWidth(INT dIndex);
    static INT getFullscreenResolutionHeight(INT dIndex);
    static INT getFullscreenWidth();
    static INT getFullscreenHeight();

    // ---- player descriptions ------------------------------------------------
    static String sortToString(INT dSort);
    static INT parseSort(const String& sSort);
    // "./engines.xml" for sort 1, "./engines_user.xml" for every other sort.
    static String getEnginesURL(INT dSort);
    // A player from the "engine_" keys of the properties; never empty.
    // The text attribute index of a player takes when its element lacks it.
    static String getAttributeDefault(INT index);
    static ot::RefPtr<GameEngineInfo> createGameEngineInfo(const String& enginePrefix,
                                                           const ot::RefPtr<Properties>& enginesProperties);

    // ---- faces ------------------------------------------------------------------
    // A face from the "face_" keys; never empty, defaults for missing slots.
    static ot::RefPtr<graphics::Face> createFace(const String& facePrefix,
                                                 const ot::RefPtr<Properties>& faceProperties);
    // The built-in face of sort 0 or 2; empty for other sorts.
    static ot::RefPtr<graphics::Face> createDefaultFace(INT dSort);
    // The description of file, or of defaultFile marked as a fallback when
    // file is missing or of no known format.
    static ot::RefPtr<graphics::AnimationInfo> createAnimationInfo(const String& sFile, INT dPlayMode,
                                                                   const String& sDefaultFile, INT dDefaultPlayMode);

    // ---- start players and lookups -------------------------------------------
    static LONG getStartGameEngineInfoId(CHAR cSquare);
    static void setStartGameEngineInfoId(CHAR cSquare, LONG lUniqueId);
    static ot::RefPtr<GameEngineInfo> getStartGameEngineInfo(CHAR cSquare);
    static void initStartEngines();
    static ot::RefPtr<GameEngineInfo> getGameEngineInfo(LONG lUniqueId);
    static ot::RefPtr<GameEngineInfo> getGameEngineInfoByName(const String& sName);
    static ot::RefPtr<GameEngineInfo> getGameEngineInfoSortedByRating(INT dIndex, BOOL bReverse);
    static INT getGameEngineInfoIndexSortedByRating(const ot::RefPtr<GameEngineInfo>& info, BOOL bReverse);
    static INT reverseIndex(INT dIndex);
    static ot::RefPtr<GameEngineInfo> getBestGameEngineInfoBySort(INT dSort);
    static ot::RefPtr<GameEngineInfo> getBestGameEngineInfoBySort(INT dSort, LONG lExcludedUniqueId);
    static void getAllEnginesURLs(std::vector<String>& urls);
    static void sortEngines();

    // ---- engine factory ---------------------------------------------------------
    // In GameConfigFactory.cpp, apart from the catalogue, since it pulls in
    // every engine. A plug-in player's library is GameEngineInfo::getDllPath,
    // never the stored name.
    // A new engine for the player of that id, or null (no such player, a
    // type the factory does not build, a library that does not load); the
    // caller owns it.
    static engines::AbstractEngine* createGameEngine(LONG lUniqueId);
    // The human (type 0) and network (type 1) players are built by the layers
    // above the model, which register their makers here at start-up; without
    // a maker such a player gets no engine. A null maker unregisters.
    using EngineMaker = engines::AbstractEngine* (*)(const ot::RefPtr<GameEngineInfo>& info);
    static void setEngineMaker(LONG lType, EngineMaker maker);
    static engines::AbstractEngine* createGameEngineX();
    static engines::AbstractEngine* createGameEngineO();
    // ---------------------------------------------------------------------------

    // ---- the catalogue's files ------------------------------------------------
    static void initAllEnginesXML();
    static void initAllFacesXML(const String& sFacesDirectory);
    // Writes every engines file; TRUE when all were written. Does nothing
    // (and answers FALSE) unless the catalogue was loaded completely. The
    // files that could not be written (a full disk, a file damaged since the
    // start, one the player made read-only) go to unsaved, the damaged file
    // known since the start aside; the player's text of each failure, naming
    // the file and its cause, goes to reasons.
    static BOOL storeAllEngines(std::vector<String>* unsaved = nullptr, std::vector<String>* reasons = nullptr);
    // storeAllEngines on a thread of its own; returns at once. The player's
    // text of each failure goes to the message strip.
    static void storeAllEnginesInBackground();
    // Waits for a store requested so far, then ends that thread (a later
    // request starts it again). cleanup runs it first.
    static void finishBackgroundStores();
    // The engines file that exists but could not be read, "" when none: its
    // players' changes are not saved, nor the start players chosen without it.
    static String getDamagedEnginesFile();
    // The message-strip text that says so and why, "" when no file is damaged.
    static String getDamagedEnginesMessage();
    // A player element the reader refused: its name, its file and the value
    // refused ("type=forty"). Forgotten when initAllEnginesXML starts again.
    static void noteRefusedPlayer(const String& sName, const String& sFile, const String& sRefused);
    // The strip's texts for the start players of the settings that were
    // refused: a stand-in plays, and the settings keep the refused player's
    // name until another one is chosen for that side.
    static std::vector<String> getRefusedStartPlayerMessages();
    // True while the side's start player is the stand-in for a refused one.
    static BOOL isStartPlayerStandIn(CHAR cSquare);
    // The plug-in library dllName inside pluginDirectory, "" (and a log line)
    // when the name is empty, absolute or steps out with "..".
    static String resolvePluginLibrary(const String& sPluginDirectory, const String& sDllName);

private:
    GameConfig() = delete;

    static void setCatalogueLoaded(BOOL bLoaded);
    static void resetStartEngines();
};

} // namespace game

using game::GameConfig;
