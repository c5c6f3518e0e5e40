#pragma once

#include "graphics/toolkit/GraphicSelector.h"

namespace graphics {

class GraphicHallOfFame;

// The ranking list of the hall of fame: one row per player in rating order,
// rebuilt at every showing; a row click brings that player to the centre.
class GraphicSelectorScore : public GraphicSelector {
public:
    explicit GraphicSelectorScore(GraphicHallOfFame* pHallOfFame);
    ~GraphicSelectorScore() override;

    virtual void rebuild();

    void draw() override;
    void onClick(int dId) override;
    void onShow() override;

private:
    GraphicHallOfFame* hallOfFame = nullptr;
};

} // namespace graphics
