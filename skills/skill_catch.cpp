/*
 * Carries a catch from the armed strike through the wait and the hold to the closing blow. The
 * owner field links the pair both ways: on the catching fighter it names the one held, on the held
 * one its holder, and the waits take a set owner as the sign of a catch. The per-frame steps keep
 * their progress in the fighter's phase, timers and skill counter, so the caller has to start
 * these at the right values.
 */
#include "skills/skill_catch.h"
#include "battle/shot_list.h"
#include "battle/stage_file.h"
#include "engine/frame_timer.h"
#include "fighter/chara.h"
#include "fighter/chara_action_steps.h"
#include "platform/sys/sys.h"
#include "skills/skill_camera.h"
#include "skills/skill_effects.h"
#include "skills/skill_steps.h"

#include <cmath>

namespace {
const float kCatchTurnRate = 300;
const float kSettleTime = 0.8f, kPartnerSettleTime = 0.4f, kWindUpRest = 0.2f;
const uint16_t kCircleSound = 52, kOpeningFlash = 32;
const uint8_t kCaughtReaction = 16;
const uint8_t kHitMotionEntry = 20, kHitMotions = 5, kSpherePick = 7;
const uint16_t kBlowSound = 21;
const uint8_t kHeldMotionEntry = 45;
const float kComboOpen = 1.2f, kBlowCameraHold = 0.12f;
const float kCircleMargin = 5, kCircleBindKnockback = 2.8f;
} // namespace

void ArmStrike(CChara* f, const SkillStrike& s) {
    f->activeHitMask = s.sphereMask;
    f->attackDamage = s.damage;
    f->attackKnockback = s.knockback;
    f->meleeSlot = s.blowKind;
    f->attackReaction = s.reaction;
    f->attackKind = s.breakLevel;
    f->attackHitEffect = s.hitEffect;
    if (s.hitSound != STRIKE_KEEP_SOUND) f->attackHitSound = s.hitSound;
    f->attackMaxHits = s.maxHits;
    f->attackRehitTime = s.rehitTime;
}

void ClearStrikeHits(CChara* f) {
    ClearHitRecord(f, true);
}

void RearmStrike(CChara* f, const SkillStrike& s) {
    ClearStrikeHits(f);
    ArmStrike(f, s);
}

namespace {
// Nobody held: a miss when the catching shot is gone, or when the time is up (the shot then
// destroyed at once).
CatchWait MissTest(CChara* f, bool timeUp) {
    // Shot pointer 0 has to be filled before a wait begins, or its first frame without a held
    // fighter is already a miss.
    if (!f->shots[0]) return CATCH_MISSED;
    if (!timeUp) return CATCH_WAITING;
    CShot* shot = f->shots[0];
    // The pointer is cleared before Destroy, so the fighter never keeps a pointer to a destroyed
    // shot.
    f->shots[0] = nullptr;
    shot->Destroy();
    return CATCH_MISSED;
}
} // namespace

CatchWait RunCatchWait(CChara* f, bool turn) {
    const bool timeUp = CountDown(f->phaseTimer);
    CChara* held = f->owner;
    // A held fighter is looked for before the time counts, so a catch on the very frame the timer
    // ends still stands; from then on timeUp is ignored.
    if (!held) return MissTest(f, timeUp);
    if (turn) {
        TurnToward(f, held->position, kCatchTurnRate);
        TurnToward(held, f->position, kCatchTurnRate);
    }
    SetCameraPose(f, kCatchHoldCamera, held);
    // Nothing here resets this timer, so the settling time is counted from whatever value it had
    // at the catch.
    f->effectTimer += GetFrameSeconds();
    f->StartMagicWall();
    return held->IsMotionFinished() && f->effectTimer > kSettleTime ? CATCH_READY : CATCH_WAITING;
}

uint32_t RunMarkedCatchWait(CChara* f, void (*mark)(CChara* f, CChara* held)) {
    const CatchWait w = RunCatchWait(f, false);
    if (w == CATCH_MISSED) {
        f->StopVoice();
        return 1;
    }
    // The counter has to be 0 when the wait starts, or mark is never called. Marking comes before
    // the ready test, so it is done even if both fall on one frame.
    if (f->owner && f->skillCounter == 0) {
        mark(f, f->owner);
        f->skillCounter = 1;
    }
    if (w == CATCH_READY) {
        f->skillPhase = 2;
        f->phaseTimer = 0;
        CameraOff(f);
    }
    return 0;
}

