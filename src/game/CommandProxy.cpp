/*
 * Holds a queue of commands that one thread can fill while another runs it, with sync guarding the
 * list and the clear counter. executeCommands takes the whole queue at once and runs it without
 * holding the lock, so a running command may itself queue or clear commands. Those queued
 * meanwhile wait for the next call.
 */
#include "game/CommandProxy.h"

#include <log4cpp/Category.hh>

#include "ot/AutoLock.h"
#include "utils/utils.h"

namespace game {

namespace {

log4cpp::Category& logger = getCategory("game.CommandProxy");

} // namespace

CommandProxy::CommandProxy() = default;

// Commands still queued are released without running.
CommandProxy::~CommandProxy() = default;

void CommandProxy::executeCommands()
{
    std::vector<ot::RefPtr<Command>> batch;
    unsigned long generation;
    {
        ot::AutoLock lock(sync);
        if (commands.empty())
            return;
        batch.swap(commands);
        generation = clearGeneration;
    }
    for (ot::RefPtr<Command>& command : batch) {
        {
            ot::AutoLock lock(sync);
            // A clear made since the batch was taken, by the last command or by another thread,
            // drops the rest of it; a command already running finishes.
            if (clearGeneration != generation)
                return;
        }
        // Stays -1 in the log when getType itself throws.
        int type = -1;
        try {
            type = command->getType();
            command->execute();
        } catch (const utils::CException& e) {
            logger.error(format("CException in CommandProxy::executeCommands(), command type: %d, reason: %s", type,
                                e.toString()));
        } catch (const char* text) {
            logger.error(
                format("StringException in CommandProxy::executeCommands(), command type: %d, string: %s", type, text));
        } catch (const ot::Exception& e) {
            logger.error(format("Exception in CommandProxy::executeCommands(), command type: %d, reason: %s", type,
                                e.toString()));
        } catch (const std::exception& e) {
            logger.error(
                format("Exception in CommandProxy::executeCommands(), command type: %d, reason: %s", type, e.what()));
        } catch (...) {
            logger.error(format("Caught unknown exception in CommandProxy::executeCommands(), command type: %d", type));
        }
        // Releases the command before the next one starts, outside the lock.
        command.reset();
    }
}

void CommandProxy::addCommand(const ot::RefPtr<Command>& command)
{
    ot::AutoLock lock(sync);
    commands.push_back(command);
}

void CommandProxy::clearCommands()
{
    std::vector<ot::RefPtr<Command>> dropped;
    {
        ot::AutoLock lock(sync);
        dropped.swap(commands);
        ++clearGeneration;
    }
    // Released outside the lock: a command's destructor may queue again.
}

// Commands taken by a running batch no longer count: with 3 queued, the first to run sees 0.
int CommandProxy::getCommandsCount() const
{
    ot::AutoLock lock(sync);
    return static_cast<int>(commands.size());
}

} // namespace game
