// The start and the release of a battle on the sample data that the battle benchmarks share
// (each benchmark is its own program, so this is a header of inline functions).
#pragma once

#include "battle/effect_instance.h"
#include "battle/shot_list.h"
#include "battle/stage_file.h"
#include "battle/stage_load.h"
#include "engine/data_packs.h"
#include "engine/game_profile.h"
#include "fighter/chara.h"
#include "fighter/chara_record.h"
#include "fighter/player_chara.h"
#include "modes/battle_reset.h"
#include "shell/index_files.h"
#include "tests/support/offscreen_device.h"
#include "tests/support/sound_harness.h"
#include "tests/support/temp_folder.h"
#include "tools/sample_content/sample_builder.h"

#include <cstddef>
#include <memory>
#include <string>

// The offscreen device and the test sound, the sample Data folder built into `folder`, its
// packs open and indexes read, the effect list and the shot list up, stages loading their own
// resources, the slot counters at the first free slots; false when a step fails.
inline bool StartBenchBattle(std::unique_ptr<TempFolder>& folder) {
    // The device first: its window start moves the process into the program's folder.
    if (!StartOffscreenDevice() || !StartTestSound(FIRST_FREE_SOUND)) return false;
    folder = std::make_unique<TempFolder>(true);
    std::string reason;
    if (!BuildSampleContent(folder->Path(), &reason) || !OpenDataPacks() || !LoadCharaUnity() ||
        !LoadStageUnity())
        return false;
    InitEffectList();
    InitShots();
    LoadStageResources = [](CStage* s, CPackFile* pack, uint16_t* t, uint16_t* m, uint16_t* e,
                            uint32_t shake) { return s->LoadResources(pack, t, m, e, shake); };
    ResetBattleResources();
    return true;
}

// Sample character i as the player's fighter of slot and team i at the stage's start point i,
// in its neutral motion and on the field; null when its resources do not load.
inline CPlayerChara* NewBenchFighter(uint8_t i, CStage* stage) {
    if (!LoadCharaResources(i)) return nullptr;
    CPlayerChara* f = new CPlayerChara();
    static_cast<CCharaRecord&>(*f) = *GetCharaRecord(i);
    f->ResetForBattle(1u << i, i, i);
    f->CreateAnimControllers();
    f->SetPosition(stage->GetStartPosition(i));
    f->SetMotion(f->motionTable[0], 1, 1);
    f->SetActive(1);
    return f;
}

// The battle's release in the battle order: effects and shots, the fighters, the stage and
// the battle resources, then the lists, indexes, packs and sound.
inline void EndBenchBattle(CChara* const* fighters, size_t count) {
    KillAllEffects();
    ClearShots();
    for (size_t i = 0; i < count; ++i)
        if (fighters[i]) fighters[i]->Destroy();
    SetBattleStage(nullptr);
    ResetBattleResources();
    ReleaseShots();
    ReleaseEffectList();
    ReleaseIndexFiles();
    CloseDataPacks();
    StopTestSound();
}