CatchWait RunPartnerCatchWait(CChara* f, const SkillCameraPose& pose) {
    const bool timeUp = CountDown(f->phaseTimer);
    if (!f->owner) return MissTest(f, timeUp);
    SetCameraPose(f, pose);
    f->effectTimer += GetFrameSeconds();
    return f->effectTimer >= kPartnerSettleTime ? CATCH_READY : CATCH_WAITING;
}

float HeldGuardSize(const CChara* held) {
    return held->guardType == 0 ? std::fabs(held->guardOffset.z) : held->guardSize;
}

void HeldGuardEffect(CChara* f, CChara* held, uint8_t slot, uint8_t directionCode) {
    const uint8_t kTargetGuardPoint = 4;
    const bool empty = IsSlotEmpty(f, slot);
    // An effect still playing is left alone. A finished one is replaced by the looped effect,
    // again each time that one finishes.
    if (!empty && !HasSlotFinished(f, slot)) return;
    f->SpawnEffect(&held->barrierPosition, &held->facing, 0,
                   empty ? held->guardEffect : held->guardLoopEffect, empty ? 0 : 1, 0, kTargetGuardPoint,
                   directionCode, slot, 1);
}

void FinalOpeningStep(CChara* f) {
    if (f->FadeInSkillDarkness()) {
        const CkldVector3 body = SphereCentre(f, 1);
        FreeEffect(f, kOpeningFlash, AtPlace(&body));
        SoundAt(f, kCircleSound, &body);
    }
    SetCameraPose(f, kCatchOpenCamera);
    f->phaseTimer += GetFrameSeconds();
}

void CatchingWindUp(CChara* f, uint8_t voice) {
    SetMotionEntry(f, 66);
    SetCameraPose(f, kWindUpCamera);
    if (f->FadeInSkillDarkness()) {
        SoundAt(f, kCircleSound, &f->position);
        f->PlayVoice(voice);
    }
    TurnYawToTarget(f, kCatchTurnRate);
    // CountUp is reached only once the motion has finished, so the 0.2 s rest follows the motion
    // instead of overlapping it.
    if (f->IsMotionFinished() && CountUp(f->phaseTimer, kWindUpRest)) {
        f->skillPhase = 1;
        f->phaseTimer = 0;
        CameraOff(f);
    }
}

void CatchingDash(CChara* f, uint8_t sphereMask, float speed) {
    // Armed again on every frame with the hit record kept, so the dash does not count as a new
    // strike each frame.
    ArmStrike(f, {sphereMask, 0, 0, kCaughtReaction, 0, 0xFFFF});
    const float dt = GetFrameSeconds(), burst = BurstFactor(f);
    if (CChara* t = f->target) {
        // The direction keeps its height: a target 3 up and 4 ahead gives u.y 0.6, a climb at 0.6
        // of the dash speed. The climb is not scaled by `speed`, unlike the flat motion below.
        // Without a target the dash goes straight on.
        const CkldVector3 u = (t->position - f->position).Normalized();
        f->TurnYawToward(&u, kCatchTurnRate);
        f->displacement.y += f->dashSpeed * u.y * burst * dt;
    }
    f->velocity = FlatForward(f) * (f->dashSpeed * speed * burst);
    f->displacement += f->velocity * dt;
}

void HeldBlow(CChara* f, CChara* held, uint32_t atOnce, uint16_t everyThird, uint16_t blowEffect) {
    held->SetMotion(uint8_t(held->motionTable[kHitMotionEntry] + SysRand() % kHitMotions), atOnce, 1);
    SoundAt(f, kBlowSound, &held->position);
    uint8_t sphere = uint8_t(SysRand() % kSpherePick);
    // With 3 hit spheres the picks 3 to 6 fall back to sphere 0, which is then chosen 5 times in
    // 7.
    if (sphere >= held->hitSphereCount) sphere = 0;
    const CkldVector3 at = SphereCentre(held, sphere);
    FreeEffect(held, blowEffect, AtPlace(&at));
    f->hitCount = uint8_t(f->hitCount + 1);
    f->hitCountTime = kComboOpen;
    if (everyThird != BLOW_NO_FLOURISH && f->hitCount % 3 == 1)
        FreeEffect(f, everyThird, AtPlace(&f->position));
    f->cameraHoldTime = kBlowCameraHold;
}

