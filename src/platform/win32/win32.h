#pragma once

// The small part of the Windows API that the program uses, on Linux: the
// integer types, rectangles and result codes, the millisecond clock, sleeping,
// bounded printf-style formatting, the computer's name, loading shared
// libraries and handing a file or address to the desktop's opener.

#include <cstdarg>
#include <cstdint>
#include <functional>
#include <string>

typedef int32_t BOOL;
typedef int32_t INT;
typedef uint32_t UINT;
typedef char CHAR;
typedef unsigned char UCHAR;
typedef uint8_t BYTE;
typedef int16_t SHORT;
typedef uint16_t USHORT;
typedef uint16_t WORD;
typedef int32_t LONG; // 32 bits, as on Windows
typedef uint32_t ULONG;
typedef uint32_t DWORD;
typedef int32_t HRESULT;
typedef char* LPSTR;
typedef const char* LPCSTR;
typedef void* LPVOID;
typedef void* HANDLE;
typedef void* HWND;
typedef void* HMODULE;
typedef HMODULE HINSTANCE;
typedef intptr_t LPARAM;
typedef uintptr_t WPARAM;
// A looked-up library function; callers cast it to the function's real type.
typedef void (*FARPROC)(void);

#ifndef TRUE
#define TRUE 1
#endif
#ifndef FALSE
#define FALSE 0
#endif

constexpr HRESULT S_OK = 0;
constexpr HRESULT E_FAIL = static_cast<HRESULT>(0x80004005u);
inline bool SUCCEEDED(HRESULT hr) { return hr >= 0; }
inline bool FAILED(HRESULT hr) { return hr < 0; }

constexpr INT SW_HIDE = 0;
constexpr INT SW_SHOWNORMAL = 1;
constexpr DWORD MAX_COMPUTERNAME_LENGTH = 15;

// Right and bottom are exclusive.
struct RECT {
    LONG left;
    LONG top;
    LONG right;
    LONG bottom;
};

struct POINT {
    LONG x;
    LONG y;
};

// Unsigned 32-bit milliseconds of a monotonic clock; wraps after 49.7 days,
// so durations are computed as unsigned differences.
DWORD timeGetTime();

void Sleep(DWORD dwMilliseconds);

// printf-style formatting with the Windows conventions: the output buffer holds
// at most 1024 characters including the NUL, longer results are cut, and the
// length modifier "l" means 32 bits (so "%ld" takes a LONG). Returns the
// number of characters written, without the NUL.
int wvsprintfA(LPSTR lpOutput, LPCSTR lpFormat, va_list arglist);
int wsprintfA(LPSTR lpOutput, LPCSTR lpFormat, ...);

// Debugger output; here: standard error.
void OutputDebugStringA(LPCSTR lpOutputString);

// The host name, cut to MAX_COMPUTERNAME_LENGTH characters. *lpnSize holds the
// buffer size on entry and the name's length on success; too small a buffer
// fails and sets *lpnSize to the size needed.
BOOL GetComputerNameA(LPSTR lpBuffer, DWORD* lpnSize);

// Shared libraries through the dynamic loader. A name without "/" is searched
// on the loader's paths, so plug-ins are named with a relative path.
HMODULE LoadLibraryA(LPCSTR lpLibFileName);
FARPROC GetProcAddress(HMODULE hModule, LPCSTR lpProcName);
BOOL FreeLibrary(HMODULE hLibModule);

// Hands lpFile (a file or an address) to the desktop's opener without a shell
// and without waiting for it. Only the "open" operation (or none) is known;
// lpParameters and lpDirectory are not used. Greater than 32 on success.
HINSTANCE ShellExecuteA(HWND hwnd, LPCSTR lpOperation, LPCSTR lpFile, LPCSTR lpParameters, LPCSTR lpDirectory,
                        INT nShowCmd);

namespace win32 {

// Test seam for timeGetTime: a fixed clock value, moved on by hand, or an
// offset added to the real clock (to reach the wrap-around).
void setFakeTime(DWORD value);
void advanceFakeTime(DWORD delta);
void setTimeOffset(DWORD offset);
void resetTime();

std::string getComputerName();

// The last loader failure of this thread, "" when none.
std::string getLastLoadError();

// Opens a file or address with the desktop's opener; false when it could not
// be started. Targets that begin with "-" are refused, so they cannot be read
// as options.
// onFailure, when given, runs on a helper thread if the opener ends with a
// failure (for example no program for the file type).
bool openWithDesktop(const std::string& target, std::function<void()> onFailure = {});

// The opener program (default "xdg-open"); tests point it at a harmless one.
void setOpenerProgram(const std::string& program);

} // namespace win32
