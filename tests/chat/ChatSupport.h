/*
 * Gives each test a fresh chat strip and takes it down again in a fixed order. The button pictures
 * are loaded before the strip is fetched and released last, after the strip and the server. When
 * the drawing context is not ready the test is skipped and the strip stays null, so a derived
 * setup must check for the skip before using it. The line helpers write straight to the history,
 * past the input line and the network.
 */
#pragma once

// The chat strip on the headless drawing context of the GUI tests, with the
// button pictures loaded, and the network singletons released afterwards.

#include "../gui/GuiGfx.h"
#include "../gui/GuiTestSupport.h"

#include "game/net/InternetServer.h"
#include "graphics/screens/GraphicChat.h"
#include "graphics/screens/GraphicChatMessage.h"
#include "graphics/toolkit/GraphicMenuInfo.h"
#include "graphics/toolkit/GraphicMenuItem.h"
#include "graphics/toolkit/GraphicMenuItemButton.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace chattest {

class ChatFixture : public ::testing::Test {
protected:
    void SetUp() override
    {
        if (!context.ready())
            GTEST_SKIP() << "no headless renderer or no game folder pictures";
        graphics::GraphicMenuItemButton::initAnimationInfos();
        chat = graphics::GraphicChat::getInstance(-1);
        chat->setVisible(true);
    }

    void TearDown() override
    {
        // Drops the fixture's own reference before the singleton is released.
        chat = nullptr;
        graphics::GraphicChat::releaseInstance();
        game::InternetServer::releaseInstance();
        graphics::GraphicMenuItemButton::releaseAnimationInfos();
    }

    // Sets the square explicitly, as the network side does for a peer's text.
    void received(const std::string& text, char square)
    {
        ot::RefPtr<graphics::GraphicChatMessage> m = new graphics::GraphicChatMessage(text, 1);
        m->setSquare(square);
        chat->addMessage(m);
    }

    void typed(const std::string& text) { chat->addMessage(new graphics::GraphicChatMessage(text, 0)); }

    std::vector<std::string> texts()
    {
        std::vector<std::string> out;
        for (const auto& m : chat->getMessages())
            out.push_back(m->getText());
        return out;
    }

    graphics::GraphicMenuItem* item(int id) { return chat->getMenuInfo()->getMenuItem(id); }

    bool enabled(int id)
    {
        graphics::GraphicMenuItem* i = item(id);
        // A button counts as enabled only if its state is not 3 either.
        return i->isEnabled() && i->getState() != 3;
    }

    void clickItem(int id)
    {
        graphics::GraphicMenuItem* i = item(id);
        // Clicks the middle of the item, so the tests do not depend on the layout.
        guitest::click(i->getPosX() + i->getPosWidth() / 2, i->getPosY() + i->getPosHeight() / 2);
    }

    guitest::GuiGfx context;
    ot::RefPtr<graphics::GraphicChat> chat;
};

} // namespace chattest
