// Program entry, start-up and shutdown.
#include "vorlane.h"

#include <atomic>
#include <cerrno>
#include <cstdio>
#include <cstring>
#include <memory>
#include <vector>

#include <unistd.h>

#include "RepeatWMButtonDown.h"
#include "RepeatWMKeyDown.h"
#include "engines/CPauseException.h"
#include "engines/CStopException.h"
#include "engines/EngineException.h"
#include "engines/PlayerEngine.h"
#include "game/EngineCall.h"
#include "game/FileReasons.h"
#include "game/Game.h"
#include "game/GameConfig.h"
#include "game/Properties.h"
#include "game/Referee.h"
#include "game/ResourceBundle.h"
#include "game/net/InternetServer.h"
#include "game/net/NetworkEngines.h"
#include "gfx.h"
#include "graphics/anim/Animation.h"
#include "graphics/effects/Effect.h"
#include "graphics/effects/Lens.h"
#include "graphics/faces/AnimationInfo.h"
#include "graphics/faces/FlicAnimationInfo.h"
#include "graphics/faces/PictureAnimationInfo.h"
#include "graphics/screens/GraphicMenuItemGameStatus.h"
#include "graphics/screens/RefereeScreens.h"
#include "graphics/screens/ScreenTable.h"
#include "graphics/toolkit/EventObject.h"
#include "graphics/toolkit/GraphicCursor.h"
#include "graphics/toolkit/GraphicMenuImpl.h"
#include "graphics/toolkit/GraphicMenuInfo.h"
#include "graphics/toolkit/GraphicMenuItemAnimation.h"
#include "graphics/toolkit/GraphicMenuItemButton.h"
#include "graphics/toolkit/GraphicObject.h"
#include "ot/Exception.h"
#include "ot/io/File.h"
#include "ot/io/FileIO.h"
#include "ot/io/FolderLock.h"
#include "utils/utils.h"

#include "win32/win32.h"
#include <log4cpp/Category.hh>

ot::RefPtr<RepeatWMButtonDown> lButtonRepeater;
ot::RefPtr<RepeatWMButtonDown> rButtonRepeater;
ot::RefPtr<RepeatWMKeyDown> keyRepeater;

