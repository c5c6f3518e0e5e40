#pragma once

#include "graphics/toolkit/GraphicMenu.h"
#include "graphics/toolkit/GraphicSysComMessage.h"
#include "ot/RefPtr.h"
#include "ot/SynchronizedObject.h"

#include <string>
#include <vector>

namespace graphics {

// The one-line strip at the top of the screen in which texts scroll from
// right to left. Any thread may post; the main thread takes the posted texts
// over once a frame, moves and draws them.
class GraphicSysCom : public GraphicMenu, public ot::SynchronizedObject {
public:
    static ot::RefPtr<GraphicSysCom> getInstance();
    // The strip when it exists, without creating it (safe from any thread).
    static ot::RefPtr<GraphicSysCom> getExistingInstance();
    static void releaseInstance();

    static void postMessage(const std::string& sText);
    static void postMessage(const std::string& sText, int dType);
    static void postMessage(const char* sText);
    static void postMessage(const char* sText, int dType);
    // Opens a file or address with the desktop's opener; when that cannot
    // start or ends with a failure, the strip says so and names the target.
    static void openOrTell(const std::string& sTarget);

    ~GraphicSysCom() override;

    virtual bool addMessage(ot::RefPtr<GraphicSysComMessage> message);
    virtual int getMaxMessagesCount() const { return maxMessagesCount; }
    virtual void post(ot::RefPtr<GraphicSysComMessage> message);
    void update() override;
    virtual int getMaxTextWidth() const { return maxTextWidth; }
    virtual void setMaxTextWidth(int d) { maxTextWidth = d; }
    virtual int getFontType() const { return fontType; }
    virtual void setFontType(int d) { fontType = d; }

    void draw() override;
    void onClick(int dId) override;
    void onEnter(int dId) override;
    void onMouseClick(int x, int y) override;

    // Copies for tests and for the log: texts as shown (marker included).
    std::vector<std::string> getShownTexts() const;
    std::vector<std::string> getPostedTexts() const;
    const std::vector<ot::RefPtr<GraphicSysComMessage>>& getShownMessages() const { return shownMessages; }

protected:
    GraphicSysCom();

private:
    std::vector<ot::RefPtr<GraphicSysComMessage>> shownMessages;
    std::vector<ot::RefPtr<GraphicSysComMessage>> postedMessages;
    int maxMessagesCount = 100;
    bool overflowLogged = false;
    int maxDrawnMessagesCount = 50;
    int maxTextWidth = 8192;
    int fontType = 6;
};

} // namespace graphics
