#pragma once

#include "graphics/toolkit/GraphicSelector.h"
#include "ot/RefPtr.h"

namespace game {
class Board;
class Game;
class Move;
} // namespace game

namespace graphics {

class GraphicSelectorReplayMenu;

// The moves of the replayed game in the right column; a click on a row shows
// the game up to that move.
class GraphicSelectorReplayMoves : public GraphicSelector {
public:
    explicit GraphicSelectorReplayMoves(GraphicSelectorReplayMenu* owner);
    ~GraphicSelectorReplayMoves() override;

    virtual void constructItemsMenu();

    // Brings the rows in line with the game's moves and checks the last row.
    void updateMoves(const ot::RefPtr<game::Game>& game);
    void addMove(const ot::RefPtr<game::Move>& move);
    void removeLastMove();
    GraphicSelectorReplayMenu* getReplayMenu() { return owner; }

    void onClick(int dId) override;

private:
    GraphicSelectorReplayMenu* owner;
    // The board whose square labels the rows show.
    ot::RefPtr<game::Board> labelBoard;
};

} // namespace graphics
