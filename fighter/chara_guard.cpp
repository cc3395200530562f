// The held actions: the guard raises the character's own barrier in front of it, the boost
// guard a stronger one all around for a fixed price, and the MP charge turns standing still
// into MP. Each pays by the second and stops by itself when MP runs out.
#include "engine/frame_timer.h"
#include "fighter/chara.h"
#include "fighter/chara_action_steps.h"

namespace {
enum : uint8_t { MOTION_GUARD = 15, MOTION_CHARGE = 16, MOTION_CHARGE_LOOP = 17 };
const float kBoostGuardCost = 30, kBoostGuardDrain = 2.4f;
const uint16_t kBoostGuardStart = 311, kBoostGuardUp = 308, kBoostGuardLoop = 309, kBoostGuardEnd = 310;
const uint16_t kChargeEffect = 2, kChargeSound = 15;
const uint8_t kGuardVoice = 11, kChargeVoice = 14;
const uint8_t kBarrierCode = 3;

// The guard is refused while a skill holds a barrier of its own.
bool GuardRefused(const CChara* f) {
    // A skill whose barrier has the guard's own type does not block the guard; any other type
    // does.
    return (f->state == CHARA_SKILL && f->barrierType != f->guardType) || (f->actionLocks & LOCK_GUARD);
}

// HoldGuard repeats this each frame, so the barrier returns to the guard's shape even if something
// changed it in between.
void RaiseGuardBarrier(CChara* f) {
    f->barrierType = f->guardType;
    f->barrierArc = f->guardArc;
    f->barrierRadius = f->guardSize;
    f->barrierOffset = f->guardOffset;
}

void RaiseBoostBarrier(CChara* f) {
    // Fixed values for every character, unlike the normal guard. The arc of 360 degrees covers all
    // sides, and the offset lifts the centre 3.5 above the origin.
    f->barrierType = 3;
    f->barrierArc = 360;
    f->barrierRadius = 5.0f;
    f->barrierOffset.Set(0, 3.5f, 0);
}

// Momentum carried into a hold, then the turn toward the guard's direction in the guard motion.
void HoldPose(CChara* f) {
    const float dt = GetFrameSeconds();
    const float length = f->velocity.Length();
    // Momentum is moved with the speed from before the slowdown. At a length of 1 or less the
    // fighter no longer drifts and the remaining velocity is left as it is.
    if (length > 1) {
        f->displacement += f->velocity * dt;
        SlowVelocity(f, length, f->dashSpeed * dt);
    }
    f->TurnYawToward(&f->guardDirection, 900);
    f->SetMotion(f->motionTable[MOTION_GUARD], 0, 0);
}

// A guard that MP can no longer pay drops at once.
void BreakGuard(CChara* f, bool boost) {
    f->stateTimer = 0;
    f->state = CHARA_FREE;
    // The remainder, too small to pay another frame, is forfeited.
    f->mp = 0;
    DropBarrierEffect(f, boost);
}

// The guard's effect in slot 0, at the barrier disc (following it) or at the fighter.
void ShowGuardBarrier(CChara* f, uint16_t effect, uint8_t loop) {
    // Barrier type 0 is the disc: its effect takes the barrier's position and rotation, while
    // other types use the fighter's own.
    const bool disc = f->barrierType == 0;
    const uint8_t code = disc ? kBarrierCode : 0;
    // Remembered so that the hold methods can tell a finished raising effect from the loop that
    // replaces it.
    f->guardEffectId = effect;
    f->SpawnEffect(disc ? &f->barrierPosition : &f->position, disc ? &f->barrierRotation : &f->facing, 0,
                   effect, loop, 0.0f, code, code, 0, 1);
}

// The boost guard's effect in slot 0, following the barrier and turning with the fighter.
void ShowBoostBarrier(CChara* f, uint16_t effect, uint8_t loop) {
    f->guardEffectId = effect;
    f->SpawnEffect(&f->barrierPosition, &f->facing, 0, effect, loop, 0.0f, kBarrierCode, 0, 0, 1);
}
} // namespace

void DropBarrierEffect(CChara* f, bool boost) {
    // Slot 0 is filled only once the raising motion is nearly over, so a guard dropped earlier
    // ends without an end effect.
    if (!f->GetEffectSlot(0)) return;
    if (boost) {
        f->SpawnEffect(&f->barrierPosition, &f->facing, 1, kBoostGuardEnd, 0, 0.0f, ATTACH_NONE, ATTACH_NONE,
                       EFFECT_SLOT_NONE, 1);
    } else {
        const bool disc = f->barrierType == 0;
        f->SpawnEffect(disc ? &f->barrierPosition : &f->position, disc ? &f->barrierRotation : &f->facing, 1,
                       f->guardEndEffect, 0, 0.0f, ATTACH_NONE, ATTACH_NONE, EFFECT_SLOT_NONE, 1);
    }
    // The end effect was started outside the slots, so releasing slot 0 removes the barrier effect
    // and leaves the ending to play.
    f->ReleaseEffectSlot(0);
}

uint32_t CChara::StartGuard(CBattleCamera* camera, uint32_t keepVelocity, float angle) {
    // A refusal comes before any change, so the fighter's state stays as it was.
    if (GuardRefused(this)) return 0;
    SetMotion(motionTable[MOTION_GUARD], 0, 0);
    stateTimer = 0;
    RaiseGuardBarrier(this);
    state = CHARA_GUARD;
    if (!keepVelocity) velocity = CkldVector3();
    float yaw = facing.y;
    // With a camera, an angle of 0 or more is relative to the view: camera yaw 30 and angle 90
    // give 120. A negative angle then keeps the facing. Without a camera any angle is added to the
    // facing.
    if (angle >= 0 && camera)
        yaw = camera->angles.y + angle;
    else if (angle != 0 && !camera)
        yaw = facing.y + angle;
    guardDirection = YawForward(yaw);
    return 1;
}

