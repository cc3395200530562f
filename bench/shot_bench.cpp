// 500 live shots of mixed categories with four sample fighters on a sample stage: one frame of
// their update and every hit pass (shot pairs, each fighter, the stage), and their drawing on
// the offscreen device. The list is topped up to 500 between frames, outside the timing.
// Beside them, as yardsticks: the swept-sphere tests of as many pairs alone (timed in each
// frame's iteration too, for the frame's ratio and its parts'), the same test of every pair of
// the frame's own shots, and 500 of the shots' meshes drawn directly.
// The frame is timed once more with the walk over every pair that the pair pass replaced.
#include "battle/effect_instance.h"
#include "battle/effect_table.h"
#include "battle/shot_draw.h"
#include "battle/shot_effects.h"
#include "battle/shot_hits.h"
#include "battle/shot_list.h"
#include "battle/stage_file.h"
#include "battle/stage_load.h"
#include "bench/bench_battle.h"
#include "bench/bench_clock.h"
#include "engine/data_packs.h"
#include "engine/frame_timer.h"
#include "engine/game_profile.h"
#include "engine/graphics/camera.h"
#include "engine/graphics/draw_front.h"
#include "engine/graphics/render_queue.h"
#include "engine/graphics/render_state.h"
#include "engine/graphics/resource_tables.h"
#include "engine/math/geometry.h"
#include "fighter/chara_record.h"
#include "fighter/player_chara.h"
#include "modes/battle_reset.h"
#include "platform/gfx/gfx.h"
#include "platform/sys/sys.h"
#include "shell/index_files.h"
#include "shell/resource_catalogue.h"
#include "tests/support/offscreen_device.h"
#include "tests/support/shot_kit.h"
#include "tests/support/sound_harness.h"
#include "tests/support/temp_folder.h"
#include "tools/sample_content/sample_builder.h"

#include <benchmark/benchmark.h>
#include <memory>
#include <vector>

namespace {
double CpuMicros() {
    return ThreadCpuSeconds() * 1e6;
}

const uint32_t kShots = 500;
// Flying types of every category but the figures: billboards, beams, effect shots, spinners,
// trail meshes, a mesh, a marker, an area burst.
const uint8_t kMix[] = {0, 3, 4, 26, 11, 22, 37, 7, 9, 86, 63, 144, 133, 52, 102, 89};

struct ShotBattle {
    std::unique_ptr<TempFolder> folder;
    CStage* stage = nullptr;
    CChara* fighters[4] = {};
    bool ready = false;

    ShotBattle() {
        std::string reason;
        if (!StartOffscreenDevice() || !StartTestSound(FIRST_FREE_SOUND)) return;
        folder = std::make_unique<TempFolder>(true);
        if (!BuildSampleContent(folder->Path(), &reason) || !OpenDataPacks() || !LoadCharaUnity() ||
            !LoadStageUnity())
            return;
        InitEffectList();
        InitShots();
        InstallResourceTableQueueSources();
        ResizeEffectTable(FIRST_FREE_EFFECT);
        const CatalogueEntry* entries = GetCatalogueEntries();
        for (size_t i = 0; i < GetCatalogueEntryCount(); ++i) {
            const CatalogueEntry& e = entries[i];
            if (e.kind == CAT_EFFECT)
                LoadEffectDefinition(e.name, e.slot, 0, "Effect\\", &GetPackFiles()[e.pack]);
            else if (e.kind != CAT_SOUND)
                LoadCatalogueEntry(e, GetPackFiles());
        }
        LoadStageResources = [](CStage* s, CPackFile* pack, uint16_t* t, uint16_t* m, uint16_t* e,
                                uint32_t shake) { return s->LoadResources(pack, t, m, e, shake); };
        ResetBattleResources();
        if (!LoadStage(0)) return;
        stage = GetStage(0);
        SetBattleStage(stage);
        for (uint8_t i = 0; i < 4; ++i) {
            CPlayerChara* f = NewBenchFighter(i, stage);
            if (!f) return;
            f->UpdatePose();
            fighters[i] = f;
        }
        SysSrand(1);
        FrameMs = 17;
        FrameSeconds = 0.017f;
        ready = true;
    }
    ~ShotBattle() { EndBenchBattle(fighters, 4); }

    float Random(float range) { return float(SysRand() % 2001) / 1000.0f * range - range; }

