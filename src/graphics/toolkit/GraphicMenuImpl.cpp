/*
 * A full-screen menu of 800 by 600 that ignores clicks, enters and escapes; its constructor logs
 * the current size of the event target vector.
 */
#include "graphics/toolkit/GraphicMenuImpl.h"

#include "utils/utils.h"

#include <log4cpp/Category.hh>

namespace graphics {

GraphicMenuImpl::GraphicMenuImpl(int dMenuId) : GraphicMenu(dMenuId, 0, 0, 800, 600)
{
    getCategory("graphic.GraphicMenuImpl")
        .debug(format("Constructing GraphicMenuImpl, eventVector size:%d",
                      static_cast<int>(EventObject::getEventObjectVector().size())));
}

void GraphicMenuImpl::onClick(int) {}
void GraphicMenuImpl::onEnter(int) {}
void GraphicMenuImpl::onEscape(int) {}

} // namespace graphics
