#pragma once

#include "graphics/toolkit/GraphicMenu.h"
#include "ot/RefPtr.h"

namespace game {
class Game;
}

namespace graphics {

class GraphicBoard;
class GraphicSelectorReplayMoves;

// The replay screen: plays private copies of the current game back on a
// board of its own, one move at most every 800 ms, and jumps to a move
// clicked in its list.
class GraphicSelectorReplayMenu : public GraphicMenu {
public:
    static ot::RefPtr<GraphicSelectorReplayMenu> getInstance();
    // Null unless built; never builds the screen.
    static ot::RefPtr<GraphicSelectorReplayMenu> getExistingInstance();
    static void releaseInstance();

    ~GraphicSelectorReplayMenu() override;

    virtual void constructItemsMenu();
    virtual GraphicSelectorReplayMoves* getReplayMoves();
    // Redraws the whole game on the preview board; false for an empty game.
    virtual bool showGame(ot::RefPtr<game::Game> game);
    // Brings the preview board from its game to newGame step by step.
    virtual void showReplayStep(ot::RefPtr<game::Game> newGame);
    virtual bool isReplayReady();
    virtual void setReplayReady(bool b);
    virtual ot::RefPtr<game::Game> getGame();
    virtual void setGame(ot::RefPtr<game::Game> g);
    virtual ot::RefPtr<game::Game> getShownGame();
    virtual void setShownGame(ot::RefPtr<game::Game> g);
    virtual ot::RefPtr<GraphicBoard> getBoard();

    // Once a frame: one step when running, ready, visible and due.
    void updateReplay();
    void showReplayPosition(int dPosition);
    void setReplayRunning(bool bRunning);
    bool isReplayRunning() { return bReplayRunning; }
    int getLastStepTime() { return dLastStepTime; }
    void setLastStepTime(int t) { dLastStepTime = t; }

    void onClick(int dId) override;
    void onEnter(int dId) override;
    void onShow() override;
    void onMouseClick(int x, int y) override;
    void clearCommands() override;
    void draw() override;
    void setVisible(bool bVisible) override;

protected:
    GraphicSelectorReplayMenu();

private:
    int dLastStepTime = -1;
    ot::RefPtr<game::Game> game;
    ot::RefPtr<game::Game> shownGame;
    ot::RefPtr<GraphicBoard> board;
    GraphicSelectorReplayMoves* replayMoves = nullptr;
    bool bReplayReady = false;
    bool bReplayRunning = false;
};

} // namespace graphics
