// Assembles or refreshes a game folder from the shipped trees; see
// GameFolderSync.h for which files it replaces.
//   vorlane-gamefolder [--link] FOLDER SHIPPED_TREE...
#include "GameFolderSync.h"

#include <cstdio>
#include <cstring>

int main(int argc, char** argv)
{
    gamefolder::Mode mode = gamefolder::Mode::Copy;
    int first = 1;
    if (first < argc && std::strcmp(argv[first], "--link") == 0) {
        mode = gamefolder::Mode::Link;
        ++first;
    }
    if (argc - first < 2) {
        std::fprintf(stderr, "usage: %s [--link] FOLDER SHIPPED_TREE...\n", argv[0]);
        return 2;
    }
    std::vector<std::string> sources(argv + first + 1, argv + argc);
    gamefolder::Report report = gamefolder::sync(argv[first], sources, mode);
    for (const std::string& kept : report.kept)
        std::printf("Kept your %s/%s: it differs from the shipped one\n", argv[first], kept.c_str());
    for (const std::string& error : report.errors)
        std::fprintf(stderr, "vorlane-gamefolder: %s\n", error.c_str());
    return report.errors.empty() ? 0 : 1;
}
