#include "engines/PlayerEngine.h"

#include "engines/CPauseException.h"
#include "engines/CStopException.h"
#include "game/GameConfig.h"
#include "graphics/board/GraphicBoard.h"
#include "ot/Thread.h"
#include "utils/utils.h"

#include <log4cpp/Category.hh>

#include <cstring>

namespace engines {

PlayerEngine::PlayerEngine() : AbstractEngine(0, 0)
{
    getCategory("engines.PlayerEngine").debug("Constructing PlayerEngine");
}

void PlayerEngine::registerMaker()
{
    game::GameConfig::setEngineMaker(
        0, [](const ot::RefPtr<game::GameEngineInfo>&) -> AbstractEngine* { return new PlayerEngine(); });
}

// Only a click made after this turn began counts: a click while the opponent
// thought, or the square of a move just taken back, is not played by itself.
int PlayerEngine::move(const char* board, char, long)
{
    const std::size_t length = board != nullptr ? std::strlen(board) : 0;
    long clicksAtStart = 0;
    {
        ot::RefPtr<graphics::GraphicBoard> view = graphics::GraphicBoard::getInstance();
        if (view)
            clicksAtStart = view->getClickCount();
    }
    long seen = clicksAtStart;
    for (;;) {
        if (isStopped())
            throw CStopException("PlayerEngine::move()", "PlayerEngine engine has been stopped.");
        if (isPaused())
            throw CPauseException("PlayerEngine::move()", "PlayerEngine engine has been paused.");
        ot::RefPtr<graphics::GraphicBoard> view = graphics::GraphicBoard::getInstance();
        if (!view) {
            ot::Thread::sleep(20);
            continue;
        }
        // Woken by a click; the bound lets a stop or a pause through.
        view->waitForClick(seen, 20);
        long clicks = 0;
        const int square = view->getLastClick(&clicks);
        if (clicks != clicksAtStart && square >= 0 && static_cast<std::size_t>(square) < length && board[square] == 'N')
            return square;
        seen = clicks;
    }
}

void PlayerEngine::moveBack() {}

const char* PlayerEngine::getType() { return "playerEngine"; }

bool PlayerEngine::isPauseSupported() { return true; }

} // namespace engines
