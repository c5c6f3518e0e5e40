/*
 * Runs a single shared message strip that takes texts from many threads and scrolls them on the
 * main one. A posted text is wrapped in a GraphicSysComMessage, cut to the width limit and put in
 * postedMessages under the object's lock. update moves that batch into shownMessages, and draw
 * then starts, scrolls, paints and removes the messages there. Two locks are involved: the
 * instance mutex guards only the reference to the strip, the object's own lock only the posted
 * list. shownMessages has no lock and belongs to the thread that runs update and draw.
 */
#include "graphics/toolkit/GraphicSysCom.h"

#include "game/MessageDoor.h"
#include "game/ResourceBundle.h"
#include "gfx.h"
#include "graphics/toolkit/EventObject.h"
#include "graphics/toolkit/GraphicFont.h"
#include "graphics/toolkit/GraphicMenuInfo.h"
#include "ot/AutoLock.h"
#include "utils/utils.h"
#include "win32/win32.h"

#include <algorithm>
#include <log4cpp/Category.hh>

#include <mutex>

namespace graphics {

namespace {

log4cpp::Category& logger() { return getCategory("graphic.GraphicSysCom"); }

// The strip is reached from every thread; the reference is guarded so a post
// never races with its creation or release.
std::mutex& instanceMutex()
{
    static std::mutex m;
    return m;
}

ot::RefPtr<GraphicSysCom>& instanceRef()
{
    static ot::RefPtr<GraphicSysCom> instance;
    return instance;
}

} // namespace

ot::RefPtr<GraphicSysCom> GraphicSysCom::getInstance()
{
    std::lock_guard<std::mutex> lock(instanceMutex());
    // Check and creation share one lock, so two first callers cannot build two strips. The
    // constructor runs with the mutex held and must not call anything that takes it again, such as
    // postMessage.
    if (!instanceRef())
        instanceRef() = new GraphicSysCom();
    return instanceRef();
}

ot::RefPtr<GraphicSysCom> GraphicSysCom::getExistingInstance()
{
    std::lock_guard<std::mutex> lock(instanceMutex());
    return instanceRef();
}

void GraphicSysCom::releaseInstance()
{
    // Declared outside the locked block so that, if this is the last reference, the strip is
    // destroyed after the mutex is free again.
    ot::RefPtr<GraphicSysCom> old;
    {
        std::lock_guard<std::mutex> lock(instanceMutex());
        old = instanceRef();
        instanceRef() = nullptr;
    }
}

// Worker threads post here: they only ever reach a strip that the main thread
// has built, never build one themselves.
void GraphicSysCom::postMessage(const std::string& sText) { postMessage(sText, 0); }

void GraphicSysCom::postMessage(const std::string& sText, int dType)
{
    // Empty texts must be stopped here: the message puts a marker and a blank in front, so the
    // later checks for emptiness would not catch them.
    if (sText.empty())
        return;
    ot::RefPtr<GraphicSysCom> strip = getExistingInstance();
    if (strip)
        strip->post(new GraphicSysComMessage(sText, dType));
}

void GraphicSysCom::postMessage(const char* sText)
{
    if (sText)
        postMessage(std::string(sText), 0);
}

void GraphicSysCom::postMessage(const char* sText, int dType)
{
    if (sText)
        postMessage(std::string(sText), dType);
}

void GraphicSysCom::openOrTell(const std::string& sTarget)
{
    const std::string text = format(game::ResourceBundle::getMessage("io.openfailed"), sTarget.c_str());
    // The text is captured by value, so the callback does not depend on this function still
    // running when the opener reports a failure. Type 1 gives the message the other marker glyph.
    auto tell = [text] { postMessage(text, 1); };
    if (!win32::openWithDesktop(sTarget, tell)) {
        logger().error(format("The desktop's opener could not be started for %s", sTarget.c_str()));
        tell();
    }
}

GraphicSysCom::GraphicSysCom() : GraphicMenu(12, 2, 0, 796, 38)
{
    logger().debug(format("Constructing GraphicSysCom, eventVector size:%d",
                          static_cast<int>(EventObject::getEventObjectVector().size())));
    maxMessagesCount = 100;
    maxDrawnMessagesCount = 50;
    maxTextWidth = 8192;
    fontType = 6;
    // The sink captures no strip but looks it up for each text, so after releaseInstance a text is
    // dropped instead of reaching a dead object.
    game::setMessageSink([](const std::string& sText, int dType) { postMessage(sText, dType); });
    // Posted directly, because postMessage would lock the instance mutex that getInstance already
    // holds, and the reference is not set yet.
    post(new GraphicSysComMessage(game::ResourceBundle::getMessage("hello"), 0));
}

GraphicSysCom::~GraphicSysCom() = default;

void GraphicSysCom::post(ot::RefPtr<GraphicSysComMessage> message)
{
    if (!message)
        return;
    // The cast picks the strip's SynchronizedObject base, the same lock that update and
    // getPostedTexts take.
    ot::AutoLock lock(static_cast<const ot::SynchronizedObject&>(*this));
    // The width includes the marker and the blank. Cutting happens before queueing, so the strip
    // never has to shorten a text that is already scrolling.
    while (message->getText().size() > 0 && message->getTextWidth() > maxTextWidth)
        message->cutLastCharacter();
    if (!message->getText().empty())
        postedMessages.push_back(message);
}

void GraphicSysCom::update()
{
    // Done before the swap below, so the notice is taken over in this same update; post takes the
    // lock itself.
    if (gfx::takeScreenModeFailure())
        post(new GraphicSysComMessage(game::ResourceBundle::getMessage("graphics.screenmodefailed"), 1));
    std::vector<ot::RefPtr<GraphicSysComMessage>> batch;
    {
        ot::AutoLock lock(static_cast<const ot::SynchronizedObject&>(*this));
        // Swapping keeps the lock short and leaves postedMessages empty, so posting threads do not
        // wait while the batch is added.
        batch.swap(postedMessages);
    }
    for (auto& message : batch)
        addMessage(message);
}

bool GraphicSysCom::addMessage(ot::RefPtr<GraphicSysComMessage> message)
{
    if (!message || message->getText().empty())
        return false;
    if (shownMessages.empty())
        overflowLogged = false;
    if (static_cast<int>(shownMessages.size()) >= maxMessagesCount) {
        // Full: the oldest message not yet on its way gives way to the new
        // one (the oldest of all when every one is); logged once until the
        // strip has emptied.
        auto oldest = std::find_if(shownMessages.begin(), shownMessages.end(),
                                   [](const auto& m) { return m && m->getState() == GraphicSysComMessage::WAITING; });
        // Dropping a waiting message first keeps a text from vanishing halfway across the strip.
        shownMessages.erase(oldest != shownMessages.end() ? oldest : shownMessages.begin());
        if (!overflowLogged)
            logger().error(format("Error in GraphicSysCom::addMessage(), as max messages count has been exceeded: %d",
                                  maxMessagesCount));
        overflowLogged = true;
    }
    shownMessages.push_back(message);
    return true;
}

void GraphicSysCom::draw()
{
    try {
        RECT rc = {0, 0, 796, 38};
        BltObject(2, 0, &rc, 33);
        // -1 means that no earlier message has been handled in this frame.
        int previousEnd = -1;
        const int n = static_cast<int>(shownMessages.size());
        for (int i = 0; i < maxDrawnMessagesCount && i < n; ++i) {
            GraphicSysComMessage* message = shownMessages[i].get();
            if (!message) {
                logger().error("Error in GraphicSysCom::draw(), null *iteratorVector");
                continue;
            }
            if (message->getState() == GraphicSysComMessage::WAITING) {
                // The first message starts at once, a later one only when its predecessor's end
                // has passed 766. With a predecessor 200 wide the end starts at 986 and reaches
                // 764 after 74 frames; the next then starts at 786 and moves to 783 in the same
                // frame, leaving a gap of 19. A waiting predecessor ends at 786 or beyond, so it
                // holds back those behind it.
                if (i == 0 || (previousEnd != -1 && previousEnd < 766))
                    message->setState(GraphicSysComMessage::MOVING);
            }
            // Has no effect on a waiting message, which stays at its start position.
            message->scroll(3);
            previousEnd = message->getEndX();
            if (message->getState() == GraphicSysComMessage::MOVING)
                GraphicFont::drawTextClipped(fontType, message->getText().c_str(), message->getPosX(), 14, 0, 14, 786,
                                             1);
        }
        // Finished messages are removed in a second pass because the loop above works by index,
        // and erasing there would shift the next message into the slot just handled.
        for (auto it = shownMessages.begin(); it != shownMessages.end();) {
            if (!*it) {
                logger().error("Error in GraphicSysCom::draw(), buffer removing, null message");
                it = shownMessages.erase(it);
            } else if ((*it)->getState() == GraphicSysComMessage::FINISHED) {
                it = shownMessages.erase(it);
            } else {
                ++it;
            }
        }
        getMenuInfo()->draw();
    } catch (...) {
        logger().error("Caught unknown exception in GraphicSysCom::draw()");
        throw;
    }
}

void GraphicSysCom::onClick(int dId) { logger().debug(format("onMouseClick on syscom item dId %d", dId)); }

void GraphicSysCom::onEnter(int dId) { logger().debug(format("onEnter on syscom item dId %d", dId)); }

void GraphicSysCom::onMouseClick(int x, int y) { logger().debug(format("onMouseClick on syscom [%d,%d]", x, y)); }

// Takes no lock, so call it on the thread that runs update and draw.
std::vector<std::string> GraphicSysCom::getShownTexts() const
{
    std::vector<std::string> texts;
    for (const auto& m : shownMessages)
        if (m)
            texts.push_back(m->getText());
    return texts;
}

std::vector<std::string> GraphicSysCom::getPostedTexts() const
{
    ot::AutoLock lock(static_cast<const ot::SynchronizedObject&>(*this));
    std::vector<std::string> texts;
    for (const auto& m : postedMessages)
        if (m)
            texts.push_back(m->getText());
    return texts;
}

} // namespace graphics
