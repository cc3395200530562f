// Orvela's skills: a ring of light shots, a chargeable beam, a frontal barrier and the big
// beam after a long charge.
#include "engine/sound/sound.h"
#include "fighter/chara.h"
#include "skills/skill_camera.h"
#include "skills/skill_characters.h"
#include "skills/skill_charge.h"
#include "skills/skill_effects.h"
#include "skills/skill_sets.h"
#include "skills/skill_steps.h"

#include <iterator>

namespace {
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
    EFFECT_BIG_CHARGE_LOOP = 64,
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
    uint32_t count;
    float step;
} kRing[2] = {{6, 60}, {12, 30}};
const float kRingAim = 0.6f, kRingRecovery = 0.3f;

// The beam: aiming below and at full charge, and its camera.
const float kBeamAim[2] = {0.45f, 0.8f};
const float kBeamAimLimit = 15, kBeamClosing = 0.6f;
const BodyCameraRamp kBeamAimCamera = {-1, -26, 1, -3.4f, 0.3f, -9, 0, 10, 65, 1};
const CCameraKey kFullBeamKeys[] = {CameraKey(0, {23, 30, 148, -2, 5, -18}),
                                    CameraKey(0.6f, {40, 45, 150, -7, -7, -10})};

// The barrier below and at full charge.
const struct {
    uint8_t motion, voice;
    uint16_t appear, loop, vanish;
    uint8_t kind;
    float radius;
} kBarrier[2] = {{68, 35, 57, 58, 59, 2, 4.5f}, {71, 36, 60, 61, 62, 4, 6}};
const float kBarrierArc = 95, kBarrierTime = 2.0f;

// The big beam.
const uint8_t kCartridges = 6;
const float kLoopSoundFrom = 4.2f, kBigBeamRelease = 0.93f, kBigBeamTime = 2.2f, kBigBeamClosing = 1.0f;
const float kBigBeamAimLimit = 25;

