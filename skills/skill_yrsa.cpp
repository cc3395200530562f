// Yrsa's skills: three that act only fully charged (an aimed shot, a blast straight ahead, a
// close strike of the fighter's own spheres), a long incantation that ends in a storm, and the
// final skill's catching shot, long charge, dash, vanishing of the caught fighter behind the
// user, two strikes and the heavy throw.
#include "battle/shot_list.h"
#include "engine/frame_timer.h"
#include "fighter/chara.h"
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
enum : uint16_t {
    EFFECT_PULSE = 19,
    EFFECT_STRIKE_PULSE = 20,
    EFFECT_WIND = 45,
    EFFECT_BLAST_CHARGE = 210,
    EFFECT_SHOT_FLASH = 217,
    EFFECT_SHOT_CHARGE = 218,
    EFFECT_STRIKE = 222,
    EFFECT_INCANTATION = 223,
    EFFECT_GATHERING = 224,
};
enum : uint16_t {
    SOUND_SHOT = 25,
    SOUND_CHARGING = 47,
    SOUND_CIRCLE = 52,
    SOUND_RELEASE = 54,
    SOUND_FIREWORK = 59,
    SOUND_DRAGON = 63,
};
enum : uint8_t { SHOT_AIMED = 54, SHOT_BLAST = 55, SHOT_STORM = 56 };
const float kTurnRate = 300, kAimLimit = 45, kPulse = 0.15f;

// The hold and release voices and the pulse effect of each charged skill.
struct Gate {
    uint8_t hold, release;
    uint16_t pulse;
};
const Gate kShotGate = {23, 24, EFFECT_PULSE}, kBlastGate = {26, 27, EFFECT_PULSE},
           kStrikeGate = {28, 29, EFFECT_STRIKE_PULSE};

// The charge step: RELEASE_FULL when the release actions follow; otherwise the routine's result
// is whether it ended (let go short).
SkillRelease RunGate(CChara* f, const Gate& g) {
    return ChargeGate(f, g.hold, g.release, g.pulse);
}

// The aimed direction from attachment point 0.
CkldVector3 Aim(CChara* f) {
    return AimedDirection(f, *AttachPoint(f, 0), kAimLimit);
}

// The lightened tail of a skill: counted down, then finished with its count.
uint32_t Tail(CChara* f, uint8_t counter) {
    f->FadeOutSkillDarkness();
    return CountDown(f->phaseTimer) ? FinishSkill(f, counter) : 0;
}

uint32_t SkillYrsa0(CChara* f) {
    switch (f->skillPhase) {
    case 0:
        if (const SkillRelease r = RunGate(f, kShotGate); r != RELEASE_FULL) return r == RELEASE_SHORT;
        SoundAt(f, SOUND_FIREWORK, AttachPoint(f, 1));
        LoopSoundAt(f, SOUND_CHARGING, AttachPoint(f, 1));
        FreeEffect(f, EFFECT_SHOT_FLASH, FollowPointOnly(f, 1));
        LoopEffect(f, EFFECT_SHOT_CHARGE, 5, FollowPointOnly(f, 1));
        f->skillPhase = 1;
        return 0;
    case 1: {
        f->FadeInSkillDarkness();
        const float d = f->phaseTimer < 0.3f ? 8 + 13 * f->phaseTimer : 12;
        SetCameraPose(f, {d, 10, 140, 0, 4.5f, 4});
        f->phaseTimer += GetFrameSeconds();
        SetMotionEntry(f, 66);
        f->TurnTowardTarget(kTurnRate);
        if (!f->IsMotionNearEnd(0.25f)) return 0;
        f->ReleaseEffectSlot(5);
        f->StopLoopSound();
        SoundAt(f, SOUND_SHOT, &f->position);
        const CkldVector3 aim = Aim(f);
        FireHeldShot(f, 0, SHOT_AIMED, *AttachPoint(f, 1), &aim, 0, f->target);
        f->skillPhase = 2;
        f->phaseTimer = 0.4f;
        f->skillArmour = 0;
        return 0;
    }
    default:
        return Tail(f, SKILL_DONE_FIRST);
    }
}

