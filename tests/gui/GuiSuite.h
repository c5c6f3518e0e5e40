#pragma once

#include "GuiGfx.h"
#include "GuiTestSupport.h"

#include <gtest/gtest.h>

namespace guitest {

// A suite of drawing tests: one headless context for all its tests, and a
// menu for each test's items.
class GuiSuite : public ::testing::Test {
protected:
    static void SetUpTestSuite() { gfxContext = new GuiGfx(); }
    static void TearDownTestSuite()
    {
        delete gfxContext;
        gfxContext = nullptr;
    }

    static inline GuiGfx* gfxContext = nullptr;
    RecordingMenu menu;
};

} // namespace guitest
