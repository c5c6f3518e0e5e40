/*
 * Holds one panel of the setup screen, either the network settings (type 1) or the display
 * settings (type 2). Both types share all the code: buildItems creates only the items of its type,
 * and the other methods skip an item that is not there. Values travel from GameConfig and the
 * server into the items in onShow, and back out as commands in update. Until update runs, an edit
 * exists only in the item that shows it.
 */
#include "graphics/screens/GraphicSetupMenuSub.h"

#include "game/GameConfig.h"
#include "graphics/screens/GraphicSetupMenuSubCommand.h"
#include "graphics/screens/SetupServerControl.h"
#include "graphics/toolkit/EventObject.h"
#include "graphics/toolkit/GraphicMenuInfo.h"
#include "graphics/toolkit/GraphicMenuItemInput.h"
#include "graphics/toolkit/GraphicMenuItemRadioButton.h"
#include "utils/utils.h"

#include <log4cpp/Category.hh>

#include <cstdlib>
#include <string>

namespace graphics {

namespace {

log4cpp::Category& logger()
{
    static log4cpp::Category& c = getCategory("graphic.GraphicSetupMenuSub");
    return c;
}

// Leading decimal digits as strtol reads them; 0 when there are none. Values
// beyond int fall outside the port range and are refused later anyway.
int readNumber(const std::string& text)
{
    // "8080x" gives 8080 and "abc" gives 0. The limits are applied while the value is still a
    // long, since it may not fit an int: "99999999999" ends as 1000000.
    long v = std::strtol(text.c_str(), nullptr, 10);
    if (v > 1000000L)
        v = 1000000L;
    if (v < -1000000L)
        v = -1000000L;
    return static_cast<int>(v);
}

} // namespace

GraphicSetupMenuSub::GraphicSetupMenuSub(int dType) : GraphicMenu(4, 115, 41, 467, 466), type(dType)
{
    logger().debug(format("Constructing GraphicSetupMenuSub, eventVector size:%d",
                          static_cast<int>(EventObject::getEventObjectVector().size())));
    // The setup frame runs the panels' onShow itself, in its own order.
    setOnShowEnabled(false);
    buildItems();
}

GraphicSetupMenuSub::~GraphicSetupMenuSub() = default;

void GraphicSetupMenuSub::buildItems()
{
    GraphicMenuInfo* items = getMenuInfo();
    // Group 1 is what onShow removes before building again, so each item made in this method has
    // to join it.
    auto addRadio = [&](int x, int y, int kind, int id) {
        auto* radio = new GraphicMenuItemRadioButton(x, y, "", kind, id, true, this);
        radio->setEventGroupId(1);
        items->addMenuItem(radio);
    };
    // Any other type leaves the panel without items.
    if (type == 1) {
        auto* port = new GraphicMenuItemInput(353, 134, 192, 28, 0, ITEM_PORT, true, this);
        port->setEventGroupId(1);
        port->setFontType(1);
        port->setVariant(5);
        port->setClearOnEnter(false);
        port->setUnfocusOnEnter(true);
        port->setShowIdleCaret(false);
        port->setCentered(true);
        port->setCaseMode(1);
        port->setCaretYOffset(-1);
        items->addMenuItem(port);
        // The second number is the radio's kind, the last its id; the text stays empty.
        addRadio(204, 136, 0, ITEM_SERVER);
        addRadio(410, 194, 1, ITEM_DOWNLOAD);
    } else if (type == 2) {
        addRadio(410, 286, 0, ITEM_FULLSCREEN);
        addRadio(410, 401, 0, ITEM_MOVE_NUMBERS);
    }
}

void GraphicSetupMenuSub::loadValues()
{
    GraphicMenuInfo* items = getMenuInfo();
    // The server may be null: the port then reads -1 and the server radio is off.
    SetupServerControl* server = SetupServerControl::getServer();
    if (auto* port = dynamic_cast<GraphicMenuItemInput*>(items->getMenuItem(ITEM_PORT))) {
        std::string text = intToString(server ? server->getPort() : -1);
        port->setText(text);
        // The caret goes behind the last character, and the layout is redone once both text and
        // caret are set.
        port->setCaretPos(static_cast<int>(text.size()));
        port->layoutText();
    }
    // An id that this panel does not have is ignored, so the four calls below serve both types.
    auto setRadio = [&](int id, bool on) {
        if (auto* radio = dynamic_cast<GraphicMenuItemRadioButton*>(items->getMenuItem(id)))
            radio->setOn(on);
    };
    // On means that a server exists and is not stopped, so this shows the running state and not a
    // stored setting.
    setRadio(ITEM_SERVER, server != nullptr && !server->isStopped());
    setRadio(ITEM_DOWNLOAD, game::GameConfig::isDownloadAnimations());
    setRadio(ITEM_FULLSCREEN, game::GameConfig::isFullscreen());
    setRadio(ITEM_MOVE_NUMBERS, game::GameConfig::isShowMoveNumbers());
}

void GraphicSetupMenuSub::onShow()
{
    // The old items must go before buildItems adds new ones, or their ids would occur twice. Edits
    // left over from an earlier showing vanish with them, and loadValues then fills the new items.
    getMenuInfo()->removeEventGroup(1);
    buildItems();
    loadValues();
    GraphicMenu::onShow();
}

bool GraphicSetupMenuSub::radioOn(int dId)
{
    // A missing radio reads as off. Callers that need to tell missing from off check for the item
    // first, as update and isFullScreenResolution do.
    auto* radio = dynamic_cast<GraphicMenuItemRadioButton*>(getMenuInfo()->getMenuItem(dId));
    return radio != nullptr && radio->isOn();
}

bool GraphicSetupMenuSub::isFullScreenResolution()
{
    // Answering false for a missing item would look like a wish for windowed mode, so this throws
    // instead. GraphicSetupMenu::update catches it and leaves the mode unchanged. A type 1 panel
    // has no such item.
    if (getMenuInfo()->getMenuItem(ITEM_FULLSCREEN) == nullptr) {
        const char* text = "Null itemButtonFullScreen in GraphicSetupMenuSub::isFullScreenResolution()";
        logger().error(text);
        throw utils::CException(text);
    }
    return radioOn(ITEM_FULLSCREEN);
}

void GraphicSetupMenuSub::update()
{
    GraphicMenuInfo* items = getMenuInfo();
    // The presence of the items decides what is queued: a network panel adds types 1 and 0, a
    // display panel only type 4. The full-screen radio gets no command here, as the setup frame
    // reads it itself.
    if (items->getMenuItem(ITEM_SERVER) && items->getMenuItem(ITEM_DOWNLOAD))
        addCommand(new GraphicSetupMenuSubCommand(1, radioOn(ITEM_SERVER), radioOn(ITEM_DOWNLOAD)));
    if (auto* port = dynamic_cast<GraphicMenuItemInput*>(items->getMenuItem(ITEM_PORT)))
        addCommand(new GraphicSetupMenuSubCommand(0, readNumber(port->getText())));
    if (items->getMenuItem(ITEM_MOVE_NUMBERS)) {
        ot::RefPtr<GraphicSetupMenuSubCommand> c = new GraphicSetupMenuSubCommand(4);
        c->setShowMoveNumbers(radioOn(ITEM_MOVE_NUMBERS));
        addCommand(c);
    }
    // The base class update comes after the commands have been added, so that it finds them in the
    // queue.
    GraphicMenu::update();
}

void GraphicSetupMenuSub::onEnter(int dId)
{
    logger().debug(format("onEnter on menu item dId %d", dId));
    if (dId != ITEM_PORT)
        return;
    if (auto* port = dynamic_cast<GraphicMenuItemInput*>(getMenuInfo()->getMenuItem(ITEM_PORT))) {
        // Enter replaces the typed text by the number that update would read from it, so " 80x"
        // becomes "80" and an empty field becomes "0". The port itself changes only with done.
        std::string text = intToString(readNumber(port->getText()));
        port->setText(text);
        port->setCaretPos(static_cast<int>(text.size()));
        port->layoutText();
    }
}

// Clicks are only logged here; update asks the radios for their state when done is pressed.
void GraphicSetupMenuSub::onClick(int dId) { logger().debug(format("onMouseClick on menu item dId %d", dId)); }

void GraphicSetupMenuSub::onMouseClick(int x, int y) { logger().debug(format("onMouseClick on menu [%d,%d]", x, y)); }

void GraphicSetupMenuSub::draw() { GraphicMenu::draw(); }

} // namespace graphics
