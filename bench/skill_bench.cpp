// Four fighters each running the heaviest skill of the first skill sets (orvelakesh's big beam
// with its four bits: a beam per bit, their crossing tests, the blasts, a dozen looped effects),
// one battle frame at a time: effects, shots, each fighter's state with its skill, movement,
// contact and cameras. Beside it, as the yardstick, the same frame of the same four fighters
// standing.
#include "battle/effect_instance.h"
#include "battle/effect_table.h"
#include "battle/shot_list.h"
#include "battle/stage_file.h"
#include "battle/stage_load.h"
#include "engine/data_packs.h"
#include "engine/frame_timer.h"
#include "engine/game_profile.h"
#include "engine/graphics/resource_tables.h"
#include "engine/sound/sound.h"
#include "fighter/chara_record.h"
#include "fighter/player_chara.h"
#include "fighter/skill_routines.h"
#include "modes/battle_reset.h"
#include "platform/sys/sys.h"
#include "shell/index_files.h"
#include "skills/skill_sets.h"
#include "tests/support/catalogue_loads.h"
#include "tests/support/offscreen_device.h"
#include "tests/support/sound_harness.h"
#include "tests/support/temp_folder.h"
#include "tools/sample_content/sample_builder.h"

#include <benchmark/benchmark.h>
#include <memory>

namespace {
const uint32_t kOrvelakesh = 13;
const uint8_t kBigBeamSlot = 0; // of the second table

struct SkillBattleBench {
    std::unique_ptr<TempFolder> folder;
    CStage* stage = nullptr;
    CChara* fighters[4] = {};
    CBattleCamera cameras[4];
    bool ready = false;

    SkillBattleBench() {
        std::string reason;
        if (!StartOffscreenDevice() || !StartTestSound(FIRST_FREE_SOUND)) return;
        folder = std::make_unique<TempFolder>(true);
        if (!BuildSampleContent(folder->Path(), &reason) || !OpenDataPacks() || !LoadCharaUnity() ||
            !LoadStageUnity())
            return;
        InitEffectList();
        InitShots();
        LoadCatalogueSoundsAndEffects();
        InstallSkillRoutines();
        LoadStageResources = [](CStage* s, CPackFile* pack, uint16_t* t, uint16_t* m, uint16_t* e,
                                uint32_t shake) { return s->LoadResources(pack, t, m, e, shake); };
        ResetBattleResources();
        if (!LoadStage(0) || !LoadCharaResources(kOrvelakesh)) return;
        stage = GetStage(0);
        SetBattleStage(stage);
        for (uint8_t i = 0; i < 4; ++i) {
            CPlayerChara* f = new CPlayerChara();
            static_cast<CCharaRecord&>(*f) = *GetCharaRecord(kOrvelakesh);
            f->ResetForBattle(1u << i, i, i);
            f->ApplyBattleRules(1, 5, 1, 1, 0, 0, 0, 0);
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
    ~SkillBattleBench() {
        KillAllEffects();
        ClearShots();
        for (CChara* f : fighters)
            if (f) f->Destroy();
        ClearSkillRoutines();
        SetBattleStage(nullptr);
        ResetBattleResources();
        ReleaseShots();
        ReleaseEffectList();
        FreeAllEffectDefinitions();
        FreeAllSounds();
        ReleaseIndexFiles();
        CloseDataPacks();
        StopTestSound();
    }

    // One battle frame; with skills, a fighter whose skill has ended starts it again (at the
    // top power level, so that the bits take part at once).
    void Frame(bool skills) {
        UpdateEffects();
        UpdateShots();
        for (uint8_t i = 0; i < 4; ++i) {
            CChara* f = fighters[i];
            if (skills && f->state == CHARA_FREE) {
                f->hp = f->maxHp;
                f->powerLevel = 3;
                f->powerTime = 15;
                f->StartSkillB(kBigBeamSlot);
            }
            f->RunState(&cameras[i], fighters, 4);
            f->UpdateStatus();
            f->UpdateAnimRate();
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

SkillBattleBench& Battle() {
    static SkillBattleBench battle;
    return battle;
}

void BM_FourFightersInTheBitsBigBeam(benchmark::State& state) {
    SkillBattleBench& b = Battle();
    if (!b.ready) return state.SkipWithError("the sample battle did not load");
    for (auto _ : state)
        b.Frame(true);
    state.counters["effects"] = double(CountEffects());
}
BENCHMARK(BM_FourFightersInTheBitsBigBeam)->Unit(benchmark::kMicrosecond);

// The yardstick: the same frame, nobody in a skill.
void BM_FourFightersStanding(benchmark::State& state) {
    SkillBattleBench& b = Battle();
    if (!b.ready) return state.SkipWithError("the sample battle did not load");
    for (CChara* f : b.fighters) {
        EndSkill(f);
        f->state = CHARA_FREE;
    }
    for (auto _ : state)
        b.Frame(false);
}
BENCHMARK(BM_FourFightersStanding)->Unit(benchmark::kMicrosecond);
} // namespace

BENCHMARK_MAIN();
