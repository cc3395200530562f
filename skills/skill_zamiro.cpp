// Zamiro's skills: three that share one opening and, one time in ten, fail into a lone shot the
// camera circles (the companion that fires a stream of small shots, a shot at the motion's end,
// a shot a second after it), the rise over a ring of twelve inward shots, and the final skill
// that catches a fighter, hovers above it, lets it fade and sink and ends with the heavy blow.
#include "battle/shot_list.h"
#include "battle/stage_file.h"
#include "engine/frame_timer.h"
#include "fighter/chara.h"
#include "platform/sys/sys.h"
#include "skills/skill_camera.h"
#include "skills/skill_catch.h"
#include "skills/skill_characters.h"
#include "skills/skill_effects.h"
#include "skills/skill_sets.h"
#include "skills/skill_steps.h"

#include <iterator>

namespace {
enum : uint16_t {
    EFFECT_SMOKE = 235,
    EFFECT_RISE_CIRCLE = 251,
    EFFECT_RISE_LOOP = 253,
    EFFECT_LANDING = 254,
    EFFECT_HELD_MARK = 257,
    EFFECT_OWN_MARK = 258,
    EFFECT_HOLD_AURA = 259,
    EFFECT_SINK = 260,
};
enum : uint16_t {
    SOUND_SPARK = 27,
    SOUND_SPARK_LOOP = 29,
    SOUND_RING = 73,
};
const uint8_t POINT_CAST = 0, SPHERE_HEAD = 2;
// The id under which kZamiroRoutines lists SkillZamiro5. FirstFrame writes it to skillId, so the
// two must stay equal.
const uint8_t kFailedId = 45, kFailOneIn = 10;
const float kAimLimit = 45;
const SkillCameraPose kOpeningCamera = {14.5f, -20, -145, 2.3f, 11, 10.7f};

// The opening of skills 0 to 2 up to their own test of the motion's end.
void Opening(CChara* f) {
    // Runs each frame of phase 0 and leaves the phase alone; the caller tests the motion's end and
    // moves on.
    SetMotionEntry(f, 66);
    SetCameraPose(f, kOpeningCamera);
    f->FadeInSkillDarkness();
}

// The first frame's effect in slot 5, and the draw that, one time in ten, hands the skill over
// to the failed variant from the next frame on.
void FirstFrame(CChara* f, uint16_t effect) {
    // The counter is 0 only until this has run once, which keeps the effect and the draw to a
    // single frame. Callers may then use higher counter values for their own marks.
    if (f->skillCounter != 0) return;
    SlotEffect(f, effect, 5, FollowBody(f));
    f->skillCounter = 1;
    // The id alone changes. Phase, running motion and the effect in slot 5 carry over, and
    // SkillZamiro5 needs that slot filled, since it speaks its line when it releases the effect.
    if (SysRand() % kFailOneIn == 0) f->skillId = kFailedId;
}

// ---- Skill 0: the companion and its stream ----
const uint8_t SHOT_COMPANION = 62, SHOT_STREAM = 63;
const float kCompanionWait = 0.5f, kCompanionTime = 10, kStreamGap = 0.23f, kStreamAhead = 4,
            kStreamDrop = 0.3f;

// Called each frame of the companion's phase; Pulse on effectTimer spaces the shots 0.23 s apart,
// so ten seconds give roughly 43 of them.
void Stream(CChara* f) {
    if (!Pulse(f->effectTimer, kStreamGap)) return;
    // FirstFrame left the counter at 1, so the line is spoken with the first shot and the 2 keeps
    // it from repeating.
    if (f->skillCounter == 1) {
        f->PlayVoice(25);
        f->skillCounter = 2;
    }
    const CkldVector3 forward = Forward(f);
    CkldVector3 at = SphereCentre(f, SPHERE_HEAD) + forward * kStreamAhead;
    at.y -= kStreamDrop;
    CChara* t = f->target;
    if (!t) {
        FireShot(f, SHOT_STREAM, at, &forward, 0, nullptr);
        return;
    }
    CkldVector3 body;
    t->GetBodySphereCentre(&body);
    // The angle is measured from the point of firing, not from the fighter's position. A target 30
    // degrees off is under the limit of 45 and the shot gets no fixed direction; at 60 degrees it
    // goes straight ahead, though the target is still passed along.
    const CkldVector3 d = (body - at).Normalized();
    // Within the limit the shot is aimed with its own scatter.
    FireShot(f, SHOT_STREAM, at, d.AngleTo(&forward) < kAimLimit ? nullptr : &forward, 0, t);
}

uint32_t SkillZamiro0(CChara* f) {
    switch (f->skillPhase) {
    case 0:
        Opening(f);
        if (f->IsMotionFinished()) {
            f->skillPhase = 1;
            f->phaseTimer = kCompanionWait;
            f->PlayVoice(24);
            // Held in slot 0 because the last phase watches that slot to learn whether the
            // companion still exists.
            FireHeldShot(f, 0, SHOT_COMPANION, SphereCentre(f, SPHERE_HEAD), nullptr, 0, nullptr);
        }
        FirstFrame(f, 243);
        return 0;
    case 1:
        SetCameraPose(f, kOpeningCamera);
        // The camera and the effect in slot 5 stay for half a second after the companion is fired;
        // the stream starts on the frame after they are released.
        if (!CountDown(f->phaseTimer)) return 0;
        f->skillPhase = 2;
        f->phaseTimer = kCompanionTime;
        CameraOff(f);
        f->ReleaseEffectSlot(5);
        return 0;
    default: {
        // The result is kept rather than acted on at once, so the stream and the lightening also
        // run on the last frame.
        const bool over = CountDown(f->phaseTimer);
        Stream(f);
        f->FadeOutSkillDarkness();
        // Ends after ten seconds, or sooner if slot 0 is empty. Both ways lead through the smoke
        // and KillHeldShots, so no held shot outlasts the skill.
        if (!over && f->shots[0]) return 0;
        const CkldVector3 at = SphereCentre(f, SPHERE_HEAD);
        FreeEffect(f, EFFECT_SMOKE, AtPlace(&at));
        KillHeldShots(f);
        return FinishSkill(f, SKILL_DONE_FIRST);
    }
    }
}

// ---- Skills 1 and 2: a shot at the motion's end, or a second after it ----
const float kShotClosing = 0.6f, kShotLighten = 0.3f, kSecondShotWait = 1.0f;

// The closing of both: the opening camera kept, the stage lightening and the armour off in
// the last 0.3 s.
uint32_t ShotClosing(CChara* f, uint8_t counter) {
    // FireAtFeet switched the camera off on the frame of the shot, so the pose is set again here.
    // Of the 0.6 s, the first half keeps the stage dark and the armour on.
    SetCameraPose(f, kOpeningCamera);
    const bool over = CountDown(f->phaseTimer);
    if (f->phaseTimer <= kShotLighten) {
        f->FadeOutSkillDarkness();
        f->skillArmour = 0;
    }
    if (!over) return 0;
    f->ReleaseEffectSlot(5);
    return FinishSkill(f, counter);
}

// Phase 1 sends both callers to ShotClosing from the next frame. The shot is not put in a held
// slot, so the closing depends on time alone and does not end the shot.
void FireAtFeet(CChara* f, uint8_t type) {
    f->skillPhase = 1;
    f->phaseTimer = kShotClosing;
    CameraOff(f);
    FireShot(f, type, f->position, nullptr, 0, nullptr);
}

uint32_t SkillZamiro1(CChara* f) {
    if (f->skillPhase != 0) return ShotClosing(f, SKILL_DONE_SECOND);
    Opening(f);
    if (f->IsMotionFinished()) {
        f->PlayVoice(24);
        FireAtFeet(f, 64);
    }
    FirstFrame(f, 245);
    return 0;
}

uint32_t SkillZamiro2(CChara* f) {
    if (f->skillPhase != 0) return ShotClosing(f, SKILL_DONE_THIRD);
    Opening(f);
    if (f->IsMotionFinished()) {
        // Counter 1 means the opening's first frame is done and the line is still unspoken; 2 lets
        // the wait go on in silence.
        if (f->skillCounter == 1) {
            f->PlayVoice(24);
            f->skillCounter = 2;
        }
        // phaseTimer counts up to one second here, then FireAtFeet sets it to 0.6 and ShotClosing
        // counts it down.
        if (CountUp(f->phaseTimer, kSecondShotWait)) FireAtFeet(f, 65);
    }
    FirstFrame(f, 248);
    return 0;
}

// ---- Skill 3: the rise over the ring ----
const uint8_t SHOT_CENTRE = 66, SHOT_RING = 67, kRingShots = 12;
const float kRiseTime = 2.5f, kRiseSpeed = 10.6f, kRingTime = 8, kRingVoiceAt = 4, kDescentTime = 1.25f,
            kDescentSpeed = 21.2f, kLandingTime = 0.8f, kBigQuake = 0.2f, kSmallQuake = 0.08f;
// The step is added before a shot is placed, so a start of 15 puts the first at 15 + 30 = 45
// degrees and the twelfth at 15 + 360, which is heading 15 again.
const float kRingRadius = 15, kRingDrop = 3, kRingFirst = 15, kRingStep = 30;
const SkillCameraPose kRiseOpenCamera = {24, 24, -170, -0.6f, 3.6f, -0.4f};
const SkillCameraPose kRiseCamera = {38.2f, 24, -165, -1.1f, -13.8f, 3};
const SkillCameraPose kRingCamera = {32.6f, -20, 0, 0.4f, -7.6f, 7.1f};
const SkillCameraPose kRingLateCamera = {26, 15, -140, 0.7f, 2.6f, -19};

void Rise(CChara* f) {
    f->skillPhase = 1;
    f->phaseTimer = kRiseTime;
    CameraOff(f);
    f->PlayVoice(24);
    // Slot 0 is the centre shot's for the whole skill: SkillZamiro3 tests it during the ring and
    // Landing kills it.
    FireHeldShot(f, 0, SHOT_CENTRE, f->position, nullptr, 0, nullptr);
    // Left where it is, turning with the fighter.
    LoopEffect(f, EFFECT_RISE_LOOP, 5, {&f->position, &f->facing, ATTACH_NONE, 0});
    QuakeStage(kBigQuake);
    SetCameraPose(f, kRiseCamera);
}

// Twelve shots about the head's vertical line, 30 degrees apart on the world's headings from
// 45 degrees, each pointing inward.
void Ring(CChara* f) {
    f->skillPhase = 2;
    f->phaseTimer = kRingTime;
    const CkldVector3 centre = SphereCentre(f, SPHERE_HEAD);
    CkldVector3 a = TurnedAboutY(CkldVector3::Make(0, 0, -1), kRingFirst);
    // Counting starts at 1 because slot 0 holds the centre shot; the ring fills slots 1 to 12.
    for (uint8_t k = 1; k <= kRingShots; ++k) {
        a = TurnedAboutY(a, kRingStep);
        CkldVector3 at = centre + a * kRingRadius;
        at.y -= kRingDrop;
        // The offset is level and of unit length, so its negative points at the vertical line
        // through the head, not up at the head 3 units higher.
        const CkldVector3 inward = -a;
        FireHeldShot(f, k, SHOT_RING, at, &inward, 0, nullptr);
    }
    SoundAt(f, SOUND_RING, &f->position);
    SoundAt(f, SOUND_SPARK, &f->position);
    LoopSoundAt(f, SOUND_SPARK_LOOP, &f->position);
}

void Landing(CChara* f) {
    f->skillPhase = 5;
    f->phaseTimer = kLandingTime;
    // The loop effect stayed where the rise began, so the landing shows there. The position is
    // copied before the slot is released, and a null one skips both steps.
    if (const CkldVector3* at = SlotEffectPosition(f, 5)) {
        const CkldVector3 place = *at;
        FreeEffect(f, EFFECT_LANDING, AtPlace(&place, &f->facing));
        f->ReleaseEffectSlot(5);
    }
    if (f->shots[0]) {
        f->shots[0]->Kill();
        f->shots[0] = nullptr;
    }
}

// Phases: 0 opening, 1 rise, 2 and 3 the ring's two halves, 4 descent, 5 lightening. The fighter's
// height is moved directly by the frame time in phases 1 and 4.
uint32_t SkillZamiro3(CChara* f) {
    const float dt = GetFrameSeconds();
    switch (f->skillPhase) {
    case 0:
        SetMotionEntry(f, 66);
        SetCameraPose(f, kRiseOpenCamera);
        f->FadeInSkillDarkness();
        if (f->IsMotionFinished()) Rise(f);
        if (f->skillCounter == 0) {
            SlotEffect(f, EFFECT_RISE_CIRCLE, 5, FollowBody(f));
            f->skillCounter = 1;
        }
        return 0;
    case 1: {
        const bool over = CountDown(f->phaseTimer);
        f->position.y += dt * kRiseSpeed;
        // Rise set the pose once and this phase does not set it again, so the shift adds up: the
        // view follows the fighter upward while the eye is left alone.
        f->skillCamera.lookAt.y += dt * kRiseSpeed;
        QuakeStage(kBigQuake);
        // Comes after the height is raised, so the ring is centred on the head's final height.
        if (over) Ring(f);
        return 0;
    }
    case 2:
        SetCameraPose(f, kRingCamera);
        QuakeStage(kSmallQuake);
        // The result is not needed, as the phase changes at 4 s left. The timer is not reset
        // there, so phase 3 gets the other 4 of the 8 seconds.
        CountDown(f->phaseTimer);
        SetMotionEntry(f, 84);
        if (f->phaseTimer <= kRingVoiceAt) {
            f->skillPhase = 3;
            f->PlayVoice(26);
        }
        return 0;
    case 3: {
        SetCameraPose(f, kRingLateCamera);
        QuakeStage(kSmallQuake);
        const bool over = CountDown(f->phaseTimer);
        SetMotionEntry(f, 94);
        // Slot 1, the first ring shot, stands for the whole ring: losing it or the centre shot
        // starts the descent early.
        if (!over && f->shots[0] && f->shots[1]) return 0;
        f->skillPhase = 4;
        f->phaseTimer = kDescentTime;
        // Slots may already be empty, hence the test. Slot 0 is left out, so the centre shot lasts
        // through the descent.
        for (uint8_t k = 1; k <= kRingShots; ++k)
            if (CShot*& s = f->shots[k]) {
                s->Kill();
                s = nullptr;
            }
        f->StopLoopSound();
        CameraOff(f);
        return 0;
    }
    case 4: {
        const bool over = CountDown(f->phaseTimer);
        f->position.y -= dt * kDescentSpeed;
        QuakeStage(kBigQuake);
        if (over) Landing(f);
        return 0;
    }
    default:
        f->FadeOutSkillDarkness();
        return CountDown(f->phaseTimer) ? FinishSkill(f, SKILL_DONE_FOURTH) : 0;
    }
}

// ---- Skill 4: the final skill ----
const uint8_t SHOT_CATCH = 68, SHOT_FINAL = 131;
const float kOpening = 1.0f, kCatchTime = 3.0f, kDashTurn = 540, kAbove = 30, kCeilingGap = 0.1f,
            kArrivedGap = 0.1f, kMarkGap = 1.0f, kHoldSweep = 3.0f, kSweepEnd = 7.0f, kSinkTime = 1.5f,
            kSinkFrom = 0.5f, kFadeRate = 2, kBlowTime = 2.6f, kBlowQuakeFrom = 1.6f, kBlowClosing = 0.6f,
            kFinalStrength = 200;
// The last key's time equals kSweepEnd. One phaseTimer runs through FinalHoldStart and FinalHold,
// 3 s and then 4 s, so the sweep passes from one phase to the next without a jump.
const CCameraKey kSweepKeys[] = {CameraKey(0, {17, 10, -123, 0, 3.3f, -10.8f}),
                                 CameraKey(7.0f, {39.2f, 15, 43, 1.9f, -6, 15.2f})};
// Same values as the sweep's first key, so the camera does not jump when the waiting ends.
const SkillCameraPose kSweepStart = {17, 10, -123, 0, 3.3f, -10.8f};
const SkillCameraPose kBlowCamera = {34.4f, 6, 2, 0.7f, -16.8f, -0.4f};

// Also passed to RunMarkedCatchWait as its callback, so its parameters must keep fitting that.
void MarkHeld(CChara* f, CChara* held) {
    const CkldVector3 at = held->position;
    FreeEffect(f, EFFECT_HELD_MARK, AtPlace(&at));
}

// Every second of the hold: the mark at the fighter, then at the held fighter.
void HoldPulse(CChara* f, CChara* held) {
    // effectTimer is shared by the flight, the hold and the sinking. It is not cleared when the
    // phase changes, so the marks keep their rhythm.
    if (!CountUp(f->effectTimer, kMarkGap)) return;
    const CkldVector3 at = f->position;
    FreeEffect(f, EFFECT_OWN_MARK, AtPlace(&at));
    MarkHeld(f, held);
    f->effectTimer = 0;
}

void Sweep(CChara* f) {
    SetCameraFromKeys(f, kSweepKeys, int32_t(std::size(kSweepKeys)), f->phaseTimer);
}

uint32_t FinalOpening(CChara* f) {
    SetMotionEntry(f, 47);
    TurnYawToTarget(f, kDashTurn);
    if (f->skillCounter == 0) {
        f->PlayVoice(27);
        f->skillCounter = 1;
    }
    FinalOpeningStep(f);
    // Both must hold: the motion has ended and phaseTimer has reached one second.
    if (!f->IsMotionFinished() || f->phaseTimer < kOpening) return 0;
    f->skillPhase = 1;
    const CkldVector3 at = *AttachPoint(f, POINT_CAST);
    const CkldVector3 dir = AimedDirection(f, at, kAimLimit);
    FireHeldShot(f, 0, SHOT_CATCH, at, &dir, 0, f->target);
    f->phaseTimer = kCatchTime;
    // The counter marked the opening line as spoken; it is cleared for use by later phases.
    f->skillCounter = 0;
    CameraOff(f);
    SetMotionEntry(f, 48);
    return 0;
}

// Nothing else in this skill sets phase 2, so the move on to FinalFlight depends on
// RunMarkedCatchWait.
uint32_t FinalCatchWait(CChara* f) {
    return RunMarkedCatchWait(f, MarkHeld);
}

// To the point 30 above the held fighter, under the stage's ceiling (the held fighter pressed
// down to keep the gap).
uint32_t FinalFlight(CChara* f, CChara* held) {
    SetMotionEntry(f, 7);
    CkldVector3 goal = held->position + CkldVector3::Make(0, kAbove, 0);
    if (CStage* stage = GetBattleStage()) {
        const float ceiling = stage->GetHalfExtents()->y;
        // With a ceiling of 100, a held fighter at 75 and a height of 4, the goal of 105 does not
        // fit: it becomes 100 - 4 - 0.1 = 95.9 and the held fighter is set to 65.9. Just touching
        // the ceiling counts as not fitting.
        if (!(ceiling > goal.y + f->height)) {
            goal.y = ceiling - f->height - kCeilingGap;
            held->position.y = goal.y - kAbove;
        }
    }
    const CkldVector3 toward = goal - f->position;
    f->TurnYawToward(&toward, kDashTurn);
    const float reach = f->dashSpeed * GetFrameSeconds();
    f->position += toward.Normalized() * reach;
    const CkldVector3 left = goal - f->position;
    // What is left after the step is compared with one frame's travel, so the fighter cannot swing
    // back and forth over the goal. With a reach of 1 and 1.8 to go, 0.8 is left, and the fighter
    // is put 0.1 short of the goal on the side it came from.
    if (left.Length() <= reach) {
        f->position = goal - left.Normalized() * kArrivedGap;
        f->skillPhase = 3;
        f->phaseTimer = 0;
        f->skillCounter = 0;
        f->SwitchWeapon(255);
    }
    if (CountUp(f->effectTimer, kMarkGap)) {
        MarkHeld(f, held);
        f->effectTimer = 0;
    }
    return 0;
}

uint32_t FinalHoldStart(CChara* f, CChara* held) {
    // Counter 0 is the wait, 1 the sweep; FinalFlight clears it on arrival. phaseTimer stands
    // still while waiting, so the sweep starts at 0.
    if (f->skillCounter == 0) {
        // Waiting until no line is being spoken.
        SetCameraPose(f, kSweepStart);
        if (CountUp(f->effectTimer, kMarkGap)) {
            MarkHeld(f, held);
            f->effectTimer = 0;
        }
        if (f->voicePriority > 0) {
            SetMotionEntry(f, 0);
            return 0;
        }
        SetMotionEntry(f, 85);
        f->PlayVoice(28);
        f->skillCounter = 1;
        return 0;
    }
    Sweep(f);
    if (f->IsMotionFinished()) SetMotionEntry(f, 95);
    f->phaseTimer += GetFrameSeconds();
    HoldPulse(f, held);
    if (f->phaseTimer < kHoldSweep) return 0;
    // phaseTimer keeps its 3 s on purpose: FinalHold goes on with the same sweep up to 7 s.
    f->skillPhase = 4;
    f->state = CHARA_PROTECTED_SKILL;
    SlotEffect(f, EFFECT_HOLD_AURA, 5, FollowBody(f));
    return 0;
}

uint32_t FinalHold(CChara* f, CChara* held) {
    f->phaseTimer += GetFrameSeconds();
    HoldPulse(f, held);
    Sweep(f);
    if (f->phaseTimer < kSweepEnd) return 0;
    f->skillPhase = 5;
    // From here the timer counts down instead of up.
    f->phaseTimer = kSinkTime;
    // Taken before the held fighter starts to sink, so the effect is placed at its original
    // height.
    const CkldVector3 at = held->position;
    SlotEffect(f, EFFECT_SINK, 6, AtPlace(&at, nullptr));
    return 0;
}

// One second passes before the fade, from 1.5 s down to 0.5 s. From full alpha the fade at 2 per
// second takes the remaining 0.5 s, and the sinking at twice the height per second covers one
// whole height in that time.
uint32_t FinalSink(CChara* f, CChara* held) {
    CountDown(f->phaseTimer);
    HoldPulse(f, held);
    if (f->phaseTimer > kSinkFrom) return 0;
    held->SetMotion(held->motionTable[42], 0, 0);
    const float dt = GetFrameSeconds();
    if (held->alpha > 0) {
        held->alpha -= kFadeRate * dt;
        held->position.y -= kFadeRate * held->height * dt;
        if (held->alpha < 0) held->alpha = 0;
        return 0;
    }
    // Both the fade and the timer must be over, so a slow fade delays the blow rather than being
    // cut off.
    if (f->phaseTimer <= 0) {
        f->skillPhase = 6;
        f->phaseTimer = kBlowTime;
    }
    return 0;
}

// Two halves share the phase, told apart by the owner. While one is held, the 2.6 s run as one
// quiet second, 1.6 s of quaking and the blow. Once the owner is null, what is left of the timer
// runs out and the skill finishes. A fighter lost before the blow leads to the same finish,
// without the blow.
uint32_t FinalBlow(CChara* f) {
    const bool over = CountDown(f->phaseTimer);
    if (CChara* held = f->owner) {
        SetCameraPose(f, kBlowCamera);
        if (f->phaseTimer > kBlowQuakeFrom) return 0;
        QuakeStage(kBigQuake);
        if (!over) return 0;
        f->ReleaseEffectSlot(6);
        FireShot(f, SHOT_FINAL, held->position, nullptr, kFinalStrength, f->target);
        // The direction is taken from the held fighter's own facing, not from where the user
        // stands.
        const CkldVector3 back = -Forward(held);
        held->ApplyHitReaction(400, 200, &back, 10, f, 0, 1);
        // The closing time for the half without an owner.
        f->phaseTimer = kBlowClosing;
        return 0;
    }
    // Finished on the frame the stage is light again (at once when it already was).
    if (!over || !(f->stageDarkness == 0 || f->FadeOutSkillDarkness())) return 0;
    f->ReleaseEffectSlot(5);
    return FinishSkill(f, SKILL_DONE_FINAL);
}

uint32_t SkillZamiro4(CChara* f) {
    // These three phases are sorted out before the owner test: in 0 and 1 nobody need be held yet,
    // and phase 6 has to finish after the owner is gone.
    switch (f->skillPhase) {
    case 0:
        return FinalOpening(f);
    case 1:
        return FinalCatchWait(f);
    case 6:
        return FinalBlow(f);
    default:
        break;
    }
    CChara* held = f->owner;
    // Losing the held fighter in phases 2 to 5 ends the skill at once, without FinishSkill.
    if (!held) return 1;
    switch (f->skillPhase) {
    case 2:
        return FinalFlight(f, held);
    case 3:
        return FinalHoldStart(f, held);
    case 4:
        return FinalHold(f, held);
    default:
        return FinalSink(f, held);
    }
}

// ---- Skill 5: the failed variant ----
const uint8_t SHOT_LONE = 61;
const float kLoneTime = 6, kLoneVoiceBefore = 0.3f, kLoneRise = 2, kLoneDistance = 5, kLoneOrbit = 60;

// The camera circling the lone shot at 5 units, 60 degrees a second as the time runs down.
void LoneCamera(CChara* f, const CShot* shot) {
    // The camera is written directly in world terms because it follows the shot, not the fighter.
    // The timer runs from 6 to 0, so the angle goes from 6 * 60 = 360 degrees beyond the facing
    // down to the facing itself: one full circle, starting and ending behind the shot as the
    // fighter faces.
    f->skillCamera.lookAt = shot->position + CkldVector3::Make(0, kLoneRise, 0);
    f->skillCamera.eye = f->skillCamera.lookAt + TurnedAboutY(CkldVector3::Make(0, 0, -kLoneDistance),
                                                              f->phaseTimer * kLoneOrbit + f->facing.y);
    f->skillCamera.up.Set(0, 1, 0);
    f->skillCamera.active = 1;
}

uint32_t SkillZamiro5(CChara* f) {
    if (f->skillPhase == 0) {
        SetCameraPose(f, kOpeningCamera);
        f->FadeInSkillDarkness();
        SetMotionEntry(f, 67);
        // The filled slot doubles as the mark that the line is still to come; releasing it keeps
        // the voice to one frame.
        if (MotionTimeAtEndLess(f, kLoneVoiceBefore) && !IsSlotEmpty(f, 5)) {
            f->ReleaseEffectSlot(5);
            f->PlayVoice(23);
        }
        if (!f->IsMotionFinished()) return 0;
        f->skillPhase = 1;
        f->phaseTimer = kLoneTime;
        FireHeldShot(f, 0, SHOT_LONE, f->position + Forward(f) * f->height, nullptr, 0, nullptr);
        SetMotionEntry(f, 70);
        return 0;
    }
    CShot* shot = f->shots[0];
    // A shot that ended early ends the skill too, before LoneCamera can use it.
    if (!shot) return 1;
    if (f->IsMotionFinished()) SetMotionEntry(f, 79);
    const bool over = CountDown(f->phaseTimer);
    LoneCamera(f, shot);
    if (!over) return 0;
    // The shot flies on.
    f->shots[0] = nullptr;
    // Ends without FinishSkill, unlike the completed skills, so no SKILL_DONE value is passed on
    // for a failed try.
    return 1;
}

// Id 45 is reached through FirstFrame's change of skillId.
const SkillRoutineEntry kZamiroRoutines[] = {
    {40, FighterOnly<SkillZamiro0>}, {41, FighterOnly<SkillZamiro1>}, {42, FighterOnly<SkillZamiro2>},
    {43, FighterOnly<SkillZamiro3>}, {44, FighterOnly<SkillZamiro4>}, {45, FighterOnly<SkillZamiro5>}};
} // namespace

void InstallZamiroSkills() {
    InstallRoutineEntries(kZamiroRoutines, std::size(kZamiroRoutines));
}
