/*
 * Provides a small set of Windows calls on top of POSIX: the millisecond clock, sleeping,
 * formatted output, library loading and opening a target with the desktop. The clock is either a
 * fixed fake value or the monotonic clock plus an offset, both held in atomics that the win32
 * functions set. The loader calls leave their error text in a variable of the calling thread, to
 * be fetched afterwards on that same thread. Opening a target starts a separate program and hands
 * its process to a detached thread that reaps it.
 */
#include "win32/win32.h"

#include <dlfcn.h>
#include <spawn.h>
#include <sys/wait.h>
#include <time.h>
#include <unistd.h>

#include <algorithm>
#include <atomic>
#include <cctype>
#include <cerrno>
#include <chrono>
#include <cstdio>
#include <cstring>
#include <mutex>
#include <thread>

extern char** environ;

namespace {

std::atomic<bool> fakeTimeOn{false};
std::atomic<DWORD> fakeTimeValue{0};
std::atomic<DWORD> timeOffset{0};

// One per thread, so a failed load elsewhere cannot overwrite the text before its own caller reads
// it.
thread_local std::string lastLoadError;

std::mutex openerMutex;
std::string openerProgram = "xdg-open";

DWORD realMilliseconds()
{
    struct timespec ts;
    clock_gettime(CLOCK_MONOTONIC, &ts);
    // Computed in 64 bits and then cut to the width of DWORD, so the count can wrap; compare
    // differences, not absolute values.
    uint64_t ms = static_cast<uint64_t>(ts.tv_sec) * 1000u + static_cast<uint64_t>(ts.tv_nsec) / 1000000u;
    return static_cast<DWORD>(ms);
}

// Rewrites a format of the Windows conventions into one for the C library:
// "l" and "h" are dropped from integer conversions ("l" is 32 bits there, and
// every value travels as an int anyway) and "I64" becomes "ll".
std::string toCFormat(const char* fmt)
{
    std::string out;
    out.reserve(std::strlen(fmt) + 8);
    // Only the part between '%' and the conversion letter is rewritten. The letter itself is
    // copied as plain text on the next pass.
    for (const char* p = fmt; *p;) {
        if (*p != '%') {
            out += *p++;
            continue;
        }
        out += *p++;
        if (*p == '%') {
            out += *p++;
            continue;
        }
        // strchr also finds the terminating NUL, so *p has to be tested first or the loop would
        // run past the end.
        while (*p && std::strchr("-+ #0", *p))
            out += *p++;
        while (*p && (std::isdigit(static_cast<unsigned char>(*p)) || *p == '*'))
            out += *p++;
        if (*p == '.') {
            out += *p++;
            while (*p && (std::isdigit(static_cast<unsigned char>(*p)) || *p == '*'))
                out += *p++;
        }
        // "%I64d" becomes "%lld", which takes a 64-bit argument.
        if (p[0] == 'I' && p[1] == '6' && p[2] == '4') {
            out += "ll";
            p += 3;
        } else if (p[0] == 'l' && p[1] == 'l') {
            out += "ll";
            p += 2;
        } else if (*p == 'l') {
            // "%08lX" becomes "%08X", while in "%lf" the "l" stays.
            const char conv = p[1];
            if (conv == 'c' || conv == 's')
                ++p; // wide forms are not supported: treat as narrow
            else if (conv && std::strchr("diouxX", conv))
                ++p;
            else
                out += *p++;
        }
    }
    return out;
}

} // namespace

DWORD timeGetTime()
{
    // A fake time is returned as it stands, without the offset.
    if (fakeTimeOn.load(std::memory_order_acquire))
        return fakeTimeValue.load(std::memory_order_acquire);
    // Unsigned addition wraps, so an offset of DWORD(-1000) sets the clock back by one second.
    return realMilliseconds() + timeOffset.load(std::memory_order_relaxed);
}

// Waits in real time even while a fake time is set.
void Sleep(DWORD dwMilliseconds) { std::this_thread::sleep_for(std::chrono::milliseconds(dwMilliseconds)); }

int wvsprintfA(LPSTR lpOutput, LPCSTR lpFormat, va_list arglist)
{
    if (!lpOutput)
        return 0;
    if (!lpFormat) {
        lpOutput[0] = '\0';
        return 0;
    }
    const std::string cfmt = toCFormat(lpFormat);
    // The size is assumed, not passed in: lpOutput must have room for 1024 bytes, and longer
    // output is cut.
    const int size = 1024;
#pragma GCC diagnostic push
#pragma GCC diagnostic ignored "-Wformat-nonliteral"
    int n = std::vsnprintf(lpOutput, size, cfmt.c_str(), arglist);
#pragma GCC diagnostic pop
    if (n < 0) {
        lpOutput[0] = '\0';
        return 0;
    }
    // vsnprintf returns the length the full text would have had; for 2000 characters the caller
    // gets 1023, the number stored.
    return std::min(n, size - 1);
}

int wsprintfA(LPSTR lpOutput, LPCSTR lpFormat, ...)
{
    va_list args;
    va_start(args, lpFormat);
    int n = wvsprintfA(lpOutput, lpFormat, args);
    va_end(args);
    return n;
}

void OutputDebugStringA(LPCSTR lpOutputString)
{
    if (lpOutputString)
        std::fputs(lpOutputString, stderr);
}

BOOL GetComputerNameA(LPSTR lpBuffer, DWORD* lpnSize)
{
    if (!lpnSize)
        return FALSE;
    const std::string name = win32::getComputerName();
    // The size counts the NUL when the buffer is too small but not on success: for "HOST" it is 5
    // in the first case and 4 in the second.
    if (!lpBuffer || *lpnSize < name.size() + 1) {
        *lpnSize = static_cast<DWORD>(name.size() + 1);
        return FALSE;
    }
    std::memcpy(lpBuffer, name.c_str(), name.size() + 1);
    *lpnSize = static_cast<DWORD>(name.size());
    return TRUE;
}