// The blast's three charge effects, each started 0.15 s behind the one before.
const struct {
    uint8_t slot;
    float start;
} kBlastCharges[] = {{5, 0}, {6, -0.15f}, {7, -0.3f}};

uint32_t SkillYrsa1(CChara* f) {
    switch (f->skillPhase) {
    case 0:
        if (const SkillRelease r = RunGate(f, kBlastGate); r != RELEASE_FULL) return r == RELEASE_SHORT;
        SoundAt(f, SOUND_CIRCLE, AttachPoint(f, 1));
        LoopSoundAt(f, SOUND_CHARGING, AttachPoint(f, 1));
        for (const auto& c : kBlastCharges)
            LoopEffect(f, EFFECT_BLAST_CHARGE, c.slot, FollowPointOnly(f, 1), c.start);
        f->skillPhase = 1;
        return 0;
    case 1: {
        const float k = std::min(f->phaseTimer, 1.0f);
        SetCameraPose(f, {16 * k, 10, -120, 10 * k, 4.5f, 12 * k});
        f->phaseTimer += GetFrameSeconds();
        f->FadeInSkillDarkness();
        SetMotionEntry(f, 67);
        f->TurnTowardTarget(kTurnRate);
        if (!f->IsMotionNearEnd(0.15f)) return 0;
        f->skillPhase = 2;
        for (const auto& c : kBlastCharges)
            f->ReleaseEffectSlot(c.slot);
        f->StopLoopSound();
        SoundAt(f, SOUND_SHOT, AttachPoint(f, 1));
        SoundAt(f, SOUND_DRAGON, AttachPoint(f, 1));
        const CkldVector3 ahead = Forward(f);
        FireShot(f, SHOT_BLAST, *AttachPoint(f, 1), &ahead, 0, f->target);
        f->phaseTimer = 0.6f;
        f->skillArmour = 0;
        return 0;
    }
    default:
        return Tail(f, SKILL_DONE_SECOND);
    }
}

// The close strike: the spheres of mask 4, each fighter hit once.
const SkillStrike kCloseStrike = {4, 30, 4.5f, 12, 2, 0xFFFF};
const float kStrikeTime = 1.2f, kStrikeArmourEnd = 0.2f;

uint32_t SkillYrsa2(CChara* f) {
    switch (f->skillPhase) {
    case 0:
        if (const SkillRelease r = RunGate(f, kStrikeGate); r != RELEASE_FULL) return r == RELEASE_SHORT;
        f->skillPhase = 1;
        return 0;
    case 1:
        SetMotionEntry(f, 68);
        f->TurnTowardTarget(kTurnRate);
        if (!f->IsMotionFinished()) return 0;
        f->skillPhase = 2;
        // At the own position and facing, following the position only.
        FreeEffect(f, EFFECT_STRIKE, {&f->position, &f->facing, 0, ATTACH_NONE});
        f->phaseTimer = kStrikeTime;
        ArmStrike(f, kCloseStrike);
        return 0;
    default: {
        const bool done = CountDown(f->phaseTimer);
        if (f->phaseTimer <= kStrikeArmourEnd) f->skillArmour = 0;
        return done ? FinishSkill(f, SKILL_DONE_THIRD) : 0;
    }
    }
}

// The incantation's sweeping camera (two cuts) and the release's two keys.
const CCameraKey kIncantationKeys[] = {
    CameraKey(0, {5, 20, 180, -0.2f, 2.2f, 0.2f}),    CameraKey(1.8f, {5, 20, 180, -0.2f, 6.3f, -1.3f}),
    CameraKey(1.8f, {10, -15, 150, 0, 4.6f, -0.7f}),  CameraKey(8.6f, {20, -15, 150, 0, 4.6f, -0.7f}),
    CameraKey(10.3f, {20, -15, 150, 0, 4.6f, -0.7f}), CameraKey(10.3f, {2, 22, 8, -2.8f, 4.4f, 1.8f}),
};
const CCameraKey kReleaseKeys[] = {
    CameraKey(0, {8.8f, -32, 130, 1.9f, 4.6f, -8.5f}),
    CameraKey(0.7f, {19, 15, 30, -5.8f, 4.5f, -7}),
};
const SkillCameraPose kStormCamera = {19, 15, 30, -5.8f, 4.5f, -7};
const float kIncantationTime = 14.7f, kGatheringStart = 2.5f, kStormTime = 1.7f, kStormQuake = 0.2f;

