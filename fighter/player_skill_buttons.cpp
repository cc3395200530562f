// What the pad starts while the fighter is free: a charged skill, the actions out of a dash
// run, the guard and its boost, the finisher cancel, the finisher and charged-shot holds, the
// skills and burst on the skill modifier, and the plain shot, melee, step, dash and guard.
#include "battle/shot_list.h"
#include "engine/frame_timer.h"
#include "fighter/player_chara.h"
#include "fighter/player_pad.h"

namespace {
enum : uint8_t {
    ROLE_RUN = 7,
    ROLE_RUN_STOP = 8,
    ROLE_GUARD = 15,
};
const uint8_t kChargedStartKind = 4;
const uint8_t kStoredChargeEffect = 44;
const uint8_t kBodySphereCode = 22;
const uint8_t kFinisherForm = 13;
const uint16_t kFinisherEffects[3] = {378, 376, 377}; // roles 61, 62, 63

bool MotionIs(const CChara* f, uint8_t role) {
    return f->motion == f->motionTable[role];
}

bool IsShooterType(const CChara* f) {
    return f->charaType >= 2 && f->charaType <= 4;
}

// A skill of table A on the modifier with the melee (slot 0), shot (slot 1) or guard (slot 2)
// button, when its gauge is full and the buttons do not launch a remote weapon instead.
// -1 when no skill button is pressed.
int32_t StartModifiedSkill(CPlayerChara* f, const CPad& pad, uint32_t reset, uint32_t keepVelocity) {
    const uint8_t buttons[3] = {PAD_MELEE, PAD_SHOT, PAD_GUARD};
    for (uint8_t slot = 0; slot < 3; ++slot)
        if (pad.Pressed(buttons[slot]) && f->skillGauges[slot] >= 1.0f &&
            f->IsSkillButtonFree(const_cast<CPlayerInput*>(pad.in), slot))
            return int32_t(f->StartSkillA(slot, 1, reset, keepVelocity));
    return -1;
}

// Out of a dash run: melee or shot on release, a skill on the modifier, or the guard.
uint32_t StartFromRun(CPlayerChara* f, const CPad& pad, CBattleCamera* camera) {
    if (pad.Released(PAD_MELEE) && !pad.Held(PAD_SKILL) && f->charaType != 5)
        return f->StartMeleeAttack(0, 1);
    if (pad.Released(PAD_SHOT)) return f->StartShot(1);
    if (pad.Held(PAD_SKILL)) {
        const int32_t r = StartModifiedSkill(f, pad, 1, 1);
        return r < 0 ? 0 : uint32_t(r);
    }
    if (pad.Pressed(PAD_GUARD)) return f->StartGuard(camera, 1, pad.Direction());
    return 0;
}

uint32_t ChargingSkill(CPlayerChara* f, const CPad& pad) {
    if (f->StartSkillA(f->skillSlot, pad.Held(PAD_SKILL) ? 1 : 0, 0, 0)) return 1;
    if (pad.Pressed(PAD_DASH) && f->IsTargetNear() && !MotionIs(f, ROLE_RUN_STOP) && pad.HasDirection()) {
        f->StartStep(pad.Direction());
        return 1;
    }
    // A full charge of a skill that keeps it: the guard button stores it for ten seconds.
    const uint8_t slot = f->skillSlot < 3 ? f->skillSlot : 0;
    if (f->skillMeter >= 1.0f && f->skillStateFlag && f->skillTableA[slot].startKind == kChargedStartKind &&
        pad.Pressed(PAD_GUARD)) {
        f->skillFlagTime = 10.0f;
        f->previousSkillSlot = f->skillSlot;
        f->skillTimedFlag = 1;
        f->skillStateFlag = 0;
        const CkldVector3* body = f->GetHitSphereCentre(1);
        f->SpawnEffect(body ? body : &f->position, nullptr, 1, kStoredChargeEffect, 0, 0.0f, kBodySphereCode,
                       ATTACH_NONE, EFFECT_SLOT_NONE, 1);
    }
    return 0;
}

uint32_t Guarding(CPlayerChara* f, const CPad& pad) {
    if (f->barrierType == 3) {
        if (pad.Held(PAD_GUARD)) return f->HoldBoostGuard();
        return f->IsMotionFinished() ? 0 : f->HoldBoostGuard();
    }
    f->inputFlag = pad.Held(PAD_SHOT) ? 1 : 0;
    if (pad.DoubleTap(PAD_GUARD)) return f->StartBoostGuard() ? 1 : f->HoldGuard(0.0f);
    if (pad.Held(PAD_GUARD)) {
        const uint32_t r = f->HoldGuard(pad.Held(PAD_UP) ? -30.0f : pad.Held(PAD_DOWN) ? 30.0f : 0.0f);
        if (pad.Pressed(PAD_DASH)) f->StartEscape();
        return r;
    }
    return f->IsMotionFinished() ? 0 : f->HoldGuard(0.0f);
}

uint32_t CancellingFinisher(CPlayerChara* f) {
    f->attackWindowStart += GetFrameSeconds() * HoldRate(f);
    if (f->attackWindowStart >= 0.2f) {
        f->attackWindowStart = 0;
        f->state = CHARA_FREE;
        f->SetMotion(f->motionTable[MOTION_NEUTRAL], 0, 0);
    }
    return 1;
}

bool InHoldMotion(const CChara* f) {
    return f->state == CHARA_FINISHER_HOLD &&
           (MotionIs(f, MOTION_FINISHER_61) || MotionIs(f, MOTION_FINISHER_62) ||
            MotionIs(f, MOTION_FINISHER_63));
}

// The melee button held from the free state: the neutral pose up to 0.4 s (with the fixed
// melee attack on the shot button), then the finisher's hold motion, the finisher at 1.0 s.
uint32_t HoldingFinisher(CPlayerChara* f, const CPad& pad) {
    if (f->actionLocks & LOCK_SPECIAL_MELEE) return 0;
    const float k = HoldRate(f);
    f->finisherHoldTime += GetFrameSeconds() * k;
    if (f->finisherHoldTime < 0.4f) {
        if (pad.Pressed(PAD_SHOT) && !IsShooterType(f))
            f->StartFixedMeleeAttack(0);
        else
            f->SetMotion(f->motionTable[MOTION_NEUTRAL], 0, 0);
        return 1;
    }
    if (!InHoldMotion(f)) {
        f->finisherHoldTime = 0.4f;
        uint8_t role = MOTION_FINISHER_61;
        if (pad.HoldTime(PAD_UP) * k >= 0.4f)
            role = MOTION_FINISHER_62;
        else if (pad.HoldTime(PAD_DOWN) * k >= 0.4f)
            role = MOTION_FINISHER_63;
        f->SetMotion(f->motionTable[role], 0, 0);
        if (f->formId == kFinisherForm)
            f->SpawnEffect(&f->position, &f->facing, 1, kFinisherEffects[role - MOTION_FINISHER_61], 0, 0.0f,
                           0, 0, EFFECT_SLOT_NONE, 1);
    }
    f->state = CHARA_FINISHER_HOLD;
    TurnToTargetLevel(f);
    if (f->finisherHoldTime >= 1.0f)
        f->StartMeleeAttack(MotionIs(f, MOTION_FINISHER_62)   ? 11
                            : MotionIs(f, MOTION_FINISHER_63) ? 12
                                                              : 10,
                            0);
    return 1;
}

uint32_t ReleasingMelee(CPlayerChara* f, const CPad& pad) {
    if (f->finisherHoldTime <= 0.4f && !pad.Held(PAD_SKILL) && f->charaType != 5) {
        f->StartMeleeAttack(0, 0);
        return 1;
    }
    if (f->finisherHoldTime < 0.4f) return 0;
    f->finisherHoldTime = 0;
    f->attackWindowStart = 0;
    if (f->state == CHARA_FINISHER_HOLD) f->state = CHARA_FINISHER_CANCEL;
    return 1;
}

uint32_t OnModifier(CPlayerChara* f, const CPad& pad) {
    if (!f->burst && pad.Pressed(PAD_DASH) && f->burstGauge >= 100) {
        f->MagicBurst();
        return 1;
    }
    if (f->burst && pad.Held(PAD_DASH)) {
        if (pad.Pressed(PAD_MELEE)) return f->StartSkillB(0);
        if (pad.Pressed(PAD_SHOT)) return f->StartSkillB(1);
    }
    const int32_t r = StartModifiedSkill(f, pad, 1, 0);
    return r < 0 ? f->ChargeMp() : uint32_t(r);
}

// The shot button held by a shooting type: the shot motion from 0.4 s, the charged shot at 1.4 s.
uint32_t HoldingShot(CPlayerChara* f) {
    f->shotHoldTime += GetFrameSeconds() * HoldRate(f);
    if (f->shotHoldTime < 0.4f) return 0;
    if (!(f->state == CHARA_FINISHER_HOLD && MotionIs(f, MOTION_SHOT_FIRST))) {
        f->shotHoldTime = 0.4f;
        f->SetMotion(f->motionTable[MOTION_SHOT_FIRST], 0, 0);
    }
    f->state = CHARA_FINISHER_HOLD;
    TurnToTargetLevel(f);
    if (f->shotHoldTime >= 1.4f) f->StartShot(0);
    return 1;
}

uint32_t Plain(CPlayerChara* f, const CPad& pad, CBattleCamera* camera) {
    float angle;
    if (pad.Pressed(PAD_MELEE)) {
        f->finisherHoldTime = 0;
        return 0;
    }
    if (pad.Pressed(PAD_SHOT)) {
        f->shotHoldTime = 0;
        return 0;
    }
    if (pad.Pressed(PAD_DASH)) {
        if (pad.DoubleTap(PAD_DASH)) return f->StartBoostDash(camera, pad.Direction()) ? 1 : 0;
        if (f->IsTargetNear() && !MotionIs(f, ROLE_RUN_STOP) && pad.HasDirection()) {
            f->StartStep(pad.Direction());
            return 1;
        }
        return 0;
    }
    if (pad.Pressed(PAD_GUARD)) {
        if (f->IsTargetNear() && TeleportSide(f, pad, &angle))
            if (const uint32_t r = f->StartBanishMove(angle)) return r;
        return f->StartGuard(camera, 0, pad.Direction());
    }
    if (pad.Held(PAD_GUARD)) return f->StartGuard(camera, 0, pad.Direction());
    if (pad.Held(PAD_SHOT) && IsShooterType(f)) return HoldingShot(f);
    if (pad.Released(PAD_SHOT)) {
        const bool walking = MotionIs(f, MOTION_WALK_FRONT) && !f->IsTargetNear();
        const bool shooting = MotionIs(f, 50) && f->state == CHARA_FREE;
        if (f->moveShotEnabled && (walking || shooting)) return f->StartNormalAttack();
        if (f->state == CHARA_NORMAL_ATTACK) return 0;
        f->StartShot(0);
        return 1;
    }
    return 0;
}
} // namespace

