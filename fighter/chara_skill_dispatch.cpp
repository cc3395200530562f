// Running a skill: the dispatcher that calls the skill's routine each frame and cleans up
// after it, and the abort every interruption of a skill goes through.
#include "battle/shot_list.h"
#include "engine/frame_timer.h"
#include "fighter/chara.h"
#include "fighter/chara_action_steps.h"
#include "fighter/skill_routines.h"

namespace {
// The routine whose carried momentum brakes harder.
const uint8_t kHardBrakeRoutine = 12;
const uint8_t kFleetRoutine = 38;
const uint8_t kCameraRoutines[] = {70, 80, 81};

bool SteersCamera(uint8_t id) {
    for (uint8_t r : kCameraRoutines)
        if (r == id) return true;
    return false;
}

// The darkening and the skill camera end with the skill.
void EndSkillView(CChara* f) {
    f->darkenMs = 0;
    f->stageDarkness = 0;
    f->skillCamera.darkening = 0;
    f->skillCamera.active = 0;
}

// The skill's effects (slots 5 to 24) and its looped sound.
void ReleaseSkillEffects(CChara* f) {
    for (uint8_t n = 0; n < EFFECT_SLOT_SKILL_COUNT; ++n)
        f->ReleaseEffectSlot(uint8_t(EFFECT_SLOT_SKILL_FIRST + n));
    f->StopLoopSound();
}

// A held fighter with no HP left goes down, everything it had emptied.
void PutDown(CChara* h) {
    h->ReleaseBind();
    EndSkill(h);
    h->mp = 0;
    h->state = CHARA_DOWN;
    h->burst = 0;
    h->stateTimer = 2.0f;
    h->burstGauge = 0;
    h->escapeGauge = 0;
    for (float& g : h->skillGauges)
        g = 0;
}

// The bind partner let go on both sides: a held fighter is free and seen again (a skill may
// have faded it), one with no HP left goes down.
void LetGoOfPartner(CChara* f) {
    if (CChara* h = f->owner) {
        h->owner = nullptr;
        if (h->state == CHARA_HELD) {
            h->state = CHARA_FREE;
            h->alpha = 1.0f;
        }
        if (h->hp <= 0) PutDown(h);
    }
    f->owner = nullptr;
}
} // namespace

uint32_t SkillDispatcher(CChara* f, CBattleCamera* camera, CChara** fighters, uint32_t count) {
    const float dt = GetFrameSeconds();
    const float length = f->velocity.Length();
    if (f->LetsMomentumCoast() && length > 1) {
        const float brake = f->skillId == kHardBrakeRoutine ? 2.3f : 1.5f;
        SlowVelocity(f, length, f->dashSpeed * BurstFactor(f) * brake * dt);
        MoveFighterBy(f, f->velocity * dt);
    }
    uint32_t result = 1; // a skill without a routine ends at once
    if (SkillRoutine routine = GetSkillRoutine(f->skillId)) {
        const bool fleet = f->skillId == kFleetRoutine;
        result = routine(f, SteersCamera(f->skillId) ? camera : nullptr, fleet ? fighters : nullptr,
                         fleet ? count : 0);
    }
    if (result) {
        EndSkillView(f);
        ReleaseSkillEffects(f);
        // A routine that ends early may leave its fighter faded out or still holding someone.
        f->alpha = 1.0f;
        LetGoOfPartner(f);
    }
    return result;
}

void EndSkill(CChara* f) {
    f->alpha = 1.0f;
    EndSkillView(f);
    f->afterimageOn = 0;
    if (f->skillStateFlag) {
        // A charge under way is lost.
        f->skillStateFlag = 0;
        if (f->skillSlot < 3) f->skillGauges[f->skillSlot] = 0;
    }
    ReleaseSkillEffects(f);
    f->SetWeaponAnimation(0, 1);
    f->StopVoice();
    LetGoOfPartner(f);
    if (f->state == CHARA_SKILL)
        for (CShot*& s : f->shots)
            if (s) {
                s->Kill();
                s = nullptr;
            }
    // Bits out on an attack come straight home; power bits dock, their power gone.
    if (f->bits)
        for (uint8_t i = 0; i < f->bitCount; ++i) {
            const uint8_t type = f->bits[i].type;
            if (type >= 5 && type <= 8)
                f->SetBitState(nullptr, nullptr, nullptr, 2, i, 1);
            else if (type == 12 || type == 13)
                f->SetBitState(nullptr, nullptr, nullptr, 0, i, 1);
        }
    f->RemoveChildren(1, 1);
}