namespace {

log4cpp::Category& rootLog() { return getCategory(ROOT_LOGGER_ID); }

// What start-up has built, so shutdown releases and writes back only that.
struct StartupProgress {
    bool sdlStarted = false;
    bool configLoaded = false;
    bool graphicsStarted = false;
    bool screensBuilt = false;
    bool serverCreated = false;
};
StartupProgress progress;
// The first failure noted during start-up, and whether start-up finished.
String startupFailure;
bool startupFinished = false;
// How long an end waits for the network opponent of a game served here to
// learn that the game was stopped, as it does during a quit's outro.
const long PEER_TOLD_WAIT_MS = 1000;
// Held from the start until the last file is written.
ot::io::FolderLock folderLock;
// The same for each folder outside this one that its files link into.
std::vector<std::unique_ptr<ot::io::FolderLock>> linkedFolderLocks;
std::vector<String> startupNotices;

// What start-up reads and writes but plays on without: told on the strip.
void noteUnusableFiles()
{
    if (applicationProperties->isUnreadable())
        noteStartupNotice(
            game::settingsNotRead(applicationProperties->getFileName(), applicationProperties->getReadFailure()));
    if (access(".", W_OK) != 0)
        noteStartupNotice(game::folderNotWritable(ot::io::File::getCurrentDirectory(), std::strerror(errno)));
    else if (!getLoggingFailure().empty())
        noteStartupNotice(game::logSettingsNotUsed(getLoggingFailure()));
}

// A display the message box can open on: not the dummy or offscreen drivers
// the tests and headless runs use.
bool displayExists()
{
    const char* driver = SDL_WasInit(SDL_INIT_VIDEO) ? SDL_GetCurrentVideoDriver() : SDL_getenv("SDL_VIDEODRIVER");
    if (driver && (SDL_strcasecmp(driver, "dummy") == 0 || SDL_strcasecmp(driver, "offscreen") == 0))
        return false;
    const char* x11 = SDL_getenv("DISPLAY");
    const char* wayland = SDL_getenv("WAYLAND_DISPLAY");
    return (x11 && *x11) || (wayland && *wayland);
}

// The files the game writes may link into another folder (another game
// folder, to share its players): one copy writes there too, or one copy's
// results would be lost to the other's.
bool lockLinkedFolders()
{
    std::vector<std::string> files = {"engines.xml", "engines_user.xml", "vorlane.properties"};
    for (const std::string& plugin : ot::io::File("plugins").list())
        files.push_back("plugins/" + plugin + "/engines.xml");
    linkedFolderLocks.clear();
    for (const std::string& other : ot::io::foldersReachedThroughLinks(".", files)) {
        auto lock = std::make_unique<ot::io::FolderLock>();
        const ot::io::FolderLock::Result result = lock->lock(other);
        if (result == ot::io::FolderLock::BUSY) {
            const long pid = lock->holderPid();
            noteStartupFailure(format("another copy of Vorlane%s is using the folder %s, which files of the game "
                                      "folder %s link into: quit it first, or give this copy files of its own",
                                      pid > 0 ? format(" (process %ld)", pid).c_str() : "", other.c_str(),
                                      ot::io::File::getCurrentDirectory().c_str()));
            linkedFolderLocks.clear();
            folderLock.release();
            return false;
        }
        if (result == ot::io::FolderLock::LOCKED)
            linkedFolderLocks.push_back(std::move(lock));
        else
            rootLog().warn(
                format("Vorlane: the folder %s cannot be locked (%s)", other.c_str(), lock->problem().c_str()));
    }
    return true;
}

// One copy writes a game folder. A second one started on it ends before it
// reads, removes or writes anything, so the first one's files stay whole.
bool lockGameFolder()
{
    const String folder = ot::io::File::getCurrentDirectory();
    switch (folderLock.lock(".")) {
    case ot::io::FolderLock::BUSY: {
        const long pid = folderLock.holderPid();
        noteStartupFailure(format("another copy of Vorlane%s is using the game folder %s: quit it first, or "
                                  "start this copy in a folder of its own",
                                  pid > 0 ? format(" (process %ld)", pid).c_str() : "", folder.c_str()));
        return false;
    }
    case ot::io::FolderLock::LOCKED: return lockLinkedFolders();
    default: break;
    }
    const String text = format("Vorlane: the game folder %s cannot be locked (%s): a second copy started in it "
                               "would not be noticed",
                               folder.c_str(), folderLock.problem().c_str());
    rootLog().warn(text);
    std::fprintf(stderr, "%s\n", text.c_str());
    return true;
}

// The text broken at blanks into lines of at most width characters where it
// can be: the message box is as wide as its longest line.
String wrapLines(const String& text, size_t width)
{
    String wrapped;
    size_t lineStart = 0;
    size_t lastBlank = String::npos;
    wrapped.reserve(text.size());
    for (size_t i = 0; i < text.size(); ++i) {
        wrapped += text[i];
        if (text[i] == '\n') {
            lineStart = wrapped.size();
            lastBlank = String::npos;
        } else if (text[i] == ' ') {
            lastBlank = wrapped.size() - 1;
        }
        if (wrapped.size() - lineStart > width && lastBlank != String::npos) {
            wrapped[lastBlank] = '\n';
            lineStart = lastBlank + 1;
            lastBlank = String::npos;
        }
    }
    return wrapped;
}

} // namespace

void noteStartupFailure(const std::string& sText)
{
    if (startupFailure.empty() && !startupFinished)
        startupFailure = sText;
}

void noteStartupNotice(const std::string& sText)
{
    rootLog().error(sText);
    startupNotices.push_back(sText);
}

std::vector<std::string> takeStartupNotices()
{
    std::vector<std::string> notices;
    notices.swap(startupNotices);
    return notices;
}

