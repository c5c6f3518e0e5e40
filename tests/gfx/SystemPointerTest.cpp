// The system colour pointer as the X server shows it: run under Xvfb.
#include "GfxTestSupport.h"

#include <gtest/gtest.h>

#include <cstdlib>

#include <X11/Xlib.h>
#include <X11/extensions/Xfixes.h>

#include "gfx.h"
#include "graphics/toolkit/GraphicCursor.h"
#include "graphics/toolkit/SystemCursor.h"
#include "vorlane.h"

using namespace gfxtest;

namespace {

struct PointerImage {
    int w = 0, h = 0, hotX = 0, hotY = 0;
};

// The pointer's picture where it is now, from the X server.
PointerImage serverPointer(Display* display)
{
    PointerImage p;
    XSync(display, False);
    if (XFixesCursorImage* image = XFixesGetCursorImage(display)) {
        p = {image->width, image->height, image->xhot, image->yhot};
        XFree(image);
    }
    return p;
}

} // namespace

// In the automatic mode a window system's display shows the cursor through
// the system pointer; in a window scaled by two its picture and hot spot are
// twice the logical ones.
TEST(SystemPointer, TheAutomaticModeShowsTheCursorWithItsHotSpotScaled)
{
    const char* video = std::getenv("SDL_VIDEODRIVER");
    if (!video || std::string(video) != "x11")
        GTEST_SKIP() << "needs an X display";
    Display* display = XOpenDisplay(nullptr);
    ASSERT_NE(display, nullptr);
    int eventBase = 0, errorBase = 0;
    ASSERT_TRUE(XFixesQueryExtension(display, &eventBase, &errorBase));

    InFolder in(VORLANE_GAME_DIR);
    applicationProperties = new game::Properties();
    GameConfig::setFullscreen(false);
    ASSERT_EQ(InitGraphics(), 0);
    const int savedState = applicationState.load();
    applicationState = APP_STATE_RUNNING;
    graphics::SystemCursor::setMode(-1);
    {
        graphics::GraphicCursor cursor;
        struct Case {
            int type, w, h; // the picture's logical size
        } cases[] = {{1, 24, 24}, {6, 29, 30}, {14, 26, 32}};
        for (int scale : {1, 2}) {
            SDL_SetWindowSize(g_window, 800 * scale, 600 * scale);
            SDL_PumpEvents();
            gfx::updateScaling();
            SDL_WarpMouseInWindow(g_window, 400 * scale, 300 * scale);
            ASSERT_TRUE(graphics::SystemCursor::isUsable()) << "automatic mode on an X display";
            for (const Case& c : cases) {
                SCOPED_TRACE(testing::Message() << "type " << c.type << " scale " << scale);
                cursor.setType(c.type);
                cursor.setVisible(true);
                cursor.draw();
                int hotX = 0, hotY = 0;
                graphics::GraphicCursor::getHotSpot(c.type, &hotX, &hotY);
                const PointerImage shown = serverPointer(display);
                EXPECT_EQ(shown.w, c.w * scale);
                EXPECT_EQ(shown.h, c.h * scale);
                EXPECT_EQ(shown.hotX, hotX * scale);
                EXPECT_EQ(shown.hotY, hotY * scale);
            }
        }
    }
    applicationState = savedState;
    CleanupGraphics();
    applicationProperties = nullptr;
    XCloseDisplay(display);
}
