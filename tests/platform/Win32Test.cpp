/*
 * Checks Windows-style types and calls on a POSIX system: the millisecond clock, bounded
 * formatting, the computer name, library loading and opening a target with a helper program. The
 * calls are compared with the results Windows callers rely on, such as return codes, reported
 * sizes and 32-bit wrapping. The fake clock and the opener program outlive a single test, so the
 * tests that change them put them back at the end.
 */
#include <gtest/gtest.h>

#include <sys/stat.h>

#include <chrono>
#include <cmath>
#include <cstring>
#include <fstream>
#include <sstream>
#include <thread>

#include "ReadFile.h"
#include "TempDir.h"
#include "win32/win32.h"

namespace {

// Gives the real clock back however the test is left, so that later tests do not run on a frozen
// time.
struct FakeClock {
    ~FakeClock() { win32::resetTime(); }
};

} // namespace

TEST(Win32, TypesHaveTheWindowsWidths)
{
    static_assert(sizeof(LONG) == 4 && sizeof(DWORD) == 4 && sizeof(BOOL) == 4 && sizeof(BYTE) == 1, "");
    // The code has its top bit set, so as a signed 32-bit value it is negative, which is what
    // FAILED looks for.
    static_assert(static_cast<DWORD>(E_FAIL) == 0x80004005u, "");
    EXPECT_TRUE(FAILED(E_FAIL));
    EXPECT_TRUE(SUCCEEDED(S_OK));
}

TEST(Win32, ClockSeamSetsAdvancesAndWraps)
{
    FakeClock guard;
    win32::setFakeTime(1000);
    EXPECT_EQ(1000u, timeGetTime());
    win32::advanceFakeTime(250);
    EXPECT_EQ(1250u, timeGetTime());

    win32::setFakeTime(0xFFFFFFF0u);
    const DWORD before = timeGetTime();
    win32::advanceFakeTime(0x20);
    // 0xFFFFFFF0 + 0x20 is 0x100000010, of which 32 bits keep 0x10. The unsigned difference 0x10 -
    // 0xFFFFFFF0 wraps back to 0x20.
    EXPECT_EQ(0x10u, timeGetTime());
    EXPECT_EQ(0x20u, timeGetTime() - before) << "durations survive the wrap as unsigned differences";

    win32::resetTime();
    const DWORD real = timeGetTime();
    win32::setTimeOffset(1000000);
    const DWORD shifted = timeGetTime();
    EXPECT_GE(shifted - real, 1000000u);
    // Real time goes on between the two readings, so the difference may exceed the offset; a
    // minute is allowed for a slow machine.
    EXPECT_LT(shifted - real, 1000000u + 60000u);
}

TEST(Win32, RealClockMovesWithSleep)
{
    const DWORD start = timeGetTime();
    Sleep(20);
    EXPECT_GE(timeGetTime() - start, 20u);
}

TEST(Win32, WsprintfUsesThirtyTwoBitLongAndIsBounded)
{
    char buf[1100];
    // LONG has 32 bits while a native %ld reads a long, 64 bits wide on 64-bit Linux. Without a
    // conversion, -1 could come out as 4294967295.
    const LONG minusOne = -1;
    wsprintfA(buf, "%ld|%d|%s|%c", minusOne, 7, "ab", 'X');
    EXPECT_STREQ("-1|7|ab|X", buf);

    const std::string longText(2000, 'z');
    const int n = wsprintfA(buf, "%s", longText.c_str());
    // The limit is 1024 bytes with the terminator, whatever the buffer's size, which the function
    // is never told. The result counts the characters written, not the 2000 asked for.
    EXPECT_EQ(1023, n);
    EXPECT_EQ(1023u, std::strlen(buf));
}

TEST(Win32, ComputerName)
{
    char buf[MAX_COMPUTERNAME_LENGTH + 1];
    // Goes in as the size of the buffer and comes back as the length of the name without its
    // terminator.
    DWORD size = sizeof(buf);
    ASSERT_TRUE(GetComputerNameA(buf, &size));
    EXPECT_EQ(std::strlen(buf), size);
    EXPECT_GT(size, 0u);
    EXPECT_LE(size, MAX_COMPUTERNAME_LENGTH);
    EXPECT_EQ(win32::getComputerName(), buf);

    DWORD tiny = 1;
    EXPECT_FALSE(GetComputerNameA(buf, &tiny));
    // On failure the size counts the terminator too, hence one more than the length reported by
    // the successful call.
    EXPECT_EQ(size + 1, tiny) << "a small buffer reports the size it needs";
}

TEST(Win32, LibraryLoadingAndLookup)
{
    HMODULE lib = LoadLibraryA("libm.so.6");
    ASSERT_NE(nullptr, lib) << win32::getLastLoadError();
    typedef double (*CosFunction)(double);
    CosFunction cosine = reinterpret_cast<CosFunction>(GetProcAddress(lib, "cos"));
    ASSERT_NE(nullptr, cosine);
    EXPECT_DOUBLE_EQ(1.0, cosine(0.0));
    EXPECT_EQ(nullptr, GetProcAddress(lib, "no_such_function_here"));
    EXPECT_FALSE(win32::getLastLoadError().empty());
    // Comes after the last call through cosine, since the pointer may dangle once the library is
    // unloaded.
    EXPECT_TRUE(FreeLibrary(lib));

    EXPECT_EQ(nullptr, LoadLibraryA("./no-such-plugin.so"));
    EXPECT_FALSE(win32::getLastLoadError().empty());
    EXPECT_EQ(nullptr, LoadLibraryA(""));
}

// The target reaches the opener as one argument, untouched by any shell.
TEST(Win32, OpenerGetsTheTargetVerbatimWithoutAShell)
{
    TempDir dir;
    const std::string script = dir.file("opener.sh");
    const std::string out = dir.file("out.txt");
    {
        std::ofstream s(script);
        // The script writes the number of arguments and the first one to a side file and then
        // renames it. The polling loop below looks for the final name, so it cannot read a
        // half-written result.
        s << "#!/bin/sh\nprintf '%s|%s' \"$#\" \"$1\" > '" << out << ".part'\nmv '" << out << ".part' '" << out
          << "'\n";
    }
    chmod(script.c_str(), 0755);
    win32::setOpenerProgram(script);

    // A shell would split this at the semicolon and the spaces, create the injected file and
    // expand the last part. The expected output is instead one argument, character for character.
    const std::string target = "help/index.html; touch " + dir.file("injected") + " $(id)";
    HINSTANCE result = ShellExecuteA(nullptr, "open", target.c_str(), nullptr, nullptr, SW_SHOWNORMAL);
    // ShellExecute reports success with a value above 32, and a failure with one of 32 or less.
    EXPECT_GT(reinterpret_cast<uintptr_t>(result), 32u);
    for (int i = 0; i < 1000 && !std::ifstream(out).good(); ++i)
        std::this_thread::sleep_for(std::chrono::milliseconds(10));
    EXPECT_EQ("1|" + target, readFile(out));
    EXPECT_FALSE(std::ifstream(dir.file("injected")).good());

    EXPECT_FALSE(win32::openWithDesktop("--help")) << "an option-like target is refused";
    EXPECT_LE(reinterpret_cast<uintptr_t>(ShellExecuteA(nullptr, "print", "x", nullptr, nullptr, 1)), 32u);
    win32::setOpenerProgram(dir.file("missing-opener"));
    EXPECT_FALSE(win32::openWithDesktop("index.html"));
    win32::setOpenerProgram("xdg-open");
}
