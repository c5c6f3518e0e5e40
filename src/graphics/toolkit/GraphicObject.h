#pragma once

#include <vector>

namespace graphics {

// Root of everything the frame draws. Registered objects are drawn by the
// frame in registration order (later ones on top); unregistered ones, such as
// animations, are drawn by their owners.
class GraphicObject {
public:
    explicit GraphicObject(bool bRegister = true);
    virtual ~GraphicObject();

    virtual void draw() = 0;
    virtual bool isVisible();
    virtual void setVisible(bool bVisible);

    bool isRegistered() const { return registered; }
    void setRegistered(bool bRegister);

    // The frame walks this vector; it owns nothing.
    static std::vector<GraphicObject*>& getGraphicObjectVector();
    static int getGraphicObjectCount();

private:
    bool visible = false;
    bool registered = false;
};

} // namespace graphics
