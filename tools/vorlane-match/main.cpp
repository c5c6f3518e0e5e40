// Match runner: plays two engines against each other from a file of
// openings, each opening twice with the colours swapped, and prints the
// result of the first engine.
//
//   vorlane-match A B GAMES OPENINGS [--time MS] [--move-cap MS]
//   vorlane-match --make-openings COUNT SEED
//
// A and B are engine type codes (40..44, 50..59) or plug-ins: a library path
// (optionally @INIT_PARAMETER), FILE.xml:NAME for an entry of an engines
// file, or the NAME of a player in plugins/*/engines.xml of the working
// directory. With --time each side has a game clock of MS milliseconds and
// running out loses; untimed, a move longer than the move cap (60 s unless
// --move-cap says otherwise) loses. Either way the engine is told to stop; a
// plug-in that crashes, or does not answer the stop, loses that game and the
// match goes on.

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <map>
#include <memory>
#include <string>
#include <vector>

#include "MatchPlay.h"
#include "engines/EngineException.h"
#include "utils/utils.h"

namespace {

int usage()
{
    std::fprintf(stderr, "usage: vorlane-match A B GAMES OPENINGS [--time MS] [--move-cap MS]\n"
                         "       vorlane-match --make-openings COUNT SEED\n"
                         "A, B: engine codes 40..44 (basic levels, pattern engine), 50..59 (search 1..10),\n"
                         "      or plug-ins: LIBRARY.so[@PARAMETER], ENGINES.xml:NAME, or NAME of a player in\n"
                         "      plugins/*/engines.xml under the working directory\n");
    return 2;
}

bool parseInt(const char* text, long& value)
{
    char* end = nullptr;
    value = std::strtol(text, &end, 10);
    return end != text && *end == '\0';
}

} // namespace