void reportStartupFailure(const std::string& sText)
{
    const String text = "Vorlane cannot start: " + sText;
    rootLog().fatal(text);
    std::fprintf(stderr, "%s\n", text.c_str());
    std::fflush(stderr);
    if (!displayExists() || !beginFailureBox())
        return;
    const int shown = SDL_ShowSimpleMessageBox(SDL_MESSAGEBOX_ERROR, "Vorlane", wrapLines(text, 72).c_str(), nullptr);
    endFailureBox();
    if (shown != 0)
        rootLog().error(format("reportStartupFailure(String sText), no message box: %s", SDL_GetError()));
}

void resetInputState()
{
    enableEvents();
    SDL_SetModState(KMOD_NONE);
    if (keyRepeater)
        keyRepeater->clear();
    if (lButtonRepeater)
        lButtonRepeater->clear();
}

namespace {

void onWindowTurn(gfx::WindowTurn turn)
{
    switch (turn) {
    case gfx::WindowTurn::OPENED:
    case gfx::WindowTurn::FAILED: resetInputState(); break;
    case gfx::WindowTurn::READY:
        if (graphicCursor) {
            graphicCursor->updatePosition();
            graphicCursor->setVisible(TRUE);
            pushMouseMotionEvent(graphicCursor->getX(), graphicCursor->getY());
        }
        break;
    case gfx::WindowTurn::LOST: pushUserEvent(UM_QUIT); break;
    }
}

// The screen mode is the settings'.
bool screenIsFullscreen() { return game::GameConfig::isFullscreen(); }
void screenSetFullscreen(bool bFullscreen) { game::GameConfig::setFullscreen(bFullscreen); }
int screenResolution() { return game::GameConfig::getFullscreenResolution(); }
void screenSetResolution(int dResolution) { game::GameConfig::setFullscreenResolution(dResolution); }
gfx::ScreenGeometry screenGeometry()
{
    return gfx::ScreenGeometry{game::GameConfig::getScreenWidth(), game::GameConfig::getScreenHeight(),
                               game::GameConfig::getScreenOffsetX(), game::GameConfig::getScreenOffsetY()};
}

// The textures of the picture animations come back with the window's.
void restorePictureAnimations() { graphics::PictureAnimationInfo::restoreAll(); }

} // namespace

void installGraphicsHooks()
{
    // Released in this order: the picture animations' textures, then the effects'.
    gfx::addTextureUser({graphics::PictureAnimationInfo::releaseAll, restorePictureAnimations, nullptr,
                         graphics::Animation::reInitAll});
    gfx::addTextureUser({graphics::effects::releaseEffects, nullptr, graphics::effects::initEffects, nullptr});
    gfx::setWindowHook(onWindowTurn);
    gfx::setFailureSink(noteStartupFailure);
    gfx::setScreenModeStore(
        {screenIsFullscreen, screenSetFullscreen, screenResolution, screenSetResolution, screenGeometry});
}

static Uint32 stateTimerCallback(Uint32 /*interval*/, void* /*param*/)
{
    int state = applicationState.load();
    if (state == APP_STATE_INTRO || state == APP_STATE_OUTRO)
        pushUserEvent(UM_CHECK_STATE);
    return 200;
}

bool isConfigurationLoaded() { return progress.configLoaded; }

bool isInternetServerCreated() { return progress.serverCreated; }

