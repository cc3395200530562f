// Loading a stage's resources for a battle.
#include "shell/stage_load.h"
#include "shell/battle_resources.h"
#include "shell/config.h"
#include "shell/data_packs.h"
#include "shell/game_profile.h"
#include "shell/index_files.h"

// Collects a stage's record, pack, slot counters and screen-shake setting for a loader reached
// through this pointer; while it is null every LoadStage call gives 0.
StageResourceLoader LoadStageResources = nullptr;

int LoadStage(uint32_t stage) {
    CGameProfile* p = GetGameProfile();
    if (stage >= p->StageCount || !LoadStageResources) return 0;
    CStage* record = GetStage(stage);
    if (!record) return 0;
    uint16_t* counters = p->ResourceSlotCounters;
    CPackFile* pack = &GetPackFiles()[GetStagePack(stage)];
    // Counters 0, 1 and 3 go by address, so the loader can change them in the profile.
    return LoadStageResources(record, pack, &counters[0], &counters[1], &counters[3],
                              GetConfig()->ScreenShake)
               ? 1
               : 0;
}
