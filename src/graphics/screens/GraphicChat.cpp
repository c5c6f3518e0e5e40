/*
 * Runs the chat panel: it takes typed lines, exchanges them through the command queues of the game
 * server and clients, and draws them. A typed line goes from sendMessage into pendingMessages and
 * the outgoing queues; update then moves pending and received lines through addMessage into
 * messages. Nothing new shows until update runs, so it has to be called regularly. The draw method
 * shows a window of messages that starts at scrollPosition, and the two buttons move that window.
 */
#include "graphics/screens/GraphicChat.h"

#include "game/net/InternetClient.h"
#include "game/net/InternetSenderCommandWS.h"
#include "game/net/InternetServer.h"
#include "gfx.h"
#include "graphics/toolkit/EventObject.h"
#include "graphics/toolkit/GraphicFont.h"
#include "graphics/toolkit/GraphicMenuInfo.h"
#include "graphics/toolkit/GraphicMenuItemButton.h"
#include "graphics/toolkit/GraphicMenuItemInput.h"
#include "ot/AutoLock.h"
#include "utils/utils.h"

#include <log4cpp/Category.hh>

namespace graphics {

namespace {

log4cpp::Category& logger()
{
    static log4cpp::Category& c = getCategory("graphic.GraphicChat");
    return c;
}

ot::RefPtr<GraphicChat>& instanceRef()
{
    static ot::RefPtr<GraphicChat> instance;
    return instance;
}

const int FONT_TYPE = 6;
const int LINE_TOP = 532;
const int LINE_STEP = 12;
const int MARKER_X = 117;
const int TEXT_X = 130;
const int TEXT_RIGHT = 798;

struct LineLook {
    char receivedMarker, typedMarker;
    int receivedVariant, typedVariant;
};

// The markers are codes below the blank, which cleanReceivedText strips from received text. Any
// square other than 'X' or 'O' gets the neutral look: a typed line then has marker 4 and variant
// 1.
const LineLook& lookOf(char cSquare)
{
    static const LineLook x = {8, 9, 3, 3};
    static const LineLook o = {10, 11, 4, 4};
    static const LineLook none = {3, 4, 2, 1};
    return cSquare == 'X' ? x : cSquare == 'O' ? o : none;
}

void enable(GraphicMenuItem* item, bool bEnabled)
{
    if (!item)
        return;
    if (bEnabled) {
        item->setEnabled(true);
        // Only the disabled state 3 is reset. This runs for every added message, and an item in
        // another state must keep it.
        if (item->getState() == 3)
            item->setState(0);
    } else {
        item->setEnabled(false);
        item->setState(3);
    }
}

} // namespace

ot::RefPtr<GraphicChat> GraphicChat::getInstance(int)
{
    if (!instanceRef())
        instanceRef() = new GraphicChat();
    return instanceRef();
}

// Unlike getInstance this never builds the panel, so the result can be null.
ot::RefPtr<GraphicChat> GraphicChat::getExistingInstance() { return instanceRef(); }

void GraphicChat::releaseInstance()
{
    // Keeps the panel alive until the static is cleared, so if this is the last reference the
    // destructor runs with no instance registered.
    ot::RefPtr<GraphicChat> old = instanceRef();
    instanceRef() = nullptr;
}

GraphicChat::GraphicChat() : GraphicMenu(11, 2, 510, 796, 90)
{
    logger().debug(format("Constructing GraphicChat, eventVector size:%d",
                          static_cast<int>(EventObject::getEventObjectVector().size())));
    input = new GraphicMenuItemInput(130, 520, 672, 11, 0, ID_INPUT, true, this);
    getMenuInfo()->addMenuItem(input);
    getMenuInfo()->addMenuItem(new GraphicMenuItemButton(86, 519, "", 14, ID_UP, true, this));
    getMenuInfo()->addMenuItem(new GraphicMenuItemButton(86, 569, "", 15, ID_DOWN, true, this));
    rotor.x = 87;
    rotor.y = 544;
    rotor.setKind(2);
    rotor.setPhase(0);
    // Has to follow the addMenuItem calls, since it looks the buttons up by id. With no messages
    // and position 0 both end up disabled.
    updateScrollButtons();
}

GraphicChat::~GraphicChat()
{
    messages.clear();
    pendingMessages.clear();
}

std::string GraphicChat::cleanReceivedText(const std::string& sText)
{
    std::string s;
    // The limit counts kept characters, not those read. Bytes outside 0x20 to 0x7E vanish without
    // a substitute, so "a", tab, "b" becomes "ab" and multi-byte characters disappear.
    for (char c : sText) {
        if (s.size() >= MAX_RECEIVED_LENGTH)
            break;
        // Codes below the blank are the chat font's side markers and controls.
        if (c >= 0x20 && c <= 0x7E)
            s.push_back(c);
    }
    return s;
}

void GraphicChat::queueOnServer(const std::string& sText, char cSquare)
{
    ot::RefPtr<game::InternetServer> server = game::InternetServer::getExistingInstance();
    if (!server)
        return;
    // Held from the first pop to the last push, so a thread that takes the same lock never meets
    // the queue half emptied.
    ot::AutoLock lock(static_cast<const ot::SynchronizedObject&>(*server));
    std::vector<game::InternetSenderCommandWSPtr> waiting;
    while (game::InternetSenderCommandWSPtr c = server->popOutgoingCommand(game::WS_GET_CHAT_MESSAGE_ID, cSquare))
        waiting.push_back(c);
    const size_t keep = MAX_WAITING_PER_SQUARE - 1;
    // Leaves room for the new message. With a limit of 10 and 12 waiting, keep is 9 and first is
    // 3: the first three popped are dropped, nine go back in order and the new one makes ten.
    const size_t first = waiting.size() > keep ? waiting.size() - keep : 0;
    for (size_t i = first; i < waiting.size(); ++i)
        server->pushOutcomingCommand(waiting[i]);
    game::InternetSenderCommandWSPtr command =
        new game::InternetSenderCommandWS(0, game::WS_GET_CHAT_MESSAGE_ID, cSquare);
    command->setMessage(sText);
    server->pushOutcomingCommand(command);
}

void GraphicChat::sendMessage(const ot::RefPtr<GraphicChatMessage>& message)
{
    if (!message)
        return;
    ot::AutoLock lock(static_cast<const ot::SynchronizedObject&>(*this));
    // An empty text is not shown locally, but the commands below are still queued for it.
    if (!message->getText().empty())
        pendingMessages.insert(pendingMessages.begin(), message);
    const char cSquare = message->getSquare();
    // The text waits on the server under the square of the player who is to get it. Without a
    // square of its own it is queued for both.
    if (cSquare == GraphicChatMessage::NO_SQUARE) {
        queueOnServer(message->getText(), 'X');
        queueOnServer(message->getText(), 'O');
    } else {
        queueOnServer(message->getText(), getOpponentSquare(cSquare));
    }
    game::InternetSenderCommandWSPtr command =
        new game::InternetSenderCommandWS(0, game::WS_SET_CHAT_MESSAGE_ID, cSquare);
    command->setMessage(message->getText());
    // Second route for the same text: the server queue answers remote requests, while the clients
    // carry this command out themselves.
    game::InternetClient::pushOutcomingCommandToAll(command);
}

void GraphicChat::update()
{
    ot::AutoLock lock(static_cast<const ot::SynchronizedObject&>(*this));
    if (!pendingMessages.empty()) {
        std::vector<ot::RefPtr<GraphicChatMessage>> batch;
        // Swapping empties the pending list in one step, so no line is added twice.
        batch.swap(pendingMessages);
        for (const auto& message : batch)
            addMessage(message);
    }

    if (ot::RefPtr<game::InternetServer> server = game::InternetServer::getExistingInstance()) {
        // Takes at most one command per call; further ones wait for the next update.
        if (game::InternetSenderCommandWSPtr command = server->popIncomingCommand(game::WS_SET_CHAT_MESSAGE_ID)) {
            ot::RefPtr<GraphicChatMessage> message =
                new GraphicChatMessage(cleanReceivedText(command->getMessage()), 1);
            // The command carries the square the sender typed under, so it is turned to the other
            // side here.
            message->setSquare(getOpponentSquare(command->getSquare()));
            addMessage(message);
        }
    }

    if (!game::InternetClient::areAllStopped()) {
        game::InternetSenderCommandWSPtr poll =
            new game::InternetSenderCommandWS(1, game::WS_GET_CHAT_MESSAGE_ID, GraphicChatMessage::NO_SQUARE);
        poll->setUnique(1);
        game::InternetClient::pushOutcomingCommandToAll(poll);
    }

    ot::RefPtr<ot::SynchronizedObject> registry = game::InternetClient::getSync();
    // Taken while the chat's own lock is held. Code that holds the registry lock must not wait for
    // the chat's lock, or the two threads block each other.
    ot::AutoLock registryLock(registry);
    for (auto it = game::InternetClient::getRegistryBegin(); it != game::InternetClient::getRegistryEnd(); ++it) {
        game::InternetClient* client = *it;
        if (!client)
            continue;
        if (game::InternetSenderCommandWSPtr command = client->popIncomingCommand(game::WS_GET_CHAT_MESSAGE_ID)) {
            ot::RefPtr<GraphicChatMessage> message =
                new GraphicChatMessage(cleanReceivedText(command->getMessage()), 1);
            // Used as it comes, without the turn made for the server's commands above.
            message->setSquare(command->getSquare());
            addMessage(message);
        }
    }
}

void GraphicChat::addMessage(const ot::RefPtr<GraphicChatMessage>& message)
{
    // Also drops received text of which cleaning left nothing.
    if (!message || message->getText().empty())
        return;
    updateScrollButtons();
    // Index 0 is the latest line added, so position 0 shows the newest lines. The position itself
    // stays put, and a reader who has scrolled sees the text move by one line.
    messages.insert(messages.begin(), message);
    if (static_cast<int>(messages.size()) > maxMessagesCount) {
        messages.pop_back();
        logger().info(
            format("Info in GraphicChat::addMessage(), as max messages count has been exceeded: %d", maxMessagesCount));
    }
    // Needed after the insertion, because one more line can raise the maximum position and so
    // enable the down button.
    updateScrollButtons();
}

void GraphicChat::updateScrollButtons()
{
    enable(getMenuInfo()->getMenuItem(ID_UP), scrollPosition != 0);
    enable(getMenuInfo()->getMenuItem(ID_DOWN), scrollPosition != getMaxScrollPosition());
}

int GraphicChat::getMaxMessagesCount() { return maxMessagesCount; }

int GraphicChat::getMaxScrollPosition()
{
    // With 10 messages and 6 visible lines the last position is 4; when everything fits it is 0.
    const int n = static_cast<int>(messages.size()) - visibleLines;
    return n > 0 ? n : 0;
}

bool GraphicChat::setScrollPosition(int dPosition)
{
    int p = dPosition;
    // Out-of-range positions are clamped, not refused: with a maximum of 4, 9 becomes 4 and -1
    // becomes 0. The result tells whether the position really moved.
    if (p > getMaxScrollPosition())
        p = getMaxScrollPosition();
    if (p < 0)
        p = 0;
    const bool changed = p != scrollPosition;
    scrollPosition = p;
    updateScrollButtons();
    return changed;
}

int GraphicChat::getScrollPosition() { return scrollPosition; }

void GraphicChat::onClick(int dId)
{
    logger().debug(format("onClick on chat item dId %d", dId));
    bool changed = false;
    if (dId == ID_UP)
        changed = setScrollPosition(scrollPosition - 1);
    else if (dId == ID_DOWN)
        changed = setScrollPosition(scrollPosition + 1);
    // The rotor turns only with a real move, so a click at either end leaves it still.
    if (changed)
        rotor.setPhase(scrollPosition);
}

void GraphicChat::onEnter(int dId)
{
    logger().debug(format("onEnter on chat item dId %d", dId));
    // The 0 marks the line as typed here; update passes 1 for received ones.
    if (dId == ID_INPUT && input)
        sendMessage(new GraphicChatMessage(input->getText(), 0));
}

void GraphicChat::onMouseClick(int x, int y) { logger().debug(format("onMouseClick on chat [%d,%d]", x, y)); }

void GraphicChat::onPressedOn(int x, int y)
{
    // Set before the base class handles the press, so its handling already finds the input
    // focused.
    if (input)
        input->setFocused(true);
    GraphicMenu::onPressedOn(x, y);
}

void GraphicChat::onPressedOff(int x, int y)
{
    if (input)
        input->setFocused(false);
    GraphicMenu::onPressedOff(x, y);
}

void GraphicChat::draw()
{
    try {
        RECT rc = {0, 0, 796, 90};
        BltObject(2, 510, &rc, 31);
        rotor.draw();
        const int n = static_cast<int>(messages.size());
        // Stops at the last message, so a short list leaves the lower rows blank. Row 2 is drawn
        // at y 532 + 2 * 12 = 556.
        for (int i = 0; i < visibleLines && scrollPosition + i < n; ++i) {
            const GraphicChatMessage* message = messages[scrollPosition + i].get();
            if (!message)
                continue;
            const LineLook& look = lookOf(message->getSquare());
            const bool received = message->isReceived() != 0;
            // The font takes a C string, hence the terminating 0 after the single marker.
            const char marker[2] = {received ? look.receivedMarker : look.typedMarker, 0};
            const int variant = received ? look.receivedVariant : look.typedVariant;
            const int y = LINE_TOP + LINE_STEP * i;
            GraphicFont::drawText(FONT_TYPE, marker, MARKER_X, y, variant, 1);
            GraphicFont::drawTextClipped(FONT_TYPE, message->getText().c_str(), TEXT_X, y, variant, TEXT_X, TEXT_RIGHT,
                                         1);
        }
        // Comes after the background, which would otherwise cover the input and the buttons.
        GraphicMenu::draw();
    } catch (...) {
        logger().error("Caught unknown exception in GraphicChat::draw()");
        // Rethrown after logging, so the caller still has to handle the failure.
        throw;
    }
}

std::vector<ot::RefPtr<GraphicChatMessage>> GraphicChat::getMessages() const
{
    ot::AutoLock lock(static_cast<const ot::SynchronizedObject&>(*this));
    // The list is copied under the lock, but its entries still refer to the same message objects.
    return messages;
}

} // namespace graphics