    void TopUp() {
        while (GetLiveShotCount() < kShots) {
            const uint8_t type = kMix[uint32_t(SysRand()) % sizeof kMix];
            const CkldVector3 at = CkldVector3::Make(Random(220), Random(80), Random(220));
            CChara* owner = fighters[uint32_t(SysRand()) % 4];
            CChara* target = fighters[uint32_t(SysRand()) % 4];
            if (!CreateShot(&at, nullptr, 0, type, owner, target, 0xFFFF)) break;
        }
    }

    // The microseconds of a frame's parts, summed over frames.
    struct Parts {
        double effects = 0, updates = 0, pairs = 0, fighters = 0, stage = 0;
    };

    // One frame, its parts' microseconds added to `parts`. With `everyPair` the pair pass is
    // the walk over every pair it replaced.
    void Frame(Parts* parts = nullptr, bool everyPair = false) {
        Parts none;
        Parts& p = parts ? *parts : none;
        double t = CpuMicros(), now;
        auto lap = [&](double* part) {
            now = CpuMicros();
            *part += now - t;
            t = now;
        };
        UpdateEffects();
        lap(&p.effects);
        UpdateShots();
        for (CChara* f : fighters) {
            f->displacement = CkldVector3();
            ApplyShotForces(f);
        }
        lap(&p.updates);
        if (everyPair)
            HitEveryShotPair(1, ClashShotsWithKeys);
        else
            HitShotsOnShots(1);
        lap(&p.pairs);
        for (CChara* f : fighters)
            HitShotsOnChara(f);
        lap(&p.fighters);
        HitShotsOnStage(stage);
        lap(&p.stage);
    }

