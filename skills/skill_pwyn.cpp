// Pwyn's skills: three that act only fully charged (an aimed shot, a beam with a quake, a
// strike placed on the target), a long summoning under a sweeping camera, and the final skill
// that catches a fighter, dashes to it, holds it through a barrage and ends with the heavy blow.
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
enum : uint16_t {
    EFFECT_CHARGE_PULSE = 20,
    EFFECT_WIND = 45,
    EFFECT_HOLD_MARK = 212,
    EFFECT_HOLD = 231,
    EFFECT_SHOT_FLASH = 264,
    EFFECT_SHOT_GLOW = 265,
    EFFECT_BEAM_CHARGE = 269,
    EFFECT_SUMMON = 276,
    EFFECT_SUMMON_END = 278,
    EFFECT_EVERY_THIRD = 279,
};
enum : uint16_t {
    SOUND_SHOT = 25,
    SOUND_SPARK_LOOP = 28,
    SOUND_CHARGING = 47,
    SOUND_CIRCLE = 52,
    SOUND_FIREWORK = 59,
};
const uint8_t POINT_CAST = 0;
const float kTurnRate = 300, kPulse = 0.15f, kAimLimit = 45;

// Returns a pointer, which callers either pass on or dereference at once, so AttachPoint must give
// a valid place for point 0.
const CkldVector3* Cast(CChara* f) {
    return AttachPoint(f, POINT_CAST);
}

// Aims from the cast point rather than from f->position, because the shots fired along this
// direction also start there. Measuring from anywhere else would tilt the line of fire.
CkldVector3 Aimed(CChara* f) {
    return AimedDirection(f, *Cast(f), kAimLimit);
}

// The charge of the three charged skills: 1 when it was let go short (the skill ends), 0
// while held; `released` is set on the frame it is let go fully charged.
uint32_t Charge(CChara* f, uint8_t holdVoice, uint8_t releaseVoice, bool* released) {
    // ChargeGate's answer is split in two: short gives 1 with released false, full gives 0 with
    // released true, and still held gives 0 with released false. Callers must therefore test the
    // return value first and released second. released is written on every call.
    const SkillRelease r = ChargeGate(f, holdVoice, releaseVoice, EFFECT_CHARGE_PULSE);
    *released = r == RELEASE_FULL;
    return r == RELEASE_SHORT ? 1 : 0;
}

// ---- Skill 0: the charged shot ----
const uint8_t SHOT_CHARGED = 71;
const float kShotCameraRamp = 0.3f, kShotNearEnd = 0.25f, kShotClosing = 0.4f;

// Runs once per frame and advances by skillPhase: charge, aim until the motion nears its end, then
// a short closing. Returning 0 keeps the skill running. phaseTimer counts up while aiming and is
// reloaded as a countdown for the closing.
uint32_t SkillPwyn0(CChara* f) {
    switch (f->skillPhase) {
    case 0: {
        bool released = false;
        if (Charge(f, 23, 24, &released)) return 1;
        if (!released) return 0;
        SoundAt(f, SOUND_FIREWORK, Cast(f));
        LoopSoundAt(f, SOUND_CHARGING, Cast(f));
        FreeEffect(f, EFFECT_SHOT_FLASH, FollowPointOnly(f, POINT_CAST));
        LoopEffect(f, EFFECT_SHOT_GLOW, 5, FollowPointOnly(f, POINT_CAST));
        f->skillPhase = 1;
        return 0;
    }
    case 1: {
        f->FadeInSkillDarkness();
        const float t = f->phaseTimer;
        // The first camera value eases from 8 to about 12 over the first 0.3 s, then stays at 12.
        // At t = 0.15 it is 8 + 13 * 0.15 = 9.95, and just before the switch it is 11.9, so the
        // jump is too small to notice.
        SetCameraPose(f, {t < kShotCameraRamp ? 8 + 13 * t : 12, 10, 140, 0, 4.5f, 4});
        f->phaseTimer += GetFrameSeconds();
        SetMotionEntry(f, 66);
        f->TurnTowardTarget(kTurnRate);
        if (!f->IsMotionNearEnd(kShotNearEnd)) return 0;
        // The glow in slot 5 and the charging loop were both started on leaving phase 0. They have
        // to be ended here, since the closing phase doesn't touch them.
        f->ReleaseEffectSlot(5);
        f->StopLoopSound();
        SoundAt(f, SOUND_SHOT, &f->position);
        const CkldVector3 dir = Aimed(f);
        FireHeldShot(f, 0, SHOT_CHARGED, *Cast(f), &dir, 0, f->target);
        f->skillPhase = 2;
        // From here the timer runs down from 0.4 s, so it must be reloaded before the closing
        // phase first reads it.
        f->phaseTimer = kShotClosing;
        f->skillArmour = 0;
        return 0;
    }
    default:
        f->FadeOutSkillDarkness();
        return CountDown(f->phaseTimer) ? FinishSkill(f, SKILL_DONE_FIRST) : 0;
    }
}

