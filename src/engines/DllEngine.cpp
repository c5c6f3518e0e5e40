#include "engines/DllEngine.h"

#include <climits>
#include <cstring>

#include <log4cpp/Category.hh>

#include "engines/CPauseException.h"
#include "engines/CStopException.h"
#include "engines/EngineException.h"
#include "engines/vorlane_plugin.h"

namespace engines {

namespace {

log4cpp::Category& logger()
{
    static log4cpp::Category& category = getCategory("engines.DllEngine");
    return category;
}

// Logs at error level, then throws.
[[noreturn]] void fail(const String& sMethod, const String& sReason, const String& sFailure = String())
{
    logger().error(sMethod + ", " + sReason);
    throw EngineException(sMethod, sReason, sFailure);
}

String missingFunction(const char* name) { return format("unable to find DLL function name: %s", name); }

// The exports a library may leave out, each with its bit of the warned set.
const char* const optionalExports[] = {VORLANE_PLUGIN_MOVE_BACK,  VORLANE_PLUGIN_IS_PAUSE_SUPPORTED,
                                       VORLANE_PLUGIN_SET_PAUSED, VORLANE_PLUGIN_SET_STOPPED,
                                       VORLANE_PLUGIN_LOAD,       VORLANE_PLUGIN_STORE};

unsigned optionalIndex(const char* name)
{
    unsigned i = 0;
    while (i + 1 < sizeof(optionalExports) / sizeof(optionalExports[0]) && std::strcmp(optionalExports[i], name) != 0)
        ++i;
    return i;
}

} // namespace

DllEngine::DllEngine(const String& sName, int dParameter)
    : AbstractEngine(0, 1), sDllName(sName), dllInitParameter(dParameter), library(nullptr), instanceId(-1),
      missingWarned(0)
{
    logger().debug(format("Constructing DllEngine, dll name: %s, dll init parameter: %d", sDllName, dllInitParameter));
    // A name with a separator is a path for the loader; a bare name would be
    // searched on the system's library paths instead of the plug-in's folder.
    const String sPath = sDllName.find('/') == String::npos ? "./" + sDllName : sDllName;
    if (!sDllName.empty())
        library = LoadLibraryA(sPath.c_str());
    if (!library) {
        logger().debug(format("DllEngine loader error: %s", win32::getLastLoadError()));
        fail("Error in DllEngine(String sDllName)", format("unable to load DLL name: %s", sDllName),
             "could not be loaded");
    }
    // A library without the query speaks the first version.
    auto versionFn = reinterpret_cast<vorlane_abi_version_fn>(getFunction(VORLANE_PLUGIN_ABI_VERSION_QUERY));
    const int32_t version = versionFn ? versionFn() : 1;
    if (version < 1 || version > VORLANE_PLUGIN_ABI_VERSION) {
        FreeLibrary(library);
        library = nullptr;
        fail("Error in DllEngine(String sDllName)",
             format("unsupported plug-in interface version %d, DLL name: %s", static_cast<int>(version), sDllName),
             format("uses an unknown interface version %d", static_cast<int>(version)));
    }
}

DllEngine::~DllEngine()
{
    try {
        release();
    } catch (...) {
        logger().error("Caught unknown exception in DllEngine::release(..)");
    }
    if (library)
        FreeLibrary(library);
    library = nullptr;
}

void DllEngine::release()
{
    const int id = instanceId.exchange(-1);
    // An instance that init never created is not released.
    if (id < 0)
        return;
    auto fn = reinterpret_cast<vorlane_release_fn>(getFunction(VORLANE_PLUGIN_RELEASE));
    if (!fn) {
        logger().error("Error in DllEngine::release(..), " + missingFunction(VORLANE_PLUGIN_RELEASE));
        return;
    }
    if (fn(id) == 0)
        logger().error(
            format("Error in DllEngine::release(..), release of dll engine has failed, DLL name: %s, lInstanceId: %s",
                   sDllName, intToString(id)));
}

void DllEngine::failed(const String& sMethod, const String& sReason, const String& sFailure)
{
    {
        std::lock_guard<std::mutex> guard(failureLock);
        failure = sFailure;
    }
    fail(sMethod, sReason, sFailure);
}

String DllEngine::getFailure() const
{
    std::lock_guard<std::mutex> guard(failureLock);
    return failure;
}

FARPROC DllEngine::getFunction(const char* name) const { return library ? GetProcAddress(library, name) : nullptr; }

String DllEngine::getDllDirectory() const
{
    const size_t pos = sDllName.find_last_of('/');
    return pos == String::npos ? String() : sDllName.substr(0, pos);
}

void DllEngine::requireInstance(const char* method) const
{
    if (instanceId.load() < 0)
        fail(method, format("dll engine has not been initialized, DLL name: %s", sDllName));
}

void DllEngine::init(ot::RefPtr<game::Board> board)
{
    auto fn = reinterpret_cast<vorlane_init_fn>(getFunction(VORLANE_PLUGIN_INIT));
    if (!fn)
        failed("Error in DllEngine::init(..)", missingFunction(VORLANE_PLUGIN_INIT), "has no init");
    if (!board)
        fail("Error in DllEngine::init(..)", format("no board for dll engine, DLL name: %s", sDllName));
    const String sDirectory = getDllDirectory();
    const int32_t id = fn(dllInitParameter, board->getColumns(), board->getRows(), 'X', 'O', 'N', sDirectory.c_str());
    if (id < 0)
        failed("Error in DllEngine::init(..)",
               format("initialization of dll engine has failed, DLL name: %s", sDllName), "failed in init");
    // A second init (a reused engine) gives up the instance it had before.
    release();
    instanceId.store(id);
    AbstractEngine::init(board);
}

int DllEngine::move(const char* board, char square, long remainingTime)
{
    if (isStopped())
        throw CStopException("DllEngine::move()", "DllEngine engine has been stopped.");
    if (isPaused())
        throw CPauseException("DllEngine::move()", "DllEngine engine has been paused.");
    auto fn = reinterpret_cast<vorlane_move_fn>(getFunction(VORLANE_PLUGIN_MOVE));
    if (!fn)
        failed("Error in DllEngine::move(..)", missingFunction(VORLANE_PLUGIN_MOVE), "has no move");
    requireInstance("Error in DllEngine::move(..)");
    const long clamped = remainingTime > INT32_MAX ? INT32_MAX : remainingTime < INT32_MIN ? INT32_MIN : remainingTime;
    const int32_t result = fn(instanceId.load(), board, square, static_cast<int32_t>(clamped));
    if (result == VORLANE_MOVE_STOPPED)
        throw CStopException("DllEngine::move()", "DllEngine engine has been stopped.");
    if (result == VORLANE_MOVE_PAUSED)
        throw CPauseException("DllEngine::move()", "DllEngine engine has been paused.");
    return result;
}

void DllEngine::moveBack()
{
    auto fn = reinterpret_cast<vorlane_move_back_fn>(
        optionalFunction(VORLANE_PLUGIN_MOVE_BACK, "Error in DllEngine::moveBack()"));
    // A library that keeps no state of its own has nothing to take back.
    if (!fn)
        return;
    requireInstance("Error in DllEngine::moveBack()");
    fn(instanceId.load());
}

FARPROC DllEngine::optionalFunction(const char* name, const char* method)
{
    FARPROC fn = getFunction(name);
    if (!fn) {
        const unsigned bit = 1u << optionalIndex(name);
        if ((missingWarned.fetch_or(bit) & bit) == 0)
            logger().warn(String(method) + ", " + missingFunction(name));
    }
    return fn;
}

void DllEngine::sendFlag(const char* function, const char* method, bool flag)
{
    auto fn = reinterpret_cast<vorlane_set_flag_fn>(optionalFunction(function, method));
    const int id = instanceId.load();
    if (fn && id >= 0)
        fn(id, flag ? 1 : 0);
}

void DllEngine::setStopped(bool flag)
{
    sendFlag(VORLANE_PLUGIN_SET_STOPPED, "Error in DllEngine::setStopped(..)", flag);
    AbstractEngine::setStopped(flag);
}

void DllEngine::setPaused(bool flag)
{
    sendFlag(VORLANE_PLUGIN_SET_PAUSED, "Error in DllEngine::setPaused(..)", flag);
    AbstractEngine::setPaused(flag);
}

bool DllEngine::isPauseSupported()
{
    auto fn = reinterpret_cast<vorlane_is_pause_supported_fn>(
        optionalFunction(VORLANE_PLUGIN_IS_PAUSE_SUPPORTED, "Error in DllEngine::isPauseSupported()"));
    const int id = instanceId.load();
    return fn && id >= 0 && fn(id) != 0;
}

bool DllEngine::load(XERCES_CPP_NAMESPACE::DOMElement* playerElement)
{
    auto fn = reinterpret_cast<vorlane_load_fn>(optionalFunction(VORLANE_PLUGIN_LOAD, "Error in DllEngine::load(..)"));
    // Without the export the library stored nothing to read back.
    if (!fn)
        return true;
    requireInstance("Error in DllEngine::load(..)");
    return fn(instanceId.load(), playerElement) != 0;
}

bool DllEngine::store(XERCES_CPP_NAMESPACE::DOMDocument* document, XERCES_CPP_NAMESPACE::DOMElement* playerElement)
{
    auto fn =
        reinterpret_cast<vorlane_store_fn>(optionalFunction(VORLANE_PLUGIN_STORE, "Error in DllEngine::store(..)"));
    if (!fn)
        return true;
    requireInstance("Error in DllEngine::store(..)");
    return fn(instanceId.load(), document, playerElement) != 0;
}

} // namespace engines
