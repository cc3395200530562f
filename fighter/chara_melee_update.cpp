// One frame of a melee attack: the approach toward the target, the lunge and tracking up to
// the hit window, the fixed melee attack's vanish beside the target, and the recovery after the
// motion that decides when the hit is over.
#include "engine/frame_timer.h"
#include "fighter/chara.h"
#include "fighter/chara_action_steps.h"

namespace {
enum : uint8_t { SLOT_DASH_ATTACK = 13, SLOT_FIXED_MELEE = 15, MOTION_COMBO_FIRST = 51 };
const uint8_t kComboVoice = 17;
const uint16_t kFixedMeleeSpark = 312;
const float kSparkPeriod = 0.24f;
const uint8_t kBodySphereCode = 22;
const float kApproachTime = 0.4f;
const float kVanishCost = 10, kVanishGap = 2.0f;

bool FinisherRequest(uint8_t r) {
    return r >= REQUEST_FINISHER_61 && r <= REQUEST_FINISHER_63;
}

// After the motion: the recovery runs out (faster in the burst) unless a request ends it first.
uint32_t Recover(CChara* f, bool chainWaiting, bool stepEnds) {
    f->attackRecovery -= BurstFactor(f) * GetFrameSeconds();
    const bool ends = chainWaiting || FinisherRequest(f->request) || (stepEnds && f->request == REQUEST_STEP);
    return ends || f->attackRecovery <= 0 ? 1 : 0;
}

// Carried momentum along the facing, slowing by the running speed.
void Coast(CChara* f, const CkldVector3& forward, float share) {
    const float dt = GetFrameSeconds();
    const float length = f->velocity.Length();
    f->displacement += forward * (length * share * dt);
    SlowVelocity(f, length, f->dashSpeed * dt);
}

// The fixed melee attack's sparks until its window, and its vanish: once the player control
// has set an angle the fighter fades out, reappears beside the target and fades back in.
void FixedMeleeFrame(CChara* f, CChara* t, CBattleCamera* camera) {
    const float dt = GetFrameSeconds();
    if (f->motionTime <= f->attackWindowStart) {
        f->effectTimer += dt;
        if (f->effectTimer >= kSparkPeriod) {
            f->effectTimer = 0;
            CkldVector3 body;
            f->GetBodySphereCentre(&body);
            f->SpawnEffect(&body, nullptr, 1, kFixedMeleeSpark, 0, 0.0f, kBodySphereCode, ATTACH_NONE,
                           EFFECT_SLOT_NONE, 1);
        }
    }
    if (f->dashAngle >= 0) {
        f->alpha -= 8 * dt;
        if (f->alpha <= 0) {
            f->alpha = 0;
            f->BanishMoveTo(t, kVanishGap);
            if (camera) f->SnapBattleCamera(camera, GetBattleStage());
            PayMp(f, kVanishCost);
            f->dashAngle = -1;
        }
    }
    if (f->dashAngle < 0 && f->alpha < 1) {
        f->alpha += 10 * dt;
        if (f->alpha > 1) f->alpha = 1;
    }
}
} // namespace

uint32_t CChara::UpdateMelee(CBattleCamera* camera) {
    const float dt = GetFrameSeconds();
    const CkldVector3 forward = YawForward(facing.y);
    const uint8_t length = burst ? comboLengthBurst : comboLength;
    const bool chainWaiting = request == REQUEST_MELEE && comboIndex < length;
    CChara* t = target;
    if (!t) {
        if (IsMotionFinished()) return Recover(this, chainWaiting, false);
        if (motionTime <= attackWindowStart) displacement += forward * (moveSpeed * dt);
        return 0;
    }
    if (meleeSlot == SLOT_FIXED_MELEE) FixedMeleeFrame(this, t, camera);
    const CkldVector3 toTarget = DirectionToward(this, t, true);
    if (comboIndex == 0) {
        stateTimer += dt;
        if (velocity.Length() > 1) Coast(this, forward, 1.0f);
        const uint32_t turned = TurnYawToward(&toTarget, 500);
        if (turned || stateTimer >= kApproachTime) {
            if (meleeSlot < 10) {
                SetMotion(motionTable[MOTION_COMBO_FIRST + comboIndex], 0, 0);
                if (VoiceChance()) PlayVoice(kComboVoice);
            }
            ++comboIndex;
            stateTimer = 0;
        }
        return 0;
    }
    if (comboIndex == 1) {
        if (IsMotionFinished()) {
            SpawnPendingHitEffect();
            return Recover(this, meleeSlot < 10 && chainWaiting, true);
        }
        const bool dashAttack = meleeSlot == SLOT_DASH_ATTACK;
        if (velocity.Length() > 2.0f || !dashAttack) Coast(this, forward, 0.5f);
        if (motionTime > attackWindowStart && !dashAttack) {
            SpawnPendingHitEffect();
            return 0;
        }
        // Up to the window (the dash attack through its whole motion) the hit tracks its target.
        TurnYawToward(&toTarget, dashAttack ? 270.0f : 360.0f);
        displacement += toTarget * (dashSpeed * (dashAttack ? 1.0f : 0.5f) * dt);
        if (motionTime >= attackWindowStart) SpawnPendingHitEffect();
        return 0;
    }
    if (IsMotionFinished()) return Recover(this, chainWaiting, true);
    if (motionTime <= attackWindowStart) {
        TurnYawToward(&toTarget, 500);
        displacement += forward * (moveSpeed * dt);
    }
    return 0;
}
