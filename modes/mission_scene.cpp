// The mission scene: its record, set-up, task and draws.
#include "engine/data_packs.h"
#include "engine/graphics/resource_tables.h"
#include "engine/task_list.h"
#include "modes/battle_reset.h"
#include "modes/mission_pictures.h"
#include "modes/mission_state.h"

// Runs the mission scene as one task: set-up resets the shared MissionState and adds the task,
// each update runs the handler that MissionState.State selects, and the draw picks its layers from
// the same byte. Release ends the battle, then frees the setup and the sheet texture.
MissionStateRecord MissionState;

// Indexed by the state byte, so the handlers must keep the order of the MISSION_* states.
const ModeStateHandler MissionStateTable[MISSION_STATE_COUNT] = {
    MissionUpdateSelect, MissionUpdateLoad, MissionUpdateIntro, MissionUpdateBattle, MissionUpdateAfterBattle,
};

namespace {
const char MissionSheetEntry[] = "Texture\\Battle\\Select_07.dds";
}

CTaskNode* MissionSceneInit() {
    // Freed before the next line overwrites the record, which would otherwise drop what the setup
    // still holds.
    FreeBattleSetup(&MissionState.Setup);
    // State becomes 0 here, so the scene opens on the mission list.
    MissionState = MissionStateRecord{};
    LoadTexturePack(&GetPackFiles()[PACK_GAMEDATA], MissionSheetEntry, TEX_MODE_SHEET);
    return AddTask(1, MissionSceneUpdate, MissionSceneRelease, MissionSceneDraw);
}

void MissionSceneUpdate(CTaskNode* node) {
    RunModeSceneState(node, MissionStateTable, MISSION_STATE_COUNT, MissionState.State);
}

void MissionSceneRelease(CTaskNode*) {
    MissionReleaseBattle(1);
    ResetBattleResources();
    FreeBattleSetup(&MissionState.Setup);
    FreeTexture(TEX_MODE_SHEET);
}

void MissionSceneDraw(CTaskNode*) {
    switch (MissionState.State) {
    case MISSION_SELECT:
        MissionDrawSelect();
        break;
    case MISSION_INTRO:
        MissionDrawBattleView();
        MissionDrawIntroOverlay();
        break;
    case MISSION_BATTLE:
        MissionDrawBattleView();
        MissionDrawBattleOverlay();
        break;
    case MISSION_AFTER_BATTLE:
        MissionDrawBattleView();
        MissionDrawBattleOverlay();
        break;
    default: // the loading screen's thread draws while loading
        break;
    }
}
