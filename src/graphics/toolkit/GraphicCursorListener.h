#pragma once

#include "game/Listener.h"

namespace graphics {

// A listener that chooses the drawn cursor's shape anew when notified.
class GraphicCursorListener : public game::Listener {
public:
    void notify() override;
    virtual void updateGraphicCursor() = 0;
};

} // namespace graphics
