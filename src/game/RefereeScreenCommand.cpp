/*
 * Performs a queued screen command in a fixed order: first the model's part for the kinds that
 * have one, then the registered performer, last the message for a pause. The recorder and the
 * performer are static, so one setting serves every command.
 */
#include "game/RefereeScreenCommand.h"

#include "game/GameConfig.h"
#include "game/Listener.h"
#include "game/MessageDoor.h"
#include "game/ResourceBundle.h"
#include "utils/utils.h"

#include <atomic>

namespace game {

RefereeScreenCommand::RefereeScreenCommand(int kind) : Command(kind)
{
    reset();
    square = static_cast<char>(255);
}

RefereeScreenCommand::RefereeScreenCommand(int kind, char cSquare) : Command(kind)
{
    reset();
    square = cSquare;
}

RefereeScreenCommand::RefereeScreenCommand(int kind, char cSquare, int dValue) : Command(kind)
{
    reset();
    square = cSquare;
    value = dValue;
}

// Leaves gameType alone, so a type set earlier survives the call.
void RefereeScreenCommand::reset()
{
    value = -1;
    square = static_cast<char>(255);
    paused = false;
    lowRating = false;
    senderStopped = false;
    timeLimitGame = false;
}

static std::vector<ot::RefPtr<RefereeScreenCommand>>* executionRecorder = nullptr;

void RefereeScreenCommand::setExecutionRecorder(std::vector<ot::RefPtr<RefereeScreenCommand>>* recorder)
{
    executionRecorder = recorder;
}

static std::atomic<RefereeScreenCommand::ScreenPerformer> screenPerformer{nullptr};

void RefereeScreenCommand::setScreenPerformer(ScreenPerformer performer) { screenPerformer.store(performer); }

void RefereeScreenCommand::execute()
{
    // Recording replaces the whole execution: no listener is notified, nothing is sorted, and
    // neither performer nor message runs.
    if (executionRecorder) {
        executionRecorder->push_back(ot::RefPtr<RefereeScreenCommand>(this));
        return;
    }
    switch (getType()) {
    case PLAYER_TO_MOVE:
    case ENGINE_CHANGED: Listener::notifyAll(); break;
    case SORT_ENGINES: GameConfig::sortEngines(); break;
    default: break;
    }
    // Loaded once into a local, so the pointer tested is the one called even if another thread
    // changes it in between.
    if (ScreenPerformer performer = screenPerformer.load())
        performer(*this);
    if (getType() == PAUSE)
        game::postMessage(ResourceBundle::getMessage(paused ? "game.paused" : "game.continuing"));
}

} // namespace game
