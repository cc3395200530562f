// One battle frame of four sample fighters on the sample stage with the most collision
// triangles: each fighter's state, gauges and animation, the movement of each, the contact of
// each pair and the stage push-out, the chase cameras; the same with each fighter running
// scripted actions (melee, shots, guard, dash) and its shots flying and hitting; and the
// movement step and the pose update alone. Beside them, as yardsticks, one fighter's share of the animation work (its
// skinned model advanced and posed once) and one segment tested against every stage triangle.
#include "battle/effect_instance.h"
#include "battle/shot_hits.h"
#include "battle/shot_list.h"
#include "battle/stage_file.h"
#include "battle/stage_load.h"
#include "bench/bench_battle.h"
#include "engine/data_packs.h"
#include "engine/frame_timer.h"
#include "engine/game_profile.h"
#include "engine/graphics/resource_tables.h"
#include "engine/math/geometry.h"
#include "fighter/chara_record.h"
#include "fighter/player_chara.h"
#include "modes/battle_reset.h"
#include "platform/sys/sys.h"
#include "shell/index_files.h"
#include "tests/support/offscreen_device.h"
#include "tests/support/sound_harness.h"
#include "tests/support/temp_folder.h"
#include "tools/sample_content/sample_builder.h"

#include <benchmark/benchmark.h>
#include <cmath>
#include <memory>

namespace {
// The sample stage with the most collision triangles (each loaded once to count them).
uint32_t BusiestStage() {
    static int busiest = -1;
    if (busiest >= 0) return uint32_t(busiest);
    uint32_t most = 0;
    busiest = 0;
    for (uint32_t n = 0; n < GetGameProfile()->StageCount; ++n) {
        ResetBattleResources();
        if (!LoadStage(n)) continue;
        const uint32_t count = GetStage(n)->GetTriangleCount();
        if (count > most) {
            most = count;
            busiest = int(n);
        }
    }
    ResetBattleResources();
    return uint32_t(busiest);
}

struct SampleBattle {
    std::unique_ptr<TempFolder> folder;
    CStage* stage = nullptr;
    CChara* fighters[4] = {};
    CBattleCamera cameras[4];
    bool ready = false;

    SampleBattle() {
        if (!StartBenchBattle(folder)) return;
        if (!LoadStage(BusiestStage())) return;
        stage = GetStage(BusiestStage());
        SetBattleStage(stage);
        for (uint8_t i = 0; i < 4; ++i) {
            CPlayerChara* f = NewBenchFighter(i, stage);
            if (!f) return;
            fighters[i] = f;
        }
        for (uint8_t i = 0; i < 4; ++i)
            fighters[i]->SetTarget(fighters[(i + 1) % 4]);
        SysSrand(1);
        FrameMs = 17;
        FrameSeconds = 0.017f;
        ready = true;
    }
    ~SampleBattle() {
        EndBenchBattle(fighters, 4);
    }