// ---- Skill 1: the charged beam ----
const uint8_t SHOT_BEAM = 72;
const float kBeamAim = 0.8f, kBeamTime = 1.0f, kBeamQuake = 0.08f, kBeamClosing = 0.6f, kEchoStart = -0.16f;

uint32_t SkillPwyn1(CChara* f) {
    switch (f->skillPhase) {
    case 0: {
        bool released = false;
        if (Charge(f, 25, 26, &released)) return 1;
        if (!released) return 0;
        SoundAt(f, SOUND_CIRCLE, Cast(f));
        LoopSoundAt(f, SOUND_CHARGING, Cast(f));
        LoopEffect(f, EFFECT_BEAM_CHARGE, 5, FollowPointOnly(f, POINT_CAST));
        // The same effect is started a second time with a start value of -0.16, which puts the two
        // copies out of step. It needs its own slot, and both 5 and 6 must be released when the
        // beam fires.
        LoopEffect(f, EFFECT_BEAM_CHARGE, 6, FollowPointOnly(f, POINT_CAST), kEchoStart);
        f->skillPhase = 1;
        return 0;
    }
    case 1: {
        SetMotionEntry(f, 67);
        f->TurnTowardTarget(kTurnRate);
        f->FadeInSkillDarkness();
        SetBodyCamera(f, kAimRamp, f->phaseTimer);
        if (!CountUp(f->phaseTimer, kBeamAim)) return 0;
        f->ReleaseEffectSlot(5);
        f->ReleaseEffectSlot(6);
        f->StopLoopSound();
        SoundAt(f, SOUND_SHOT, Cast(f));
        LoopSoundAt(f, SOUND_SPARK_LOOP, Cast(f));
        const CkldVector3 dir = Aimed(f);
        // Passes no target, unlike the shot of skill 0. The beam gets only the direction taken on
        // this frame.
        FireHeldShot(f, 0, SHOT_BEAM, *Cast(f), &dir, 0, nullptr);
        f->skillPhase = 2;
        f->phaseTimer = kBeamTime;
        // Sets the beam camera already on the firing frame. Phase 2 repeats the call on each later
        // frame, so the view doesn't lag one frame behind the shot.
        SetCameraPose(f, kBeamCamera);
        return 0;
    }
    case 2:
        QuakeStage(kBeamQuake);
        // effectTimer paces the wind separately from phaseTimer, which measures the beam. At 0.15
        // s apart, the 1 s beam gives about six gusts.
        if (Pulse(f->effectTimer, kPulse)) FreeEffect(f, EFFECT_WIND, AtBody(f));
        SetCameraPose(f, kBeamCamera);
        if (!CountDown(f->phaseTimer)) return 0;
        f->StopLoopSound();
        f->phaseTimer = kBeamClosing;
        f->shots[0] = nullptr;
        f->skillArmour = 0;
        f->skillPhase = 3;
        return 0;
    default:
        f->FadeOutSkillDarkness();
        return CountDown(f->phaseTimer) ? FinishSkill(f, SKILL_DONE_SECOND) : 0;
    }
}

// ---- Skill 2: the strike on the target ----
const uint8_t SHOT_STRIKE = 73;
const float kStrikeNearEnd = 0.4f, kStrikeTime = 1.0f, kStrikeLighten = 0.3f;

uint32_t SkillPwyn2(CChara* f) {
    switch (f->skillPhase) {
    case 0: {
        bool released = false;
        if (Charge(f, 27, 28, &released)) return 1;
        if (!released) return 0;
        f->skillPhase = 1;
        f->phaseTimer = 0;
        return 0;
    }
    case 1:
        f->FadeInSkillDarkness();
        SetMotionEntry(f, 68);
        f->TurnTowardTarget(kTurnRate);
        if (!f->IsMotionNearEnd(kStrikeNearEnd)) return 0;
        // Without a target nothing is fired, but the phases still advance and the skill ends in
        // the usual way.
        if (CChara* t = f->target) {
            // Placed on the target: the strike reads its place from its direction too.
            const CkldVector3 at = t->position;
            FireShot(f, SHOT_STRIKE, at, &at, 0, nullptr);
        }
        f->skillPhase = 2;
        f->phaseTimer = kStrikeTime;
        return 0;
    default:
        // The countdown comes first, so the check below sees this frame's time. Of the 1 s,
        // roughly the first 0.7 s stay dark with the armour kept. The last 0.3 s lighten the scene
        // and clear the armour.
        if (CountDown(f->phaseTimer)) return FinishSkill(f, SKILL_DONE_THIRD);
        if (f->phaseTimer <= kStrikeLighten) {
            f->FadeOutSkillDarkness();
            f->skillArmour = 0;
        }
        return 0;
    }
}

