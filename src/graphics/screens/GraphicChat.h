#pragma once

#include "graphics/screens/GraphicChatMessage.h"
#include "graphics/toolkit/GraphicMenu.h"
#include "graphics/toolkit/GraphicSelectorRotor.h"
#include "ot/RefPtr.h"
#include "ot/SynchronizedObject.h"

#include <string>
#include <vector>

namespace graphics {

class GraphicMenuItemInput;

// The strip along the bottom of the screen: one input line, five lines of
// history (newest first) and two scroll buttons. Texts typed here go to every
// network peer; the peers' texts arrive through the sender queues, which the
// main thread reads once a frame.
class GraphicChat : public GraphicMenu, public ot::SynchronizedObject {
public:
    enum { ID_INPUT = 1, ID_UP = 2, ID_DOWN = 3 };
    static constexpr int VISIBLE_LINES = 5;
    // A peer's text is cut to this many characters.
    static constexpr size_t MAX_RECEIVED_LENGTH = 256;
    // Texts waiting on the server for one side beyond this drop the oldest, so
    // a side nobody asks for never fills the server's queue.
    static constexpr int MAX_WAITING_PER_SQUARE = 16;

    static ot::RefPtr<GraphicChat> getInstance(int dUnused = -1);
    // The strip when it exists, without creating it.
    static ot::RefPtr<GraphicChat> getExistingInstance();
    static void releaseInstance();

    ~GraphicChat() override;

    virtual void addMessage(const ot::RefPtr<GraphicChatMessage>& message);
    virtual void updateScrollButtons();
    virtual int getMaxMessagesCount();
    virtual int getMaxScrollPosition();
    virtual bool setScrollPosition(int dPosition);
    virtual int getScrollPosition();
    virtual void sendMessage(const ot::RefPtr<GraphicChatMessage>& message);
    void update() override;

    void onClick(int dId) override;
    void onEnter(int dId) override;
    void onMouseClick(int x, int y) override;
    void onPressedOn(int x, int y) override;
    void onPressedOff(int x, int y) override;
    void draw() override;

    // Only the printable characters of a peer's text, cut to the limit.
    static std::string cleanReceivedText(const std::string& sText);

    // Copies for tests: the history (newest first) and the rotor's phase.
    std::vector<ot::RefPtr<GraphicChatMessage>> getMessages() const;
    int getRotorPhase() const { return rotor.getPhase(); }
    GraphicMenuItemInput* getInput() const { return input; }

protected:
    GraphicChat();

private:
    void queueOnServer(const std::string& sText, char cSquare);

    std::vector<ot::RefPtr<GraphicChatMessage>> messages;
    std::vector<ot::RefPtr<GraphicChatMessage>> pendingMessages;
    int maxMessagesCount = 100;
    int visibleLines = VISIBLE_LINES;
    int scrollPosition = 0;
    GraphicMenuItemInput* input = nullptr;
    GraphicSelectorRotor rotor;
};

} // namespace graphics