int main(int argc, char** argv)
{
    if (argc == 4 && std::string(argv[1]) == "--make-openings") {
        long count = 0, seed = 0;
        if (!parseInt(argv[2], count) || !parseInt(argv[3], seed) || count <= 0)
            return usage();
        std::printf("# %ld openings of 2 to 4 stones, X first; made by vorlane-match --make-openings %ld %ld\n", count,
                    count, seed);
        for (const match::Opening& opening : match::makeOpenings(static_cast<int>(count), seed)) {
            for (size_t i = 0; i < opening.size(); ++i)
                std::printf(i ? " %d" : "%d", opening[i]);
            std::printf("\n");
        }
        return 0;
    }
    if (argc < 5 || argc % 2 == 0)
        return usage();
    long games = 0, gameMs = -1, moveCapMs = 60000;
    if (!parseInt(argv[3], games) || games <= 0)
        return usage();
    match::EngineSpec specs[2];
    for (int i = 0; i < 2; ++i) {
        std::string error;
        if (!match::parseEngine(argv[1 + i], specs[i], error)) {
            std::fprintf(stderr, "%s\n", error.c_str());
            return usage();
        }
    }
    const char* a = specs[0].label.c_str();
    const char* b = specs[1].label.c_str();
    for (int i = 5; i + 1 < argc; i += 2) {
        const std::string option = argv[i];
        long& value = option == "--time" ? gameMs : moveCapMs;
        if ((option != "--time" && option != "--move-cap") || !parseInt(argv[i + 1], value) || value < 0)
            return usage();
    }
    std::vector<match::Opening> openings;
    std::string error;
    if (!match::readOpenings(argv[4], openings, error)) {
        std::fprintf(stderr, "%s\n", error.c_str());
        return 1;
    }
    if (games > 2 * static_cast<long>(openings.size()))
        std::fprintf(stderr, "note: %ld games from %zu openings repeat games (the engines are deterministic)\n", games,
                     openings.size());

    int wins = 0, draws = 0, losses = 0, timeLosses[2] = {0, 0}, illegal[2] = {0, 0};
    // Per engine: why it failed, and how often.
    std::map<std::string, int> failures[2];
    double longest[2] = {0, 0};
    std::vector<double> points;
    for (long g = 0; g < games; ++g) {
        const match::Opening& opening = openings[(g / 2) % openings.size()];
        const bool aIsX = g % 2 == 0;
        // Fresh engines per game: a game starts from the engine's first state.
        std::unique_ptr<engines::AbstractEngine> first, second;
        try {
            first = match::makeEngine(specs[0]);
            second = match::makeEngine(specs[1]);
        } catch (const engines::EngineException& e) {
            const int failing = first ? 1 : 0;
            const char* label = specs[failing].label.c_str();
            if (e.getFailure().empty())
                std::fprintf(stderr, "%s: %s\n", label, e.getReason().c_str());
            else
                std::fprintf(stderr, "%s: %s (%s)\n", label, e.getFailure().c_str(), e.getReason().c_str());
            // An engine that does not start plays no game of the match; one
            // that fails to start a later game loses that game.
            if (g == 0)
                return 1;
            failing ? ++wins : ++losses;
            points.push_back(failing ? 1 : 0);
            ++failures[failing][e.getFailure().empty() ? std::string("could not be started") : e.getFailure()];
            continue;
        } catch (const utils::CException& e) {
            std::fprintf(stderr, "%s\n", e.getReason().c_str());
            return 1;
        }
        engines::AbstractEngine& x = aIsX ? *first : *second;
        engines::AbstractEngine& o = aIsX ? *second : *first;
        const match::GameRecord record = match::playGame(x, o, opening, gameMs, 361, moveCapMs);
        const int aSide = aIsX ? 1 : 2;
        longest[0] = std::max(longest[0], record.longestMoveMs[aIsX ? 0 : 1]);
        longest[1] = std::max(longest[1], record.longestMoveMs[aIsX ? 1 : 0]);
        if (record.winner == 0) {
            ++draws;
            points.push_back(0.5);
        } else if (record.winner == aSide) {
            ++wins;
            points.push_back(1);
        } else {
            ++losses;
            points.push_back(0);
        }
        if (record.winner != 0) {
            const int loser = record.winner == aSide ? 1 : 0;
            timeLosses[loser] += record.onTime;
            illegal[loser] += record.illegal;
            if (!record.failure.empty())
                ++failures[loser][record.failure];
        }
    }

    const double n = static_cast<double>(points.size());
    double mean = 0;
    for (double p : points)
        mean += p;
    mean /= n;
    double variance = 0;
    for (double p : points)
        variance += (p - mean) * (p - mean);
    variance = n > 1 ? variance / (n - 1) : 0;
    const double half = 1.96 * std::sqrt(variance / n);
    auto elo = [](double s) {
        s = std::min(std::max(s, 0.001), 0.999);
        return -400.0 * std::log10(1.0 / s - 1.0);
    };
    std::printf("engines: %s against %s, %ld games from %zu openings%s\n", a, b, games,
                std::min(openings.size(), static_cast<size_t>((games + 1) / 2)),
                gameMs >= 0 ? (", clock " + std::to_string(gameMs) + " ms each").c_str() : ", untimed");
    std::printf("wins %d, draws %d, losses %d\n", wins, draws, losses);
    std::printf("score %.3f +- %.3f (95%%), Elo %+.0f [%+.0f, %+.0f]\n", mean, half, elo(mean), elo(mean - half),
                elo(mean + half));
    std::printf("longest move: %s %.2f ms, %s %.2f ms\n", a, longest[0], b, longest[1]);
    std::printf("lost on time: %s %d, %s %d; illegal moves: %s %d, %s %d\n", a, timeLosses[0], b, timeLosses[1], a,
                illegal[0], b, illegal[1]);
    // "failed: A 2 (crashed in move 2), B 0"
    std::string failed = "failed:";
    for (int i = 0; i < 2; ++i) {
        int total = 0;
        std::string reasons;
        for (const auto& reason : failures[i]) {
            total += reason.second;
            reasons += (reasons.empty() ? "" : ", ") + reason.first + " " + std::to_string(reason.second);
        }
        failed += std::string(i ? ", " : " ") + (i ? b : a) + " " + std::to_string(total);
        if (total)
            failed += " (" + reasons + ")";
    }
    std::printf("%s\n", failed.c_str());
    return 0;
}
