#pragma once

#include <atomic>
#include <memory>
#include <mutex>

#include "engines/AbstractEngine.h"
#include "utils/utils.h"

namespace engines {

class HostProcess;

// An engine played by a plug-in library (see engines/vorlane_plugin.h). The
// library runs apart from the game, in a host process of its own
// (vorlane-engine-host, one per engine object, engines/HostProcess.h): every
// operation is forwarded to the library's export of the same name there; the
// library's "stopped" and "paused" answers become the engine exceptions.
// init, move and release are required; a missing optional export is logged
// once per engine at warning level and the engine acts as a built-in engine
// without that ability (no pause, own stop and pause flags only, nothing to
// take back, load or store).
//
// A crash of the plug-in ends its host only: the call throws EngineException
// with the failure text "crashed in move" (or init, ...), and so does every
// later call. Every wait is bounded (Limits). A stop reaches a running move
// or init at once; when the plug-in does not answer within the grace, its
// host is killed, the move throws CStopException and the engine keeps the
// failure "stopped answering in move".
//
// The host is started, and the library loaded, by the first init, on the
// thread that calls it: constructing the engine starts nothing. A stop
// before or during that start ends it at once (CStopException), with no
// host left. The library is loaded by its path; a bare file name is taken
// relative to the working directory, never searched on the loader's paths.
class DllEngine : public virtual AbstractEngine {
public:
    // The bounds of the waits for the host, in milliseconds.
    struct Limits {
        long startMs = 10000;      // the host's start and the library's load
        long initMs = 60000;       // init
        long callMs = 10000;       // moveBack, load
        long moveMarginMs = 10000; // a timed move: its remaining time and this
        // A running move or init after a stop; also release, and
        // isPauseSupported and store, which the window's thread may ask
        // (store not at all while another call runs).
        long stopGraceMs = 1000;
    };
    static void setLimits(const Limits& limits);
    static Limits getLimits();

    // Starts nothing and never fails: init starts the host.
    DllEngine(const String& sDllName, int dllInitParameter);
    // Releases the instance and ends the host; never throws.
    ~DllEngine() override;

    void init(ot::RefPtr<game::Board> board) override;
    int move(const char* board, char square, long remainingTime) override;
    void moveBack() override;
    const char* getType() override { return "dllEngine"; }
    // The library is told first, then the own flag is set, which move()
    // checks before it calls the library.
    void setStopped(bool stopped) override;
    void setPaused(bool paused) override;
    bool isPauseSupported() override;
    bool load(XERCES_CPP_NAMESPACE::DOMElement* playerElement) override;
    bool store(XERCES_CPP_NAMESPACE::DOMDocument* document, XERCES_CPP_NAMESPACE::DOMElement* playerElement) override;

    const String& getDllName() const { return sDllName; }
    // The text before the last path separator of the library name, "" when none.
    String getDllDirectory() const;
    // -1 until init succeeded.
    int getInstanceId() const { return instanceId.load(); }
    // What ended the engine, as the failure text of EngineException ("" while
    // it can play).
    String getFailure() const;

private:
    void release();
    // Starts the host once; throws as the failure table says for a library
    // that does not load, or CStopException when stopped meanwhile.
    void startHost();
    // Whether the library has the export; the absence of an optional one is
    // logged once.
    bool hasOptional(int bit, const char* name, const char* method);
    void requireInstance(const char* method) const;
    // Throws when the host has ended (the failure it ended with).
    void requireHost(const char* method);
    void keepFailure(const String& sFailure);
    // Keeps the failure text, then logs and throws as the failure table says.
    [[noreturn]] void failed(const String& sMethod, const String& sReason, const String& sFailure);
    // A call the host did not answer: the failure "crashed in what" or
    // "stopped answering in what".
    [[noreturn]] void hostFailed(const char* method, const char* what, int result);
    // Hands a stop or pause flag to the plug-in's instance, if it has one.
    void sendFlag(int op, int bit, const char* function, const char* method, bool flag);

    String sDllName;
    int dllInitParameter;
    const std::unique_ptr<HostProcess> host;
    // Whether startHost ran; only init's thread looks at it.
    bool hostStarted = false;
    // The library's EXPORT_ bits, -1 until its host said them.
    std::atomic<int> exports;
    std::atomic<int> instanceId;
    // The optional exports whose absence has been logged.
    std::atomic<unsigned> missingWarned;
    mutable std::mutex failureLock;
    String failure;
};

} // namespace engines
