#pragma once

#include <unistd.h>

#include <cstdlib>
#include <fstream>
#include <sstream>
#include <string>

#include <gtest/gtest.h>

#include "game/GameConfig.h"
#include "game/Properties.h"
#include "ot/io/File.h"

// Runs each test in a fresh working directory with its own settings file,
// since the configuration reads and writes paths relative to it. The
// configuration's containers are emptied before and after.
class ConfigFixture : public ::testing::Test {
protected:
    void SetUp() override
    {
        char pattern[] = "/tmp/vorlane-config-XXXXXX";
        ASSERT_NE(mkdtemp(pattern), nullptr);
        directory = pattern;
        char cwd[4096];
        ASSERT_NE(getcwd(cwd, sizeof(cwd)), nullptr);
        previousDirectory = cwd;
        ASSERT_EQ(chdir(directory.c_str()), 0);
        GameConfig::cleanup();
        useSettings("");
    }

    void TearDown() override
    {
        GameConfig::cleanup();
        applicationProperties = nullptr;
        EXPECT_EQ(chdir(previousDirectory.c_str()), 0);
        std::string command = "rm -rf '" + directory + "'";
        EXPECT_EQ(std::system(command.c_str()), 0);
    }

    // Writes the settings file and makes it the application's settings.
    void useSettings(const std::string& text)
    {
        write("vorlane.properties", text);
        applicationProperties = new game::Properties("./vorlane.properties");
    }

    static void write(const std::string& path, const std::string& text)
    {
        ot::io::File parent(ot::io::File(path).getParent());
        if (!parent.getPath().empty())
            parent.mkdirs();
        std::ofstream out(path, std::ios::binary);
        out << text;
    }

    static std::string read(const std::string& path)
    {
        std::ifstream in(path, std::ios::binary);
        std::stringstream text;
        text << in.rdbuf();
        return text.str();
    }

    std::string directory;
    std::string previousDirectory;
};