int InitApplication(void* /*instance*/)
{
    progress = StartupProgress();
    startupFailure.clear();
    startupFinished = false;
    startupNotices.clear();
    if (!lockGameFolder())
        return E_FAIL;
    applicationProperties = new game::Properties("./vorlane.properties");
    applicationResourceBundle =
        new game::ResourceBundle("./messages", game::Properties::getGlobalString("language", "en"));
    // Without its texts every label and message would be blank.
    if (!applicationResourceBundle->hasTexts())
        throw utils::CException(format("the message file %s %s", applicationResourceBundle->getFileName().c_str(),
                                       applicationResourceBundle->whyNoTexts().c_str()));
    noteUnusableFiles();
    lButtonRepeater = new RepeatWMButtonDown(true, game::Properties::getGlobalLong("mouse.repeat.start.limit", 300),
                                             game::Properties::getGlobalLong("mouse.repeat.period", 150),
                                             eventServiceWMLButtonDownRepetition);
    rButtonRepeater = new RepeatWMButtonDown(false, game::Properties::getGlobalLong("mouse.repeat.start.limit", 300),
                                             game::Properties::getGlobalLong("mouse.repeat.period", 150),
                                             eventServiceWMRButtonDownRepetition);
    keyRepeater =
        new RepeatWMKeyDown(game::Properties::getGlobalLong("keyboard.repeat.start.limit", 600),
                            game::Properties::getGlobalLong("keyboard.repeat.period", 150), eventServiceWMKeyDown);
    if (SDL_Init(SDL_INIT_TIMER | SDL_INIT_VIDEO) < 0) {
        noteStartupFailure(format("the display could not be opened (%s)", SDL_GetError()));
        return E_FAIL;
    }
    progress.sdlStarted = true;
    // SDL falls back to its off-screen driver without a display: a window
    // nobody sees. Only a test that asks for such a driver by name gets one.
    if (!isVisibleVideoDriver(SDL_GetCurrentVideoDriver(), SDL_getenv("SDL_VIDEODRIVER"))) {
        noteStartupFailure(format("no display was found (video driver %s); start it on a desktop, or set "
                                  "DISPLAY (X11) or WAYLAND_DISPLAY (Wayland) to a running one",
                                  SDL_GetCurrentVideoDriver()));
        return E_FAIL;
    }
    enableEvents();
    engines::PlayerEngine::registerMaker();
    game::registerNetworkEngines();
    graphics::registerRefereeScreens();
    installGraphicsHooks();
    game::GameConfig::load();
    if (InitGraphics() < 0) {
        noteStartupFailure("the game window could not be made");
        return E_FAIL;
    }
    progress.graphicsStarted = true;
    watchDisplay();
    game::GameConfig::init();
    progress.configLoaded = true;
    // The timer only reads the state and posts events; the main thread looks
    // at the intro once the loop runs, so it may start before the intro exists.
    stateTimerId = SDL_AddTimer(200, stateTimerCallback, nullptr);
    graphics::GraphicMenuItemButton::initAnimationInfos();
    graphics::GraphicMenuItemGameStatus::initAnimationInfos();

    // The screens register as drawables and input targets when built: this
    // order is the drawing order and the order in which input reaches them.
    graphics::buildScreens();
    progress.screensBuilt = true;

    graphicCursor = new graphics::GraphicCursor();
    graphicCursor->updatePosition();
    pushMouseMotionEvent(graphicCursor->getX(), graphicCursor->getY());
    lensEffect = new graphics::effects::Lens();
    // A failed bind is reported on the strip; the program goes on without.
    game::InternetServer::getInstance()->start();
    progress.serverCreated = true;

    currentMenu = new graphics::GraphicMenuImpl(-1);
    ot::RefPtr<graphics::AnimationInfo> intro = new graphics::FlicAnimationInfo("gfx/others/intro.flc", 1, 800, 600);
    currentMenu->getMenuInfo()->addMenuItem(new graphics::GraphicMenuItemAnimation(
        0, 0, 800, 600, 0, 0, true, nullptr, intro, ot::RefPtr<graphics::AnimationInfo>()));
    currentMenu->setVisible(true);
    rootLog().debug(
        format("InitApplication, eventVector size:%d", static_cast<int>(EventObject::getEventObjectVector().size())));
    rootLog().debug(format("InitApplication, graphicVector size:%d", graphics::GraphicObject::getGraphicObjectCount()));
    applicationState = APP_STATE_INTRO;
    return 0;
}

