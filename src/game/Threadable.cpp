/*
 * Runs a worker object on a thread of its own and lets other threads stop it by request. start
 * clears the stop flag, gives the new thread a counted reference to the worker and keeps the
 * thread; stop raises the flag, joins that thread and drops it. The flags are atomic, the thread
 * reference has its own mutex, and the priority is guarded by the object's lock.
 */
#include "game/Threadable.h"

#include <log4cpp/Category.hh>

#include "ot/AutoLock.h"
#include "ot/Exception.h"
#include "utils/utils.h"

namespace game {

namespace {

log4cpp::Category& logger = getCategory("game.Threadable");

} // namespace

Threadable::Threadable() = default;

Threadable::~Threadable() { logger.debug("Destroying Threadable"); }

void Threadable::run()
{
    stopped.store(false);
    logger.debug("Threadable::run() is finishing");
}

ot::RefPtr<ot::Thread> Threadable::getThread()
{
    // The copy made under the mutex is a counted reference, so stop can join the thread even if
    // another call replaces the member meanwhile.
    std::lock_guard<std::mutex> lock(threadMutex);
    return thread;
}

void Threadable::setThread(const ot::RefPtr<ot::Thread>& newThread)
{
    // Declared outside the inner block so that the former reference is let go after threadMutex is
    // released; if it was the last one, the thread is not destroyed under the mutex.
    ot::RefPtr<ot::Thread> old;
    {
        std::lock_guard<std::mutex> lock(threadMutex);
        old = thread;
        thread = newThread;
    }
}

bool Threadable::isStopped() { return stopped.load(); }

void Threadable::setStopped(bool bStopped)
{
    logger.debug("Threadable::setStopped(), start");
    stopped.store(bStopped);
    logger.debug("Threadable::setStopped(), end");
}

bool Threadable::isPaused() { return paused.load(); }

void Threadable::setPaused(bool bPaused) { paused.store(bPaused); }

bool Threadable::start()
{
    // Concurrent calls take turns here. The lock has to be re-entrant, because getPriority below
    // takes it again.
    ot::AutoLock lock(*this);
    bool started = false;
    try {
        if (!isStopped())
            return true;
        // The thread holds a counted reference to the worker; without an owner
        // of its own the worker would be deleted when the thread ends.
        if (getRefCount() == 0) {
            logger.error("Error in Threadable::start(), the worker is not held by a counted reference");
            return false;
        }
        // Cleared before the thread begins; a run loop that tests isStopped would otherwise end at
        // once.
        setStopped(false);
        ot::RefPtr<ot::Thread> newThread = new ot::Thread(ot::RefPtr<ot::Runnable>(this), "Threadable");
        newThread->setPriority(getPriority());
        newThread->start();
        started = true;
        setThread(newThread);
        return true;
    } catch (const utils::CException& e) {
        logger.error(format("CException in Threadable::start(), reason: %s", e.toString()));
    } catch (const char* text) {
        logger.error(format("StringException in Threadable::start(), string: %s", text));
    } catch (const ot::Exception& e) {
        logger.error(format("Exception in Threadable::start(), reason: %s", e.toString()));
    } catch (...) {
        logger.error("Caught unknown exception in Threadable::start()");
    }
    // A worker whose thread never began is stopped again, so start can retry.
    if (!started)
        stopped.store(true);
    return false;
}

void Threadable::stop()
{
    try {
        setStopped(true);
        // stop takes no object lock, so a run that still calls getPriority or setPriority can
        // finish while the join waits.
        ot::RefPtr<ot::Thread> current = getThread();
        if (current) {
            if (current->isAlive()) {
                logger.debug("Threadable Thread is active, killing");
                current->join();
                logger.debug("Threadable Thread is death");
            } else {
                logger.debug("Threadable Thread is already death");
            }
        }
        setThread(nullptr);
    } catch (const utils::CException& e) {
        logger.error(format("CException in Threadable::stop(), reason: %s", e.toString()));
    } catch (const char* text) {
        logger.error(format("StringException in Threadable::stop(), string: %s", text));
    } catch (const ot::Exception& e) {
        logger.error(format("Exception in Threadable::stop(), reason: %s", e.toString()));
    } catch (...) {
        logger.error("Caught unknown exception in Threadable::stop()");
    }
}

int Threadable::getPriority()
{
    ot::AutoLock lock(*this);
    return priority;
}

void Threadable::setPriority(int dPriority)
{
    ot::AutoLock lock(*this);
    // Both ends of the range are legal: 1 and 10 pass, 0 and 11 are refused.
    if (dPriority < ot::Thread::MIN_PRIORITY || dPriority > ot::Thread::MAX_PRIORITY) {
        logger.error(format("Error in Threadable::setPriority(INT dPriority), illegal priority value: %d", dPriority));
        return;
    }
    // Stored first, so the next start uses the value even if the running thread refuses it below.
    priority = dPriority;
    ot::RefPtr<ot::Thread> current = getThread();
    if (current) {
        try {
            current->setPriority(dPriority);
        } catch (const ot::Exception& e) {
            logger.error(format("Exception in Threadable::setPriority(INT dPriority), reason: %s", e.toString()));
        }
    }
}

const char* Threadable::getName() { return "Threadable"; }

} // namespace game
