// The fighter's per-frame status update, in its order: timers and voices, gauges, the burst
// and forms, battle rules, the power level, the dash stop slide, the normal attack, shown HP,
// the guard's clean-up, the weapon it holds, the finisher-hold effects, timed forms, pitch,
// looped sounds and the child fighters. And the lighter gauge update of fighters whose actions
// are not run here.
#include "engine/frame_timer.h"
#include "fighter/chara.h"
#include "fighter/chara_action_steps.h"
#include "fighter/chara_gauge_steps.h"

namespace {
enum : uint8_t {
    MOTION_RUN = 7,
    MOTION_RUN_STOP = 8,
    MOTION_BOOST_DASH = 9,
    MOTION_GUARD = 15,
    MOTION_CHARGE = 16,
    MOTION_CHARGE_LOOP = 17,
    MOTION_DASH_WINDUP = 64,
};
const uint8_t kNoForm = 27;
const uint16_t kFormChangeEffect = 44;
const uint16_t kChargedShotSpark = 312;
const uint16_t kTimedFormDownEffect = 163;
const uint8_t kTimedFormRoutine = 22, kTimedFormRecord = 2;
const uint8_t kBodySphereCode = 22;
const uint16_t kChargeSound = 15, kRunSound = 17;
const uint8_t kChargeRoutine = 31;

bool Free(const CChara* f) {
    return f->state == CHARA_FREE || f->state >= 20;
}

bool InRole(const CChara* f, uint8_t role) {
    return f->motion == f->motionTable[role];
}

// The charge motion, or its loop when the character has one.
bool InChargeMotion(const CChara* f) {
    return InRole(f, MOTION_CHARGE) ||
           (f->motionTable[MOTION_CHARGE_LOOP] != 0 && InRole(f, MOTION_CHARGE_LOOP));
}

void SpawnAtBodySphere(CChara* f, uint16_t effect, uint8_t positionCode) {
    CkldVector3 body;
    f->GetBodySphereCentre(&body);
    f->SpawnEffect(&body, nullptr, 1, effect, 0, 0.0f, positionCode, ATTACH_NONE, EFFECT_SLOT_NONE, 1);
}

// The burst, form 18, or the return of a transformed character once the burst is over.
void RunFormAndBurst(CChara* f) {
    if (f->state == CHARA_KNOCKED_OUT) return;
    if (f->formId == 18) {
        RunForm18(f, true);
    } else if (f->burst) {
        DrainBurst(f, true);
    } else if (f->revertForm < kNoForm && Free(f)) {
        // Only a form the character index holds is returned to.
        if (const CCharaRecord* back = GetFormRecord(f->revertForm)) {
            SpawnAtBodySphere(f, kFormChangeEffect, ATTACH_NONE);
            f->ChangeForm(back, 1, 1);
        }
    }
}

// A guard whose button was let go (its motion left) drops its barrier effect.
void CleanUpGuard(CChara* f) {
    const bool guarding =
        (f->state == CHARA_GUARD || f->state == CHARA_BOOST_GUARD) && InRole(f, MOTION_GUARD);
    if (guarding || (f->state == CHARA_SKILL && f->wallRaised) || !f->GetEffectSlot(0)) return;
    if (f->state == CHARA_GUARD || f->state == CHARA_BOOST_GUARD) {
        f->stateTimer = 0;
        DropBarrierEffect(f, f->state == CHARA_BOOST_GUARD);
        f->state = CHARA_FREE;
    } else {
        f->ReleaseEffectSlot(0);
    }
}

void ChooseWeapon(CChara* f) {
    switch (f->state) {
    case CHARA_SHOT:
    case CHARA_MAGIC_BURST:
    case CHARA_MELEE:
    case CHARA_GUARD_COUNTER:
    case CHARA_SKILL:
    case CHARA_PROTECTED_SKILL:
        return;
    default:
        break;
    }
    if (f->skillStateFlag) return;
    if (f->burst && f->burstWeapon < f->weaponCount)
        f->SwitchWeapon(f->burstWeapon);
    else if (f->target.Get() == f->nearTarget.Get())
        f->SwitchWeapon(f->nearWeapon);
    else
        f->SwitchWeapon(f->introWeapon);
}

// Sparks of a held finisher, or of a held shot once it is charged.
void FinisherHoldEffects(CChara* f) {
    if (f->state != CHARA_FINISHER_HOLD) return;
    const bool heldShot = InRole(f, MOTION_SHOT_FIRST);
    if (!heldShot && !InRole(f, MOTION_FINISHER_61) && !InRole(f, MOTION_FINISHER_62) &&
        !InRole(f, MOTION_FINISHER_63))
        return;
    f->effectTimer += GetFrameSeconds();
    if (heldShot && f->shotHoldTime >= 0.7f) {
        if (!f->chargeEffectShown) {
            f->chargeEffectShown = 1;
            SpawnAtBodySphere(f, kFormChangeEffect, kBodySphereCode);
        }
        if (f->effectTimer >= 0.24f) {
            f->effectTimer = 0;
            SpawnAtBodySphere(f, kChargedShotSpark, kBodySphereCode);
        }
    } else if (f->effectTimer >= 0.15f) {
        f->effectTimer = 0;
        f->chargeEffectShown = 0;
        SpawnAtBodySphere(f, f->finisherChargeEffect, ATTACH_NONE);
    }
}

// A timed transformation that runs out: in a free state the form's own skill takes it back,
// a fighter that is down changes back at once, any other waits a little.
void RunTimedForm(CChara* f) {
    if (!(f->formTimer > 0)) return;
    f->formTimer -= GetFrameSeconds();
    if (f->formTimer > 0) return;
    if (Free(f)) {
        f->phaseTimer = 0;
        f->wallRaised = 0;
        f->effectTimer = 0;
        f->skillPhase = 0;
        f->skillCounter = 0;
        f->skillSlot = 2;
        f->skillStateFlag = 0;
        f->skillId = kTimedFormRoutine;
        f->skillKind = 4;
        f->state = CHARA_PROTECTED_SKILL;
    } else if (f->state == CHARA_DOWN) {
        f->SpawnEffect(&f->position, &f->facing, 1, kTimedFormDownEffect, 0, 0.0f, ATTACH_NONE, ATTACH_NONE,
                       EFFECT_SLOT_NONE, 1);
        f->ChangeForm(GetFormRecord(kTimedFormRecord), 1, 0);
    } else {
        f->formTimer = 0.1f;
    }
}

void CountDownReactions(CChara* f) {
    if (f->state == CHARA_HIT_STUN || f->state == CHARA_BLOWN_AWAY) return;
    if (f->reactionCountTime > 0) f->reactionCountTime -= GetFrameSeconds();
    if (f->reactionCountTime <= 0) {
        f->reactionCountTime = 0;
        f->lightReactionCount = 0;
        f->heavyReactionCount = 0;
    }
}

// A pitch left by a flight or a skill returns to level at 360 degrees per second.
void LevelPitch(CChara* f) {
    if (f->facing.x == 0 || f->skillStateFlag) return;
    const uint8_t s = f->state;
    if (s == CHARA_SKILL || s == CHARA_PROTECTED_SKILL || s == CHARA_HELD) return;
    if ((s == CHARA_HIT_STUN || s == CHARA_BLOWN_AWAY) && (f->reactionType == 8 || f->reactionType == 9))
        return;
    const float step = 360 * GetFrameSeconds();
    if (f->facing.x > 180) {
        f->facing.x += step;
        if (f->facing.x >= 360) f->facing.x = 0;
    } else {
        f->facing.x -= step;
        if (f->facing.x <= 0) f->facing.x = 0;
    }
}

void StopLeftLoopSounds(CChara* f) {
    if (f->loopSoundId == kChargeSound) {
        const bool chargeSkill =
            f->skillId == kChargeRoutine && (f->state == CHARA_SKILL || f->skillStateFlag);
        if (!InChargeMotion(f) && !chargeSkill) f->StopLoopSound();
    } else if (f->loopSoundId == kRunSound && !InRole(f, MOTION_RUN)) {
        f->StopLoopSound();
    }
}
} // namespace

