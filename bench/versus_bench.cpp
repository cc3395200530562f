// One versus battle frame of four computer fighters on a sample stage, against the 16.7 ms
// frame budget it must fit: the update alone, and the update with the draw of a chase view on
// the offscreen device at 640 x 480; the headless battle's speed (simulated seconds per wall
// second); and the load of such a battle (the load frame alone).
// The times are the timed parts only; each reports its share of the budget ("of_frame": 1.0 is
// a whole frame at 60 frames a second).
#include "battle/stage_file.h"
#include "bench/bench_clock.h"
#include "bench/bench_main.h"
#include "engine/graphics/camera.h"
#include "engine/graphics/device.h"
#include "engine/graphics/render_queue.h"
#include "engine/graphics/render_state.h"
#include "modes/battle_view.h"
#include "modes/versus_state.h"
#include "platform/gfx/gfx.h"
#include "shell/game.h"
#include "shell/scene_draw.h"
#include "tools/match/match_runner.h"

#include <benchmark/benchmark.h>
#include <chrono>
#include <cstdarg>
#include <cstdio>
#include <cstdlib>
#include <dlfcn.h>
#include <fcntl.h>
#include <epoxy/gl.h>
#include <map>
#include <pthread.h>
#include <string>
#include <unistd.h>
#include <vector>

// The file reads of a load, recorded as the program makes them (its stdio calls and its reads
// by position pass through these while recording) so they can be replayed with nothing else
// done.
namespace {
struct FileStep {
    enum Kind { OPEN, SEEK, READ, CLOSE } kind;
    size_t file; // the open it belongs to
    std::string path;
    long offset;
    int whence;
    size_t bytes;
    bool positional; // an open whose reads are by position (a pack's entries)
};
// Only the loading thread's calls are recorded (the music's stream thread reads as it plays).
bool Recording = false;
pthread_t RecordingThread;
std::vector<FileStep> Steps;
std::map<FILE*, size_t> OpenFiles;
std::map<int, size_t> OpenHandles;

bool Records() {
    return Recording && pthread_equal(pthread_self(), RecordingThread);
}

template <typename F> F Real(const char* name) {
    return reinterpret_cast<F>(dlsym(RTLD_NEXT, name));
}
} // namespace

extern "C" FILE* fopen(const char* path, const char* mode) {
    static auto real = Real<FILE* (*)(const char*, const char*)>("fopen");
    FILE* f = real(path, mode);
    if (Records() && f) {
        OpenFiles[f] = Steps.size();
        Steps.push_back({FileStep::OPEN, Steps.size(), path, 0, 0, 0, false});
    }
    return f;
}
extern "C" int fseek(FILE* f, long offset, int whence) {
    static auto real = Real<int (*)(FILE*, long, int)>("fseek");
    if (Records() && OpenFiles.count(f))
        Steps.push_back({FileStep::SEEK, OpenFiles[f], "", offset, whence, 0, false});
    return real(f, offset, whence);
}
extern "C" size_t fread(void* to, size_t size, size_t count, FILE* f) {
    static auto real = Real<size_t (*)(void*, size_t, size_t, FILE*)>("fread");
    if (Records() && OpenFiles.count(f))
        Steps.push_back({FileStep::READ, OpenFiles[f], "", 0, 0, size * count, false});
    return real(to, size, count, f);
}
extern "C" int fclose(FILE* f) {
    static auto real = Real<int (*)(FILE*)>("fclose");
    if (Records() && OpenFiles.count(f)) {
        Steps.push_back({FileStep::CLOSE, OpenFiles[f], "", 0, 0, 0, false});
        OpenFiles.erase(f);
    }
    return real(f);
}