void CleanupApplication()
{
    rootLog().debug("CleanupApplication(), start");
    // Nothing is drawn any more: the window goes at once rather than stand
    // black while the files are written and the server stops.
    if (g_window)
        SDL_HideWindow(g_window);
    // The timer goes first, so nothing posts while the rest is torn down.
    if (stateTimerId != 0) {
        SDL_RemoveTimer(stateTimerId);
        stateTimerId = 0;
    }
    // Only what was loaded completely is written back: a failed start-up
    // must not replace the user's catalogue or settings.
    if (progress.configLoaded) {
        game::GameConfig::storeAllEngines();
        game::GameConfig::store();
    }
    if (progress.graphicsStarted)
        CleanupGraphics();
    stopGomokuGame();
    // The store of a game stopped just now is written before the texts go.
    game::GameConfig::finishBackgroundStores();
    // Only a server that start-up made is stopped; none is made here.
    if (progress.serverCreated) {
        if (ot::RefPtr<game::InternetServer> server = game::InternetServer::getInstance()) {
            server->waitForEndsTold(PEER_TOLD_WAIT_MS);
            server->stop();
        }
        game::InternetServer::releaseInstance();
        progress.serverCreated = false;
    }
    graphics::releaseScreens(graphics::ReleasePhase::WITH_SCREENS);
    currentMenu = nullptr;
    delete graphicCursor;
    graphicCursor = nullptr;
    delete lensEffect;
    lensEffect = nullptr;
    graphics::PictureAnimationInfo::clearRegistry();
    rootLog().debug(format("CleanupApplication, eventObjectVector size: %d",
                           static_cast<int>(EventObject::getEventObjectVector().size())));
    rootLog().debug(
        format("CleanupApplication, graphicObjectVector size: %d", graphics::GraphicObject::getGraphicObjectCount()));
    applicationProperties = nullptr;
    applicationResourceBundle = nullptr;
    keyRepeater = nullptr;
    lButtonRepeater = nullptr;
    rButtonRepeater = nullptr;
    graphics::GraphicCursor::releaseAnimationInfos();
    graphics::releaseScreens(graphics::ReleasePhase::LAST);
    graphics::GraphicMenuItemButton::releaseAnimationInfos();
    graphics::GraphicMenuItemGameStatus::releaseAnimationInfos();
    game::GameConfig::cleanup();
    game::Referee::releaseInstance();
    // Every file is written: another copy may start on the folder now.
    linkedFolderLocks.clear();
    folderLock.release();
    rootLog().debug("CleanupApplication(), end");
}

void HideAllMenus()
{
    try {
        graphics::hideScreens();
        if (currentMenu)
            currentMenu->setVisible(false);
    } catch (...) {
        rootLog().fatal("Caught unknown exception in HideAllMenus()");
    }
}

bool waitForWorkerThreads()
{
    // Abandoned games end within their engines' grace; engines whose call
    // never returns keep their threads.
    const bool games = game::Referee::waitForAbandoned(3000);
    const bool engines = game::EngineCall::waitForAll(games ? 2000 : 0);
    if (games && engines)
        return true;
    rootLog().error(format("waitForWorkerThreads(), still running: %d engine threads%s",
                           game::EngineCall::liveThreads(), games ? "" : " and an abandoned game"));
    return false;
}

void endWithoutDisplay()
{
    // Xlib calls this on the main thread, inside its call; nothing here
    // draws or touches the display.
    static std::atomic<bool> ending{false};
    if (ending.exchange(true))
        _exit(1);
    rootLog().fatal("endWithoutDisplay(), the connection to the display is lost: the program ends");
    try {
        if (ot::RefPtr<game::Referee> referee = game::Referee::getInstance()) {
            referee->stopWithin(300);
            if (ot::RefPtr<game::Game> g = referee->getGame())
                g->stopRemoteEngines();
        }
        if (progress.serverCreated)
            if (ot::RefPtr<game::InternetServer> server = game::InternetServer::getInstance()) {
                server->waitForEndsTold(PEER_TOLD_WAIT_MS);
                server->stop();
            }
        if (progress.configLoaded) {
            game::GameConfig::storeAllEngines();
            game::GameConfig::store();
        }
        game::Referee::releaseInstance();
    } catch (utils::CException& e) {
        rootLog().fatal(format("CException in endWithoutDisplay(), reason: %s", e.toString().c_str()));
    } catch (...) {
        rootLog().fatal("Caught unknown exception in endWithoutDisplay()");
    }
    waitForWorkerThreads();
    // The stopped game stores the catalogue on a thread of its own; a file
    // it is replacing would leave its temporary behind.
    try {
        game::GameConfig::finishBackgroundStores();
    } catch (...) {
        rootLog().fatal("Caught unknown exception in endWithoutDisplay()");
    }
    rootLog().debug("endWithoutDisplay(), end");
    // No exit handlers: they would tear down the display library inside its
    // own failed call. A signal's request that came first keeps its status.
    std::fflush(nullptr);
    _exit(takeEndSignal() != 0 ? 0 : 1);
}