HMODULE LoadLibraryA(LPCSTR lpLibFileName)
{
    // Cleared on entry, so after a success the error text is empty.
    lastLoadError.clear();
    if (!lpLibFileName || !*lpLibFileName) {
        lastLoadError = "empty library name";
        return nullptr;
    }
    // RTLD_NOW makes unresolved functions fail here rather than at their first call, and
    // RTLD_LOCAL keeps the library's symbols from serving others.
    void* handle = dlopen(lpLibFileName, RTLD_NOW | RTLD_LOCAL);
    if (!handle) {
        const char* err = dlerror();
        lastLoadError = err ? err : "unknown loader error";
    }
    return handle;
}

FARPROC GetProcAddress(HMODULE hModule, LPCSTR lpProcName)
{
    lastLoadError.clear();
    if (!hModule || !lpProcName) {
        lastLoadError = "no library or no function name";
        return nullptr;
    }
    // Discards an older error, so the text read below belongs to this lookup.
    dlerror();
    void* sym = dlsym(hModule, lpProcName);
    if (!sym) {
        const char* err = dlerror();
        lastLoadError = err ? err : "symbol not found";
        return nullptr;
    }
    return reinterpret_cast<FARPROC>(sym);
}

BOOL FreeLibrary(HMODULE hLibModule)
{
    if (!hLibModule)
        return FALSE;
    // dlclose returns 0 for success, the reverse of BOOL.
    return dlclose(hLibModule) == 0 ? TRUE : FALSE;
}

HINSTANCE ShellExecuteA(HWND, LPCSTR lpOperation, LPCSTR lpFile, LPCSTR, LPCSTR, INT)
{
    // Callers of ShellExecute take a result above 32 as success, so the handle is a plain number
    // and must not be dereferenced.
    const uintptr_t errorFileNotFound = 2, errorNoAssociation = 31, success = 42;
    if (lpOperation && *lpOperation && std::strcmp(lpOperation, "open") != 0)
        return reinterpret_cast<HINSTANCE>(errorNoAssociation);
    // Success means only that the opener was started; no callback is passed, so its later failure
    // goes unnoticed here.
    if (!lpFile || !win32::openWithDesktop(lpFile))
        return reinterpret_cast<HINSTANCE>(errorFileNotFound);
    return reinterpret_cast<HINSTANCE>(success);
}

namespace win32 {

void setFakeTime(DWORD value)
{
    // The value is stored before the flag, so a thread that sees the flag set also sees this
    // value.
    fakeTimeValue.store(value, std::memory_order_release);
    fakeTimeOn.store(true, std::memory_order_release);
}

// Shows in timeGetTime only while the fake time is on.
void advanceFakeTime(DWORD delta) { fakeTimeValue.fetch_add(delta, std::memory_order_acq_rel); }

void setTimeOffset(DWORD offset) { timeOffset.store(offset, std::memory_order_relaxed); }

void resetTime()
{
    fakeTimeOn.store(false, std::memory_order_release);
    timeOffset.store(0, std::memory_order_relaxed);
}

std::string getComputerName()
{
    // One byte is held back and stays zero, because gethostname need not terminate a name it cuts.
    char buf[256] = {0};
    if (gethostname(buf, sizeof(buf) - 1) != 0 || !buf[0])
        return "LOCALHOST";
    std::string name(buf);
    if (name.size() > MAX_COMPUTERNAME_LENGTH)
        name.resize(MAX_COMPUTERNAME_LENGTH);
    return name;
}

std::string getLastLoadError() { return lastLoadError; }

bool openWithDesktop(const std::string& target, std::function<void()> onFailure)
{
    // The opener could take a leading '-' for an option.
    if (target.empty() || target[0] == '-')
        return false;
    std::string program;
    {
        // Copied under the lock, so the mutex is not held while the process starts.
        std::lock_guard<std::mutex> lock(openerMutex);
        program = openerProgram;
    }
    // argv wants writable strings, hence a copy of the target.
    std::string arg = target;
    char* argv[] = {&program[0], &arg[0], nullptr};

    posix_spawnattr_t attr;
    posix_spawnattr_init(&attr);
#ifdef POSIX_SPAWN_SETSID
    // A session of its own detaches the opener from this program's terminal and its signals.
    posix_spawnattr_setflags(&attr, POSIX_SPAWN_SETSID);
#endif
    pid_t pid = 0;
    int rc = posix_spawnp(&pid, program.c_str(), nullptr, &attr, argv, environ);
    posix_spawnattr_destroy(&attr);
    // posix_spawnp returns the error number itself; only a failure to start ends up here.
    if (rc != 0)
        return false;
    // Reap the opener whenever it ends; nobody waits for it.
    std::thread([pid, onFailure] {
        int status = 0;
        pid_t got;
        while ((got = waitpid(pid, &status, 0)) < 0 && errno == EINTR) {
        }
        // Called for a nonzero exit status or death by a signal. It runs on the detached thread,
        // so the callback must do its own locking and whatever it uses must still exist by then.
        if (onFailure && got == pid && !(WIFEXITED(status) && WEXITSTATUS(status) == 0))
            onFailure();
    }).detach();
    return true;
}

void setOpenerProgram(const std::string& program)
{
    // Affects later openings only; one already under way has its own copy.
    std::lock_guard<std::mutex> lock(openerMutex);
    openerProgram = program;
}

} // namespace win32