uint32_t SkillYrsa3(CChara* f) {
    switch (f->skillPhase) {
    case 0:
        SetCameraFromKeys(f, kIncantationKeys, int32_t(std::size(kIncantationKeys)), f->phaseTimer);
        SetMotionEntry(f, 84);
        f->TurnTowardTarget(kTurnRate);
        f->FadeInSkillDarkness();
        f->phaseTimer += GetFrameSeconds();
        if (IsSlotEmpty(f, 5)) {
            LoopEffect(f, EFFECT_INCANTATION, 5, FollowBody(f));
            f->PlayVoice(30);
        } else if (!IsSlotEmpty(f, 6)) {
            if (Pulse(f->effectTimer, kPulse)) {
                const CkldVector3 at = *AttachPoint(f, 2);
                FreeEffect(f, EFFECT_PULSE, AtPlace(&at));
            }
        } else if (f->phaseTimer >= kGatheringStart) {
            LoopEffect(f, EFFECT_GATHERING, 6, FollowPointOnly(f, 2));
        }
        if (f->phaseTimer < kIncantationTime) return 0;
        f->skillPhase = 1;
        f->phaseTimer = 0;
        f->ReleaseEffectSlot(5);
        f->ReleaseEffectSlot(6);
        LoopEffect(f, EFFECT_GATHERING, 5, FollowPointOnly(f, 0));
        f->PlayVoice(31);
        return 0;
    case 1: {
        SetCameraFromKeys(f, kReleaseKeys, int32_t(std::size(kReleaseKeys)), f->phaseTimer);
        f->phaseTimer += GetFrameSeconds();
        SetMotionEntry(f, 86);
        f->TurnTowardTarget(kTurnRate);
        if (!f->IsMotionFinished()) return 0;
        SoundAt(f, SOUND_RELEASE, &f->position);
        // The storm flies without a target, also when the fighter has one.
        const CkldVector3 aim = Aim(f);
        FireHeldShot(f, 0, SHOT_STORM, *AttachPoint(f, 0), &aim, 0, nullptr);
        f->skillPhase = 2;
        f->phaseTimer = kStormTime;
        f->ReleaseEffectSlot(5);
        return 0;
    }
    case 2:
        SetCameraPose(f, kStormCamera);
        QuakeStage(kStormQuake);
        if (Pulse(f->effectTimer, kPulse)) FreeEffect(f, EFFECT_WIND, AtBody(f));
        if (!CountDown(f->phaseTimer)) return 0;
        f->skillPhase = 3;
        f->phaseTimer = 1;
        f->shots[0] = nullptr; // the storm flies on
        return 0;
    default:
        return Tail(f, SKILL_DONE_FOURTH);
    }
}

// ---- The final skill ----
enum : uint16_t {
    EFFECT_BANISH = 6,
    EFFECT_GLOW = 26,
    EFFECT_FLASH = 32,
    EFFECT_ARRIVAL = 212,
    EFFECT_SLASH = 213,
    EFFECT_HOLD = 231,
    EFFECT_BLADE_LIGHT = 232,
    EFFECT_BLADE = 233,
    EFFECT_LAST_STRIKE = 234,
};
enum : uint16_t { SOUND_SLASH = 23, SOUND_SPARK = 29, SOUND_DRAW = 60, SOUND_BLADE = 61 };
const uint8_t SHOT_CATCH = 57;
// Attach codes: the target's position (and facing), point 0, the weapon's angles, and the
// target's body sphere (point 77 or sphere 61 of the fighter's own when it has them).
const uint8_t CODE_TARGET = 1, CODE_POINT_0 = 5, CODE_WEAPON_ANGLES = 2, CODE_TARGET_SPHERE = 82;

