// Vorpe1's skills: a grabbing dash that beats the caught fighter six times, and a wind blast
// whose strength and length grow with the charge. Neither speaks.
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
    EFFECT_BEAT = 8,
    EFFECT_DUST = 18,
    EFFECT_RIPPLE = 25,
    EFFECT_WIND = 45,
};
enum : uint16_t {
    SOUND_LIGHT_HIT = 21,
    SOUND_HEAVY_HIT = 22,
    SOUND_SHOT = 25,
    SOUND_SPARK_LOOP = 28,
    SOUND_CHARGING = 45,
};
const uint8_t SHOT_WIND = 4;
const uint8_t POINT_CAST = 0;
const float kTurnRate = 300, kPulse = 0.15f;

// ---- Skill 0: the grab and the beating ----
const float kWindUpAfterMotion = 0.7f, kGrabDash = 1.0f, kClosing = 0.6f;
const uint8_t kGrabSpheres = 4;
// The caught fighter's motions: held, and struck.
const uint8_t kHeldMotion = 45, kStruckMotion = 46;
// Own motion times at which the beats land; the last one hits for real.
const float kBeatTimes[] = {0.8f, 1.05f, 1.3f, 1.55f, 1.8f, 2.05f};
// Taken from the table, so a time added there adds a beat, and whichever entry stands last becomes
// the damaging one.
const uint8_t kBeats = uint8_t(std::size(kBeatTimes));
const float kCling = 0.8f;
const uint16_t kLastBeatDamage = 50;
const float kLastBeatKnockback = 55;
const uint8_t kLastBeatReaction = 10;
// Read against effectTimer, which the grab sets to 0: the first two keys are equal, so the view
// holds for 0.8 s, then only its third value changes, from 160 to 30 by 1.8 s.
const CCameraKey kBeatingKeys[] = {CameraKey(0, {12, 15, 160, 0, 4, 0}),
                                   CameraKey(0.8f, {12, 15, 160, 0, 4, 0}),
                                   CameraKey(1.8f, {12, 15, 30, 0, 4, 0})};

// The counter rises before it is compared, so with six times the calls that bring it to 1 through
// 5 are light beats and the one that brings it to 6 strikes for real.
void Beat(CChara* f, CChara* held) {
    const CkldVector3 forward = FlatForward(f);
    ++f->skillCounter;
    const CkldVector3 at = SphereCentre(held, 1);
    FreeEffect(f, EFFECT_BEAT, AtPlace(&at, &held->facing));
    if (f->skillCounter < kBeats) {
        held->SetMotion(held->motionTable[kStruckMotion], 1, 1);
        SoundAt(f, SOUND_LIGHT_HIT, &at);
        // Light beats raise the combo and renew its 1.2 s, but apply no damage here.
        f->hitCount = uint8_t(f->hitCount + 1);
        f->hitCountTime = 1.2f;
        return;
    }
    SoundAt(f, SOUND_HEAVY_HIT, &at);
    const uint8_t r = held->ChooseHitReaction(kLastBeatReaction, &forward);
    held->ApplyHitReaction(kLastBeatDamage, kLastBeatKnockback, &forward, r, f, 0, 1);
    f->skillArmour = 0;
}

// Runs in two stages told apart by owner: while a fighter is held the beats are timed, and once
// owner is null the darkness fades for 0.6 s before the skill finishes. phaseTimer stays at 0
// through the beating, so the closing gets its full time.
uint32_t Beating(CChara* f) {
    CChara* held = f->owner;
    if (!held) {
        f->FadeOutSkillDarkness();
        return CountUp(f->phaseTimer, kClosing) ? FinishSkill(f, SKILL_DONE_FIRST) : 0;
    }
    SetCameraFromKeys(f, kBeatingKeys, int32_t(std::size(kBeatingKeys)), f->effectTimer);
    f->effectTimer += GetFrameSeconds();
    // Clinging to the caught fighter, facing it.
    const CkldVector3 dir = (held->position - f->position).Normalized();
    // The distance between centres is the held fighter's radius less 0.8: a radius of 2 puts the
    // two 1.2 apart.
    f->position = held->position - dir * (held->radius - kCling);
    f->TurnYawToward(&dir, kTurnRate);
    // A beat past the end of a shorter motion lands when the motion ends, one a frame, so that
    // the catch is always let go.
    if (f->skillCounter < kBeats && (f->motionTime >= kBeatTimes[f->skillCounter] || f->IsMotionFinished()))
        Beat(f, held);
    return 0;
}

