// Time per move of every built-in engine type and search difficulty over a
// fixed set of positions from engine games, the search's nodes per second,
// and the incremental evaluation against the full one on the same positions.
//
// With the sample plug-ins (the bench of a full build), also the time of one
// plug-in move called in the bench's process, as a library export, against
// the same move through DllEngine and its host process.
//
// The positions come from games the engines play from fixed openings, so the
// set is the same on every run; the total of searched nodes printed at the
// end is the benchmark's signature: a change of it means the search plays
// differently.

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <map>
#include <string>
#include <vector>

#include <dlfcn.h>

#include <benchmark/benchmark.h>

#include "MatchPlay.h"
#include "engines/DllEngine.h"
#include "engines/basic/BasicEngine.h"
#include "engines/recursion/FastEngine.h"
#include "engines/recursion/RecursionEngine.h"
#include "engines/vorlane_plugin.h"

namespace {

struct Position {
    std::string board;
    char side;
};

const std::vector<Position>& positions()
{
    static const std::vector<Position> set = [] {
        // Pairs of quick and strong players, so the games run through quiet
        // openings, middle games and fights with threes and fours.
        const int pairs[][2] = {{43, 44}, {52, 55}, {44, 42}, {53, 43}, {41, 54}, {55, 44},
                                {42, 53}, {44, 52}, {54, 41}, {43, 55}, {52, 44}, {40, 53}};
        const std::vector<match::Opening> openings = match::makeOpenings(12, 20261218);
        std::vector<Position> result;
        for (size_t g = 0; g < openings.size(); ++g) {
            auto x = match::makeEngine(pairs[g][0]);
            auto o = match::makeEngine(pairs[g][1]);
            const match::GameRecord record = match::playGame(*x, *o, openings[g], -1, 120);
            std::string board(361, 'N');
            // Every third position of the game, and the last four before its end.
            for (size_t ply = 0; ply < record.moves.size(); ++ply) {
                const bool sample = ply >= openings[g].size() &&
                                    ((ply - openings[g].size()) % 3 == 0 || ply + 4 >= record.moves.size());
                if (sample)
                    result.push_back({board, ply % 2 ? 'O' : 'X'});
                board[record.moves[ply]] = ply % 2 ? 'O' : 'X';
            }
        }
        return result;
    }();
    return set;
}

// Largest number of one side's stones in a run of five free of the other side.
int longestThreat(const std::string& board)
{
    const int dr[4] = {0, 1, 1, 1};
    const int dc[4] = {1, 1, 0, -1};
    int longest = 0;
    for (int d = 0; d < 4; ++d)
        for (int r = 0; r < 19; ++r)
            for (int c = 0; c < 19; ++c) {
                const int er = r + 4 * dr[d], ec = c + 4 * dc[d];
                if (er < 0 || er > 18 || ec < 0 || ec > 18)
                    continue;
                int x = 0, o = 0;
                for (int i = 0; i < 5; ++i) {
                    const char s = board[(r + i * dr[d]) * 19 + c + i * dc[d]];
                    x += s == 'X';
                    o += s == 'O';
                }
                if (x == 0 || o == 0)
                    longest = std::max(longest, std::max(x, o));
            }
    return longest;
}

std::map<int, std::uint64_t>& nodesByCode()
{
    static std::map<int, std::uint64_t> nodes;
    return nodes;
}

double percentile(std::vector<double> values, double p)
{
    std::sort(values.begin(), values.end());
    const size_t index = std::min(values.size() - 1, static_cast<size_t>(p * (values.size() - 1) + 0.5));
    return values[index];
}

// One move per iteration, on the positions in turn.
void moveTime(benchmark::State& state)
{
    const int code = static_cast<int>(state.range(0));
    const std::vector<Position>& set = positions();
    auto engine = match::makeEngine(code);
    auto* search = dynamic_cast<engines::recursion::RecursionEngine*>(engine.get());
    std::vector<double> times;
    std::uint64_t nodes = 0;
    size_t i = 0;
    for (auto _ : state) {
        const Position& p = set[i++ % set.size()];
        const auto start = std::chrono::steady_clock::now();
        benchmark::DoNotOptimize(engine->move(p.board.c_str(), p.side, -1));
        times.push_back(std::chrono::duration<double, std::milli>(std::chrono::steady_clock::now() - start).count());
        if (search != nullptr)
            nodes += search->getLastNodeCount();
    }
    double total = 0;
    for (double t : times)
        total += t;
    state.counters["median_us"] = 1000 * percentile(times, 0.5);
    state.counters["p95_us"] = 1000 * percentile(times, 0.95);
    state.counters["max_us"] = 1000 * percentile(times, 1.0);
    if (search != nullptr) {
        state.counters["nodes"] = static_cast<double>(nodes);
        state.counters["nodes_per_s"] = total > 0 ? nodes / (total / 1000.0) : 0;
        if (times.size() == set.size())
            nodesByCode()[code] = nodes;
    }
}

void registerMoveTimes()
{
    const int count = static_cast<int>(positions().size());
    for (int code : {40, 41, 42, 43, 44, 50, 51, 52, 53, 54, 55, 56, 57, 58, 59})
        benchmark::RegisterBenchmark("moveTime", moveTime)->Arg(code)->Iterations(count)->Unit(benchmark::kMillisecond);
}

#ifdef VORLANE_BENCH_PLUGINS
struct Plugin {
    const char* name;
    const char* library;
    int parameter;
};
const Plugin plugins[] = {{"wren", WREN_PLUGIN, 0}, {"lynx", LYNX_PLUGIN, 2}};

void timesCounters(benchmark::State& state, const std::vector<double>& times)
{
    state.counters["median_us"] = 1000 * percentile(times, 0.5);
    state.counters["p99_us"] = 1000 * percentile(times, 0.99);
}

// Times move(board, side) over the bench positions, one per iteration, and
// reports the times' counters.
template <typename Move>
void timeMoves(benchmark::State& state, Move move)
{
    const std::vector<Position>& set = positions();
    std::vector<double> times;
    size_t i = 0;
    for (auto _ : state) {
        const Position& p = set[i++ % set.size()];
        const std::string board = p.board;
        const auto start = std::chrono::steady_clock::now();
        benchmark::DoNotOptimize(move(board.c_str(), p.side));
        times.push_back(std::chrono::duration<double, std::milli>(std::chrono::steady_clock::now() - start).count());
    }
    timesCounters(state, times);
}

// The call as the game made it in its own process: the export looked up by
// name, then called.
void pluginInProcess(benchmark::State& state)
{
    const Plugin& plugin = plugins[state.range(0)];
    void* library = dlopen(plugin.library, RTLD_NOW | RTLD_LOCAL);
    if (!library) {
        state.SkipWithError("the plug-in does not load");
        return;
    }
    auto init = reinterpret_cast<vorlane_init_fn>(dlsym(library, VORLANE_PLUGIN_INIT));
    auto release = reinterpret_cast<vorlane_release_fn>(dlsym(library, VORLANE_PLUGIN_RELEASE));
    const int32_t id = init(plugin.parameter, 19, 19, 'X', 'O', 'N', "");
    timeMoves(state, [&](const char* board, char side) {
        auto move = reinterpret_cast<vorlane_move_fn>(dlsym(library, VORLANE_PLUGIN_MOVE));
        return move(id, board, side, -1);
    });
    release(id);
    dlclose(library);
}

void pluginThroughHost(benchmark::State& state)
{
    const Plugin& plugin = plugins[state.range(0)];
    match::EngineSpec spec;
    spec.library = plugin.library;
    spec.parameter = plugin.parameter;
    auto engine = match::makeEngine(spec);
    timeMoves(state, [&](const char* board, char side) { return engine->move(board, side, -1); });
}

void registerPluginCalls()
{
    const int count = static_cast<int>(positions().size());
    for (int i = 0; i < 2; ++i) {
        benchmark::RegisterBenchmark((std::string("pluginInProcess/") + plugins[i].name).c_str(), pluginInProcess)
            ->Arg(i)
            ->Iterations(4 * count)
            ->Unit(benchmark::kMicrosecond);
        benchmark::RegisterBenchmark((std::string("pluginThroughHost/") + plugins[i].name).c_str(), pluginThroughHost)
            ->Arg(i)
            ->Iterations(4 * count)
            ->Unit(benchmark::kMicrosecond);
    }
}
#endif

void fullEvaluation(benchmark::State& state)
{
    const std::vector<Position>& set = positions();
    engines::recursion::FastEngine engine(0);
    engines::basic::GameStateEvaluation evaluation(0);
    size_t i = 0;
    for (auto _ : state) {
        const Position& p = set[i++ % set.size()];
        evaluation.clear();
        engine.evaluate(&evaluation, p.board.c_str(), p.side, p.side == 'X' ? 'O' : 'X');
        benchmark::DoNotOptimize(evaluation.getAttack()[180]);
    }
}

// The search's step: two new stones applied to an evaluation and undone.
void incrementalPair(benchmark::State& state)
{
    struct Prepared {
        std::string board;
        char side;
        int p, q;
        ot::RefPtr<engines::basic::GameStateEvaluation> evaluation;
    };
    engines::recursion::FastEngine engine(0);
    engine.setRestoreStack(new engines::recursion::StackToRestoreOriginalEvaluation());
    std::vector<Prepared> prepared;
    for (const Position& p : positions()) {
        engines::recursion::ResultMove list;
        const int empty = static_cast<int>(std::count(p.board.begin(), p.board.end(), 'N'));
        if (empty < 2)
            continue;
        engine.evaluateBestMove(&list, p.board.c_str(), empty, p.side);
        const int first = list.getNextBestMove(p.board.c_str())->getPosition();
        const int second = list.getNextBestMove(p.board.c_str())->getPosition();
        Prepared item{p.board, p.side, first, second, list.getEvaluation()};
        item.board[first] = p.side;
        item.board[second] = p.side == 'X' ? 'O' : 'X';
        prepared.push_back(item);
    }
    size_t i = 0;
    for (auto _ : state) {
        Prepared& item = prepared[i++ % prepared.size()];
        const char other = item.side == 'X' ? 'O' : 'X';
        engine.applyMovePair(item.evaluation.get(), &item.board[0], item.side, other, item.p, item.q);
        benchmark::DoNotOptimize(item.evaluation->getAttack()[item.p]);
        engine.restoreSquares(item.evaluation.get());
        engine.restoreSquares(item.evaluation.get());
    }
}

} // namespace

BENCHMARK(fullEvaluation);
BENCHMARK(incrementalPair);

int main(int argc, char** argv)
{
    benchmark::Initialize(&argc, argv);
    if (benchmark::ReportUnrecognizedArguments(argc, argv))
        return 1;
    int fours = 0, threes = 0;
    for (const Position& p : positions()) {
        const int threat = longestThreat(p.board);
        fours += threat >= 4;
        threes += threat == 3;
    }
    std::fprintf(stderr, "positions: %zu (%d with a four, %d with a three as the strongest threat)\n",
                 positions().size(), fours, threes);
    registerMoveTimes();
#ifdef VORLANE_BENCH_PLUGINS
    registerPluginCalls();
#endif
    benchmark::RunSpecifiedBenchmarks();
    benchmark::Shutdown();
    std::uint64_t total = 0;
    for (const auto& entry : nodesByCode()) {
        std::printf("nodes %d: %llu\n", entry.first, static_cast<unsigned long long>(entry.second));
        total += entry.second;
    }
    std::printf("Bench: %llu\n", static_cast<unsigned long long>(total));
    return 0;
}
