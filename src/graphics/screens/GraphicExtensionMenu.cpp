/*
 * Builds the items of the status panel and swaps them as the game goes on. Event handlers find the
 * items of a side by id, and those that add or remove items finish with restackItems. The
 * connection strips are polled by update() instead. Ids come in pairs, X first: strips 1 and 2,
 * pause 3 and 4, faces 6 and 7, status 8 and 9, low rating 10 and 11, unreachable opponent 12 and
 * 13; 5 is the game name. An overlay needs a face under it, so updateOnEngineChange has to come
 * first for a side.
 */
#include "graphics/screens/GraphicExtensionMenu.h"

#include "engines/RemoteEngine.h"
#include "game/Game.h"
#include "game/GameEngineInfo.h"
#include "game/Referee.h"
#include "gfx.h"
#include "graphics/anim/Animation.h"
#include "graphics/faces/Face.h"
#include "graphics/faces/FlicAnimationInfo.h"
#include "graphics/screens/GraphicMenuItemGameStatus.h"
#include "graphics/toolkit/EventObject.h"
#include "graphics/toolkit/GraphicMenuInfo.h"
#include "graphics/toolkit/GraphicMenuItemAnimation.h"
#include "graphics/toolkit/GraphicMenuItemText.h"
#include "ot/AutoLock.h"
#include "utils/utils.h"

#include <log4cpp/Category.hh>

