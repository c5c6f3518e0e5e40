/*
 * Keeps the list of registered objects in order of registration; constructor and destructor enter
 * and remove each object through setRegistered.
 */
#include "graphics/toolkit/GraphicObject.h"

#include <algorithm>

namespace graphics {

std::vector<GraphicObject*>& GraphicObject::getGraphicObjectVector()
{
    // Created on first use, so objects built during static initialisation can register too.
    static std::vector<GraphicObject*> graphicObjectVector;
    return graphicObjectVector;
}

int GraphicObject::getGraphicObjectCount() { return static_cast<int>(getGraphicObjectVector().size()); }

GraphicObject::GraphicObject(bool bRegister) { setRegistered(bRegister); }

GraphicObject::~GraphicObject() { setRegistered(false); }

bool GraphicObject::isVisible() { return visible; }

void GraphicObject::setVisible(bool bVisible) { visible = bVisible; }

void GraphicObject::setRegistered(bool bRegister)
{
    // Keeps an object from being listed twice.
    if (bRegister == registered)
        return;
    auto& v = getGraphicObjectVector();
    if (bRegister) {
        v.push_back(this);
    } else {
        auto it = std::find(v.begin(), v.end(), this);
        if (it != v.end())
            v.erase(it);
    }
    registered = bRegister;
}

} // namespace graphics
