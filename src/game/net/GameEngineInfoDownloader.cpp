/*
 * Exchanges player descriptions and face animations between the sender queues of a network game
 * and the running game. run() repeats a client or server step until stopped: the step sends the
 * pending description once a game id exists, then hands a received one to install(). That fetches
 * the animation files through download(), builds a local description and copies it into the game.
 * A shared registry under one monitor lets an installed description be passed on to the downloader
 * of the opposite square. The square has to be set first, because both steps return at once while
 * it is still 255.
 */
#include "game/net/GameEngineInfoDownloader.h"

#include <algorithm>
#include <cassert>

#include <log4cpp/Category.hh>

#include "engines/CStopException.h"
#include "game/Game.h"
#include "game/GameConfig.h"
#include "game/GameEngineInfo.h"
#include "game/MessageDoor.h"
#include "game/Referee.h"
#include "game/RefereeScreenCommand.h"
#include "game/ResourceBundle.h"
#include "game/net/AnimationInfoInternet.h"
#include "game/net/InternetServer.h"
#include "graphics/faces/Face.h"
#include "ot/AutoLock.h"
#include "ot/Thread.h"

namespace game {

namespace {

// The category is fetched on first use, so it is there even for a call made during static
// initialisation.
log4cpp::Category& logger()
{
    static log4cpp::Category& category = getCategory("game.GameEngineInfoDownloader");
    return category;
}

// Equals the square a new downloader starts with. The cast is needed: where char is signed the
// stored value is -1, and comparing it with a plain 255 would never match.
const char NONE = static_cast<char>(255);

// Plain pointers on purpose: a counted reference here would keep a downloader alive, and its
// destructor, which takes it out of the list, would not run. Hold the registry monitor for every
// access.
GameEngineInfoDownloaderVector& registry()
{
    static GameEngineInfoDownloaderVector downloaders;
    return downloaders;
}

ot::RefPtr<ot::Monitor>& registrySync()
{
    static ot::RefPtr<ot::Monitor> sync(new ot::Monitor());
    return sync;
}
// Creates the monitor during static initialisation instead of at the first lock.
const ot::RefPtr<ot::Monitor> registrySyncInit = registrySync();

// Callers keep the returned reference in a local declared before their AutoLock. Locals die in
// reverse order, so the lock is released while the monitor is still held.
ot::RefPtr<ot::Monitor> checkedSync()
{
    ot::RefPtr<ot::Monitor> sync = GameEngineInfoDownloader::getSync();
    if (!sync) {
        logger().fatal("Assertion failed: GameEngineInfoDownloader::getSync()!=0");
        assert(!"GameEngineInfoDownloader::getSync()!=0");
    }
    return sync;
}

} // namespace

GameEngineInfoDownloader::GameEngineInfoDownloader(const ot::RefPtr<InternetSender>& aSender, BOOL client, INT index)
    : sender(aSender), bClient(client), dIndex(index)
{
    setPriority(5);
    ot::RefPtr<ot::Monitor> sync = checkedSync();
    ot::AutoLock lock(sync);
    // From here on other threads can reach this object. Its members are already set, and its
    // square is still 255, so a distribution passes it by.
    registry().push_back(this);
}

// Waits for the registry monitor, so the entry cannot vanish while another thread is walking the
// list.
GameEngineInfoDownloader::~GameEngineInfoDownloader()
{
    ot::RefPtr<ot::Monitor> sync = checkedSync();
    ot::AutoLock lock(sync);
    GameEngineInfoDownloaderVector& downloaders = registry();
    // The logged size still counts this object, which is erased just below.
    logger().debug(format("Destroying GameEngineInfoDownloader, gameEngineInfoDownloaderVector size:%d",
                          static_cast<INT>(downloaders.size())));
    downloaders.erase(std::remove(downloaders.begin(), downloaders.end(), this), downloaders.end());
}

const char* GameEngineInfoDownloader::getName() { return "GameEngineInfoDownloader"; }

ot::RefPtr<ot::Monitor> GameEngineInfoDownloader::getSync() { return registrySync(); }

INT GameEngineInfoDownloader::getRegistrySize()
{
    ot::RefPtr<ot::Monitor> sync = checkedSync();
    ot::AutoLock lock(sync);
    return static_cast<INT>(registry().size());
}

// Runs the queued commands of each downloader on the caller's thread with the registry locked.
// Such a command must not create or destroy a downloader: that would change the vector under the
// loop or wait for the lock held here.
void GameEngineInfoDownloader::executeAllCommands()
{
    ot::RefPtr<ot::Monitor> sync = checkedSync();
    ot::AutoLock lock(sync);
    for (GameEngineInfoDownloader* downloader : registry())
        downloader->executeCommands();
}

// Types 0 and 3 share the default file. install() pairs these files with cyclic play.
const char* GameEngineInfoDownloader::getPlaceholder(INT dType)
{
    switch (dType) {
    case 1: return "gfx/engines/anioffGOOD.flc";
    case 2: return "gfx/engines/anioffPOOR.flc";
    default: return "gfx/engines/anioff.flc";
    }
}

// There is one slot, so a newer description replaces one not yet taken. The object's own lock is
// used because another downloader's thread may call this through
// distributeGameEngineInfoInternet().
void GameEngineInfoDownloader::setGameEngineInfoInternet(const ot::RefPtr<GameEngineInfoInternet>& info)
{
    ot::AutoLock lock(*this);
    pending = info;
}

// Reads and clears the slot under one lock, so a description is handed out once. A step that
// cannot send it yet has to put it back.
ot::RefPtr<GameEngineInfoInternet> GameEngineInfoDownloader::takeGameEngineInfoInternet()
{
    ot::AutoLock lock(*this);
    ot::RefPtr<GameEngineInfoInternet> info = pending;
    pending = nullptr;
    return info;
}

// Makes a description received from one peer the pending one of the opposite side, for a game in
// which both players are remote. With this downloader on X, those on O get it; they share the same
// object, not a copy. The registry lock is taken before the target's own lock, so never ask for
// the registry while holding a downloader's lock.
void GameEngineInfoDownloader::distributeGameEngineInfoInternet(const ot::RefPtr<GameEngineInfoInternet>& info)
{
    if (!info)
        return;
    ot::RefPtr<ot::Monitor> sync = checkedSync();
    ot::AutoLock lock(sync);
    const char own = getSquare();
    for (GameEngineInfoDownloader* target : registry()) {
        if (target == this || target->getSquare() != getOpponentSquare(own) || own == NONE)
            continue;
        logger().debug(format("Distributed gameEngineInfoInternet to engine square: %c, client: %d, "
                              "engineInfoInternet name: %s",
                              own, bClient, info->getName()));
        target->setGameEngineInfoInternet(info);
    }
}

// The handlers stand outside the loop, so an exception that leaves a step ends this downloader for
// good. Errors that should cost only one animation have to be caught inside the step.
void GameEngineInfoDownloader::run()
{
    try {
        while (!isStopped()) {
            // Read before the step looks into the queue. A command arriving after the step's pop
            // then changes the count and ends the wait at once; read later, it could lie there for
            // the full 100 ms.
            const uint64_t seen = sender ? sender->getIncomingPushes() : 0;
            if (bClient)
                processClient();
            else
                processServer();
            // A push into the incoming queue ends the step's wait early.
            if (sender)
                sender->waitForIncoming(seen, STEP_MILLIS);
            else
                ot::Thread::sleep(STEP_MILLIS);
        }
    } catch (const engines::CStopException& e) {
        logger().debug(format("CStopException in GameEngineInfoDownloader::run(), reason: %s", e.toString()));
    } catch (const utils::CException& e) {
        logger().error(format("CException in GameEngineInfoDownloader::run(), reason: %s", e.toString()));
    } catch (...) {
        logger().error("Caught unknown exception in GameEngineInfoDownloader::run()");
    }
    logger().debug("GameEngineInfoDownloader::run() is finishing");
}

void GameEngineInfoDownloader::processClient()
{
    const char cSquare = getSquare();
    if (!sender || cSquare == NONE)
        return;
    // Index 1 only serves uploads. The description exchange can block for long in download(), and
    // the peer's requests for files are still answered meanwhile.
    if (dIndex == 1) {
        InternetSenderCommandWSPtr request = sender->popIncomingCommand(WS_GET_REQUESTED_CLIENT_ANIMATION_ID, cSquare);
        if (!request)
            return;
        ot::RefPtr<GameEngineInfo> info = GameConfig::getGameEngineInfo(request->getAnimationUniqueId());
        ot::RefPtr<graphics::Face> face = info ? info->getFace() : ot::RefPtr<graphics::Face>();
        const INT dType = request->getAnimationType();
        // The type comes from the peer, so it is checked before the face is asked. A type such as
        // -1, an unknown id and a player without a face all end in the error branch with nothing
        // uploaded.
        ot::RefPtr<graphics::AnimationInfo> animation =
            face && dType >= 0 && dType <= 3 ? face->getAnimationInfo(dType) : ot::RefPtr<graphics::AnimationInfo>();
        if (animation) {
            // Building the upload reads the file and throws when the last attempt fails. Caught
            // here, this costs one animation; otherwise it would end run().
            try {
                InternetSenderCommandWSPtr upload = new InternetSenderCommandWS(WS_SET_CLIENT_ANIMATION_ID, cSquare);
                upload->setUnique(1);
                upload->setAnimationInfoInternet(
                    new graphics::AnimationInfoInternet(dType, request->getAnimationUniqueId(), animation));
                sender->pushOutcomingCommand(upload);
            } catch (...) {
                logger().error(format("Error in GameEngineInfoDownloader::processClient(), the animation cannot be "
                                      "read, dType: %d, lUniqueId: %ld",
                                      dType, request->getAnimationUniqueId()));
            }
        } else {
            logger().error(format("Error in GameEngineInfoDownloader::processClient(), no animation for the request, "
                                  "dType: %d, lUniqueId: %ld",
                                  dType, request->getAnimationUniqueId()));
        }
        // Asks for the peer's next request, after a failed upload too, or no further animation
        // would be served. The first such ask is pushed by the description branch below.
        InternetSenderCommandWSPtr next = new InternetSenderCommandWS(WS_GET_REQUESTED_CLIENT_ANIMATION_ID);
        next->setUnique(1);
        sender->pushOutcomingCommand(next);
        return;
    }
    ot::RefPtr<GameEngineInfoInternet> own = takeGameEngineInfoInternet();
    if (own) {
        if (sender->hasGameId()) {
            // Commands travel under the calling side's downloader square. If that is O, the
            // description of X goes out under O, and the serving side, whose downloader is on X,
            // looks for it under the opponent of X, again O.
            InternetSenderCommandWSPtr command =
                new InternetSenderCommandWS(WS_SET_CLIENT_GAME_ENGINE_INFO_ID, getOpponentSquare(own->getSquare()));
            command->setUnique(1);
            command->setGameEngineInfoInternet(own);
            sender->pushOutcomingCommand(command);
            logger().debug(
                format("Client gameEngineInfoInternet pushed out - WS_SET_CLIENT_GAME_ENGINE_INFO_ID, engine "
                       "square: %c, client: %d, engineInfoInternet name: %s",
                       cSquare, bClient, own->getName()));
            InternetSenderCommandWSPtr ask = new InternetSenderCommandWS(WS_GET_REQUESTED_CLIENT_ANIMATION_ID);
            ask->setUnique(1);
            sender->pushOutcomingCommand(ask);
        } else {
            // Without a game id nothing can be sent yet; the description goes back into the slot
            // for the next step.
            setGameEngineInfoInternet(own);
        }
    }
    InternetSenderCommandWSPtr answer = sender->popIncomingCommand(WS_GET_SERVER_GAME_ENGINE_INFO_ID, cSquare);
    if (answer && answer->getGameEngineInfoInternet())
        install(answer->getGameEngineInfoInternet());
}

void GameEngineInfoDownloader::processServer()
{
    const char cSquare = getSquare();
    ot::RefPtr<InternetServer> server = InternetServer::getInstance();
    // A downloader whose sender is not the current server instance stays idle, so one left from an
    // earlier server does not touch the queues of the new one.
    if (!sender || sender.get() != static_cast<InternetSender*>(server.get()) || cSquare == NONE)
        return;
    ot::RefPtr<GameEngineInfoInternet> own = takeGameEngineInfoInternet();
    if (own) {
        if (server->hasGameId()) {
            // No swap of squares here: the serving side's own square is already the one the
            // calling side's downloader listens on.
            InternetSenderCommandWSPtr command =
                new InternetSenderCommandWS(WS_GET_SERVER_GAME_ENGINE_INFO_ID, own->getSquare());
            command->setUnique(1);
            command->setGameEngineInfoInternet(own);
            server->pushOutcomingCommand(command);
            logger().debug(
                format("Server gameEngineInfoInternet pushed out - WS_GET_SERVER_GAME_ENGINE_INFO_ID, engine "
                       "square: %c, client: %d, engineInfoInternet name: %s",
                       cSquare, bClient, own->getName()));
        } else {
            setGameEngineInfoInternet(own);
        }
    }
    const char other = getOpponentSquare(cSquare);
    InternetSenderCommandWSPtr received = server->popIncomingCommand(WS_SET_CLIENT_GAME_ENGINE_INFO_ID, other);
    if (received && received->getGameEngineInfoInternet()) {
        install(received->getGameEngineInfoInternet());
        // Pushed after install(), whose file requests use the same command id. The pair -1, -1
        // names no animation and follows the last real request, even when the description was not
        // accepted into the game.
        InternetSenderCommandWSPtr done = new InternetSenderCommandWS(WS_GET_REQUESTED_CLIENT_ANIMATION_ID, other);
        done->setAnimationType(-1);
        done->setAnimationUniqueId(-1);
        server->pushOutcomingCommand(done);
    }
}

// Settles the four files first, then builds the description and looks for its place in the game.
// It can block in download(); a stop during that wait leaves by exception, before the game is
// changed.
void GameEngineInfoDownloader::install(const ot::RefPtr<GameEngineInfoInternet>& e)
{
    const char cSquare = getSquare();
    const char eSquare = e->getSquare();
    for (INT t = 0; t < GameEngineInfoInternet::NUMBER_OF_ANIMATIONS; ++t) {
        // The peer's name is never looked up here: only its copy in the
        // received faces folder counts, and only when it is a whole FLIC.
        const String file = e->getAnimationFile(t);
        const String local = graphics::AnimationInfoInternet::receivedFileName(file);
        // A usable copy from an earlier transfer saves the download. For the peer's
        // "gfx/local/good.flc" the file looked for is "faces/remote/good.flc".
        BOOL got = !local.empty() && graphics::AnimationInfoInternet::isAcceptedFlicFile(local);
        if (!got)
            got = bClient ? downloadFile2Client(t, e->getUniqueId(), cSquare, file)
                          : downloadFile2Server(t, e->getUniqueId(), getOpponentSquare(cSquare), file);
        if (got) {
            e->setAnimationFile(t, local);
        } else {
            // The peer's play mode belonged to a file that is not here, so the placeholder gets
            // its own.
            e->setAnimationFile(t, getPlaceholder(t));
            e->setAnimationPlayMode(t, graphics::CYCLIC);
        }
    }
    ot::RefPtr<GameEngineInfo> g = e->createGameEngineInfo();
    if (!g)
        return;
    // Fetched only after the downloads, since the game may have ended while they were running.
    ot::RefPtr<Referee> referee = Referee::getInstance();
    ot::RefPtr<Game> game = referee ? referee->getGame() : ot::RefPtr<Game>();
    if (!game)
        return;
    ot::RefPtr<GameEngineInfo> m =
        eSquare == 'X' || eSquare == 'O' ? game->getGameEngineInfo(eSquare) : ot::RefPtr<GameEngineInfo>();
    // The seat must belong to a network player of the same role: isServer() set when bClient is 0,
    // clear when it is 1. A square sent by the peer can therefore not overwrite a local player.
    const bool fits = m && m->getSort() == INTERNET && (m->isServer() != 0) == !bClient;
    if (!fits) {
        const char* key = bClient ? "game.client.wrongsquare" : "game.server.wrongsquare";
        game::postMessage(format(ResourceBundle::getMessage(key), eSquare), 1);
        return;
    }
    // The game keeps its object m; the freshly built g only supplies the values.
    m->copyRemoteInfo(g);
    game->setGameEngineInfoReceived(eSquare, 1);
    referee->addCommand(new RefereeScreenCommand(ENGINE_CHANGED, eSquare));
    if (referee->isRatingTooLow(true))
        referee->setStopped(true);
    // From now on the description carries the local id and local file names. A peer it is passed
    // on to will ask this program for the animations, and the lookup here goes by that id.
    e->setUniqueId(m->getUniqueId());
    distributeGameEngineInfoInternet(e);
}

BOOL GameEngineInfoDownloader::downloadFile2Client(INT dType, LONG lUniqueId, char cSquare, const String& sFileName)
{
    return download(true, dType, lUniqueId, cSquare, sFileName);
}

BOOL GameEngineInfoDownloader::downloadFile2Server(INT dType, LONG lUniqueId, char cSquare, const String& sFileName)
{
    return download(false, dType, lUniqueId, cSquare, sFileName);
}

// Sends one request and waits for its answer without a time limit; only a stop ends the wait
// early. Returns 1 once the file is stored. With downloads switched off it returns 0 without a
// message, and install() takes the placeholder.
BOOL GameEngineInfoDownloader::download(bool bToClient, INT dType, LONG lUniqueId, char cSquare,
                                        const String& sFileName)
{
    if (!GameConfig::isDownloadAnimations())
        return 0;
    const char* started =
        bToClient ? "game.client.download.animation.started" : "game.server.download.animation.started";
    const char* finished =
        bToClient ? "game.client.download.animation.finished" : "game.server.download.animation.finished";
    const char* failed = bToClient ? "game.client.download.animation.failed" : "game.server.download.animation.failed";
    // A name that could not be stored is never asked for.
    if (graphics::AnimationInfoInternet::receivedFileName(sFileName).empty()) {
        logger().error(format("Error in GameEngineInfoDownloader::download(), refused file name: %s", sFileName));
        game::postMessage(ResourceBundle::getMessage(failed), 1);
        return 0;
    }
    // The calling side gets its answer under the id it asked with. The serving side instead sends
    // its wish as the answer to the caller's standing request, and the file comes back under a
    // second id.
    const INT request = bToClient ? WS_GET_SERVER_ANIMATION_ID : WS_GET_REQUESTED_CLIENT_ANIMATION_ID;
    const INT awaited = bToClient ? WS_GET_SERVER_ANIMATION_ID : WS_SET_CLIENT_ANIMATION_ID;
    InternetSenderCommandWSPtr command = new InternetSenderCommandWS(request, cSquare);
    command->setAnimationType(dType);
    command->setAnimationUniqueId(lUniqueId);
    sender->pushOutcomingCommand(command);
    game::postMessage(ResourceBundle::getMessage(started));
    InternetSenderCommandWSPtr answer;
    do {
        // Counted before the pop, as in run(), so an answer arriving in between is not slept over.
        // A stop is noticed after one wait of at most 300 ms.
        const uint64_t seen = sender->getIncomingPushes();
        answer = sender->popIncomingCommand(awaited, cSquare);
        if (!answer)
            sender->waitForIncoming(seen, ANIMATION_POLL_MILLIS);
    } while (!isStopped() && !answer);
    if (!answer)
        throw engines::CStopException(bToClient ? "GameEngineInfoDownloader::downloadFile2Client()"
                                                : "GameEngineInfoDownloader::downloadFile2Server()",
                                      "thread stopped");
    // The comparison uses the name as the peer wrote it, while storeFile() writes under the local
    // name. It comes first because storeFile() already touches the disk.
    ot::RefPtr<graphics::AnimationInfoInternet> animation = answer->getAnimationInfoInternet();
    // Only the file that was asked for is written, never another one the
    // peer names, and only when it arrived whole and valid.
    if (animation && animation->getFileName() == sFileName && animation->storeFile()) {
        game::postMessage(format(ResourceBundle::getMessage(finished), animation->getFileName()));
        return 1;
    }
    game::postMessage(ResourceBundle::getMessage(failed), 1);
    return 0;
}

} // namespace game
