#pragma once

#include <atomic>

#include "engines/AbstractEngine.h"
#include "utils/utils.h"

namespace engines {

// An engine played by a plug-in library (see engines/vorlane_plugin.h). Every
// operation is forwarded to the library's export of the same name, looked up
// when it is needed; the library's "stopped" and "paused" answers become the
// engine exceptions.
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
    // The own flag is set first, so a stop is never lost; a library without
    // the export only gets an error line.
    void setStopped(bool stopped) override;
    void setPaused(bool paused) override;
    bool isPauseSupported() override;
    bool load(XERCES_CPP_NAMESPACE::DOMElement* playerElement) override;
    bool store(XERCES_CPP_NAMESPACE::DOMDocument* document,
               XERCES_CPP_NAMESPACE::DOMElement* playerElement) override;

    const String& getDllName() const { return sDllName; }
    // The text before the last path separator of the library name, "" when none.
    String getDllDirectory() const;
    // -1 until init succeeded.
    int getInstanceId() const { return instanceId.load(); }

private:
    void release();
    FARPROC getFunction(const char* name) const;
    void requireInstance(const char* method) const;
    // Hands a stop or pause flag to the plug-in's instance, if it has one.
    void sendFlag(const char* function, const char* method, bool flag);

    String sDllName;
    int dllInitParameter;
    HMODULE library;
    std::atomic<int> instanceId;
};

}  // namespace engines
