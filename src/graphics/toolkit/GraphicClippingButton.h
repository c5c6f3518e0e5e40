#pragma once

#include "graphics/toolkit/ClippingButton.h"
#include "graphics/toolkit/GraphicObject.h"

namespace graphics {

// A clickable rectangle that is also drawn; hiding it stops its events.
class GraphicClippingButton : public ClippingButton, public GraphicObject {
public:
    GraphicClippingButton(int x, int y, int w, int h);

    void setVisible(bool b) override;
};

} // namespace graphics
