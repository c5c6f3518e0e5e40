#pragma once

// What every file of the program needs first: the exception family, named log
// categories, printf-style formatting, ids and random numbers, a few
// conversions and the clock text of a duration.

#include <cstddef>
#include <cstdint>
#include <string>
#include <type_traits>

#include "ot/RefPtr.h"
#include "ot/SynchronizedObject.h"
#include "win32/win32.h"

namespace log4cpp {
class Category;
}

typedef std::string String;

// The name that getCategory answers with the root category.
#define ROOT_LOGGER_ID "utils_cutils_root_logger_id"

namespace utils {

// The program's exception: a type, the method it was thrown in and a reason,
// each "Unknown" when not given. Thrown by value, caught by reference.
class CException {
public:
    CException();
    explicit CException(const String& sReason);
    CException(const String& sType, const String& sMethod, const String& sReason);
    CException(const CException& other) = default;
    CException& operator=(const CException& other) = default;
    virtual ~CException();

    // "CException type: %s, method: %s, reason: %s " (at most 254 characters).
    virtual String toString() const;
    // toString() at debug level on the category "CException".
    void log() const;

    void setType(const String& sType) { type = sType; }
    void setMethod(const String& sMethod) { method = sMethod; }
    void setReason(const String& sReason) { reason = sReason; }
    String getType() const { return type; }
    String getMethod() const { return method; }
    String getReason() const { return reason; }

private:
    String type;
    String method;
    String reason;
};

class CFileNotFoundException : public CException {
public:
    CFileNotFoundException(const String& sMethod, const String& sReason);
};

class CFmodException : public CException {
public:
    CFmodException(const String& sMethod, const String& sReason);
};

class CSdlException : public CException {
public:
    CSdlException(const String& sMethod, const String& sReason);
};

// The lock of getRandomNumber and getUniqueId.
class UniqueCounterSync : public ot::SynchronizedObject {};

// One argument of format, remembered with its type so that every conversion
// reads the value the caller really passed ("%ld" of a 32-bit LONG, "%s" of a
// String, a missing argument prints nothing).
class FormatArg {
public:
    enum Kind { NONE, SIGNED, UNSIGNED, DOUBLE, TEXT, POINTER };

    FormatArg() = default;
    template <class T>
    FormatArg(const T& value)
    {
        typedef typename std::decay<T>::type D;
        if constexpr (std::is_same<D, bool>::value) {
            kind = SIGNED;
            i = value ? 1 : 0;
            size = sizeof(int);
        } else if constexpr (std::is_enum<D>::value) {
            kind = SIGNED;
            i = static_cast<long long>(value);
            size = sizeof(D);
        } else if constexpr (std::is_integral<D>::value && std::is_signed<D>::value) {
            kind = SIGNED;
            i = static_cast<long long>(value);
            size = sizeof(D);
        } else if constexpr (std::is_integral<D>::value) {
            kind = UNSIGNED;
            u = static_cast<unsigned long long>(value);
            size = sizeof(D);
        } else if constexpr (std::is_floating_point<D>::value) {
            kind = DOUBLE;
            d = static_cast<double>(value);
        } else if constexpr (std::is_same<D, char*>::value || std::is_same<D, const char*>::value) {
            kind = TEXT;
            s = value;
        } else if constexpr (std::is_same<D, std::string>::value) {
            kind = TEXT;
            s = value.c_str();
        } else if constexpr (std::is_same<D, std::nullptr_t>::value) {
            kind = POINTER;
        } else if constexpr (std::is_pointer<D>::value) {
            kind = POINTER;
            p = static_cast<const void*>(value);
        } else {
            static_assert(std::is_pointer<D>::value, "format takes numbers, texts and pointers");
        }
    }

    Kind kind = NONE;
    int size = 0;
    long long i = 0;
    unsigned long long u = 0;
    double d = 0.0;
    const char* s = nullptr;
    const void* p = nullptr;
};

String formatArgs(const char* fmt, const FormatArg* args, size_t count);

} // namespace utils

// printf-style formatting (%c, %d, %i, %u, %x, %X, %o, %s, %f, %e, %g, %p with
// flags, width and precision; length modifiers are accepted and ignored, the
// argument's own type decides). The result holds at most 1023 characters.
template <class... Args>
String format(const char* fmt, const Args&... args)
{
    const utils::FormatArg list[] = {utils::FormatArg(args)..., utils::FormatArg()};
    return utils::formatArgs(fmt, list, sizeof...(Args));
}
template <class... Args>
String format(const String& fmt, const Args&... args)
{
    return format(fmt.c_str(), args...);
}

// The log category of a name (the root category for ROOT_LOGGER_ID). The
// first call configures logging from "log.properties"; when that file is
// missing or broken, logging goes to the console and says so once.
log4cpp::Category& getCategory(const String& sName);
void initLogging();
// Errors on standard error, no set-up file read: for the command-line tools,
// which call it before any category is fetched (tools/logging).
void initToolLogging();
// Why logging went to the console instead of what "log.properties" says, ""
// when it did not (initLogging's failure).
String getLoggingFailure();
// What makes the logging set-up file unusable, "" when it is fine or missing:
// a file that cannot be read (and why), an appender the program does not use,
// a size, count or mode out of range, a file appender without a writable
// directory. Checked before the file is handed to log4cpp.
String checkLogSettings(const String& sFileName);

// The id of this running copy of the program, drawn once at start.
LONG getInstanceId();
// The shell hands over the last mouse position here; getRandomNumber mixes it in.
void setMousePosition(int x, int y);
// rand() plus the last mouse position plus the clock.
int getRandomNumber();
// "<counter>_<random number>".
String getUniqueId();
// a + rand() % (b - a): a value from a to b - 1 (a when b <= a).
int getRandomInt(int a, int b);
// rand() * (b - a) / RAND_MAX + a: a value from a to b.
double getRandomDouble(double a, double b);
// The 32-bit integrity value of a stored rating (FNV-1a over the text and the
// value's four bytes).
LONG hashString(const String& sText, long lValue);

String intToString(int dValue);
String longToString(long lValue);
String longToChars(long lValue);
String doubleToString(double value);
// A new[] copy of the text with its NUL, also stored in *out; the caller
// deletes it with delete[].
char* toCharArray(const String& sText, char** out);
// True for "ON" and "Y" in any case.
bool stringToBool(const String& sText);
// Milliseconds as hours:minutes:seconds,hundredths, rounded to the nearest
// hundredth, e.g. 01:02:03,45.
String formatDuration(unsigned long ms);
// 'X' for 'O', 'O' for 'X', any other character unchanged.
char getOpponentSquare(char cSquare);

void debugTraceText(const String& sText);
template <class... Args>
void debugTrace(const char* fmt, const Args&... args)
{
    debugTraceText(format(fmt, args...));
}
