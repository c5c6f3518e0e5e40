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

#include "ReadFile.h"
#include "WorkingDirectoryFixture.h"

// Runs each test in a fresh working directory with its own settings file,
// since the configuration reads and writes paths relative to it. The
// configuration's containers are emptied before and after.
class ConfigFixture : public WorkingDirectoryFixture {
protected:
    void SetUp() override
    {
        ASSERT_NO_FATAL_FAILURE(enterScratchDirectory("config"));
        GameConfig::cleanup();
        useSettings("");
    }

    void TearDown() override
    {
        GameConfig::cleanup();
        applicationProperties = nullptr;
        leaveScratchDirectory();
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

    static std::string read(const std::string& path) { return readFile(path); }
};