uint32_t CChara::HoldGuard(float targetArc) {
    if (GuardRefused(this)) return 0;
    const float dt = GetFrameSeconds();
    HoldPose(this);
    const float step = 180 * dt;
    // Moves the swing by 180 degrees per second, 3 per frame at 60 frames per second, and stops on
    // the target: from 10 toward 12 it lands on 12 without overshooting.
    if (swingValue < targetArc)
        swingValue = swingValue + step < targetArc ? swingValue + step : targetArc;
    else if (swingValue > targetArc)
        swingValue = swingValue - step > targetArc ? swingValue - step : targetArc;
    // The extra 1 means a paid frame never leaves less than 1 MP. With a drain of 6 at 60 frames
    // per second the guard breaks below 1.1 MP.
    if (mp < guardDrain * dt + 1) {
        BreakGuard(this, false);
        // Answers 1 although the guard broke, because this frame was handled here; 0 is kept for a
        // refusal.
        return 1;
    }
    RaiseGuardBarrier(this);
    mp -= guardDrain * dt;
    state = CHARA_GUARD;
    stateTimer += dt;
    // The barrier already stands and costs MP from the first held frame; just its effect and voice
    // wait for the motion.
    if (!IsMotionNearEnd(0.1f)) return 1;
    if (!GetEffectSlot(0)) {
        ShowGuardBarrier(this, guardEffect, guardLoopEffect == guardEffect);
        const tag_KLDVOICEENTRY* line = voiceCount > kGuardVoice ? GetVoiceEntry(kGuardVoice) : nullptr;
        // Skipped while this same line is still sounding, so quick repeated guards do not restart
        // it.
        if (line && (line->soundId != voiceSoundId || voicePriority <= 0)) PlayVoice(kGuardVoice);
    } else if (GetEffectSlot(0)->IsFinished() && guardEffectId == guardEffect) {
        // The raising effect gives way to the loop once finished. If both ids are the same, it was
        // started looping above.
        ShowGuardBarrier(this, guardLoopEffect, 1);
    }
    return 1;
}

uint32_t CChara::StartBoostGuard() {
    // The whole price must be there up front. Starting with exactly 30 MP leaves 0, and the next
    // hold frame drops the guard.
    if ((actionLocks & LOCK_GUARD) || mp < kBoostGuardCost) return 0;
    SetMotion(motionTable[MOTION_GUARD], 0, 0);
    stateTimer = 0;
    RaiseBoostBarrier(this);
    mp -= kBoostGuardCost;
    state = CHARA_BOOST_GUARD;
    SpawnEffect(&position, &facing, 1, kBoostGuardStart, 0, 0.0f, ATTACH_NONE, ATTACH_NONE, EFFECT_SLOT_NONE,
                1);
    return 1;
}

uint32_t CChara::HoldBoostGuard() {
    if (actionLocks & LOCK_GUARD) return 0;
    const float dt = GetFrameSeconds();
    HoldPose(this);
    // A guardDrain of 5 costs 12 MP per second here.
    const float drain = guardDrain * kBoostGuardDrain * dt;
    if (mp < drain + 1) {
        BreakGuard(this, true);
        return 1;
    }
    RaiseBoostBarrier(this);
    mp -= drain;
    state = CHARA_BOOST_GUARD;
    stateTimer += dt;
    // Without a model the guard still holds and drains, but shows no barrier effect.
    if (!GetModel() || motionTime < GetMotionLength() - 0.1f) return 1;
    if (!GetEffectSlot(0))
        ShowBoostBarrier(this, kBoostGuardUp, 0);
    else if (GetEffectSlot(0)->IsFinished() && guardEffectId == kBoostGuardUp)
        ShowBoostBarrier(this, kBoostGuardLoop, 1);
    return 1;
}

uint32_t CChara::ChargeMp() {
    // Refused during a burst, which keeps MP full anyway.
    if (burst || mp >= 100 || (actionLocks & LOCK_CHARGE)) return 0;
    const float dt = GetFrameSeconds();
    if (motionTime >= 0.2f) {
        // At a regeneration factor of 1 this is 20 MP per second, so an empty gauge takes 5 s of
        // charging.
        mp += mpRegenFactor * 20 * dt;
        if (mp > 100) mp = 100;
        stateTimer += dt;
        if (stateTimer >= 0.2f) {
            SpawnEffect(&position, &facing, 1, kChargeEffect, 0, 0.0f, ATTACH_NONE, ATTACH_NONE,
                        EFFECT_SLOT_NONE, 1);
            stateTimer = 0;
            // The charge sound and voice start only when no loop sound is held; otherwise each 0.2
            // s pulse would start them again.
            if (loopSoundId == CHARA_NO_SOUND && loopSoundCopy == CHARA_NO_COPY) {
                PlaySound(kChargeSound, &position, 1, 1);
                PlayVoice(kChargeVoice);
            }
        }
    }
    // A zero entry in the motion table means the character has no looping charge motion, and the
    // plain one is used.
    SetMotion(motionTable[motionTable[MOTION_CHARGE_LOOP] != 0 ? MOTION_CHARGE_LOOP : MOTION_CHARGE], 0, 0);
    state = CHARA_CHARGE;
    return 1;
}