const CCameraKey kChargeKeys[] = {
    CameraKey(0, {1.5f, 35, -150, 2.2f, 3.5f, 3.2f}),
    CameraKey(3.6f, {10, 10, -180, 0, 3.5f, -1.2f}),
    CameraKey(5.6f, {10, 10, -180, 0, 3.5f, -1.2f}),
};
const CCameraKey kDrawKeys[] = {
    CameraKey(0, {1, 0, 105, 0, 3.5f, 6}),
    CameraKey(0.3f, {1, 0, 105, 0, 3.5f, 6}),
    CameraKey(1.4f, {6, 26, 210, 4.2f, 3.2f, 5.3f}),
};
const CCameraKey kFirstStrikeKeys[] = {
    CameraKey(0, {6.2f, -25, -160, -3.4f, 4.5f, 7.2f}),
    CameraKey(2.2f, {1, -38, -135, -2.8f, 1.5f, 5.2f}),
};
const SkillCameraPose kFadeInCamera = {1, 8, 175, -1.2f, 5.2f, 5.5f};
const SkillCameraPose kBehindCamera = {6.2f, 25, -160, -3.4f, 4.5f, 7.2f};
const SkillCameraPose kLastStrikeCamera = {20, 28, -50, -2.2f, 5.8f, -9.7f};
const float kOpeningPose = 0.8f, kChargeCamera = 0.9f, kChargeTime = 10.8f, kArrivalGap = 15;
const float kBehindGap = 2, kHiddenTime = 0.5f, kFirstStrikeHold = 1.2f, kLastStrikeTime = 1.6f;
const float kHeldCameraHold = 0.15f, kSlashPulse = 0.1f;

// The caught fighter's motion entry k, from its own table (restarted or not).
void HeldMotion(CChara* b, uint8_t k) {
    b->SetMotion(b->motionTable[k], 0, 0);
}

// Effect e at the caught fighter: its position and facing, following neither or both.
void AtHeld(CChara* f, CChara* b, uint16_t e, bool follow) {
    const uint8_t code = follow ? CODE_TARGET : ATTACH_NONE;
    FreeEffect(f, e, {&b->position, &b->facing, code, code});
}

// The blade's light and two glows (the second 0.1 s behind) in slots 7, 8 and 5, following
// the caught fighter's body sphere.
void LightHeld(CChara* f, CChara* b) {
    const EffectPlace p = {b->GetHitSphereCentre(1) ? b->GetHitSphereCentre(1) : &b->position, nullptr,
                           CODE_TARGET_SPHERE, ATTACH_NONE};
    LoopEffect(f, EFFECT_BLADE_LIGHT, 7, p);
    LoopEffect(f, EFFECT_GLOW, 8, p);
    LoopEffect(f, EFFECT_GLOW, 5, p, -0.1f);
}

// The opening and the catching shot 0.2 s before the end of the aiming motion.
uint32_t FinalOpening(CChara* f) {
    f->TurnTowardTarget(kTurnRate);
    FinalOpeningStep(f);
    if (f->phaseTimer < kOpeningPose) {
        SetMotionEntry(f, 0);
        return 0;
    }
    SetMotionEntry(f, 47);
    if (!f->IsMotionNearEnd(0.2f)) return 0;
    f->skillPhase = 1;
    const CkldVector3 aim = Aim(f);
    FireHeldShot(f, 0, SHOT_CATCH, *AttachPoint(f, 0), &aim, 0, f->target);
    f->phaseTimer = 3;
    f->skillCounter = 0;
    f->effectTimer = 0;
    CameraOff(f);
    f->PlayVoice(32);
    return 0;
}

