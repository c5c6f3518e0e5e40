/*
 * Builds and runs a panel whose items are made anew from one engine description whenever it is
 * shown. onShow drops event group 1, creates the items that suit the sort (LOCAL, COMPUTER or
 * INTERNET) and then fills in their texts by id. Clicks, Enter and loss of focus change that
 * description first and then queue a command on the options menu's proxy. The next rebuild reads
 * the same object, so edits survive hiding and showing. As long as no description is stored,
 * onShow adds no items and the click and Enter handlers return early.
 */
#include "graphics/screens/GraphicOptionsMenuPlayer.h"

#include "game/CommandProxyManaged.h"
#include "game/GameConfig.h"
#include "game/GameEngineInfo.h"
#include "game/ResourceBundle.h"
#include "gfx.h"
#include "graphics/faces/Face.h"
#include "graphics/screens/GraphicOptionsMenu.h"
#include "graphics/screens/GraphicOptionsMenuPlayerCommand.h"
#include "graphics/screens/GraphicSelectorEngines.h"
#include "graphics/screens/GraphicSelectorEnginesMenu.h"
#include "graphics/toolkit/EventObject.h"
#include "graphics/toolkit/GraphicMenuInfo.h"
#include "graphics/toolkit/GraphicMenuItemAnimation.h"
#include "graphics/toolkit/GraphicMenuItemButton.h"
#include "graphics/toolkit/GraphicMenuItemInput.h"
#include "graphics/toolkit/GraphicMenuItemRadioButton.h"
#include "graphics/toolkit/GraphicMenuItemText.h"
#include "graphics/toolkit/GraphicSysCom.h"
#include "ot/StringUtils.h"

#include <log4cpp/Category.hh>

