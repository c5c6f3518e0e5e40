/*
 * Each notification leads straight to the derived class's updateGraphicCursor.
 */
#include "graphics/toolkit/GraphicCursorListener.h"

namespace graphics {

void GraphicCursorListener::notify() { updateGraphicCursor(); }

} // namespace graphics
