/*
 * Gives the rest of the program its printf-style formatting, logging set-up, random numbers and
 * ids, hashing and small text conversions. Formatting walks the format string, takes typed
 * arguments from left to right and lets the C library render each conversion with a length
 * modifier that fits the stored value. Logging is set up once per process, on the first request
 * for a category or by an explicit call; log.properties is checked before log4cpp reads it, and a
 * failure leads to logging on the console. The id counter is shared by threads and changes only
 * under one lock, while the mouse position is kept in atomics and feeds the random numbers.
 */
#include "utils/utils.h"

#include <log4cpp/Category.hh>
#include <log4cpp/OstreamAppender.hh>
#include <log4cpp/PatternLayout.hh>
#include <log4cpp/Priority.hh>
#include <log4cpp/PropertyConfigurator.hh>

#include <algorithm>
#include <atomic>
#include <cctype>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <ctime>
#include <fstream>
#include <iostream>
#include <iterator>
#include <map>
#include <mutex>
#include <random>
#include <sstream>
#include <vector>

#include <sys/stat.h>
#include <unistd.h>

#include "ot/AutoLock.h"
#include "ot/RefPtr.h"
#include "ot/io/FileIO.h"
#include "ot/io/FileNotFoundException.h"
#include "ot/io/IOException.h"
#include "ot/io/ReadFailure.h"