namespace graphics {

namespace {

log4cpp::Category& logger()
{
    static log4cpp::Category& c = getCategory("graphic.GraphicOptionsMenuPlayer");
    return c;
}

const INT TEXTURE_COMPUTER = 14;
const INT TEXTURE_HUMAN = 15;
const INT TEXTURE_INTERNET = 16;
const INT TEXTURE_INTERNET_SERVER = 17;

// Shared recipe for the name, description and address fields. Callers pass variant 0 with a locked
// field and 5 with an editable one.
GraphicMenuItemInput* makeInput(int x, int y, int w, int id, bool bLocked, int dVariant,
                                GraphicMenuItemListener* listener)
{
    auto* input = new GraphicMenuItemInput(x, y, w, 23, 0, id, true, listener);
    input->setFontType(1);
    input->setVariant(dVariant);
    // onEnter reads the texts back from the fields, so they must still be there after Enter.
    input->setClearOnEnter(false);
    input->setUnfocusOnEnter(true);
    input->setShowIdleCaret(false);
    input->setCentered(true);
    input->setCaseMode(1);
    input->setCaretYOffset(-1);
    input->setLocked(bLocked);
    return input;
}

// Accepts inputs and labels alike. A null item fails both casts and is skipped, so onShow may pass
// a lookup result unchecked. bCaret matters only for inputs, where it puts the caret behind the
// last character.
void showText(GraphicMenuItem* item, const String& text, bool bCaret)
{
    if (auto* input = dynamic_cast<GraphicMenuItemInput*>(item)) {
        input->setText(text);
        if (bCaret)
            input->setCaretPos(static_cast<int>(text.size()));
        input->layoutText();
    } else if (auto* label = dynamic_cast<GraphicMenuItemText*>(item)) {
        label->setText(text);
        label->layoutText();
    }
}

} // namespace

GraphicOptionsMenuPlayer::GraphicOptionsMenuPlayer(CHAR cSquare, GraphicOptionsMenu* optionsMenu, BOOL)
    : GraphicMenu(2, 115, 41, 467, 466), cSquare(cSquare), optionsMenu(optionsMenu)
{
    logger().debug(format("Constructing GraphicOptionsMenuPlayer, eventVector size:%d",
                          static_cast<int>(EventObject::getEventObjectVector().size())));
    setOnShowEnabled(false);
    selectorEnginesMenu = new GraphicSelectorEnginesMenu(cSquare, this, TRUE);
}

GraphicOptionsMenuPlayer::~GraphicOptionsMenuPlayer() { selectorEnginesMenu = nullptr; }

INT GraphicOptionsMenuPlayer::getTextureIndex() { return dTextureIndex; }
void GraphicOptionsMenuPlayer::setTextureIndex(INT d) { dTextureIndex = d; }
INT GraphicOptionsMenuPlayer::getFaceIndex() { return dFaceIndex; }

// Wraps the index into 0..n-1, so that stepping past either end of the face list goes round: with
// n = 5, index 5 becomes 0. Without faces the index rests at 0, which also keeps a zero divisor
// away from the % below.
void GraphicOptionsMenuPlayer::setFaceIndex(INT dIndex)
{
    const INT n = game::GameConfig::getNumberOfFaces();
    if (n <= 0) {
        dFaceIndex = 0;
        return;
    }
    if (dIndex >= 0) {
        dFaceIndex = dIndex % n;
    } else {
        // In C++ the remainder takes the sign of the dividend, so the sign is flipped first. With
        // n = 5, -1 gives a = 1 and index 4, while -5 gives a = 0 and index 0.
        const INT a = (-dIndex) % n;
        dFaceIndex = a > 0 ? n - a : 0;
    }
}

ot::RefPtr<GraphicSelectorEnginesMenu> GraphicOptionsMenuPlayer::getSelectorEnginesMenu()
{
    return selectorEnginesMenu;
}

ot::RefPtr<game::GameEngineInfo> GraphicOptionsMenuPlayer::getGameEngineInfo() { return gameEngineInfo; }

void GraphicOptionsMenuPlayer::setGameEngineInfo(const ot::RefPtr<game::GameEngineInfo>& info)
{
    gameEngineInfo = info;
}

// A null argument only takes the items off the panel; the stored description is not replaced.
// Otherwise the new description is stored before onShow, which builds from the stored one.
void GraphicOptionsMenuPlayer::changeGameEngineInfo(const ot::RefPtr<game::GameEngineInfo>& info)
{
    if (info.isNull()) {
        getMenuInfo()->removeEventGroup(1);
        return;
    }
    setGameEngineInfo(info);
    onShow();
}

GraphicOptionsMenu* GraphicOptionsMenuPlayer::getOptionsMenu() { return optionsMenu; }
CHAR GraphicOptionsMenuPlayer::getSquare() { return cSquare; }

// ---- items --------------------------------------------------------------------------------------

void GraphicOptionsMenuPlayer::addItem(GraphicMenuItem* item)
{
    // The group marks what a rebuild throws away. An item added without it would be missed by
    // removeEventGroup(1) and stay behind.
    item->setEventGroupId(1);
    getMenuInfo()->addMenuItem(item);
}

// Only adds items, so the caller must clear group 1 first or the ids would occur twice. Rating,
// name, description, address and opponent are created empty; onShow fills them in afterwards.
void GraphicOptionsMenuPlayer::constructItemsMenu(const ot::RefPtr<game::GameEngineInfo>& info)
{
    setGameEngineInfo(info);
    if (info.isNull())
        return;
    const INT sort = info->getSort();
    const bool computer = sort == game::COMPUTER;
    // An INTERNET player gets its texture in constructServerItems, where the serving side is
    // known.
    if (sort == game::LOCAL)
        setTextureIndex(TEXTURE_HUMAN);
    else if (computer)
        setTextureIndex(TEXTURE_COMPUTER);
    ot::RefPtr<Face> face = info->getFace();
    if (!face.isNull())
        addItem(new GraphicMenuItemAnimation(382, 150, 154, 157, 0, ITEM_FACE, true, this, face));
    // Fields of a COMPUTER player are locked, and onEnter passes over locked inputs, so nothing
    // typed there can reach the description.
    addItem(makeInput(173, 150, 163, ITEM_NAME, computer, computer ? 0 : 5, this));
    if (sort == game::INTERNET)
        constructServerItems(info);
    else
        addItem(makeInput(161, 200, 187, ITEM_DESCRIPTION, computer, computer ? 0 : 5, this));
    if (sort == game::LOCAL) {
        auto* next = new GraphicMenuItemButton(309, 288, "", 29, ITEM_NEXT_FACE, true, this);
        auto* previous = new GraphicMenuItemButton(158, 288, "", 28, ITEM_PREVIOUS_FACE, true, this);
        if (game::GameConfig::getNumberOfFaces() <= 0) {
            // Nothing to step through.
            for (GraphicMenuItemButton* b : {next, previous}) {
                b->setEnabled(false);
                b->setState(ITEM_STATE_DISABLED);
            }
        }
        addItem(next);
        addItem(previous);
        auto* caption =
            new GraphicMenuItemText(158, 289, 192, 23, game::ResourceBundle::getMessage("options.players.changeimage"),
                                    2, 2, ITEM_FACE_CAPTION, true, this);
        caption->setCentered(true);
        caption->layoutText();
        addItem(caption);
    }
    addItem(new GraphicMenuItemText(161, 250, 187, 23, "", 4, 2, ITEM_RATING, true, this));
    if (sort == game::INTERNET) {
        addItem(new GraphicMenuItemRadioButton(272, 288, "", 1, ITEM_SERVER_SWITCH, true, this));
        addItem(new GraphicMenuItemText(159, 341, 377, 23, "", 1, 0, ITEM_OPPONENT, true, this));
    }
}

// Server name and address field lie on the same spot and are shown in turn. Both are created at
// once, so that setServerMode can swap them without a rebuild.
void GraphicOptionsMenuPlayer::constructServerItems(const ot::RefPtr<game::GameEngineInfo>& info)
{
    if (info.isNull() || info->getSort() != game::INTERNET)
        return;
    const bool server = info->isServer() != FALSE;
    setTextureIndex(server ? TEXTURE_INTERNET_SERVER : TEXTURE_INTERNET);
    // Host names are shown in capitals: the font has no small letters.
    auto* serverName =
        new GraphicMenuItemText(161, 200, 187, 23, ot::StringUtils::toUpperCase(game::GameConfig::getLocalServerName()),
                                1, 0, ITEM_SERVER_NAME, server, this);
    serverName->setCentered(true);
    serverName->layoutText();
    addItem(serverName);
    GraphicMenuItemInput* address = makeInput(161, 200, 187, ITEM_ADDRESS, false, 5, this);
    address->setVisible(!server);
    addItem(address);
}

void GraphicOptionsMenuPlayer::setServerMode(BOOL bServer)
{
    if (gameEngineInfo.isNull())
        return;
    if (gameEngineInfo->getSort() == game::INTERNET) {
        GraphicMenuInfo* info = getMenuInfo();
        GraphicMenuItem* serverName = info->getMenuItem(ITEM_SERVER_NAME);
        GraphicMenuItem* address = info->getMenuItem(ITEM_ADDRESS);
        setTextureIndex(bServer ? TEXTURE_INTERNET_SERVER : TEXTURE_INTERNET);
        // On a hidden panel only the texture and the stored flag change. setVisible calls this
        // method again once the panel is shown, and the swap happens then.
        if (serverName != nullptr && address != nullptr && isVisible()) {
            serverName->setVisible(bServer != FALSE);
            address->setVisible(bServer == FALSE);
        }
    }
    gameEngineInfo->setServer(bServer);
}

// Replaces the face picture and the line of text below it. dIndex counts from 0 and is shown from
// 1: index 2 of 10 faces adds ", 3/10". Callers that do not know the face's place in the list pass
// -1, which leaves that part out.
void GraphicOptionsMenuPlayer::changeFace(const ot::RefPtr<Face>& face, INT dIndex)
{
    GraphicMenuInfo* info = getMenuInfo();
    if (face.isNull() || gameEngineInfo.isNull()) {
        info->removeMenuItem(ITEM_FACE);
        return;
    }
    gameEngineInfo->setFace(face);
    // The old item goes before the new one is added, because both carry the same id and later
    // lookups go by id.
    info->removeMenuItem(ITEM_FACE);
    addItem(new GraphicMenuItemAnimation(382, 150, 154, 157, 0, ITEM_FACE, true, this, gameEngineInfo->getFace()));
    info->removeMenuItem(ITEM_FACE_TEXT);
    // For an INTERNET player the opponent line already takes up this row at y 341.
    if (gameEngineInfo->getSort() == game::INTERNET)
        return;
    String text = face->getDescription() + " / " + face->getName();
    if (dIndex != -1)
        text += ", " + intToString(dIndex + 1) + "/" + intToString(game::GameConfig::getNumberOfFaces());
    auto* faceText = new GraphicMenuItemText(160, 341, 376, 23, text, 1, 0, ITEM_FACE_TEXT, true, this);
    faceText->setCentered(true);
    faceText->layoutText();
    addItem(faceText);
}

// Gives the bare address while the port is the default one, and the server URL otherwise. It reads
// gameEngineInfo unchecked, so callers must have ruled out null, as onShow and onEnter do.
String GraphicOptionsMenuPlayer::addressText()
{
    const String text = gameEngineInfo->getPort() == game::GameConfig::getServerPortDefault()
                            ? gameEngineInfo->getAddress()
                            : gameEngineInfo->getServerURL();
    return ot::StringUtils::toUpperCase(text);
}

// ---- showing ------------------------------------------------------------------------------------

void GraphicOptionsMenuPlayer::onShow()
{
    GraphicMenuInfo* info = getMenuInfo();
    // Done before the null test, so that a panel without a player ends up empty instead of keeping
    // old items.
    info->removeEventGroup(1);
    if (gameEngineInfo.isNull())
        return;
    constructItemsMenu(gameEngineInfo);
    changeFace(gameEngineInfo->getFace(), -1);
    showText(info->getMenuItem(ITEM_RATING), gameEngineInfo->getRatingAsString(), false);
    if (GraphicMenuItem* name = info->getMenuItem(ITEM_NAME))
        showText(name, gameEngineInfo->getName(), true);
    if (GraphicMenuItem* description = info->getMenuItem(ITEM_DESCRIPTION))
        showText(description, gameEngineInfo->getDescription(), true);
    if (gameEngineInfo->getSort() == game::INTERNET) {
        if (auto* radio = dynamic_cast<GraphicMenuItemRadioButton*>(info->getMenuItem(ITEM_SERVER_SWITCH)))
            radio->setOn(gameEngineInfo->isServer() != FALSE);
        if (GraphicMenuItem* address = info->getMenuItem(ITEM_ADDRESS))
            showText(address, addressText(), true);
        // A name "ANNA" with the description "CLUB" gives "ANNA / CLUB"; an empty description adds
        // no slash.
        String opponent = gameEngineInfo->getRemoteName();
        const String remoteDescription = gameEngineInfo->getRemoteDescription();
        if (!remoteDescription.empty())
            opponent += " / " + remoteDescription;
        showText(info->getMenuItem(ITEM_OPPONENT), opponent, false);
    }
}

void GraphicOptionsMenuPlayer::setVisible(bool b)
{
    // The rebuild comes before the base call, so the new items already exist when the menu turns
    // visible.
    if (b && !gameEngineInfo.isNull())
        changeGameEngineInfo(gameEngineInfo);
    selectorEnginesMenu->setVisible(b);
    GraphicMenu::setVisible(b);
    // Has to follow the base call, because setServerMode swaps name and address only while
    // isVisible() holds.
    if (b && !gameEngineInfo.isNull())
        setServerMode(gameEngineInfo->isServer());
}

// ---- input -------------------------------------------------------------------------------------

void GraphicOptionsMenuPlayer::queuePlayerCommand()
{
    // The command shares gameEngineInfo instead of taking a snapshot. It writes whatever the
    // description holds when it runs, so several commands queued for one player all store the
    // latest edits.
    optionsMenu->getCommandProxy()->addCommand(
        ot::RefPtr<game::Command>(new GraphicOptionsMenuPlayerCommand(gameEngineInfo)));
}

void GraphicOptionsMenuPlayer::onClick(int dId)
{
    logger().debug(format("onMouseClick on menu item dId %d", dId));
    GraphicMenuItem* item = getMenuInfo()->getMenuItem(dId);
    if (item == nullptr || gameEngineInfo.isNull())
        return;
    switch (dId) {
    case ITEM_SERVER_SWITCH:
        // The switch is created by sort, but it takes effect only for the remote engine type. An
        // item that fails the cast counts as switched off.
        if (gameEngineInfo->getType() == game::ENGINE_TYPE_REMOTE) {
            auto* radio = dynamic_cast<GraphicMenuItemRadioButton*>(item);
            setServerMode(radio != nullptr && radio->isOn() ? TRUE : FALSE);
            queuePlayerCommand();
        }
        break;
    case ITEM_NEXT_FACE:
    case ITEM_PREVIOUS_FACE: {
        if (game::GameConfig::getNumberOfFaces() <= 0)
            break;
        // The sum may leave the range, as setFaceIndex wraps it: with 10 faces, next from 9 passes
        // 10 and lands on 0.
        setFaceIndex(getFaceIndex() + (dId == ITEM_NEXT_FACE ? 1 : -1));
        ot::RefPtr<Face> face = game::GameConfig::getFace(getFaceIndex());
        if (face.isNull())
            break;
        gameEngineInfo->setFace(face);
        changeFace(gameEngineInfo->getFace(), getFaceIndex());
        queuePlayerCommand();
        break;
    }
    default: break;
    }
}

// Also reached from onBlur, so leaving a field applies it just as Enter does. dId only proves that
// the reporting item still exists; it does not choose which field is read.
void GraphicOptionsMenuPlayer::onEnter(int dId)
{
    logger().debug(format("onEnter on menu item dId %d", dId));
    GraphicMenuInfo* info = getMenuInfo();
    if (info->getMenuItem(dId) == nullptr || gameEngineInfo.isNull())
        return;
    // Set as soon as an unlocked field is read, whether or not its text differs, so a command is
    // queued even for untouched text.
    bool changed = false;
    auto* name = dynamic_cast<GraphicMenuItemInput*>(info->getMenuItem(ITEM_NAME));
    if (name != nullptr && !name->isLocked()) {
        changed = true;
        // Compared and kept as the catalogue will read it back, so that "ANNA "
        // is no second ANNA.
        String text = game::GameEngineInfo::storedText(name->getText());
        if (text != name->getText())
            showText(name, text, true);
        ot::RefPtr<game::GameEngineInfo> namesake = optionsMenu->getGameEngineInfoByName(text);
        const String own = gameEngineInfo->getName();
        // The lookup may find this very player under its present name, so a hit is a duplicate
        // only if the text differs from that name. An unchanged name that is found falls through
        // all three branches and nothing is renamed.
        if (!namesake.isNull() && text != own) {
            GraphicSysCom::postMessage(
                format(game::ResourceBundle::getMessage("options.renameduplicatenameofengine"), text), 1);
            text = own;
            showText(name, text, true);
        } else if (namesake.isNull() && ot::StringUtils::trim(text).empty()) {
            // A player without a name could not be told apart in the lists.
            text = own;
            showText(name, text, true);
        } else if (namesake.isNull()) {
            gameEngineInfo->setName(text);
            // Renewed after each change of name or description, so that the seal fits the edited
            // values.
            gameEngineInfo->updateHash();
        }
        // Every input is read on each Enter, so the row follows whichever
        // input reported it.
        ot::RefPtr<GraphicSelectorEngines> list =
            selectorEnginesMenu->getGraphicSelectorEngines(gameEngineInfo->getSort());
        // By now text is the name in force: a refused or blank entry was set back to the old name
        // and does not reach the row.
        if (!list.isNull())
            list->setGameEngineInfoName(gameEngineInfo->getUniqueId(), text);
    }
    auto* description = dynamic_cast<GraphicMenuItemInput*>(info->getMenuItem(ITEM_DESCRIPTION));
    if (description != nullptr && !description->isLocked()) {
        changed = true;
        gameEngineInfo->setDescription(description->getText());
        gameEngineInfo->updateHash();
    }
    auto* address = dynamic_cast<GraphicMenuItemInput*>(info->getMenuItem(ITEM_ADDRESS));
    if (gameEngineInfo->getType() == game::ENGINE_TYPE_REMOTE && address != nullptr && !address->isLocked()) {
        changed = true;
        gameEngineInfo->updateServerURL(address->getText());
        // Shows the address in force: a text that could not be read, or a
        // refused port, leaves the old one.
        showText(address, addressText(), true);
    }
    if (changed) {
        queuePlayerCommand();
        changeFace(gameEngineInfo->getFace(), -1);
    }
}

void GraphicOptionsMenuPlayer::onBlur(int dId)
{
    logger().debug(format("onBlur on menu item dId %d", dId));
    auto* input = dynamic_cast<GraphicMenuItemInput*>(getMenuInfo()->getMenuItem(dId));
    // For an item that is no input the cast gives null, and the event goes on to onEnter.
    if (input != nullptr && input->getEditResult() == 1) {
        // Left with Escape: the edit is given up, not applied.
        showText(input, input->getSavedText(), true);
        return;
    }
    onEnter(dId);
}

void GraphicOptionsMenuPlayer::update()
{
    selectorEnginesMenu->update();
    executeCommands();
}

void GraphicOptionsMenuPlayer::clearCommands()
{
    // The picker is a separate menu with commands of its own, so it is cleared along with this
    // one.
    selectorEnginesMenu->clearCommands();
    GraphicMenu::clearCommands();
}

void GraphicOptionsMenuPlayer::onMouseClick(int x, int y)
{
    logger().debug(format("onMouseClick on menu [%d,%d]", x, y));
}

void GraphicOptionsMenuPlayer::draw()
{
    // The index stays -1 until a player has been set up, and no background is drawn till then. The
    // background has to come before the base call, which draws the items over it.
    if (dTextureIndex != -1) {
        TextureInfo* t = getTextureInfo(dTextureIndex);
        RECT rc = {0, 0, t->width, t->height};
        BltObject(129, 102, &rc, dTextureIndex);
    }
    GraphicMenu::draw();
}

} // namespace graphics
