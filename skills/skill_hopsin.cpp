// Hopsin's skills, all built on the bits: the shot pose that sends them to a small ring, the
// charged beam, the shield that needs a full charge, the barrage of the main beam and one beam
// per placed bit ending in a burst of scattered shots, and the final skill made together with
// a partner who catches a fighter and passes its power on before the beams pin the caught one.
#include "battle/shot_list.h"
#include "engine/frame_timer.h"
#include "engine/math/matrix.h"
#include "fighter/chara.h"
#include "fighter/chara_record.h"
#include "platform/sys/sys.h"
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

// ---- Skill 4: the final skill with the partner ----
const uint32_t kPartnerRecord = 3;
const uint8_t SHOT_CATCH = 33, SHOT_PASS = 46, SHOT_FINAL_BEAM = 47, SHOT_FINAL_BIT_BEAM = 48,
              SHOT_FINAL = 131;
const float kPartnerAim = 1.0f, kPartnerShotNearEnd = 0.23f, kCatchTime = 3.0f, kCatchAimLimit = 45;
const float kGatherTime = 2.5f, kFadeRate = 2.5f, kCloseGap = 10.2f, kBehindDistance = 45;
const float kPassAt = 1.0f, kPassNearEnd = 0.2f, kSecondPass = 0.6f, kPassCameraHold = 0.2f;
const float kKeysFrom = 0.6f, kBeamsAt = 2.1f, kBeamHitGap = 0.12f, kComboOpen = 1.2f;
const float kFinalQuake = 0.12f, kFinalBlowAt = 1.0f, kFinalStrength = 200;
const uint8_t kBeamHits = 14;
const SkillCameraPose kPassCamera = {14, 12, 180, -6, 4.6f, 0};
const SkillCameraPose kCloseInCamera = {12, 15, 155, 0, 4.8f, -1.1f};
const CCameraKey kBeamKeys[] = {CameraKey(0, {40, 4, 20, -0.8f, 4, -16.7f}),
                                CameraKey(1, {9, 4, 135, -0.9f, 5, -5.8f})};

// The partner gone, its effects with it; the skill ends uncounted.
uint32_t Abort(CChara* f) {
    f->RemoveChildren(1, 1);
    return 1;
}

// The partner's side of the fighter, and the camera behind it looking at the target (none
// without a target): 12 further out along the line from the target.
CkldVector3 PartnerSide(CChara* f) {
    return Ahead(f, 6, 4.6f, 0);
}

void FollowCamera(CChara* f) {
    CChara* target = f->target;
    if (!target) return;
    CkldVector3 look;
    target->GetBodySphereCentre(&look);
    CkldVector3 eye = PartnerSide(f);
    eye += (eye - look).Normalized() * 12;
    f->skillCamera.eye = eye;
    f->skillCamera.lookAt = look;
    f->skillCamera.active = 1;
}

// Phase 0: the partner comes beside the fighter, aims and fires the catching shot.
uint32_t CallPartner(CChara* f) {
    SetMotionEntry(f, 0);
    f->FadeInSkillDarkness();
    FollowCamera(f);
    if (f->skillCounter == 0) {
        const CkldVector3 at = Ahead(f, 10, 0, 0);
        f->SpawnChildChara(GetCharaRecord(kPartnerRecord), &at, 0, 1);
        f->skillCounter = 1;
        return 0;
    }
    CChara* p = f->children[0];
    if (!p) return Abort(f);
    p->target = f->target.Get();
    p->TurnTowardTarget(kTurnRate);
    f->phaseTimer += GetFrameSeconds();
    if (f->phaseTimer < kPartnerAim) {
        SetMotionEntry(p, 47);
        return 0;
    }
    SetMotionEntry(p, 48);
    if (!p->IsMotionNearEnd(kPartnerShotNearEnd)) return 0;
    f->skillPhase = 1;
    const CkldVector3 from = *AttachPoint(p, 0);
    SoundAt(f, SOUND_SHOT, &from);
    f->PlayVoice(34);
    const CkldVector3 dir = AimedDirection(p, from, kCatchAimLimit);
    FireHeldShot(f, 0, SHOT_CATCH, from, &dir, 0, f->target);
    f->phaseTimer = kCatchTime;
    return 0;
}

// Phase 1: the wait for the catch.
uint32_t WaitForCatch(CChara* f) {
    FollowCamera(f);
    const CatchWait w = RunPartnerCatchWait(f, kPassCamera);
    if (w == CATCH_MISSED) return Abort(f);
    SetMotionEntry(f, 0);
    if (w == CATCH_READY) {
        f->skillPhase = 2;
        f->phaseTimer = 0;
        f->StartMagicWall();
        f->PlayVoice(31);
    }
    return 0;
}