// The long charge, its camera applied from 0.9 s on; protected from 10.8 s.
void FinalCharge(CChara* f) {
    f->phaseTimer += GetFrameSeconds();
    if (f->phaseTimer < kChargeCamera) return;
    SetCameraFromKeys(f, kChargeKeys, int32_t(std::size(kChargeKeys)), f->phaseTimer);
    if (IsSlotEmpty(f, 6)) {
        LoopEffect(f, EFFECT_BLADE_LIGHT, 6, FollowPointOnly(f, 0));
        LoopEffect(f, EFFECT_GLOW, 7, FollowPointOnly(f, 0));
        LoopEffect(f, EFFECT_GLOW, 8, FollowPointOnly(f, 0), -0.1f);
        f->PlayVoice(33);
        LoopSoundAt(f, SOUND_SPARK, AttachPoint(f, 1));
    }
    SetMotionEntry(f, 85);
    f->TurnTowardTarget(kTurnRate);
    if (f->phaseTimer < kChargeTime) return;
    f->skillPhase = 3;
    f->phaseTimer = 0;
    f->state = CHARA_PROTECTED_SKILL;
}

// The weapon drawn at the end of its motion.
void FinalDraw(CChara* f) {
    SetCameraFromKeys(f, kDrawKeys, int32_t(std::size(kDrawKeys)), f->phaseTimer);
    f->phaseTimer += GetFrameSeconds();
    SetMotionEntry(f, 87);
    f->TurnTowardTarget(kTurnRate);
    if (!f->IsMotionFinished()) return;
    f->ReleaseEffectSlot(7);
    f->ReleaseEffectSlot(8);
    LoopEffect(f, EFFECT_BLADE, 6, {AttachPoint(f, 0), &f->weaponRotation, CODE_POINT_0, CODE_WEAPON_ANGLES});
    const CkldVector3 at = *AttachPoint(f, 0);
    FreeEffect(f, EFFECT_FLASH, AtPlace(&at));
    SoundAt(f, SOUND_DRAW, &at);
    LoopSoundAt(f, SOUND_BLADE, AttachPoint(f, 0));
    f->PlayVoice(34);
    f->SwitchWeapon(2);
    f->skillPhase = 4;
    f->phaseTimer = 0;
}

// The dash at the caught fighter, stopping 15 units beyond its radius.
void FinalDash(CChara* f, CChara* b) {
    const CkldVector3 v = b->position - f->position;
    f->TurnYawToward(&v, kTurnRate);
    f->TurnPitchToward(&v, kTurnRate);
    f->position += v.Normalized() * (f->dashSpeed * GetFrameSeconds());
    if ((b->position - f->position).Length() > b->radius + kArrivalGap) return;
    f->skillPhase = 5;
    f->phaseTimer = 0;
    f->ReleaseEffectSlot(5);
    AtHeld(f, b, EFFECT_ARRIVAL, false);
    HeldMotion(b, 14);
    b->dashAngle = 180;
    AtHeld(f, b, EFFECT_BANISH, true);
    f->PlayVoice(35);
}

// The caught fighter fades out, reappears behind the fighter after 0.5 s and fades in.
void FinalBehind(CChara* f, CChara* b) {
    const float dt = GetFrameSeconds();
    if (b->dashAngle >= 0) {
        b->alpha -= 2 * dt;
        if (b->alpha > 0) return;
        b->dashAngle = -1;
        b->alpha = 0;
        AtHeld(f, b, EFFECT_BANISH, true);
        return;
    }
    if (!CountUp(f->phaseTimer, kHiddenTime)) return;
    if (f->motion != f->motionTable[91]) {
        b->position =
            f->position + TurnedByFacing(f, CkldVector3::Make(1, 0, b->radius + f->radius + kBehindGap));
        const CkldVector3 back = f->position - b->position;
        b->TurnYawToward(&back, 0);
        b->TurnPitchToward(&back, 0);
        SetMotionEntry(f, 91);
    } else if (f->IsMotionNearEnd(0.8f)) {
        HeldMotion(b, 61);
    }
    if (b->alpha < 1) {
        b->alpha += 4 * dt;
        if (b->IsMotionFinished()) HeldMotion(b, 0);
        SetCameraPose(f, kFadeInCamera);
        return;
    }
    if (b->motion != b->motionTable[61]) HeldMotion(b, 0);
    b->alpha = 1;
    if (f->IsMotionNearEnd(0.3f)) SetCameraPose(f, kBehindCamera);
    if (!f->IsMotionFinished()) return;
    SoundAt(f, SOUND_SLASH, AttachPoint(f, 0));
    f->skillPhase = 6;
    f->phaseTimer = 0;
    HeldMotion(b, 43);
    LightHeld(f, b);
}

