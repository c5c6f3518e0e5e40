#pragma once

#include "graphics/toolkit/GraphicSelector.h"

#include <map>
#include <string>

namespace graphics {

class GraphicInfoMenu;

// The list of information pages beside the information screen. Its rows are
// rebuilt at every showing (ids from 7) and a click plays the row's page in
// the screen's centre.
class GraphicSelectorInfo : public GraphicSelector {
public:
    explicit GraphicSelectorInfo(GraphicInfoMenu* owner);
    ~GraphicSelectorInfo() override;

    virtual void constructItemsMenu();
    // 1 when the row of the owner's current page was found and selected.
    virtual int checkSelected();

    void addPage(const std::string& sFileName, const std::string& sCaption);
    // "" for an id without a row.
    std::string getPageFileName(int dId);

    void onClick(int dId) override;
    void onShow() override;
    void draw() override;
    void setVisible(bool b) override;

private:
    GraphicInfoMenu* owner;
    std::map<int, std::string> pageFileMap;
    int dRowCount = 0;
    int dNextItemId = 7;
};

} // namespace graphics