namespace {

// The last mouse position, handed over by the event loop; read by any thread.
std::atomic<int> mouseX{0};
// Stored separately from mouseX, so a reader may pair a new x with an old y. That does no harm
// where the two are only summed into a random number.
std::atomic<int> mouseY{0};

// The same limit as wsprintfA: 1024 characters with the NUL.
const size_t maxFormatted = 1023;
const size_t maxExceptionText = 254;

// A peer proves which copy it is by this id, so it comes from the system's
// entropy source rather than from the unseeded rand(). Never -1 (none) nor 0
// (not sent by an older peer).
LONG drawInstanceId()
{
    std::random_device entropy;
    // Starting at -1 makes the loop draw at least once, and it draws again while the result is one
    // of the two reserved values.
    LONG id = -1;
    while (id == -1 || id == 0)
        id = static_cast<LONG>(static_cast<uint32_t>(entropy()));
    return id;
}

// Drawn once during static initialization and constant until the process ends, so a restarted copy
// draws a new id.
const LONG instanceId = drawInstanceId();
// Changed only in getUniqueId, under the lock of uniqueCounterSync.
unsigned int uniqueCounter = static_cast<unsigned int>(std::rand());

ot::RefPtr<utils::UniqueCounterSync>& uniqueCounterSync()
{
    // Built on first use, so the lock also exists for a caller that runs during the static
    // initialization of another file.
    static ot::RefPtr<utils::UniqueCounterSync> sync(new utils::UniqueCounterSync());
    return sync;
}

// Appends one conversion, rendered by the C library with a length modifier
// that matches the value handed to it.
// A width or precision given as "*", taken from the arguments.
struct Star {
    // False when the format holds digits or nothing at this place; value is then ignored.
    bool used;
    int value;
};

// spec holds the percent sign, flags, width and precision, but no length modifier and no
// conversion letter; each case adds those to suit the type it really passes. The kind of the
// argument decides how it is read, so a mismatch between format and argument never makes the C
// library read a wrong type.
void appendConversion(String& out, const String& spec, char conv, const utils::FormatArg* arg, Star width,
                      Star precision)
{
    using utils::FormatArg;
    // snprintf cuts at 1099 characters. Since formatArgs keeps at most 1023, that cut never shows
    // in the result.
    char buf[1100];
    // A case that leaves without rendering then appends nothing.
    buf[0] = '\0';
    auto render = [&](const String& cspec, auto value) {
#pragma GCC diagnostic push
#pragma GCC diagnostic ignored "-Wformat-nonliteral"
        // Star values must come before the value itself, width first, because printf reads its
        // arguments in that order.
        if (width.used && precision.used)
            std::snprintf(buf, sizeof(buf), cspec.c_str(), width.value, precision.value, value);
        else if (width.used)
            std::snprintf(buf, sizeof(buf), cspec.c_str(), width.value, value);
        else if (precision.used)
            std::snprintf(buf, sizeof(buf), cspec.c_str(), precision.value, value);
        else
            std::snprintf(buf, sizeof(buf), cspec.c_str(), value);
#pragma GCC diagnostic pop
    };
    const FormatArg none;
    // With too few arguments the conversion works on a default FormatArg, so the cases below need
    // no null check.
    if (!arg)
        arg = &none;

    switch (conv) {
    case 'd':
    case 'i': {
        long long v = 0;
        if (arg->kind == FormatArg::SIGNED)
            v = arg->i;
        else if (arg->kind == FormatArg::UNSIGNED) {
            // Read back as the signed type of the same width, as printf would.
            if (arg->size == 1)
                v = static_cast<signed char>(arg->u);
            else if (arg->size == 2)
                v = static_cast<int16_t>(arg->u);
            else if (arg->size == 4)
                v = static_cast<int32_t>(arg->u);
            else
                v = static_cast<long long>(arg->u);
        } else if (arg->kind == FormatArg::DOUBLE)
            v = static_cast<long long>(arg->d);
        else if (arg->kind == FormatArg::TEXT) {
            // Text given to a number conversion is printed as text instead of its address. A
            // precision then limits its length: "%.2d" with "abc" gives "ab".
            render(spec + "s", arg->s ? arg->s : "(null)");
            break;
        } else if (arg->kind == FormatArg::NONE)
            break;
        // v is a long long whatever the width of the argument was, so the modifier is fixed here.
        render(spec + "lld", v);
        break;
    }
    case 'u':
    case 'x':
    case 'X':
    case 'o': {
        unsigned long long v = 0;
        if (arg->kind == FormatArg::UNSIGNED)
            v = arg->u;
        else if (arg->kind == FormatArg::SIGNED) {
            // Widening a negative value sets all the upper bits; the mask cuts it back to its own
            // width. A 4-byte -1 prints as ffffffff under "%x", not as 16 digits. Eight bytes need
            // no mask, and a shift by 64 would be undefined.
            v = static_cast<unsigned long long>(arg->i);
            if (arg->size < 8)
                v &= (1ull << (8 * arg->size)) - 1;
        } else if (arg->kind == FormatArg::DOUBLE)
            v = static_cast<unsigned long long>(static_cast<long long>(arg->d));
        else if (arg->kind == FormatArg::POINTER)
            v = reinterpret_cast<uintptr_t>(arg->p);
        else
            break;
        render(spec + "ll" + conv, v);
        break;
    }
    case 'c': {
        int c = 0;
        if (arg->kind == FormatArg::SIGNED)
            c = static_cast<unsigned char>(arg->i);
        else if (arg->kind == FormatArg::UNSIGNED)
            c = static_cast<unsigned char>(arg->u);
        else if (arg->kind == FormatArg::TEXT && arg->s)
            c = static_cast<unsigned char>(arg->s[0]);
        else
            break;
        // A NUL would end buf early, so the whole conversion is dropped, padding included.
        if (c == 0)
            break;
        render(spec + "c", c);
        break;
    }
    case 's': {
        // Numbers are accepted here and turned into decimal text first; the temporary string lives
        // until render has filled buf. A pointer of unknown type is never read, only reported as
        // set or null.
        if (arg->kind == FormatArg::TEXT)
            render(spec + "s", arg->s ? arg->s : "(null)");
        else if (arg->kind == FormatArg::SIGNED)
            render(spec + "s", std::to_string(arg->i).c_str());
        else if (arg->kind == FormatArg::UNSIGNED)
            render(spec + "s", std::to_string(arg->u).c_str());
        else if (arg->kind == FormatArg::DOUBLE)
            render(spec + "s", std::to_string(arg->d).c_str());
        else if (arg->kind == FormatArg::POINTER)
            render(spec + "s", arg->p ? "(pointer)" : "(null)");
        break;
    }
    case 'f':
    case 'F':
    case 'e':
    case 'E':
    case 'g':
    case 'G':
    case 'a':
    case 'A': {
        // Integers are converted to double, because printf would otherwise look for the value in
        // the wrong place.
        double v = 0.0;
        if (arg->kind == FormatArg::DOUBLE)
            v = arg->d;
        else if (arg->kind == FormatArg::SIGNED)
            v = static_cast<double>(arg->i);
        else if (arg->kind == FormatArg::UNSIGNED)
            v = static_cast<double>(arg->u);
        else
            break;
        render(spec + conv, v);
        break;
    }
    case 'p': {
        if (arg->kind == FormatArg::NONE)
            break;
        // An argument of another kind, text included, is printed as a null pointer.
        const void* v = arg->kind == FormatArg::POINTER ? arg->p : nullptr;
        render(spec + "p", v);
        break;
    }
    default: break;
    }
    out += buf;
}

// Reads the digits at p and leaves p on the first character after them. Without digits the result
// is 0, so "%.f" means "%.0f", as in C.
int readNumber(const char*& p)
{
    long value = 0;
    while (std::isdigit(static_cast<unsigned char>(*p))) {
        // Limiting after each digit keeps long digit strings from overflowing: 99999 goes 9, 99,
        // 999, 1024, 1024.
        value = std::min<long>(value * 10 + (*p - '0'), 1024);
        ++p;
    }
    return static_cast<int>(value);
}

} // namespace

