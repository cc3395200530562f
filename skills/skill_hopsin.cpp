// Hopsin's skills, all built on the bits: the shot pose that sends them to a small ring, the
// charged beam, the shield that needs a full charge, the barrage of the main beam and one beam
// per placed bit ending in a burst of scattered shots, and the final skill made together with
// a partner who catches a fighter and passes its power on before the beams pin the caught one.
#include "battle/shot_list.h"
#include "engine/frame_timer.h"
#include "engine/math/matrix.h"
#include "fighter/chara.h"
#include "platform/sys.h"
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
    EFFECT_BLAST = 10,
    EFFECT_SPARKLE = 24,
    EFFECT_MUZZLE_FLASH = 28,
    EFFECT_WIND = 45,
    EFFECT_PARTNER_POWER = 185,
    EFFECT_CIRCLE_OPEN = 188,
    EFFECT_CIRCLE_LOOP = 189,
    EFFECT_CIRCLE_CLOSE = 190,
    EFFECT_BUILD_UP = 194,
    EFFECT_BUILD_UP_LOOP = 195,
    EFFECT_BIT_GLOW = 202,
    EFFECT_BIT_GLOW_LOOP = 204,
    EFFECT_BURST = 206,
};
enum : uint16_t {
    SOUND_SHOT = 24,
    SOUND_BEAM = 25,
    SOUND_SPARK_LOOP = 28,
    SOUND_CHARGING = 45,
    SOUND_PASS = 54,
};
// The second circle: under the shield, and behind the fighter while the bits fire.
const CircleEffects kHopsinCircle = {199, 200, 201};
const uint8_t POINT_MUZZLE = 0, SPHERE_BACK = 9;
const uint8_t SLOT_CIRCLE = 5, SLOT_BUILD_UP = 6, SLOT_FIRST_BIT_GLOW = 7;
// Bit k glows in slot 7 + k and fires into shot pointer 1 + k: the formation takes 18 bits.
const uint8_t kFormationBits = 18;
enum : uint8_t { BIT_RING_SMALL = 3, BIT_RING_WIDE = 5, BIT_RING_FIRING = 7, BIT_PLACED = 8 };
const float kTurnRate = 300, kPulse = 0.15f;

const CkldVector3* Muzzle(CChara* f) {
    return AttachPoint(f, POINT_MUZZLE);
}

// Where the beams leave: 8 ahead of the muzzle along the facing.
CkldVector3 BeamOrigin(CChara* f) {
    return *Muzzle(f) + TurnedByFacing(f, CkldVector3::Make(0, 0, -8));
}

uint8_t FormationBits(const CChara* f) {
    return f->bits ? std::min(f->bitCount, kFormationBits) : 0;
}

bool IsPlaced(const CChara* f, uint8_t k) {
    return f->bits[k].type == BIT_PLACED;
}

// A sparkle every 0.15 s of the pulse timer.
void Sparkle(CChara* f, const EffectPlace& at) {
    if (Pulse(f->effectTimer, kPulse)) FreeEffect(f, EFFECT_SPARKLE, at);
}

// A two-stage effect kept in a slot: the opening into the empty slot, the loop once the
// opening has played.
void StagedEffect(CChara* f, uint16_t opening, uint16_t loop, uint8_t slot, const EffectPlace& at) {
    if (IsSlotEmpty(f, slot))
        SlotEffect(f, opening, slot, at);
    else if (HasSlotFinished(f, slot))
        LoopEffect(f, loop, slot, at);
}

// The second circle at the back sphere, turning with the fighter.
void BackCircle(CChara* f) {
    StagedEffect(f, kHopsinCircle.appear, kHopsinCircle.loop, SLOT_CIRCLE,
                 FollowSphere(f, SPHERE_BACK, true));
}

// The beam build-up at the muzzle.
void BuildUp(CChara* f) {
    StagedEffect(f, EFFECT_BUILD_UP, EFFECT_BUILD_UP_LOOP, SLOT_BUILD_UP, FollowPoint(f, POINT_MUZZLE, true));
}

// The beams of the main shot pointer and the bits' ones ended and their pointers cleared.
void KillBeams(CChara* f) {
    for (uint8_t j = 0; j <= FormationBits(f); ++j)
        if (CShot*& s = f->shots[j]) {
            s->Kill();
            s = nullptr;
        }
}

// ---- Skill 0: the shot pose and the small ring ----
const float kPoseShot = 0.6f, kPoseEnd = 0.9f;

