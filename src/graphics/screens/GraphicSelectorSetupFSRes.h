#pragma once

#include "graphics/toolkit/GraphicSelector.h"

#include <map>
#include <string>

namespace graphics {

// The list of the twenty full-screen resolutions beside the setup screen,
// rebuilt at every showing with row ids 7 to 26.
class GraphicSelectorSetupFSRes : public GraphicSelector {
public:
    GraphicSelectorSetupFSRes();
    ~GraphicSelectorSetupFSRes() override;

    virtual void fillResolutions();
    virtual void addResolution(int dIndex, const std::string& sName);
    // -1 for an id without a row.
    virtual int getResolutionIndex(int dId);
    // 1 when the selected resolution's row was found and checked.
    virtual int markSelectedResolution();
    virtual int getSelectedResolution();
    virtual void setSelectedResolution(int dResolution);

    void onClick(int dId) override;
    void onShow() override;
    void draw() override;
    void setVisible(bool b) override;

private:
    int rowCount = 0;
    int nextItemId = 7;
    std::map<int, int> idToResolution;
    int selectedResolution = 0;
};

} // namespace graphics
