/*
 * Runs the probe program as a separate process in a fresh temporary folder and checks what it
 * wrote. A test first puts a log.properties there, or leaves it out, then calls runProbe() and
 * searches the returned standard error or the log file in that folder. The separate process gives
 * each run its own log4cpp set-up, which is global within a process. The cases cover the console
 * fallback, rejected values and the shipped settings.
 */
#include <gtest/gtest.h>

#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <sstream>
#include <string>

#include "ReadFile.h"
#include "TempDir.h"

namespace {

// Counts overlapping matches as well, because the search goes on one character behind the last
// hit: "aa" is found twice in "aaa". The tests use it where a notice must appear exactly once.
size_t countOf(const std::string& text, const std::string& part)
{
    size_t n = 0;
    for (size_t pos = text.find(part); pos != std::string::npos; pos = text.find(part, pos + 1))
        ++n;
    return n;
}

// Runs the probe in the folder; returns its standard error.
std::string runProbe(const TempDir& dir)
{
    // Bounded: a roll-over that runs away is a failure, not a hang.
    const std::string command = "cd '" + dir.path + "' && timeout 60 '" LOG_SETUP_PROBE "' 2> probe.err";
    // The status is 0 only if cd worked and the probe returned 0 in time; timeout reports an
    // overrun as a non-zero status. EXPECT is needed here because ASSERT cannot be used in a
    // function that returns a value.
    EXPECT_EQ(0, std::system(command.c_str()));
    return readFile(dir.file("probe.err"));
}

// Common part of the fallback message. Tests for bad set-ups count it, and the shipped file must
// not produce it.
const char* const fallbackNotice = "log.properties could not be used";

} // namespace

TEST(LogSetup, MissingOrBrokenFileFallsBackToTheConsoleAndSaysSoOnce)
{
    // A null content means that no log.properties is created at all, which differs from an empty
    // one.
    struct Case { const char* name; const char* content; };
    for (Case c : {Case{"missing", nullptr},
                   Case{"unknown appender", "log4cpp.rootCategory=INFO, a\nlog4cpp.appender.a=NoSuchAppender\n"},
                   Case{"appender without type", "log4cpp.rootCategory=INFO, a\n"}}) {
        TempDir dir;
        if (c.content)
            std::ofstream(dir.file("log.properties")) << c.content;
        const std::string err = runProbe(dir);
        EXPECT_EQ(1u, countOf(err, fallbackNotice)) << c.name << ":\n" << err;
        EXPECT_NE(std::string::npos, err.find("probe info line")) << c.name;
        EXPECT_NE(std::string::npos, err.find("probe error line")) << c.name;
        // The fallback logs from INFO upwards, so the debug line has to be absent while the other
        // two appear.
        EXPECT_EQ(std::string::npos, err.find("probe debug line")) << c.name;
    }
}

// A file that is there but cannot be read is not called missing.
TEST(LogSetup, AnUnreadableFileSaysWhyAndNotThatItIsMissing)
{
    TempDir dir;
    // A directory of that name exists but cannot be read as a file. Unlike removed permission
    // bits, this also works when the tests run as root.
    std::filesystem::create_directory(dir.file("log.properties"));
    const std::string err = runProbe(dir);
    EXPECT_EQ(1u, countOf(err, fallbackNotice)) << err;
    EXPECT_NE(std::string::npos, err.find("log.properties cannot be read (is a directory)")) << err;
    EXPECT_EQ(std::string::npos, err.find("does not exist")) << err;
}

