// The versus scene: its record, set-up with the defaults of both variants, task and draws.
#include "engine/data_packs.h"
#include "engine/game_profile.h"
#include "engine/graphics/resource_tables.h"
#include "engine/task_list.h"
#include "modes/battle_reset.h"
#include "modes/versus_pictures.h"
#include "modes/versus_state.h"

// Owns the versus scene from set-up to release. Init fills the shared VersusState record, loads
// the textures and adds a task whose update runs the handler of the current state, while its draw
// picks the views for that state. Handlers move the scene on by writing VersusState.State, and
// release takes down the battle before the textures.
VersusStateRecord VersusState;

// The order has to follow the VERSUS_ state values, since the state selects the handler.
const ModeStateHandler VersusStateTable[VERSUS_STATE_COUNT] = {
    VersusUpdateSelect, VersusUpdateLoad, VersusUpdateIntro, VersusUpdateBattle, VersusUpdateAfterBattle,
};

namespace {
// Expects a freshly cleared record, because fields such as StockRule and ScatterOption are not set
// here. Training gets level 5 and no stocks, values outside the settings rows' ranges of 0 to 4
// and 1 to 5, but its cursor never reaches those rows.
void ApplyDefaults(CVersusSetup* s, bool training) {
    static const uint8_t kinds[VERSUS_SLOTS] = {SLOT_PAD1, SLOT_COMPUTER, SLOT_EMPTY, SLOT_EMPTY};
    for (uint8_t i = 0; i < VERSUS_SLOTS; ++i) {
        s->Slots[i].kind = kinds[i];
        s->Slots[i].team = i;
        s->Slots[i].damageIndex = 5;
    }
    const CGameProfile* p = GetGameProfile();
    s->HumanCount = 1;
    // The list length is one past its last valid index; the music choice below follows the same
    // pattern.
    s->StageChoice = p->SelectableStageCount;
    s->MusicChoice = p->BgmCount;
    s->TimeSetting = 4;
    s->ComLevel = training ? 5 : 2;
    s->MpRegenIndex = training ? 4 : 1;
    s->BurstGainIndex = training ? 4 : 1;
    s->StockCount = training ? 0 : 3;
    s->RuleA = 1;
    s->RuleB = 1;
    s->Training = training ? 1 : 0;
}
} // namespace

CTaskNode* VersusSceneInit(uint8_t variant) {
    // Cleared before the defaults go in; this drops any fighter pointers, so an earlier scene must
    // have been released first.
    VersusState = VersusStateRecord{};
    ApplyDefaults(&VersusState.Setup, variant != 0);
    CPackFile* main = &GetPackFiles()[PACK_GAMEDATA];
    for (const VersusTexture& t : VersusTextures)
        LoadTexturePack(main, t.entry, t.slot);
    return AddTask(1, VersusSceneUpdate, VersusSceneRelease, VersusSceneDraw);
}

void VersusSceneUpdate(CTaskNode* node) {
    RunModeSceneState(node, VersusStateTable, VERSUS_STATE_COUNT, VersusState.State);
}

void VersusSceneRelease(CTaskNode*) {
    VersusReleaseBattle();
    ResetBattleResources();
    for (const VersusTexture& t : VersusTextures)
        FreeTexture(t.slot);
}

void VersusSceneDraw(CTaskNode*) {
    switch (VersusState.State) {
    case VERSUS_SELECT:
        VersusDrawSelect();
        break;
    case VERSUS_INTRO:
        VersusDrawBattleView();
        VersusDrawIntroOverlay();
        break;
    case VERSUS_BATTLE:
        VersusDrawBattleView();
        VersusDrawBattleOverlay();
        break;
    case VERSUS_AFTER_BATTLE:
        VersusDrawBattleView();
        if (VersusState.Flow.MenuOpen) VersusDrawBattleOverlay();
        break;
    default: // the loading screen's thread draws while loading
        break;
    }
}