// A read by position is recorded as a seek from the start and a read.
extern "C" int open(const char* path, int flags, ...) {
    static auto real = Real<int (*)(const char*, int, ...)>("open");
    va_list rest;
    va_start(rest, flags);
    const mode_t mode = (flags & O_CREAT) ? mode_t(va_arg(rest, int)) : 0;
    va_end(rest);
    const int handle = real(path, flags, mode);
    if (Records() && handle >= 0 && (flags & O_ACCMODE) == O_RDONLY) {
        OpenHandles[handle] = Steps.size();
        Steps.push_back({FileStep::OPEN, Steps.size(), path, 0, 0, 0, true});
    }
    return handle;
}
extern "C" ssize_t pread(int handle, void* to, size_t bytes, off_t offset) {
    static auto real = Real<ssize_t (*)(int, void*, size_t, off_t)>("pread");
    if (Records() && OpenHandles.count(handle)) {
        Steps.push_back({FileStep::SEEK, OpenHandles[handle], "", long(offset), SEEK_SET, 0, true});
        Steps.push_back({FileStep::READ, OpenHandles[handle], "", 0, 0, bytes, true});
    }
    return real(handle, to, bytes, offset);
}
extern "C" int close(int handle) {
    static auto real = Real<int (*)(int)>("close");
    if (Records() && OpenHandles.count(handle)) {
        Steps.push_back({FileStep::CLOSE, OpenHandles[handle], "", 0, 0, 0, true});
        OpenHandles.erase(handle);
    }
    return real(handle);
}

namespace {
// The recorded steps done again with plain stdio calls: the same seeks and reads of the same
// sizes. As opened: each file opened and closed where the load did. Per entry: each read by
// position (a pack's entry) in an open, seek, read and close of its own, as a load that opens
// the pack for every entry would; other files as opened. How many opens.
size_t ReplayFileSteps(const std::vector<FileStep>& steps, bool perEntry) {
    std::map<size_t, FILE*> files;
    std::map<size_t, std::string> paths;
    std::vector<char> buffer;
    size_t opens = 0;
    const FileStep* seek = nullptr;
    for (const FileStep& s : steps) {
        if (perEntry && s.positional) {
            // The pack's own open and close become the opens of its entries.
            if (s.kind == FileStep::OPEN) paths[s.file] = s.path;
            if (s.kind == FileStep::SEEK) seek = &s;
            if (s.kind != FileStep::READ) continue;
            FILE* f = fopen(paths[s.file].c_str(), "rb");
            ++opens;
            if (!f) continue;
            if (seek) fseek(f, seek->offset, seek->whence);
            if (buffer.size() < s.bytes) buffer.resize(s.bytes);
            benchmark::DoNotOptimize(fread(buffer.data(), 1, s.bytes, f));
            fclose(f);
            continue;
        }
        switch (s.kind) {
        case FileStep::OPEN:
            files[s.file] = fopen(s.path.c_str(), "rb");
            ++opens;
            break;
        case FileStep::SEEK:
            if (files[s.file]) fseek(files[s.file], s.offset, s.whence);
            break;
        case FileStep::READ:
            if (buffer.size() < s.bytes) buffer.resize(s.bytes);
            if (files[s.file]) benchmark::DoNotOptimize(fread(buffer.data(), 1, s.bytes, files[s.file]));
            break;
        case FileStep::CLOSE:
            if (files[s.file]) fclose(files[s.file]);
            files.erase(s.file);
            break;
        }
    }
    for (auto& f : files)
        if (f.second) fclose(f.second);
    return opens;
}
} // namespace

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

