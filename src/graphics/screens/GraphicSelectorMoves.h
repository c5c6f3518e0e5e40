#pragma once

#include "graphics/toolkit/GraphicSelector.h"
#include "ot/RefPtr.h"

namespace game {
class Board;
class Game;
class Move;
} // namespace game

namespace graphics {

// The move history of the running game in the right column: one row per
// move, kept in line with the current referee's game once a frame.
class GraphicSelectorMoves : public GraphicSelector {
public:
    static ot::RefPtr<GraphicSelectorMoves> getInstance();
    // Null unless built; never builds the screen.
    static ot::RefPtr<GraphicSelectorMoves> getExistingInstance();
    static void releaseInstance();

    ~GraphicSelectorMoves() override;

    virtual void createTitleItem();

    // Once a frame, first in the game update: adds or removes only the rows
    // whose moves changed.
    void update() override;
    void addMove(const ot::RefPtr<game::Move>& move, const ot::RefPtr<game::Board>& board);
    void removeLastRow();

    void draw() override;

protected:
    GraphicSelectorMoves();

private:
    // The game the rows were made from: another game (a loaded one starts
    // with moves) replaces every row.
    ot::RefPtr<game::Game> rowsGame;
};

} // namespace graphics