// Orvela's charge: on the first fill the weapon loads a cartridge (once per skill: the
// counter marks it).
void Charge(CChara* f, const EffectPlace& cartridge) {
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

void AfterPulse(CChara* f) {
    if (Pulse(f->effectTimer, kPulse)) FreeEffect(f, EFFECT_AFTER_PULSE, FollowPoint(f, 0));
}

// The afterglow ahead of the fighter, where the big beam starts.
void AfterPulseAhead(CChara* f) {
    if (!Pulse(f->effectTimer, kPulse)) return;
    const CkldVector3 at = Ahead(f, 0, 4, -6);
    FreeEffect(f, EFFECT_AFTER_PULSE, AtPlace(&at));
}

// The beam's charge effects: the first play in slot 6 followed by its loop and the beam's
// glow in slot 7.
void RenewBeamCharge(CChara* f) {
    if (!HasSlotFinished(f, 6)) return;
    LoopEffect(f, EFFECT_BEAM_CHARGE_LOOP, 6, FollowBody(f));
    LoopEffect(f, EFFECT_BEAM_FULL, 7, FollowBody(f));
}

uint32_t SkillOrvela0(CChara* f) {
    const bool full = IsFullyCharged(f);
    switch (f->skillPhase) {
    case 0:
        SetMotionEntry(f, 66);
        f->SwitchWeapon(0);
        if (CircleStep(f, kOrvelaCircle)) f->PlayVoice(23);
        TurnYawToTarget(f, 300);
        if (f->state == CHARA_SKILL) f->skillPhase = 1;
        Charge(f, AtPoint(f, 0));
        if (f->IsMotionFinished()) {
            if (!HasLoopSound(f)) LoopSoundAt(f, SOUND_CHARGING, AttachPoint(f, 0));
            if (Pulse(f->effectTimer, kPulse)) FreeEffect(f, EFFECT_CHARGE_PULSE, FollowPoint(f, 0));
        }
        return 0;
    case 1:
        SetBodyCamera(f, kDrawBackRamp, f->phaseTimer);
        CircleLoop(f, kOrvelaCircle);
        if (!CountUp(f->phaseTimer, kRingAim)) return 0;
        CameraOff(f);
        SetMotionEntry(f, 69);
        CircleVanish(f, kOrvelaCircle);
        FreeEffect(f, EFFECT_MUZZLE_FLASH, AtPoint(f, 0));
        FireRing(f, SHOT_RING, *AttachPoint(f, 0), kRing[full].count, kRing[full].step);
        f->StopLoopSound();
        f->skillPhase = 2;
        f->phaseTimer = kRingRecovery;
        f->skillArmour = 0;
        SoundAt(f, SOUND_RING, AttachPoint(f, 0));
        f->PlayVoice(24);
        return 0;
    default:
        AfterPulse(f);
        if (f->IsMotionFinished() && CountDown(f->phaseTimer)) return FinishSkill(f, SKILL_DONE_FIRST);
        return 0;
    }
}

uint32_t SkillOrvela1(CChara* f) {
    const bool full = IsFullyCharged(f);
    switch (f->skillPhase) {
    case 0:
        SetMotionEntry(f, 67);
        f->SwitchWeapon(1);
        Charge(f, AtPoint(f, 0));
        CircleStep(f, kOrvelaCircle);
        f->TurnTowardTarget(300);
        if (f->state != CHARA_SKILL && !MotionTimeAtEndLess(f, 0.8f)) return 0;
        f->SetWeaponAnimation(2, 1);
        FreeEffect(f, EFFECT_CARTRIDGE, AtPoint(f, 0));
        f->skillPhase = 1;
        return 0;
    case 1:
        SetMotionEntry(f, 67);
        f->TurnTowardTarget(300);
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
            if (IsFullyCharged(f)) LoopEffect(f, EFFECT_FULL_GLOW, 8, FollowPoint(f, 0, true));
        }
        return 0;
    case 2: {
        if (CChara* t = f->target) TurnToward(f, t->position, 420);
        f->FadeInSkillDarkness();
        CircleLoop(f, kOrvelaCircle);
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
        FireHeldShot(f, 0, SHOT_BEAM, muzzle, &aim, f->skillMeter, nullptr);
        f->skillPhase = 3;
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
        if (!CountDown(f->phaseTimer)) return 0;
        CircleVanish(f, kOrvelaCircle);
        f->StopLoopSound();
        f->ReleaseEffectSlot(6);
        f->ReleaseEffectSlot(7);
        f->skillPhase = 4;
        f->phaseTimer = kBeamClosing;
        f->shots[0] = nullptr;
        f->skillArmour = 0;
        return 0;
    default:
        Closing(f);
        AfterPulse(f);
        return CountDown(f->phaseTimer) ? FinishSkill(f, SKILL_DONE_SECOND) : 0;
    }
}

uint32_t SkillOrvela2(CChara* f) {
    const auto& barrier = kBarrier[IsFullyCharged(f)];
    switch (f->skillPhase) {
    case 0:
        Charge(f, FollowPoint(f, 0, true));
        if (f->state == CHARA_SKILL) f->skillPhase = 1;
        return 0;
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
        if (HasSlotFinished(f, 5)) LoopEffect(f, barrier.loop, 5, FollowBody(f));
        if (!CountDown(f->phaseTimer)) return 0;
        f->ReleaseEffectSlot(5);
        FreeEffect(f, barrier.vanish, AtBody(f));
        return FinishSkill(f, SKILL_DONE_THIRD);
    }
}

uint32_t SkillOrvela3(CChara* f) {
    switch (f->skillPhase) {
    case 0: {
        SetMotionEntry(f, 84);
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
        SetCameraPose(f, {9 + 1.8f * f->phaseTimer, -18, 150, 0, 4.4f, -0.7f});
        const bool loopSoundDue = CountUp(f->phaseTimer, kLoopSoundFrom);
        if (f->IsMotionFinished() && f->skillCounter < kCartridges && f->weaponAnim == 0) {
            f->SetWeaponAnimation(2, 1);
            FreeEffect(f, EFFECT_CARTRIDGE, AtPoint(f, 0));
            if (f->skillCounter++ == 0) f->PlayVoice(27);
        }
        if (loopSoundDue && !HasLoopSound(f)) LoopSoundAt(f, SOUND_CHARGING, &f->position);
        if (IsSlotEmpty(f, 6)) return 0;
        if (Pulse(f->effectTimer, kPulse)) {
            const CkldVector3 at = Ahead(f, 0, 4, -6);
            FreeEffect(f, EFFECT_CHARGE_PULSE, AtPlace(&at));
        }
        if (HasSlotFinished(f, 6)) {
            LoopEffect(f, EFFECT_BIG_CHARGE_LOOP, 6, FollowBody(f));
            LoopEffect(f, EFFECT_BEAM_FULL, 7, FollowBody(f));
            f->skillPhase = 1;
            f->phaseTimer = 0;
            f->PlayVoice(28);
        }
        return 0;
    }
    case 1:
        f->TurnTowardTarget(300);
        AfterPulseAhead(f);
        SetMotionEntry(f, 86);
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
        f->shots[0] = nullptr;
        return 0;
    default:
        Closing(f);
        AfterPulseAhead(f);
        if (!CountDown(f->phaseTimer)) return 0;
        CameraOff(f);
        return FinishSkill(f, SKILL_DONE_FOURTH);
    }
}

const SkillRoutineEntry kOrvelaRoutines[] = {
    {0, FighterOnly<SkillOrvela0>},
    {1, FighterOnly<SkillOrvela1>},
    {2, FighterOnly<SkillOrvela2>},
    {3, FighterOnly<SkillOrvela3>},
};
} // namespace

void InstallOrvelaSkills() {
    InstallRoutineEntries(kOrvelaRoutines, std::size(kOrvelaRoutines));
}
