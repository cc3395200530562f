// Quex's skills: the strike and catching lunge of the first skill, and the final skill that
// catches a fighter, makes it shoot back, dodges its shot and breaks its guard; the steps the
// two share (the circle at the feet, the cartridge and the weapon's trail).
#include "battle/shot_list.h"
#include "engine/frame_timer.h"
#include "fighter/chara.h"
#include "skills/skill_camera.h"
#include "skills/skill_catch.h"
#include "skills/skill_characters.h"
#include "skills/skill_effects.h"
#include "skills/skill_sets.h"
#include "skills/skill_steps.h"

#include <iterator>

namespace {
// EFFECT_HAT_FIRST is a base to which FinalDodge adds colourIndex: index 2 gives 372. Only 0 to 3
// fit, as 4 would already give EFFECT_AURA at 374.
enum : uint16_t {
    EFFECT_DAMAGE = 8,
    EFFECT_BLAST = 10,
    EFFECT_SPLINTER = 16,
    EFFECT_SPARK = 36,
    EFFECT_CARTRIDGE = 146,
    EFFECT_TRAIL = 362,
    EFFECT_SLASH = 363,
    EFFECT_HAT_FIRST = 370,
    EFFECT_AURA = 374,
    EFFECT_RUSH = 375,
};
enum : uint16_t {
    SOUND_HIT = 22,
    SOUND_SHOT = 24,
    SOUND_SPARK = 27,
    SOUND_SPARK_LOOP = 28,
    SOUND_SHIELD_BREAK = 40,
    SOUND_SHOT_HEAVY = 49,
    SOUND_SWING = 54,
};
enum : uint8_t { SHOT_CATCH = 101 };
// The weapon's trail follows attach code 31 (attachment point 26, else hit sphere 10) and the
// weapon's direction.
const uint8_t CODE_TRAIL = 31, CODE_WEAPON = 2, CODE_FACING = 0, CODE_TARGET_FACING = 1;
// Both pulses run on f->effectTimer, which FinalDodge also uses as a plain clock. A phase that
// changes its use has to set it afresh, as the phases of the final skill do.
const float kTrailPulse = 0.08f, kSparkPulse = 0.08f;

float BurstFactor(const CChara* f) {
    return f->burst ? 1.8f : 1.0f;
}

// The circle at the feet; true on the frame it was missing (the phase's first-frame actions
// follow, and follow again while its effect cannot be made).
bool FootEffect(CChara* f) {
    // Slot 5 is read before CircleStep can fill it. Read afterwards it would no longer show the
    // first frame, and the voice and the cartridge would be left out.
    const bool first = IsSlotEmpty(f, 5);
    CircleStep(f, kQuexCircle);
    return first;
}

// Also readies FootEffect for another use: the final skill lets the circle go in FinalCatchWait,
// so FinalSecondWindUp sees a first frame again and ejects its own cartridge.
void FootRelease(CChara* f) {
    CircleVanish(f, kQuexCircle);
}

// The weapon's first row and a cartridge ejected from it.
void Cartridge(CChara* f) {
    f->SwitchWeapon(1);
    f->SetWeaponAnimation(1, 1);
    const CkldVector3 at = SphereCentre(f, 8);
    // Only the first angle is turned: a weapon at (30, 10, 0) ejects at (-60, 10, 0).
    const CkldVector3 d = f->weaponRotation - CkldVector3::Make(90, 0, 0);
    FreeEffect(f, EFFECT_CARTRIDGE, AtPlace(&at, &d));
}

// An effect at the weapon's tip that follows it.
void WeaponEffect(CChara* f, uint16_t effect) {
    const CkldVector3 at = SphereCentre(f, 10);
    FreeEffect(f, effect, {&at, &f->weaponRotation, CODE_TRAIL, CODE_WEAPON});
}

void Trail(CChara* f) {
    if (Pulse(f->effectTimer, kTrailPulse)) WeaponEffect(f, EFFECT_TRAIL);
}

// A free effect at hit sphere n.
void AtSphere(CChara* f, uint16_t effect, uint8_t n, const CkldVector3* direction = nullptr) {
    const CkldVector3 at = SphereCentre(f, n);
    FreeEffect(f, effect, AtPlace(&at, direction));
}

void SoundAtSphere(CChara* f, uint16_t sound, uint8_t n) {
    const CkldVector3 at = SphereCentre(f, n);
    SoundAt(f, sound, &at);
}

// ---- Skill 0: the strike and the catching lunge ----
const SkillStrike kStrike = {1, 20, 15, 5, 0, 0xFFFF, SOUND_HIT};
const SkillStrike kLungeCatch = {0x40, 0, 0, 16, 0, 0xFFFF, STRIKE_KEEP_SOUND};
const SkillCameraPose kHoldCamera = {9, -16, -30, 0.3f, 3.9f, -3};
const float kWindUpWait = 0.2f, kLunge = 0.6f, kBlastAt = 0.9f, kHoldEnd = 0.6f;

uint32_t StrikeWindUp(CChara* f) {
    if (FootEffect(f)) {
        f->PlayVoice(25);
        Cartridge(f);
    }
    SetMotionEntry(f, 66);
    SetCameraPose(f, kWindUpCamera);
    f->FadeInSkillDarkness();
    TurnYawToTarget(f, 300);
    // The 0.2 s wait begins when the motion is over. Until then the fighter keeps turning to its
    // target, and the strike is not yet armed.
    if (!f->IsMotionFinished() || !CountUp(f->phaseTimer, kWindUpWait)) return 0;
    f->skillPhase = 1;
    f->phaseTimer = 0;
    ArmStrike(f, kStrike);
    f->trailOn = 1;
    f->PlayVoice(23);
    SoundAtSphere(f, SOUND_SWING, 7);
    return 0;
}

// Lasts as long as motion 69 and goes on to the lunge whether or not the strike has hit.
uint32_t Strike(CChara* f) {
    SetMotionEntry(f, 69);
    if (f->IsMotionFinished()) {
        // The catch: its hit record cleared, so that a fighter struck may still be caught.
        f->skillPhase = 2;
        f->phaseTimer = 0;
        RearmStrike(f, kLungeCatch);
        f->trailOn = 1;
        FootRelease(f);
        CameraOff(f);
    }
    Trail(f);
    return 0;
}

// f->owner holds the caught fighter. It is tested before any movement, so on the frame the catch
// is seen the fighter stops where it is and Hold takes over.
uint32_t Lunge(CChara* f) {
    if (f->owner) {
        f->phaseTimer = 0;
        f->skillPhase = 3;
        f->skillCounter = 0;
        SetMotionEntry(f, 72);
        AtSphere(f, EFFECT_DAMAGE, 9, &f->facing);
        SoundAtSphere(f, SOUND_HIT, 9);
        return 0;
    }
    SetMotionEntry(f, 78);
    const float k = BurstFactor(f), dt = GetFrameSeconds();
    if (CChara* t = f->target) {
        // The yaw is turned first because FlatForward below reads it. With no target the fighter
        // lunges straight ahead at its own height.
        const CkldVector3 u = (t->position - f->position).Normalized();
        f->TurnYawToward(&u, 0);
        // Height is added apart from the flat speed, which is not reduced for it. With a dashSpeed
        // of 50 and u.y of 0.6 the fighter covers 50 along the ground and 30 upwards each second,
        // about 58 in all; f->velocity holds the flat part only.
        f->position.y += f->dashSpeed * u.y * k * dt;
    }
    f->velocity = FlatForward(f) * (f->dashSpeed * k);
    f->position += f->velocity * dt;
    Trail(f);
    // A lunge that catches nobody in 0.6 s returns 1 rather than going through FinishSkill.
    return CountUp(f->phaseTimer, kLunge) ? 1 : 0;
}

// Two halves in one phase: while f->owner is set the fighter is held and then blasted; once it is
// null the ending plays. It is the blast's own hit reaction that moves the code from one half to
// the other.
uint32_t Hold(CChara* f) {
    CChara* held = f->owner;
    if (!held) {
        if (!f->IsMotionFinished()) return 0;
        f->FadeOutSkillDarkness();
        f->skillArmour = 0;
        return CountUp(f->phaseTimer, kHoldEnd) ? FinishSkill(f, SKILL_DONE_FIRST) : 0;
    }
    SetCameraPose(f, kHoldCamera);
    const CkldVector3 u = (held->position - f->position).Normalized();
    held->SetMotion(held->motionTable[26], 0, 0);
    // Places the two just touching, on the line they already stand on. With radii 2 and 3 and the
    // held fighter 20 units ahead along x, the fighter is put at 15.
    f->position = held->position - u * (held->radius + f->radius);
    f->TurnYawToward(&u, 300);
    if (Pulse(f->effectTimer, kSparkPulse)) AtSphere(f, EFFECT_SPARK, 9);
    if (!CountUp(f->phaseTimer, kBlastAt)) return 0;
    // The blast: its hit reaction ends the hold.
    f->PlayVoice(36);
    const CkldVector3 forward = FlatForward(f);
    WeaponEffect(f, EFFECT_SLASH);
    AtSphere(f, EFFECT_BLAST, 9, &f->facing);
    // The reaction is chosen from the same direction that the hit then pushes in, so the two
    // agree.
    const uint8_t r = held->ChooseHitReaction(8, &forward);
    held->ApplyHitReaction(80, 175, &forward, r, f, 0, 1);
    return 0;
}

uint32_t SkillQuex0(CChara* f) {
    switch (f->skillPhase) {
    case 0:
        return StrikeWindUp(f);
    case 1:
        return Strike(f);
    case 2:
        return Lunge(f);
    default:
        return Hold(f);
    }
}

// ---- Skill 4: the final skill ----
const float kOpening = 0.6f, kShotSparksFrom = 0.3f, kShotAt = 0.5f, kCatchAim = 45, kCatchTime = 3.0f;
// The shot is dodged once it is within kDodgeReach. kDodgeCameraOff and kDodgeUntil are both read
// on effectTimer, so they are points on one clock and not two lengths to add.
const float kPushAway = 10, kDodgeReach = 35, kSideStep = 90, kDodgeCameraOff = 0.2f, kDodgeUntil = 0.5f;
const float kPauseCut = 1.2f, kPause = 2.2f, kSecondWindUp = 0.3f, kTrailFrom = 0.35f;
// kGuardHeld, kGuardBreak and kFinalHitAt are points on the one timer of FinalGuardBreak and must
// stay in rising order.
const float kRushStop = 5.3f, kRushNear = 150.5f, kGuardHeld = 2.5f, kGuardBreak = 3.5f, kFinalHitAt = 3.8f;
const float kCloseIn = 6.3f, kFinalEnd = 0.6f;
const SkillCameraPose kHeldCamera = {9, 5, -160, 1.3f, 3.1f, 0.6f};
// Two keys at the same time make a cut: one ends a shot and the next begins another. The cuts at
// 2.5 and 3.5 fall on kGuardHeld and kGuardBreak, so these times have to change together.
const CCameraKey kFinishKeys[] = {
    CameraKey(0, {9, 45, -132, 5.6f, -2, 3}),      CameraKey(2.5f, {9, 45, -132, 5.6f, -2, 3}),
    CameraKey(2.5f, {13, -14, -166, 0.1f, 5, -2}), CameraKey(3.0f, {4, -14, -166, 0.1f, 5, -2}),
    CameraKey(3.5f, {4, -14, -166, 0.1f, 5, -2}),  CameraKey(3.5f, {4, 5, -32, 2, 4, 0.2f})};

uint32_t FinalOpening(CChara* f) {
    SetMotionEntry(f, 85);
    f->FadeInSkillDarkness();
    f->TurnTowardTarget(300);
    // The aura in slot 6 outlasts this phase; FinalShot releases it when the shot leaves.
    if (FootEffect(f)) {
        LoopEffect(f, EFFECT_AURA, 6, FollowBody(f));
        f->PlayVoice(26);
    }
    SetCameraPose(f, kCatchOpenCamera);
    if (!CountUp(f->phaseTimer, kOpening)) return 0;
    f->skillPhase = 1;
    f->phaseTimer = 0;
    return 0;
}

uint32_t FinalShot(CChara* f) {
    SetMotionEntry(f, 87);
    // Counted by hand because the sparks need a window, from 0.3 to 0.5 s, and not just one limit.
    f->phaseTimer += GetFrameSeconds();
    if (f->phaseTimer >= kShotSparksFrom && f->phaseTimer < kShotAt && Pulse(f->effectTimer, kSparkPulse))
        AtSphere(f, EFFECT_SPARK, 9);
    if (f->phaseTimer < kShotAt) return 0;
    f->ReleaseEffectSlot(6);
    const CkldVector3* muzzle = AttachPoint(f, 0);
    const CkldVector3 aim = AimedDirection(f, *muzzle, kCatchAim);
    FireHeldShot(f, 0, SHOT_CATCH, *muzzle, &aim, 0, f->target);
    SoundAt(f, SOUND_SHOT, muzzle);
    SoundAt(f, SOUND_SHOT_HEAVY, muzzle);
    f->PlayVoice(22);
    f->skillPhase = 2;
    // The next phase counts down, so the timer starts at the full three seconds instead of zero.
    f->phaseTimer = kCatchTime;
    CameraOff(f);
    return 0;
}

// Waits for the shot kept in shots[0] to set f->owner. The skill ends with 1 when the shot is gone
// or three seconds are over with nobody held; once a fighter is held the time limit no longer
// matters.
uint32_t FinalCatchWait(CChara* f) {
    const bool timeUp = CountDown(f->phaseTimer);
    CChara* held = f->owner;
    if (!held) {
        if (f->shots[0] && !timeUp) return 0;
        FootRelease(f);
        if (CShot* s = f->shots[0]) {
            // The slot is cleared first, so it never points to a destroyed shot.
            f->shots[0] = nullptr;
            s->Destroy();
        }
        return 1;
    }
    // The caught fighter is pushed off and turns to face the fighter.
    held->SetMotion(held->motionTable[22], 0, 0);
    held->position += (held->position - f->position).Normalized() * (kPushAway * GetFrameSeconds());
    held->TurnTowardTarget(300);
    f->TurnTowardTarget(300);
    SetCameraPose(f, kHeldCamera, held);
    // The push goes on for as long as the held fighter's motion; at 10 units a second, a motion of
    // half a second moves it 5 units.
    if (!held->IsMotionFinished()) return 0;
    f->StartMagicWall();
    f->skillPhase = 3;
    f->phaseTimer = 0;
    FootRelease(f);
    held->shotCooldown = 0;
    held->stateTimer = 0;
    held->SetMotion(held->motionTable[MOTION_SHOT_FIRST], 0, 0);
    // A shotWeapon of 255 leaves the held fighter with the weapon it has.
    if (held->shotWeapon < 255) held->SwitchWeapon(held->shotWeapon);
    held->PlayVoice(22);
    return 0;
}

// The caught fighter's own shot fired back at the fighter: a type above its normal shot's
// (two above for character types 2 to 4), none for a type past the table.
void ShootBack(CChara* f, CChara* held) {
    // Shot type 3 becomes 4, or 5 for a charaType of 2 to 4. The sum stays an int32_t until it is
    // compared, so that one past the table is seen before it is narrowed to uint8_t.
    const int32_t type = held->shotType + (held->charaType >= 2 && held->charaType <= 4 ? 2 : 1);
    const CkldVector3* at = AttachPoint(held, held->shotMotionMode == 0 ? 0 : 1);
    const CkldVector3 body = SphereCentre(f, 1);
    const CkldVector3 d = (body - *at).Normalized();
    SoundAt(held, SOUND_SHOT, at);
    // The shot belongs to the held fighter but is kept in this fighter's shots[0], where
    // FinalDodge looks for it. With nullptr there FinalDodge has nothing to dodge and goes
    // straight to its pause.
    f->shots[0] = type <= SHOT_TYPE_COUNT - 1
                      ? CreateShot(at, &d, 0, uint8_t(type), held, f, SKILL_NEW_SERIAL)
                      : nullptr;
    if (held->shotMotionMode == 0) held->SetMotion(held->motionTable[MOTION_SHOT_FOLLOW], 0, 1);
}

uint32_t FinalShootBack(CChara* f) {
    SetMotionEntry(f, 0);
    CChara* held = f->owner;
    if (!held) return 1;
    const CkldVector3 v = held->position - f->position, back = -v;
    f->TurnYawToward(&v, 500);
    f->TurnPitchToward(&v, 300);
    held->TurnPitchToward(&back, 500);
    SetCameraPose(f, kHeldCamera, held);
    // In shotMotionMode 2 the shot comes from the second motion: the first has to finish and the
    // follow-up start before the test below is reached.
    if (held->shotMotionMode == 2 && held->motion == held->motionTable[MOTION_SHOT_FIRST]) {
        if (held->IsMotionFinished()) held->SetMotion(held->motionTable[MOTION_SHOT_FOLLOW], 0, 0);
        return 0;
    }
    // The held fighter turns its yaw only once its motion is within shotLead of the end, since ||
    // skips the call before that. The shot waits for both the motion and the turn.
    if (!held->IsMotionNearEnd(held->shotLead) || !held->TurnYawToward(&back, 500)) return 0;
    ShootBack(f, held);
    f->skillPhase = 4;
    f->phaseTimer = 0;
    // FinalDodge uses skillCounter as a flag and both timers as clocks, and expects all three at
    // zero.
    f->skillCounter = 0;
    f->effectTimer = 0;
    return 0;
}

// Two parts in one phase: as long as shots[0] is set the shot is awaited and dodged, and from the
// frame after it is cleared the pause runs on phaseTimer.
uint32_t FinalDodge(CChara* f) {
    const float dt = GetFrameSeconds();
    if (CShot* s = f->shots[0]) {
        if (f->effectTimer < kDodgeCameraOff) f->effectTimer += dt;
        if (f->effectTimer >= kDodgeCameraOff) CameraOff(f);
        // Distances are taken from where the shot's next step puts it, not from where it is now.
        const CkldVector3 ahead = s->position + s->step;
        if ((ahead - f->position).Length() > kDodgeReach) return 0;
        // The side-step, until the shot has passed or half a second is over.
        f->position += TurnedAboutY(CkldVector3::Make(1, 0, 0), f->facing.y) * (kSideStep * dt);
        SetMotionEntry(f, 13);
        // The same clock has already run for the camera. If it stands at 0.2 when the side-step
        // begins, about 0.3 s are left, some 27 units at 90 a second.
        f->effectTimer += dt;
        const CkldVector3 toFighter = f->position - ahead;
        // The dot product is positive while the shot still flies towards the fighter. With a step
        // of 2 along x, the shot at 10 and the fighter at 14 it is 8; with the shot at 16 it is -4
        // and the shot has passed.
        if (s->step.Dot(&toFighter) > 0 && f->effectTimer < kDodgeUntil) return 0;
        f->shots[0] = nullptr;
        s->Destroy();
        if (IsSlotEmpty(f, 11)) {
            const CkldVector3 at = SphereCentre(f, 0);
            SlotEffect(f, uint16_t(EFFECT_HAT_FIRST + f->colourIndex), 11,
                       {&at, &f->facing, ATTACH_NONE, CODE_FACING});
        }
        SetMotionEntry(f, 89);
        return 0;
    }
    f->phaseTimer += dt;
    if (f->phaseTimer >= kPause) {
        f->skillPhase = 5;
        f->phaseTimer = 0;
        f->effectTimer = 0;
    } else if (f->phaseTimer <= kPauseCut) {
        SetCameraPose(f, {9, -8, 135, 1.6f, 3, -1});
    } else {
        SetCameraPose(f, {6, 24, 52, -1.2f, 5.1f, -4.5f});
        // Past 1.2 s this branch runs on every frame, so skillCounter keeps the voice and the
        // change of state to a single time.
        if (f->skillCounter == 0) {
            f->PlayVoice(4);
            f->skillCounter = 1;
            f->state = CHARA_PROTECTED_SKILL;
        }
    }
    return 0;
}

uint32_t FinalSecondWindUp(CChara* f) {
    if (FootEffect(f)) {
        f->PlayVoice(34);
        Cartridge(f);
    }
    SetMotionEntry(f, 91);
    SetCameraPose(f, kWindUpCamera);
    TurnYawToTarget(f, 300);
    if (!f->IsMotionFinished() || !CountUp(f->phaseTimer, kSecondWindUp)) return 0;
    f->skillPhase = 6;
    f->phaseTimer = 0;
    f->effectTimer = 0;
    SetMotionEntry(f, 93);
    SoundAtSphere(f, SOUND_SWING, 9);
    f->PlayVoice(35);
    return 0;
}

// The motion alone decides the length. The trail starts 0.35 s in, and a motion shorter than that
// would show none.
uint32_t FinalSwing(CChara* f) {
    if (CountUp(f->phaseTimer, kTrailFrom)) {
        f->trailOn = 1;
        Trail(f);
    }
    if (!f->IsMotionFinished()) return 0;
    f->skillPhase = 7;
    f->phaseTimer = 0;
    f->effectTimer = 0;
    // FinalRush uses the counter to play its voice once.
    f->skillCounter = 0;
    SetMotionEntry(f, 95);
    FreeEffect(f, EFFECT_RUSH, AtBody(f));
    FootRelease(f);
    CameraOff(f);
    return 0;
}

// The caught fighter held in the guard the fighter's own guard motion gives, its guard effects
// appearing as its motion nears its end.
void ForceGuard(CChara* f, CChara* held) {
    held->SetMotion(f->motionTable[15], 0, 0);
    if (held->IsMotionNearEnd(0.1f)) HeldGuardEffect(f, held, 7, CODE_TARGET_FACING);
}

uint32_t FinalRush(CChara* f) {
    Trail(f);
    CChara* held = f->owner;
    if (!held) return 1;
    ForceGuard(f, held);
    const float dt = GetFrameSeconds();
    const CkldVector3 d = held->position - f->position;
    f->TurnYawToward(&d, 300);
    f->TurnPitchToward(&d, 300);
    f->position += d.Normalized() * (f->dashSpeed * dt);
    // The held fighter looks not at the fighter but at a point 8 units to its side, on the side
    // opposite to the earlier side-step.
    const CkldVector3 look =
        f->position - held->position + TurnedAboutY(CkldVector3::Make(-8, 0, 0), f->facing.y);
    held->TurnYawToward(&look, 300);
    held->TurnPitchToward(&look, 300);
    const float distance = (held->position - f->position).Length();
    // The distance to stop at depends on the guard's size: a guard of 4 gives a reach of 9.3, and
    // motion 76 already begins within 159.8.
    const float guard = HeldGuardSize(held), reach = guard + kRushStop;
    // The rush's own clock: a rush the stage holds up arrives at the limit all the same.
    f->phaseTimer += dt;
    if (distance <= reach || f->phaseTimer >= SKILL_RUSH_LIMIT) {
        SetMotionEntry(f, 76);
        // Puts the fighter exactly at the reach, whether it ran too far in one frame or the time
        // limit ended the rush while it was still away.
        f->position = held->position + (f->position - held->position).Normalized() * reach;
        f->skillPhase = 8;
        f->phaseTimer = 0;
        f->effectTimer = 0.1f;
        f->skillCounter = 0;
        AtSphere(f, EFFECT_SPARK, 9);
        f->PlaySound(SOUND_SPARK_LOOP, &f->position, 0, 1);
        SoundAt(f, SOUND_SPARK, &f->position);
    } else if (distance <= reach + kRushNear) {
        SetMotionEntry(f, 76);
        if (f->skillCounter == 0) {
            f->PlayVoice(36);
            f->skillCounter = 1;
        }
    }
    return 0;
}

// The guard is held up to 2.5 s, broken at 3.5 and followed by the final hit at 3.8. When that hit
// has ended the hold, f->owner is null and the first lines play the ending.
uint32_t FinalGuardBreak(CChara* f) {
    const float dt = GetFrameSeconds();
    CChara* held = f->owner;
    if (!held) return CountUp(f->phaseTimer, kFinalEnd) ? FinishSkill(f, SKILL_DONE_FINAL) : 0;
    QuakeStage(0.1f);
    const CkldVector3 d = held->position - f->position;
    SetCameraFromKeys(f, kFinishKeys, int32_t(std::size(kFinishKeys)), f->phaseTimer);
    if (f->phaseTimer < kGuardHeld) {
        // The timer stands still until the fighter's motion has half a second left, so the 2.5 s
        // are counted from there. The camera, which reads the same timer, waits as well.
        if (f->IsMotionNearEnd(0.5f)) {
            f->phaseTimer += dt;
            if (Pulse(f->effectTimer, kSparkPulse)) AtSphere(f, EFFECT_SPARK, 9);
        }
        ForceGuard(f, held);
        // The place is worked out anew each frame, so the fighter keeps its distance if the guard
        // changes size.
        f->position = held->position - d.Normalized() * (HeldGuardSize(held) + kRushStop);
        return 0;
    }
    f->phaseTimer += dt;
    if (f->skillCounter == 0) {
        f->PlayVoice(24);
        f->skillCounter = 1;
    }
    // Tested before the final hit: even if one long frame jumps past 3.8, the guard breaks on that
    // frame and the hit follows on the next.
    if (f->phaseTimer >= kGuardBreak && f->skillCounter == 1) {
        SetMotionEntry(f, 77);
        SoundAt(f, SOUND_SHIELD_BREAK, &f->position);
        if (const CkldVector3* at = SlotEffectPosition(f, 7)) {
            // Copied because the pointer leads to the effect in slot 7, which is released just
            // below. With the slot empty there are no splinters, but the break goes on.
            const CkldVector3 where = *at;
            FreeEffect(f, EFFECT_SPLINTER, AtPlace(&where));
            f->ReleaseEffectSlot(7);
        }
        held->SetMotion(held->motionTable[26], 0, 0);
        WeaponEffect(f, EFFECT_SLASH);
        f->skillCounter = 2;
    } else if (f->phaseTimer >= kFinalHitAt) {
        // The final hit; its hit reaction ends the hold, and the ending follows.
        f->phaseTimer = 0;
        const CkldVector3 u = d.Normalized();
        held->ApplyHitReaction(400, 200, &u, 10, f, 0, 1);
        AtSphere(f, EFFECT_BLAST, 9);
    } else if (f->phaseTimer >= kGuardBreak) {
        // Between the break and the hit the fighter closes in for 0.3 s, about 1.9 units.
        f->position += d.Normalized() * (kCloseIn * dt);
    }
    return 0;
}

// Phases 2, 3 and 7 return 1 when no fighter is held. Phases 4 to 6 do not read f->owner, so a
// hold that ends during them is noticed only in FinalRush.
uint32_t SkillQuex4(CChara* f) {
    switch (f->skillPhase) {
    case 0:
        return FinalOpening(f);
    case 1:
        return FinalShot(f);
    case 2:
        return FinalCatchWait(f);
    case 3:
        return FinalShootBack(f);
    case 4:
        return FinalDodge(f);
    case 5:
        return FinalSecondWindUp(f);
    case 6:
        return FinalSwing(f);
    case 7:
        return FinalRush(f);
    default:
        return FinalGuardBreak(f);
    }
}

// Holds the two ends of the run 58 to 62; the routines between them are installed by
// InstallQuexSkills.
const SkillRoutineEntry kQuexFirstAndFinalRoutines[] = {
    {58, FighterOnly<SkillQuex0>},
    {62, FighterOnly<SkillQuex4>},
};
} // namespace

void InstallQuexFirstAndFinalSkills() {
    InstallRoutineEntries(kQuexFirstAndFinalRoutines, std::size(kQuexFirstAndFinalRoutines));
}