// ---- Skill 3: the summoning ----
const uint8_t SHOT_SUMMON = 74;
const float kSummonShot = 2.0f, kSummonQuake = 0.2f, kSummonQuakeTime = 3.6f, kSummonPoseTime = 4.6f;
const float kCloseCut = 0.4f, kCloseLook = 2.2f, kCloseLighten = 5.5f, kCloseEnd = 6.0f;
// The last key is at 1.8 s but the phase lasts 2 s, so the camera has passed its final key shortly
// before the summon is fired.
const CCameraKey kSummonKeys[] = {CameraKey(0, {29.4f, -20, -145, -0.8f, 4.4f, -19.8f}),
                                  CameraKey(1.8f, {42.8f, -30, -142, -12.4f, 20, 14.3f})};
const SkillCameraPose kSummonPose = {30, -5, -150, -0.4f, 4.4f, -20};
const SkillCameraPose kCloseUp = {9, -45, 0, 0.1f, 0.2f, 2.2f};

// Each phase restarts phaseTimer from 0: 2 s of camera sweep, 3.6 s of quake, 4.6 s of pose and 6
// s of closing, about 16.2 s in all. The first phase relies on phaseTimer and skillCounter being 0
// on entry.
uint32_t SkillPwyn3(CChara* f) {
    switch (f->skillPhase) {
    case 0: {
        SetCameraFromKeys(f, kSummonKeys, int32_t(std::size(kSummonKeys)), f->phaseTimer);
        SetMotionEntry(f, 84);
        f->FadeInSkillDarkness();
        // This phase runs for many frames, so skillCounter serves as a flag that lets the voice
        // and the effect start just once.
        if (f->skillCounter == 0) {
            f->PlayVoice(29);
            FreeEffect(f, EFFECT_SUMMON, AtBody(f));
            f->skillCounter = 1;
        }
        if (!CountUp(f->phaseTimer, kSummonShot)) return 0;
        // From behind the fighter, along its forward.
        const CkldVector3 forward = Forward(f);
        // The offset is given relative to the fighter and turned by its facing, so the summon
        // appears at the same relative spot whichever way the fighter looks.
        const CkldVector3 at = f->position + TurnedByFacing(f, CkldVector3::Make(-16, 0, 45));
        FireHeldShot(f, 0, SHOT_SUMMON, at, &forward, 0, f->target);
        f->skillPhase = 1;
        f->phaseTimer = 0;
        return 0;
    }
    case 1:
        QuakeStage(kSummonQuake);
        if (!CountUp(f->phaseTimer, kSummonQuakeTime)) return 0;
        f->PlayVoice(30);
        f->skillPhase = 2;
        f->phaseTimer = 0;
        return 0;
    case 2:
        SetCameraPose(f, kSummonPose);
        SetMotionEntry(f, 86);
        if (!CountUp(f->phaseTimer, kSummonPoseTime)) return 0;
        f->skillPhase = 3;
        f->phaseTimer = 0;
        f->PlayVoice(31);
        // Set once on leaving the phase. The closing sets no motion during its first 0.4 s, so
        // this one has that time to itself before entry 94 replaces it.
        SetMotionEntry(f, 88);
        FreeEffect(f, EFFECT_SUMMON_END, AtBody(f));
        return 0;
    default: {
        // Adds the frame time and reads the result in one step, so all the thresholds below
        // compare against the same moment. At t = 0.3 the summon pose holds, at 1 the close-up
        // shows, and at 3 the skill camera is off.
        const float t = f->phaseTimer += GetFrameSeconds();
        if (t < kCloseCut) {
            SetCameraPose(f, kSummonPose);
        } else if (t < kCloseLook) {
            SetMotionEntry(f, 94);
            SetCameraPose(f, kCloseUp);
        } else {
            CameraOff(f);
        }
        // Stands apart from the camera chain because it overlaps the last branch: from 5.5 s the
        // camera stays off while the scene lightens and the motion changes.
        if (t >= kCloseLighten) {
            SetMotionEntry(f, 92);
            f->FadeOutSkillDarkness();
        }
        return t >= kCloseEnd ? FinishSkill(f, SKILL_DONE_FOURTH) : 0;
    }
    }
}

