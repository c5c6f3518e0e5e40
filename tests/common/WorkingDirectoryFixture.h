#pragma once

#include <unistd.h>

#include <cstdlib>
#include <string>

#include <gtest/gtest.h>

// For fixtures whose code under test reads and writes paths relative to the
// working directory: each test runs in a fresh directory of its own.
class WorkingDirectoryFixture : public ::testing::Test {
protected:
    // Makes a new /tmp/vorlane-<name>-XXXXXX the working directory; a fatal
    // failure when it cannot.
    void enterScratchDirectory(const std::string& name)
    {
        std::string pattern = "/tmp/vorlane-" + name + "-XXXXXX";
        ASSERT_NE(mkdtemp(&pattern[0]), nullptr);
        directory = pattern;
        char cwd[4096];
        ASSERT_NE(getcwd(cwd, sizeof cwd), nullptr);
        previousDirectory = cwd;
        ASSERT_EQ(chdir(directory.c_str()), 0);
    }

    // Back to the directory the test started in, the scratch one removed.
    void leaveScratchDirectory()
    {
        EXPECT_EQ(chdir(previousDirectory.c_str()), 0);
        EXPECT_EQ(std::system(("rm -rf '" + directory + "'").c_str()), 0);
    }

    std::string directory;
    std::string previousDirectory;
};
