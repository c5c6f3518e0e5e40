/*
 * Makes a uniquely named directory under the system's temporary path and deletes it with its
 * contents at scope end.
 */
#pragma once

#include <cstdlib>
#include <filesystem>
#include <string>

// A fresh directory for one test, removed afterwards.
class TempDir {
public:
    TempDir()
    {
        std::string tmpl = (std::filesystem::temp_directory_path() / "vorlane-test-XXXXXX").string();
        path = mkdtemp(&tmpl[0]) ? tmpl : std::string();
    }
    ~TempDir()
    {
        std::error_code ec;
        // Restores the owner's rights first, so a directory a test made read-only can still be
        // emptied.
        std::filesystem::permissions(path, std::filesystem::perms::owner_all, ec);
        std::filesystem::remove_all(path, ec);
    }
    std::string file(const std::string& name) const { return path + "/" + name; }

    std::string path;
};