// ---- Skill 4: the final skill ----
const uint8_t SHOT_CATCH = 57, SHOT_FINAL = 131;
const uint8_t CODE_TARGET_POSITION = 1;
const float kOpening = 1.0f, kCatchTime = 3.0f, kDashTurn = 540, kContactGap = 0.1f;
const float kHoldTime = 3.0f, kBarrage = 6.6f, kBlowGap = 0.2f, kFinalClosing = 0.8f, kFinalStrength = 200;
const SkillCameraPose kHoldCamera = {9.5f, 6, -162, 0, 5.6f, 0};
// The barrage's cameras by the time left.
const struct {
    // Lowest time left at which the pose applies. The first match wins, so entries must run from
    // high to low. From 6.6 s, the first pose lasts until 4.6, the second until 2.6, and the third
    // covers the rest. Its -1 still matches if the countdown ends slightly below zero.
    float from;
    SkillCameraPose pose;
} kBarrageCameras[] = {{4.6f, {28.7f, -26, -34, 0.8f, 4.5f, -19.8f}},
                       {2.6f, {35, 46, 156, -3.4f, -0.1f, -12}},
                       {-1, {10, 8, -135, 3.8f, 4.5f, 0}}};

uint32_t FinalOpening(CChara* f) {
    SetMotionEntry(f, 47);
    f->TurnTowardTarget(kTurnRate);
    FinalOpeningStep(f);
    // Both conditions must hold, so a short animation still gives the opening its full second, and
    // a long one is not cut off.
    if (!f->IsMotionFinished() || f->phaseTimer < kOpening) return 0;
    f->skillPhase = 1;
    const CkldVector3 dir = Aimed(f);
    FireHeldShot(f, 0, SHOT_CATCH, *Cast(f), &dir, 0, f->target);
    f->phaseTimer = kCatchTime;
    CameraOff(f);
    f->effectTimer = 0;
    f->PlayVoice(32);
    SetMotionEntry(f, 48);
    return 0;
}

uint32_t FinalCatchWait(CChara* f) {
    // The settling clock runs twice as fast while someone is held.
    f->effectTimer += GetFrameSeconds();
    f->FadeInSkillDarkness();
    // f->owner is the caught fighter. The slot check keeps the looping effect from being started
    // again every frame. The effect receives the addresses of the fighter's position and facing,
    // not copies, so that fighter must stay alive while slot 5 is in use.
    if (CChara* held = f->owner)
        if (IsSlotEmpty(f, 5))
            LoopEffect(f, EFFECT_HOLD, 5,
                       {&held->position, &held->facing, CODE_TARGET_POSITION, ATTACH_NONE});
    switch (RunCatchWait(f, false)) {
    case CATCH_MISSED:
        return 1;
    case CATCH_READY:
        f->skillPhase = 2;
        // The dash counts this timer up towards its time limit, so what is left of the catch time
        // must not carry over.
        f->phaseTimer = 0;
        CameraOff(f);
        return 0;
    default:
        return 0;
    }
}

uint32_t FinalDash(CChara* f, CChara* held) {
    SetMotionEntry(f, 7);
    f->FadeInSkillDarkness();
    const CkldVector3 v = held->position - f->position;
    f->TurnYawToward(&v, kDashTurn);
    f->TurnPitchToward(&v, kDashTurn);
    f->position += v.Normalized() * (f->dashSpeed * GetFrameSeconds());
    // Example: radii of 1 and 1 give a contact distance of 2.1. From 2.5 away, a step of 0.5
    // leaves 2.0, which counts as arrived, and the fighter is then set back to exactly 2.1.
    const float contact = held->radius + f->radius + kContactGap;
    // Measured again after the move, since v still describes the distance before it. The time
    // limit only counts on frames that end short of contact.
    const CkldVector3 left = held->position - f->position;
    // A dash that cannot arrive (held up, or stepping past its goal at a long frame) arrives at
    // its time limit all the same.
    if (left.Length() > contact && !CountUp(f->phaseTimer, SKILL_RUSH_LIMIT)) return 0;
    // Standing exactly at contact distance.
    f->position = held->position - left.Normalized() * contact;
    // FinalHold takes a timer of zero or less to mean that its hold has not begun, so the time
    // spent dashing has to be cleared.
    f->phaseTimer = 0;
    f->skillPhase = 3;
    SetMotionEntry(f, 85);
    return 0;
}