namespace utils {

CException::CException() : type("Unknown"), method("Unknown"), reason("Unknown") {}

CException::CException(const String& sReason) : type("Unknown"), method("Unknown"), reason(sReason) {}

CException::CException(const String& sType, const String& sMethod, const String& sReason)
    : type(sType), method(sMethod), reason(sReason)
{}

CException::~CException() = default;

String CException::toString() const
{
    String text = format("CException type: %s, method: %s, reason: %s ", type, method, reason);
    // Longer texts lose their end, which is the reason, since type and method come first.
    if (text.size() > maxExceptionText)
        text.resize(maxExceptionText);
    return text;
}

void CException::log() const
{
    // Looked up on the first call only; that call also sets up logging if nothing has done so yet.
    // The text is logged at debug level, so the console set-ups, at INFO or ERROR, do not show it.
    static log4cpp::Category& logger = getCategory("CException");
    logger.debug(toString());
}

CFileNotFoundException::CFileNotFoundException(const String& sMethod, const String& sReason)
{
    setType("FILE-NOT-FOUND EXCEPTION");
    setMethod(sMethod);
    setReason(sReason);
}

CFmodException::CFmodException(const String& sMethod, const String& sReason)
{
    setType("FMOD EXCEPTION");
    setMethod(sMethod);
    setReason(sReason);
}

CSdlException::CSdlException(const String& sMethod, const String& sReason)
{
    setType("SDL EXCEPTION");
    setMethod(sMethod);
    setReason(sReason);
}

// Copies literal text and hands each conversion to appendConversion with the next argument. A null
// format gives an empty string, surplus arguments are ignored, and the result has at most
// maxFormatted characters.
String formatArgs(const char* fmt, const FormatArg* args, size_t count)
{
    String out;
    if (!fmt)
        return out;
    size_t next = 0;
    // Null once the arguments are used up; a star takes its argument before the value does.
    auto take = [&]() -> const FormatArg* { return next < count ? &args[next++] : nullptr; };
    auto takeInt = [&]() -> int {
        const FormatArg* a = take();
        if (!a)
            return 0;
        long long v = a->kind == FormatArg::SIGNED     ? a->i
                      : a->kind == FormatArg::UNSIGNED ? static_cast<long long>(a->u)
                                                       : 0;
        // The same upper limit as readNumber. Negative values stay, as printf reads a negative
        // width as left-justified and a negative precision as none given.
        return static_cast<int>(std::max(-1024LL, std::min(1024LL, v)));
    };

    for (const char* p = fmt; *p && out.size() < maxFormatted;) {
        if (*p != '%') {
            // Takes the whole run up to the next percent sign, or to the end of the format, in one
            // step.
            const char* end = std::strchr(p, '%');
            size_t n = end ? static_cast<size_t>(end - p) : std::strlen(p);
            out.append(p, n);
            p += n;
            continue;
        }
        // Remembers the percent sign, so that a conversion that cannot be rendered can be copied
        // as written.
        const char* start = p++;
        if (*p == '%') {
            out += '%';
            ++p;
            continue;
        }
        String spec = "%";
        while (*p && std::strchr("-+ #0", *p))
            spec += *p++;
        Star width{false, 0}, precision{false, 0};
        if (*p == '*') {
            width = Star{true, takeInt()};
            spec += '*';
            ++p;
        } else if (std::isdigit(static_cast<unsigned char>(*p))) {
            // Writes the limited number back, not the original digits: "%5000d" becomes "%1024d".
            spec += std::to_string(readNumber(p));
        }
        if (*p == '.') {
            ++p;
            if (*p == '*') {
                precision = Star{true, takeInt()};
                spec += ".*";
                ++p;
            } else {
                spec += "." + std::to_string(readNumber(p));
            }
        }
        // Length modifiers carry no meaning here: the argument knows its type.
        if (p[0] == 'I' && p[1] == '6' && p[2] == '4')
            p += 3;
        // strchr also finds the terminating NUL, so *p is tested first; otherwise the loop would
        // run past the end of the format.
        while (*p && std::strchr("hlLqjzt", *p))
            ++p;
        const char conv = *p;
        if (!conv) {
            // The format ends inside a conversion, as in "100%"; the unfinished part is kept as
            // text.
            out.append(start);
            break;
        }
        ++p;
        // An unknown letter is copied with its percent sign and takes no argument, so the
        // following conversions still get theirs.
        if (!std::strchr("diuxXocsfFeEgGaAp", conv)) {
            out.append(start, static_cast<size_t>(p - start));
            continue;
        }
        appendConversion(out, spec, conv, take(), width, precision);
    }
    // The loop tests the length only between pieces, so the last piece can go over the limit.
    if (out.size() > maxFormatted)
        out.resize(maxFormatted);
    return out;
}

} // namespace utils

