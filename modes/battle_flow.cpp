// The shared battle frame.
#include "modes/battle_flow.h"
#include "battle/com_chara.h"
#include "battle/effect_instance.h"
#include "battle/shot_hits.h"
#include "battle/shot_list.h"
#include "battle/stage_file.h"
#include "engine/sound/sound.h"
#include "fighter/player_chara.h"
#include "modes/mode_scene.h"

namespace {
// A fighter the shared steps work on.
CChara* OnField(const CBattleRoster& r, uint8_t slot) {
    // The role decides first, so a fighter that still exists but is off the field is skipped too.
    // Callers take null as a slot to pass over.
    return r.role(slot) != ROLE_OUT ? r.fighters[slot] : nullptr;
}

// The stage, then the effects, then every shot.
void StepWorldObjects(CStage* stage) {
    if (stage) stage->Update();
    UpdateEffects();
    UpdateShots();
}

void MoveFighters(const CBattleRoster& r) {
    CChara* others[BATTLE_MAX_FIGHTERS];
    // The list is gathered anew for each fighter, and those in lower slots have already moved this
    // frame. The gather does not check the array's size, so the roster's count must stay within
    // BATTLE_MAX_FIGHTERS.
    for (uint8_t i = 0; i < r.count; ++i)
        if (CChara* f = OnField(r, i)) f->ApplyMovement(others, GatherOthers(r, i, others), r.stage);
}

// Each pair once (lower slot first), the stage push-out, and for a human the chase camera;
// the shots against the fighter first while the battle runs.
void ResolveFighters(const CBattleRoster& r, bool hitByShots, bool camerasInline) {
    for (uint8_t i = 0; i < r.count; ++i) {
        CChara* f = OnField(r, i);
        if (!f) continue;
        if (hitByShots) HitShotsOnChara(f);
        // With three fighters the pairs are 0-1, 0-2 and 1-2. Pairs with lower slots were settled
        // in earlier rounds, so all of a fighter's contacts are done when it is pushed out of the
        // stage.
        for (uint8_t j = uint8_t(i + 1); j < r.count; ++j)
            if (CChara* g = OnField(r, j)) f->ResolveContact(g);
        f->PushOutOfStage(r.stage);
        if (camerasInline && r.role(i) == ROLE_HUMAN) f->UpdateBattleCamera(r.camera(i), r.stage);
    }
}
} // namespace

uint8_t GatherOthers(const CBattleRoster& r, uint8_t slot, CChara** out) {
    uint8_t n = 0;
    for (uint8_t j = 0; j < r.count; ++j)
        if (j != slot)
            if (CChara* g = OnField(r, j)) out[n++] = g;
    return n;
}

uint8_t GatherEnemies(const CBattleRoster& r, uint8_t slot, CChara** out) {
    const CChara* f = r.fighters[slot];
    uint8_t n = 0;
    for (uint8_t j = 0; j < r.count; ++j)
        if (j != slot)
            if (CChara* g = OnField(r, j))
                if (!f || g->GetTeam() != f->GetTeam()) out[n++] = g;
    return n;
}

void StepBattleWorld(const CBattleRoster& r) {
    StepWorldObjects(r.stage);
    CChara* enemies[BATTLE_MAX_FIGHTERS];
    for (uint8_t i = 0; i < r.count; ++i) {
        CChara* f = OnField(r, i);
        if (!f) continue;
        // Gathered inside the loop because the mode's rule below may have changed who is on the
        // field after an earlier fighter's control.
        const uint8_t n = GatherEnemies(r, i, enemies);
        // The casts are unchecked: the role must match the object's real class, and whatever is
        // not the computer's is treated as a player's fighter.
        if (r.role(i) == ROLE_COMPUTER)
            static_cast<CComChara*>(f)->Update(enemies, n, r.stage);
        else
            static_cast<CPlayerChara*>(f)->Update(r.input ? r.input(i) : nullptr, r.camera(i), enemies, n);
        if (r.afterControl) r.afterControl(i);
    }
    MoveFighters(r);
    // Shots meet each other first, then the fighters, and the stage last, so a shot touching both
    // a fighter and a wall is tested against the fighter first.
    HitShotsOnShots(1);
    ResolveFighters(r, true, false);
    // The cameras wait until all contacts and push-outs are settled, so they follow final
    // positions.
    for (uint8_t i = 0; i < r.count; ++i)
        if (CChara* f = OnField(r, i))
            if (r.role(i) == ROLE_HUMAN) f->UpdateBattleCamera(r.camera(i), r.stage);
    HitShotsOnStage(r.stage);
}

void StepAfterBattleWorld(const CBattleRoster& r, bool endPoses, uint8_t winningTeam) {
    StepWorldObjects(r.stage);
    CChara* enemies[BATTLE_MAX_FIGHTERS];
    for (uint8_t i = 0; i < r.count; ++i) {
        CChara* f = OnField(r, i);
        if (!f) continue;
        if (f->IsBusy()) {
            // Dropping the request keeps a command left from the battle from starting another
            // action.
            f->request = REQUEST_NONE;
            CBattleCamera* camera = r.role(i) == ROLE_HUMAN ? r.camera(i) : nullptr;
            // A running state goes on against the fighters of the other teams, as in the battle.
            if (f->RunState(camera, enemies, GatherEnemies(r, i, enemies)) && f->state != CHARA_DOWN)
                f->SetMotion(f->GetMotionTable()[MOTION_NEUTRAL], 0, 0);
        }
        if (endPoses) f->UpdateKnockout(winningTeam);
        f->UpdateAnimRate();
        f->UpdateStatus();
        f->UpdateAimVector();
        f->UpdateAimBoneAngle();
    }
    MoveFighters(r);
    HitShotsOnShots(1);
    ResolveFighters(r, false, true);
    HitShotsOnStage(r.stage);
}

bool IsTeamStanding(const CBattleRoster& r, uint8_t team) {
    for (uint8_t i = 0; i < r.count; ++i)
        if (const CChara* f = OnField(r, i))
            if (f->GetTeam() == team && f->state != CHARA_DOWN && f->hp > 0) return true;
    return false;
}

bool IsDownAndSpent(const CChara* f) {
    return f->state == CHARA_DOWN && f->stateTimer <= 0;
}

void StartBattleEndMusic(bool won) {
    FadeSound(SOUND_BATTLE_MUSIC, 0, SOUND_FADE_OUT, 0, -10000, 100);
    if (won)
        PlayStream(SOUND_WIN_MUSIC, 0, kWinMusicLoopStart);
    else
        PlayStream(SOUND_LOSE_MUSIC, 0, kLoseMusicLoopStart);
}

void OpenPauseMenu(CModeFlow* flow, uint8_t pad) {
    flow->MenuOpen = 1;
    flow->MenuPad = pad;
    PauseSoundRange(SOUND_FIRST_PAUSED, GetSoundCount());
}