uint32_t SkillHopsin0(CChara* f) {
    SetMotionEntry(f, 66);
    const float t = f->phaseTimer += GetFrameSeconds();
    SetBodyCamera(f, kDrawBackRamp, t);
    if (t >= kPoseShot && f->skillPhase == 0) {
        FreeEffect(f, EFFECT_MUZZLE_FLASH, AtPlace(Muzzle(f)));
        SoundAt(f, SOUND_SHOT, Muzzle(f));
        SendBitsToRing(f, BIT_RING_SMALL, 4, f->radius);
        f->skillPhase = 1;
        f->skillArmour = 0;
    } else if (t >= kPoseEnd) {
        return FinishSkill(f, SKILL_DONE_FIRST);
    }
    if (f->skillCounter == 0) {
        f->PlayVoice(23);
        f->skillCounter = 1;
    }
    return 0;
}

// ---- Skill 1: the charged beam ----
const uint8_t SHOT_CHARGED_BEAM = 41;
const float kAimTurn = 420, kAimFull = 0.6f, kAimShort = 0.45f, kBeamAimLimit = 15;
const float kBeamQuake = 0.08f, kBeamClosing = 0.6f;

// The charging circle at the muzzle: its opening, then its loop.
void ChargingCircle(CChara* f) {
    if (HasSlotFinished(f, SLOT_CIRCLE))
        LoopEffect(f, EFFECT_CIRCLE_LOOP, SLOT_CIRCLE, FollowPoint(f, POINT_MUZZLE, true));
}

uint32_t SkillHopsin1(CChara* f) {
    switch (f->skillPhase) {
    case 0:
        SetMotionEntry(f, 67);
        ChargeStep(f);
        if (IsSlotEmpty(f, SLOT_CIRCLE)) {
            SlotEffect(f, EFFECT_CIRCLE_OPEN, SLOT_CIRCLE, FollowPoint(f, POINT_MUZZLE, true));
            // Spoken once, even when the circle could not be shown.
            if (f->skillCounter == 0) f->PlayVoice(25);
            f->skillCounter = 1;
        } else {
            ChargingCircle(f);
        }
        f->TurnTowardTarget(kTurnRate);
        if (!f->IsMotionFinished() && f->state != CHARA_SKILL) return 0;
        f->skillPhase = 1;
        LoopSoundAt(f, SOUND_CHARGING, Muzzle(f));
        SlotEffect(f, EFFECT_BUILD_UP, SLOT_BUILD_UP, FollowPoint(f, POINT_MUZZLE, true));
        return 0;
    case 1:
        SetMotionEntry(f, 67);
        ChargeStep(f);
        if (HasSlotFinished(f, SLOT_BUILD_UP))
            LoopEffect(f, EFFECT_BUILD_UP_LOOP, SLOT_BUILD_UP, FollowPoint(f, POINT_MUZZLE, true));
        ChargingCircle(f);
        f->TurnTowardTarget(kTurnRate);
        Sparkle(f, FollowPointOnly(f, POINT_MUZZLE));
        if (f->state != CHARA_SKILL) return 0;
        f->skillPhase = 2;
        f->phaseTimer = 0;
        return 0;
    case 2: {
        const bool full = IsFullyCharged(f);
        if (CChara* target = f->target) {
            const CkldVector3 u = target->position - f->position;
            f->TurnYawToward(&u, kAimTurn);
            f->TurnPitchToward(&u, kAimTurn);
        }
        f->FadeInSkillDarkness();
        SetBodyCamera(f, full ? kAimRamp : kQuickAimRamp, f->phaseTimer);
        Sparkle(f, FollowPointOnly(f, POINT_MUZZLE));
        if (HasSlotFinished(f, SLOT_BUILD_UP))
            LoopEffect(f, EFFECT_BUILD_UP_LOOP, SLOT_BUILD_UP, FollowPoint(f, POINT_MUZZLE, true));
        ChargingCircle(f);
        if (!CountUp(f->phaseTimer, full ? kAimFull : kAimShort)) return 0;
        f->StopLoopSound();
        f->ReleaseEffectSlot(SLOT_BUILD_UP);
        SoundAt(f, SOUND_BEAM, Muzzle(f));
        LoopSoundAt(f, SOUND_SPARK_LOOP, Muzzle(f));
        const CkldVector3 dir = AimedDirection(f, *Muzzle(f), kBeamAimLimit);
        FireHeldShot(f, 0, SHOT_CHARGED_BEAM, BeamOrigin(f), &dir, f->skillMeter, nullptr);
        f->skillPhase = 3;
        f->phaseTimer = 2 * f->skillMeter + 1;
        SetCameraPose(f, kBeamCamera);
        f->PlayVoice(26);
        return 0;
    }
    case 3:
        QuakeStage(kBeamQuake);
        if (Pulse(f->effectTimer, kPulse)) FreeEffect(f, EFFECT_WIND, AtBody(f));
        SetCameraPose(f, kBeamCamera);
        if (!CountDown(f->phaseTimer)) return 0;
        f->StopLoopSound();
        f->shots[0] = nullptr; // the beam runs on by itself
        if (f->ReleaseEffectSlot(SLOT_CIRCLE)) FreeEffect(f, EFFECT_CIRCLE_CLOSE, AtPoint(f, POINT_MUZZLE));
        f->skillPhase = 4;
        f->phaseTimer = kBeamClosing;
        f->skillArmour = 0;
        return 0;
    default:
        f->FadeOutSkillDarkness();
        return CountDown(f->phaseTimer) ? FinishSkill(f, SKILL_DONE_SECOND) : 0;
    }
}