// Values log4cpp would take as they stand: a backup count of -1 alone makes
// about 4.29 billion renames at each roll-over. Each falls back to the
// console at once, says why once, and creates no file.
TEST(LogSetup, BadValuesFallBackToTheConsoleBeforeLog4cppSeesThem)
{
    // Selects a rolling file appender named f; the body of a case adds its remaining settings. In
    // the first case both size and count are bad, and the reason expected is the one about the
    // size.
    const std::string head = "log4cpp.rootCategory=INFO, f\nlog4cpp.appender.f=RollingFileAppender\n"
                             "log4cpp.appender.f.layout=BasicLayout\n";
    struct Case {
        const char* name;
        std::string body;
        // Part of the text that standard error must contain, so the fallback is known to come from
        // the intended check and not from another one.
        const char* reason;
    };
    const Case cases[] = {
        {"backup count -1 with a tiny size",
         "log4cpp.appender.f.fileName=v.log\nlog4cpp.appender.f.maxFileSize=1\nlog4cpp.appender.f.maxBackupIndex=-1\n",
         "maxFileSize=1 is not a number"},
        {"backup count -1", "log4cpp.appender.f.fileName=v.log\nlog4cpp.appender.f.maxBackupIndex=-1\n",
         "maxBackupIndex=-1 is not a number from 0 to 1000"},
        {"backup count not a number", "log4cpp.appender.f.fileName=v.log\nlog4cpp.appender.f.maxBackupIndex=two\n",
         "maxBackupIndex=two"},
        {"backup count too large",
         "log4cpp.appender.f.fileName=v.log\nlog4cpp.appender.f.maxBackupIndex=4294967295\n", "maxBackupIndex=4294967295"},
        {"size negative", "log4cpp.appender.f.fileName=v.log\nlog4cpp.appender.f.maxFileSize=-5\n", "maxFileSize=-5"},
        {"size with a unit", "log4cpp.appender.f.fileName=v.log\nlog4cpp.appender.f.maxFileSize=10MB\n", "maxFileSize=10MB"},
        {"missing directory", "log4cpp.appender.f.fileName=logs/v.log\n", "the directory logs of"},
        {"file is a directory", "log4cpp.appender.f.fileName=.\n", "is no regular file"},
        {"no file name", "", "fileName is missing"},
        {"variable in the file name", "log4cpp.appender.f.fileName=${HOME}/v.log\n", "names a variable"},
        {"append neither", "log4cpp.appender.f.fileName=v.log\nlog4cpp.appender.f.append=yes\n", "append=yes"},
    };
    for (const Case& c : cases) {
        TempDir dir;
        std::ofstream(dir.file("log.properties")) << head << c.body;
        const std::string err = runProbe(dir);
        EXPECT_EQ(1u, countOf(err, fallbackNotice)) << c.name << ":\n" << err;
        EXPECT_NE(std::string::npos, err.find(c.reason)) << c.name << ":\n" << err;
        EXPECT_NE(std::string::npos, err.find("probe info line")) << c.name;
        // Opening the appender would already create v.log, so its absence shows that the values
        // were refused before that. Likewise the folder logs must not be created to make a bad
        // path work.
        EXPECT_FALSE(std::filesystem::exists(dir.file("v.log"))) << c.name;
        EXPECT_FALSE(std::filesystem::exists(dir.file("logs"))) << c.name;
    }
    // A daily appender's and a plain file appender's numbers are checked alike.
    TempDir dir;
    std::ofstream(dir.file("log.properties"))
        << "log4cpp.rootCategory=INFO, d\nlog4cpp.appender.d=DailyRollingFileAppender\n"
           "log4cpp.appender.d.fileName=v.log\nlog4cpp.appender.d.maxDaysKeep=-1\n";
    EXPECT_NE(std::string::npos, runProbe(dir).find("maxDaysKeep=-1"));
}

TEST(LogSetup, ShippedFileLogsInfoIntoTheGameFolder)
{
    TempDir dir;
    const std::string shipped = readFile(VORLANE_SOURCE_DIR "/data/log.properties");
    // Stops when nothing was read, since the probe would otherwise run on empty settings instead
    // of the shipped ones.
    ASSERT_FALSE(shipped.empty());
    std::ofstream(dir.file("log.properties")) << shipped;
    const std::string err = runProbe(dir);
    EXPECT_EQ(std::string::npos, err.find(fallbackNotice)) << err;
    const std::string log = readFile(dir.file("vorlane.log"));
    // The level is padded to five characters and followed by a blank: "INFO" gets two blanks
    // before the category, "DEBUG" in the next test gets one.
    EXPECT_NE(std::string::npos, log.find("INFO  game.Probe - probe info line")) << log;
    EXPECT_NE(std::string::npos, log.find("probe error line")) << log;
    EXPECT_EQ(std::string::npos, log.find("probe debug line")) << log;
}

TEST(LogSetup, ShippedFileSwitchesToDebugByItsCommentedLine)
{
    std::string text = readFile(VORLANE_SOURCE_DIR "/data/log.properties");
    // Both lines must stand in the shipped file exactly like this, line end included; rewording
    // either one there fails this test.
    const std::string infoLine = "log4cpp.rootCategory=INFO, file\n";
    const std::string debugLine = "#log4cpp.rootCategory=DEBUG, file\n";
    const size_t info = text.find(infoLine);
    ASSERT_NE(std::string::npos, info);
    text.replace(info, infoLine.size(), "#" + infoLine);
    // Searched after the first replacement, because the inserted "#" moves the text behind it by
    // one position.
    const size_t debug = text.find(debugLine);
    ASSERT_NE(std::string::npos, debug);
    // Drops just the leading "#", so the debug line becomes the active root setting in place of
    // the info line.
    text.replace(debug, 1, "");

    TempDir dir;
    std::ofstream(dir.file("log.properties")) << text;
    runProbe(dir);
    EXPECT_NE(std::string::npos, readFile(dir.file("vorlane.log")).find("DEBUG game.Probe - probe debug line"));
}
