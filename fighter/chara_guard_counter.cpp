// The guard counter: the automatic answer to a guarded blow, a vanishing melee rush for the
// close fighters and a burst of shots for the others.
#include "battle/shot_list.h"
#include "engine/frame_timer.h"
#include "fighter/chara.h"
#include "fighter/chara_geometry.h"

namespace {
const float kWindUp = 0.15f;
const uint16_t kCounterFlash = 6, kCounterSpark = 312;
const float kSparkPeriod = 0.24f;
const float kRushGap = 130, kShotGap = 60;
const uint8_t kRushSlot = 13;
const uint8_t kBodySphereCode = 22;
const uint16_t kShotSound = 24;
const uint8_t kShotVoice = 22;
const uint8_t kExtraShotsForm = 11, kExtraShots = 3;

const CkldVector3* Muzzle(CChara* f, uint8_t n) {
    // A character without that attach point fires from its own position.
    return f->attachPointPositions && n < f->attachPointCount ? &f->attachPointPositions[n] : &f->position;
}

void Fire(CChara* f, CChara* target, uint8_t muzzle) {
    const CkldVector3 at = *Muzzle(f, muzzle);
    // The shot kind passed on is one above the fighter's shotType.
    CreateShot(&at, nullptr, 0, uint8_t(f->shotType + 1), f, target, 0xFFFF);
}

// The fighters that close in: they vanish and reappear at the attacker for a finisher.
uint32_t Rush(CChara* f, CBattleCamera* camera) {
    CChara* t = f->target;
    // While dashAngle is negative the fighter closes in, holding the finisher motion and request.
    // The fade timer below runs in either case and decides when the rush is over.
    if (f->dashAngle < 0) {
        f->request = REQUEST_FINISHER_61;
        f->SetMotion(f->motionTable[MOTION_FINISHER_61], 0, 0);
        if (t) {
            CkldVector3 own, other;
            f->GetBodyCentre(&own);
            t->GetBodyCentre(&other);
            const CkldVector3 toward = (other - own).Normalized();
            const bool dash = f->meleeSlot == kRushSlot;
            f->TurnYawToward(&toward, dash ? 270.0f : 360.0f);
            // Full dash speed for melee slot 13, half for the others: with dashSpeed 40 that is 40
            // or 20 units per second.
            f->position += toward * (f->dashSpeed * (dash ? 1.0f : 0.5f) * GetFrameSeconds());
        }
    }
    return UpdateFadeTimer(f, camera, kRushGap);
}

void TakeShotStance(CChara* f) {
    f->SetMotion(f->motionTable[MOTION_SHOT_FIRST], 0, 0);
    // 255 stands for no special weapon, so the current one stays in hand.
    if (f->shotWeapon != 255) f->SwitchWeapon(f->shotWeapon);
}

// Answers 1 when the counter is over: the cooldown after the shots has run out, or there is no
// target to shoot at.
uint32_t ShotPhase(CChara* f) {
    const float dt = GetFrameSeconds();
    f->effectTimer += dt;
    if (f->effectTimer >= kSparkPeriod) {
        f->effectTimer = 0;
        if (const CkldVector3* body = f->GetHitSphereCentre(1))
            f->SpawnEffect(body, nullptr, 1, kCounterSpark, 0, 0.0f, kBodySphereCode, ATTACH_NONE,
                           EFFECT_SLOT_NONE, 1);
    }
    const bool first = f->motion == f->motionTable[MOTION_SHOT_FIRST];
    // In mode 2 the first motion only prepares; nothing is fired until it has finished and the
    // follow motion has taken over.
    if (f->shotMotionMode == 2 && first) {
        if (f->IsMotionFinished()) f->SetMotion(f->motionTable[MOTION_SHOT_FOLLOW], 0, 0);
        return 0;
    }
    if (f->IsMotionNearEnd(f->shotLead) && !(f->shotCooldown > 0)) {
        f->PlayVoice(kShotVoice);
        // Set before the shots, so this branch cannot fire again on the next frame; the countdown
        // below then ends the counter.
        f->shotCooldown = f->shotInterval;
        CChara* t = f->target;
        if (!t) return 1;
        // These come on top of the regular shot, so form 11 fires four in one frame.
        if (f->formId == kExtraShotsForm)
            for (uint8_t k = 0; k < kExtraShots; ++k)
                Fire(f, t, 0);
        if (f->shotMotionMode == 0) {
            f->PlaySound(kShotSound, Muzzle(f, 0), 0, 0);
            Fire(f, t, 0);
            f->shotHoldTime = 0;
            f->SetMotion(f->motionTable[MOTION_SHOT_FOLLOW], 0, 1);
        } else {
            // The muzzle follows the parity of shotCount: 0 and 2 use the first, 1 and 3 the
            // second.
            const uint8_t muzzle = uint8_t(f->shotCount % 2 == 0 ? 0 : 1);
            f->PlaySound(kShotSound, Muzzle(f, muzzle), 0, 0);
            Fire(f, t, muzzle);
        }
        return 0;
    }
    if (f->shotCooldown > 0) {
        // In a burst the wait is a third shorter: an interval of 0.6 s passes in 0.4 s.
        f->shotCooldown -= dt * (f->burst ? 1.5f : 1.0f);
        if (f->shotCooldown <= 0) return 1;
    }
    return 0;
}
} // namespace

// Called each frame until it answers 1. The order is wind-up, then the rush for character types 0
// and 1, or the fade and the shots for the rest.
uint32_t UpdateGuardState(CChara* f, CBattleCamera* camera) {
    if (f->stateTimer <= kWindUp) {
        const float before = f->stateTimer;
        f->stateTimer += GetFrameSeconds();
        // True only in the frame that crosses 0.15 s, so the motion and flash start once. A timer
        // at exactly 0.15 enters this block again but fails the first test.
        if (before < kWindUp && f->stateTimer >= kWindUp) {
            f->SetMotion(f->motionTable[MOTION_BANISH], 0, 0);
            f->SpawnEffect(&f->position, &f->facing, 1, kCounterFlash, 0, 0.0f, 0, 0, EFFECT_SLOT_NONE, 1);
        }
        return 0;
    }
    if (f->charaType == 0 || f->charaType == 1) return Rush(f, camera);
    if (!f->counterShooting) {
        if (UpdateFadeTimer(f, camera, kShotGap)) {
            TakeShotStance(f);
            // Latches the shooting phase, which begins on the next frame; from then on the fade
            // timer is no longer run.
            f->counterShooting = 1;
        } else if (f->dashAngle < 0) {
            TakeShotStance(f);
        }
        return 0;
    }
    return ShotPhase(f);
}
