// The game's start-up on the sample content: from the start of the initialisation to the
// end of loading (the splash's key prompt), and the whole fixed-resource load against
// reading the same pack bytes with plain reads.
#include "bench/bench_clock.h"
#include "engine/app_window.h"
#include "engine/data_packs.h"
#include "engine/frame_timer.h"
#include "engine/task_list.h"
#include "platform/window/input.h"
#include "platform/window/input_keys.h"
#include "platform/sys/sys.h"
#include "shell/game.h"
#include "shell/game_services.h"
#include "shell/loading_lock.h"
#include "shell/resource_catalogue.h"
#include "shell/title_scene.h"
#include "tests/support/game_process.h"
#include "tests/support/temp_folder.h"

#include <benchmark/benchmark.h>

#include <atomic>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <string>
#include <thread>
#include <unistd.h>

namespace {
using Clock = std::chrono::steady_clock;

double SecondsSince(Clock::time_point t) {
    return std::chrono::duration<double>(Clock::now() - t).count();
}

// The engine started once for the whole run, in a game folder with the sample content.
struct BenchGame {
    TempFolder folder;
    bool ready = false;
    bool gameUp = false;
    std::string failure;

    BenchGame() {
        if (!MakeGameFolder(folder, &failure)) return;
        setenv("TEMP", folder.File("tmp").c_str(), 1);
        GameServiceTable& s = GameServices;
        if (!s.CreateWindow(&AppWindow, WindowProc) || !s.InitGraphics(&AppWindow) || !s.InitSound() ||
            !s.InitInput() || !s.InitMoviePlayer() || !s.InitEffectSystem()) {
            failure = "the engine does not start";
            return;
        }
        InitFrameTimer(0);
        CreateTaskList();
        // The window creation made the program's folder current; the game reads from its own.
        SysSetCurrentFolder(folder.Path());
        ready = true;
    }

    // One whole initialisation; the seconds from its start to the end of loading (or, with
    // toMenu, to the first drawn frame of the title menu, the logos skipped by the key), or -1.
    double StartUp(bool toMenu = false) {
        SetLoaderState(LOADER_ANSWERED);
        InputInjectEnable(true);
        InputInjectKey(DIK_Z, false);
        std::atomic<double> loaded{-1.0};
        std::atomic<bool> done{false};
        Clock::time_point start = Clock::now();
        // Once loading has ended player 0 taps a key until the splash lets the game go on:
        // the splash polls its keys only while its prompt shows.
        std::thread player([&] {
            while (GetLoaderState() != LOADER_LOADING)
                std::this_thread::sleep_for(std::chrono::microseconds(200));
            while (GetLoaderState() == LOADER_LOADING)
                std::this_thread::sleep_for(std::chrono::microseconds(200));
            loaded = SecondsSince(start);
            for (bool down = true; !done; down = !down) {
                InputInjectKey(DIK_Z, down);
                std::this_thread::sleep_for(std::chrono::milliseconds(60));
            }
        });
        int ok = GameServices.InitGame(0, &AppWindow);
        double menu = -1.0;
        if (ok && toMenu) {
            WaitFrame(&AppWindow);
            while (SecondsSince(start) < 60.0) {
                if (!RunFramePass()) break;
                if (TitleScene.subState == TITLE_MENU && GetDrawDue()) {
                    menu = SecondsSince(start);
                    break;
                }
            }
        }
        done = true;
        player.join();
        InputInjectKey(DIK_Z, false);
        gameUp = true;
        if (toMenu) return menu;
        return ok ? loaded.load() : -1.0;
    }

    void Release() {
        if (!gameUp) return;
        DestroyTasks();
        CreateTaskList();
        GameServices.ReleaseGameData();
        gameUp = false;
    }

    // The engine's threads end before the program does.
    void ShutDown() {
        Release();
        if (!ready) return;
        GameServiceTable& s = GameServices;
        DestroyTasks();
        s.ReleaseEffectSystem();
        s.ShutdownGraphics();
        s.ShutdownSound();
        s.ShutdownInput();
        s.ShutdownMoviePlayer();
        EndFrameTimer();
        ready = false;
    }
};

BenchGame* TheGame = nullptr;
BenchGame& Game() {
    if (!TheGame) TheGame = new BenchGame();
    return *TheGame;
}

// The catalogue's rows read as plain bytes: open, seek, read, close, as each load does.
size_t PlainReadCatalogue() {
    const CatalogueEntry* entries = GetCatalogueEntries();
    CPackFile* packs = GetPackFiles();
    size_t total = 0;
    for (size_t i = 0; i < GetCatalogueEntryCount(); ++i) {
        const CatalogueEntry& e = entries[i];
        if (e.phase == PHASE_S1 || e.pack >= DATA_PACK_COUNT) continue;
        const tag_KLDPACKENTRY* entry = packs[e.pack].FindEntry(e.name);
        if (!entry) continue;
        FILE* f = SysOpenFile(DataPackPaths[e.pack], "rb");
        if (!f) continue;
        std::string bytes(entry->size, '\0');
        if (fseek(f, long(entry->offset), SEEK_SET) == 0) total += fread(bytes.data(), 1, bytes.size(), f);
        fclose(f);
        benchmark::DoNotOptimize(bytes.data());
    }
    return total;
}
} // namespace

