#pragma once

#include <vector>

#include "game/Command.h"
#include "ot/RefPtr.h"
#include "ot/SynchronizedObject.h"

namespace game {

// A first-in first-out queue of commands. Any thread adds or clears; the
// owner's thread runs them. A batch is taken out under the lock and run
// outside it, so a thread that holds another lock while it queues cannot be
// blocked by a running command.
class CommandProxy {
public:
    CommandProxy();
    virtual ~CommandProxy();

    CommandProxy(const CommandProxy&) = delete;
    CommandProxy& operator=(const CommandProxy&) = delete;

    // Runs the queued commands in order, each once. One that throws is logged
    // and dropped and the rest still run. Commands queued meanwhile run at the
    // next call; clearCommands from a running command drops the rest of the
    // batch.
    virtual void executeCommands();
    virtual void addCommand(const ot::RefPtr<Command>& command);
    virtual void clearCommands();

    int getCommandsCount() const;

private:
    std::vector<ot::RefPtr<Command>> commands;
    ot::SynchronizedObject sync;
    unsigned long clearGeneration = 0;
};

} // namespace game
