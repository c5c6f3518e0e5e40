#pragma once

#include <atomic>
#include <mutex>

#include "engines/AbstractEngine.h"
#include "utils/utils.h"

namespace engines {

// An engine played by a plug-in library (see engines/vorlane_plugin.h). Every
// operation is forwarded to the library's export of the same name, looked up
// when it is needed; the library's "stopped" and "paused" answers become the
// engine exceptions. init, move and release are required; a missing optional
// export is logged once per engine at warning level and the engine acts as a
// built-in engine without that ability (no pause, own stop and pause flags
// only, nothing to take back, load or store).
//
// The library is loaded by its path; a bare file name is taken relative to
// the working directory, never searched on the loader's paths.
class DllEngine : public virtual AbstractEngine {
public:
    DllEngine(const String& sDllName, int dllInitParameter);
    // Releases the instance and unloads the library; never throws.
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
    // Keeps the failure text, then logs and throws as the failure table says.
    [[noreturn]] void failed(const String& sMethod, const String& sReason, const String& sFailure);
    FARPROC getFunction(const char* name) const;
    // An export the library may leave out; its absence is logged once.
    FARPROC optionalFunction(const char* name, const char* method);
    void requireInstance(const char* method) const;
    // Hands a stop or pause flag to the plug-in's instance, if it has one.
    void sendFlag(const char* function, const char* method, bool flag);

    String sDllName;
    int dllInitParameter;
    HMODULE library;
    std::atomic<int> instanceId;
    // The optional exports whose absence has been logged.
    std::atomic<unsigned> missingWarned;
    mutable std::mutex failureLock;
    String failure;
};

} // namespace engines
