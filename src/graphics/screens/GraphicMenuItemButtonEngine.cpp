/*
 * Keeps two rating-limit flags that feed one lock: while either is set, an unchecked row ignores
 * setEnabled(), and unchecking a row gives it the disabled look instead of the normal one.
 */
#include "graphics/screens/GraphicMenuItemButtonEngine.h"

namespace graphics {

GraphicMenuItemButtonEngine::GraphicMenuItemButtonEngine(int x, int y, const std::string& sText, int dType, int dId,
                                                         bool bVisible, GraphicMenuItemListener* listener)
    : GraphicMenuItemButton(x, y, sText, dType, dId, bVisible, listener)
{}

bool GraphicMenuItemButtonEngine::isAboveRatingLimit() { return aboveRatingLimit; }
bool GraphicMenuItemButtonEngine::isBelowRatingLimit() { return belowRatingLimit; }

void GraphicMenuItemButtonEngine::applyLock(bool b)
{
    if (b) {
        // The base is called by name because the override returns early for an unchecked row once
        // a flag is set, and both setters store the flag before coming here.
        GraphicMenuItemButton::setEnabled(false);
        setState(ITEM_STATE_DISABLED);
    } else {
        GraphicMenuItemButton::setEnabled(true);
    }
}

void GraphicMenuItemButtonEngine::setAboveRatingLimit(bool b)
{
    aboveRatingLimit = b;
    applyLock(b);
}

void GraphicMenuItemButtonEngine::setBelowRatingLimit(bool b)
{
    belowRatingLimit = b;
    applyLock(b);
}

void GraphicMenuItemButtonEngine::setEnabled(bool b)
{
    // Requests to enable and to disable are both dropped here.
    if (!isChecked() && (aboveRatingLimit || belowRatingLimit))
        return;
    GraphicMenuItemButton::setEnabled(b);
}

void GraphicMenuItemButtonEngine::setChecked(bool b)
{
    GraphicMenuItemButton::setChecked(b);
    if (b)
        setState(ITEM_STATE_PRESSED);
    else if (aboveRatingLimit || belowRatingLimit)
        setState(ITEM_STATE_DISABLED);
    else
        setState(ITEM_STATE_NORMAL);
}

} // namespace graphics