    void Frame() {
        for (uint8_t i = 0; i < 4; ++i) {
            fighters[i]->RunState(&cameras[i], fighters, 4);
            fighters[i]->UpdateStatus();
            fighters[i]->UpdateAnimRate();
        }
        for (uint8_t i = 0; i < 4; ++i) {
            CChara* others[3];
            uint8_t n = 0;
            for (uint8_t j = 0; j < 4; ++j)
                if (j != i) others[n++] = fighters[j];
            fighters[i]->ApplyMovement(others, n, stage);
        }
        for (uint8_t i = 0; i < 4; ++i) {
            for (uint8_t j = uint8_t(i + 1); j < 4; ++j)
                fighters[i]->ResolveContact(fighters[j]);
            fighters[i]->PushOutOfStage(stage);
            fighters[i]->UpdateBattleCamera(&cameras[i], stage);
        }
    }
};

SampleBattle& Battle() {
    static SampleBattle battle;
    return battle;
}

void BM_FourFightersOneFrame(benchmark::State& state) {
    SampleBattle& b = Battle();
    if (!b.ready) return state.SkipWithError("the sample battle did not load");
    for (auto _ : state)
        b.Frame();
}
BENCHMARK(BM_FourFightersOneFrame)->Unit(benchmark::kMicrosecond);

// Four fighters taking turns at a combo, a shot chain, a guard and a homing dash (each action
// for 2 s, a different one for each fighter at a time), with MP kept up and their shots
// flying and hitting; placed again every 8 s.
void ScriptedCommand(CChara* f, uint32_t frame, uint8_t i) {
    f->mp = 100;
    const uint8_t free = f->state == CHARA_FREE;
    switch ((frame / 120 + i) % 4) {
    case 0:
        if (free) f->StartMeleeAttack(0, 0);
        if (f->state == CHARA_MELEE) f->request = REQUEST_MELEE;
        break;
    case 1:
        if (free) f->StartShot(0);
        if (f->state == CHARA_SHOT) f->request = REQUEST_SHOT;
        break;
    case 2:
        if (f->state != CHARA_GUARD) f->StartGuard(nullptr, 0, 0);
        f->HoldGuard(60);
        break;
    default:
        if (free) f->StartBoostDash(nullptr, -1);
        break;
    }
}

void BM_FourFightersScriptedActions(benchmark::State& state) {
    SampleBattle& b = Battle();
    if (!b.ready) return state.SkipWithError("the sample battle did not load");
    uint32_t frame = 0, shots = 0;
    for (auto _ : state) {
        const uint16_t serial = ShotSerialCounter;
        if (frame % 480 == 0)
            for (uint8_t i = 0; i < 4; ++i) {
                b.fighters[i]->SetPosition(b.stage->GetStartPosition(i));
                b.fighters[i]->hp = b.fighters[i]->maxHp;
                b.fighters[i]->state = CHARA_FREE;
            }
        UpdateShots();
        for (uint8_t i = 0; i < 4; ++i)
            ScriptedCommand(b.fighters[i], frame, i);
        b.Frame();
        for (CChara* f : b.fighters)
            HitShotsOnChara(f);
        shots += ShotSerialCounter != serial;
        ++frame;
    }
    state.counters["frames with a new shot"] = benchmark::Counter(double(shots) / frame);
}
BENCHMARK(BM_FourFightersScriptedActions)->Unit(benchmark::kMicrosecond);

// The yardstick: one fighter's model advanced by a frame and posed.
void BM_OneModelAdvancedAndPosed(benchmark::State& state) {
    SampleBattle& b = Battle();
    if (!b.ready) return state.SkipWithError("the sample battle did not load");
    CChara* f = b.fighters[0];
    CSkinMeshRecord* model = f->GetModel();
    CkldMatrix world;
    world.SetIdentity();
    for (auto _ : state) {
        model->AdvanceTime(f->skinInstance, 0.017);
        model->UpdateInstancePose(&world, f->skinInstance);
    }
}
BENCHMARK(BM_OneModelAdvancedAndPosed)->Unit(benchmark::kMicrosecond);

// The movement step of four fighters closing in on each other: each one's displacement cut
// against the stage and the others and applied (with its pose), then each pair's contact and
// each one's push out of the stage. Placed again every 64 frames so they keep meeting.
void BM_FourFightersMoveAndMeet(benchmark::State& state) {
    SampleBattle& b = Battle();
    if (!b.ready) return state.SkipWithError("the sample battle did not load");
    uint32_t frame = 0;
    for (auto _ : state) {
        if (frame++ % 64 == 0)
            for (uint8_t i = 0; i < 4; ++i)
                b.fighters[i]->SetPosition(b.stage->GetStartPosition(i));
        for (uint8_t i = 0; i < 4; ++i) {
            CChara* others[3];
            uint8_t n = 0;
            for (uint8_t j = 0; j < 4; ++j)
                if (j != i) others[n++] = b.fighters[j];
            const CkldVector3 toward = b.fighters[(i + 1) % 4]->position - b.fighters[i]->position;
            b.fighters[i]->displacement = toward.Normalized() * 1.5f;
            b.fighters[i]->ApplyMovement(others, n, b.stage);
        }
        for (uint8_t i = 0; i < 4; ++i) {
            for (uint8_t j = uint8_t(i + 1); j < 4; ++j)
                b.fighters[i]->ResolveContact(b.fighters[j]);
            b.fighters[i]->PushOutOfStage(b.stage);
        }
    }
    state.counters["triangles"] = double(b.stage->GetTriangleCount());
}
BENCHMARK(BM_FourFightersMoveAndMeet)->Unit(benchmark::kMicrosecond);

// The pose update of four fighters: model, hit spheres, attachment points, trails, weapon,
// barrier and bits.
void BM_FourFightersPosed(benchmark::State& state) {
    SampleBattle& b = Battle();
    if (!b.ready) return state.SkipWithError("the sample battle did not load");
    for (auto _ : state)
        for (CChara* f : b.fighters)
            f->UpdatePose();
}
BENCHMARK(BM_FourFightersPosed)->Unit(benchmark::kMicrosecond);

// The yardstick of the movement step: one plain pass over the stage's triangles with a
// segment test each, the least that a sweep against the stage can cost.
void BM_OneSegmentAgainstEveryTriangle(benchmark::State& state) {
    SampleBattle& b = Battle();
    if (!b.ready) return state.SkipWithError("the sample battle did not load");
    const CkldVector3 from = *b.stage->GetStartPosition(0), to = from + CkldVector3::Make(0, -500, 0);
    for (auto _ : state) {
        uint32_t hits = 0;
        for (uint32_t i = 0, n = b.stage->GetTriangleCount(); i < n; ++i) {
            CkldVector3 p, q, r;
            if (b.stage->GetTriangle(i, &p, &q, &r))
                hits += IntersectSegmentTriangle(&to, &from, &p, &q, &r, nullptr);
        }
        benchmark::DoNotOptimize(hits);
    }
}
BENCHMARK(BM_OneSegmentAgainstEveryTriangle)->Unit(benchmark::kMicrosecond);
} // namespace

BENCHMARK_MAIN();
