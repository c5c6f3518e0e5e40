// Assembles or refreshes a game folder from the shipped trees; see
// GameFolderSync.h for which files it replaces.
//   vorlane-gamefolder [--link] [--quiet] FOLDER SHIPPED_TREE...
// --link: the build's files become links into the trees (an installed game).
// --quiet: the kept files go unnamed; errors are always reported.
#include "GameFolderSync.h"

#include <cstdio>
#include <cstring>

namespace {
int usage(const char* self)
{
    std::fprintf(stderr, "usage: %s [--link] [--quiet] FOLDER SHIPPED_TREE...\n", self);
    return 2;
}
} // namespace

int main(int argc, char** argv)
{
    gamefolder::Mode mode = gamefolder::Mode::Copy;
    bool quiet = false;
    int first = 1;
    for (; first < argc && argv[first][0] == '-'; ++first) {
        if (std::strcmp(argv[first], "--link") == 0)
            mode = gamefolder::Mode::Link;
        else if (std::strcmp(argv[first], "--quiet") == 0)
            quiet = true;
        else
            return usage(argv[0]);
    }
    if (argc - first < 2)
        return usage(argv[0]);
    std::vector<std::string> sources(argv + first + 1, argv + argc);
    gamefolder::Report report = gamefolder::sync(argv[first], sources, mode);
    for (const std::string& kept : report.kept)
        if (!quiet)
            std::printf("Kept your %s/%s: it differs from the shipped one\n", argv[first], kept.c_str());
    for (const std::string& error : report.errors)
        std::fprintf(stderr, "vorlane-gamefolder: %s\n", error.c_str());
    return report.errors.empty() ? 0 : 1;
}
