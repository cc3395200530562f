// One battle frame of four sample fighters on a sample stage: each fighter's state, gauges and
// animation, the movement of each, the contact of each pair and the stage push-out, the chase
// cameras. Beside it, as the yardstick, one fighter's share of the animation work alone: its
// skinned model advanced and posed once.
#include "battle/effect_instance.h"
#include "battle/shot_list.h"
#include "battle/stage_file.h"
#include "battle/stage_load.h"
#include "engine/data_packs.h"
#include "engine/frame_timer.h"
#include "engine/game_profile.h"
#include "engine/graphics/resource_tables.h"
#include "fighter/chara_record.h"
#include "fighter/player_chara.h"
#include "modes/battle_reset.h"
#include "platform/sys.h"
#include "shell/index_files.h"
#include "tests/support/offscreen_device.h"
#include "tests/support/sound_harness.h"
#include "tests/support/temp_folder.h"
#include "tools/sample_content/sample_builder.h"

#include <benchmark/benchmark.h>
#include <cmath>
#include <memory>

namespace {
struct SampleBattle {
    std::unique_ptr<TempFolder> folder;
    CStage* stage = nullptr;
    CChara* fighters[4] = {};
    CBattleCamera cameras[4];
    bool ready = false;

    SampleBattle() {
        std::string reason;
        // The device first: its window start moves the process into the program's folder.
        if (!StartOffscreenDevice() || !StartTestSound(FIRST_FREE_SOUND)) return;
        folder = std::make_unique<TempFolder>(true);
        if (!BuildSampleContent(folder->Path(), &reason) || !OpenDataPacks() || !LoadCharaUnity() ||
            !LoadStageUnity())
            return;
        InitEffectList();
        InitShots();
        LoadStageResources = [](CStage* s, CPackFile* pack, uint16_t* t, uint16_t* m, uint16_t* e,
                                uint32_t shake) { return s->LoadResources(pack, t, m, e, shake); };
        ResetBattleResources(); // the slot counters at the first free slots
        if (!LoadStage(0)) return;
        stage = GetStage(0);
        SetBattleStage(stage);
        for (uint8_t i = 0; i < 4; ++i) {
            if (!LoadCharaResources(i)) return;
            CPlayerChara* f = new CPlayerChara();
            static_cast<CCharaRecord&>(*f) = *GetCharaRecord(i);
            f->ResetForBattle(1u << i, i, i);
            f->CreateAnimControllers();
            f->SetPosition(stage->GetStartPosition(i));
            f->SetMotion(f->motionTable[0], 1, 1);
            f->SetActive(1);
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
        KillAllEffects();
        ClearShots();
        for (CChara* f : fighters)
            if (f) f->Destroy();
        SetBattleStage(nullptr);
        ResetBattleResources();
        ReleaseShots();
        ReleaseEffectList();
        ReleaseIndexFiles();
        CloseDataPacks();
        StopTestSound();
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
} // namespace

BENCHMARK_MAIN();
