/*
 * Shows the players ranked by rating, three at a time, with the chosen one in the middle. Clicks
 * and list rows only store a wanted position; update() compares it with the current one and lets
 * showPosition do the work. A step to a neighbour slides the faces that stay, while any other jump
 * rebuilds all three slots. Faces and texts are tracked by event group, 1 to 3 for faces and 4 to
 * 6 for texts from left to right, so a slot can be cleared or renumbered as a whole.
 */
#include "graphics/screens/GraphicHallOfFame.h"

#include "game/Game.h"
#include "game/GameConfig.h"
#include "game/GameEngineInfo.h"
#include "game/Referee.h"
#include "game/ResourceBundle.h"
#include "gfx.h"
#include "graphics/anim/Animation.h"
#include "graphics/faces/AnimationInfo.h"
#include "graphics/faces/Face.h"
#include "graphics/faces/FlicAnimationInfo.h"
#include "graphics/screens/GraphicMainMenu.h"
#include "graphics/screens/GraphicSelectorScore.h"
#include "graphics/toolkit/EventObject.h"
#include "graphics/toolkit/GraphicMenuInfo.h"
#include "graphics/toolkit/GraphicMenuItemAnimation.h"
#include "graphics/toolkit/GraphicMenuItemButton.h"
#include "graphics/toolkit/GraphicMenuItemText.h"
#include "utils/utils.h"

#include <log4cpp/Category.hh>

#include <vector>

