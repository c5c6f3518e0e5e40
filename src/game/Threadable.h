#pragma once

#include <atomic>
#include <mutex>

#include "ot/RefPtr.h"
#include "ot/Runnable.h"
#include "ot/SynchronizedObject.h"
#include "ot/Thread.h"

namespace game {

// Base of every worker thread. Subclasses put their loop in run() and end it
// once isStopped() turns true. A worker must be held by a counted reference
// while it runs; its thread keeps it alive until run() returns.
class Threadable : public ot::Runnable, public ot::SynchronizedObject {
public:
    Threadable();
    ~Threadable() override;

    // The thread body; the base version just ends.
    void run() override;
    virtual ot::RefPtr<ot::Thread> getThread();
    virtual void setThread(const ot::RefPtr<ot::Thread>& newThread);
    // True until started and after a stop request.
    virtual bool isStopped();
    virtual void setStopped(bool bStopped);
    virtual bool isPaused();
    virtual void setPaused(bool bPaused);
    // Starts a thread named "Threadable" when the worker is stopped; true
    // when it runs afterwards (also when it was running already).
    virtual bool start();
    // Sets the stop request and waits without a time limit for the thread to
    // end, then drops it. Never throws; must not be called on the worker's own
    // thread (it would not wait then).
    virtual void stop();
    // 1 (lowest) to 10 (highest), 5 by default. An illegal value is refused
    // and logged; the old priority stays.
    virtual int getPriority();
    virtual void setPriority(int dPriority);
    virtual const char* getName();

private:
    std::atomic<bool> stopped{true};
    std::atomic<bool> paused{false};
    int priority = ot::Thread::NORM_PRIORITY;
    std::mutex threadMutex;
    ot::RefPtr<ot::Thread> thread;
};

} // namespace game