uint32_t FinalHold(CChara* f) {
    f->FadeInSkillDarkness();
    SetCameraPose(f, kHoldCamera);
    f->TurnTowardTarget(kTurnRate);
    if (!f->IsMotionFinished()) return 0;
    // First frame after the motion set by the dash has finished: the voice plays and the 3 s hold
    // is loaded. Later frames find the timer positive and fall through to the countdown.
    if (f->phaseTimer <= 0) {
        f->PlayVoice(33);
        f->phaseTimer = kHoldTime;
        return 0;
    }
    if (!CountDown(f->phaseTimer)) return 0;
    // The barrage uses the same convention, with zero meaning not yet started, so any remainder is
    // cleared.
    f->phaseTimer = 0;
    f->skillPhase = 4;
    SetMotionEntry(f, 87);
    f->state = CHARA_PROTECTED_SKILL;
    return 0;
}

uint32_t FinalBarrage(CChara* f, CChara* held) {
    f->TurnTowardTarget(kTurnRate);
    // The barrage begins once the lead-in motion has played (once: the barrage's own motion may
    // be the same animation).
    if (f->phaseTimer <= 0 && f->IsMotionFinished() && f->motion == f->motionTable[87]) {
        SetMotionEntry(f, 89);
        f->PlayVoice(34);
        f->phaseTimer = kBarrage;
        return 0;
    }
    // While the lead-in motion is still playing the timer is zero, so no camera is set and no blow
    // lands.
    if (!(f->phaseTimer > 0)) return 0;
    // Kept in a variable because the last frame still sets its camera, but skips the ordinary blow
    // and goes on to the finishing one.
    const bool over = CountDown(f->phaseTimer);
    f->effectTimer += GetFrameSeconds();
    for (const auto& c : kBarrageCameras)
        if (f->phaseTimer >= c.from) {
            SetCameraPose(f, c.pose);
            break;
        }
    // The clock restarts from 0 instead of keeping the excess, so gaps round up to whole frames.
    // The 6.6 s allow about 33 blows at most; with frames of 0.15 s a blow lands every 0.3 s,
    // about 22 in all.
    if (!over && f->effectTimer >= kBlowGap) {
        HeldBlow(f, held, 0, EFFECT_EVERY_THIRD);
        f->effectTimer = 0;
    }
    if (!over) return 0;
    f->skillPhase = 5;
    f->phaseTimer = kFinalClosing;
    FireShot(f, SHOT_FINAL, SphereCentre(held, 1), nullptr, kFinalStrength, f->target);
    // The looping hold effect reads the held fighter's position by address, so it is released
    // before the heavy blow is dealt.
    f->ReleaseEffectSlot(5);
    FreeEffect(f, EFFECT_HOLD_MARK, AtPlace(&held->position, &held->facing));
    HeavyFinalBlow(f, held, 400, 200, 10);
    return 0;
}

// Phases 0, 1 and 5 are handled before the held fighter is looked up because they can run without
// one. The closing therefore plays out even if f->owner is empty after the heavy blow.
uint32_t SkillPwyn4(CChara* f) {
    switch (f->skillPhase) {
    case 0:
        return FinalOpening(f);
    case 1:
        return FinalCatchWait(f);
    case 5:
        f->FadeOutSkillDarkness();
        return CountDown(f->phaseTimer) ? FinishSkill(f, SKILL_DONE_FINAL) : 0;
    default:
        break;
    }
    CChara* held = f->owner;
    // Phases 2 to 4 all depend on the held fighter, so losing it ends the skill at once, without
    // FinishSkill.
    if (!held) return 1;
    if (f->skillPhase == 2) return FinalDash(f, held);
    if (f->skillPhase == 3) return FinalHold(f);
    return FinalBarrage(f, held);
}

// Pairs each routine number with its skill: skill n sits at 46 + n, so the final skill, 4, is 50.
const SkillRoutineEntry kPwynRoutines[] = {{46, FighterOnly<SkillPwyn0>},
                                           {47, FighterOnly<SkillPwyn1>},
                                           {48, FighterOnly<SkillPwyn2>},
                                           {49, FighterOnly<SkillPwyn3>},
                                           {50, FighterOnly<SkillPwyn4>}};
} // namespace

// The only function here visible outside the file; the routines are reachable only through the
// table it passes on. The table has static storage, so it remains valid after the call.
void InstallPwynSkills() {
    InstallRoutineEntries(kPwynRoutines, std::size(kPwynRoutines));
}
