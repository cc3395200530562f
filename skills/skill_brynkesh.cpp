// Brynkesh's skills: a charged volley of magic shots from a circle, a charged triple shot
// launched as it nears the target, the counter that dashes behind an attacker and strikes it,
// the dash that ends in a strike of the weapon, and the final skill's flight about the centre
// of the arena with the caught fighter.
#include "battle/effect_instance.h"
#include "battle/shot_list.h"
#include "engine/frame_timer.h"
#include "engine/math/matrix.h"
#include "fighter/chara.h"
#include "platform/sys/sys.h"
#include "skills/skill_camera.h"
#include "skills/skill_catch.h"
#include "skills/skill_characters.h"
#include "skills/skill_charge.h"
#include "skills/skill_effects.h"
#include "skills/skill_sets.h"
#include "skills/skill_steps.h"

#include <algorithm>
#include <array>
#include <cmath>
#include <iterator>

namespace {
// Runs five skills as state machines on the fighter: each routine is called frame by frame, picks
// a step by skillPhase, and returns 0 while the skill goes on or a nonzero result that ends it. A
// step moves on by setting the next skillPhase and preparing what that step reads, mainly
// phaseTimer, skillSecondTimer and skillCounter, which mean different things from phase to phase.
// Effect slots 5 to 7 hold the lasting effects, and some steps also read them as flags. In the
// counter and the final skill, f->owner is how a step learns that a fighter is held. The table at
// the end ties the routines to their numbers.
enum : uint16_t {
    EFFECT_CATCH = 8,
    EFFECT_BLAST = 10,
    EFFECT_STRIKE_HIT = 11,
    EFFECT_SPLINTER = 16,
    EFFECT_CHARGE_DUST = 22,
    EFFECT_DARK_FLASH = 32,
    EFFECT_SPARK = 36,
    EFFECT_CHARGE_SPARK = 37,
    EFFECT_CAST_SPARK = 38,
    EFFECT_SHIELD_APPEAR = 137,
    EFFECT_SHIELD_LOOP = 138,
    EFFECT_SHIELD_VANISH = 139,
    EFFECT_CARTRIDGE = 146,
    EFFECT_CHARGE_GLOW = 148,
    EFFECT_VOLLEY_FLASH = 149,
    EFFECT_CAST_GLOW = 157,
    EFFECT_CAST_FLASH = 158,
    EFFECT_LAST_RUSH = 160,
    EFFECT_DASH_START = 403,
    EFFECT_DASH_PUFF = 404,
    EFFECT_STREAK_OWN = 405,
    EFFECT_STREAK_HELD = 406,
    EFFECT_CRASH = 411,
    EFFECT_DASH_AURA = 412,
    EFFECT_STANCE = 413,
    EFFECT_SLASH = 416,
    EFFECT_WEAPON_GLOW = 417,
    EFFECT_STRIKE_BURST = 418,
    EFFECT_WEAPON_SPARK = 419,
};
enum : uint16_t {
    SOUND_DASH = 17,
    SOUND_HEAVY_HIT = 22,
    SOUND_SHOT = 25,
    SOUND_PASS = 26,
    SOUND_SPARK = 27,
    SOUND_SPARK_LOOP = 28,
    SOUND_CAST_LOOP = 29,
    SOUND_BREAK = 40,
    SOUND_CHARGE = 45,
    SOUND_FORM = 51,
    SOUND_CIRCLE = 52,
};
// The triple shot's types must stay consecutive. The cast adds the shot's index to the first,
// giving 114, 115 and 116, and the launch recognises its shots by testing that range.
enum : uint8_t {
    SHOT_VOLLEY_SMALL = 112,
    SHOT_VOLLEY = 113,
    SHOT_TRIPLE_FIRST = 114,
    SHOT_TRIPLE_LAST = 116,
};
// Attachment points: the volley's casting point, the cartridge port, the triple shot's casting
// point and the shield's centre.
enum : uint8_t { POINT_VOLLEY = 1, POINT_CARTRIDGE = 2, POINT_TRIPLE = 3, POINT_SHIELD = 4 };
// Attach codes: the body sphere, the target's body sphere and its guard direction.
const uint8_t CODE_BODY_SPHERE = 22, CODE_TARGET_BODY_SPHERE = 82, CODE_TARGET_GUARD = 4,
              CODE_TARGET_FACING = 1;
// Intervals for Pulse. They all run on the same effectTimer, so two pulses called in one frame
// would share a single clock.
const float kChargePulse = 0.15f, kDashPulse = 0.2f, kSparkPulse = 0.08f;

// Multiplies movement speeds while burst is on. It stacks with a skill's own factor: the counter's
// dash at 2.4 times dashSpeed becomes 1.8 * 2.4 = 4.32 times.
float BurstFactor(const CChara* f) {
    return f->burst ? 1.8f : 1.0f;
}

// The dash aura and scene streak: at the position and facing, following the body sphere.
EffectPlace AtBodySphere(CChara* f) {
    return {&f->position, &f->facing, CODE_BODY_SPHERE, 0};
}

// The dash puff: at the position and facing, following the position only.
void DashPuff(CChara* f) {
    if (Pulse(f->effectTimer, kDashPulse))
        FreeEffect(f, EFFECT_DASH_PUFF, {&f->position, &f->facing, 0, ATTACH_NONE});
}

// A free effect at a point that follows nothing and has no direction.
void EffectAt(CChara* f, uint16_t effect, const CkldVector3& at) {
    // Callers pass locals and temporaries, such as the sphere centre in the grind, so the point is
    // good only for the length of this call.
    FreeEffect(f, effect, AtPlace(&at));
}

// The ejected cartridge: at the port, turned half round from the weapon's pitch.
void Cartridge(CChara* f) {
    const CkldVector3 d = f->weaponRotation + CkldVector3::Make(180, 0, 0);
    FreeEffect(f, EFFECT_CARTRIDGE, AtPlace(AttachPoint(f, POINT_CARTRIDGE), &d));
}

// The charge of the first two skills; a full charge loads the weapon.
void Charge(CChara* f) {
    if (!ChargeStep(f)) return;
    f->SetWeaponAnimation(1, 1);
    Cartridge(f);
}

// The charging dust and sparks at a casting point.
void ChargePulse(CChara* f, uint8_t point) {
    if (!Pulse(f->effectTimer, kChargePulse)) return;
    FreeEffect(f, EFFECT_CHARGE_DUST, FollowPointOnly(f, point));
    FreeEffect(f, EFFECT_CHARGE_SPARK, FollowPointOnly(f, point));
}

// Takes over from ChargePulse once the charge has ended, on the same interval and timer, so the
// rhythm carries on across the change of phase.
void CastPulse(CChara* f, uint8_t point) {
    if (Pulse(f->effectTimer, kChargePulse)) FreeEffect(f, EFFECT_CAST_SPARK, FollowPointOnly(f, point));
}

// The grab of the counter and of the final skill: a catching blow of no damage (the hit sound
// as it was).
SkillStrike Grab(uint8_t mask) {
    // Where kWeaponStrike names its hit effect, this has 0xFFFF. The blow reports nothing here:
    // the phases that arm it find f->owner set on a later frame when it has caught someone.
    return {mask, 0, 0, 16, 0, 0xFFFF, STRIKE_KEEP_SOUND};
}

// ---- Skill 0: the volley ----
const float kFirstVolley = 0.6f, kVolleyGap[2] = {0.24f, 0.12f}, kVolleyNearEnd = 0.36f;
// Indexed, like kVolleyGap, by whether the charge is full: two volleys with waits of 0.24 s, or
// four with waits of 0.12 s. At 16 shots a volley that makes 32 or 64 shots.
const uint8_t kVolleys[2] = {2, 4};
const uint32_t kVolleyShots = 16, kVolleyLarge = 5;
const float kVolleyClosing = 0.4f, kLightenFrom = 0.3f;
const CCameraKey9 kVolleyKeys[] = {CameraKey9(0, {9, -12, 30, 0, 6.2f, -6.5f}, 1),
                                   CameraKey9(0.4f, {9, -23.5f, 92.5f, -1, 7.6f, 1.9f}, -1),
                                   CameraKey9(0.8f, {9, -35, 155, -2, 9.1f, 10.2f}, 0)};

// One volley from the casting point: a shot straight ahead, then each further shot turned on
// from the last by a random pitch and yaw; the first five large.
void FireVolley(CChara* f) {
    const CkldVector3* at = AttachPoint(f, POINT_VOLLEY);
    SpawnEffect(at, nullptr, 1, EFFECT_VOLLEY_FLASH);
    // This direction is carried through the whole loop below, so it has to start as the straight
    // shot's.
    CkldVector3 d = FlatForward(f);
    FireShot(f, SHOT_VOLLEY, *at, &d, 0, f->target);
    SoundAt(f, SOUND_SHOT, at);
    // Starts at 1 because the straight shot is number 0. That one and numbers 1 to 4 are the five
    // large shots, and 5 to 15 are the eleven small ones. Each turn is applied to the previous
    // direction, so the shots wander over all sides instead of spreading about the front.
    for (uint32_t i = 1; i < kVolleyShots; ++i) {
        const float pitch = float(SysRand() % 360), yaw = float(SysRand() % 360);
        CkldMatrix turn;
        turn.SetRotationXYAngles(pitch, yaw);
        d.Transform(turn);
        // A random value from 0.00 to 0.99 for each turned shot, where the straight one gets 0.
        const float strength = float(SysRand() % 100) * 0.01f;
        FireShot(f, i < kVolleyLarge ? SHOT_VOLLEY : SHOT_VOLLEY_SMALL, *at, &d, strength, f->target);
    }
}

// Runs on every frame of the charge. An empty slot 5 marks the first frame: the set-up then fills
// it with the appearing circle, and later frames go to CircleLoop instead. Anything that emptied
// slot 5 during the charge would replay the voice, the weapon switch and the cartridge.
uint32_t VolleyCharge(CChara* f) {
    if (IsSlotEmpty(f, 5)) {
        SlotEffect(f, kBrynCircle.appear, 5, FollowBody(f));
        LoopEffect(f, EFFECT_CHARGE_GLOW, 6, FollowPoint(f, POINT_VOLLEY, true));
        f->PlayVoice(23);
        SetMotionEntry(f, 66);
        f->SwitchWeapon(1);
        f->SetWeaponAnimation(1, 1);
        Cartridge(f);
    } else {
        CircleLoop(f, kBrynCircle);
    }
    TurnYawToTarget(f, 300);
    // The charge ends when the state has become CHARA_SKILL, which is set outside this routine.
    // The rest of the function still runs on that frame, and Volleys takes over on the next.
    if (f->state == CHARA_SKILL) {
        f->skillPhase = 1;
        SoundAt(f, SOUND_SPARK, AttachPoint(f, POINT_VOLLEY));
        // This clock drives the camera through all the volleys, so it is kept apart from
        // phaseTimer, which restarts after each volley. The counter counts the volleys fired.
        f->skillSecondTimer = 0;
        f->skillCounter = 0;
    }
    Charge(f);
    // Entry 66 plays once and then gives way to 78. The comparison keeps 78 from being set again
    // each time it reaches its own end.
    if (f->motion != f->motionTable[78] && f->IsMotionFinished()) SetMotionEntry(f, 78);
    if (!HasLoopSound(f)) LoopSoundAt(f, SOUND_CHARGE, AttachPoint(f, POINT_VOLLEY));
    ChargePulse(f, POINT_VOLLEY);
    return 0;
}

// A volley leaves only when two things hold: its wait on phaseTimer is over, and motion 69 has
// come within 0.36 of its end. The waits are therefore lower bounds on the spacing, not the
// spacing itself.
uint32_t Volleys(CChara* f) {
    // Used as an index below: 0 for a partial charge, 1 for a full one.
    const bool full = IsFullyCharged(f);
    f->FadeInSkillDarkness();
    SetCameraFromKeys9(f, kVolleyKeys, int32_t(std::size(kVolleyKeys)), f->skillSecondTimer);
    CastPulse(f, POINT_VOLLEY);
    const float dt = GetFrameSeconds();
    f->phaseTimer += dt;
    f->skillSecondTimer += dt;
    CircleLoop(f, kBrynCircle);
    const bool due = f->skillCounter == 0 ? f->phaseTimer >= kFirstVolley : f->phaseTimer >= kVolleyGap[full];
    if (!due) return 0;
    SetMotionEntry(f, 69);
    if (!f->IsMotionNearEnd(kVolleyNearEnd)) return 0;
    if (f->skillCounter == 0) f->PlayVoice(24);
    ++f->skillCounter;
    FireVolley(f);
    // With a full charge, counts 1, 2 and 3 restart the wait and count 4 falls through to the
    // closing. With a partial one, only count 1 restarts it.
    if (f->skillCounter < kVolleys[full]) {
        f->phaseTimer = 0;
        return 0;
    }
    // The circle vanishes where the fighter stands, whether or not it could be shown.
    f->ReleaseEffectSlot(5);
    FreeEffect(f, kBrynCircle.vanish, AtBody(f));
    // The charging loop is stopped before the casting loop is started a few lines down, and that
    // one lasts until the closing stops it.
    f->StopLoopSound();
    f->skillPhase = 2;
    LoopSoundAt(f, SOUND_CAST_LOOP, AttachPoint(f, POINT_VOLLEY));
    f->skillArmour = 0;
    // From here phaseTimer runs down, where the volleys counted it up.
    f->phaseTimer = kVolleyClosing;
    return 0;
}

// The closing of the first two skills: once the motion has ended the timer runs out, the
// stage lightening and the chase camera back over its last 0.3 s.
uint32_t Closing(CChara* f, uint8_t counter) {
    if (!f->IsMotionFinished()) return 0;
    f->phaseTimer -= GetFrameSeconds();
    // Volleys leaves 0.4 on the timer, so after the motion ends the stage stays dark for about 0.1
    // s more. The two calls below are then repeated on each frame until the timer reaches zero.
    if (f->phaseTimer > kLightenFrom) return 0;
    f->FadeOutSkillDarkness();
    CameraOff(f);
    if (f->phaseTimer > 0) return 0;
    f->StopLoopSound();
    return FinishSkill(f, counter);
}

// Phase 2 falls to the default, where the casting sparks go on until the closing ends the skill.
uint32_t SkillBrynkesh0(CChara* f) {
    switch (f->skillPhase) {
    case 0:
        return VolleyCharge(f);
    case 1:
        return Volleys(f);
    default:
        CastPulse(f, POINT_VOLLEY);
        return Closing(f, SKILL_DONE_FIRST);
    }
}

// ---- Skill 1: the triple shot ----
const float kTripleTurn = 540, kTripleFrom = 0.9f, kTripleNearEnd = 0.1f, kTripleFlight = 1.0f;
const float kTripleClosing = 0.6f, kLaunchReach = 60;
// Pitch in degrees for each shot, in step with the shot types: 114 flies level, 115 is pitched by
// 30 and 116 by -30.
const float kTriplePitch[3] = {0, 30, -30};
// The poses at 0.5 and 0.7 are equal, so the view rests between them. The second key at 0.7 then
// changes the pose with no time in between.
const CCameraKey kTripleKeys[] = {
    CameraKey(0, {9, 18, 85, -2.8f, 4.8f, -5.8f}), CameraKey(0.5f, {23, 18, 85, -2.8f, 4.8f, -5.8f}),
    CameraKey(0.7f, {23, 18, 85, -2.8f, 4.8f, -5.8f}), CameraKey(0.7f, {9, 5, 28, -4.4f, 2, 0.6f})};

// Turns toward the target's body sphere as seen from the casting point.
void AimTriple(CChara* f) {
    CChara* t = f->target;
    // Without a target the fighter keeps its facing, and the cast still fires along it.
    if (!t) return;
    CkldVector3 body;
    t->GetBodySphereCentre(&body);
    const CkldVector3 aim = (body - *AttachPoint(f, POINT_TRIPLE)).Normalized();
    f->TurnYawToward(&aim, kTripleTurn);
    f->TurnPitchToward(&aim, kTripleTurn);
}

// Only the circle's slot 5 is tested, so the shield in slot 6 changes from its appearing effect to
// its loop on the same frame as the circle, whatever the length of its own effect. Until slot 5
// has finished, both are left alone.
void RenewShield(CChara* f) {
    if (!HasSlotFinished(f, 5)) return;
    CircleLoop(f, kBrynCircle);
    LoopEffect(f, EFFECT_SHIELD_LOOP, 6, FollowPoint(f, POINT_SHIELD, true));
}

// Follows the same pattern as VolleyCharge, with slot 5 as the first-frame mark, but turns in
// pitch as well as yaw, because the shots will leave along the full facing.
uint32_t TripleCharge(CChara* f) {
    if (IsSlotEmpty(f, 5)) {
        SlotEffect(f, kBrynCircle.appear, 5, FollowBody(f));
        SlotEffect(f, EFFECT_SHIELD_APPEAR, 6, FollowPoint(f, POINT_SHIELD, true));
        f->PlayVoice(25);
        SetMotionEntry(f, 67);
        f->SwitchWeapon(1);
        f->SetWeaponAnimation(1, 1);
        Cartridge(f);
    } else {
        RenewShield(f);
    }
    AimTriple(f);
    // As in the volley, the change of state ends the charge while the remaining lines still run
    // for this frame.
    if (f->state == CHARA_SKILL) {
        f->skillPhase = 1;
        f->skillCounter = 0;
        SoundAt(f, SOUND_SPARK, AttachPoint(f, POINT_TRIPLE));
    }
    Charge(f);
    if (f->motion != f->motionTable[79] && f->IsMotionFinished()) SetMotionEntry(f, 79);
    if (!HasLoopSound(f)) LoopSoundAt(f, SOUND_CHARGE, AttachPoint(f, POINT_TRIPLE));
    ChargePulse(f, POINT_TRIPLE);
    return 0;
}

// Nothing is fired before 0.9 s. Motion 70 then starts, and the three shots leave together when it
// is within 0.1 of its end.
uint32_t TripleCast(CChara* f) {
    f->FadeInSkillDarkness();
    SetCameraFromKeys(f, kTripleKeys, int32_t(std::size(kTripleKeys)), f->phaseTimer);
    CastPulse(f, POINT_TRIPLE);
    // Renewed on each frame up to the shot, since the directions below are built from the facing.
    // Without it a moving target would be missed by the middle shot.
    AimTriple(f);
    f->phaseTimer += GetFrameSeconds();
    RenewShield(f);
    if (f->phaseTimer < kTripleFrom) return 0;
    SetMotionEntry(f, 70);
    if (!f->IsMotionNearEnd(kTripleNearEnd)) return 0;
    const CkldVector3* at = AttachPoint(f, POINT_TRIPLE);
    f->PlayVoice(26);
    SpawnEffect(at, nullptr, 1, EFFECT_CAST_FLASH);
    // Besides being seen, the glow in slot 7 tells TripleFlight that the shield has not been taken
    // down yet.
    LoopEffect(f, EFFECT_CAST_GLOW, 7, FollowPoint(f, POINT_TRIPLE, true));
    f->StopLoopSound();
    SoundAt(f, SOUND_SHOT, at);
    LoopSoundAt(f, SOUND_CAST_LOOP, at);
    for (uint8_t i = 0; i < 3; ++i) {
        CkldMatrix pitch;
        pitch.SetRotationX(kTriplePitch[i]);
        // The pitch is applied to straight ahead in the fighter's own frame, which is -z, and only
        // then is the result turned by the facing. In the other order the fan would tilt about a
        // world axis instead of the fighter's.
        const CkldVector3 d = TurnedByFacing(f, CkldVector3::Make(0, 0, -1).Transformed(pitch));
        // The shots fly on under the fighter's hold, and LaunchTriple reaches them through
        // f->shots, where index 0 decides for all three.
        FireHeldShot(f, i, uint8_t(SHOT_TRIPLE_FIRST + i), *at, &d, f->skillMeter, f->target);
    }
    f->skillPhase = 2;
    f->phaseTimer = kTripleFlight;
    return 0;
}

// The first shot near its target and not past it: the three are launched at it, and every
// shot pointer is let go.
void LaunchTriple(CChara* f) {
    // The target is asked of the shot, not of the fighter. With no first shot, or one without a
    // target, nothing is launched on this frame. After a launch the pointer is null, so later
    // calls stop here.
    CShot* first = f->shots[0];
    CChara* t = first ? first->GetTarget() : nullptr;
    if (!t) return;
    CkldVector3 body;
    t->GetBodySphereCentre(&body);
    const CkldVector3 v = body - first->position;
    // A negative dot product means the target lies behind the shot's flight. A body 50 away and
    // ahead sets off the launch, while one 50 away but already passed does not.
    if (v.Length() > kLaunchReach || v.Dot(first->GetDirection()) < 0) return;
    // Taken by reference so that the fighter's own pointers are cleared, with a copy kept for the
    // launch. A pointer to a shot of another type is dropped without launching it.
    for (CShot*& s : f->shots) {
        CShot* shot = s;
        s = nullptr;
        if (shot && shot->GetType() >= SHOT_TRIPLE_FIRST && shot->GetType() <= SHOT_TRIPLE_LAST)
            shot->Launch();
    }
}

// The phase ends by the motion and the timer alone, whether or not the shots were launched. This
// is the only place that calls LaunchTriple, so the launch can come only while this phase lasts.
uint32_t TripleFlight(CChara* f) {
    LaunchTriple(f);
    // An empty first pointer means the shots are no longer held. Slot 7 is released inside, so the
    // shield vanishes once and not on each later frame.
    if (!f->shots[0] && !IsSlotEmpty(f, 7)) {
        f->ReleaseEffectSlot(6);
        f->ReleaseEffectSlot(7);
        FreeEffect(f, EFFECT_SHIELD_VANISH, AtPoint(f, POINT_SHIELD));
    }
    QuakeStage(0.1f);
    CastPulse(f, POINT_TRIPLE);
    if (!f->IsMotionFinished()) return 0;
    SetMotionEntry(f, 82);
    if (!CountDown(f->phaseTimer)) return 0;
    f->StopLoopSound();
    f->skillPhase = 3;
    f->phaseTimer = kTripleClosing;
    f->skillArmour = 0;
    return 0;
}

uint32_t SkillBrynkesh1(CChara* f) {
    switch (f->skillPhase) {
    case 0:
        return TripleCharge(f);
    case 1:
        return TripleCast(f);
    case 2:
        return TripleFlight(f);
    // Phase 3: the stage lightens while the 0.6 s left by TripleFlight run out.
    default:
        f->FadeOutSkillDarkness();
        return CountDown(f->phaseTimer) ? FinishSkill(f, SKILL_DONE_SECOND) : 0;
    }
}

// ---- Skill 2: the counter ----
const float kStance = 0.7f, kCounterDash = 0.8f, kGrabFrom = 0.3f, kGrabUntil = 0.6f, kCounterRecovery = 0.7f;
const float kBehind = 0.8f, kCounterSpeed = 2.4f, kCameraChase = 1.4f;
const SkillCameraPose kCounterCamera = {15, 7, -200, -0.6f, 3.6f, -0.4f};
// Compared with motionTime, not with phaseTimer, so the strikes stay tied to the animation.
// kStrikeCount has to match the length of this array, as skillCounter indexes it.
const float kStrikeTimes[5] = {0.1f, 0.44f, 0.79f, 1.3f, 1.38f};
const uint8_t kStrikeCount = 5;

// The frame the counter's dash is steered in: forward and up from the player's view, or from
// the fighter toward its target with the world's up made square to it.
struct DashFrame {
    CkldVector3 forward, up;
};
// With a camera the target is not touched, so it must be non-null only when there is none. In that
// case, for a target straight along z, the sideways axis comes out along x and the up axis is
// again (0, 1, 0).
DashFrame CounterFrame(CChara* f, const CBattleCamera* camera, CChara* t) {
    if (camera) return {camera->direction.Normalized(), camera->up};
    CkldVector3 own, other;
    f->GetBodyCentre(&own);
    t->GetBodyCentre(&other);
    const CkldVector3 a = (other - own).Normalized(), worldUp = CkldVector3::Make(0, 1, 0);
    const CkldVector3 across = worldUp.CrossProduct(&a);
    return {a, a.CrossProduct(&across).Normalized()};
}

// p moved toward goal by step at most (it does not pass the goal).
void MoveToward(CkldVector3& p, const CkldVector3& goal, float step) {
    const CkldVector3 d = goal - p;
    const float length = d.Length();
    // Testing the length first also covers a point already at its goal, where the division would
    // be by zero. At distance 10 and step 4 the point goes 0.4 of the way; at distance 3 it lands
    // on the goal.
    p = length <= step ? goal : p + d * (step / length);
}

// Holds the barrier up on each frame and waits for f->owner to be set from outside. If that has
// not happened by 0.7 s the skill ends with 1, without going through FinishSkill.
uint32_t CounterStance(CChara* f, const CBattleCamera* camera) {
    // The counter serves here only as a mark that the stance effect has been shown.
    if (f->skillCounter == 0) {
        FreeEffect(f, EFFECT_STANCE, AtBody(f));
        f->skillCounter = 1;
    }
    SetMotionEntry(f, 68);
    f->phaseTimer += GetFrameSeconds();
    f->barrierType = 9;
    f->barrierArc = 360;
    f->barrierRadius = 5;
    f->barrierOffset.Set(0, 5, 0);
    if (!f->owner) return f->phaseTimer >= kStance ? 1 : 0;
    f->skillPhase = 1;
    f->phaseTimer = 0;
    LoopSoundAt(f, SOUND_DASH, &f->position);
    FreeEffect(f, EFFECT_DASH_START, AtBody(f));
    LoopEffect(f, EFFECT_DASH_AURA, 5, AtBodySphere(f));
    f->afterimageOn = 1;
    // Declared outside the block because camera may point to it until the copies below are done.
    CBattleCamera fresh;
    if (!camera) {
        f->SnapBattleCamera(&fresh, GetBattleStage());
        camera = &fresh;
    }
    // The skill camera starts exactly at the present view, so there is no jump, and CounterDash
    // then moves it on from there.
    f->skillCamera.active = 1;
    f->skillCamera.eye = camera->eye;
    f->skillCamera.lookAt = camera->lookAt;
    f->skillCamera.up = camera->up;
    // Cleared because CounterGrab reads the same field as the sign of a catch. Left set, it would
    // make the grab succeed at once.
    f->owner = nullptr;
    return 0;
}

// Flies an arc round the target until the fighter is behind it and in touch, or gives up with 1
// after 0.8 s.
uint32_t CounterDash(CChara* f, const CBattleCamera* camera) {
    CChara* t = f->target;
    if (!t) return 0;
    SetMotionEntry(f, 9);
    const CkldVector3 v = Forward(t);
    CkldVector3 own, other;
    f->GetBodySphereCentre(&own);
    t->GetBodySphereCentre(&other);
    const float dist = (other - own).Length();
    const CkldVector3 d = (other - own).Normalized();
    const DashFrame frame = CounterFrame(f, camera, t);
    // Both vectors point the same way when the fighter looks at the target's back, giving a value
    // near 1. Face to face it is near -1.
    const bool behind = d.Dot(&v) >= kBehind;
    // Being behind is not enough: the gap must also have closed. With two radii of 3, the centres
    // must be within 7.
    if (behind && dist <= t->radius + f->radius + 1) {
        f->TurnYawToward(&frame.forward, 0);
        f->PlayVoice(18);
        f->skillPhase = 2;
        f->velocity = CkldVector3();
        f->phaseTimer = 0;
        f->afterimageOn = 0;
        return 0;
    }
    // Degrees turned off the straight line about the up axis. The swing is 10 from 500 outward and
    // widens as the gap closes: 20 at 400, 50 at 100. That carries the fighter round the target
    // instead of into its front, and once behind it flies straight.
    const float veer = behind ? 0 : dist >= 500 ? -10 : -(10 + 0.1f * (500 - dist));
    CkldMatrix turn;
    turn.SetRotationAxis(veer, &frame.up);
    const CkldVector3 dash = frame.forward.Transformed(turn).Normalized();
    f->TurnYawToward(&dash, 1080);
    const float dt = GetFrameSeconds();
    f->velocity = dash * (BurstFactor(f) * f->dashSpeed * kCounterSpeed);
    f->displacement += f->velocity * dt;
    if (CountUp(f->phaseTimer, kCounterDash)) return 1;
    DashPuff(f);
    // Without a camera the view stays where the stance put it.
    if (camera) {
        // The skill camera chases the player's view (without passing it).
        const float step = f->dashSpeed * kCameraChase * dt;
        MoveToward(f->skillCamera.eye, camera->eye, step);
        MoveToward(f->skillCamera.lookAt, camera->lookAt, step);
    }
    return 0;
}

// A catch is looked for before the times, so one found late still counts. Until 0.3 s the fighter
// only closes in, from then to 0.6 s the grab is armed on each frame, and after that the skill
// ends with 1.
uint32_t CounterGrab(CChara* f, const CBattleCamera* camera) {
    CChara* t = f->target;
    if (!t) return 0;
    f->phaseTimer += GetFrameSeconds();
    f->velocity = CounterFrame(f, camera, t).forward * (BurstFactor(f) * f->moveSpeed);
    f->displacement += f->velocity * GetFrameSeconds();
    SetCameraPose(f, kCounterCamera);
    if (f->owner) {
        SetMotionEntry(f, 71);
        f->skillPhase = 3;
        f->phaseTimer = 0;
        // The stance left this at 1. CounterStrikes uses it as the index of the next strike, so
        // without the reset the first one would be skipped.
        f->skillCounter = 0;
        f->trailOn = 1;
        f->StopLoopSound();
        f->ReleaseEffectSlot(5);
        FreeEffect(f, EFFECT_DASH_START, AtBody(f));
    } else if (f->phaseTimer >= kGrabUntil) {
        return 1;
    } else if (f->phaseTimer >= kGrabFrom) {
        ArmStrike(f, Grab(0x20));
    }
    DashPuff(f);
    return 0;
}

// Keeps the fighter attached to the held one through five timed strikes. When f->owner has become
// null, at whatever strike, the recovery of 0.7 s begins.
uint32_t CounterStrikes(CChara* f) {
    SetCameraPose(f, kCounterCamera);
    CChara* held = f->owner;
    if (!held) {
        f->skillPhase = 4;
        f->phaseTimer = kCounterRecovery;
        f->skillArmour = 0;
        return 0;
    }
    const CkldVector3 dir = (held->position - f->position).Normalized();
    // The held fighter slides only after the first strike has given it a speed. That starts at 20
    // and falls by 20 a second, so half a second later it is 10, and max keeps it from going below
    // zero.
    if (f->skillCounter >= 1) {
        const float dt = GetFrameSeconds();
        held->position += held->velocity * dt;
        const float speed = held->velocity.Length();
        held->velocity = held->velocity.Normalized() * std::max(0.0f, speed - 20 * dt);
    }
    // Done after the slide so that the fighter keeps up with it. The two bodies overlap by 2 along
    // the line between them.
    f->position = held->position - dir * (held->radius + f->radius - 2);
    f->TurnYawToward(&dir, 300);
    // After the fifth strike there is nothing left to time, and the phase waits for the hold to be
    // let go. The test also keeps the index below inside the array.
    if (f->skillCounter >= kStrikeCount) return 0;
    // A motion too short for the later strikes lets them land when it ends.
    if (f->motionTime < kStrikeTimes[f->skillCounter] && !f->IsMotionFinished()) return 0;
    const CkldVector3 forward = FlatForward(f);
    held->velocity = forward * 20;
    ++f->skillCounter;
    f->cameraHoldTime = 0.1f;
    // The counter has already been raised, so this takes strikes one to four. The fifth goes on
    // below to the full hit reaction.
    if (f->skillCounter < kStrikeCount) {
        const CkldVector3 at = SphereCentre(f, 10);
        FreeEffect(f, EFFECT_SLASH, AtPlace(&at, &f->facing));
        f->hitCount = uint8_t(f->hitCount + 1);
        f->hitCountTime = 1.2f;
        // Capped at 4 so that the motion index stays within 20 to 24.
        const uint8_t r = std::min<uint8_t>(held->ChooseHitReaction(4, &forward), 4);
        held->SetMotion(f->motionTable[20 + r], 0, 1);
        held->ApplyDamage(15, 10, f, 1);
        return 0;
    }
    const CkldVector3 at = SphereCentre(held, 1);
    FreeEffect(f, EFFECT_SLASH, AtPlace(&at, &f->facing));
    const uint8_t r = held->ChooseHitReaction(10, &forward);
    held->ApplyHitReaction(30, 50, &forward, r, f, 0, 1);
    return 0;
}

// Takes the full routine signature because the player's camera steers the dash and the grab.
uint32_t SkillBrynkesh2(CChara* f, CBattleCamera* camera, CChara**, uint32_t) {
    switch (f->skillPhase) {
    case 0:
        return CounterStance(f, camera);
    case 1:
        return CounterDash(f, camera);
    case 2:
        return CounterGrab(f, camera);
    case 3:
        return CounterStrikes(f);
    default:
        return CountDown(f->phaseTimer) ? FinishSkill(f, SKILL_DONE_THIRD) : 0;
    }
}

// ---- Skill 3: the dash strike ----
const float kDashStrikeSpeed = 2.4f, kDashUntil = 0.8f, kDashReach = 80, kWeaponFrom = 0.544f;
// The stop before the strike divides its 2.3 s for the camera: up to 0.3 it glides from the
// player's view, up to 2.0 it follows kStrikeKeys, and then the pull-out takes over.
const float kStrikeWait = 2.3f, kBlendTime = 0.3f, kKeysUntil = 2.0f, kStrikeLighten = 1.4f,
            kStrikeTime = 2.2f;
const SkillStrike kWeaponStrike = {1, 250, 60, 10, 10, EFFECT_STRIKE_HIT, STRIKE_KEEP_SOUND};
const SkillCameraPose kStrikeCamera = {9, 15, 80, -3, 3.6f, 0.2f};
// The first two keys hold the pose the glide ends in, so the keys pick up at 0.3 without a jump.
// The last pose equals the first of kPullOutKeys for the same reason, so the two must be changed
// together.
const CCameraKey kStrikeKeys[] = {CameraKey(0, kStrikeCamera), CameraKey(0.3f, kStrikeCamera),
                                  CameraKey(0.8f, {12, 30, 150, -2, 3.5f, -2.2f})};
const CCameraKey9 kPullOutKeys[] = {CameraKey9(0, {12, 30, 150, -2, 3.5f, -2.2f}, 1),
                                    CameraKey9(1.3f, {225, 45, 235, 20, -20, -20}, 0)};
// The strike's spheres switched on as its motion goes on (the later threshold first).
const struct {
    float from;
    uint8_t mask;
} kStrikeSpheres[] = {{0.55f, 0x40}, {0.45f, 0x08}, {0.35f, 0x04}};

// The dash start of skills 3 and 4: the dash sound and aura, the tube drawn.
void StartDash(CChara* f, uint8_t motionEntry) {
    f->StopLoopSound();
    LoopSoundAt(f, SOUND_DASH, &f->position);
    SetMotionEntry(f, motionEntry);
    FreeEffect(f, EFFECT_DASH_START, AtBody(f));
    // The aura stays in slot 5 until the dash phase that follows releases it.
    LoopEffect(f, EFFECT_DASH_AURA, 5, AtBodySphere(f));
    f->afterimageOn = 1;
}

// The second weapon form, taken once the motion is far enough.
void TakeStrikeForm(CChara* f) {
    // Callers ask on every frame past a given motion time and once more at the end of the phase.
    // This test lets only the first request switch the weapon and play the sound.
    if (f->weapon == 2) return;
    f->SwitchWeapon(2);
    SoundAt(f, SOUND_FORM, AttachPoint(f, POINT_CARTRIDGE));
}

uint32_t DashStrikeWindUp(CChara* f) {
    SetMotionEntry(f, 84);
    SetCameraPose(f, kWindUpCamera);
    f->FadeInSkillDarkness();
    TurnYawToTarget(f, 300);
    if (!f->IsMotionFinished()) return 0;
    f->skillPhase = 1;
    StartDash(f, 94);
    return 0;
}

// Ends after 0.8 s or within 80 of the target, and both lead to the strike, so a dash that falls
// short does not cancel the skill. The distance is the one measured before this frame's move.
uint32_t DashStrikeDash(CChara* f) {
    const float k = BurstFactor(f), dt = GetFrameSeconds();
    CkldVector3 r;
    if (CChara* t = f->target) {
        r = t->position - f->position;
        const CkldVector3 u = r.Normalized();
        f->TurnYawToward(&u, 120);
        // The dash itself runs along the flat forward, so the height is closed separately, without
        // the factor of 2.4.
        f->displacement.y += f->dashSpeed * u.y * k * dt;
    }
    f->velocity = FlatForward(f) * (f->dashSpeed * kDashStrikeSpeed * k);
    f->displacement += f->velocity * dt;
    DashPuff(f);
    f->phaseTimer += dt;
    if (f->phaseTimer >= kDashUntil || r.Length() <= kDashReach) {
        f->skillPhase = 2;
        f->phaseTimer = 0;
        f->velocity = CkldVector3();
        f->ReleaseEffectSlot(5);
        SetMotionEntry(f, 86);
        f->PlayVoice(28);
        f->skillSecondTimer = 0;
    }
    return 0;
}

// The pull-out camera of the strike, its own clock running on.
void PullOut(CChara* f) {
    SetCameraFromKeys9(f, kPullOutKeys, int32_t(std::size(kPullOutKeys)), f->skillSecondTimer);
    f->skillSecondTimer += GetFrameSeconds();
}

uint32_t DashStrikeStop(CChara* f, const CBattleCamera* camera) {
    if (f->motionTime >= kWeaponFrom) TakeStrikeForm(f);
    f->TurnTowardTarget(1080);
    if (CountUp(f->phaseTimer, kStrikeWait)) {
        // Makes sure of the second form even if the motion never reached 0.544 in this phase.
        TakeStrikeForm(f);
        f->phaseTimer = 0;
        f->skillPhase = 3;
        SetMotionEntry(f, 88);
        f->PlayVoice(29);
        ClearStrikeHits(f);
        ArmStrike(f, kWeaponStrike);
        FreeEffect(f, EFFECT_STRIKE_BURST, AtBody(f));
        FreeEffect(f, EFFECT_WEAPON_GLOW, FollowWeapon(f));
        SoundAt(f, SOUND_SHOT, AttachPoint(f, POINT_CARTRIDGE));
        LoopSoundAt(f, SOUND_CAST_LOOP, AttachPoint(f, POINT_CARTRIDGE));
    }
    if (camera && f->phaseTimer <= kBlendTime) {
        // The view glides from the player's camera to the skill camera.
        SetCameraPose(f, kStrikeCamera);
        // The blend overwrites the skill camera, so the final pose must be set anew on each frame
        // before this. At 0.15 s, g is 0.5 and the view is halfway.
        const float g = std::min(f->phaseTimer / kBlendTime, 1.0f);
        CCameraOverride& c = f->skillCamera;
        c.eye = camera->eye + (c.eye - camera->eye) * g;
        c.lookAt = camera->lookAt + (c.lookAt - camera->lookAt) * g;
        c.up = camera->up + (c.up - camera->up) * g;
    } else if (f->phaseTimer <= kKeysUntil) {
        SetCameraFromKeys(f, kStrikeKeys, int32_t(std::size(kStrikeKeys)), f->phaseTimer);
    } else {
        PullOut(f);
    }
    return 0;
}

uint32_t DashStrike(CChara* f) {
    PullOut(f);
    f->phaseTimer += GetFrameSeconds();
    if (f->phaseTimer >= kStrikeLighten) f->FadeOutSkillDarkness();
    if (f->phaseTimer >= kStrikeTime) return FinishSkill(f, SKILL_DONE_FOURTH);
    if (f->IsMotionFinished()) {
        // Kept apart from the loop below, which would otherwise switch the spheres on again, as
        // motionTime is still past their thresholds.
        f->activeHitMask = 0;
    } else {
        // Adds at most one sphere a frame. At a motion time of 0.4 only 0x04 qualifies, at 0.5
        // 0x08 joins it, and at 0.6 0x40. If a long frame jumps straight to 0.6, 0x40 comes first
        // and the others follow on the next frames.
        for (const auto& s : kStrikeSpheres) {
            if (f->motionTime < s.from || (f->activeHitMask & s.mask)) continue;
            f->activeHitMask |= s.mask;
            break;
        }
    }
    if (Pulse(f->effectTimer, kDashPulse)) FreeEffect(f, EFFECT_WEAPON_SPARK, FollowWeapon(f));
    return 0;
}

uint32_t SkillBrynkesh3(CChara* f, CBattleCamera* camera, CChara**, uint32_t) {
    switch (f->skillPhase) {
    case 0:
        return DashStrikeWindUp(f);
    case 1:
        return DashStrikeDash(f);
    case 2:
        return DashStrikeStop(f, camera);
    default:
        return DashStrike(f);
    }
}

// ---- Skill 4: the final skill ----
const float kFinalWindUp = 0.4f, kGrabDash = 1.0f, kGrabRecovery = 1.8f, kWallPause = 0.4f;
// The passes take kFade plus five times kPass, which is 0.3 + 5 * 0.8 = 4.3 s.
const float kFade = 0.3f, kPass = 0.8f, kReturn = 0.4f, kGrind = 2.2f, kBackOff = 0.2f, kFinalClosing = 0.6f;
const uint8_t kPasses = 5;
const float kSceneDistance = 260, kSceneHeight = 30;
// The reaches are added to the held fighter's guard size. The near values are margins beyond the
// reach, inside which the attack motion already starts.
const float kRushReach = 6.0f, kLastRushReach = 5.8f, kRushNear = 80, kLastRushNear = 60;
// The control points of the five passes and of the return arc.
const float kCurvePoints[kPasses + 1][5][3] = {
    {{0, 0, 0}, {0, -80, 250}, {0, 80, 350}, {0, 140, 250}, {0, 30, 0}},
    {{0, 30, 0}, {0, -80, -250}, {0, 30, -350}, {0, 140, -250}, {0, 30, 0}},
    {{0, 30, 0}, {-70, -80, 250}, {-100, 30, 350}, {-70, 140, 250}, {0, 30, 0}},
    {{0, 30, 0}, {70, -80, -250}, {100, 30, -350}, {70, 140, -250}, {0, 30, 0}},
    {{0, 30, 0}, {0, -80, 250}, {0, 30, 350}, {0, 140, 250}, {0, 0, 0}},
    {{0, 0, 0}, {0, -40, -45}, {0, -80, -90}, {0, -40, -145}, {0, 0, -180}},
};
const uint8_t kReturnArc = kPasses;

// Curve n's five control points (the passes 0 to 4, then the return arc), built once.
const CkldVector3* Curve(uint8_t n) {
    // n is not checked and must be 0 to 5. The array is static, so the returned pointer stays good
    // after the call.
    static const auto curves = [] {
        std::array<std::array<CkldVector3, 5>, kPasses + 1> c;
        for (size_t i = 0; i < c.size(); ++i)
            for (size_t k = 0; k < 5; ++k)
                c[i][k].Set(kCurvePoints[i][k][0], kCurvePoints[i][k][1], kCurvePoints[i][k][2]);
        return c;
    }();
    return curves[n].data();
}
const CCameraKey kLastRushKeys[] = {CameraKey(0, {4, -11, 110, -5.2f, 4.3f, 20}),
                                    CameraKey(0.5f, {9, 18, 150, -4.2f, 0.8f, 3})};
const SkillCameraPose kGrindCamera = {9, -15, -45, 1.3f, 5.2f, -3};

// The end of the final skill on a lost hold after the scene began: the fighter seen again.
uint32_t LostHold(CChara* f) {
    f->SetAlpha(1);
    f->afterimageOn = 0;
    return 1;
}

// The facing of a fighter flying along d.
CkldVector3 FacingAlong(const CkldVector3& d) {
    // Degrees in a radian. Along (0, 1, 1) the result is a pitch of -45 and a yaw of 0, and along
    // (1, 0, 0) a yaw of 90.
    const float rad = 57.29578f;
    return CkldVector3::Make(-std::atan2(d.y, std::fabs(d.x) + std::fabs(d.z)) * rad,
                             std::atan2(d.x, d.z) * rad, 0);
}

// Both fighters at their places of the scene: the fighter at the centre plus p, the held one
// mirrored through it at the fighter's height.
void PlaceMirrored(CChara* f, CChara* held, const CkldVector3& p) {
    // For p = (0, 80, 350) the fighter is 350 out on one side and the held one 350 out on the
    // other, both 80 above the centre. Without the last line the held one would be 80 below.
    f->position = f->skillCentre + p;
    held->position = f->skillCentre - p;
    held->position.y = f->position.y;
}

// A crash at a point of the scene with the pass sound on both fighters.
void Crash(CChara* f, CChara* held, const CkldVector3& at) {
    EffectAt(f, EFFECT_CRASH, at);
    f->PlaySound(SOUND_PASS, &f->position, 1, 0);
    f->PlaySound(SOUND_PASS, &held->position, 1, 0);
    f->cameraHoldTime = 0.2f;
}

uint32_t FinalWindUp(CChara* f) {
    SetCameraPose(f, kWindUpCamera);
    if (f->FadeInSkillDarkness()) {
        const CkldVector3 at = SphereCentre(f, 1);
        EffectAt(f, EFFECT_DARK_FLASH, at);
        SoundAt(f, SOUND_CIRCLE, &at);
        f->PlayVoice(27);
    }
    f->TurnTowardTarget(360);
    f->phaseTimer += GetFrameSeconds();
    // The fighter stands in entry 0 for the first 0.4 s. Motion 85 then plays to its end before
    // the dash starts with its timer at zero.
    if (f->phaseTimer < kFinalWindUp) {
        SetMotionEntry(f, 0);
        return 0;
    }
    SetMotionEntry(f, 85);
    if (!f->IsMotionFinished()) return 0;
    f->skillPhase = 1;
    f->phaseTimer = 0;
    CameraOff(f);
    StartDash(f, 95);
    return 0;
}

// One clock covers the whole phase: up to 1.0 s the grab is armed and the fighter flies, from
// there to 1.8 s it recovers, and then the skill ends with 1. A catch is looked for first and
// leaves this course at once.
uint32_t FinalGrabDash(CChara* f) {
    if (CChara* held = f->owner) {
        held->SetMotion(held->motionTable[20], 0, 0);
        SetMotionEntry(f, 10);
        FreeEffect(f, EFFECT_DASH_START, AtBody(f));
        // The sphere can be missing, and then the catch goes on without its effect and sound.
        if (const CkldVector3* c = held->GetHitSphereCentre(1)) {
            const CkldVector3 at = *c;
            EffectAt(f, EFFECT_CATCH, at);
            SoundAt(f, SOUND_HEAVY_HIT, &at);
        }
        f->ReleaseEffectSlot(5);
        f->afterimageOn = 0;
        f->TurnTowardTarget(0);
        f->skillPhase = 2;
        f->phaseTimer = 0;
        f->StartMagicWall();
        return 0;
    }
    const float dt = GetFrameSeconds();
    f->phaseTimer += dt;
    if (f->phaseTimer >= kGrabRecovery) return 1;
    if (f->phaseTimer >= kGrabDash) {
        // Nothing caught: the recovery.
        f->activeHitMask = 0;
        f->ReleaseEffectSlot(5);
        f->afterimageOn = 0;
        f->FadeOutSkillDarkness();
        f->StopLoopSound();
        if (f->motion == f->motionTable[85])
            SetMotionEntry(f, 10);
        else if (f->motion != f->motionTable[0] && f->IsMotionFinished())
            SetMotionEntry(f, 0);
        return 0;
    }
    ArmStrike(f, Grab(0x10));
    f->TurnTowardTarget(60);
    f->velocity = Forward(f) * (f->dashSpeed * BurstFactor(f));
    f->displacement += f->velocity * dt;
    DashPuff(f);
    return 0;
}

uint32_t FinalWall(CChara* f) {
    if (!CountUp(f->phaseTimer, kWallPause)) return 0;
    CChara* held = f->owner;
    if (!held) return 1;
    f->skillPhase = 3;
    f->phaseTimer = 0;
    f->state = CHARA_PROTECTED_SKILL;
    f->PlayVoice(30);
    f->skillCentre = CkldVector3();
    f->skillAngles = CkldVector3();
    // The scene is played about a centre of its own, so the place of the catch is kept for the
    // flight there from it.
    f->skillStartPoint = f->position;
    CkldMatrix view;
    // The turn of 90 puts the camera to the side along x, while the passes run mainly along z, so
    // the fighters cross the view from side to side.
    view.SetRotationXYAngles(-30, f->skillAngles.y + 90);
    f->skillCamera.eye = f->skillCentre + CkldVector3::Make(0, 0, -1).Transformed(view) * kSceneDistance;
    f->skillCamera.lookAt = f->skillCentre + CkldVector3::Make(0, kSceneHeight, 0);
    f->skillCamera.up.Set(0, 1, 0);
    LoopEffect(f, EFFECT_STREAK_OWN, 5, AtBodySphere(f));
    LoopEffect(f, EFFECT_STREAK_HELD, 6,
               {&held->position, &held->facing, CODE_TARGET_BODY_SPHERE, CODE_TARGET_FACING});
    f->afterimageOn = 1;
    held->afterimageOn = 1;
    return 0;
}

uint32_t FinalPasses(CChara* f, CChara* held) {
    const float dt = GetFrameSeconds();
    if (f->phaseTimer < kFade) {
        // Both fade out and meet at the centre from either side.
        f->phaseTimer += dt;
        for (CChara* x : {f, held}) {
            x->TurnTowardTarget(1080);
            x->SetMotion(x->motionTable[9], 0, 0);
        }
        const float u = std::min(f->phaseTimer / kFade, 1.0f);
        // Full at the start, half at u = 0.25 and gone from u = 0.5. Both stay unseen through all
        // the passes, with only their streaks showing, until FinalReturn raises the alpha again.
        const float alpha = u <= 0.5f ? 1 - 2 * u : 0;
        f->SetAlpha(alpha);
        held->SetAlpha(alpha);
        const CkldVector3 out = f->skillStartPoint - f->skillCentre;
        f->position = f->skillCentre + out * (1 - u);
        held->position = f->skillCentre - out * u;
        if (f->phaseTimer >= kFade) {
            EffectAt(f, EFFECT_CRASH, f->skillCentre);
            f->cameraHoldTime = 0.1f;
        }
        return 0;
    }
    f->phaseTimer += dt;
    // At 2.0 s, (2.0 - 0.3) / 0.8 = 2.125, so this is pass 2 and t below is 0.125.
    const int32_t pass = int32_t((f->phaseTimer - kFade) / kPass);
    f->skillCamera.active = 1;
    CkldVector3 p, d;
    if (pass < kPasses) {
        const float t = (f->phaseTimer - kFade - kPass * float(pass)) / kPass;
        f->GetBezierDirection(Curve(uint8_t(pass)), 5, &p, &d, t);
        // The counter holds how many joins have had their crash, so each change of pass gives one,
        // at the height of 30 where the curves meet. The crash that ends the last pass is the one
        // at the centre below.
        if (f->skillCounter < pass) {
            Crash(f, held, f->skillCentre + CkldVector3::Make(0, kSceneHeight, 0));
            ++f->skillCounter;
        }
    } else {
        // Taken at t = 1 so that the passes end exactly on the centre, where the return arc
        // begins, however far the frame overran.
        f->GetBezierDirection(Curve(kPasses - 1), 5, &p, &d, 1);
        f->skillPhase = 4;
        f->phaseTimer = 0;
        Crash(f, held, f->skillCentre);
    }
    CkldMatrix turn;
    turn.SetRotationY(f->skillAngles.y);
    p = p.Transformed(turn);
    d = d.Normalized().Transformed(turn);
    PlaceMirrored(f, held, p);
    f->facing = FacingAlong(d);
    held->facing = FacingAlong(-d);
    return 0;
}

uint32_t FinalReturn(CChara* f, CChara* held) {
    f->phaseTimer += GetFrameSeconds();
    const float u = std::min(f->phaseTimer / kReturn, 1.0f);
    CkldVector3 p, d;
    // Eases out: halfway through the time, 2 * 0.5 - 0.25 = 0.75 of the arc is done. It ends 180
    // from the centre, and with the mirrored fighter that leaves 360 between them for the rush.
    f->GetBezierDirection(Curve(kReturnArc), 5, &p, &d, 2 * u - u * u);
    CkldMatrix turn;
    turn.SetRotationY(f->skillAngles.y);
    PlaceMirrored(f, held, p.Transformed(turn));
    f->TurnTowardTarget(270);
    held->TurnTowardTarget(270);
    f->SetAlpha(u);
    held->SetAlpha(u);
    if (f->phaseTimer < kReturn) return 0;
    f->ReleaseEffectSlot(5);
    f->ReleaseEffectSlot(6);
    f->afterimageOn = 0;
    held->afterimageOn = 0;
    f->PlayVoice(31);
    f->skillPhase = 5;
    f->phaseTimer = 0;
    f->SetAlpha(1);
    held->SetAlpha(1);
    SetMotionEntry(f, 87);
    held->SetMotion(held->motionTable[0], 0, 0);
    FreeEffect(f, EFFECT_DASH_START, AtBody(f));
    return 0;
}

// One frame of a rush at the held fighter: the speed ramps up over the first second and the
// fighter stops at reach. True on the frame it arrives; *close tells whether it is within near
// of that distance (and arrives at the rush limit all the same).
bool RushStep(CChara* f, CChara* held, float reach, float near, bool timerFirst, bool* close) {
    const float dt = GetFrameSeconds();
    const CkldVector3 v = held->position - f->position;
    if (timerFirst) f->phaseTimer += dt;
    // Caps the step so that even a long frame stops at half the reach and cannot carry the fighter
    // past. With a reach of 10 and a distance of 12 the step is at most 7, and the fighter is then
    // put back to 10.
    const float gap = v.Length() - 0.5f * reach;
    const float step = std::min(f->dashSpeed * std::min(1.0f, f->phaseTimer) * dt, gap);
    if (!timerFirst) f->phaseTimer += dt;
    f->position += v.Normalized() * step;
    const CkldVector3 w = held->position - f->position;
    *close = w.Length() <= reach + near;
    // At the time limit the fighter is set at the reach from wherever it is, so a rush cannot go
    // on for ever.
    if (w.Length() > reach && f->phaseTimer < SKILL_RUSH_LIMIT) return false;
    f->position = held->position - w.Normalized() * reach;
    return true;
}

// Motion 87, left by the return, plays out under the wind-up camera. After it entry 80 carries the
// rush with the skill camera off.
uint32_t FinalRush(CChara* f, CChara* held) {
    if (f->motionTime >= kWeaponFrom) TakeStrikeForm(f);
    if (f->motion != f->motionTable[80] && f->IsMotionFinished()) {
        SetMotionEntry(f, 80);
        CameraOff(f);
    } else if (f->motion == f->motionTable[87]) {
        SetCameraPose(f, kWindUpCamera);
    }
    f->TurnTowardTarget(1080);
    held->TurnTowardTarget(1080);
    bool close = false;
    if (RushStep(f, held, HeldGuardSize(held) + kRushReach, kRushNear, true, &close)) {
        f->skillPhase = 6;
        f->phaseTimer = 0;
        f->skillCounter = 0;
        TakeStrikeForm(f);
    }
    // Starts the grind's motion before contact, within 80 of the reach, and FinalGrind goes on
    // with the same entry.
    if (close) f->SetMotion(f->motionTable[89], 0, 0);
    DashPuff(f);
    return 0;
}

uint32_t FinalGrind(CChara* f, CChara* held) {
    SetCameraPose(f, kGrindCamera);
    SetMotionEntry(f, 89);
    held->SetMotion(held->motionTable[15], 0, 0);
    held->swingValue = -30;
    if (held->IsMotionNearEnd(0.1f)) HeldGuardEffect(f, held, 7, CODE_TARGET_GUARD);
    // The counter tells whether the sparks have begun. Up to a motion time of 1.088 there are
    // none; then the looping sound starts once, and later frames shake the camera and pulse the
    // sparks.
    if (f->skillCounter == 0) {
        if (f->motionTime >= 1.088f) {
            EffectAt(f, EFFECT_SPARK, SphereCentre(f, 10));
            f->PlaySound(SOUND_SPARK_LOOP, &f->position, 0, 1);
            SoundAt(f, SOUND_SPARK, &f->position);
            f->skillCounter = 1;
        }
    } else {
        f->cameraHoldTime = 0.1f;
        if (Pulse(f->effectTimer, kSparkPulse)) EffectAt(f, EFFECT_SPARK, SphereCentre(f, 10));
    }
    if (!CountUp(f->phaseTimer, kGrind)) return 0;
    f->skillPhase = 7;
    f->phaseTimer = 0;
    CameraOff(f);
    SetMotionEntry(f, 91);
    held->SetMotion(held->motionTable[26], 0, 0);
    SoundAt(f, SOUND_BREAK, &f->position);
    FreeEffect(f, EFFECT_SPLINTER, AtPlace(&held->barrierPosition, &held->facing));
    // The guard effect shown above lives in slot 7 and goes on the same frame as the splinters
    // appear.
    f->ReleaseEffectSlot(7);
    f->StopLoopSound();
    return 0;
}

uint32_t FinalBackOff(CChara* f, CChara* held) {
    const float dt = GetFrameSeconds();
    f->phaseTimer += dt;
    const float g = std::min(f->phaseTimer / kBackOff, 1.0f);
    // Points from the held fighter to the attacker, so the attacker moves away along it and the
    // held one the opposite way. Both speeds grow with g and are at half after 0.1 s.
    const CkldVector3 d = (f->position - held->position).Normalized();
    f->velocity = d * (f->dashSpeed * g);
    f->displacement += f->velocity * dt;
    held->velocity = d * (-20 * g);
    held->displacement += held->velocity * dt;
    if (f->phaseTimer < kBackOff) return 0;
    f->skillPhase = 8;
    f->phaseTimer = 0;
    // Both are used by the last rush: the timer for its camera, the counter to start its motion
    // and voice just once.
    f->skillSecondTimer = 0;
    f->skillCounter = 0;
    SetMotionEntry(f, 83);
    return 0;
}

uint32_t FinalLastRush(CChara* f, CChara* held) {
    f->TurnTowardTarget(1080);
    held->TurnTowardTarget(1080);
    bool close = false;
    if (RushStep(f, held, HeldGuardSize(held) + kLastRushReach, kLastRushNear, false, &close)) {
        FreeEffect(f, EFFECT_LAST_RUSH, FollowBody(f));
        f->skillPhase = 9;
        f->phaseTimer = 0;
    }
    if (close) {
        if (f->skillCounter == 0) {
            SetMotionEntry(f, 92);
            f->PlayVoice(32);
            f->skillCounter = 1;
        }
        // This clock begins only when the fighter is near. FinalStrike goes on with it and the
        // same keys, so the shot continues across the contact.
        f->skillSecondTimer += GetFrameSeconds();
        SetCameraFromKeys(f, kLastRushKeys, int32_t(std::size(kLastRushKeys)), f->skillSecondTimer);
    }
    DashPuff(f);
    return 0;
}

uint32_t FinalStrike(CChara* f) {
    f->skillSecondTimer += GetFrameSeconds();
    SetCameraFromKeys(f, kLastRushKeys, int32_t(std::size(kLastRushKeys)), f->skillSecondTimer);
    if (CChara* held = f->owner) {
        // The blow waits until the motion is within 0.3 of its end, so it falls on the swing and
        // not on the arrival.
        if (f->IsMotionNearEnd(0.3f)) {
            const CkldVector3 d = TurnedAboutY(CkldVector3::Make(1, 0, 0), f->facing.y);
            held->ApplyHitReaction(400, 200, &d, 10, f, 0, 1);
            const CkldVector3 at = held->position;
            EffectAt(f, EFFECT_BLAST, at);
            EffectAt(f, EFFECT_SLASH, at);
            f->StopLoopSound();
        }
    }
    // Read again because the blow above may have ended the hold. Only once it is gone does the
    // stage lighten and the 0.6 s of closing run.
    if (f->owner) return 0;
    f->FadeOutSkillDarkness();
    return CountUp(f->phaseTimer, kFinalClosing) ? FinishSkill(f, SKILL_DONE_FINAL) : 0;
}

uint32_t SkillBrynkesh4(CChara* f) {
    switch (f->skillPhase) {
    case 0:
        return FinalWindUp(f);
    case 1:
        return FinalGrabDash(f);
    case 2:
        return FinalWall(f);
    case 9:
        return FinalStrike(f);
    default:
        break;
    }
    // Phases 3 to 8 work on the held fighter without testing it, so this check guards them all.
    // Phases 1 and 2 test for it themselves, and phase 9 must stay outside, as there a lost hold
    // is the normal end.
    CChara* held = f->owner;
    if (!held) return LostHold(f);
    switch (f->skillPhase) {
    case 3:
        return FinalPasses(f, held);
    case 4:
        return FinalReturn(f, held);
    case 5:
        return FinalRush(f, held);
    case 6:
        return FinalGrind(f, held);
    case 7:
        return FinalBackOff(f, held);
    default:
        return FinalLastRush(f, held);
    }
}

// The routines that need only the fighter are wrapped to fit the common signature. Skills 2 and 3
// are entered directly because they also read the camera.
const SkillRoutineEntry kBrynkeshRoutines[] = {
    {78, FighterOnly<SkillBrynkesh0>},
    {79, FighterOnly<SkillBrynkesh1>},
    {80, SkillBrynkesh2},
    {81, SkillBrynkesh3},
    {82, FighterOnly<SkillBrynkesh4>},
};
} // namespace

// The one function here that is visible outside. The skills can be found by their numbers only
// after it has run.
void InstallBrynkeshSkills() {
    InstallRoutineEntries(kBrynkeshRoutines, std::size(kBrynkeshRoutines));
}