uint32_t CPlayerChara::HandleSkillButtons(CPlayerInput* input, CBattleCamera* camera) {
    if (!input) return 0;
    const CPad pad{input};
    if (skillStateFlag) return ChargingSkill(this, pad);
    if (MotionIs(this, ROLE_RUN)) return StartFromRun(this, pad, camera);
    if (MotionIs(this, ROLE_RUN_STOP) && !IsMotionNearEnd(0.1f)) {
        StartFromRun(this, pad, camera);
        return 1;
    }
    if (MotionIs(this, ROLE_GUARD)) return Guarding(this, pad);
    if (state == CHARA_FINISHER_CANCEL) return CancellingFinisher(this);
    if (pad.Held(PAD_MELEE) && !pad.Pressed(PAD_MELEE) && charaType != 4) return HoldingFinisher(this, pad);
    if (pad.Released(PAD_MELEE)) return ReleasingMelee(this, pad);
    if (pad.Held(PAD_SKILL)) return OnModifier(this, pad);
    return Plain(this, pad, camera);
}

uint32_t CPlayerChara::IsSkillButtonFree(CPlayerInput*, uint8_t slot) {
    if (slot >= 2) return 1;
    for (CShot* s : shots) {
        if (!s) continue;
        const uint8_t t = s->GetType();
        if (slot == 0 && (t == 14 || t == 24 || t == 54)) return 0;
        if (slot == 1 && t >= 114 && t <= 116) return 0;
    }
    if (slot == 0 && bits)
        for (uint8_t i = 0; i < bitCount; ++i)
            if (bits[i].type != 0 && bits[i].type != 11) return 0;
    return 1;
}