namespace {

// Accepts decimal digits with an optional leading minus; a plus sign, blanks inside or a lone
// minus are refused. Both limits are included.
bool numberIn(const String& text, long long min, long long max)
{
    // Twelve characters always fit a long long, so stoll below cannot throw for its range.
    if (text.empty() || text.size() > 12)
        return false;
    size_t i = text[0] == '-' ? 1 : 0;
    if (i == text.size())
        return false;
    for (size_t k = i; k < text.size(); ++k)
        if (!std::isdigit(static_cast<unsigned char>(text[k])))
            return false;
    long long value = std::stoll(text);
    return value >= min && value <= max;
}

String trimmed(const String& text)
{
    const char* blanks = " \t\r\n";
    size_t first = text.find_first_not_of(blanks);
    if (first == String::npos)
        return String();
    // Once a first non-blank is found, a last one exists too. For "  a b " first is 2 and the last
    // is 4, which gives 3 characters, "a b".
    return text.substr(first, text.find_last_not_of(blanks) - first + 1);
}

// The file appender's file must be one the program can write: its directory
// exists and is writable, and the file, when there, is a regular file.
String checkLogFile(const String& key, const String& fileName)
{
    // An empty result means the file can be used; otherwise the result says why not.
    if (fileName.empty())
        return key + " is empty";
    // The checks below look at the name as written, so they could not tell where a name with a
    // variable leads.
    if (fileName.find("${") != String::npos)
        return key + "=" + fileName + " names a variable";
    const size_t slash = fileName.find_last_of('/');
    // "app.log" gives ".", "/app.log" gives "/" and "logs/app.log" gives "logs".
    const String directory = slash == String::npos ? "." : slash == 0 ? "/" : fileName.substr(0, slash);
    struct stat st;
    if (stat(directory.c_str(), &st) != 0 || !S_ISDIR(st.st_mode))
        return "the directory " + directory + " of " + key + "=" + fileName + " does not exist";
    if (access(directory.c_str(), W_OK) != 0)
        return "the directory " + directory + " of " + key + "=" + fileName + " is not writable";
    // A failing stat is accepted, because the log file need not exist yet.
    if (stat(fileName.c_str(), &st) == 0 && !S_ISREG(st.st_mode))
        return key + "=" + fileName + " is no regular file";
    return String();
}

} // namespace