// ---- Skill 2: the shield ----
const uint8_t GUARD_FLAT_SHIELD = 5;
const float kShieldRing = 0.3f, kShieldRaise = 0.4f, kShieldTime = 5.0f;

uint32_t SkillHopsin2(CChara* f) {
    switch (f->skillPhase) {
    case 0:
        if (f->skillStateFlag) ChargeStep(f);
        Sparkle(f, FollowBodySphere(f));
        if (f->state != CHARA_SKILL) return 0;
        if (!IsFullyCharged(f)) return 1;
        f->skillPhase = 1;
        f->PlayVoice(27);
        return 0;
    case 1: {
        SetMotionEntry(f, 68);
        const float t = f->phaseTimer += GetFrameSeconds();
        SetBodyCamera(f, kDrawBackRamp, t);
        if (t < kShieldRing) return 0;
        SendBitsToRing(f, BIT_RING_WIDE, 10, -4);
        f->skillPhase = 2;
        f->phaseTimer = 0;
        return 0;
    }
    case 2:
        f->phaseTimer += GetFrameSeconds();
        SetBodyCamera(f, kDrawBackRamp, kDrawBackRamp.until);
        if (f->phaseTimer < kShieldRaise) return 0;
        SlotEffect(f, kHopsinCircle.appear, SLOT_CIRCLE, FollowBody(f));
        f->barrierType = GUARD_FLAT_SHIELD;
        f->barrierArc = 90;
        f->barrierRadius = 10;
        f->barrierOffset = CkldVector3::Make(0, 5, -4.5f);
        f->skillPhase = 3;
        f->phaseTimer = kShieldTime;
        CameraOff(f);
        f->stateTimer = 0;
        return 0;
    default:
        CircleLoop(f, kHopsinCircle, SLOT_CIRCLE);
        if (!CountDown(f->phaseTimer)) return 0;
        f->ReleaseEffectSlot(SLOT_CIRCLE);
        FreeEffect(f, kHopsinCircle.vanish, AtBody(f));
        SendBitsHome(f);
        return FinishSkill(f, SKILL_DONE_THIRD);
    }
}

// ---- Skill 3: the bit barrage ----
const uint8_t SHOT_MAIN_BEAM = 42, SHOT_BIT_BEAM = 43, SHOT_SCATTER = 44;
const float kFormationWait = 0.6f, kGlowCameraTime = 0.8f, kBarrageAt = 4.2f, kBarrageTime = 1.5f;
const float kBarrageQuake = 0.1f, kBarrageClosing = 1.0f, kScatterOut = 5;
const uint32_t kScatterShots = 25;
const SkillCameraPose kFormationCamera = {37, -20, 150, -0.5f, 4.8f, -10.5f};

// The glow of each placed bit at its muzzle: its opening, then its loop.
void GlowPlacedBits(CChara* f) {
    for (uint8_t k = 0; k < FormationBits(f); ++k)
        if (IsPlaced(f, k))
            StagedEffect(f, EFFECT_BIT_GLOW, EFFECT_BIT_GLOW_LOOP, uint8_t(SLOT_FIRST_BIT_GLOW + k),
                         FollowBitMuzzle(f, k));
}