// The same load against the yardstick of its own file reads replayed plainly: each iteration
// records the load frame's opens, seeks and reads (the versus scene set up before it), then
// does them again with nothing else. The goal's yardstick ("ratio") is the replay per entry:
// every entry the load read opened, read and closed on its own, so a load that keeps fewer
// opens does not shrink it; "run_ratio" is against the replay of the load's own opens.
void BM_VersusLoadAgainstPlainReplay(benchmark::State& state) {
    std::string error;
    const MatchOptions o = FourFighters(false);
    if (!Started()) {
        state.SkipWithError("the game does not start");
        return;
    }
    double load = 0, loadCpu = 0;
    double replay[2] = {0, 0}, replayCpu[2] = {0, 0};
    size_t opens[2] = {0, 0};
    for (auto _ : state) {
        Steps.clear();
        OpenFiles.clear();
        OpenHandles.clear();
        double ms = 0, cpu = 0;
        bool loaded = SetUpMatch(o, &error);
        RecordingThread = pthread_self();
        Recording = loaded;
        loaded = loaded && LoadSetUpMatch(o, &ms, &error, &cpu);
        Recording = false;
        if (!loaded) {
            state.SkipWithError(error.c_str());
            return;
        }
        EndMatch();
        load += ms;
        loadCpu += cpu;
        for (int perEntry = 0; perEntry < 2; ++perEntry) {
            const auto start = std::chrono::steady_clock::now();
            const double startCpu = ThreadCpuSeconds();
            opens[perEntry] = ReplayFileSteps(Steps, perEntry == 1);
            replayCpu[perEntry] += (ThreadCpuSeconds() - startCpu) * 1000.0;
            replay[perEntry] +=
                std::chrono::duration<double, std::milli>(std::chrono::steady_clock::now() - start).count();
        }
        state.SetIterationTime(ms / 1000.0);
    }
    const double n = double(state.iterations());
    state.counters["opens"] = double(opens[1]);
    state.counters["replay_ms"] = replay[1] / n;
    state.counters["ratio"] = replay[1] > 0 ? load / replay[1] : 0;
    // The same in the loading thread's CPU time, which a busy machine does not stretch.
    state.counters["replay_cpu_ms"] = replayCpu[1] / n;
    state.counters["cpu_ratio"] = replayCpu[1] > 0 ? loadCpu / replayCpu[1] : 0;
    state.counters["run_opens"] = double(opens[0]);
    state.counters["run_replay_ms"] = replay[0] / n;
    state.counters["run_ratio"] = replay[0] > 0 ? load / replay[0] : 0;
}
BENCHMARK(BM_VersusLoadAgainstPlainReplay)->Unit(benchmark::kMillisecond)->UseManualTime()->Iterations(10);
} // namespace

