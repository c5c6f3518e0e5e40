#pragma once

#include "graphics/toolkit/GraphicMenu.h"
#include "ot/RefPtr.h"

#include <string>

namespace graphics {

class GraphicSelectorInfo;

// The information screen: one page picture in the centre and the list of
// pages with a cancel button in the right column. The page last chosen
// survives closing; each showing plays it from its first frame.
class GraphicInfoMenu : public GraphicMenu {
public:
    static ot::RefPtr<GraphicInfoMenu> getInstance();
    // Null unless built; never builds the screen.
    static ot::RefPtr<GraphicInfoMenu> getExistingInstance();
    static void releaseInstance();

    ~GraphicInfoMenu() override;

    // The file of the page being played, "" without a picture.
    virtual std::string getAnimationInfo();
    virtual void setAnimationInfo(const std::string& sFileName);

    ot::RefPtr<GraphicSelectorInfo> getPagesList();

    void onClick(int dId) override;
    void onEnter(int dId) override;
    void clearCommands() override;
    void onShow() override;
    void onMouseClick(int x, int y) override;
    void draw() override;
    void setVisible(bool b) override;

protected:
    GraphicInfoMenu();

private:
    ot::RefPtr<GraphicSelectorInfo> pagesList;
};

} // namespace graphics