uint32_t HeavyFinalBlow(CChara* f, CChara* held, uint16_t damage, float knockback, uint8_t reaction) {
    if (!held) return 0;
    CkldVector3 d = (held->position - f->position).Normalized();
    // Tested after normalizing, so this relies on Normalized giving a zero vector when both stand
    // on one point.
    if (d.LengthSq() == 0) d = Forward(f);
    return held->ApplyHitReaction(damage, knockback, &d, reaction, f, 0, 1);
}

bool StandsOnCircle(CChara* b, const CkldVector3& at) {
    if (b->IsGuarding() && b->barrierType >= 2) return false;
    // The distance includes height: with a radius of 2 the reach is 7, and a fighter 8 straight
    // above the centre is off the circle.
    return (b->position - at).Length() <= b->radius + kCircleMargin && b->IsHittable();
}

bool CircleBind(CChara* f, CChara* b, const CkldVector3& at, uint8_t reaction, uint8_t counter) {
    if (!b || !StandsOnCircle(b, at)) return false;
    const CkldVector3 d = b->position - at;
    // The length is tested first, so a fighter exactly on the centre is never normalized from a
    // zero vector.
    const CkldVector3 dir = d.LengthSq() > 0 ? d.Normalized() : FlatForward(f);
    b->ApplyHitReaction(0, kCircleBindKnockback, &dir, reaction, f, 0, 1);
    FinishSkill(f, counter);
    SoundAt(b, SOUND_CIRCLE_BIND, &b->position);
    return true;
}

bool StandsOnMark(CChara* t, const CkldVector3* mark) {
    // The mark is tested before it is dereferenced; t is not tested and must not be null.
    return mark && StandsOnCircle(t, *mark) && t->state != CHARA_DOWN && t->hp > 0;
}

void BindHeld(CChara* f, CChara* held) {
    // The old holds and skill end before the new links and state are written, so that ending them
    // cannot overwrite the new hold.
    held->ReleaseBind();
    EndSkill(held);
    f->owner = held;
    held->state = CHARA_HELD;
    held->owner = f;
    held->target = f;
    SetMotionEntry(held, kHeldMotionEntry);
    f->StartMagicWall();
}

void HoldByHand(CChara* f, CChara* held) {
    BindHeld(f, held);
    SoundAt(f, SOUND_CIRCLE_BIND, &held->position);
}

void PushHeldBack(CChara* f, CChara* held, const CkldVector3& step, CStage* stage) {
    const float taken = step.Length(), moved = f->displacement.Length();
    // PushOutOfStage stands first in the test so that it runs even when the step was not
    // shortened.
    if (f->PushOutOfStage(stage) && taken > moved) {
        const CkldVector3 rest = step - f->displacement;
        // For a step of 5 of which 3 was moved the same way, the held fighter goes back 2. If the
        // fighter was moved 1 the opposite way, the rest would be 6, so the step of 5 is used.
        held->position -= taken < rest.Length() ? step : rest;
    }
}

void DragHeldInside(CChara* f, CChara* held, CStage* stage) {
    const CkldVector3 h = *stage->GetHalfExtents();
    const float r = f->radius;
    // Each axis is handled by itself, so a corner drags along both. With a half extent of 100, a
    // fighter at x 99 with radius 3 reaches 102, and the held one moves by -2. The fighter's own
    // position is not changed here.
    if (f->position.x - r <= -h.x)
        held->position.x += -h.x - (f->position.x - r);
    else if (f->position.x + r >= h.x)
        held->position.x -= f->position.x + r - h.x;
    if (f->position.z - r <= -h.z)
        held->position.z += -h.z - (f->position.z - r);
    else if (f->position.z + r >= h.z)
        held->position.z -= f->position.z + r - h.z;
}