// Returns an empty string when nothing speaks against the file, else the first failure found,
// going through the appenders in the order of their names.
String checkLogSettings(const String& sFileName)
{
    // Read as the program reads its files: without blocking, regular files only.
    String bytes;
    try {
        bytes = ot::io::readFile(sFileName);
    } catch (const ot::io::FileNotFoundException&) {
        // A missing file is no failure here. initLogging then goes on to configure, which throws
        // ConfigureFailure for it, and that leads to the console.
        return String();
    } catch (const ot::io::IOException& e) {
        return sFileName + " cannot be read (" + ot::io::causeOf(e.getDescription(), sFileName) + ")";
    }
    std::istringstream in(bytes);
    // Read as log4cpp reads it: "#" starts a comment anywhere on a line.
    std::map<String, String> values;
    String line;
    while (std::getline(in, line)) {
        const size_t hash = line.find('#');
        if (hash != String::npos)
            line.erase(hash);
        // The first "=" separates, so a value may contain more of them. Lines without one are
        // skipped.
        const size_t eq = line.find('=');
        if (eq == String::npos)
            continue;
        const String key = trimmed(line.substr(0, eq));
        // Of a repeated key the last value counts.
        if (!key.empty())
            values[key] = trimmed(line.substr(eq + 1));
    }
    // The name of a setting below its appender, and the range allowed for it, both ends included.
    struct Number {
        const char* name;
        long long min, max;
    };
    // Each appender log4cpp builds from the file, with its numbers' ranges; a
    // count outside them can make every roll-over run for hours.
    const Number rollingNumbers[] = {
        {"maxFileSize", 1024, 2147483647LL}, {"maxBackupIndex", 0, 1000}, {"mode", 0, 4095}};
    const Number dailyNumbers[] = {{"maxDaysKeep", 0, 36500}, {"mode", 0, 4095}};
    const Number fileNumbers[] = {{"mode", 0, 4095}};
    const String prefix = "log4cpp.appender.";
    for (const auto& entry : values) {
        // Keeps only the keys that declare an appender: "log4cpp.appender.A" passes, while
        // "log4cpp.appender.A.fileName" has a further dot and is looked up from its appender
        // below.
        if (entry.first.compare(0, prefix.size(), prefix) != 0 || entry.first.find('.', prefix.size()) != String::npos)
            continue;
        const String& type = entry.second;
        const String& appender = entry.first;
        // Both stay null for appenders without numbers, and the loop over them then does nothing.
        const Number* first = nullptr;
        const Number* last = nullptr;
        bool file = true;
        if (type == "RollingFileAppender") {
            first = std::begin(rollingNumbers);
            last = std::end(rollingNumbers);
        } else if (type == "DailyRollingFileAppender") {
            first = std::begin(dailyNumbers);
            last = std::end(dailyNumbers);
        } else if (type == "FileAppender") {
            first = std::begin(fileNumbers);
            last = std::end(fileNumbers);
        } else if (type == "ConsoleAppender" || type == "SyslogAppender") {
            file = false;
        } else {
            // Also reached for an empty type, which refuses the whole file.
            return appender + "=" + type + " is no appender the program uses";
        }
        // A number that is not given is accepted; only one that is present must lie in its range.
        for (const Number* number = first; number != last; ++number) {
            auto it = values.find(appender + "." + number->name);
            if (it != values.end() && !numberIn(it->second, number->min, number->max))
                return format("%s=%s is not a number from %lld to %lld", it->first.c_str(), it->second.c_str(),
                              number->min, number->max);
        }
        auto append = values.find(appender + ".append");
        if (append != values.end() && append->second != "true" && append->second != "false")
            return append->first + "=" + append->second + " is neither true nor false";
        if (file) {
            auto name = values.find(appender + ".fileName");
            if (name == values.end())
                return appender + ".fileName is missing";
            String failure = checkLogFile(name->first, name->second);
            if (!failure.empty())
                return failure;
        }
    }
    return String();
}

