// One frame: the update of the game and the screens, the drawing and the
// square animations.
#include "vorlane.h"

#include "game/Game.h"
#include "game/Referee.h"
#include "game/net/GameEngineInfoDownloader.h"
#include "gfx.h"
#include "gfxFrame.h"
#include "graphics/board/GraphicBoard.h"
#include "graphics/effects/Effect.h"
#include "graphics/screens/GraphicSelectorReplayMenu.h"
#include "graphics/screens/GraphicSelectorSavesMenu.h"
#include "graphics/screens/ScreenTable.h"
#include "graphics/toolkit/GraphicCursor.h"
#include "graphics/toolkit/GraphicFont.h"
#include "graphics/toolkit/GraphicObject.h"
#include "graphics/toolkit/GraphicSysCom.h"
#include "utils/utils.h"

#include <cassert>

#include "win32/win32.h"
#include <log4cpp/Category.hh>

namespace {

log4cpp::Category& rootLog() { return getCategory(ROOT_LOGGER_ID); }

// One DEBUG line per frame, for measuring the pacing; off unless
// "log.properties" sets this category to DEBUG.
log4cpp::Category& frameLog()
{
    static log4cpp::Category& c = getCategory("frames");
    return c;
}

// When the work of the frame being made began; 0 for a Flip outside a
// frame (the cleared frame at the end of the intro).
DWORD frameBegin = 0;

void logFlip(const gfx::FlipTiming& t)
{
    auto board = graphics::GraphicBoard::getInstance();
    const bool changing = board && board->hasChangingSquare();
    frameLog().debug(format("Frame begin %u due %u start %u end %u presented %d changing %d",
                            frameBegin ? frameBegin : t.start, t.due, t.start, t.end, t.presented ? 1 : 0,
                            changing ? 1 : 0));
    frameBegin = 0;
}

} // namespace

int frameTick()
{
    int state = applicationState.load();
    if (state != APP_STATE_INTRO && state != APP_STATE_RUNNING && state != APP_STATE_OUTRO)
        return 1;
    if (frameLog().isDebugEnabled()) {
        gfx::setFlipObserver(logFlip);
        frameBegin = timeGetTime();
    }
    // A person's click waits a moment for its stone, which then shows in
    // this frame.
    if (auto board = graphics::GraphicBoard::getInstance())
        board->waitForClickedMove(30);
    // The frame is made when it is due, with what arrived meanwhile.
    waitForFrameStart();
    updateGameAndScreens();
    if (!DrawScreen())
        return 0;
    updateBoardSquares();
    // The outro's end is seen on the frame that shows it, not on the state
    // timer's next tick.
    if (state == APP_STATE_OUTRO)
        eventServiceUMCheckState();
    return 1;
}

void checkGameTime(const ot::RefPtr<game::Referee>& referee)
{
    ot::RefPtr<game::Game> g = referee->getGame();
    if (!g || g->isFinished())
        return;
    char winner = -1;
    int status = g->checkGameStatusTime(&winner);
    if (status == -1 || status < game::GAME_STATUS_FINISHED || status > game::GAME_STATUS_FINISHED_ON_TIME)
        return;
    if (g->getStatus() != game::GAME_STATUS_RUNNING)
        return;
    rootLog().debug("Game stopped because of time");
    referee->setGameStatus(status);
    g->setWinnerSquare(winner);
    referee->setStopped(true);
}

void updateGameAndScreens()
{
    graphics::updateScreens(graphics::FramePhase::BEFORE_GAME_COMMANDS, ot::RefPtr<game::Referee>());
    ot::RefPtr<game::Referee> referee = game::Referee::getInstance();
    if (referee) {
        referee->executeCommands();
        checkGameTime(referee);
    }
    graphics::updateScreens(graphics::FramePhase::AFTER_GAME_COMMANDS, referee);
    game::GameEngineInfoDownloader::executeAllCommands();
    graphics::updateScreens(graphics::FramePhase::AFTER_DOWNLOADS, referee);
}

void drawFPS()
{
    fpsFrameCount++;
    uint32_t elapsed = timeGetTime() - fpsPeriodStart;
    if (elapsed > 1000) {
        fpsValue = fpsFrameCount * 1000u / elapsed;
        fpsPeriodStart = timeGetTime();
        fpsFrameCount = 0;
    }
    if (fpsValue != 0)
        graphics::GraphicFont::drawText(5, format("%d", static_cast<int>(fpsValue)).c_str(), 50, 8, 1, 1);
}

bool DrawScreen()
{
    try {
        assert(g_b_sdlvideo_init);
        gfx::beginFrame();
        auto& objects = graphics::GraphicObject::getGraphicObjectVector();
        for (size_t i = 0; i < objects.size(); ++i) {
            graphics::GraphicObject* object = objects[i];
            try {
                if (object && object->isVisible())
                    object->draw();
            } catch (...) {
                rootLog().error("Caught unknown exception in DrawScreen(), graphicObject cycle");
                throw;
            }
        }
        drawSignedBltObjects();
        if (graphicCursor) {
            try {
                graphicCursor->draw();
            } catch (...) {
                rootLog().error("Caught unknown exception in DrawScreen(), graphicCursor");
                throw;
            }
        }
        if (showFPS)
            drawFPS();
        // An effect draws over the finished frame and reads it back, so
        // frames with effects, and the one after, are drawn whole.
        static bool effectsBefore = false;
        const bool effects = graphics::effects::anyEnabled();
        const bool drawn = gfx::endFrame(effects || effectsBefore);
        effectsBefore = effects;
        graphics::effects::drawEffects(g_renderer);
        return Flip(drawn) >= 0;
    } catch (...) {
        rootLog().error("Caught unknown exception in DrawScreen()");
        throw;
    }
}

void updateBoardSquares()
{
    if (auto board = graphics::GraphicBoard::getInstance())
        board->updateSquares();
    for (bool bLoad : {true, false})
        if (auto saves = graphics::GraphicSelectorSavesMenu::getInstance(bLoad))
            if (auto board = saves->getBoard())
                board->updateSquares();
    if (auto replay = graphics::GraphicSelectorReplayMenu::getInstance())
        if (auto board = replay->getBoard())
            board->updateSquares();
}
