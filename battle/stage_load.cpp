// Loading a stage's resources for a battle.
#include "battle/stage_load.h"
#include "battle/battle_resources.h"
#include "battle/stage_file.h"
#include "engine/config.h"
#include "engine/data_packs.h"
#include "engine/game_profile.h"

StageResourceLoader LoadStageResources = nullptr;

CStage* GetStage(uint32_t n) {
    CGameProfile* p = GetGameProfile();
    return n < p->StageCount && p->Stages ? &p->Stages[n] : nullptr;
}

int LoadStage(uint32_t stage) {
    CGameProfile* p = GetGameProfile();
    if (stage >= p->StageCount || !LoadStageResources) return 0;
    CStage* record = GetStage(stage);
    if (!record) return 0;
    uint16_t* counters = p->ResourceSlotCounters;
    // The run object lives until the function returns, so it spans the whole resource load below.
    const PackReadRun run(GetPackFiles(), DATA_PACK_COUNT);
    CPackFile* pack = &GetPackFiles()[GetStagePack(stage)];
    // Counters 0, 1 and 3 hold the next texture, mesh and effect slots. They go by address, so
    // slots taken stay counted after the call.
    return LoadStageResources(record, pack, &counters[0], &counters[1], &counters[3],
                              GetConfig()->ScreenShake)
               ? 1
               : 0;
}