// Phase 2: the partner turns the fighter's way and gathers its power; then nothing can hit the
// fighter any more.
uint32_t GatherPower(CChara* f) {
    if (CChara* p = f->children[0]) {
        SetMotionEntry(p, 0);
        const CkldVector3 forward = Forward(f);
        p->TurnYawToward(&forward, 360);
        p->TurnPitchToward(&forward, 360);
    }
    SetCameraPose(f, kPassCamera);
    if (!CountUp(f->phaseTimer, kGatherTime)) return 0;
    // The counter marks the power shown, so that a power effect that cannot be shown does not
    // hold the skill here.
    if (f->skillCounter < 2) {
        const CkldVector3 at = PartnerSide(f);
        SlotEffect(f, EFFECT_PARTNER_POWER, SLOT_CIRCLE, AtPlace(&at, &f->facing));
        f->PlayVoice(32);
        f->skillCounter = 2;
        return 0;
    }
    if (!IsSlotEmpty(f, SLOT_CIRCLE) && !HasSlotFinished(f, SLOT_CIRCLE)) return 0;
    f->ReleaseEffectSlot(SLOT_CIRCLE);
    f->skillPhase = 3;
    f->phaseTimer = 0;
    f->state = CHARA_PROTECTED_SKILL;
    return 0;
}

// Phase 3: the fighter closes in on the caught one while the partner fades out, reappears 45
// behind the fighter and fades back in; the bits take the wide ring in front.
uint32_t CloseIn(CChara* f, CChara* held, CChara* p) {
    const float dt = GetFrameSeconds();
    held->TurnTowardTarget(kTurnRate);
    f->TurnTowardTarget(kTurnRate);
    if (p->alpha > 0 && p->dashAngle >= 0) {
        const CkldVector3 d = held->position - f->position;
        const CkldVector3 n = d.Normalized();
        SetMotionEntry(f, 7);
        if (d.Length() >= held->radius + kCloseGap) f->position += n * (f->dashSpeed * dt);
        p->alpha -= kFadeRate * dt;
        SetMotionEntry(p, 14);
        if (p->alpha <= 0) {
            p->alpha = 0;
            p->position = f->position - n * kBehindDistance;
            p->facing = f->facing;
            p->dashAngle = -1; // the move behind is done
            SetMotionEntry(f, 67);
            SendBitsToRing(f, BIT_RING_WIDE, 10, 4);
        }
    } else {
        p->alpha += kFadeRate * dt;
        if (p->alpha >= 1) {
            p->alpha = 1;
            SetMotionEntry(p, 67);
            f->skillPhase = 4;
            f->phaseTimer = 0;
        }
    }
    SetCameraPose(f, kCloseInCamera);
    return 0;
}

// A pass that reaches the fighter shows the partner's power on it.
void PassArrives(CChara* f) {
    f->cameraHoldTime = kPassCameraHold;
    const CkldVector3 body = SphereCentre(f, 1);
    FreeEffect(f, EFFECT_PARTNER_POWER, AtPlace(&body, &f->facing));
}

// Phases 4 and 5: the partner's two passes from its hands into the fighter.
uint32_t PassPower(CChara* f, CChara* p) {
    BackCircle(f);
    const bool first = f->skillPhase == 4;
    if (CountUp(f->phaseTimer, kPassAt)) {
        if (SetMotionEntry(p, first ? 70 : 73) && first) f->PlayVoice(36);
        SetCameraPose(f, kBeamCamera, p);
        if (p->IsMotionNearEnd(kPassNearEnd)) {
            const CkldVector3 from = *AttachPoint(p, first ? 1 : 0);
            SoundAt(f, SOUND_PASS, &from);
            CkldVector3 body;
            f->GetBodyCentre(&body);
            const CkldVector3 dir = (body - from).Normalized();
            FireHeldShot(f, first ? 0 : 1, SHOT_PASS, from, &dir, 0, nullptr);
            if (first) f->PlayVoice(35);
            f->phaseTimer = first ? kSecondPass : 0;
            ++f->skillPhase;
        }
    }
    for (uint8_t k = 0; k < 2; ++k)
        if (CShot* pass = f->shots[k])
            if (pass->HitTestChara(f, 0)) PassArrives(f);
    return 0;
}

// Phase 6: the passes arrive; once both have ended the camera swings round and the bits form the
// firing ring.
uint32_t PassesArrive(CChara* f) {
    bool flying = false;
    for (uint8_t k = 0; k < 2; ++k)
        if (CShot* pass = f->shots[k]) {
            if (pass->HitTestChara(f, 0)) PassArrives(f);
            f->cameraHoldTime = kPassCameraHold;
            flying = flying || f->shots[k] != nullptr;
        }
    if (flying) return 0;
    f->phaseTimer += GetFrameSeconds();
    SetCameraFromKeys(f, kBeamKeys, int32_t(std::size(kBeamKeys)), f->phaseTimer);
    if (f->phaseTimer < kKeysFrom) return 0;
    f->skillPhase = 7;
    f->PlayVoice(33);
    SendBitsToRing(f, BIT_RING_FIRING, 11, -6);
    return 0;
}

