#include <gtest/gtest.h>

#include <cstdlib>
#include <fstream>
#include <sstream>
#include <string>

#include "ReadFile.h"
#include "TempDir.h"

namespace {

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
    const std::string command = "cd '" + dir.path + "' && '" LOG_SETUP_PROBE "' 2> probe.err";
    EXPECT_EQ(0, std::system(command.c_str()));
    return readFile(dir.file("probe.err"));
}

const char* const fallbackNotice = "log.properties could not be used";

} // namespace

TEST(LogSetup, MissingOrBrokenFileFallsBackToTheConsoleAndSaysSoOnce)
{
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
        EXPECT_EQ(std::string::npos, err.find("probe debug line")) << c.name;
    }
}

TEST(LogSetup, ShippedFileLogsInfoIntoTheGameFolder)
{
    TempDir dir;
    const std::string shipped = readFile(VORLANE_SOURCE_DIR "/data/log.properties");
    ASSERT_FALSE(shipped.empty());
    std::ofstream(dir.file("log.properties")) << shipped;
    const std::string err = runProbe(dir);
    EXPECT_EQ(std::string::npos, err.find(fallbackNotice)) << err;
    const std::string log = readFile(dir.file("vorlane.log"));
    EXPECT_NE(std::string::npos, log.find("INFO  game.Probe - probe info line")) << log;
    EXPECT_NE(std::string::npos, log.find("probe error line")) << log;
    EXPECT_EQ(std::string::npos, log.find("probe debug line")) << log;
}

TEST(LogSetup, ShippedFileSwitchesToDebugByItsCommentedLine)
{
    std::string text = readFile(VORLANE_SOURCE_DIR "/data/log.properties");
    const std::string infoLine = "log4cpp.rootCategory=INFO, file\n";
    const std::string debugLine = "#log4cpp.rootCategory=DEBUG, file\n";
    const size_t info = text.find(infoLine);
    ASSERT_NE(std::string::npos, info);
    text.replace(info, infoLine.size(), "#" + infoLine);
    const size_t debug = text.find(debugLine);
    ASSERT_NE(std::string::npos, debug);
    text.replace(debug, 1, "");

    TempDir dir;
    std::ofstream(dir.file("log.properties")) << text;
    runProbe(dir);
    EXPECT_NE(std::string::npos, readFile(dir.file("vorlane.log")).find("DEBUG game.Probe - probe debug line"));
}