namespace graphics {

namespace {

log4cpp::Category& logger()
{
    static log4cpp::Category& c = getCategory("graphic.GraphicHallOfFame");
    return c;
}

ot::RefPtr<GraphicHallOfFame>& instanceRef()
{
    static ot::RefPtr<GraphicHallOfFame> instance;
    return instance;
}

// ID_FACE and ID_TEXT are shared by the items of all three slots, so those items are reached by
// event group and not by id.
enum {
    ID_CANCEL = 0,
    ID_LEFT = 1,
    ID_RANK = 2,
    ID_RIGHT = 3,
    ID_FACE = 4,
    ID_TEXT = 5,
    ID_INTRO = 6,
    ID_X = 7,
    ID_O = 8
};

// One column of the display: its left edge, its two event groups and the fonts for the rating line
// and for the lines below it. The middle column differs in its fonts, which sets the chosen player
// apart.
struct Slot {
    int x;
    int faceGroup;
    int textGroup;
    int firstFont, firstVariant;
    int otherFont, otherVariant;
};

const Slot slots[3] = {
    {129, 1, 4, 4, 2, 1, 0},
    {276, 2, 5, 3, 5, 1, 5},
    {423, 3, 6, 4, 2, 1, 0},
};

// The spacing of the slots, by which a step slides them.
const int SLOT_STEP = 147;
const int FACE_Y = 104;

int playerCount() { return game::GameConfig::getNumberOfGameEngineInfos(); }

// Position 0 is the best player. A position outside the list gives null, which lets callers ask
// for the neighbours of the first and last player without checking.
ot::RefPtr<game::GameEngineInfo> playerAt(int p)
{
    if (p < 0 || p >= playerCount())
        return ot::RefPtr<game::GameEngineInfo>();
    return game::GameConfig::getGameEngineInfoSortedByRating(p, 1);
}

} // namespace

// The argument is ignored.
ot::RefPtr<GraphicHallOfFame> GraphicHallOfFame::getInstance(int)
{
    if (!instanceRef())
        instanceRef() = new GraphicHallOfFame();
    return instanceRef();
}

ot::RefPtr<GraphicHallOfFame> GraphicHallOfFame::getExistingInstance() { return instanceRef(); }

void GraphicHallOfFame::releaseInstance() { instanceRef() = nullptr; }

GraphicHallOfFame::GraphicHallOfFame() : GraphicMenu(13, 115, 41, 467, 466)
{
    logger().debug(format("Constructing GraphicHallOfFame, eventVector size:%d",
                          static_cast<int>(EventObject::getEventObjectVector().size())));
    // Far enough below zero that neither this value nor its neighbours are valid positions, so the
    // first real position takes the full rebuild and not a slide. Both fields are equal, so
    // update() has nothing to do until a position is asked for.
    currentIndex = -100;
    wantedIndex = -100;
    scoreList = new GraphicSelectorScore(this);
    GraphicMenuInfo* items = getMenuInfo();
    items->addMenuItem(new GraphicMenuItemButton(129, 470, game::ResourceBundle::getMessage("score.button.cancel"), 8,
                                                 ID_CANCEL, true, this));
    items->addMenuItem(new GraphicMenuItemButton(129, 79, "l", 21, ID_LEFT, true, this));
    items->addMenuItem(new GraphicMenuItemText(276, 79, 146, 22, "", 4, 3, ID_RANK, true, this));
    items->addMenuItem(new GraphicMenuItemButton(422, 79, "p", 21, ID_RIGHT, true, this));
    ot::RefPtr<AnimationInfo> intro = new FlicAnimationInfo("gfx/menus/hofintro.flc", 3, 438, 160, -1, 1, 0, -1);
    auto* introItem = new GraphicMenuItemAnimation(129, 102, -1, -1, 0, ID_INTRO, true, this, intro, intro);
    introItem->setBlockingOwner(this);
    items->addMenuItem(introItem);
    for (int id : {ID_X, ID_O}) {
        auto* b = new GraphicMenuItemButton(
            id == ID_X ? 585 : 689, 470,
            game::ResourceBundle::getMessage(id == ID_X ? "score.button.playerx" : "score.button.playero"), 2, id, true,
            this);
        // The two player buttons toggle and share group 7, which lies outside the groups 1 to 6
        // cleared with the slots.
        b->setToggleMode(1);
        b->setEventGroupId(7);
        items->addMenuItem(b);
    }
    // Refused at once because -1 is no position, so the intro stays and the slots remain empty.
    showPosition(-1);
}

GraphicHallOfFame::~GraphicHallOfFame() = default;

// ---- slots ------------------------------------------------------------------------------------

GraphicMenuItem* GraphicHallOfFame::createFace(int dPosition, int x, int y, int dEventGroup)
{
    ot::RefPtr<game::GameEngineInfo> info = playerAt(dPosition);
    if (!info)
        return nullptr;
    ot::RefPtr<Face> face = info->getFace();
    ot::RefPtr<AnimationInfo> normal = face ? face->getAnimationInfo(0) : ot::RefPtr<AnimationInfo>();
    if (!normal)
        return nullptr;
    // Ten columns narrower than the picture: a face 154 wide becomes 144 and fits the slot spacing
    // of 147.
    auto* item =
        new GraphicMenuItemAnimation(x, y, normal->getWidth() - 10, normal->getHeight(), 0, ID_FACE, true, this, face);
    // The portraits' outer columns are cut so that three fit side by side.
    item->setTextureRect({5, 0, normal->getWidth() - 10, normal->getHeight()});
    item->setTextureRectUsed(true);
    item->checkTextureRectForAllAnimations();
    item->setEventGroupId(dEventGroup);
    getMenuInfo()->addMenuItem(item);
    return item;
}

// Group 0 is not among the slot groups, so a face made here is neither slid nor cleared with them.
GraphicMenuItem* GraphicHallOfFame::createFaceAt(int dPosition, int x, int y) { return createFace(dPosition, x, y, 0); }

// Adds six lines of text under and around the face in the given column. Heights are fixed, only
// the left edge comes from the slot, and an unknown player or slot adds nothing.
void GraphicHallOfFame::createTexts(int dPosition, int dSlot)
{
    ot::RefPtr<game::GameEngineInfo> info = playerAt(dPosition);
    if (!info || dSlot < 0 || dSlot > 2)
        return;
    const Slot& s = slots[dSlot];
    struct Line {
        std::string text;
        int dx, y, h;
        bool first;
    };
    const Line lines[6] = {
        {info->getRatingAsString(), 1, 287, 17, true},
        {info->getRatingText(), 0, 307, 11, false},
        {info->getHumanComputerText(), 0, 354, 11, false},
        {"(" + info->getLocalRemoteText() + ")", 0, 365, 11, false},
        {info->getName(), 0, 420, 11, false},
        {info->getRemoteName(), 0, 442, 11, false},
    };
    for (const Line& l : lines) {
        auto* item = new GraphicMenuItemText(s.x + l.dx, l.y, 142, l.h, l.text, l.first ? s.firstFont : s.otherFont,
                                             l.first ? s.firstVariant : s.otherVariant, ID_TEXT, true, this);
        item->setEventGroupId(s.textGroup);
        getMenuInfo()->addMenuItem(item);
    }
}

void GraphicHallOfFame::createSlot(int dPosition, int dSlot)
{
    // At either end of the ranking one side has no neighbour, and that slot stays empty.
    if (dPosition < 0 || dPosition >= playerCount() || dSlot < 0 || dSlot > 2)
        return;
    createFace(dPosition, slots[dSlot].x, FACE_Y, slots[dSlot].faceGroup);
    createTexts(dPosition, dSlot);
}

// ---- positions --------------------------------------------------------------------------------

int GraphicHallOfFame::getCurrentIndex() { return currentIndex; }
int GraphicHallOfFame::getWantedIndex() { return wantedIndex; }
void GraphicHallOfFame::setWantedIndex(int a) { wantedIndex = a; }
ot::RefPtr<GraphicSelectorScore> GraphicHallOfFame::getScoreList() { return scoreList; }

// The ranking list shows the best first, so its rows are the positions.
void GraphicHallOfFame::setWantedFromScoreRow(int dRow) { wantedIndex = dRow; }

void GraphicHallOfFame::setCurrentIndex(int a)
{
    // An index out of range falls back to 0.
    currentIndex = a >= 0 && a < playerCount() ? a : 0;
    const int pX = getPositionOfSquare('X');
    const int pO = getPositionOfSquare('O');
    GraphicMenuInfo* items = getMenuInfo();
    // An unknown player has position -1, which never equals the index set above. If one player
    // holds both sides, the X button is the one checked.
    if (currentIndex == pX) {
        items->setChecked(ID_X, true);
    } else if (currentIndex == pO) {
        items->setChecked(ID_O, true);
    } else {
        // Item by item: the list's unchecking would check the other one.
        for (int id : {ID_X, ID_O})
            if (GraphicMenuItem* item = items->getMenuItem(id))
                item->setChecked(false);
    }
}

// Gives -1 while there is no referee, no game or no player for the side. The index is looked up
// with the same sort argument that playerAt uses, so it can serve as a position here.
int GraphicHallOfFame::getPositionOfSquare(char cSquare)
{
    ot::RefPtr<game::Referee> referee = game::Referee::getInstance();
    if (!referee)
        return -1;
    ot::RefPtr<game::Game> g = referee->getGame();
    if (!g)
        return -1;
    ot::RefPtr<game::GameEngineInfo> info = g->getGameEngineInfo(cSquare);
    if (!info)
        return -1;
    return game::GameConfig::getGameEngineInfoIndexSortedByRating(info, 1);
}

// Brings a position into the list: with 5 players, 7 becomes 4 and -2 becomes 0. With no players
// the result is 0 as well.
int GraphicHallOfFame::clampPosition(int p)
{
    const int n = playerCount();
    if (p >= n)
        p = n - 1;
    return p < 0 ? 0 : p;
}

// The side buttons carry the ranks of the neighbours. With 10 players and position 3 in the centre
// they read 3 and 5, and the label between them 4. At the ends of the list, the buttons return to
// the texts they were built with.
void GraphicHallOfFame::updateRankLabels()
{
    const int n = playerCount();
    const int c = currentIndex;
    GraphicMenuInfo* items = getMenuInfo();
    // Position 0 is the best player: rank 1.
    if (auto* left = dynamic_cast<GraphicMenuItemButton*>(items->getMenuItem(ID_LEFT)))
        left->setText(c <= 0 ? std::string("l") : intToString(c));
    if (auto* rank = dynamic_cast<GraphicMenuItemText*>(items->getMenuItem(ID_RANK))) {
        rank->setText(c >= 0 && c < n ? intToString(c + 1) : std::string());
        rank->layoutText();
    }
    if (auto* right = dynamic_cast<GraphicMenuItemButton*>(items->getMenuItem(ID_RIGHT)))
        right->setText(c >= n - 1 ? std::string("p") : intToString(c + 2));
}

// Moves the centre one position on (dStep +1) or back (-1), keeping the two
// faces that stay on screen and sliding them by one slot.
void GraphicHallOfFame::slide(int a, int dStep)
{
    GraphicMenuInfo* items = getMenuInfo();
    setCurrentIndex(a);
    // Texts are not slid but made anew, because their fonts depend on the slot they stand in.
    for (int g : {4, 5, 6})
        items->removeEventGroup(g);
    std::vector<int> moved;
    if (dStep < 0) {
        createTexts(a, 1);
        createTexts(a + 1, 2);
        items->removeEventGroup(3);
        // The order counts: 2 must become 3 before 1 becomes 2, or both faces would end up in
        // group 3. The other branch runs the opposite way for the same reason.
        items->renameEventGroup(2, 3);
        items->renameEventGroup(1, 2);
        moved = {2, 3};
    } else {
        createTexts(a - 1, 0);
        createTexts(a, 1);
        items->removeEventGroup(1);
        items->renameEventGroup(2, 1);
        items->renameEventGroup(3, 2);
        moved = {1, 2};
    }
    // The groups already have their new numbers here. A step of -1 moves the left face from 129 to
    // 276, and +1 moves the middle one from 276 to 129.
    for (GraphicMenuItem* item : *items)
        if (item != nullptr && (item->getEventGroupId() == moved[0] || item->getEventGroupId() == moved[1]))
            item->moveToX(item->getPosX() - dStep * SLOT_STEP);
    // The slot that became free is filled last, so that the renaming above does not catch its
    // face.
    createSlot(dStep < 0 ? a - 1 : a + 1, dStep < 0 ? 0 : 2);
}

// Returns 1 when the position is shown and 0 when it is outside the ranking, in which case nothing
// changes.
int GraphicHallOfFame::showPosition(int a)
{
    const int n = playerCount();
    if (a < 0 || a >= n)
        return 0;
    // Keeps the ranking list on the same player; the row count is checked because the list may be
    // shorter than the ranking.
    if (scoreList && a < scoreList->getSelectorMenuInfo()->getMenuItemsCount())
        scoreList->setSelected(a, true);
    if (a == currentIndex - 1) {
        slide(a, -1);
    } else if (a == currentIndex + 1) {
        slide(a, +1);
    } else {
        // Also reached when the current position is shown again, which rebuilds the slots from the
        // present player data.
        setCurrentIndex(a);
        for (int g = 1; g <= 6; ++g)
            getMenuInfo()->removeEventGroup(g);
        createSlot(a - 1, 0);
        createSlot(a, 1);
        createSlot(a + 1, 2);
    }
    updateRankLabels();
    // The intro belongs to the first showing only: once a player stands in
    // the centre it is gone for the rest of the run.
    getMenuInfo()->removeMenuItem(ID_INTRO);
    return 1;
}

int GraphicHallOfFame::showCurrent() { return showPosition(currentIndex); }

// A wanted position outside the ranking is refused without effect and tried again each frame until
// another one is set.
void GraphicHallOfFame::update()
{
    if (currentIndex != wantedIndex)
        showPosition(wantedIndex);
}

// ---- input --------------------------------------------------------------------------------------

void GraphicHallOfFame::onClick(int dId)
{
    if (getMenuInfo()->getMenuItem(dId) == nullptr)
        return;
    logger().debug(format("onMouseClick on menu item dId %d", dId));
    switch (dId) {
    case ID_CANCEL:
        if (ot::RefPtr<GraphicMainMenu> menu = GraphicMainMenu::getInstance())
            menu->closeMenu(getMenuId());
        break;
    // Counted from the position on display, so two clicks before the next update() still move by
    // one.
    case ID_LEFT: wantedIndex = currentIndex - 1; break;
    case ID_RIGHT: wantedIndex = currentIndex + 1; break;
    case ID_X:
    case ID_O: {
        const int p = getPositionOfSquare(dId == ID_X ? 'X' : 'O');
        // With no player on that side the display stays where it is.
        if (p != -1)
            wantedIndex = clampPosition(p);
        break;
    }
    default: break;
    }
}

void GraphicHallOfFame::onEnter(int dId) { logger().debug(format("onEnter on highscore menu item dId %d", dId)); }

void GraphicHallOfFame::onMouseClick(int x, int y) { logger().debug(format("onMouseClick on menu [%d,%d]", x, y)); }

// Rebuilds the current slots each time; before any player has been shown, the call is refused and
// the intro stays.
void GraphicHallOfFame::onShow()
{
    GraphicMenu::onShow();
    showCurrent();
}

void GraphicHallOfFame::setVisible(bool b)
{
    // Only the change from hidden to visible counts, so this has to be tested before the base
    // class call below.
    if (b && !isVisible()) {
        if (auto* intro = dynamic_cast<GraphicMenuItemAnimation*>(getMenuInfo()->getMenuItem(ID_INTRO)))
            if (ot::RefPtr<Animation> a = intro->getAnimation())
                a->restart();
        ot::RefPtr<game::Referee> referee = game::Referee::getInstance();
        ot::RefPtr<game::Game> g = referee ? referee->getGame() : ot::RefPtr<game::Game>();
        // Opens on the player whose turn it is; update() then brings that player to the centre.
        if (g) {
            const int p = getPositionOfSquare(g->getPlayingSquare());
            if (p != -1)
                wantedIndex = clampPosition(p);
        }
    }
    // The ranking list is shown and hidden together with this screen.
    if (scoreList)
        scoreList->setVisible(b);
    GraphicMenu::setVisible(b);
}

void GraphicHallOfFame::draw()
{
    try {
        // Both backgrounds go first, the second one for the ranking list on the right, and the
        // items are drawn over them.
        RECT whole = {0, 0, 466, 466};
        BltObject(115, 41, &whole, 34);
        RECT list = {0, 0, 216, 466};
        BltObject(582, 41, &list, 22);
        GraphicMenu::draw();
    } catch (...) {
        logger().error("Caught unknown exception in GraphicHallOfFame::draw()");
        throw;
    }
}

} // namespace graphics