void CChara::UpdateStatus() {
    const float dt = GetFrameSeconds();
    if (!RunVoiceTimers(this)) return;
    if (state != CHARA_DOWN) {
        FillSkillGauges(this);
        RegenerateMp(this, 0.5f);
        if (ruleBytes[1] != 0)
            escapeGauge += dt * BurstFactor(this) / (escapeFillTime - 5 * (1 - HpShare(this)));
        if (escapeGauge > 1.0f) escapeGauge = 1.0f;
    }
    if (skillTimedFlag && skillFlagTime > 0) {
        skillFlagTime -= dt;
        if (skillFlagTime <= 0) skillTimedFlag = 0;
    }
    CountDownCombo(this, true);
    for (float& t : attackRehitTimers)
        if (t > 0) t -= dt;
    RunFormAndBurst(this);
    if (state != CHARA_DOWN) ApplyGaugeRules(this);
    RunPowerLevel(this, true);
    if (InRole(this, MOTION_RUN_STOP)) displacement += velocity * ((1.3f - MotionProgress(this)) * dt);
    UpdateNormalAttack();
    LowerShownHp(this, true);
    CleanUpGuard(this);
    if (!InRole(this, MOTION_GUARD) && state != CHARA_PROTECTED_SKILL) {
        const float step = 180 * dt;
        swingValue = swingValue > step ? swingValue - step : swingValue < -step ? swingValue + step : 0;
    }
    ChooseWeapon(this);
    FinisherHoldEffects(this);
    if (cameraHoldTime > 0) cameraHoldTime -= 0.5f * dt;
    CountDownProtection(this);
    RunTimedForm(this);
    CountDownReactions(this);
    LevelPitch(this);
    StopLeftLoopSounds(this);
    UpdateChildFighters(this);
}

void CChara::UpdateGauges(uint32_t regenerate) {
    const float dt = GetFrameSeconds();
    if (!RunVoiceTimers(this)) return;
    if (state == CHARA_HIT_STUN || state == CHARA_BLOWN_AWAY || state == CHARA_DOWN) {
        expression[0] = 1;
        expression[2] = 1;
    } else if (expression[0] == 1 && voicePriority <= 0) {
        expression[0] = 0;
    }
    if (regenerate) {
        if (state != CHARA_DOWN) {
            FillSkillGauges(this);
            RegenerateMp(this, 0.33f);
            if (state == CHARA_CHARGE && motionTime >= 0.2f && InChargeMotion(this))
                mp += mpRegenFactor * 20 * dt;
            if (mp > 100) mp = 100;
            float drain = 0;
            if (InRole(this, MOTION_RUN))
                drain = dashDrain;
            else if (InRole(this, MOTION_BOOST_DASH) || InRole(this, MOTION_DASH_WINDUP))
                drain = dashDrain * 3;
            else if (InRole(this, MOTION_GUARD))
                drain = guardDrain;
            mp -= drain * dt;
            if (mp < 0) mp = 0;
        }
        if (burst) DrainBurst(this, false);
        if (state != CHARA_DOWN) ApplyGaugeRules(this);
    }
    if (formId == 18) RunForm18(this, false);
    RunPowerLevel(this, false);
    LowerShownHp(this, false);
    CountDownProtection(this);
    CountDownCombo(this, false);
    UpdateChildFighters(this);
}