namespace {
// Shared by both set-ups, so whichever runs first is the only one.
std::once_flag loggingOnce;
// Why the set-up file was not used; written once, inside loggingOnce, which
// categories of other files may reach before this file's statics are built.
String& loggingFailure()
{
    static String text;
    return text;
}

// Makes the console the only appender of the root category and returns the root, so the caller can
// log to it at once.
log4cpp::Category& logToConsole(log4cpp::Priority::Value priority)
{
    log4cpp::Category& root = log4cpp::Category::getRoot();
    // A configure that failed halfway may have left appenders behind.
    root.removeAllAppenders();
    log4cpp::OstreamAppender* console = new log4cpp::OstreamAppender("console", &std::cerr);
    log4cpp::PatternLayout* layout = new log4cpp::PatternLayout();
    layout->setConversionPattern("%d{%H:%M:%S,%l} %-5p %c: %m%n");
    // The appender takes over the layout, and the root category takes over the appender, so
    // neither is deleted here.
    console->setLayout(layout);
    root.addAppender(console);
    root.setPriority(priority);
    return root;
}
} // namespace

void initToolLogging()
{
    // Has an effect only before the first initLogging or getCategory. Once it has run,
    // log.properties is never read and getLoggingFailure stays empty.
    std::call_once(loggingOnce, [] { logToConsole(log4cpp::Priority::ERROR); });
}

void initLogging()
{
    // Code run inside must not call getCategory, which would enter the same once flag again while
    // it is still held. Each failure is caught, since an exception leaving the function would let
    // the next caller run the set-up again.
    std::call_once(loggingOnce, [] {
        String failure;
        try {
            failure = checkLogSettings("log.properties");
            if (failure.empty()) {
                // The name is relative, so the file is taken from the working directory of the
                // process.
                log4cpp::PropertyConfigurator::configure("log.properties");
                return;
            }
        } catch (const log4cpp::ConfigureFailure& e) {
            failure = e.what();
        } catch (const std::exception& e) {
            failure = e.what();
        } catch (...) {
            failure = "unknown failure";
        }
        // Written before call_once returns, so a thread that passes the flag later sees the
        // complete text.
        loggingFailure() = failure;
        logToConsole(log4cpp::Priority::INFO)
            .error(format("Error in initLogging(), log.properties could not be used (%s), logging to the console",
                          failure));
    });
}

String getLoggingFailure()
{
    // Makes sure the set-up has run before its outcome is read; empty means no failure was
    // recorded.
    initLogging();
    return loggingFailure();
}

log4cpp::Category& getCategory(const String& sName)
{
    // Every lookup goes through here, so a category cannot be used before an appender has been
    // chosen.
    initLogging();
    if (sName == ROOT_LOGGER_ID)
        return log4cpp::Category::getRoot();
    return log4cpp::Category::getInstance(sName);
}

LONG getInstanceId() { return instanceId; }

void setMousePosition(int x, int y)
{
    mouseX = x;
    mouseY = y;
}

int getRandomNumber()
{
    ot::AutoLock lock(uniqueCounterSync());
    // Added as unsigned numbers, where overflow wraps instead of being undefined. The result can
    // therefore be negative.
    uint32_t sum = static_cast<uint32_t>(std::rand()) + static_cast<uint32_t>(mouseX.load()) +
                   static_cast<uint32_t>(mouseY.load()) + timeGetTime();
    return static_cast<int>(sum);
}

String getUniqueId()
{
    // getRandomNumber takes the same lock again on this thread, so it has to be one that its
    // holder can enter twice.
    ot::AutoLock lock(uniqueCounterSync());
    // The counter alone keeps the ids of one process apart until it wraps after 2^32 calls; the
    // random part helps to tell processes apart. Both print as signed, for example "42_-17".
    const int counter = static_cast<int>(uniqueCounter++);
    const int random = getRandomNumber();
    return format("%d_%d", counter, random);
}

