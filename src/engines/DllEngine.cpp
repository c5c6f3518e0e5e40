/*
 * Plays with a plug-in library that runs in a host process of its own: calls become host::Header
 * requests, and an answer, a timeout or the host's end becomes a return value or an exception.
 * init() starts the host, learns which functions the library exports and creates the instance
 * whose id later requests carry. Stop and pause flags may arrive from other threads during a move,
 * so the id and the exports are atomic and the failure text has a lock. A missing optional
 * function is warned about once and then answered with a default.
 */
#include "engines/DllEngine.h"

#include <climits>
#include <cstring>

#include <log4cpp/Category.hh>

#include "engines/CPauseException.h"
#include "engines/CStopException.h"
#include "engines/EngineException.h"
#include "engines/HostProcess.h"
#include "engines/vorlane_plugin.h"

namespace engines {

namespace {

// The category is looked up at the first use, so this also works while other files' globals are
// still being constructed.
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

// Shared by all engines. getLimits() hands out a copy, so a call keeps the bounds it began with
// when setLimits() changes them meanwhile.
std::mutex limitsLock;
DllEngine::Limits limits;

// The meaning of a, b and c depends on op: INIT carries the parameter, columns and rows, RELEASE
// just the id in a, with the rest left at 0.
host::Header request(host::Op op, int32_t a = 0, int32_t b = 0, int32_t c = 0)
{
    host::Header h;
    h.op = op;
    h.a = a;
    h.b = b;
    h.c = c;
    return h;
}

} // namespace

void DllEngine::setLimits(const Limits& newLimits)
{
    std::lock_guard<std::mutex> guard(limitsLock);
    limits = newLimits;
}

DllEngine::Limits DllEngine::getLimits()
{
    std::lock_guard<std::mutex> guard(limitsLock);
    return limits;
}

// Loads nothing yet; init() does. exports is -1 while unknown, and -1 has every bit set, so a
// move() before init() passes the export test and is refused by requireInstance() instead.
DllEngine::DllEngine(const String& sName, int dParameter)
    : AbstractEngine(0, 1), sDllName(sName), dllInitParameter(dParameter), host(new HostProcess()), exports(-1),
      instanceId(-1), missingWarned(0)
{
    logger().debug(format("Constructing DllEngine, dll name: %s, dll init parameter: %d", sDllName, dllInitParameter));
}

void DllEngine::startHost()
{
    if (hostStarted)
        return;
    // Set before the attempt, so a failed start is not tried again: a later init() returns from
    // here at once, and requireHost() refuses it if no host runs.
    hostStarted = true;
    // A name with a separator is a path for the loader; a bare name would be
    // searched on the system's library paths instead of the plug-in's folder.
    const String sPath = sDllName.find('/') == String::npos ? "./" + sDllName : sDllName;
    host::Header hello;
    String sError = "empty library name";
    // A stop before or during the start, or before init is called, ends it
    // at once: the library cannot be told while it loads.
    HostProcess::Result result =
        sDllName.empty() ? HostProcess::ENDED : host->start(sPath, getLimits().startMs, &stopped, hello, sError);
    // The stop may come just as the host answers. It then counts as a stop during the start, and
    // init is not sent.
    if (result == HostProcess::ANSWERED && isStopped()) {
        host->kill();
        result = HostProcess::ABANDONED;
    }
    // A stop is no fault of the plug-in, so it is logged as information and leaves no failure text
    // behind.
    if (result == HostProcess::ABANDONED) {
        logger().info(format("DllEngine::init(..), stopped while its host started, DLL name: %s", sDllName));
        throw CStopException("DllEngine::init()", "DllEngine engine has been stopped.");
    }
    if (result != HostProcess::ANSWERED) {
        logger().debug(format("DllEngine loader error: %s", sError));
        // A greeting with HELLO_NOT_LOADED shows that the host itself ran and only the library was
        // refused; without it the host is reported as not started.
        const bool notLoaded = sDllName.empty() || (hello.op == host::HELLO && hello.a == host::HELLO_NOT_LOADED);
        failed("Error in DllEngine(String sDllName)", format("unable to load DLL name: %s", sDllName),
               notLoaded ? "could not be loaded" : "could not be started");
    }
    const int32_t version = hello.b;
    // Versions from 1 up to the one this program was built with are accepted. A newer plug-in may
    // count on rules unknown here, so its host is ended before the failure is thrown.
    if (version < 1 || version > VORLANE_PLUGIN_ABI_VERSION) {
        host->kill();
        failed("Error in DllEngine(String sDllName)",
               format("unsupported plug-in interface version %d, DLL name: %s", static_cast<int>(version), sDllName),
               format("uses an unknown interface version %d", static_cast<int>(version)));
    }
    exports.store(hello.c);
}

DllEngine::~DllEngine()
{
    // An exception that left the destructor would end the program.
    try {
        release();
    } catch (...) {
        logger().error("Caught unknown exception in DllEngine::release(..)");
    }
    // The host, which unloads the library, ends with its member.
}

void DllEngine::release()
{
    // Taking the id out in one atomic step means that two callers cannot release the same
    // instance, and that flags set from now on find none to go to.
    const int id = instanceId.exchange(-1);
    // An instance that init never created, or whose host is gone, is not released.
    if (id < 0 || !host || !host->isRunning())
        return;
    if (!(exports.load() & host::EXPORT_RELEASE)) {
        logger().error("Error in DllEngine::release(..), " + missingFunction(VORLANE_PLUGIN_RELEASE));
        return;
    }
    host::Header answer;
    String ignored;
    const HostProcess::Result result =
        host->call(request(host::RELEASE, id), String(), answer, ignored, getLimits().stopGraceMs, nullptr, 0);
    // Logged and not thrown: a second init() has its new instance already and must be able to go
    // on.
    if (result != HostProcess::ANSWERED) {
        logger().error(format(
            "Error in DllEngine::release(..), the plug-in's host %s, DLL name: %s",
            result == HostProcess::ENDED ? "ended (" + host->endText() + ")" : String("did not answer"), sDllName));
        return;
    }
    if (answer.b == 0)
        logger().error(
            format("Error in DllEngine::release(..), release of dll engine has failed, DLL name: %s, lInstanceId: %s",
                   sDllName, intToString(id)));
}

String DllEngine::getDllDirectory() const
{
    // "plugins/wren/wren.so" gives "plugins/wren"; a bare file name gives an empty string.
    const size_t pos = sDllName.find_last_of('/');
    return pos == String::npos ? String() : sDllName.substr(0, pos);
}

// Uses fail() and not failed(): a call before init() is the caller's mistake and must not be kept
// as a failure of the plug-in.
void DllEngine::requireInstance(const char* method) const
{
    if (instanceId.load() < 0)
        fail(method, format("dll engine has not been initialized, DLL name: %s", sDllName));
}

void DllEngine::requireHost(const char* method)
{
    if (host && host->isRunning())
        return;
    // The kept text names what ended the host, such as "crashed in move", so later calls repeat
    // that cause instead of the general "stopped working".
    String sFailure = getFailure();
    fail(method, format("the plug-in's host has ended, DLL name: %s", sDllName),
         sFailure.empty() ? String("stopped working") : sFailure);
}

void DllEngine::keepFailure(const String& sFailure)
{
    std::lock_guard<std::mutex> guard(failureLock);
    failure = sFailure;
}

// Differs from fail() in keeping the text first, so getFailure() can still tell it after the
// exception has been handled.
void DllEngine::failed(const String& sMethod, const String& sReason, const String& sFailure)
{
    keepFailure(sFailure);
    fail(sMethod, sReason, sFailure);
}

// Does not return, so the code after a call to it can count on an answer. Any result other than
// ENDED is reported as a missing answer, which is why move() and store() sort out ABANDONED and
// BUSY before they come here.
void DllEngine::hostFailed(const char* method, const char* what, int result)
{
    if (result == HostProcess::ENDED)
        failed(method, format("the plug-in's host ended (%s), DLL name: %s", host->endText(), sDllName),
               format("crashed in %s", what));
    failed(method, format("the plug-in did not answer in time, DLL name: %s", sDllName),
           format("stopped answering in %s", what));
}

String DllEngine::getFailure() const
{
    // The copy is made under the lock, as another thread may be keeping a new failure at the same
    // time.
    std::lock_guard<std::mutex> guard(failureLock);
    return failure;
}

// The old instance is given up only after the plug-in has returned a valid new id, so a second
// init() that the plug-in refuses leaves the earlier id in place.
void DllEngine::init(ot::RefPtr<game::Board> board)
{
    const char* method = "Error in DllEngine::init(..)";
    startHost();
    if (!(exports.load() & host::EXPORT_INIT))
        failed(method, missingFunction(VORLANE_PLUGIN_INIT), "has no init");
    if (!board)
        fail(method, format("no board for dll engine, DLL name: %s", sDllName));
    requireHost(method);
    const String sDirectory = getDllDirectory();
    // The three square characters come first, in the order the plug-in's init takes them, and the
    // directory follows without a separator: "XONplugins/wren". The receiver has to cut after the
    // third character.
    const String sPayload = String("XON") + sDirectory;
    host::Header answer;
    String ignored;
    const Limits bounds = getLimits();
    // A stop that came before init began is an earlier game's.
    const HostProcess::Result result =
        host->call(request(host::INIT, dllInitParameter, board->getColumns(), board->getRows()), sPayload, answer,
                   ignored, bounds.initMs, isStopped() ? nullptr : &stopped, bounds.stopGraceMs);
    if (result != HostProcess::ANSWERED)
        hostFailed(method, "init", result);
    if (answer.a == host::NO_EXPORT)
        failed(method, missingFunction(VORLANE_PLUGIN_INIT), "has no init");
    const int32_t id = answer.b;
    if (id < 0)
        failed(method, format("initialization of dll engine has failed, DLL name: %s", sDllName), "failed in init");
    // A second init (a reused engine) gives up the instance it had before.
    release();
    // Must follow release(), which gives up whatever id is stored: the other way round it would
    // release the new instance.
    instanceId.store(id);
    AbstractEngine::init(board);
}

int DllEngine::move(const char* board, char square, long remainingTime)
{
    const char* method = "Error in DllEngine::move(..)";
    if (isStopped())
        throw CStopException("DllEngine::move()", "DllEngine engine has been stopped.");
    if (isPaused())
        throw CPauseException("DllEngine::move()", "DllEngine engine has been paused.");
    if (!(exports.load() & host::EXPORT_MOVE))
        failed(method, missingFunction(VORLANE_PLUGIN_MOVE), "has no move");
    requireInstance(method);
    requireHost(method);
    // Read before the call. If a pause is asked for and lifted while the plug-in thinks,
    // isPaused() is false again at the end, but the count has moved, say from 3 to 4, and the
    // paused answer is accepted.
    const unsigned pausesBefore = getPausesAsked();
    // The request carries 32 bits while long may have 64: 5000000000 becomes 2147483647 instead of
    // wrapping to some other time.
    const long clamped = remainingTime > INT32_MAX ? INT32_MAX : remainingTime < INT32_MIN ? INT32_MIN : remainingTime;
    const ot::RefPtr<game::Board> own = getBoard();
    // Bounds both the text sent and the text copied back, so board must hold at least this many
    // characters; no terminator is needed.
    const size_t size = own ? static_cast<size_t>(own->getSize()) : 361;
    const Limits bounds = getLimits();
    // The plug-in is told the plain time, but the wait is longer by moveMarginMs: with 5000 and a
    // margin of 1000 it is 6000, so an answer right at the limit still counts. A negative time is
    // passed as -1, without the margin.
    const long limit = clamped < 0 ? -1 : clamped + bounds.moveMarginMs;
    host::Header answer;
    String sChanged;
    const HostProcess::Result result =
        host->call(request(host::MOVE, instanceId.load(), square, static_cast<int32_t>(clamped)), String(board, size),
                   answer, sChanged, limit, &stopped, bounds.stopGraceMs);
    // This move reports just the stop, but the host is gone, so the failure is kept for the next
    // call to find in requireHost().
    if (result == HostProcess::ABANDONED) {
        keepFailure("stopped answering in move");
        logger().error(format("%s, the plug-in did not answer the stop within %ld ms and its host was ended, DLL "
                              "name: %s",
                              method, bounds.stopGraceMs, sDllName));
        throw CStopException("DllEngine::move()", "DllEngine engine has been stopped.");
    }
    if (result != HostProcess::ANSWERED)
        hostFailed(method, "move", result);
    if (answer.a == host::NO_EXPORT)
        failed(method, missingFunction(VORLANE_PLUGIN_MOVE), "has no move");
    // What the plug-in wrote into its board shows in the caller's, as it
    // would in the same process.
    if (!sChanged.empty())
        std::memcpy(const_cast<char*>(board), sChanged.data(), std::min(size, sChanged.size()));
    // A stop or pause that nobody asked for is no answer but a wrong move,
    // which the caller refuses as it refuses any square off the board.
    const int32_t played = answer.b;
    // A stopped answer needs the flag still set, while a paused one is also accepted after the
    // pause has been lifted.
    if (played == VORLANE_MOVE_STOPPED && isStopped())
        throw CStopException("DllEngine::move()", "DllEngine engine has been stopped.");
    if (played == VORLANE_MOVE_PAUSED && (isPaused() || getPausesAsked() != pausesBefore))
        throw CPauseException("DllEngine::move()", "DllEngine engine has been paused.");
    if (played == VORLANE_MOVE_STOPPED || played == VORLANE_MOVE_PAUSED)
        logger().error(format("%s, the plug-in answered %s though it was not asked to, DLL name: %s", method,
                              played == VORLANE_MOVE_STOPPED ? "stopped" : "paused", sDllName));
    return played;
}

void DllEngine::moveBack()
{
    const char* method = "Error in DllEngine::moveBack()";
    // A library that keeps no state of its own has nothing to take back.
    if (!hasOptional(host::EXPORT_MOVE_BACK, VORLANE_PLUGIN_MOVE_BACK, method))
        return;
    requireInstance(method);
    requireHost(method);
    host::Header answer;
    String ignored;
    const HostProcess::Result result = host->call(request(host::MOVE_BACK, instanceId.load()), String(), answer,
                                                  ignored, getLimits().callMs, nullptr, 0);
    if (result != HostProcess::ANSWERED)
        hostFailed(method, "moveBack", result);
}

bool DllEngine::hasOptional(int bit, const char* name, const char* method)
{
    // Unknown exports are sorted out first, because -1 would pass the bit test below as if the
    // function were there. No instance exists at that point, so requireInstance() throws.
    const int known = exports.load();
    // Before its host is up, the library has no instance to call.
    if (known < 0)
        requireInstance(method);
    if (known & bit)
        return true;
    const unsigned mask = static_cast<unsigned>(bit);
    // fetch_or returns the bits from before, so only the first caller warns, even with two threads
    // at once. With 1 stored and mask 4 it returns 1 and warns; the next time it returns 5 and
    // stays silent.
    if ((missingWarned.fetch_or(mask) & mask) == 0)
        logger().warn(String(method) + ", " + missingFunction(name));
    return false;
}

void DllEngine::sendFlag(int op, int bit, const char* function, const char* method, bool flag)
{
    // An instance exists only once the host is up and said its exports.
    const int id = instanceId.load();
    if (id >= 0 && hasOptional(bit, function, method))
        host->sendFlag(request(static_cast<host::Op>(op), id, flag ? 1 : 0));
}

// The engine's own flag first: a move that answers the plug-in's flag finds
// it set.
void DllEngine::setStopped(bool flag)
{
    AbstractEngine::setStopped(flag);
    sendFlag(host::SET_STOPPED, host::EXPORT_SET_STOPPED, VORLANE_PLUGIN_SET_STOPPED,
             "Error in DllEngine::setStopped(..)", flag);
    // A call that waits with the stop flag has to look at it again now; clearing the flag needs no
    // such push.
    if (flag)
        host->wake();
}

void DllEngine::setPaused(bool flag)
{
    // No wake follows here, since host->call() is given the stop flag alone: a pause ends a
    // running move only through the plug-in's own answer.
    AbstractEngine::setPaused(flag);
    sendFlag(host::SET_PAUSED, host::EXPORT_SET_PAUSED, VORLANE_PLUGIN_SET_PAUSED, "Error in DllEngine::setPaused(..)",
             flag);
}

bool DllEngine::isPauseSupported()
{
    const char* method = "Error in DllEngine::isPauseSupported()";
    const int id = instanceId.load();
    // The id is tested first, so hasOptional() never meets unknown exports here and cannot throw:
    // an engine without an instance simply has no pause.
    if (id < 0 || !hasOptional(host::EXPORT_IS_PAUSE_SUPPORTED, VORLANE_PLUGIN_IS_PAUSE_SUPPORTED, method) ||
        !host->isRunning())
        return false;
    host::Header answer;
    const HostProcess::Result result =
        host->ask(request(host::IS_PAUSE_SUPPORTED, id), answer, getLimits().stopGraceMs);
    if (result != HostProcess::ANSWERED) {
        const String sFailure =
            result == HostProcess::ENDED ? "crashed in isPauseSupported" : "stopped answering in isPauseSupported";
        // Nothing is thrown, but the text is kept, so a later call that finds the host gone can
        // name this cause.
        keepFailure(sFailure);
        logger().error(format("%s, the plug-in's host %s, DLL name: %s", method, sFailure, sDllName));
        return false;
    }
    return answer.a == host::ANSWERED && answer.b != 0;
}

bool DllEngine::load(XERCES_CPP_NAMESPACE::DOMElement* playerElement)
{
    const char* method = "Error in DllEngine::load(..)";
    // Without the export the library stored nothing to read back.
    if (!hasOptional(host::EXPORT_LOAD, VORLANE_PLUGIN_LOAD, method))
        return true;
    requireInstance(method);
    requireHost(method);
    host::Header answer;
    String ignored;
    const HostProcess::Result result =
        host->call(request(host::LOAD, instanceId.load()), host::elementToXml(playerElement), answer, ignored,
                   getLimits().callMs, nullptr, 0);
    if (result != HostProcess::ANSWERED)
        hostFailed(method, "load", result);
    // False means that the plug-in returned 0 or the host did not run the function; a missing
    // export counted as success above.
    return answer.a == host::ANSWERED && answer.b != 0;
}

bool DllEngine::store(XERCES_CPP_NAMESPACE::DOMDocument* document, XERCES_CPP_NAMESPACE::DOMElement* playerElement)
{
    const char* method = "Error in DllEngine::store(..)";
    if (!hasOptional(host::EXPORT_STORE, VORLANE_PLUGIN_STORE, method))
        return true;
    requireInstance(method);
    requireHost(method);
    const String sGiven = document && playerElement ? host::elementToXml(playerElement) : String();
    host::Header answer;
    String sStored;
    // The saved-game writer runs on the window's thread: it never waits for
    // a move, or for long for the library's store.
    const HostProcess::Result result = host->call(request(host::STORE, instanceId.load()), sGiven, answer, sStored,
                                                  getLimits().stopGraceMs, nullptr, 0, false);
    // Being busy is no failure of the plug-in, so nothing is kept or thrown and the engine can
    // play on.
    if (result == HostProcess::BUSY) {
        logger().error(format("%s, the plug-in is inside another call, its part of the game is not saved, DLL name: %s",
                              method, sDllName));
        return false;
    }
    if (result != HostProcess::ANSWERED)
        hostFailed(method, "store", result);
    // What the plug-in wrote into its copy of the element goes into the game's.
    if (!sStored.empty() && sStored != sGiven) {
        // Text that does not parse is dropped and the game's element stays as it was; the result
        // still follows the plug-in's own answer.
        host::XmlElement stored;
        if (stored.parse(sStored))
            stored.copyInto(document, playerElement);
    }
    return answer.a == host::ANSWERED && answer.b != 0;
}

} // namespace engines