    // Where each live shot is, its radius and its step, for the yardstick of the same shots.
    void Snapshot(std::vector<CkldVector3>* at, std::vector<float>* radius, std::vector<CkldVector3>* step) {
        at->clear();
        radius->clear();
        step->clear();
        for (CShot* s : LiveShots()) {
            at->push_back(s->position);
            radius->push_back(s->param.radius);
            step->push_back(s->step);
        }
    }
};

ShotBattle& Battle() {
    static ShotBattle battle;
    return battle;
}

// The yardstick of the pair pass: the swept-sphere test for every pair of 500 spheres.
uint32_t SweptSpheresOfEveryPair() {
    static std::vector<CkldVector3> at, step;
    if (at.empty())
        for (uint32_t i = 0; i < kShots; ++i) {
            at.push_back(CkldVector3::Make(float(i % 20) * 20, float(i / 20 % 5) * 20, float(i / 100) * 20));
            step.push_back(CkldVector3::Make(1, 0.5f, -1));
        }
    uint32_t touches = 0;
    for (uint32_t i = 0; i < kShots; ++i)
        for (uint32_t j = i + 1; j < kShots; ++j) {
            CkldVector3 a = at[i], c = at[j];
            touches += uint32_t(IntersectMovingSpheres(&a, 1.0f, &step[i], &c, 1.0f, &step[j], nullptr, 0));
        }
    return touches;
}

// The same test for every pair of the frame's own shots as they stood before it (their
// places, radii and steps): beside the fixed yardstick, what an all-pairs test of these shots
// costs, most pairs of which move apart rather than together.
uint32_t SweptSpheresOfEveryShotPair(const std::vector<CkldVector3>& at, const std::vector<float>& radius,
                                     const std::vector<CkldVector3>& step) {
    uint32_t touches = 0;
    for (size_t i = 0; i < at.size(); ++i)
        for (size_t j = i + 1; j < at.size(); ++j) {
            CkldVector3 a = at[i], c = at[j];
            touches += uint32_t(
                IntersectMovingSpheres(&a, radius[i], &step[i], &c, radius[j], &step[j], nullptr, 0));
        }
    return touches;
}

// The frame, and in each iteration the yardsticks beside it, all in the thread's CPU time; the
// ratios of the whole frame and of its parts to the yardstick.
void FrameAgainstYardstick(benchmark::State& state, bool everyPair) {
    ShotBattle& b = Battle();
    if (!b.ready) return state.SkipWithError("the sample battle did not load");
    double frame = 0, yardstick = 0, sameShots = 0;
    ShotBattle::Parts parts;
    std::vector<CkldVector3> at, step;
    std::vector<float> radius;
    for (auto _ : state) {
        b.TopUp();
        state.PauseTiming();
        b.Snapshot(&at, &radius, &step);
        state.ResumeTiming();
        double t = CpuMicros();
        b.Frame(&parts, everyPair);
        const double us = CpuMicros() - t;
        frame += us;
        t = CpuMicros();
        benchmark::DoNotOptimize(SweptSpheresOfEveryPair());
        yardstick += CpuMicros() - t;
        t = CpuMicros();
        benchmark::DoNotOptimize(SweptSpheresOfEveryShotPair(at, radius, step));
        sameShots += CpuMicros() - t;
        state.SetIterationTime(us / 1e6);
    }
    const double n = double(state.iterations());
    auto ratio = [&](double us) { return yardstick > 0 ? us / yardstick : 0; };
    state.counters["shots"] = double(GetLiveShotCount());
    state.counters["yardstick_us"] = yardstick / n;
    state.counters["ratio"] = ratio(frame);
    state.counters["pair_pass_us"] = parts.pairs / n;
    state.counters["pair_pass_ratio"] = ratio(parts.pairs);
    state.counters["effects_ratio"] = ratio(parts.effects);
    state.counters["updates_ratio"] = ratio(parts.updates);
    state.counters["fighters_ratio"] = ratio(parts.fighters);
    state.counters["stage_ratio"] = ratio(parts.stage);
    // Against the all-pairs test of the frame's own shots.
    state.counters["same_shots_us"] = sameShots / n;
    state.counters["same_shots_ratio"] = sameShots > 0 ? frame / sameShots : 0;
}

void BM_FiveHundredShotsOneFrame(benchmark::State& state) {
    FrameAgainstYardstick(state, false);
}
BENCHMARK(BM_FiveHundredShotsOneFrame)->Unit(benchmark::kMicrosecond)->UseManualTime();

// The same frame with the walk over every pair in place of the pass's broad phase.
void BM_FiveHundredShotsOneFrameEveryPair(benchmark::State& state) {
    FrameAgainstYardstick(state, true);
}
BENCHMARK(BM_FiveHundredShotsOneFrameEveryPair)->Unit(benchmark::kMicrosecond)->UseManualTime();

void BM_SweptSpheresOfEveryPair(benchmark::State& state) {
    for (auto _ : state)
        benchmark::DoNotOptimize(SweptSpheresOfEveryPair());
}
BENCHMARK(BM_SweptSpheresOfEveryPair)->Unit(benchmark::kMicrosecond);

void LookAtTheStage() {
    Set3DMode();
    SetProjection(60, -1.0f, 0.1f, 20000.0f, 0);
    const CkldVector3 eye = CkldVector3::Make(0, 150, -400), at = CkldVector3(),
                      up = CkldVector3::Make(0, 1, 0);
    SetupCamera(0, 1, &eye, &at, &up, 0);
}

void BM_FiveHundredShotsDrawn(benchmark::State& state) {
    ShotBattle& b = Battle();
    if (!b.ready) return state.SkipWithError("the sample battle did not load");
    b.TopUp();
    b.Frame();
    b.TopUp();
    LookAtTheStage();
    // The first draw of each kind builds its device program: not what a frame costs.
    DrawShots(0);
    FlushRenderQueue();
    for (auto _ : state) {
        GfxClear(GFXCLEAR_TARGET | GFXCLEAR_ZBUFFER, 0xFF000000, 1.0f, 0);
        DrawShots(0);
        FlushRenderQueue();
    }
}
BENCHMARK(BM_FiveHundredShotsDrawn)->Unit(benchmark::kMicrosecond);

// The yardstick of the drawing: 500 of the shots' meshes drawn directly.
void BM_FiveHundredMeshesDrawn(benchmark::State& state) {
    ShotBattle& b = Battle();
    if (!b.ready) return state.SkipWithError("the sample battle did not load");
    LookAtTheStage();
    std::vector<CkldMatrix> worlds(kShots);
    for (uint32_t i = 0; i < kShots; ++i) {
        const CkldVector3 at = CkldVector3::Make(b.Random(220), b.Random(80), b.Random(220));
        worlds[i].SetTranslation(&at);
    }
    for (uint32_t i = 0; i < kShots; ++i)
        DrawMesh(&worlds[i], uint16_t(1 + i % 16));
    for (auto _ : state) {
        GfxClear(GFXCLEAR_TARGET | GFXCLEAR_ZBUFFER, 0xFF000000, 1.0f, 0);
        for (uint32_t i = 0; i < kShots; ++i)
            DrawMesh(&worlds[i], uint16_t(1 + i % 16));
    }
}
BENCHMARK(BM_FiveHundredMeshesDrawn)->Unit(benchmark::kMicrosecond);
} // namespace

BENCHMARK_MAIN();