void FinalFirstStrike(CChara* f) {
    f->phaseTimer += GetFrameSeconds();
    if (f->phaseTimer < kFirstStrikeHold) {
        f->cameraHoldTime = kHeldCameraHold;
        return;
    }
    SetCameraFromKeys(f, kFirstStrikeKeys, int32_t(std::size(kFirstStrikeKeys)), f->phaseTimer);
    SetMotionEntry(f, 93);
    for (uint8_t slot : {5, 7, 8})
        f->ReleaseEffectSlot(slot);
    if (!f->IsMotionFinished()) return;
    f->PlayVoice(36);
    f->skillPhase = 7;
    f->phaseTimer = 0;
}

// The last strike: the slashes every 0.1 s from 0.5 s before the motion's end, the heavy throw
// 1.5 s after that (the timer starts at 0.1).
uint32_t FinalLastStrike(CChara* f, CChara* b) {
    SetMotionEntry(f, 88);
    if (f->motionTime >= 0.35f) {
        if (IsSlotEmpty(f, 7)) {
            LightHeld(f, b);
            SoundAt(f, SOUND_SHOT, b->GetHitSphereCentre(1) ? b->GetHitSphereCentre(1) : &b->position);
        } else {
            f->cameraHoldTime = kHeldCameraHold;
        }
    }
    if (!f->IsMotionNearEnd(0.5f)) return 0;
    SetCameraPose(f, kLastStrikeCamera);
    f->cameraHoldTime = kHeldCameraHold;
    if (Pulse(f->effectTimer, kSlashPulse)) AtHeld(f, b, EFFECT_SLASH, false);
    HeldMotion(b, 44);
    if (f->phaseTimer == 0) {
        AtHeld(f, b, EFFECT_LAST_STRIKE, false);
        f->phaseTimer += 0.1f;
    }
    if (!CountUp(f->phaseTimer, kLastStrikeTime)) return 0;
    CkldVector3 n = (b->position - f->position).Normalized();
    HeavyFinalBlow(f, b, 400, 200, 10);
    f->TurnYawToward(&n, 0);
    return FinishSkill(f, SKILL_DONE_FINAL);
}

uint32_t SkillYrsa4(CChara* f) {
    CChara* b = f->owner;
    switch (f->skillPhase) {
    case 0:
        return FinalOpening(f);
    case 1: {
        const CatchWait w = RunCatchWait(f, false);
        if (w == CATCH_MISSED) return 1;
        if (b && IsSlotEmpty(f, 5))
            LoopEffect(f, EFFECT_HOLD, 5, {&b->position, &b->facing, CODE_TARGET, ATTACH_NONE});
        if (w == CATCH_READY) {
            f->skillPhase = 2;
            f->phaseTimer = 0;
        }
        return 0;
    }
    case 2:
        FinalCharge(f);
        return 0;
    case 3:
        FinalDraw(f);
        return 0;
    case 4:
        SetMotionEntry(f, 89);
        if (!f->IsMotionNearEnd(0.2f)) return 0;
        CameraOff(f);
        if (!b) return 1;
        FinalDash(f, b);
        return 0;
    case 5:
        if (!b) return 1;
        FinalBehind(f, b);
        return 0;
    case 6:
        if (!b) return 1;
        FinalFirstStrike(f);
        return 0;
    default:
        return b ? FinalLastStrike(f, b) : 1;
    }
}

const SkillRoutineEntry kYrsaRoutines[] = {
    {10, FighterOnly<SkillYrsa0>}, {11, FighterOnly<SkillYrsa1>}, {12, FighterOnly<SkillYrsa2>},
    {13, FighterOnly<SkillYrsa3>}, {14, FighterOnly<SkillYrsa4>},
};
} // namespace

void InstallYrsaSkills() {
    InstallRoutineEntries(kYrsaRoutines, std::size(kYrsaRoutines));
}
