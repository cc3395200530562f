// Orvela's skills: a ring of light shots, a chargeable beam, a frontal barrier, the big beam
// after a long charge, and the final skill that catches a fighter and drives the charged
// weapon into its guard.
#include "battle/stage_file.h"
#include "engine/frame_timer.h"
#include "engine/sound/sound.h"
#include "fighter/chara.h"
#include "skills/skill_big_beam.h"
#include "skills/skill_camera.h"
#include "skills/skill_catch.h"
#include "skills/skill_characters.h"
#include "skills/skill_charge.h"
#include "skills/skill_effects.h"
#include "skills/skill_sets.h"
#include "skills/skill_steps.h"

#include <algorithm>
#include <iterator>

namespace {
// The namespace has no name, so these ids are local to Orvela's skills. Orvelakesh's skills use
// some of the same names with other numbers: EFFECT_BEAM_CHARGE is 53 here and 385 there. Check
// the ids when moving a line between the two.
enum : uint16_t {
    EFFECT_CHARGE_PULSE = 18,
    EFFECT_AFTER_PULSE = 25,
    EFFECT_MUZZLE_FLASH = 28,
    EFFECT_SMOKE = 33,
    EFFECT_WIND = 45,
    EFFECT_CARTRIDGE = 52,
    EFFECT_BEAM_CHARGE = 53,
    EFFECT_BEAM_CHARGE_LOOP = 54,
    EFFECT_BEAM_HALF = 55,
    EFFECT_BEAM_FULL = 56,
    EFFECT_BIG_CHARGE = 63,
    EFFECT_FULL_GLOW = 316,
    EFFECT_FULL_PULSE = 317,
};
enum : uint16_t {
    SOUND_RING = 24,
    SOUND_BEAM = 25,
    SOUND_HUM = 28,
    SOUND_EXHAUST = 33,
    SOUND_CHARGE_START = 44,
    SOUND_CHARGING = 45,
    SOUND_CHARGE_RISE = 46,
};
enum : uint8_t { SHOT_RING = 3, SHOT_BEAM = 4, SHOT_BIG_BEAM = 5 };
const float kPulse = 0.15f;

// The ring: shots and their spacing below and at full charge.
const struct {
    // IsFullyCharged serves as the index, so row 0 is below full charge and row 1 is full. Count
    // times step is 360 in both rows (6 x 60 and 12 x 30), which closes the ring. Change the two
    // numbers together, or the ring gets a gap or shots that overlap.
    uint32_t count;
    float step;
} kRing[2] = {{6, 60}, {12, 30}};
const float kRingAim = 0.6f, kRingRecovery = 0.3f;

// The beam: aiming below and at full charge, and its camera.
const float kBeamAim[2] = {0.45f, 0.8f};
const float kBeamAimLimit = 15;
const BodyCameraRamp kBeamAimCamera = {-1, -26, 1, -3.4f, 0.3f, -9, 0, 10, 65, 1};
// The last key stands at 0.6 s while aiming at full charge lasts 0.8 s, so the camera reaches its
// final pose before the beam is fired.
const CCameraKey kFullBeamKeys[] = {CameraKey(0, {23, 30, 148, -2, 5, -18}),
                                    CameraKey(0.6f, {40, 45, 150, -7, -7, -10})};

// The barrier below and at full charge.
const struct {
    // The three effect ids are for the start, the hold and the end of the barrier; kind and radius
    // are copied into barrierType and barrierRadius. Orvelakesh's final trap fails on a guarding
    // target whose barrierType is 2 or more, so both kinds here, 2 and 4, hold it off.
    uint8_t motion, voice;
    uint16_t appear, loop, vanish;
    uint8_t kind;
    float radius;
} kBarrier[2] = {{68, 35, 57, 58, 59, 2, 4.5f}, {71, 36, 60, 61, 62, 4, 6}};
const float kBarrierArc = 95, kBarrierTime = 2.0f;

// The big beam.
const BigBeamCharge kBigBeamCharge = {2, 0, 27, 28, 1};
// kLoopSoundFrom is counted up to, kBigBeamTime and kBigBeamClosing are counted down from, and
// kBigBeamRelease is measured back from the end of the release motion.
const float kLoopSoundFrom = 4.2f, kBigBeamRelease = 0.93f, kBigBeamTime = 2.2f, kBigBeamClosing = 1.0f;
const float kBigBeamAimLimit = 25;

// Orvela's charge: on the first fill the weapon loads a cartridge (once per skill: the
// counter marks it).
void Charge(CChara* f, const EffectPlace& cartridge) {
    // ChargeStep stands on the left of the test so that it runs on every call. With the operands
    // swapped, the charge would stop growing as soon as the counter was set.
    if (!ChargeStep(f) || f->skillCounter != 0) return;
    f->SetWeaponAnimation(2, 1);
    FreeEffect(f, EFFECT_CARTRIDGE, cartridge);
    f->skillCounter = 1;
}

// The closing step: the stage lightens, and on the frame it is light again the weapon vents.
void Closing(CChara* f) {
    if (!f->FadeOutSkillDarkness()) return;
    f->SetWeaponAnimation(1, 1);
    FreeEffect(f, EFFECT_SMOKE, AtPoint(f, 0));
    PlaySoundFree(SOUND_EXHAUST, 0, 1);
}

// The pulse uses the same effectTimer as the charging pulses, so the rhythm carries over from one
// phase to the next without a restart.
void AfterPulse(CChara* f) {
    if (Pulse(f->effectTimer, kPulse)) FreeEffect(f, EFFECT_AFTER_PULSE, FollowPoint(f, 0));
}

// The beam's charge effects: the first play in slot 6 followed by its loop and the beam's
// glow in slot 7.
void RenewBeamCharge(CChara* f) {
    // Both callers in SkillOrvela1 first make sure that slot 6 is taken. Until the effect in it
    // has run out this returns at once, so slot 7 gets no glow during the first play.
    if (!HasSlotFinished(f, 6)) return;
    LoopEffect(f, EFFECT_BEAM_CHARGE_LOOP, 6, FollowBody(f));
    LoopEffect(f, EFFECT_BEAM_FULL, 7, FollowBody(f));
}

// Phase 0 charges with the weapon raised, phase 1 aims for 0.6 s and fires, and the last phase
// recovers. The result is 0 while the skill goes on and that of FinishSkill at the end.
uint32_t SkillOrvela0(CChara* f) {
    const bool full = IsFullyCharged(f);
    switch (f->skillPhase) {
    case 0:
        SetMotionEntry(f, 66);
        f->SwitchWeapon(0);
        if (CircleStep(f, kOrvelaCircle)) f->PlayVoice(23);
        TurnYawToTarget(f, 300);
        // The change to CHARA_SKILL ends the charging, but the new phase is entered on the next
        // call. The rest of this case still runs on this frame, so Charge gets its last step
        // before IsFullyCharged decides the number of shots.
        if (f->state == CHARA_SKILL) f->skillPhase = 1;
        Charge(f, AtPoint(f, 0));
        if (f->IsMotionFinished()) {
            // The sound is started only if no loop is running; without the test it would be
            // started again on every frame after the motion has ended.
            if (!HasLoopSound(f)) LoopSoundAt(f, SOUND_CHARGING, AttachPoint(f, 0));
            if (Pulse(f->effectTimer, kPulse)) FreeEffect(f, EFFECT_CHARGE_PULSE, FollowPoint(f, 0));
        }
        return 0;
    case 1:
        SetBodyCamera(f, kDrawBackRamp, f->phaseTimer);
        CircleLoop(f, kOrvelaCircle);
        // Everything below runs on one frame, the one where the 0.6 s are reached, because
        // skillPhase moves to 2 there.
        if (!CountUp(f->phaseTimer, kRingAim)) return 0;
        CameraOff(f);
        SetMotionEntry(f, 69);
        CircleVanish(f, kOrvelaCircle);
        FreeEffect(f, EFFECT_MUZZLE_FLASH, AtPoint(f, 0));
        FireRing(f, SHOT_RING, *AttachPoint(f, 0), kRing[full].count, kRing[full].step);
        f->StopLoopSound();
        f->skillPhase = 2;
        // phaseTimer changes its direction here: phase 1 counted it up to 0.6, the last phase
        // counts it down from 0.3.
        f->phaseTimer = kRingRecovery;
        f->skillArmour = 0;
        SoundAt(f, SOUND_RING, AttachPoint(f, 0));
        f->PlayVoice(24);
        return 0;
    default:
        AfterPulse(f);
        // CountDown is reached only once the motion has finished, so the 0.3 s are added after the
        // firing motion and do not run alongside it.
        if (f->IsMotionFinished() && CountDown(f->phaseTimer)) return FinishSkill(f, SKILL_DONE_FIRST);
        return 0;
    }
}

// Phase 0 raises the weapon, 1 charges until the state becomes CHARA_SKILL, 2 aims and fires, 3
// holds the beam and the last one closes. Slot 6 carries the charge effect, slot 7 the beam's glow
// and slot 8 the extra glow of a full charge.
uint32_t SkillOrvela1(CChara* f) {
    const bool full = IsFullyCharged(f);
    switch (f->skillPhase) {
    case 0:
        SetMotionEntry(f, 67);
        f->SwitchWeapon(1);
        Charge(f, AtPoint(f, 0));
        CircleStep(f, kOrvelaCircle);
        f->TurnTowardTarget(300);
        // Phase 0 ends on whichever comes first: the state has already become CHARA_SKILL, or the
        // motion has come within 0.8 of its end.
        if (f->state != CHARA_SKILL && !MotionTimeAtEndLess(f, 0.8f)) return 0;
        // This cartridge belongs to raising the weapon and leaves skillCounter alone, so Charge
        // can still load its own one on the first fill.
        f->SetWeaponAnimation(2, 1);
        FreeEffect(f, EFFECT_CARTRIDGE, AtPoint(f, 0));
        f->skillPhase = 1;
        return 0;
    case 1:
        SetMotionEntry(f, 67);
        f->TurnTowardTarget(300);
        // An empty slot 6 marks the first frame of the phase. Filling it keeps the sound and the
        // voice from being started again on the next frame.
        if (IsSlotEmpty(f, 6)) {
            SlotEffect(f, EFFECT_BEAM_CHARGE, 6, FollowBody(f));
            LoopSoundAt(f, SOUND_CHARGING, AttachPoint(f, 0));
            f->PlayVoice(25);
        } else {
            if (Pulse(f->effectTimer, kPulse)) FreeEffect(f, EFFECT_CHARGE_PULSE, FollowPoint(f, 0));
            Charge(f, AtPoint(f, 0));
            RenewBeamCharge(f);
        }
        CircleLoop(f, kOrvelaCircle);
        if (f->state == CHARA_SKILL) {
            f->skillPhase = 2;
            f->phaseTimer = 0;
            // The charge is asked for again instead of using full, which was read before Charge
            // ran on this call and may be one step behind.
            if (IsFullyCharged(f)) LoopEffect(f, EFFECT_FULL_GLOW, 8, FollowPoint(f, 0, true));
        }
        return 0;
    case 2: {
        if (CChara* t = f->target) TurnToward(f, t->position, 420);
        f->FadeInSkillDarkness();
        CircleLoop(f, kOrvelaCircle);
        // At full charge the camera follows its keys over the longer aim of 0.8 s; below that the
        // body camera ramps for 0.45 s.
        if (full)
            SetCameraFromKeys(f, kFullBeamKeys, int32_t(std::size(kFullBeamKeys)), f->phaseTimer);
        else
            SetBodyCamera(f, kBeamAimCamera, f->phaseTimer);
        if (!IsSlotEmpty(f, 6)) {
            if (Pulse(f->effectTimer, kPulse)) {
                FreeEffect(f, EFFECT_CHARGE_PULSE, FollowPoint(f, 0));
                if (full) FreeEffect(f, EFFECT_FULL_PULSE, FollowPoint(f, 0, true));
            }
            RenewBeamCharge(f);
        }
        if (!CountUp(f->phaseTimer, kBeamAim[full])) return 0;
        CameraOff(f);
        // Slot 7 gets the effect that fits the charge: below full the half beam takes the place of
        // the full glow that RenewBeamCharge puts there. Slot 8 is released only at full charge
        // because nothing else in this skill fills it.
        if (full) {
            LoopEffect(f, EFFECT_BEAM_FULL, 7, FollowBody(f));
            f->ReleaseEffectSlot(8);
        } else {
            LoopEffect(f, EFFECT_BEAM_HALF, 7, FollowBody(f));
        }
        f->StopLoopSound();
        const CkldVector3 muzzle = *AttachPoint(f, 0);
        SoundAt(f, SOUND_BEAM, AttachPoint(f, 0));
        LoopSoundAt(f, SOUND_HUM, AttachPoint(f, 0));
        const CkldVector3 aim = AimedDirection(f, muzzle, kBeamAimLimit);
        // The beam is kept as held shot 0 and gets the charge meter as its strength.
        FireHeldShot(f, 0, SHOT_BEAM, muzzle, &aim, f->skillMeter, nullptr);
        f->skillPhase = 3;
        // The beam's life grows with the charge: an empty meter gives 1 s, a meter of 0.5 gives 1
        // + 2 * 0.5 = 2 s.
        f->phaseTimer = 1 + 2 * f->skillMeter;
        f->PlayVoice(26);
        SetCameraPose(f, kBeamCamera);
        return 0;
    }
    case 3:
        QuakeStage(0.08f);
        if (Pulse(f->effectTimer, kPulse)) {
            FreeEffect(f, EFFECT_AFTER_PULSE, FollowPoint(f, 0));
            FreeEffect(f, EFFECT_WIND, AtBody(f));
        }
        SetCameraPose(f, kBeamCamera);
        // No line here sets phase 4 itself; the closing phase is reached through EndBigBeam, which
        // is handed that number.
        if (CountDown(f->phaseTimer)) EndBigBeam(f, 4);
        return 0;
    default:
        Closing(f);
        AfterPulse(f);
        return CountDown(f->phaseTimer) ? FinishSkill(f, SKILL_DONE_SECOND) : 0;
    }
}

uint32_t SkillOrvela2(CChara* f) {
    // The row is looked up anew on each call. The start, loop and vanish effects match only as
    // long as IsFullyCharged gives the same answer for the whole skill.
    const auto& barrier = kBarrier[IsFullyCharged(f)];
    switch (f->skillPhase) {
    case 0:
        Charge(f, FollowPoint(f, 0, true));
        if (f->state == CHARA_SKILL) f->skillPhase = 1;
        return 0;
    // This phase lasts a single frame: it sets up the barrier and hands over to the 2 s hold.
    case 1:
        SetMotionEntry(f, barrier.motion);
        f->PlayVoice(barrier.voice);
        SlotEffect(f, barrier.appear, 5, FollowBody(f));
        f->barrierType = barrier.kind;
        f->barrierArc = kBarrierArc;
        f->barrierRadius = barrier.radius;
        f->barrierOffset.Set(0, 4, 0);
        f->skillPhase = 2;
        f->phaseTimer = kBarrierTime;
        f->stateTimer = 0;
        return 0;
    default:
        // Slot 5 plays the appearing effect once, and the loop takes over when that has run out.
        // The release below then ends whichever of the two is in the slot before the vanishing
        // effect is played.
        if (HasSlotFinished(f, 5)) LoopEffect(f, barrier.loop, 5, FollowBody(f));
        if (!CountDown(f->phaseTimer)) return 0;
        f->ReleaseEffectSlot(5);
        FreeEffect(f, barrier.vanish, AtBody(f));
        return FinishSkill(f, SKILL_DONE_THIRD);
    }
}

// Phase 0 charges, 1 releases the beam, 2 keeps it up for 2.2 s and the last one closes for 1 s.
// The darkness stays until the closing phase.
uint32_t SkillOrvela3(CChara* f) {
    switch (f->skillPhase) {
    case 0: {
        SetMotionEntry(f, 84);
        // The appearing circle in slot 5 sets the order: an empty slot marks the first frame with
        // its sounds and voice, and its end starts both the circle's loop and the big charge in
        // slot 6.
        if (IsSlotEmpty(f, 5)) {
            SoundAt(f, SOUND_CHARGE_START, &f->position);
            SoundAt(f, SOUND_CHARGE_RISE, &f->position);
            SlotEffect(f, kOrvelaCircle.appear, 5, FollowBody(f));
            f->PlayVoice(37);
        } else if (HasSlotFinished(f, 5)) {
            LoopEffect(f, kOrvelaCircle.loop, 5, FollowBody(f));
            SlotEffect(f, EFFECT_BIG_CHARGE, 6, FollowBody(f));
        }
        f->TurnTowardTarget(300);
        f->FadeInSkillDarkness();
        // The first camera value grows with time from 9 by 1.8 a second, so it is 12.6 after 2 s.
        SetCameraPose(f, {9 + 1.8f * f->phaseTimer, -18, 150, 0, 4.4f, -0.7f});
        // CountUp becomes true at 4.2 s and is passed on as the sign for the loop sound. Nothing
        // else in this phase changes skillPhase, so the step to phase 1 is left to
        // RunBigBeamCharge.
        RunBigBeamCharge(f, kBigBeamCharge, CountUp(f->phaseTimer, kLoopSoundFrom));
        return 0;
    }
    case 1:
        f->TurnTowardTarget(300);
        BigBeamAfterPulse(f);
        SetMotionEntry(f, 86);
        // The beam leaves 0.93 before the end of the motion and not at its end. Moving to phase 2
        // at the same time keeps it from being fired twice.
        if (MotionTimeAtEndLess(f, kBigBeamRelease)) {
            const CkldVector3 muzzle = Ahead(f, 0, 4, -7);
            SoundAt(f, SOUND_BEAM, &f->position);
            LoopSoundAt(f, SOUND_HUM, &f->position);
            const CkldVector3 aim = AimedDirection(f, muzzle, kBigBeamAimLimit);
            FireHeldShot(f, 0, SHOT_BIG_BEAM, muzzle, &aim, 0.0f, nullptr);
            f->skillPhase = 2;
            f->phaseTimer = kBigBeamTime;
        }
        SetCameraPose(f, kReleaseCamera);
        return 0;
    case 2:
        QuakeStage(0.1f);
        if (!CountDown(f->phaseTimer)) return 0;
        f->StopLoopSound();
        f->phaseTimer = kBigBeamClosing;
        f->ReleaseEffectSlot(5);
        FreeEffect(f, kOrvelaCircle.vanish, AtBody(f));
        f->ReleaseEffectSlot(6);
        f->ReleaseEffectSlot(7);
        f->skillPhase = 3;
        // The beam is let go of here without being killed; with the pointer cleared, the closing
        // phase has no hold on it.
        f->shots[0] = nullptr;
        return 0;
    default:
        Closing(f);
        BigBeamAfterPulse(f);
        if (!CountDown(f->phaseTimer)) return 0;
        CameraOff(f);
        return FinishSkill(f, SKILL_DONE_FOURTH);
    }
}

// ---- The final skill: the catch, the charged weapon driven into the held fighter's guard ----
enum : uint16_t {
    EFFECT_DASH_TRAIL = 3,
    EFFECT_GUARD_SHIELD = 14,
    EFFECT_SONIC_BOOM = 31,
    EFFECT_SPARK = 36,
    EFFECT_FINAL_BURST = 67,
    EFFECT_FINAL_AURA = 68,
    EFFECT_FINAL_FLASH = 69,
    EFFECT_FINAL_HOLD = 71,
    EFFECT_FINAL_SPARKS = 72,
};
enum : uint16_t { SOUND_DASH_START = 16, SOUND_SPARK = 27, SOUND_SHIELD_BREAK = 40, SOUND_FINAL = 55 };
enum : uint8_t { SHOT_CATCH = 6, SHOT_EXPLOSION = 131 };
// Attach and direction codes: the target's facing.
const uint8_t CODE_TARGET_FACING = 1;
const float kCatchAim = 45, kCatchRelease = 0.4f, kCatchTime = 3.0f, kSparkPulse = 0.2f;
// kChargeFormFrom has to lie above kChargeCameraFrom, since FinalCharge returns before the weapon
// change while the time is below 2.7 s.
const float kChargeTime = 4.0f, kChargeCameraFrom = 2.7f, kChargeFormFrom = 2.85f, kChargedTime = 2.2f;
const float kStandOff = 9.8f, kRiseTime = 1.0f, kDashRate = 1.6f, kDashCameraOff = 1.8f;
const float kStrikeTime = 3.2f, kLastStrikeTime = 1.5f, kFinalHitAt = 1.0f, kTipLength = 6.5f;
const uint8_t kFinalCartridges = 5;
const CCameraKey kChargedKeys[] = {CameraKey(0, {9.5f, -43, -120, -1, 5, -3}),
                                   CameraKey(0.5f, {9.5f, -32, -135, -0.6f, 5, 2.8f})};
const SkillCameraPose kStrikeEarlyCamera = {1, 15, -168, 1, 3.8f, 5.7f};

// How far the weapon is pressed into the guard in a strike phase.
float PressIn(const CChara* f) {
    if (f->skillPhase == 5) return 0;
    if (f->skillPhase > 6) return 1.2f;
    const float t = f->phaseTimer - 1.0f;
    if (t < 0) return 0;
    // The push takes 0.1 s: at a phase time of 1.05 it is 14 * 0.05 = 0.7. It climbs to just under
    // 1.4 and then settles at 1.2. FinalStrikes compares with exactly this 1.2f, so the two
    // constants must stay the same.
    return t < 0.1f ? 14 * t : 1.2f;
}

// The weapon's tip, pressed in by k.
CkldVector3 WeaponTip(CChara* f, float k) {
    // FinalStrikes moves the fighter closer by the same k that is taken off the length here, so
    // the tip stays at the guard's surface: pressed in by 1.2, it lies 5.3 ahead of the attach
    // point.
    return *AttachPoint(f, 0) + Forward(f) * (kTipLength - k);
}

// The held fighter forced into its guard: its motion entry 40 turns into entry 41, entry 41
// holds while the fighter's own motion runs, anything else becomes the guard; once the
// fighter's motion nears its end the guard's own effects appear.
void ForceGuard(CChara* f, CChara* held) {
    if (held->motion == held->motionTable[40]) {
        held->SetMotion(f->motionTable[41], 0, 0);
        return;
    }
    if (held->motion == held->motionTable[41] && !f->IsMotionFinished()) return;
    held->SetMotion(f->motionTable[15], 0, 0);
    if (f->IsMotionNearEnd(0.1f)) HeldGuardEffect(f, held, 7, CODE_TARGET_FACING);
}

// An empty slot 5 marks the first frame. The catching shot leaves 0.4 before the end of the
// motion, and phaseTimer is then set to the 3 s of the wait.
uint32_t FinalOpening(CChara* f) {
    SetMotionEntry(f, 85);
    f->SwitchWeapon(3);
    if (Pulse(f->effectTimer, kPulse)) {
        FreeEffect(f, EFFECT_FINAL_BURST, FollowBody(f));
        FreeEffect(f, EFFECT_CHARGE_PULSE, FollowPointOnly(f, 0));
    }
    f->TurnTowardTarget(300);
    if (IsSlotEmpty(f, 5)) {
        SlotEffect(f, kOrvelaCircle.appear, 5, FollowBody(f));
        LoopEffect(f, EFFECT_FINAL_AURA, 6, FollowBody(f));
        f->PlayVoice(38);
    } else {
        CircleLoop(f, kOrvelaCircle);
    }
    f->FadeInSkillDarkness();
    SetCameraPose(f, kCatchOpenCamera);
    f->phaseTimer += GetFrameSeconds();
    if (!MotionTimeAtEndLess(f, kCatchRelease)) return 0;
    f->ReleaseEffectSlot(6);
    FreeEffect(f, EFFECT_FINAL_FLASH, FollowBody(f));
    const CkldVector3 muzzle = *AttachPoint(f, 0);
    const CkldVector3 aim = AimedDirection(f, muzzle, kCatchAim);
    FireHeldShot(f, 0, SHOT_CATCH, muzzle, &aim, 0, f->target);
    f->skillPhase = 1;
    f->phaseTimer = kCatchTime;
    CameraOff(f);
    f->effectTimer = 0;
    return 0;
}

uint32_t FinalCatchWait(CChara* f) {
    // owner is the fighter the shot has caught, so the pulse plays only until there is one. The
    // dash and the strikes read the held fighter from the same field.
    if (!f->owner && Pulse(f->effectTimer, kPulse)) FreeEffect(f, EFFECT_AFTER_PULSE, FollowPointOnly(f, 0));
    switch (RunCatchWait(f)) {
    case CATCH_MISSED:
        CircleVanish(f, kOrvelaCircle);
        return 1;
    case CATCH_READY:
        f->skillPhase = 2;
        f->phaseTimer = 0;
        f->effectTimer = 0;
        f->PlayVoice(29);
        return 0;
    default:
        return 0;
    }
}

// One timer drives the whole phase: the first camera until 2.7 s, the weapon's new form at 2.85 s
// and the end at 4 s.
uint32_t FinalCharge(CChara* f) {
    SetMotionEntry(f, 89);
    f->phaseTimer += GetFrameSeconds();
    if (f->phaseTimer < kChargeCameraFrom) {
        SetCameraPose(f, {9, 10, -140, 0.4f, 5, -3.8f});
        return 0;
    }
    // This pose equals the first key of kChargedKeys, so the camera does not jump when
    // FinalCharged takes over.
    SetCameraPose(f, {9.5f, -43, -120, -1, 5, -3});
    // The test on the weapon makes the change and its sound happen once, although the time
    // condition stays true to the end of the phase.
    if (f->weapon != 4 && f->phaseTimer >= kChargeFormFrom) {
        f->SwitchWeapon(4);
        SoundAt(f, SOUND_FINAL, &f->position);
    }
    if (f->phaseTimer < kChargeTime) return 0;
    LoopSoundAt(f, SOUND_CHARGE_START, AttachPoint(f, 0));
    f->skillPhase = 3;
    f->phaseTimer = 0;
    f->PlayVoice(30);
    return 0;
}

uint32_t FinalCharged(CChara* f) {
    SetCameraFromKeys(f, kChargedKeys, int32_t(std::size(kChargedKeys)), f->phaseTimer);
    if (Pulse(f->effectTimer, kSparkPulse)) FreeEffect(f, EFFECT_FINAL_SPARKS, FollowPoint(f, 0));
    if (!CountUp(f->phaseTimer, kChargedTime)) return 0;
    f->skillPhase = 4;
    f->phaseTimer = 0;
    f->PlayVoice(31);
    // The protected state is set as the charged pose ends, so the dash and the strikes start under
    // it.
    f->state = CHARA_PROTECTED_SKILL;
    return 0;
}

uint32_t FinalDash(CChara* f) {
    const float dt = GetFrameSeconds();
    if (Pulse(f->effectTimer, kPulse)) {
        FreeEffect(f, EFFECT_FINAL_SPARKS, FollowPoint(f, 0));
        FreeEffect(f, EFFECT_DASH_TRAIL, AtBody(f));
    }
    CChara* held = f->owner;
    // This stands before the early return below, so the held fighter is already put into its guard
    // during the camera's first second.
    if (held) ForceGuard(f, held);
    if (f->phaseTimer < kRiseTime) {
        // The camera rises and draws back over the first second.
        f->phaseTimer += dt;
        // Both ramps end where the fixed values start: at 0.6 s, 3 + 21.6 * 0.6 is about 16 and
        // 33.3 * 0.6 about 20, so the camera does not jump.
        const float t = f->phaseTimer;
        const bool rising = t <= 0.6f;
        SetCameraPose(f, {rising ? 3 + 21.6f * t : 16, rising ? 33.3f * t : 20, -180, 0.3f, 1, 4.6f});
        return 0;
    }
    if (CircleVanish(f, kOrvelaCircle)) {
        SoundAt(f, SOUND_DASH_START, &f->position);
        SoundAt(f, SOUND_BEAM, AttachPoint(f, 0));
        f->StopLoopSound();
    }
    SetMotionEntry(f, 87);
    if (!held) return 1;
    CkldVector3 d = held->position - f->position;
    f->TurnYawToward(&d, 300);
    f->TurnPitchToward(&d, 300);
    // From here the timer runs at 1.6 times real time. The camera is let go at 1.8, which is (1.8
    // - 1) / 1.6 = 0.5 s into the dash. The time limit below is multiplied by the same rate and so
    // stays in real seconds.
    f->phaseTimer += kDashRate * dt;
    if (f->phaseTimer >= kDashCameraOff) CameraOff(f);
    // The dash gathers speed from 0 to its full value while the timer goes from 1 to 2, which
    // takes 0.625 s.
    const float speed = std::min(f->phaseTimer - kRiseTime, 1.0f);
    f->position += d.Normalized() * (f->dashSpeed * speed * dt);
    const CkldVector3 back = -d;
    held->TurnYawToward(&back, 300);
    held->TurnPitchToward(&back, 300);
    d = held->position - f->position;
    const float s = HeldGuardSize(held) + kStandOff;
    // An approach the stage holds up arrives at its time limit all the same.
    if (d.Length() > s && f->phaseTimer - kRiseTime < kDashRate * SKILL_RUSH_LIMIT) return 0;
    // The fighter is put at the exact distance, whether it overshot or ran out of time. Phase 5
    // uses the same distance with nothing pressed in, so the first strike starts without a jump.
    f->position = held->position - d.Normalized() * s;
    f->skillPhase = 5;
    f->phaseTimer = 0;
    f->PlaySound(SOUND_HUM, &f->position, 0, 1);
    SoundAt(f, SOUND_SPARK, &f->position);
    return 0;
}

// The sparks, shield and wind where the weapon meets the guard.
void StrikeEffects(CChara* f, CChara* held, const CkldVector3& tip) {
    // The shield is kept in slot 8 and spawned when that is empty; the other effects are played
    // again at each spark pulse.
    if (IsSlotEmpty(f, 8))
        f->SpawnEffect(&tip, &held->facing, 0, EFFECT_GUARD_SHIELD, 1, 0, ATTACH_NONE, CODE_TARGET_FACING, 8,
                       1);
    FreeEffect(f, EFFECT_SONIC_BOOM, AtPlace(&tip));
    FreeEffect(f, EFFECT_FINAL_SPARKS, FollowPoint(f, 0));
    FreeEffect(f, EFFECT_SPARK, AtPlace(&tip));
    FreeEffect(f, EFFECT_SPARK, AtPlace(&tip), -0.1f);
    FreeEffect(f, EFFECT_AFTER_PULSE, AtPlace(&tip));
    FreeEffect(f, EFFECT_WIND, AtBody(f));
}

// The final hit: the recoil on the fighter itself (which ends its skill), the heavy blow on
// the held fighter and the explosion at the tip. The recoil never takes more than 25 HP, nor
// the last one.
void FinalHit(CChara* f, CChara* held, const CkldVector3& d, const CkldVector3& tip) {
    // The HP is made signed before 1 is taken off, so 0 HP gives -1 and not a huge number. The
    // clamp then turns 100 HP into a recoil of 25, 10 HP into 9, and 1 or 0 HP into none.
    const int32_t whole = int32_t(f->hp) - 1;
    const uint16_t recoil = uint16_t(std::clamp(whole, 0, 25));
    const CkldVector3 away = -d.Normalized(), toward = d.Normalized();
    f->ApplyHitReaction(recoil, 40, &away, 10, held, 0, 0);
    held->ApplyHitReaction(400, 200, &toward, 10, f, 0, 1);
    FireShot(f, SHOT_EXPLOSION, tip, nullptr, 200, f->target);
    FinishSkill(f, SKILL_DONE_FINAL);
    CameraOff(f);
}

// Handles phases 5 to 9 in one body: place the fighter, move the timer and the phase on, then set
// the camera for the phase that results.
uint32_t FinalStrikes(CChara* f) {
    const float k = PressIn(f);
    CChara* held = f->owner;
    if (!held) return 1;
    if (GetBattleStage()) {
        if (f->skillPhase == 9)
            QuakeStage(0.15f);
        else
            f->cameraHoldTime = 0.1f;
    }
    const CkldVector3 d = held->position - f->position;
    f->effectTimer += GetFrameSeconds();
    const CkldVector3 tip = WeaponTip(f, k);
    if (f->effectTimer >= kSparkPulse) {
        f->effectTimer = 0;
        StrikeEffects(f, held, tip);
    }
    // The fighter is put back on the line to the held one on every frame, at the guard's size plus
    // 9.8 less the push, so it follows if the held fighter moves.
    f->position = held->position - d.Normalized() * (HeldGuardSize(held) + kStandOff - k);
    f->phaseTimer += GetFrameSeconds();
    if (f->phaseTimer >= (f->skillPhase == 8 ? kLastStrikeTime : kStrikeTime)) {
        static const uint8_t kPhaseVoices[] = {32, 33, 34};
        // The phase that ends decides: 5, 6 and 7 speak voices 32, 33 and 34, while the end of
        // phase 8 sets off an explosion at the tip. The subtraction keeps the index within the
        // three voices.
        if (f->skillPhase <= 7)
            f->PlayVoice(kPhaseVoices[f->skillPhase - 5]);
        else
            FireShot(f, SHOT_EXPLOSION, tip, nullptr, 200, f->target);
        f->phaseTimer = 0;
        ++f->skillPhase;
    }
    const float t = f->phaseTimer;
    switch (f->skillPhase) {
    case 5:
        SetCameraPose(f, {1, -37, -43, 0.6f, 5.8f, 5.6f});
        break;
    case 6:
        // Phase 6 has three parts: the early view up to 1 s, the push with the breaking shield,
        // and the reloading from 1.8 s.
        if (t <= 1.0f) {
            SetCameraPose(f, kStrikeEarlyCamera);
        } else if (k == 1.2f && t >= 1.8f) {
            // The cartridges reload, one each time the weapon is back at rest.
            SetCameraPose(f, {2.5f, 20, -100, 6.1f, 2.5f, 2.7f});
            // The shield's breaking has already moved the counter from 0 to 1, so four reloads
            // follow until it reaches 5. weaponAnim has to return to 0 before the next one starts.
            if (f->skillCounter < kFinalCartridges && f->weaponAnim == 0) {
                f->SetWeaponAnimation(2, 1);
                const CkldVector3 port = *AttachPoint(f, 0) + Forward(f) * 2.5f;
                FreeEffect(f, EFFECT_CARTRIDGE, AtPlace(&port, &f->facing));
                ++f->skillCounter;
            }
        } else {
            SetCameraPose(f, {1, -30, -38, 3, 7.6f, -0.6f});
            if (f->skillCounter == 0) {
                SoundAt(f, SOUND_SHIELD_BREAK, &f->position);
                f->skillCounter = 1;
            }
        }
        break;
    case 7:
        if (t <= 1.4f) {
            SetCameraPose(f, kStrikeEarlyCamera);
            break;
        }
        if (IsSlotEmpty(f, 6)) SlotEffect(f, EFFECT_FINAL_HOLD, 6, AtBody(f));
        SetCameraPose(f, {14, 0, 0, 0, 4, 0}, held);
        break;
    case 8: {
        // The first camera value falls from 16 to 6 within half a second: 20 * 0.5 is the 10 it
        // then stays at.
        const float a = t < 0.5f ? 20 * t : 10;
        SetCameraPose(f, {16 - a, 2, -140, 2.3f, 4.6f, -1.3f});
        break;
    }
    default:
        // The first value ends its climb at 27 + 18 * 0.5 = 36, the number held afterwards. The
        // final hit follows at 1 s, long before the phase could run out at 3.2 s.
        SetCameraPose(f, {t <= 0.5f ? 27 + 18 * t : 36, -30, -125, 2.4f, 3.5f, 20});
        if (t >= kFinalHitAt) FinalHit(f, held, d, tip);
        break;
    }
    return 0;
}

uint32_t SkillOrvela4(CChara* f) {
    switch (f->skillPhase) {
    case 0:
        return FinalOpening(f);
    case 1:
        return FinalCatchWait(f);
    case 2:
        return FinalCharge(f);
    case 3:
        return FinalCharged(f);
    case 4:
        return FinalDash(f);
    default:
        // Phases 5 to 9 all end up here, and FinalStrikes tells them apart itself.
        return FinalStrikes(f);
    }
}

const SkillRoutineEntry kOrvelaRoutines[] = {
    {0, FighterOnly<SkillOrvela0>}, {1, FighterOnly<SkillOrvela1>}, {2, FighterOnly<SkillOrvela2>},
    {3, FighterOnly<SkillOrvela3>}, {4, FighterOnly<SkillOrvela4>},
};
} // namespace

void InstallOrvelaSkills() {
    InstallRoutineEntries(kOrvelaRoutines, std::size(kOrvelaRoutines));
}
