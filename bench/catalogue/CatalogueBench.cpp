// Costs of the player catalogue by its size: the check at the start (read,
// seal check, sort, start players), one store after a game, and the stores
// of a quit (the game's and the exit's). Runs in a scratch folder holding the
// shipped engines files, the user's grown to 100, 1,000 and 10,000 players.

#include <benchmark/benchmark.h>

#include <stdlib.h>
#include <unistd.h>

#include <algorithm>
#include <atomic>
#include <chrono>
#include <cstdio>
#include <fstream>
#include <sstream>
#include <string>
#include <thread>

#include "game/GameConfig.h"
#include "game/GameEngineInfo.h"
#include "game/Properties.h"
#include "ot/AutoLock.h"
#include "ot/io/FileIO.h"

using game::GameConfig;

namespace {

std::string sealed(const std::string& name, const std::string& description, int type, const std::string& sort,
                   int rating)
{
    return std::to_string(hashString(name + description + std::to_string(type) + sort, rating));
}

// The shipped user file with people and (every third) network opponents
// added up to players, each with a face, as the game writes them.
std::string userFile(const std::string& shipped, int players)
{
    std::ostringstream added;
    for (int i = 0; i < players; ++i) {
        char name[32];
        const bool remote = i % 3 == 2;
        std::snprintf(name, sizeof name, remote ? "PEER %05d" : "PLAYER %05d", i);
        const int rating = 800 + i % 700;
        const char* description = remote ? "OPPONENT ON THE NETWORK" : "PLAYER AT THIS COMPUTER";
        const char* sort = remote ? "INTERNET" : "LOCAL";
        const char* base = remote ? "gfx/engines/disconnected" : "gfx/local/female01";
        added << "  <engine name=\"" << name << "\" description=\"" << description << "\" sort=\"" << sort
              << "\" type=\"" << (remote ? 1 : 0) << "\" rating=\"" << rating << "\" hash=\""
              << sealed(name, description, remote ? 1 : 0, sort, rating) << "\"";
        if (remote)
            added << " server=\"false\" address=\"127.0.0." << 2 + i % 200 << "\" port=\"" << 19000 + i % 900
                  << "\" remote_name=\"R" << i << "\" remote_description=\"FAR\" remote_sort=\"LOCAL\"";
        added << ">\n    <face name=\"F\" description=\"" << description << "\">\n";
        const char* types[] = {"NORMAL", "WIN", "LOSE", "MOUSEOVER"};
        const char* suffixes[] = {"", "win", "lose", "over"};
        for (int slot = 0; slot < 4; ++slot)
            added << "      <animation type=\"" << types[slot] << "\" file=\"" << base << suffixes[slot]
                  << ".flc\" playmode=\"CYCLIC\"/>\n";
        added << "    </face>\n  </engine>\n";
    }
    std::string text = shipped;
    text.insert(text.rfind("</engines>"), added.str());
    return text;
}

// A scratch folder with the shipped files; the user file is grown per size.
struct Folder {
    Folder()
    {
        const std::string game = VORLANE_GAME_DIR;
        enginesXml = ot::io::readFile(game + "/engines.xml");
        userXml = ot::io::readFile(game + "/engines_user.xml");
        char path[] = "/tmp/catalogue_bench.XXXXXX";
        if (!mkdtemp(path) || chdir(path) != 0)
            std::perror(path);
        directory = path;
        std::ofstream("engines.xml") << enginesXml;
        std::ofstream("vorlane.properties") << "game.start.engineNameX = LOCAL FEMALE 01\n"
                                               "game.start.engineNameO = LOCAL FEMALE 02\n";
        applicationProperties = new game::Properties("./vorlane.properties");
    }
    void remove()
    {
        GameConfig::cleanup();
        applicationProperties = nullptr;
        for (const char* file : {"engines.xml", "engines_user.xml", "vorlane.properties"})
            std::remove(file);
        if (chdir("/") == 0)
            std::remove(directory.c_str());
    }

    void grow(int players)
    {
        if (players == size)
            return;
        std::ofstream("engines_user.xml", std::ios::trunc) << userFile(userXml, players);
        size = players;
    }

    std::string enginesXml, userXml, directory;
    int size = -1;
};

Folder& folder()
{
    static Folder f;
    return f;
}

// The catalogue loaded from the grown files; the players' count as a counter.
void load(benchmark::State& state)
{
    folder().grow(static_cast<int>(state.range(0)));
    GameConfig::cleanup();
    GameConfig::initAllEnginesXML();
    state.counters["players"] = GameConfig::getNumberOfGameEngineInfos();
}

void BM_CatalogueCheck(benchmark::State& state)
{
    for (auto _ : state)
        load(state);
}

// One game's results: two ratings changed, then the store the referee runs.
void BM_CatalogueStore(benchmark::State& state)
{
    load(state);
    for (auto _ : state) {
        for (CHAR side : {'X', 'O'}) {
            ot::RefPtr<game::GameEngineInfo> info = GameConfig::getStartGameEngineInfo(side);
            info->setRating(info->getRating() + 1);
            info->updateHash();
        }
        if (!GameConfig::storeAllEngines())
            state.SkipWithError("not stored");
    }
}

// A store after a game on its own thread while this one, as the window
// would, takes the catalogue's lock again and again: the longest wait.
void BM_CatalogueLockDuringStore(benchmark::State& state)
{
    load(state);
    double longest = 0;
    for (auto _ : state) {
        std::atomic<bool> done(false);
        std::thread store([&] {
            GameConfig::storeAllEngines();
            done = true;
        });
        while (!done) {
            const auto before = std::chrono::steady_clock::now();
            {
                ot::AutoLock lock(GameConfig::getSync());
            }
            const std::chrono::duration<double, std::milli> waited = std::chrono::steady_clock::now() - before;
            longest = std::max(longest, waited.count());
            std::this_thread::yield();
        }
        store.join();
    }
    state.counters["longest_lock_wait_ms"] = longest;
}

// The running game's store as it stops and the exit's store.
void BM_CatalogueQuit(benchmark::State& state)
{
    load(state);
    for (auto _ : state) {
        if (!GameConfig::storeAllEngines() || !GameConfig::storeAllEngines())
            state.SkipWithError("not stored");
    }
}

} // namespace

BENCHMARK(BM_CatalogueCheck)->Arg(100)->Arg(1000)->Arg(10000)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_CatalogueStore)->Arg(100)->Arg(1000)->Arg(10000)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_CatalogueLockDuringStore)->Arg(100)->Arg(1000)->Arg(10000)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_CatalogueQuit)->Arg(100)->Arg(1000)->Arg(10000)->Unit(benchmark::kMillisecond);

int main(int argc, char** argv)
{
    benchmark::Initialize(&argc, argv);
    if (benchmark::ReportUnrecognizedArguments(argc, argv))
        return 1;
    benchmark::RunSpecifiedBenchmarks();
    folder().remove();
    benchmark::Shutdown();
    return 0;
}