// Whole start-ups, timed to the end of loading or to the first drawn menu frame.
static void TimeStartUps(benchmark::State& state, bool toMenu) {
    BenchGame& game = Game();
    if (!game.ready) {
        state.SkipWithError(game.failure.c_str());
        return;
    }
    for (auto _ : state) {
        double seconds = game.StartUp(toMenu);
        game.Release();
        if (seconds < 0) {
            state.SkipWithError(toMenu ? "the title menu was not reached" : "the start-up failed");
            return;
        }
        state.SetIterationTime(seconds);
    }
}
static void BM_StartUpToEndOfLoading(benchmark::State& state) {
    TimeStartUps(state, false);
}
BENCHMARK(BM_StartUpToEndOfLoading)->UseManualTime()->Iterations(3)->Unit(benchmark::kMillisecond);
static void BM_StartUpToFirstMenuFrame(benchmark::State& state) {
    TimeStartUps(state, true);
}
BENCHMARK(BM_StartUpToFirstMenuFrame)->UseManualTime()->Iterations(3)->Unit(benchmark::kMillisecond);

// Every fixed load of the catalogue and of the initialisation, with the plain reads of the
// same bytes and the ratio of the two as counters.
static void BM_CatalogueAgainstPlainReads(benchmark::State& state) {
    BenchGame& game = Game();
    if (!game.ready) {
        state.SkipWithError(game.failure.c_str());
        return;
    }
    if (!game.gameUp && game.StartUp() < 0) {
        state.SkipWithError("the start-up failed");
        return;
    }
    double catalogue = 0, plain = 0, catalogueCpu = 0, plainCpu = 0;
    size_t bytes = 0;
    for (auto _ : state) {
        Clock::time_point start = Clock::now();
        double cpu = ThreadCpuSeconds();
        if (!LoadResourceCatalogue() || !LoadInitGameResources()) {
            state.SkipWithError("a catalogue load failed");
            return;
        }
        catalogueCpu += ThreadCpuSeconds() - cpu;
        double seconds = SecondsSince(start);
        catalogue += seconds;
        start = Clock::now();
        cpu = ThreadCpuSeconds();
        bytes = PlainReadCatalogue();
        plainCpu += ThreadCpuSeconds() - cpu;
        plain += SecondsSince(start);
        state.SetIterationTime(seconds);
    }
    double n = double(state.iterations());
    state.counters["plain_read_ms"] = plain / n * 1000.0;
    state.counters["ratio"] = plain > 0 ? catalogue / plain : 0.0;
    // The same in the loading thread's CPU time (the software renderer draws on it), which a
    // busy machine does not stretch.
    state.counters["plain_read_cpu_ms"] = plainCpu / n * 1000.0;
    state.counters["cpu_ratio"] = plainCpu > 0 ? catalogueCpu / plainCpu : 0.0;
    state.counters["bytes"] = double(bytes);
    game.Release();
}
BENCHMARK(BM_CatalogueAgainstPlainReads)->UseManualTime()->Iterations(5)->Unit(benchmark::kMillisecond);

int main(int argc, char** argv) {
    setenv("SDL_VIDEODRIVER", "offscreen", 0);
    setenv("SDL_AUDIODRIVER", "dummy", 0);
    // The software GL renderer draws on the calling thread, as in the tests.
    setenv("LP_NUM_THREADS", "0", 0);
    // The built game and the sample builder lie beside this program's folder.
    std::string self = SysGetProgramFolder();
    if (!self.empty()) setenv("QZV_BINARY_DIR", (self + "..").c_str(), 0);
    benchmark::Initialize(&argc, argv);
    benchmark::RunSpecifiedBenchmarks();
    benchmark::Shutdown();
    if (TheGame) {
        TheGame->ShutDown();
        delete TheGame;
    }
    return 0;
}
