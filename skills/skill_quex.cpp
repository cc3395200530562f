// Quex's second to fourth skills: a ring of shots fired twice at full charge, an area burst
// after a wind-up, and a three-stage weapon combo of growing power.
#include "engine/frame_timer.h"
#include "fighter/chara.h"
#include "skills/skill_camera.h"
#include "skills/skill_catch.h"
#include "skills/skill_characters.h"
#include "skills/skill_charge.h"
#include "skills/skill_effects.h"
#include "skills/skill_sets.h"
#include "skills/skill_steps.h"

#include <iterator>

namespace {
// The routines run once a frame, keep their place in f->skillPhase and their time in
// f->phaseTimer, and return 0 until FinishSkill supplies the result. In the ring and the burst an
// empty slot 5 marks the first frame, when the circle and the slot 6 effect are made and the voice
// is played. A _LOOP effect follows in the same slot once the effect it continues has finished:
// slot 6 for the charge, slot 7 for the full charge.
enum : uint16_t {
    EFFECT_HIT = 10,
    EFFECT_HIT_HEAVY = 11,
    EFFECT_CARTRIDGE = 146,
    EFFECT_RING_CHARGE = 364,
    EFFECT_RING_FULL = 365,
    EFFECT_RING_CHARGE_LOOP = 366,
    EFFECT_RING_FULL_LOOP = 367,
    EFFECT_BURST_GLOW = 368,
};
enum : uint16_t { SOUND_RING = 24, SOUND_RING_HIGH = 49 };
enum : uint8_t { SHOT_RING = 99, SHOT_BURST = 100 };

// The ring: four shots a volley, two volleys at full charge 0.4 s apart.
const uint32_t kRingShots = 4;
// Four shots 90 apart close the circle, so kRingStep has to change together with kRingShots. The
// second volley's timer starts at 0.2 and its firing motion waits for kRingAim at 0.6, hence the
// 0.4 s.
const float kRingStep = 90, kRingAim = 0.6f, kSecondVolleyFrom = 0.2f, kRingRelease = 0.08f;
const float kRingRecovery = 0.3f;
const BodyCameraRamp kRingCamera = {-5, -13, 0.5f, -1.7f, 0.3f, -9, 0, 10, 15, 0};

// The burst.
const float kBurstWindUp = 0.6f, kBurstRelease = 0.35f, kBurstRecovery = 0.5f, kBurstLighten = 0.2f;

// The combo: the strikes of its three stages, and their cameras.
const SkillStrike kStrikes[3] = {{1, 40, 60, 10, 10, EFFECT_HIT},
                                 {6, 180, 60, 10, 10, EFFECT_HIT_HEAVY},
                                 {26, 250, 60, 10, 10, EFFECT_HIT_HEAVY}};
const float kComboCharge = 2.8f, kFirstStrike = 0.6f, kSecondStrike = 1.8f, kFinalStrikeFrom = 1.2f,
            kComboEnd = 4.8f;
const SkillCameraPose kComboChargeCamera = {12, 20, -165, 0.8f, 4.1f, -6.9f};
// The first key is the pose that the stage before holds, so the camera moves on from it without a
// jump.
const CCameraKey kSecondStrikeKeys[] = {CameraKey(0, kWindUpCamera),
                                        CameraKey(1.2f, {9, -35, -180, 0.3f, 11, 14.7f})};
// The first two keys share one pose, which holds the camera still for a second. It starts to move
// at 1.0, 0.2 s before the final strike is armed at kFinalStrikeFrom.
const CCameraKey kFinalStrikeKeys[] = {CameraKey(0, {7, -6, -180, -0.4f, 4.8f, -6}),
                                       CameraKey(1, {7, -6, -180, -0.4f, 4.8f, -6}),
                                       CameraKey(2.2f, {156, 8, -45, 40, -20, 34.4f})};

uint32_t SkillQuex1(CChara* f) {
    switch (f->skillPhase) {
    case 0:
        SetMotionEntry(f, 67);
        if (IsSlotEmpty(f, 5)) {
            SlotEffect(f, kQuexCircle.appear, 5, FollowBody(f));
            SlotEffect(f, EFFECT_RING_CHARGE, 6, FollowBody(f));
            f->PlayVoice(27);
        } else {
            CircleLoop(f, kQuexCircle);
            if (HasSlotFinished(f, 6)) LoopEffect(f, EFFECT_RING_CHARGE_LOOP, 6, FollowBody(f));
            if (HasSlotFinished(f, 7)) LoopEffect(f, EFFECT_RING_FULL_LOOP, 7, FollowBody(f));
        }
        TurnYawToTarget(f, 300);
        // In any state but CHARA_SKILL the phase stays at 0 even with the motion over. ChargeStep
        // below still runs on the frame of the change, so a charge completed just then gets its
        // effect too.
        if (f->state == CHARA_SKILL && f->IsMotionFinished()) f->skillPhase = 1;
        if (ChargeStep(f)) {
            SetMotionEntry(f, 67, 1);
            SlotEffect(f, EFFECT_RING_FULL, 7, FollowBody(f));
        }
        return 0;
    case 1:
        // Only the first volley follows the camera ramp. The second begins with phaseTimer set
        // back to 0.2, which would throw the camera back into the middle of the ramp.
        if (f->skillCounter == 0) SetBodyCamera(f, kRingCamera, f->phaseTimer);
        CircleLoop(f, kQuexCircle);
        if (!CountUp(f->phaseTimer, kRingAim)) return 0;
        CameraOff(f);
        SetMotionEntry(f, f->skillCounter == 0 ? 70 : 73);
        // Once the aim time is over, the lines above repeat each frame until the firing motion has
        // 0.08 s left; the shots leave only then.
        if (!f->IsMotionNearEnd(kRingRelease)) return 0;
        FireRing(f, SHOT_RING, *AttachPoint(f, 0), kRingShots, kRingStep);
        SoundAt(f, SOUND_RING, AttachPoint(f, 0));
        SoundAt(f, SOUND_RING_HIGH, AttachPoint(f, 0));
        f->PlayVoice(26);
        // skillCounter limits the repeat to one: the second pass finds it at 1 and goes on to the
        // recovery. Slot 7 is kept for the second volley and released after it.
        if (f->skillCounter == 0 && IsFullyCharged(f)) {
            f->phaseTimer = kSecondVolleyFrom;
            f->skillCounter = 1;
            f->ReleaseEffectSlot(6);
            return 0;
        }
        f->skillPhase = 2;
        f->phaseTimer = kRingRecovery;
        f->skillArmour = 0;
        CircleVanish(f, kQuexCircle);
        f->ReleaseEffectSlot(6);
        f->ReleaseEffectSlot(7);
        return 0;
    default:
        // The timer is counted only once the motion is over, because && stops at the first false.
        // The 0.3 s of recovery therefore come on top of the motion's length.
        return f->IsMotionFinished() && CountDown(f->phaseTimer) ? FinishSkill(f, SKILL_DONE_SECOND) : 0;
    }
}

uint32_t SkillQuex2(CChara* f) {
    switch (f->skillPhase) {
    case 0:
        SetMotionEntry(f, 68);
        f->FadeInSkillDarkness();
        if (IsSlotEmpty(f, 5)) {
            SlotEffect(f, kQuexCircle.appear, 5, FollowBody(f));
            LoopEffect(f, EFFECT_BURST_GLOW, 6, FollowPoint(f, 2, true));
            f->PlayVoice(28);
        } else {
            CircleLoop(f, kQuexCircle);
        }
        SetCameraPose(f, kWindUpCamera);
        // The 0.6 s start at the end of the motion, not with it, so the wind-up lasts for the
        // motion's length plus kBurstWindUp.
        if (f->IsMotionFinished() && CountUp(f->phaseTimer, kBurstWindUp)) {
            f->skillPhase = 1;
            f->phaseTimer = 0;
            SetMotionEntry(f, 71);
            LoopEffect(f, EFFECT_BURST_GLOW, 6, AtPoint(f, 2));
        }
        return 0;
    case 1:
        SetCameraPose(f, kWindUpCamera);
        if (!CountUp(f->phaseTimer, kBurstRelease)) return 0;
        f->skillPhase = 2;
        f->phaseTimer = kBurstRecovery;
        f->PlayVoice(29);
        FireShot(f, SHOT_BURST, *AttachPoint(f, 0), nullptr, 0.0f, f->target);
        CircleVanish(f, kQuexCircle);
        f->ReleaseEffectSlot(6);
        return 0;
    default:
        // The recovery timer stands still at 0.5 while the motion plays, and the camera is held
        // for that time.
        if (!f->IsMotionFinished()) {
            SetCameraPose(f, kWindUpCamera);
            return 0;
        }
        CameraOff(f);
        CountDown(f->phaseTimer);
        // kBurstLighten is time left, not time passed: from 0.5 the timer reaches it after 0.3 s.
        // The last 0.2 s of the skill are therefore played without armour while the darkness
        // lifts.
        if (f->phaseTimer <= kBurstLighten) {
            f->FadeOutSkillDarkness();
            f->skillArmour = 0;
        }
        return f->phaseTimer <= 0 ? FinishSkill(f, SKILL_DONE_THIRD) : 0;
    }
}

// Four timed phases: 2.8 s of charge, 0.6 s and 1.8 s for the first two strikes and 4.8 s for the
// last, about 10 s in all. Each strike is armed on entering its stage except the last, which waits
// 1.2 s and so comes about 6.4 s after the start.
uint32_t SkillQuex3(CChara* f) {
    switch (f->skillPhase) {
    case 0: {
        SetMotionEntry(f, 84);
        f->FadeInSkillDarkness();
        f->TurnTowardTarget(300);
        if (CircleStep(f, kQuexCircle)) f->PlayVoice(30);
        SetCameraPose(f, kComboChargeCamera);
        if (!CountUp(f->phaseTimer, kComboCharge)) return 0;
        f->skillPhase = 1;
        f->phaseTimer = 0;
        RearmStrike(f, kStrikes[0]);
        f->PlayVoice(33);
        const CkldVector3 at = SphereCentre(f, 8), d = WeaponAnglesTurned(f, -90);
        FreeEffect(f, EFFECT_CARTRIDGE, AtPlace(&at, &d));
        f->SwitchWeapon(2);
        return 0;
    }
    case 1: {
        SetCameraPose(f, kWindUpCamera);
        // The result is kept so that the fighter still turns to the target on the frame that ends
        // the stage.
        const bool struck = CountUp(f->phaseTimer, kFirstStrike);
        f->TurnTowardTarget(300);
        if (!struck) return 0;
        SetMotionEntry(f, 86);
        f->skillPhase = 2;
        f->phaseTimer = 0;
        RearmStrike(f, kStrikes[1]);
        f->PlayVoice(31);
        f->SetWeaponAnimation(1, 1);
        return 0;
    }
    case 2: {
        if (f->IsMotionFinished()) SetMotionEntry(f, 88);
        SetCameraFromKeys(f, kSecondStrikeKeys, int32_t(std::size(kSecondStrikeKeys)), f->phaseTimer);
        const bool struck = CountUp(f->phaseTimer, kSecondStrike);
        f->TurnTowardTarget(300);
        if (!struck) return 0;
        f->skillPhase = 3;
        f->phaseTimer = 0;
        f->skillCounter = 0;
        f->PlayVoice(32);
        return 0;
    }
    default:
        // The timer is advanced by hand since two limits are measured on it: 1.2 s for the strike
        // and 4.8 s for the end.
        f->phaseTimer += GetFrameSeconds();
        SetCameraFromKeys(f, kFinalStrikeKeys, int32_t(std::size(kFinalStrikeKeys)), f->phaseTimer);
        if (f->phaseTimer < kFinalStrikeFrom) f->TurnTowardTarget(300);
        // skillCounter, zeroed on leaving the previous phase, lets the strike be armed once.
        // Without it the strike would be rearmed on each frame up to the end. The turning stops at
        // the same moment, so the final strike keeps its direction.
        if (f->phaseTimer >= kFinalStrikeFrom && f->skillCounter == 0) {
            RearmStrike(f, kStrikes[2]);
            f->SetWeaponAnimation(2, 1);
            SetMotionEntry(f, 90);
            f->skillCounter = 1;
        }
        if (f->phaseTimer < kComboEnd) return 0;
        f->FadeOutSkillDarkness();
        CircleVanish(f, kQuexCircle);
        f->SetWeaponAnimation(0, 1);
        return FinishSkill(f, SKILL_DONE_FOURTH);
    }
}

// Routines 58 and 62 are in the table of the first and final skills; the two tables do not
// overlap, and both have to be installed for the run 58 to 62.
const SkillRoutineEntry kQuexRoutines[] = {
    {59, FighterOnly<SkillQuex1>},
    {60, FighterOnly<SkillQuex2>},
    {61, FighterOnly<SkillQuex3>},
};
} // namespace

void InstallQuexSkills() {
    InstallRoutineEntries(kQuexRoutines, std::size(kQuexRoutines));
}
