/*
 * Declares one shared panel that game code drives through the updateOn... calls and that refreshes
 * its connection strips in update(). The panel keeps direct pointers to the two face items,
 * because overlays hide and show them, and finds its other items by id. The overlay pictures are
 * loaded once and reused by both sides.
 */
#pragma once

#include "graphics/toolkit/GraphicMenu.h"
#include "ot/Monitor.h"
#include "ot/RefPtr.h"

#include <string>

namespace game {
class GameEngineInfo;
}

namespace graphics {

class AnimationInfo;
class Face;
class GraphicMenuItem;
class GraphicMenuItemGameStatus;

// The status panel of the right column: for each side the player's status
// item, the face and the overlays on it (pause, low rating, unreachable
// opponent), and the name of the game type in the middle.
class GraphicExtensionMenu : public GraphicMenu, public ot::Monitor {
public:
    static ot::RefPtr<GraphicExtensionMenu> getInstance();
    // Null unless built; never builds the screen.
    static ot::RefPtr<GraphicExtensionMenu> getExistingInstance();
    static void releaseInstance();

    ~GraphicExtensionMenu() override;

    void update() override;
    void updateOnEngineChange(ot::RefPtr<game::GameEngineInfo> gameEngineInfo, char cSquare);
    void updateOnSenderStopped(char cSquare, bool bStopped);
    void updateOnGameTypeChange(const std::string& sGameName, bool bTimeLimitGame);
    void updateOnGameWinLoseChange(char cSquare, int dAnimationType, bool bTimeLimitGame);
    void updateOnPauseChange(char cSquare, bool bPaused);
    void updateOnPlayerToMove(char cSquare);
    void updateOnLowRating(char cSquare, bool bShow);
    void updateTimer(char cSquare, const char* sTimer);
    GraphicMenuItemGameStatus* getGameStatusItem(char cSquare);
    // Null until updateOnEngineChange has run for that side.
    GraphicMenuItem* getFaceItem(char cSquare) const { return cSquare == 'X' ? faceItemX : faceItemO; }

    void draw() override;
    void onClick(int dId) override;
    void onEnter(int dId) override;
    void onMouseClick(int x, int y) override;

    GraphicMenuItem* createGameStatusItem(char cSquare, ot::RefPtr<game::GameEngineInfo> info);
    GraphicMenuItem* createFaceItem(char cSquare, ot::RefPtr<game::GameEngineInfo> info);
    GraphicMenuItem* createPauseItem(char cSquare);
    GraphicMenuItem* createLowRatingItem(char cSquare);
    GraphicMenuItem* createSenderStoppedItem(char cSquare);
    // Takes 0 for online and 1 for offline; other values give null.
    GraphicMenuItem* createConnectionItem(char cSquare, int dState, bool bServer);

protected:
    GraphicExtensionMenu();

private:
    void restackItems();
    // Takes the overlay's id for each side and the maker to call when it is to show.
    void updateOverlay(char cSquare, bool bShow, int idX, int idO,
                       GraphicMenuItem* (GraphicExtensionMenu::*make)(char));
    void removePauseOverlays();
    GraphicMenuItem* createOverlay(char cSquare, int idX, int idO, ot::RefPtr<AnimationInfo> info);

    // Plain pointers to items held in the menu's list; they have to be reset whenever such an item
    // is removed.
    GraphicMenuItem* faceItemX = nullptr;
    GraphicMenuItem* faceItemO = nullptr;
    ot::RefPtr<AnimationInfo> pauseInfo;
    ot::RefPtr<AnimationInfo> lowRatingInfo;
    ot::RefPtr<Face> errorFace;
    // The last state shown for each side: 1 connected, 2 not connected, -1 nothing shown yet or a
    // rebuild wanted.
    int connectionStateX = -1;
    int connectionStateO = -1;
};

} // namespace graphics