// a is included and b is not; an empty or reversed range gives a.
int getRandomInt(int a, int b)
{
    if (b <= a)
        return a;
    // The difference can exceed an int: from -2000000000 to 2000000000 it is 4000000000.
    const long long range = static_cast<long long>(b) - a;
    return static_cast<int>(a + std::rand() % range);
}

// Both ends can occur: rand() at 0 gives a, at RAND_MAX it gives b, apart from rounding.
double getRandomDouble(double a, double b) { return std::rand() * (b - a) / RAND_MAX + a; }

// Mixes in the bytes of the text, then those of the number, with 32-bit wrap-around, so equal
// input gives equal results on each run and machine.
LONG hashString(const String& sText, long lValue)
{
    uint32_t h = 2166136261u;
    auto mix = [&h](unsigned char byte) {
        h ^= byte;
        h *= 16777619u;
    };
    for (unsigned char c : sText)
        mix(c);
    // Only the low 32 bits count, as long is wider on some platforms. They are mixed lowest byte
    // first by shifting, independent of the byte order in memory.
    const uint32_t v = static_cast<uint32_t>(lValue);
    for (int shift = 0; shift < 32; shift += 8)
        mix(static_cast<unsigned char>(v >> shift));
    return static_cast<LONG>(h);
}

String intToString(int dValue) { return std::to_string(dValue); }

String longToString(long lValue) { return std::to_string(lValue); }

String longToChars(long lValue) { return std::to_string(lValue); }

String doubleToString(double value)
{
    // The largest double needs 309 digits, a sign, the point and six decimals, 317 characters in
    // all, so nothing is cut.
    char buf[512];
    std::snprintf(buf, sizeof(buf), "%f", value);
    return buf;
}

// The caller owns the copy and frees it with delete[]. The result and *out are the same block, to
// be freed once; out may be null.
char* toCharArray(const String& sText, char** out)
{
    char* copy = new char[sText.size() + 1];
    std::memcpy(copy, sText.c_str(), sText.size() + 1);
    if (out)
        *out = copy;
    return copy;
}

bool stringToBool(const String& sText)
{
    String upper = sText;
    for (char& c : upper)
        c = static_cast<char>(std::toupper(static_cast<unsigned char>(c)));
    // Only "on" and "y" count, in upper or lower case; "yes", "true" and "1" give false.
    return upper == "ON" || upper == "Y";
}

String formatDuration(unsigned long ms)
{
    // Rounds to the nearest hundredth before splitting, so the carry reaches all fields: 59996 ms
    // becomes 60001 and prints as 00:01:00,00. Cutting the last digit later would show
    // 00:00:59,99.
    unsigned long t = ms + 5;
    const unsigned long hours = t / 3600000;
    t %= 3600000;
    const unsigned long minutes = t / 60000;
    t %= 60000;
    const unsigned long seconds = t / 1000;
    t %= 1000;
    const unsigned long hundredths = t / 10;
    // Pads to two digits but never cuts, so 100 hours print as "100".
    auto twoDigits = [](unsigned long v) { return v < 10 ? "0" + std::to_string(v) : std::to_string(v); };
    return format("%s:%s:%s,%s", twoDigits(hours), twoDigits(minutes), twoDigits(seconds), twoDigits(hundredths));
}

char getOpponentSquare(char cSquare)
{
    if (cSquare == 'X')
        return 'O';
    if (cSquare == 'O')
        return 'X';
    // Anything but a capital X or O, such as an empty square, comes back unchanged.
    return cSquare;
}

void debugTraceText(const String& sText)
{
    char stamp[64];
    std::time_t now = std::time(nullptr);
    std::tm local;
    // Fills a local tm, so threads tracing at the same time do not share the static buffer of
    // localtime.
    localtime_r(&now, &local);
    std::strftime(stamp, sizeof(stamp), "%Y-%m-%d %H:%M:%S", &local);
    // Goes to standard error directly, past log4cpp, so it works without any logging set-up and
    // ignores its priorities.
    OutputDebugStringA(format("VORLANE [%s], %s\n", stamp, sText).c_str());
}
