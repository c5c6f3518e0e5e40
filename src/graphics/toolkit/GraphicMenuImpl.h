#pragma once

#include "graphics/toolkit/GraphicMenu.h"

namespace graphics {

// A plain menu over the whole screen; carries the intro and outro animations.
class GraphicMenuImpl : public GraphicMenu {
public:
    explicit GraphicMenuImpl(int dMenuId);

    void onClick(int dId) override;
    void onEnter(int dId) override;
    void onEscape(int dId) override;
};

} // namespace graphics
