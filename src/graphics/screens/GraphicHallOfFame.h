#pragma once

#include "graphics/toolkit/GraphicMenu.h"
#include "ot/RefPtr.h"

namespace graphics {

class GraphicMenuItem;
class GraphicSelectorScore;

// The ranking screen: three neighbouring players of the rating order side by
// side (face and six lines each), stepped one player at a time by sliding the
// slots, with the ranking list in the right column.
//
// A position p is the player GameConfig::getGameEngineInfoSortedByRating(p, 1);
// its rank is n - p.
class GraphicHallOfFame : public GraphicMenu {
public:
    static ot::RefPtr<GraphicHallOfFame> getInstance(int dIgnored = -1);
    // Null unless built; never builds the screen.
    static ot::RefPtr<GraphicHallOfFame> getExistingInstance();
    static void releaseInstance();

    ~GraphicHallOfFame() override;

    virtual GraphicMenuItem* createFace(int dPosition, int x, int y, int dEventGroup);
    virtual GraphicMenuItem* createFaceAt(int dPosition, int x, int y);
    // -1 without a current game.
    virtual int getPositionOfSquare(char cSquare);
    virtual int getCurrentIndex();
    virtual void setCurrentIndex(int a);
    virtual void createSlot(int dPosition, int dSlot);
    virtual void createTexts(int dPosition, int dSlot);
    virtual int clampPosition(int p);
    virtual ot::RefPtr<GraphicSelectorScore> getScoreList();
    virtual void updateRankLabels();
    // 1 when the position was shown.
    virtual int showPosition(int a);
    virtual int showCurrent();
    virtual int getWantedIndex();
    virtual void setWantedIndex(int a);
    virtual void setWantedFromScoreRow(int dRow);

    // Once a frame: moves the centre to the wanted position.
    void update() override;
    void onClick(int dId) override;
    void onEnter(int dId) override;
    void onShow() override;
    void onMouseClick(int x, int y) override;
    void draw() override;
    void setVisible(bool b) override;

protected:
    GraphicHallOfFame();

private:
    void slide(int a, int dStep);

    int currentIndex = -100;
    int wantedIndex = -100;
    ot::RefPtr<GraphicSelectorScore> scoreList;
};

} // namespace graphics
