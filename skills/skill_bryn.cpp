// Bryn's skills: magic bullets in two rings that all fire forward, a charged shot from the
// weapon, the change between bryn's two forms, a beam after a fixed long charge, and the final
// skill: a catching shot, then a combo on the caught fighter that ends in an explosion.
#include "fighter/chara.h"
#include "engine/frame_timer.h"
#include "skills/skill_camera.h"
#include "skills/skill_catch.h"
#include "skills/skill_characters.h"
#include "skills/skill_charge.h"
#include "skills/skill_effects.h"
#include "skills/skill_sets.h"
#include "skills/skill_steps.h"

#include <cmath>
#include <iterator>

namespace {
enum : uint16_t {
    EFFECT_CHARGE_PULSE = 22,
    EFFECT_SPARK = 37,
    EFFECT_SPARK_RECOVERY = 38,
    EFFECT_SPARK_LOOP = 39,
    EFFECT_SPARK_FLASH = 40,
    EFFECT_WIND = 45,
    EFFECT_IMPACT_SPARK = 36,
    EFFECT_IMPACT_DIFFUSION = 27,
    EFFECT_IMPACT_BLAST = 10,
    EFFECT_CARTRIDGE = 146,
    EFFECT_BULLET = 148,
    EFFECT_FORM_FLASH = 152,
    EFFECT_WEAPON_PULSE = 153,
    EFFECT_MUZZLE_GLOW = 154,
    EFFECT_FINAL_AURA = 160,
    EFFECT_FINAL_MARK = 162,
};
enum : uint16_t {
    SOUND_LAUNCH = 25,
    SOUND_SPARK = 27,
    SOUND_HUM = 28,
    SOUND_FIRE = 29,
    SOUND_CHARGE_START = 44,
    SOUND_CHARGING = 45,
    SOUND_CHARGE_RISE = 46,
    SOUND_CATCH_SHOT = 54,
    SOUND_STRIKE = 60,
    SOUND_STRIKE_LOOP = 61,
};
enum : uint8_t { SHOT_BULLET = 24, SHOT_CHARGED = 25, SHOT_BEAM = 26, SHOT_CATCH = 27, SHOT_EXPLOSION = 131 };
const float kPulse = 0.15f;

// The bullets: steps around each ring below and at full charge; they wait in slots 6 on.
const struct {
    // Steps times degrees has to stay 360 for a closed ring. Each step makes two bullets, so 4
    // steps fill slots 6 to 13 and 8 steps fill slots 6 to 21.
    uint32_t steps;
    float step;
} kBullets[2] = {{4, 90}, {8, 45}};
const uint8_t kFirstBulletSlot = 6;
const float kBulletAim = 0.6f, kBulletRelease = 0.15f, kBulletRecovery = 0.4f;
const CCameraKey kBulletKeys[] = {CameraKey(0, {4.5f, 10, -162, 0, 4.8f, 0}),
                                  CameraKey(0.45f, {19, 0, -180, 0, 4.8f, 0})};

// The charged shot.
const CCameraKey kShotKeys[] = {CameraKey(0, {9, 5, -170, 0.9f, 4, -6.6f}),
                                CameraKey(0.25f, {9, 5, -144, 3.2f, 2.4f, 6})};
const float kShotDraw = 0.3f, kShotRelease = 0.1f, kShotAimLimit = 45, kShotRecovery = 0.6f,
            kShotCameraOff = 0.5f;

// The form change: the two records it goes between, chosen by the type byte.
const uint8_t kFormOfTyped = 16, kFormOfUntyped = 1;
const float kFormWindUp = 0.8f, kFormSettle = 0.6f, kFormLighten = 0.3f;

// The beam.
const float kBeamCharge = 5.2f, kBeamTime = 2.2f, kBeamClosing = 1.0f, kBeamAimLimit = 25;

// The final skill.
const uint8_t kFinalCartridges = 3;
const float kFinalAuraFrom = 0.2f, kFinalRelease = 0.6f, kFinalAimLimit = 45, kFinalCatchTime = 3.0f;
const float kFinalReach = 85, kFinalDashTurn = 540, kFinalMarkPulse = 0.5f, kFinalCirclePause = 0.7f;
const float kFinalCartridgeAt = 1.5f, kFinalSparkPulse = 0.16f, kFinalComboTime = 2.4f;
// Both are measured back from the end of the strike motion, so the far value has to stay above the
// near one: between 0.55 and 0.5 the impact camera is already on but the blow has not landed.
const float kFinalStrikeFar = 0.55f, kFinalStrikeNear = 0.5f, kFinalImpactPulse = 0.08f;
const float kFinalStrikeTime = 2.0f, kFinalClosing = 0.8f, kFinalLighten = 0.3f;
const SkillCameraPose kFinalOpenCamera = {9, 0, 180, 0, 2.4f, 5.3f};
const SkillCameraPose kFinalCircleCamera = {9, -4, 165, 0.2f, 2.7f, 5.2f};
const SkillCameraPose kFinalStrikeCamera = {17.8f, -4, 26, -3, 4.5f, -9.1f};
const SkillCameraPose kFinalImpactCamera = {9, -16, -150, 0.2f, 4.7f, -1.2f};
const SkillCameraPose kFinalCloseCamera = {9, -20, -26, 1.6f, 5.2f, -3};
// The first two keys hold the same pose, so the camera stands still for 0.6 s of the combo and
// then moves to the last pose, which it reaches at 1.6 s.
const CCameraKey kFinalComboKeys[] = {CameraKey(0, {9, -18, 162, 0.6f, 5.4f, -6.8f}),
                                      CameraKey(0.6f, {9, -18, 162, 0.6f, 5.4f, -6.8f}),
                                      CameraKey(1.6f, {17.8f, -8, 158, 0.3f, 3.8f, -0.3f})};
const uint8_t CODE_TARGET_SPHERE = 82;

void LoadCartridge(CChara* f, uint8_t point) {
    const CkldVector3 d = WeaponAnglesTurned(f, -90);
    FreeEffect(f, EFFECT_CARTRIDGE, AtPlace(AttachPoint(f, point), &d));
}

// Bryn's charge: on the fill the weapon loads a cartridge at point 2.
void Charge(CChara* f) {
    if (!ChargeStep(f)) return;
    f->SetWeaponAnimation(1, 1);
    LoadCartridge(f, 2);
}

// Once the charging motion has played: the charge hum and its sparks.
void ChargeLoop(CChara* f) {
    // This is called frame after frame, so the hum starts only while the fighter has no loop
    // sound; the skills stop it when they fire.
    if (!HasLoopSound(f)) LoopSoundAt(f, SOUND_CHARGING, AttachPoint(f, 0));
    if (!Pulse(f->effectTimer, kPulse)) return;
    FreeEffect(f, EFFECT_CHARGE_PULSE, FollowPoint(f, 0));
    FreeEffect(f, EFFECT_SPARK, FollowPoint(f, 0));
}

// Two rings of bullets beside the shoulders, a little ahead, in the plane across the facing:
// bullet k of a ring in slot 6 + 2k, of the other in slot 7 + 2k.
void PlaceBullets(CChara* f, bool full) {
    // The centres lie half the height plus the radius to each side, so that a ring of radius h
    // stays one body radius clear of the middle: height 16 and radius 4 put the centres 12 out,
    // with rings of radius 8.
    const float h = f->height * 0.5f, r = f->radius;
    const CkldVector3 a = Ahead(f, h + r, h, -r), b = Ahead(f, -(h + r), h, -r);
    CkldVector3 u = CkldVector3::Make(0, h, 0);
    CkldMatrix turn;
    turn.SetRotationZ(kBullets[full].step);
    uint8_t slot = kFirstBulletSlot;
    for (uint32_t k = 0; k < kBullets[full].steps; ++k, slot = uint8_t(slot + 2)) {
        // The offset is turned in place, so each pass adds one step to the last: at 90 degrees the
        // bullets stand at 90, 180, 270 and 360 from upright, the last one at the top.
        u.Transform(turn);
        const CkldVector3 ring = TurnedByFacing(f, u);
        const CkldVector3 left = a + ring, right = b + ring;
        LoopEffect(f, EFFECT_BULLET, slot, AtPlace(&left, &f->facing));
        LoopEffect(f, EFFECT_BULLET, uint8_t(slot + 1), AtPlace(&right, &f->facing));
    }
}

uint32_t SkillBryn0(CChara* f) {
    // This is read anew on each call. The value that placed the rings in phase 0 has to hold
    // through phase 1, where it decides how many slots are fired.
    const bool full = IsFullyCharged(f);
    switch (f->skillPhase) {
    case 0:
        SetMotionEntry(f, 66);
        f->SwitchWeapon(0);
        if (CircleStep(f, kBrynCircle)) f->PlayVoice(23);
        TurnYawToTarget(f, 300);
        // Phase 0 lasts until the state is CHARA_SKILL, which this routine does not set itself.
        // The bullets are placed on that one frame, because the phase moves on with them.
        if (f->state == CHARA_SKILL) {
            f->skillPhase = 1;
            SoundAt(f, SOUND_SPARK, AttachPoint(f, 0));
            PlaceBullets(f, full);
        }
        Charge(f);
        if (f->IsMotionFinished()) ChargeLoop(f);
        return 0;
    case 1: {
        SetCameraFromKeys(f, kBulletKeys, int32_t(std::size(kBulletKeys)), f->phaseTimer);
        // The result is kept rather than returned on at once, so that the circle is looped on the
        // waiting frames too; the firing motion starts after 0.6 s.
        const bool aimed = CountUp(f->phaseTimer, kBulletAim);
        CircleLoop(f, kBrynCircle);
        if (!aimed) return 0;
        SetMotionEntry(f, 69);
        if (!f->IsMotionNearEnd(kBulletRelease)) return 0;
        CameraOff(f);
        CircleVanish(f, kBrynCircle);
        const CkldVector3 forward = Forward(f);
        // With 4 steps the end is 14, and slots 6 to 13 become held shots 1 to 8; with 8 steps it
        // is 22, and the shots are 1 to 16. A slot whose effect has no position fires nothing.
        const uint8_t end = uint8_t(kFirstBulletSlot + 2 * kBullets[full].steps);
        for (uint8_t slot = kFirstBulletSlot; slot < end; ++slot)
            if (const CkldVector3* at = SlotEffectPosition(f, slot))
                FireHeldShot(f, uint8_t(slot - 5), SHOT_BULLET, *at, &forward, 0.0f, f->target);
        // The charge hum has to stop here, before the firing loop sound is started below.
        f->StopLoopSound();
        f->phaseTimer = kBulletRecovery;
        f->skillPhase = 2;
        f->skillArmour = 0;
        SoundAt(f, SOUND_LAUNCH, AttachPoint(f, 0));
        LoopSoundAt(f, SOUND_FIRE, AttachPoint(f, 0));
        f->PlayVoice(24);
        return 0;
    }
    default:
        if (Pulse(f->effectTimer, kPulse)) FreeEffect(f, EFFECT_SPARK_RECOVERY, FollowPoint(f, 0));
        // The countdown is not reached while the motion still plays, so the 0.4 s of recovery come
        // after the motion and not alongside it.
        if (!f->IsMotionFinished() || !CountDown(f->phaseTimer)) return 0;
        f->StopLoopSound();
        return FinishSkill(f, SKILL_DONE_FIRST);
    }
}

uint32_t SkillBryn1(CChara* f) {
    switch (f->skillPhase) {
    case 0:
        SetMotionEntry(f, 67);
        f->SwitchWeapon(1);
        f->TurnTowardTarget(300);
        Charge(f);
        // The phase changes only when the motion has played and the state is CHARA_SKILL, so an
        // early release still shows the whole charging motion. The first skill moves on by the
        // state alone.
        if (f->IsMotionFinished()) {
            ChargeLoop(f);
            if (f->state == CHARA_SKILL) f->skillPhase = 1;
        }
        // The counter serves as a flag here: phase 0 runs on many frames, but the voice has to
        // sound once.
        if (f->skillCounter == 0) {
            f->PlayVoice(26);
            f->skillCounter = 1;
        }
        return 0;
    case 1: {
        f->TurnTowardTarget(300);
        f->FadeInSkillDarkness();
        SetCameraFromKeys(f, kShotKeys, int32_t(std::size(kShotKeys)), f->phaseTimer);
        if (!CountUp(f->phaseTimer, kShotDraw)) return 0;
        SetMotionEntry(f, 70);
        if (!f->IsMotionNearEnd(kShotRelease)) return 0;
        f->StopLoopSound();
        f->PlayVoice(27);
        SoundAt(f, SOUND_LAUNCH, AttachPoint(f, 1));
        // The direction is worked out from point 0, kept within the 45 degree limit, while the
        // shot itself leaves from point 1.
        const CkldVector3 aim = AimedDirection(f, *AttachPoint(f, 0), kShotAimLimit);
        FireShot(f, SHOT_CHARGED, *AttachPoint(f, 1), &aim, f->skillMeter, f->target);
        f->skillPhase = 2;
        f->phaseTimer = kShotRecovery;
        f->skillArmour = 0;
        return 0;
    }
    default:
        if (!f->IsMotionFinished()) return 0;
        // The result is not used, because two moments hang on the timer: it starts at 0.6, the
        // camera goes off at 0.5, about 0.1 s after the motion has played, and the skill ends at
        // 0.
        CountDown(f->phaseTimer);
        if (f->phaseTimer <= kShotCameraOff) CameraOff(f);
        if (f->phaseTimer > 0) return 0;
        f->StopLoopSound();
        return FinishSkill(f, SKILL_DONE_SECOND);
    }
}

uint32_t SkillBryn2(CChara* f) {
    switch (f->skillPhase) {
    case 0:
        SetMotionEntry(f, 0);
        f->SwitchWeapon(0);
        SetCameraPose(f, kWindUpCamera);
        // The setup of the first frame, with the counter as its flag; without it the timer would
        // be set back to 0.8 on each frame and the wind-up would not end.
        if (f->skillCounter == 0) {
            if (f->charaType != 0) f->PlayVoice(28);
            f->phaseTimer = kFormWindUp;
            f->SetWeaponAnimation(1, 1);
            LoadCartridge(f, 1);
            f->skillCounter = 1;
        }
        f->FadeInSkillDarkness();
        if (!CountDown(f->phaseTimer)) return 0;
        f->skillPhase = 1;
        FreeEffect(f, EFFECT_FORM_FLASH, AtPlace(&f->position));
        f->phaseTimer = kFormSettle;
        f->ChangeForm(GetFormRecord(f->charaType != 0 ? kFormOfTyped : kFormOfUntyped), 1, 0);
        return 0;
    default:
        CountDown(f->phaseTimer);
        // Of the 0.6 s after the change the first half stays dark and armoured; the darkness lifts
        // and the armour drops in the last 0.3 s.
        if (f->phaseTimer <= kFormLighten) {
            f->FadeOutSkillDarkness();
            f->skillArmour = 0;
        }
        return f->phaseTimer <= 0 ? FinishSkill(f, SKILL_DONE_THIRD) : 0;
    }
}

void BeamPulse(CChara* f) {
    if (!Pulse(f->effectTimer, kPulse)) return;
    FreeEffect(f, EFFECT_SPARK_FLASH, FollowPoint(f, 0));
    FreeEffect(f, EFFECT_WEAPON_PULSE, FollowWeapon(f));
}

uint32_t SkillBryn3(CChara* f) {
    switch (f->skillPhase) {
    case 0:
        f->SwitchWeapon(2);
        SetMotionEntry(f, 84);
        // Slot 5 carries the order of the opening: empty, it gets the rising circle and the first
        // sounds; once that has played, the loop takes its place and slot 6 gets the sparks. On
        // the frames between, neither branch runs.
        if (IsSlotEmpty(f, 5)) {
            SoundAt(f, SOUND_CHARGE_START, &f->position);
            SoundAt(f, SOUND_CHARGE_RISE, &f->position);
            SlotEffect(f, kBrynCircle.appear, 5, FollowBody(f));
            f->PlayVoice(29);
        } else if (HasSlotFinished(f, 5)) {
            SoundAt(f, SOUND_SPARK, &f->position);
            LoopSoundAt(f, SOUND_HUM, &f->position);
            LoopEffect(f, kBrynCircle.loop, 5, FollowBody(f));
            LoopEffect(f, EFFECT_SPARK_LOOP, 6, FollowBody(f));
            FreeEffect(f, EFFECT_SPARK_FLASH, FollowPoint(f, 0));
        }
        f->TurnTowardTarget(300);
        f->FadeInSkillDarkness();
        // The first camera value grows with the charge, from 9 at the start to 9 + 1.8 * 5.2 =
        // 18.36 at its end.
        SetCameraPose(f, {9 + 1.8f * f->phaseTimer, -18, 150, 0, 4.4f, -0.7f});
        // Slot 6 is filled only once the circle has risen, so the pulses wait for that moment.
        if (!IsSlotEmpty(f, 6)) BeamPulse(f);
        if (CountUp(f->phaseTimer, kBeamCharge)) {
            f->skillPhase = 1;
            f->phaseTimer = 0;
            f->PlayVoice(30);
        }
        return 0;
    case 1:
        f->TurnTowardTarget(300);
        SetMotionEntry(f, 86);
        BeamPulse(f);
        if (f->IsMotionFinished()) {
            SoundAt(f, SOUND_LAUNCH, &f->position);
            SoundAt(f, SOUND_FIRE, &f->position);
            LoopEffect(f, EFFECT_MUZZLE_GLOW, 7, FollowPoint(f, 3, true));
            const CkldVector3 muzzle = *AttachPoint(f, 3);
            // The aim is taken once, up to 25 degrees off, on the frame the beam is fired. The
            // next phase no longer turns the fighter, and the shot gets no target.
            const CkldVector3 aim = AimedDirection(f, muzzle, kBeamAimLimit);
            FireHeldShot(f, 0, SHOT_BEAM, muzzle, &aim, 0.0f, nullptr);
            f->skillPhase = 2;
            f->phaseTimer = kBeamTime;
        }
        SetCameraPose(f, kReleaseCamera);
        return 0;
    case 2:
        QuakeStage(0.1f);
        if (Pulse(f->effectTimer, kPulse)) FreeEffect(f, EFFECT_WIND, AtBody(f));
        if (!CountDown(f->phaseTimer)) return 0;
        f->StopLoopSound();
        f->phaseTimer = kBeamClosing;
        // The circle, the sparks and the muzzle glow are loops, so they have to be released by
        // hand; the vanishing circle is then a free effect that needs no slot.
        for (uint8_t slot : {5, 6, 7})
            f->ReleaseEffectSlot(slot);
        FreeEffect(f, kBrynCircle.vanish, AtBody(f));
        f->skillPhase = 3;
        return 0;
    default:
        f->FadeOutSkillDarkness();
        if (!CountDown(f->phaseTimer)) return 0;
        CameraOff(f);
        return FinishSkill(f, SKILL_DONE_FOURTH);
    }
}

// The mark on the caught fighter, every half second of the timer.
void MarkCaught(CChara* f, CChara* held, float& timer) {
    if (Pulse(timer, kFinalMarkPulse)) FreeEffect(f, EFFECT_FINAL_MARK, AtPlace(&held->position));
}

// The circle under the fighter: the rising effect into an empty slot 5, the held one after it.
void FinalCircle(CChara* f) {
    if (IsSlotEmpty(f, 5))
        SlotEffect(f, kBrynCircle.appear, 5, FollowBody(f));
    else if (HasSlotFinished(f, 5))
        LoopEffect(f, kBrynCircle.loop, 5, FollowBody(f));
}

// The combo begins: voice, the weapon's strike and its sounds.
void FinalStrikeStart(CChara* f) {
    f->PlayVoice(31);
    f->SetWeaponAnimation(2, 1);
    SoundAt(f, SOUND_STRIKE, AttachPoint(f, 0));
    LoopSoundAt(f, SOUND_STRIKE_LOOP, AttachPoint(f, 0));
}

uint32_t FinalOpening(CChara* f) {
    f->SwitchWeapon(2);
    f->FadeInSkillDarkness();
    SetCameraPose(f, kFinalOpenCamera);
    FinalCircle(f);
    f->TurnTowardTarget(300);
    // A load waits until the weapon animation is back at 0, so the three cartridges come one after
    // another; the counter ends them after the third.
    if (f->skillCounter < kFinalCartridges && f->weaponAnim == 0) {
        f->SetWeaponAnimation(3, 1);
        LoadCartridge(f, 2);
        ++f->skillCounter;
    }
    f->phaseTimer += GetFrameSeconds();
    if (f->phaseTimer < kFinalAuraFrom) {
        SetMotionEntry(f, 0);
        return 0;
    }
    // The filled slot doubles as the flag that keeps the aura and its voice from starting again on
    // each frame.
    if (IsSlotEmpty(f, 6)) {
        SlotEffect(f, EFFECT_FINAL_AURA, 6, FollowBody(f));
        f->PlayVoice(27);
    }
    SetMotionEntry(f, 85);
    if (!MotionTimeAtEndLess(f, kFinalRelease)) return 0;
    const CkldVector3 muzzle = *AttachPoint(f, 0);
    SoundAt(f, SOUND_CATCH_SHOT, &muzzle);
    const CkldVector3 aim = AimedDirection(f, muzzle, kFinalAimLimit);
    FireHeldShot(f, 0, SHOT_CATCH, muzzle, &aim, 0, f->target);
    f->skillPhase = 1;
    f->phaseTimer = kFinalCatchTime;
    // The counter has counted cartridges up to here; the catch wait uses it as a flag for its
    // first mark, so it has to start from 0.
    f->skillCounter = 0;
    f->effectTimer = 0;
    f->ReleaseEffectSlot(6);
    CameraOff(f);
    return 0;
}

uint32_t FinalCatchWait(CChara* f) {
    const CatchWait wait = RunCatchWait(f);
    if (wait == CATCH_MISSED) {
        CircleVanish(f, kBrynCircle);
        return 1;
    }
    CChara* held = f->owner;
    if (wait == CATCH_WAITING) {
        // During the wait there may be no caught fighter yet. Once there is one and its motion has
        // played, a single mark appears, with the counter as its flag.
        if (held && held->IsMotionFinished() && f->skillCounter == 0) {
            FreeEffect(f, EFFECT_FINAL_MARK, AtPlace(&held->position));
            f->skillCounter = 1;
        }
        return 0;
    }
    // Near enough, the combo starts where the fighter stands; else it dashes in first.
    if ((held->position - f->position).Length() < held->radius + kFinalReach) {
        f->skillPhase = 4;
        FinalStrikeStart(f);
    } else {
        // The dash leaves the circle behind, so it vanishes here and FinalNewCircle raises another
        // on arrival. The near branch skips phases 2 and 3 and keeps the circle it has, which is
        // why it starts the strike itself.
        f->skillPhase = 2;
        CircleVanish(f, kBrynCircle);
        SetMotionEntry(f, 7);
    }
    // Both branches need these resets: the timer counts the dash or the combo from 0, and the
    // combo takes the counter as the flag for its cartridge.
    f->effectTimer = 0;
    FreeEffect(f, EFFECT_FINAL_MARK, AtPlace(&held->position));
    f->skillCounter = 0;
    f->phaseTimer = 0;
    CameraOff(f);
    return 0;
}

uint32_t FinalDash(CChara* f) {
    CChara* held = f->owner;
    if (!held) return 1;
    CkldVector3 d = held->position - f->position;
    f->TurnYawToward(&d, kFinalDashTurn);
    f->TurnPitchToward(&d, kFinalDashTurn);
    f->position += d.Normalized() * (f->dashSpeed * GetFrameSeconds());
    // The distance is taken again after the move, because the arrival test and the placing below
    // must go by the new position.
    d = held->position - f->position;
    const float reach = held->radius + kFinalReach;
    // A dash the stage holds up arrives at its time limit all the same.
    if (d.Length() <= reach || CountUp(f->phaseTimer, SKILL_RUSH_LIMIT)) {
        // A step that went too far is put right along the line between the two: at distance 84
        // with a reach of 90 the fighter is set back to 90. When the time limit ends the dash, the
        // fighter stays where it is.
        if (d.Length() <= reach) f->position = held->position - d.Normalized() * reach;
        f->skillPhase = 3;
        f->phaseTimer = 0;
    }
    MarkCaught(f, held, f->effectTimer);
    return 0;
}

uint32_t FinalNewCircle(CChara* f) {
    SetMotionEntry(f, 0);
    // The camera changes only once slot 5 holds the circle; on a frame that finds it empty,
    // FinalCircle first fills it below.
    if (!IsSlotEmpty(f, 5)) SetCameraPose(f, kFinalCircleCamera);
    FinalCircle(f);
    if (CountUp(f->phaseTimer, kFinalCirclePause)) {
        f->skillPhase = 4;
        f->phaseTimer = 0;
        FinalStrikeStart(f);
    }
    if (CChara* held = f->owner) MarkCaught(f, held, f->effectTimer);
    return 0;
}

uint32_t FinalCombo(CChara* f) {
    SetCameraFromKeys(f, kFinalComboKeys, int32_t(std::size(kFinalComboKeys)), f->phaseTimer);
    CChara* held = f->owner;
    if (!held) return 1;
    // Both fighters are turned on each frame, so they keep facing one another throughout the
    // combo.
    TurnToward(held, f->position, 0);
    TurnToward(f, held->position, 0);
    SetMotionEntry(f, 87);
    // The fighter's own pulse timer paces the sparks: the marks go by the caught fighter's.
    MarkCaught(f, held, held->effectTimer);
    f->phaseTimer += GetFrameSeconds();
    if (f->phaseTimer >= kFinalCartridgeAt && f->skillCounter == 0) {
        LoadCartridge(f, 2);
        f->PlayVoice(32);
        f->skillCounter = 1;
    }
    // Below here the motion has played: sparks pulse every 0.16 s until the timer, which has run
    // since the combo began, reaches 2.4 s. A longer motion holds the phase open past that time.
    if (!f->IsMotionFinished()) return 0;
    if (Pulse(f->effectTimer, kFinalSparkPulse)) FreeEffect(f, EFFECT_SPARK_FLASH, FollowPointOnly(f, 0));
    if (f->phaseTimer < kFinalComboTime) return 0;
    f->skillPhase = 5;
    f->phaseTimer = 0;
    f->state = CHARA_PROTECTED_SKILL;
    f->skillCounter = 0;
    f->StopLoopSound();
    f->PlayVoice(27);
    // The body leans into the strike, less the steeper it already looks.
    float a = std::fabs(f->facing.x);
    // Angles of 180 and more are folded back to their distance from level: a pitch of 350 becomes
    // 10, and the lean added below is 4 - 1.5 * 10 * 0.01 = 3.85 degrees. A level fighter gets the
    // full 4.
    if (a >= 180) a = std::fabs(a - 360);
    f->swingValue = -4;
    f->facing.x += 4 - 1.5f * a * 0.01f;
    return 0;
}

uint32_t FinalStrike(CChara* f) {
    CChara* held = f->owner;
    if (!held) return 1;
    SetMotionEntry(f, 89);
    if (!f->IsMotionNearEnd(kFinalStrikeFar)) {
        SetCameraPose(f, kFinalStrikeCamera);
        if (Pulse(f->effectTimer, kFinalMarkPulse))
            FreeEffect(f, EFFECT_FINAL_MARK, AtPlace(&held->position, &held->facing));
        return 0;
    }
    SetCameraPose(f, kFinalImpactCamera, held);
    if (!f->IsMotionNearEnd(kFinalStrikeNear)) return 0;
    // The centre is taken anew on each frame, so the sparks and the explosion stay on the caught
    // fighter if it moves.
    const CkldVector3 sphere = SphereCentre(held, 1);
    if (Pulse(f->effectTimer, kFinalImpactPulse)) {
        const EffectPlace onSphere = {&sphere, nullptr, CODE_TARGET_SPHERE, ATTACH_NONE};
        FreeEffect(f, EFFECT_IMPACT_SPARK, onSphere);
        FreeEffect(f, EFFECT_IMPACT_DIFFUSION, onSphere);
    }
    // The launch sound and the blast belong to the first frame of the impact; the counter was set
    // to 0 at the end of the combo for this.
    if (f->skillCounter == 0) {
        SoundAt(f, SOUND_LAUNCH, &sphere);
        FreeEffect(f, EFFECT_IMPACT_BLAST, AtPlace(&sphere));
        f->skillCounter = 1;
    }
    SetMotionEntry(held, 44);
    f->cameraHoldTime = 0.2f;
    // This timer starts to run only at the impact, so the 2 s do not include the wind-up of the
    // strike.
    if (!CountUp(f->phaseTimer, kFinalStrikeTime)) return 0;
    f->skillPhase = 6;
    f->phaseTimer = kFinalClosing;
    // The explosion is placed at the sphere without a direction, and the final blow is dealt to
    // the caught fighter on the same frame, as the phase moves on.
    FireShot(f, SHOT_EXPLOSION, sphere, nullptr, 200, f->target);
    HeavyFinalBlow(f, held);
    SetMotionEntry(f, 91);
    f->StopLoopSound();
    return 0;
}

uint32_t FinalClosing(CChara* f) {
    SetCameraPose(f, kFinalCloseCamera);
    CountDown(f->phaseTimer);
    // The timer starts at 0.8, so the closing view holds for 0.5 s before the circle goes and the
    // darkness lifts; the skill ends when the last 0.3 s have run out.
    if (f->phaseTimer > kFinalLighten) return 0;
    CircleVanish(f, kBrynCircle);
    f->FadeOutSkillDarkness();
    if (f->phaseTimer > 0) return 0;
    f->SetWeaponAnimation(0, 1);
    CameraOff(f);
    return FinishSkill(f, SKILL_DONE_FINAL);
}

uint32_t SkillBryn4(CChara* f) {
    // The place in this table is the phase number that the handlers write to skillPhase, so a
    // handler put in between shifts the rest: FinalCatchWait sets 4 to reach FinalCombo. A handler
    // returns 0 to go on, and 1 when the catch missed or the caught fighter is gone.
    static uint32_t (*const kPhases[])(CChara*) = {FinalOpening, FinalCatchWait, FinalDash,   FinalNewCircle,
                                                   FinalCombo,   FinalStrike,    FinalClosing};
    // A phase past the table gives the same 1 as a missed catch instead of reading beyond the
    // array.
    return f->skillPhase < std::size(kPhases) ? kPhases[f->skillPhase](f) : 1;
}

const SkillRoutineEntry kBrynRoutines[] = {
    {25, FighterOnly<SkillBryn0>}, {26, FighterOnly<SkillBryn1>}, {27, FighterOnly<SkillBryn2>},
    {28, FighterOnly<SkillBryn3>}, {29, FighterOnly<SkillBryn4>},
};
} // namespace

void InstallBrynSkills() {
    // The count is taken from the array, so a routine added to the table is installed without a
    // change here.
    InstallRoutineEntries(kBrynRoutines, std::size(kBrynRoutines));
}