// A scattered shot's direction: straight up turned by three angles drawn in the order z, y, x.
CkldVector3 ScatterDirection() {
    const float z = float(SysRand() % 360), y = float(SysRand() % 360), x = float(SysRand() % 360);
    CkldMatrix turn;
    turn.SetRotationAngles(x, y, z);
    return CkldVector3::Make(0, 1, 0).Transformed(turn);
}

// The burst at the main beam's end: 25 shots each aimed at one fighter of the list drawn anew.
void ScatterFromBeamEnd(CChara* f, CChara** fighters, uint32_t count) {
    const CShot* beam = f->shots[0];
    const CkldVector3 end = beam->position + beam->step;
    FreeEffect(f, EFFECT_BURST, AtPlace(&end));
    for (uint32_t n = 0; n < kScatterShots; ++n) {
        const CkldVector3 d = ScatterDirection();
        CChara* target = fighters && count > 0 ? fighters[SysRand() % count] : nullptr;
        FireShot(f, SHOT_SCATTER, end + d * kScatterOut, &d, 0, target);
    }
    KillBeams(f);
    f->PlayVoice(30);
}

uint32_t SkillHopsin3(CChara* f, CBattleCamera*, CChara** fighters, uint32_t count) {
    switch (f->skillPhase) {
    case 0:
        SetMotionEntry(f, 67);
        f->TurnTowardTarget(kTurnRate);
        f->FadeInSkillDarkness();
        if (f->skillCounter == 0) {
            SendBitsToRing(f, BIT_RING_FIRING, 11, -6);
            f->PlayVoice(28);
            f->skillCounter = 1;
        }
        SetCameraPose(f, kFormationCamera);
        if (!f->IsMotionFinished()) return 0;
        BackCircle(f);
        if (!CountUp(f->phaseTimer, kFormationWait)) return 0;
        f->skillPhase = 1;
        f->phaseTimer = 0;
        LoopSoundAt(f, SOUND_CHARGING, Muzzle(f));
        return 0;
    case 1: {
        f->TurnTowardTarget(kTurnRate);
        if (f->phaseTimer < kGlowCameraTime)
            SetCameraPose(f, kFormationCamera);
        else
            CameraOff(f);
        BuildUp(f);
        GlowPlacedBits(f);
        if (!CountUp(f->phaseTimer, kBarrageAt)) return 0;
        f->ReleaseEffectSlot(SLOT_BUILD_UP);
        f->StopLoopSound();
        SoundAt(f, SOUND_BEAM, Muzzle(f));
        LoopSoundAt(f, SOUND_SPARK_LOOP, Muzzle(f));
        const CkldVector3 forward = Forward(f);
        FireHeldShot(f, 0, SHOT_MAIN_BEAM, BeamOrigin(f), &forward, 0, nullptr);
        for (uint8_t k = 0; k < FormationBits(f); ++k) {
            if (!IsPlaced(f, k)) continue;
            f->ReleaseEffectSlot(uint8_t(SLOT_FIRST_BIT_GLOW + k));
            FireHeldShot(f, uint8_t(1 + k), SHOT_BIT_BEAM, f->bits[k].muzzle, &forward, 0, nullptr);
        }
        SetCameraPose(f, kReleaseCamera);
        f->skillPhase = 2;
        f->phaseTimer = kBarrageTime;
        f->PlayVoice(29);
        return 0;
    }
    case 2:
        QuakeStage(kBarrageQuake);
        if (!CountDown(f->phaseTimer)) return 0;
        f->StopLoopSound();
        f->phaseTimer = kBarrageClosing;
        f->ReleaseEffectSlot(SLOT_CIRCLE);
        FreeEffect(f, kHopsinCircle.vanish, AtBody(f));
        SendBitsHome(f);
        if (f->shots[0]) ScatterFromBeamEnd(f, fighters, count);
        f->skillPhase = 3;
        return 0;
    default:
        f->FadeOutSkillDarkness();
        return CountDown(f->phaseTimer) ? FinishSkill(f, SKILL_DONE_FOURTH) : 0;
    }
}

const SkillRoutineEntry kHopsinRoutines[] = {{35, FighterOnly<SkillHopsin0>},
                                             {36, FighterOnly<SkillHopsin1>},
                                             {37, FighterOnly<SkillHopsin2>},
                                             {38, SkillHopsin3}};
} // namespace

void InstallHopsinSkills() {
    InstallRoutineEntries(kHopsinRoutines, std::size(kHopsinRoutines));
}
