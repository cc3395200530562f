// The release of a battle when it ends, shared by every mode.
#include "modes/battle_release.h"
#include "battle/effect_instance.h"
#include "battle/shot_list.h"
#include "battle/stage_file.h"
#include "engine/sound/sound.h"
#include "fighter/chara.h"
#include "modes/battle_flow.h"

namespace {
// Tears a battle down in a fixed order: sounds, shots, effects and listeners go before the
// fighters, then the stage, and the mode's menu words last. The caller's fighter and stage
// pointers become null on the way, so a repeated call skips what is already gone.
enum : uint8_t { SOUND_LISTENERS = 4 };

void ClearBattleWords(CModeFlow& f) {
    f.MenuOpen = 0;
    f.PhaseTimer = 0;
    f.TimeLeft = 0;
    f.Cursor = 0;
    f.Column = 0;
    f.Editing = 0;
    f.SubMenuDecided = 0;
    f.SubState = 0;
    f.OverlayAlpha = 0;
}
} // namespace

void ReleaseBattle(const CBattleRelease& r) {
    if (r.stopSounds) StopAllSounds(1);
    ClearShots();
    KillAllEffects();
    for (uint8_t listener = 0; listener < SOUND_LISTENERS; ++listener)
        SetSoundListener(nullptr, listener);
    for (uint8_t i = 0; i < r.count; ++i) {
        if (r.fighters[i]) r.fighters[i]->Destroy();
        r.fighters[i] = nullptr;
    }
    // r.stage itself must not be null, though the stage it points to may be.
    if (*r.stage && r.releaseStage) (*r.stage)->ReleaseResources();
    *r.stage = nullptr;
    SetBattleStage(nullptr);
    if (r.flow) ClearBattleWords(*r.flow);
}