int WinMain(void*, void*, char*, int)
{
    int exitCode = 0;
    String reason;
    installEndSignals();
    try {
        if (InitApplication(nullptr) < 0)
            throw utils::CException("Unknown", "Unknown", "WinMain, InitApplication() failed!");
        startupFinished = true;
        fpsPeriodStart = timeGetTime();
        runEventLoop();
    } catch (engines::CStopException& e) {
        rootLog().fatal(format("CStopException in WinMain(), reason: %s", e.toString().c_str()));
        reason = e.getReason();
        exitCode = 1;
    } catch (engines::EngineException& e) {
        rootLog().fatal(format("EngineException in WinMain(), reason: %s", e.toString().c_str()));
        reason = e.getReason();
        exitCode = 1;
    } catch (utils::CException& e) {
        rootLog().fatal(format("CException in WinMain(), reason: %s", e.toString().c_str()));
        reason = e.getReason();
        exitCode = 1;
    } catch (const char* s) {
        rootLog().fatal(format("StringException in WinMain(), string: %s", s ? s : ""));
        reason = s ? s : "";
        exitCode = 1;
    } catch (std::exception& e) {
        const char* what = e.what();
        rootLog().fatal(format("Caught std exception in WinMain(), reason: %s", what && *what ? what : "UNKNOWN"));
        reason = what && *what ? what : "UNKNOWN";
        exitCode = 1;
    } catch (ot::NullPointerException& e) {
        rootLog().fatal(format("Caught ot::NullPointerException in WinMain(), reason: %s, type: %s",
                               e.getDescription().c_str(), "ot::NullPointerException"));
        reason = e.getDescription();
        exitCode = 1;
    } catch (ot::Exception& e) {
        rootLog().fatal(format("Caught ot::Exception in WinMain(), reason: %s", e.getDescription().c_str()));
        reason = e.getDescription();
        exitCode = 1;
    } catch (...) {
        rootLog().fatal("Caught unknown exception in WinMain()");
        exitCode = 1;
    }
    if (exitCode != 0 && !startupFinished)
        reportStartupFailure(!startupFailure.empty() ? startupFailure
                             : !reason.empty()       ? reason
                                                     : String("an unknown failure"));
    try {
        CleanupApplication();
    } catch (utils::CException& e) {
        rootLog().fatal(format("CException in WinMain() during CleanupApplication, reason: %s", e.toString().c_str()));
    } catch (...) {
        rootLog().fatal("Caught unknown exception in WinMain() during CleanupApplication");
    }
    rootLog().debug(format("WinMain exit, eventObjectVector size: %d",
                           static_cast<int>(EventObject::getEventObjectVector().size())));
    rootLog().debug(
        format("WinMain exit, graphicObjectVector size: %d", graphics::GraphicObject::getGraphicObjectCount()));
    // Leaks are found by the sanitizers; the report lines stay for the log.
    rootLog().debug("Dump memory leaks, start");
    rootLog().debug("Dump memory leaks, end");
    rootLog().debug("Dump memory leaks check, start");
    rootLog().debug("Dump memory leaks check, end");
    if (!waitForWorkerThreads()) {
        // A thread inside an engine that never answered would meet the
        // static destructors: end without them, the files are written.
        std::fflush(nullptr);
        _exit(exitCode);
    }
    if (progress.sdlStarted)
        SDL_Quit();
    return exitCode;
}