// Phase 7: the main beam and one from each placed bit at the caught fighter.
uint32_t FireAtHeld(CChara* f, CChara* held) {
    f->phaseTimer += GetFrameSeconds();
    SetCameraFromKeys(f, kBeamKeys, int32_t(std::size(kBeamKeys)), f->phaseTimer);
    if (f->phaseTimer < kBeamsAt) return 0;
    SoundAt(f, SOUND_BEAM, Muzzle(f));
    LoopSoundAt(f, SOUND_SPARK_LOOP, Muzzle(f));
    const CkldVector3 origin = BeamOrigin(f);
    const CkldVector3 along = (SphereCentre(held, 1) - origin).Normalized();
    FireHeldShot(f, 0, SHOT_FINAL_BEAM, origin, &along, 0, nullptr);
    for (uint8_t k = 0; k < FormationBits(f); ++k)
        if (IsPlaced(f, k))
            FireHeldShot(f, uint8_t(1 + k), SHOT_FINAL_BIT_BEAM, f->bits[k].muzzle, &along, 0, nullptr);
    f->skillPhase = 8;
    f->phaseTimer = 0;
    return 0;
}

// Phase 8: a hit each time a beam touches the caught fighter at least 0.12 s after the last, up
// to 14 in the combo; then the beams end and the heavy hit follows a second later.
uint32_t PinDown(CChara* f, CChara* held) {
    QuakeStage(kFinalQuake);
    if (f->shots[0] && f->hitCount < kBeamHits) {
        SetCameraPose(f, kReleaseCamera);
        f->effectTimer += GetFrameSeconds();
        if (f->effectTimer < kBeamHitGap) return 0;
        for (uint8_t j = 0; j <= FormationBits(f); ++j) {
            CShot* beam = f->shots[j];
            if (!beam || !beam->HitTestChara(held, 0)) continue;
            f->hitCount = uint8_t(f->hitCount + 1);
            f->hitCountTime = kComboOpen;
            f->effectTimer = 0;
            held->SetMotion(held->motionTable[23], 1, 1);
            FreeEffect(f, EFFECT_BLAST, AtPlace(&held->position));
            break;
        }
        return 0;
    }
    // The barrage over: the bits' beams end with the main one (they would fire on long after
    // the skill); the last shot only after the full count.
    const bool pinned = f->shots[0] != nullptr;
    KillBeams(f);
    if (pinned) FireShot(f, SHOT_FINAL, held->position, nullptr, kFinalStrength, f->target);
    const float t = f->phaseTimer += GetFrameSeconds();
    SetCameraPose(f, {t <= 0.5f ? 27 + 18 * t : 36, -30, -125, 2.4f, 3.5f, 20}, held);
    if (t < kFinalBlowAt) return 0;
    const CkldVector3 forward = Forward(f);
    held->ApplyHitReaction(400, 200, &forward, 10, f, 0, 1);
    return 0;
}

uint32_t SkillHopsin4(CChara* f) {
    switch (f->skillPhase) {
    case 0:
        return CallPartner(f);
    case 1:
        return WaitForCatch(f);
    case 2:
        return GatherPower(f);
    default:
        break;
    }
    CChara* held = f->owner;
    CChara* p = f->children[0];
    if (f->skillPhase == 8 && (!held || !p)) {
        // The heavy hit has let the caught fighter go: the partner leaves, the stage lightens.
        f->RemoveChildren(1, 1);
        if (!LightenDone(f)) return 0;
        SendBitsHome(f);
        return FinishSkill(f, SKILL_DONE_FINAL);
    }
    if (!held || !p) return Abort(f);
    switch (f->skillPhase) {
    case 3:
        return CloseIn(f, held, p);
    case 4:
    case 5:
        return PassPower(f, p);
    case 6:
        return PassesArrive(f);
    case 7:
        return FireAtHeld(f, held);
    default:
        return PinDown(f, held);
    }
}

const SkillRoutineEntry kHopsinRoutines[] = {{35, FighterOnly<SkillHopsin0>},
                                             {36, FighterOnly<SkillHopsin1>},
                                             {37, FighterOnly<SkillHopsin2>},
                                             {38, SkillHopsin3},
                                             {39, FighterOnly<SkillHopsin4>}};
} // namespace

void InstallHopsinSkills() {
    InstallRoutineEntries(kHopsinRoutines, std::size(kHopsinRoutines));
}