namespace {
// The yardstick of the battle frame's drawing: the fighter drawing benchmark's frame without
// the fighters (the stage alone, from the same camera, at the same size), drawn here on the
// battle's own stage and device, to its last pixel; its thread CPU milliseconds.
double StageOnlyFrameMs() {
    CStage* stage = VersusState.Flow.CurrentStage;
    if (!stage) return 0;
    const CkldVector3 eye = CkldVector3::Make(0, 4, -20), at = CkldVector3::Make(0, 0, 20),
                      up = CkldVector3::Make(0, 1, 0);
    const double start = ThreadCpuSeconds();
    BeginFrame();
    Set3DMode();
    SetProjection(60, -1.0f, 0.1f, 20000.0f, 0);
    SetupCamera(0, 1, &eye, &at, &up, 0);
    SetModelShaderConstants();
    stage->Draw(0, GetShaderLevel());
    FlushRenderQueue();
    GfxEndScene();
    glFinish();
    return (ThreadCpuSeconds() - start) * 1000.0;
}

// One watched battle frame (the game's update, the chase view, the scene's drawing, the present)
// in thread CPU milliseconds; a battle that ends is loaded again, outside the time.
double WatchedFrameMs(const MatchOptions& o) {
    double update = 0, draw = 0;
    double start = ThreadCpuSeconds();
    if (!StepMatch(o, &update, &draw)) {
        std::string error;
        LoadMatch(o, nullptr, &error);
        start = ThreadCpuSeconds();
        StepMatch(o, &update, &draw);
    }
    return (ThreadCpuSeconds() - start) * 1000.0;
}

// The watched versus frame of four fighters against the stage-only frame, timed in turn in each
// iteration on the software renderer drawing on this thread.
void BM_VersusFrameAgainstStageOnly(benchmark::State& state) {
    std::string error;
    const MatchOptions o = FourFighters(true);
    if (!Started() || !LoadMatch(o, nullptr, &error)) {
        state.SkipWithError(error.empty() ? "the game does not start" : error.c_str());
        return;
    }
    double frame = 0, stage = 0;
    for (auto _ : state) {
        const double ms = WatchedFrameMs(o);
        frame += ms;
        stage += StageOnlyFrameMs();
        state.SetIterationTime(ms / 1000.0);
    }
    EndMatch();
    const double n = double(state.iterations());
    state.counters["stage_only_ms"] = stage / n;
    state.counters["ratio"] = stage > 0 ? frame / stage : 0;
}
BENCHMARK(BM_VersusFrameAgainstStageOnly)->Unit(benchmark::kMillisecond)->UseManualTime()->Iterations(200);

// Where the watched frame's draw goes: each battle frame is stepped and drawn whole, then drawn
// again with each pass of the battle view left out in turn, and with no view pass at all (what
// the draw costs besides the view: the clear, the scene's own drawing, the present). The
// counters are each draw's thread CPU milliseconds: a pass costs the whole draw less the draw
// without it.
void BM_VersusFrameByPass(benchmark::State& state) {
    std::string error;
    const MatchOptions o = FourFighters(true);
    if (!Started() || !LoadMatch(o, nullptr, &error)) {
        state.SkipWithError(error.empty() ? "the game does not start" : error.c_str());
        return;
    }
    struct Pass {
        const char* name;
        uint32_t bit;
    };
    const Pass passes[] = {{"stage", VIEW_STAGE},     {"shots", VIEW_SHOTS},
                           {"markers", VIEW_MARKERS}, {"fighters", VIEW_FIGHTERS},
                           {"shadows", VIEW_SHADOWS}, {"effects", VIEW_EFFECTS},
                           {"walls", VIEW_WALLS},     {"afterimage", VIEW_AFTERIMAGE},
                           {"hud", VIEW_HUD},         {"view", VIEW_ALL_PASSES}};
    const size_t count = sizeof passes / sizeof passes[0];
    std::vector<double> without(count, 0.0);
    double whole = 0, update = 0, stage = 0;
    for (auto _ : state) {
        const double start = ThreadCpuSeconds();
        double u = 0, d = 0;
        if (!StepMatch(o, &u, &d)) {
            LoadMatch(o, nullptr, &error);
            state.SetIterationTime(0);
            continue;
        }
        const double frame = (ThreadCpuSeconds() - start) * 1000.0;
        update += u;
        // The whole draw again, so every figure is a draw of the same frame after a draw.
        double t = ThreadCpuSeconds();
        DrawMatchFrame();
        whole += (ThreadCpuSeconds() - t) * 1000.0;
        for (size_t p = 0; p < count; ++p) {
            BattleViewPasses = VIEW_ALL_PASSES & ~passes[p].bit;
            t = ThreadCpuSeconds();
            DrawMatchFrame();
            without[p] += (ThreadCpuSeconds() - t) * 1000.0;
        }
        BattleViewPasses = VIEW_ALL_PASSES;
        stage += StageOnlyFrameMs();
        state.SetIterationTime(frame / 1000.0);
    }
    EndMatch();
    const double n = double(state.iterations());
    state.counters["update_ms"] = update / n;
    state.counters["draw_ms"] = whole / n;
    state.counters["stage_only_ms"] = stage / n;
    for (size_t p = 0; p < count; ++p) {
        state.counters[std::string("without_") + passes[p].name + "_ms"] = without[p] / n;
        // The frame's ratio to the stage-only frame were the pass not drawn.
        if (passes[p].bit == VIEW_EFFECTS && stage > 0)
            state.counters["ratio_without_effects"] = (update + without[p]) / stage;
    }
    if (stage > 0) state.counters["ratio"] = (update + whole) / stage;
}
BENCHMARK(BM_VersusFrameByPass)->Unit(benchmark::kMillisecond)->UseManualTime()->Iterations(150);
} // namespace

int main(int argc, char** argv) {
    return RunDrawingBenchmarks(argc, argv);
}
