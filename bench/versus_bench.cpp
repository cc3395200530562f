// One versus battle frame of four computer fighters on a sample stage, against the 16.7 ms
// frame budget it must fit: the update alone, and the update with the draw of a chase view on
// the offscreen device at 640 x 480; the headless battle's speed (simulated seconds per wall
// second); and the load of such a battle (the load frame alone).
// The times are the timed parts only; each reports its share of the budget ("of_frame": 1.0 is
// a whole frame at 60 frames a second).
#include "tools/match/match_runner.h"

#include <benchmark/benchmark.h>
#include <chrono>
#include <cstdio>
#include <cstdlib>

namespace {
constexpr double kFrameBudgetMs = 1000.0 / 60.0;

MatchOptions FourFighters(bool view) {
    MatchOptions o;
    o.characters = {0, 1, 2, 3};
    o.stage = 0;
    o.timeSetting = 4; // no limit: the battle runs as long as the benchmark needs
    o.view = view;
    return o;
}

bool Started() {
    static int started = -1;
    if (started < 0) {
        std::string error;
        started = StartMatchGame(FourFighters(false), &error) ? 1 : 0;
        if (!started) fprintf(stderr, "%s\n", error.c_str());
        atexit(StopMatchGame);
    }
    return started == 1;
}

void BattleFrame(benchmark::State& state, bool view) {
    std::string error;
    const MatchOptions o = FourFighters(view);
    if (!Started() || !LoadMatch(o, nullptr, &error)) {
        state.SkipWithError(error.empty() ? "the game does not start" : error.c_str());
        return;
    }
    double total = 0;
    for (auto _ : state) {
        double update = 0, draw = 0;
        if (!StepMatch(o, &update, &draw)) {
            LoadMatch(o, nullptr, &error);
            state.SetIterationTime(0);
            continue;
        }
        const double ms = view ? update + draw : update;
        total += ms;
        state.SetIterationTime(ms / 1000.0);
    }
    EndMatch();
    state.counters["of_frame"] = total / double(state.iterations()) / kFrameBudgetMs;
}

void BM_VersusFrameUpdate(benchmark::State& state) {
    BattleFrame(state, false);
}
BENCHMARK(BM_VersusFrameUpdate)->Unit(benchmark::kMillisecond)->UseManualTime()->Iterations(600);

void BM_VersusFrameUpdateAndDraw(benchmark::State& state) {
    BattleFrame(state, true);
}
BENCHMARK(BM_VersusFrameUpdateAndDraw)->Unit(benchmark::kMillisecond)->UseManualTime()->Iterations(300);

// The headless match as qzv_match --no-view runs it: battle frames stepped one after another
// (the game's update alone), timed on the wall clock from the first frame to the last; the
// battle's simulated seconds per wall second, beside the update's own cost per frame.
void BM_HeadlessBattleSpeed(benchmark::State& state) {
    std::string error;
    const MatchOptions o = FourFighters(false);
    if (!Started() || !LoadMatch(o, nullptr, &error)) {
        state.SkipWithError(error.empty() ? "the game does not start" : error.c_str());
        return;
    }
    const uint32_t frames = 3000;
    double wall = 0, updates = 0;
    for (auto _ : state) {
        const auto start = std::chrono::steady_clock::now();
        for (uint32_t i = 0; i < frames; ++i) {
            double update = 0, draw = 0;
            if (!StepMatch(o, &update, &draw)) {
                state.SkipWithError("the battle ended early");
                return;
            }
            updates += update;
        }
        const double seconds =
            std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count();
        wall += seconds;
        state.SetIterationTime(seconds);
    }
    EndMatch();
    const double n = double(state.iterations()) * frames;
    state.counters["update_ms"] = updates / n;
    state.counters["sim_per_wall"] = wall > 0 ? n * o.frameMs / 1000.0 / wall : 0;
}
BENCHMARK(BM_HeadlessBattleSpeed)->Unit(benchmark::kMillisecond)->UseManualTime()->Iterations(3);

void BM_VersusLoadFourFighters(benchmark::State& state) {
    std::string error;
    const MatchOptions o = FourFighters(false);
    if (!Started()) {
        state.SkipWithError("the game does not start");
        return;
    }
    double total = 0;
    for (auto _ : state) {
        double load = 0;
        if (!LoadMatch(o, &load, &error)) {
            state.SkipWithError(error.c_str());
            return;
        }
        total += load;
        state.SetIterationTime(load / 1000.0);
        EndMatch();
    }
    state.counters["of_frame"] = total / double(state.iterations()) / kFrameBudgetMs;
}
BENCHMARK(BM_VersusLoadFourFighters)->Unit(benchmark::kMillisecond)->UseManualTime()->Iterations(5);
} // namespace

BENCHMARK_MAIN();