uint32_t SkillVorpe1_0(CChara* f) {
    switch (f->skillPhase) {
    case 0:
        SetMotionEntry(f, 66);
        SetCameraPose(f, kWindUpCamera);
        f->FadeInSkillDarkness();
        TurnYawToTarget(f, kTurnRate);
        // The count is reached only once the motion has finished, so the 0.7 s comes on top of the
        // motion's length.
        if (!f->IsMotionFinished() || !CountUp(f->phaseTimer, kWindUpAfterMotion)) return 0;
        f->skillPhase = 1;
        f->phaseTimer = 0;
        CameraOff(f);
        return 0;
    case 1:
        // A dash that runs out its 1 s ends the skill with a plain 1, without FinishSkill.
        if (f->phaseTimer >= kGrabDash) return 1;
        // Tested before this frame's dash, so a catch made by CatchingDash is taken up on the next
        // frame.
        if (CChara* held = f->owner) {
            f->phaseTimer = 0;
            f->effectTimer = 0;
            f->skillPhase = 2;
            // Also the index into kBeatTimes, so it must be 0 before Beating first runs.
            f->skillCounter = 0;
            SetMotionEntry(f, 69);
            held->SetMotion(held->motionTable[kHeldMotion], 0, 0);
            return 0;
        }
        SetMotionEntry(f, 7);
        CatchingDash(f, kGrabSpheres, 1);
        f->phaseTimer += GetFrameSeconds();
        return 0;
    default:
        return Beating(f);
    }
}

// ---- Skill 1: the wind blast ----
const float kAimTime = 0.6f, kBlastBase = 1.0f, kBlastPerCharge = 2.0f, kQuake = 0.08f, kAimLimit = 45;

// Every 0.15 s the phase's effect at the casting point.
void Dust(CChara* f, uint16_t effect) {
    if (Pulse(f->effectTimer, kPulse)) FreeEffect(f, effect, FollowPointOnly(f, POINT_CAST));
}

// Swaps the charging loop for the blast's own, fires the wind along the aimed direction and sets
// how long phase 3 lasts.
void Blast(CChara* f) {
    const CkldVector3 at = *AttachPoint(f, POINT_CAST);
    SetMotionEntry(f, 70);
    f->StopLoopSound();
    SoundAt(f, SOUND_SHOT, &at);
    LoopSoundAt(f, SOUND_SPARK_LOOP, AttachPoint(f, POINT_CAST));
    // Aimed only through its direction: the wind carries no target.
    const CkldVector3 dir = AimedDirection(f, at, kAimLimit);
    FireHeldShot(f, 0, SHOT_WIND, at, &dir, f->skillMeter, nullptr);
    f->skillPhase = 3;
    // A meter of 0.5 gives 1 + 2 * 0.5 = 2 s of wind.
    f->phaseTimer = kBlastBase + kBlastPerCharge * f->skillMeter;
    SetCameraPose(f, kBeamCamera);
}

uint32_t SkillVorpe1_1(CChara* f) {
    switch (f->skillPhase) {
    case 0:
        SetMotionEntry(f, 67);
        ChargeStep(f);
        f->TurnTowardTarget(kTurnRate);
        // Letting go early also leaves this phase; phase 1 then sees the same state on the next
        // frame and moves on to the aiming.
        if (!f->IsMotionFinished() && f->state != CHARA_SKILL) return 0;
        f->skillPhase = 1;
        LoopSoundAt(f, SOUND_CHARGING, AttachPoint(f, POINT_CAST));
        return 0;
    case 1:
        SetMotionEntry(f, 67);
        ChargeStep(f);
        f->TurnTowardTarget(kTurnRate);
        Dust(f, EFFECT_DUST);
        if (f->state != CHARA_SKILL) return 0;
        f->skillPhase = 2;
        // Phase 2 uses this timer for both the camera ramp and the 0.6 s of aiming, so it must
        // start from 0.
        f->phaseTimer = 0;
        return 0;
    case 2:
        f->TurnTowardTarget(kTurnRate);
        f->FadeInSkillDarkness();
        SetBodyCamera(f, kAimRamp, f->phaseTimer);
        Dust(f, EFFECT_DUST);
        if (CountUp(f->phaseTimer, kAimTime)) Blast(f);
        return 0;
    case 3:
        QuakeStage(kQuake);
        if (Pulse(f->effectTimer, kPulse)) {
            FreeEffect(f, EFFECT_RIPPLE, FollowPointOnly(f, POINT_CAST));
            FreeEffect(f, EFFECT_WIND, AtBody(f));
        }
        SetCameraPose(f, kBeamCamera);
        if (!CountDown(f->phaseTimer)) return 0;
        f->StopLoopSound();
        f->skillPhase = 4;
        f->phaseTimer = kClosing;
        // The slot is emptied as the wind's time ends, before the closing 0.6 s.
        f->shots[0] = nullptr;
        f->skillArmour = 0;
        return 0;
    default:
        f->FadeOutSkillDarkness();
        Dust(f, EFFECT_RIPPLE);
        return CountDown(f->phaseTimer) ? FinishSkill(f, SKILL_DONE_SECOND) : 0;
    }
}

const SkillRoutineEntry kVorpe1Routines[] = {{51, FighterOnly<SkillVorpe1_0>},
                                             {52, FighterOnly<SkillVorpe1_1>}};
} // namespace

void InstallVorpe1Skills() {
    InstallRoutineEntries(kVorpe1Routines, std::size(kVorpe1Routines));
}
