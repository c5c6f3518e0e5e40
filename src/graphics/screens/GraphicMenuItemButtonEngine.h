/*
 * Declares a menu button whose enabling depends on two rating-limit flags and on its checked
 * state, with both limit setters meeting in applyLock().
 */
#pragma once

#include "graphics/toolkit/GraphicMenuItemButton.h"

namespace graphics {

// A player-picker row that a rating limit can lock (disabled unless checked).
class GraphicMenuItemButtonEngine : public GraphicMenuItemButton {
public:
    GraphicMenuItemButtonEngine(int x, int y, const std::string& sText, int dType, int dId, bool bVisible,
                                GraphicMenuItemListener* listener);

    virtual bool isAboveRatingLimit();
    virtual void setAboveRatingLimit(bool b);
    virtual bool isBelowRatingLimit();
    virtual void setBelowRatingLimit(bool b);

    void setChecked(bool b) override;
    void setEnabled(bool b) override;

private:
    void applyLock(bool b);

    // Both flags start false, so setEnabled() passes straight to the base until a limit is set.
    bool aboveRatingLimit = false;
    bool belowRatingLimit = false;
};

} // namespace graphics