namespace graphics {

namespace {

log4cpp::Category& logger() { return getCategory("graphic.GraphicExtensionMenu"); }

// The function-local static is built on first use, so it does not depend on the order in which
// other statics are initialised.
ot::RefPtr<GraphicExtensionMenu>& instanceRef()
{
    static ot::RefPtr<GraphicExtensionMenu> instance;
    return instance;
}

const int FACE_X = 611;
// Faces and their overlays share this position, which is why an overlay covers its face exactly in
// place. Anything but 'X' counts as 'O', here and in the other side tests.
int faceY(char cSquare) { return cSquare == 'X' ? 104 : 288; }

ot::RefPtr<AnimationInfo> flic(const char* file, int w, int h) { return new FlicAnimationInfo(file, 0, w, h); }

} // namespace

ot::RefPtr<GraphicExtensionMenu> GraphicExtensionMenu::getInstance()
{
    if (!instanceRef())
        instanceRef() = new GraphicExtensionMenu();
    return instanceRef();
}

ot::RefPtr<GraphicExtensionMenu> GraphicExtensionMenu::getExistingInstance() { return instanceRef(); }

// Drops only the reference held here; the panel lives on while another RefPtr holds it.
void GraphicExtensionMenu::releaseInstance() { instanceRef() = nullptr; }

GraphicExtensionMenu::GraphicExtensionMenu() : GraphicMenu(10, 582, 41, 216, 466)
{
    logger().debug(format("Constructing GraphicExtensionMenu, eventVector size:%d",
                          static_cast<int>(EventObject::getEventObjectVector().size())));
    faceItemX = nullptr;
    faceItemO = nullptr;
    pauseInfo = flic("gfx/menu_items/pause.flc", 154, 157);
    lowRatingInfo = flic("gfx/menu_items/sorry.flc", 154, 157);
    errorFace = new Face();
    // Animation types 0 to 2 share one picture and only type 3 has its own, so each type from 0 to
    // 3 has something to show.
    for (int i = 0; i < 3; ++i)
        errorFace->setAnimationInfo(i, flic("gfx/menu_items/error00.flc", 154, 157));
    errorFace->setAnimationInfo(3, flic("gfx/menu_items/error01.flc", 154, 157));
    connectionStateX = -1;
    connectionStateO = -1;
    ot::AutoLock lock(static_cast<const ot::SynchronizedObject&>(*this));
    // The status items exist from the start, with no player in them. Later updates look them up by
    // id and fill them in, and log an error if one is missing.
    getMenuInfo()->addMenuItem(createGameStatusItem('X', ot::RefPtr<game::GameEngineInfo>()));
    getMenuInfo()->addMenuItem(createGameStatusItem('O', ot::RefPtr<game::GameEngineInfo>()));
    restackItems();
}

GraphicExtensionMenu::~GraphicExtensionMenu() = default;

// Hands the ids to popMenuItem in a fixed order: faces first, then the overlays, the status items,
// the connection strips and the game name. The handlers call it after changing the list, so the
// order of the items does not depend on which event came last.
void GraphicExtensionMenu::restackItems()
{
    GraphicMenuInfo* info = getMenuInfo();
    for (int id : {6, 7, 3, 4, 10, 11, 12, 13, 8, 9, 1, 2, 5})
        info->popMenuItem(id);
}

// ---- item makers ----------------------------------------------------------------------

GraphicMenuItem* GraphicExtensionMenu::createGameStatusItem(char cSquare, ot::RefPtr<game::GameEngineInfo> info)
{
    // Without a player the item gets sort -1 and an empty name.
    int sort = info ? info->getEffectiveSort() : -1;
    std::string name = info ? info->getEffectiveName() : std::string();
    return new GraphicMenuItemGameStatus(585, cSquare == 'X' ? 56 : 447, 206, 45, 0, cSquare == 'X' ? 8 : 9, true, this,
                                         cSquare, sort, name);
}

// The info must not be null; updateOnEngineChange checks it before calling. The new item is only
// returned, and the caller adds it to the menu.
GraphicMenuItem* GraphicExtensionMenu::createFaceItem(char cSquare, ot::RefPtr<game::GameEngineInfo> info)
{
    int id = cSquare == 'X' ? 6 : 7;
    GraphicMenuItemAnimation* item;
    ot::RefPtr<Face> face = info->getFace();
    // An internet player shows the waiting picture until the remote info is valid. A player whose
    // face is missing, or has no animation of type 0, gets it too, so the side still has a face
    // item for overlays to hide.
    if ((info->getSort() != game::INTERNET || info->isRemoteInfoValid()) && face && face->getAnimationInfo(0)) {
        ot::RefPtr<AnimationInfo> normal = face->getAnimationInfo(0);
        item = new GraphicMenuItemAnimation(FACE_X, faceY(cSquare), normal->getWidth(), normal->getHeight(), 0, id,
                                            false, this, face);
    } else {
        ot::RefPtr<AnimationInfo> waiting = flic("gfx/menu_items/waitingforconnection.flc", 154, 157);
        item = new GraphicMenuItemAnimation(FACE_X, faceY(cSquare), 154, 157, 0, id, false, this, waiting, waiting);
    }
    item->setVisible(true);
    return item;
}

// Shared maker for the pause and low-rating pictures. It picks the id by side, so with idX 3 and
// idO 4 the overlay for O gets id 4, and passes the same animation info for both picture
// arguments.
GraphicMenuItem* GraphicExtensionMenu::createOverlay(char cSquare, int idX, int idO, ot::RefPtr<AnimationInfo> info)
{
    auto* item = new GraphicMenuItemAnimation(FACE_X, faceY(cSquare), info->getWidth(), info->getHeight(), 0,
                                              cSquare == 'X' ? idX : idO, false, this, info, info);
    item->setVisible(true);
    // Any owner blocks input: the overlay only shows.
    item->setBlockingOwner(this);
    return item;
}

GraphicMenuItem* GraphicExtensionMenu::createPauseItem(char cSquare)
{
    ot::AutoLock lock(static_cast<const ot::SynchronizedObject&>(*this));
    return createOverlay(cSquare, 3, 4, pauseInfo);
}

GraphicMenuItem* GraphicExtensionMenu::createLowRatingItem(char cSquare)
{
    ot::AutoLock lock(static_cast<const ot::SynchronizedObject&>(*this));
    return createOverlay(cSquare, 10, 11, lowRatingInfo);
}

// Uses the whole error face rather than a single animation info, so this item is not made by
// createOverlay. The size comes from animation type 0.
GraphicMenuItem* GraphicExtensionMenu::createSenderStoppedItem(char cSquare)
{
    ot::AutoLock lock(static_cast<const ot::SynchronizedObject&>(*this));
    ot::RefPtr<AnimationInfo> normal = errorFace->getAnimationInfo(0);
    auto* item = new GraphicMenuItemAnimation(FACE_X, faceY(cSquare), normal->getWidth(), normal->getHeight(), 0,
                                              cSquare == 'X' ? 12 : 13, false, this, errorFace);
    item->setVisible(true);
    return item;
}

// ---- updates ---------------------------------------------------------------------------------

GraphicMenuItem* GraphicExtensionMenu::createConnectionItem(char cSquare, int dState, bool bServer)
{
    ot::AutoLock lock(static_cast<const ot::SynchronizedObject&>(*this));
    // Only 0 (online) and 1 (offline) have pictures. For any other state the result is null, which
    // the caller must check before adding it.
    if (dState != 0 && dState != 1)
        return nullptr;
    // The file name is put together from state, role and side: state 0, a server and 'X' give
    // gfx/menu_items/onlineServerX.flc.
    std::string file = std::string("gfx/menu_items/") + (dState == 0 ? "online" : "offline") +
                       (bServer ? "Server" : "Client") + (cSquare == 'X' ? "X" : "O") + ".flc";
    ot::RefPtr<AnimationInfo> info = flic(file.c_str(), 156, 16);
    auto* item = new GraphicMenuItemAnimation(610, cSquare == 'X' ? 102 : 430, 156, 16, 0, cSquare == 'X' ? 1 : 2,
                                              false, this, info, info);
    item->setVisible(true);
    return item;
}

// Once a frame: the connection strip of each side played by a network
// opponent, rebuilt only when its state changes.
void GraphicExtensionMenu::update()
{
    ot::RefPtr<game::Referee> referee = game::Referee::getInstance();
    if (!referee)
        return;
    ot::RefPtr<game::Game> g = referee->getGame();
    if (!g)
        return;
    for (char side : {'X', 'O'}) {
        engines::AbstractEngine* engine = side == 'X' ? g->getEngineX() : g->getEngineO();
        // Local players have no connection to show, so their side is left alone.
        if (!engine || !engine->isRemote())
            continue;
        auto* remote = dynamic_cast<engines::RemoteEngine*>(engine);
        if (!remote)
            continue;
        // States kept here are 1 for connected and 2 for not connected, while createConnectionItem
        // takes 0 and 1; the call below translates between the two.
        int state = remote->isConnected() ? 1 : 2;
        int& shown = side == 'X' ? connectionStateX : connectionStateO;
        // Without this test the strip would be removed and built again in every frame. The value
        // -1 matches no state and so forces a rebuild.
        if (shown != -1 && shown == state)
            continue;
        GraphicMenuInfo* info = getMenuInfo();
        // The old strip goes first, so that a side has one strip at a time.
        while (info->getMenuItem(side == 'X' ? 1 : 2))
            info->removeMenuItem(side == 'X' ? 1 : 2);
        // The picture names this end of the connection: if the remote engine is not a client, the
        // server picture is used.
        if (GraphicMenuItem* item = createConnectionItem(side, state == 1 ? 0 : 1, !remote->isClient()))
            info->addMenuItem(item);
        shown = state;
    }
}

// Null when the item is missing or is of another type, so callers test the result.
GraphicMenuItemGameStatus* GraphicExtensionMenu::getGameStatusItem(char cSquare)
{
    return dynamic_cast<GraphicMenuItemGameStatus*>(getMenuInfo()->getMenuItem(cSquare == 'X' ? 8 : 9));
}

void GraphicExtensionMenu::updateOnEngineChange(ot::RefPtr<game::GameEngineInfo> gameEngineInfo, char cSquare)
{
    if (!gameEngineInfo)
        return;
    ot::AutoLock lock(static_cast<const ot::SynchronizedObject&>(*this));
    GraphicMenuInfo* info = getMenuInfo();
    // A reference to the field, so that the assignments below change the pointer of the right
    // side.
    GraphicMenuItem*& face = cSquare == 'X' ? faceItemX : faceItemO;
    if (face) {
        info->removeMenuItem(face);
        // Cleared together with the removal, so the field does not keep pointing at an item the
        // menu has given up.
        face = nullptr;
    }
    face = createFaceItem(cSquare, gameEngineInfo);
    info->addMenuItem(face);
    // For an internet player the state is forgotten, so the next update() builds a strip for the
    // new connection. For other players the strip is taken away here, since update() skips a side
    // that is not remote.
    if (gameEngineInfo->getSort() == game::INTERNET) {
        (cSquare == 'X' ? connectionStateX : connectionStateO) = -1;
    } else {
        info->removeMenuItem(cSquare == 'X' ? 1 : 2);
    }
    // Pictures laid over the earlier face have no meaning for the new one, which starts out
    // visible.
    for (int id : {3, 4, 10, 11, 12, 13})
        while (info->getMenuItem(id))
            info->removeMenuItem(id);
    if (GraphicMenuItemGameStatus* status = getGameStatusItem(cSquare))
        status->setPlayer(gameEngineInfo->getEffectiveSort(), gameEngineInfo->getEffectiveName());
    else
        logger().error("Error in GraphicExtensionMenu::updateOnEngineChange(RefPtr< GameEngineInfo> gameEngineInfo, "
                       "CHAR cSquare), null gameStatus");
    restackItems();
}

// Swaps a side between its face and one overlay. The maker is passed as a member pointer and
// called only when the overlay is to show. It takes the same lock again, so the lock has to allow
// its holder to enter twice. With no face for the side yet, nothing is shown or remembered.
void GraphicExtensionMenu::updateOverlay(char cSquare, bool bShow, int idX, int idO,
                                         GraphicMenuItem* (GraphicExtensionMenu::*make)(char))
{
    ot::AutoLock lock(static_cast<const ot::SynchronizedObject&>(*this));
    GraphicMenuItem* face = getFaceItem(cSquare);
    if (face) {
        GraphicMenuInfo* info = getMenuInfo();
        face->setVisible(!bShow);
        int id = cSquare == 'X' ? idX : idO;
        // Removing before adding means that two calls in a row with bShow true still leave a
        // single overlay. The loop also clears duplicates of the id.
        while (info->getMenuItem(id))
            info->removeMenuItem(id);
        if (bShow)
            info->addMenuItem((this->*make)(cSquare));
    }
    restackItems();
}

void GraphicExtensionMenu::updateOnPauseChange(char cSquare, bool bPaused)
{
    updateOverlay(cSquare, bPaused, 3, 4, &GraphicExtensionMenu::createPauseItem);
}

void GraphicExtensionMenu::updateOnLowRating(char cSquare, bool bShow)
{
    updateOverlay(cSquare, bShow, 10, 11, &GraphicExtensionMenu::createLowRatingItem);
}

void GraphicExtensionMenu::updateOnSenderStopped(char cSquare, bool bStopped)
{
    updateOverlay(cSquare, bStopped, 12, 13, &GraphicExtensionMenu::createSenderStoppedItem);
}

void GraphicExtensionMenu::updateOnGameTypeChange(const std::string& sGameName, bool bTimeLimitGame)
{
    ot::AutoLock lock(static_cast<const ot::SynchronizedObject&>(*this));
    GraphicMenuInfo* info = getMenuInfo();
    auto* text = new GraphicMenuItemText(611, 271, 156, 8, sGameName, 2, 1, 5, false, this);
    text->setCentered(true);
    text->setVisible(true);
    // The previous name is removed by id before the new item with the same id goes in; the other
    // way round, this loop would remove the new one too.
    while (info->getMenuItem(5))
        info->removeMenuItem(5);
    info->addMenuItem(text);
    for (char side : {'X', 'O'}) {
        if (GraphicMenuItemGameStatus* status = getGameStatusItem(side))
            status->setTimeLimitGame(bTimeLimitGame);
        else
            logger().error(format("Error in GraphicExtensionMenu::updateOnGameTypeChange(String sGameName, BOOL "
                                  "bTimeLimitGame), null gameStatus for player %c",
                                  side));
    }
    restackItems();
}

// Both pause pictures go; a face they hid shows again unless the low-rating
// or unreachable-opponent picture still stands in for it.
void GraphicExtensionMenu::removePauseOverlays()
{
    // Takes no lock itself: both callers already hold it.
    GraphicMenuInfo* info = getMenuInfo();
    for (int id : {3, 4})
        while (info->getMenuItem(id))
            info->removeMenuItem(id);
    for (char side : {'X', 'O'})
        if (GraphicMenuItem* face = getFaceItem(side))
            if (!info->getMenuItem(side == 'X' ? 10 : 11) && !info->getMenuItem(side == 'X' ? 12 : 13))
                face->setVisible(true);
}

// Sets the animation type on both the face and the status item of one side; the other side's are
// left as they are. A missing face is skipped silently, but a missing status item is logged.
void GraphicExtensionMenu::updateOnGameWinLoseChange(char cSquare, int dAnimationType, bool bTimeLimitGame)
{
    ot::AutoLock lock(static_cast<const ot::SynchronizedObject&>(*this));
    if (auto* face = dynamic_cast<GraphicMenuItemAnimation*>(getFaceItem(cSquare))) {
        face->setAnimationType(dAnimationType);
        // Fetched after the type has been set, so the reset acts on the animation the face gives
        // out for the new type.
        if (ot::RefPtr<Animation> animation = face->getAnimation())
            animation->resetPlayMode();
    }
    removePauseOverlays();
    if (GraphicMenuItemGameStatus* status = getGameStatusItem(cSquare)) {
        status->setAnimationType(dAnimationType);
        status->setTimeLimitGame(bTimeLimitGame);
    } else {
        logger().error("Error in GraphicExtensionMenu::updateOnGameWinLoseChange(CHAR cSquare, INT dAnimationType, "
                       "BOOL bTimeLimitGame), null gameStatus");
    }
    restackItems();
}

// Resets the play mode of the face whose turn it is and puts the opponent's face in play mode 1. A
// turn also ends the display of a pause, for both sides.
void GraphicExtensionMenu::updateOnPlayerToMove(char cSquare)
{
    ot::AutoLock lock(static_cast<const ot::SynchronizedObject&>(*this));
    char other = getOpponentSquare(cSquare);
    if (auto* face = dynamic_cast<GraphicMenuItemAnimation*>(getFaceItem(cSquare)))
        if (ot::RefPtr<Animation> animation = face->getAnimation())
            animation->resetPlayMode();
    if (auto* face = dynamic_cast<GraphicMenuItemAnimation*>(getFaceItem(other)))
        if (ot::RefPtr<Animation> animation = face->getAnimation())
            animation->setPlayMode(1);
    removePauseOverlays();
    restackItems();
}

void GraphicExtensionMenu::updateTimer(char cSquare, const char* sTimer)
{
    ot::AutoLock lock(static_cast<const ot::SynchronizedObject&>(*this));
    // A null timer text is shown as an empty one, because a std::string must not be built from a
    // null pointer.
    if (GraphicMenuItemGameStatus* status = getGameStatusItem(cSquare))
        status->setTimerText(sTimer ? sTimer : "");
    else
        logger().error("Error in GraphicExtensionMenu::updateTimer(CHAR cSquare, CHAR *sTimer), null gameStatus");
}

void GraphicExtensionMenu::draw()
{
    try {
        RECT rc = {0, 0, 216, 466};
        // The background is drawn first, at the panel's own position and size, so that the items
        // come out on top of it.
        BltObject(582, 41, &rc, 23);
        // Held while the items are drawn, so that a handler taking the same lock cannot change the
        // list halfway through.
        ot::AutoLock lock(static_cast<const ot::SynchronizedObject&>(*this));
        getMenuInfo()->draw();
    } catch (...) {
        logger().error("Caught unknown exception in GraphicExtensionMenu::draw()");
        // Logged here for the trace and passed on, so the caller still sees the failure.
        throw;
    }
}

void GraphicExtensionMenu::onClick(int dId)
{
    logger().debug(format("onMouseClick on extension menu item dId %d", dId));
}

void GraphicExtensionMenu::onEnter(int dId) { logger().debug(format("onEnter on extension menu item dId %d", dId)); }

void GraphicExtensionMenu::onMouseClick(int x, int y)
{
    logger().debug(format("onMouseClick on extension menu [%d,%d]", x, y));
}

} // namespace graphics
