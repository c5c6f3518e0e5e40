/*
 * Prints one fixed line to standard output and exits with status 0.
 */
#include <cstdio>

int main()
{
    std::printf("Vorlane: the window is not built yet; nothing to play so far.\n");
    return 0;
}
