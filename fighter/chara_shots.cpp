// The shot action: the fighter turns toward its target and fires once per motion cycle, a
// chain while its controller asks for more, and a held button's charged shot, which a fully
// charged hold spreads over the extra targets locked on while charging.
#include "battle/shot_list.h"
#include "engine/frame_timer.h"
#include "fighter/chara.h"
#include "fighter/chara_action_steps.h"

namespace {
const float kCharged = 0.7f, kFullyCharged = 1.4f;
const float kAimTime = 0.4f;
const uint16_t kForm12ShotEffect = 355;
const uint16_t kFullChargeEffect = 315;
const uint16_t kForm12FireSound = 49, kShotSound = 24;
const uint8_t kShotVoice = 22;
const uint8_t kBodySphereCode = 22;
const uint8_t kSpreadShots = 6;

float Strength(const CChara* f) {
    return f->shotHoldTime >= kFullyCharged ? 1.0f : 0.0f;
}

uint8_t ChargedType(const CChara* f) {
    return uint8_t(f->shotHoldTime >= kCharged ? f->shotType + 1 : f->shotType);
}

void Fire(CChara* f, const CkldVector3* muzzle, const CkldVector3* direction, float strength, uint8_t type,
          CChara* at) {
    CreateShot(muzzle, direction, strength, type, f, at, 0xFFFF);
}

// A charged shot from the first muzzle: spread over the extra targets (the walk goes round the
// list again until six shots are near) with the rest at the main target, or one shot at it.
void FireChargedOrSingle(CChara* f, CChara* t) {
    const CkldVector3* muzzle = MuzzlePoint(f, 0);
    const bool form11 = f->formId == 11;
    const uint8_t spreadType =
        uint8_t(form11 || f->shotHoldTime >= kFullyCharged ? f->shotType + 1 : f->shotType);
    const float spreadStrength = form11 && f->shotHoldTime >= kFullyCharged ? 1.0f : 0.0f;
    uint8_t n = 0;
    if (f->shotHoldTime >= kCharged) {
        for (uint8_t i = 0; i < CHARA_EXTRA_TARGETS;) {
            CChara* e = f->extraTargets[i];
            if (!e) {
                if (2 * n + 1 >= kSpreadShots || n == 0) break;
                i = 0;
                continue;
            }
            ++i;
            if (e == t) continue;
            const CkldVector3 d = ScatterDirection(YawForward(f->facing.y));
            Fire(f, muzzle, &d, spreadStrength, spreadType, e);
            ++n;
        }
    }
    if (n == 0) {
        if (form11 && f->shotHoldTime >= kCharged)
            for (int k = 0; k < 3; ++k)
                Fire(f, muzzle, nullptr, Strength(f), uint8_t(f->shotType + 1), t);
        Fire(f, muzzle, nullptr, Strength(f), ChargedType(f), t);
    } else {
        for (uint8_t k = n; k < kSpreadShots; ++k)
            Fire(f, muzzle, nullptr, spreadStrength, spreadType, t);
    }
    f->shotHoldTime = 0;
}

void FireShot(CChara* f) {
    ++f->shotCount;
    const int16_t limit = f->burst ? f->shotLimitBurst : f->shotLimit;
    f->shotCooldown = f->shotInterval * (f->shotCount >= limit ? 4.0f : 1.0f);
    if (f->shotHoldTime >= kFullyCharged) {
        CkldVector3 body;
        f->GetBodySphereCentre(&body);
        f->SpawnEffect(&body, nullptr, 1, kFullChargeEffect, 0, 0.0f, kBodySphereCode, ATTACH_NONE,
                       EFFECT_SLOT_NONE, 1);
    }
    if (f->formId == 12) {
        f->ReleaseEffectSlot(EFFECT_SLOT_SKILL_FIRST);
        f->PlaySound(kForm12FireSound, MuzzlePoint(f, 0), 0, 0);
    }
    CChara* t = f->target;
    // Alternating fire motions leave from both muzzles, the first shot of a chain from point 1.
    const CkldVector3* alternate = MuzzlePoint(f, uint8_t(f->shotCount % 2));
    if (t && f->shotMotionMode == 0) {
        f->PlaySound(kShotSound, MuzzlePoint(f, 0), 0, 0);
        FireChargedOrSingle(f, t);
    } else if (t) {
        f->PlaySound(kShotSound, alternate, 0, 0);
        Fire(f, alternate, nullptr, 0, f->shotType, t);
    } else {
        const CkldVector3 d = ScatterDirection(YawForward(f->facing.y));
        if (f->shotMotionMode == 0) {
            f->PlaySound(kShotSound, MuzzlePoint(f, 0), 0, 0);
            Fire(f, MuzzlePoint(f, 0), &d, Strength(f), ChargedType(f), nullptr);
            f->shotHoldTime = 0;
        } else {
            f->PlaySound(kShotSound, alternate, 0, 0);
            Fire(f, alternate, &d, Strength(f), f->shotType, nullptr);
        }
    }
    if (f->shotMotionMode == 0) f->SetMotion(f->motionTable[MOTION_SHOT_FOLLOW], 0, 1);
}
} // namespace

uint32_t CChara::StartShot(uint32_t keepVelocity) {
    if (mp < shotMpCost || (actionLocks & LOCK_SHOT)) return 0;
    state = CHARA_SHOT;
    request = REQUEST_NONE;
    PayMp(this, shotMpCost);
    shotCooldown = 0;
    stateTimer = 0;
    // A charged shot is a chain of one.
    shotCount = shotHoldTime >= kCharged ? shotLimitBurst : 0;
    stats.counters[STAT_REFLECTIONS] = 0;
    SetMotion(motionTable[MOTION_SHOT_FIRST], 0, 0);
    if (shotWeapon != 255) SwitchWeapon(shotWeapon);
    if (!keepVelocity) velocity = CkldVector3();
    if (formId == 12)
        SpawnEffect(&position, &facing, 0, kForm12ShotEffect, 0, 0.0f, 0, 0, EFFECT_SLOT_SKILL_FIRST, 1);
    if (VoiceChance()) PlayVoice(kShotVoice);
    return 1;
}

uint32_t CChara::UpdateShot() {
    const float dt = GetFrameSeconds();
    bool ready = true;
    if (CChara* t = target) {
        const CkldVector3 toTarget = DirectionToward(this, t, true);
        stateTimer += dt;
        ready = TurnYawToward(&toTarget, 500) || stateTimer >= kAimTime;
        if (ready) stateTimer = 0;
    }
    const float length = velocity.Length();
    if (length > 1.0f) {
        displacement += velocity * dt;
        SlowVelocity(this, length, dashSpeed * dt);
    }
    if (shotMotionMode == 2 && motion == motionTable[MOTION_SHOT_FIRST]) {
        // The wind-up fires nothing; the fire motion follows it.
        if (IsMotionFinished()) SetMotion(motionTable[MOTION_SHOT_FOLLOW], 1, 0);
        return 0;
    }
    if (GetModel() && motionTime >= GetMotionLength() - shotLead && shotCooldown <= 0 && ready) {
        FireShot(this);
        return 0;
    }
    if (shotCooldown > 0) {
        shotCooldown -= dt * (burst ? 1.5f : 1.0f);
        if (shotCooldown <= 0) return 1;
    }
    return 0;
}
