#pragma once

namespace graphics {

// How an item reports to its menu.
class GraphicMenuItemListener {
public:
    virtual ~GraphicMenuItemListener() = default;
    virtual void onClickExternal(int dId) = 0;
    virtual void onEnterExternal(int dId) = 0;
    virtual void onEscapeExternal(int dId) = 0;
    virtual void onBlurExternal(int dId) = 0;
};

} // namespace graphics
