// Garro's skills: the magic circle while charging, then a ring of shots standing upright in the
// world, or a beam whose strength is the charge, under a quake and wind; the charged bind from
// circles under the target; four pillars raised around the arena and the shots that fall from
// them; and the final skill, a binding circle, the sword's slashes between banish moves, a
// rush of cuts and the heavy blow.
#include "battle/effect_instance.h"
#include "battle/shot_list.h"
#include "battle/stage_file.h"
#include "engine/frame_timer.h"
#include "engine/math/matrix.h"
#include "fighter/chara.h"
#include "platform/sys/sys.h"
#include "skills/skill_catch.h"
#include "skills/skill_camera.h"
#include "skills/skill_characters.h"
#include "skills/skill_charge.h"
#include "skills/skill_effects.h"
#include "skills/skill_sets.h"
#include "skills/skill_steps.h"

#include <algorithm>
#include <iterator>

namespace {
enum : uint16_t { EFFECT_PULSE = 21, EFFECT_BEAM_PULSE = 26, EFFECT_MUZZLE_FLASH = 28, EFFECT_WIND = 45 };
enum : uint16_t { SOUND_SHOT = 24, SOUND_BEAM = 25, SOUND_SPARK = 28, SOUND_CHARGING = 45 };
enum : uint8_t { SHOT_RING = 14, SHOT_BEAM = 15 };
const CircleEffects kGarroCircle = {77, 78, 79};
const float kTurnRate = 300, kBeamTurnRate = 420, kPulse = 0.15f, kWindUpEnd = 0.4f;

// The wind-up ends near the motion's end or at the release; the charging sound then starts
// unless another looped sound plays.
bool WindUpEnded(CChara* f) {
    if (!f->IsMotionNearEnd(kWindUpEnd) && f->state != CHARA_SKILL) return false;
    if (!HasLoopSound(f)) LoopSoundAt(f, SOUND_CHARGING, AttachPoint(f, 0));
    return true;
}

// The pulse effect at attachment point 0 every 0.15 s.
void PointPulse(CChara* f, uint16_t effect) {
    if (Pulse(f->effectTimer, kPulse)) FreeEffect(f, effect, FollowPointOnly(f, 0));
}

// The charge held after the wind-up, under the circle, until the release.
void HoldCharge(CChara* f, uint8_t motion, bool turn) {
    SetMotionEntry(f, motion);
    if (turn) f->TurnTowardTarget(kTurnRate);
    PointPulse(f, EFFECT_PULSE);
    ChargeStep(f);
    CircleLoop(f, kGarroCircle);
    if (f->state != CHARA_SKILL) return;
    f->skillPhase = 2;
    f->phaseTimer = 0;
}

// The lightened tail of a skill: counted down, then finished with its count.
uint32_t Tail(CChara* f, uint8_t counter) {
    f->FadeOutSkillDarkness();
    return CountDown(f->phaseTimer) ? FinishSkill(f, counter) : 0;
}

// The ring: 12 shots 30 degrees apart at a full charge, else 6 at 60, turned about the world's
// z axis from straight up (the last points straight up), kept in the held entries from 4 on.
void FireRingShots(CChara* f) {
    const CkldVector3 at = *AttachPoint(f, 0);
    FreeEffect(f, EFFECT_MUZZLE_FLASH, AtPlace(&at));
    f->PlayVoice(24);
    const bool full = IsFullyCharged(f);
    const float step = full ? 30.0f : 60.0f;
    const int count = full ? 12 : 6;
    CkldVector3 d = CkldVector3::Make(0, 1, 0);
    CkldMatrix turn;
    turn.SetRotationZ(step);
    for (int k = 1; k <= count; ++k) {
        d.Transform(turn);
        FireHeldShot(f, uint8_t(3 + k), SHOT_RING, at, &d, 0, nullptr);
    }
}

uint32_t SkillGarro0(CChara* f) {
    switch (f->skillPhase) {
    case 0:
        SetMotionEntry(f, 66);
        ChargeStep(f);
        if (CircleStep(f, kGarroCircle)) f->PlayVoice(23);
        if (WindUpEnded(f)) f->skillPhase = 1;
        return 0;
    case 1:
        HoldCharge(f, 66, false);
        return 0;
    case 2:
        f->FadeInSkillDarkness();
        CircleLoop(f, kGarroCircle);
        PointPulse(f, EFFECT_PULSE);
        if (!CountUp(f->phaseTimer, 0.6f)) return 0;
        FireRingShots(f);
        f->StopLoopSound();
        f->phaseTimer = 0.4f;
        f->skillPhase = 3;
        f->skillArmour = 0;
        SoundAt(f, SOUND_SHOT, AttachPoint(f, 0));
        CircleVanish(f, kGarroCircle);
        return 0;
    default:
        return Tail(f, SKILL_DONE_FIRST);
    }
}

// The body camera drawing back while the beam is aimed: twice as fast below a full charge.
const float kBeamLimit = 15, kBeamQuake = 0.08f;

// The beam along the forward direction, or at the target's body within 15 degrees of it, of
// the charge's strength; no target is given to it.
void FireBeam(CChara* f) {
    CameraOff(f);
    f->StopLoopSound();
    SoundAt(f, SOUND_BEAM, AttachPoint(f, 0));
    LoopSoundAt(f, SOUND_SPARK, AttachPoint(f, 0));
    f->PlayVoice(26);
    const CkldVector3 at = *AttachPoint(f, 0);
    const CkldVector3 d = AimedDirection(f, at, kBeamLimit);
    FireHeldShot(f, 0, SHOT_BEAM, at, &d, f->skillMeter, nullptr);
}

uint32_t SkillGarro1(CChara* f) {
    switch (f->skillPhase) {
    case 0:
        SetMotionEntry(f, 67);
        ChargeStep(f);
        if (CircleStep(f, kGarroCircle)) f->PlayVoice(25);
        f->TurnTowardTarget(kTurnRate);
        if (WindUpEnded(f)) f->skillPhase = 1;
        return 0;
    case 1:
        HoldCharge(f, 67, true);
        return 0;
    case 2: {
        if (CChara* t = f->target) {
            const CkldVector3 v = t->position - f->position;
            f->TurnYawToward(&v, kBeamTurnRate);
            f->TurnPitchToward(&v, kBeamTurnRate);
        }
        f->FadeInSkillDarkness();
        CircleLoop(f, kGarroCircle);
        const bool full = IsFullyCharged(f);
        SetBodyCamera(f, full ? kAimRamp : kQuickAimRamp, f->phaseTimer);
        PointPulse(f, EFFECT_PULSE);
        if (!CountUp(f->phaseTimer, full ? 0.6f : 0.45f)) return 0;
        FireBeam(f);
        f->skillPhase = 3;
        f->phaseTimer = f->skillMeter + 1;
        SetCameraPose(f, kBeamCamera);
        return 0;
    }
    case 3:
        QuakeStage(kBeamQuake);
        if (Pulse(f->effectTimer, kPulse)) {
            FreeEffect(f, EFFECT_BEAM_PULSE, FollowPointOnly(f, 0));
            FreeEffect(f, EFFECT_WIND, AtBody(f));
        }
        SetCameraPose(f, kBeamCamera);
        if (!CountDown(f->phaseTimer)) return 0;
        CircleVanish(f, kGarroCircle);
        f->StopLoopSound();
        f->phaseTimer = 0.6f;
        f->skillPhase = 4;
        f->shots[0] = nullptr;
        f->skillArmour = 0;
        return 0;
    default:
        PointPulse(f, EFFECT_BEAM_PULSE);
        return Tail(f, SKILL_DONE_SECOND);
    }
}

// ---- The bind under the target ----

enum : uint16_t { EFFECT_BIND_STRIKE = 85 };
const uint8_t kTargetCircleSlot = 5, kStrikeSlot = 6, kOwnCircleSlot = 7;
const uint8_t CODE_TARGET = 1, CODE_BODY_SPHERE = 22;
const float kBindReachNear = 0.3f, kBindDelay = 0.4f;
const uint8_t kBindReaction = 13;

// The target's place and facing, followed.
EffectPlace FollowTarget(CChara* t) {
    return {&t->position, &t->facing, CODE_TARGET, CODE_TARGET};
}

// The bind's blow from the strike effect, counted when it lands.
void BindStrike(CChara* f, CChara* b) {
    if (const CkldVector3* at = SlotEffectPosition(f, kStrikeSlot))
        CircleBind(f, b, *at, kBindReaction, SKILL_DONE_THIRD);
}

// The circles under the target and the fighter; once they have formed the strike effect
// rises under the target and the bind lands 0.4 s later. A strike effect that could not be
// shown ends the skill uncounted.
uint32_t BindCircles(CChara* f, CChara* b) {
    if (IsSlotEmpty(f, kTargetCircleSlot)) {
        SlotEffect(f, kGarroCircle.appear, kTargetCircleSlot, FollowTarget(b));
        SlotEffect(f, kGarroCircle.appear, kOwnCircleSlot, FollowBody(f));
    } else if (HasSlotFinished(f, kTargetCircleSlot)) {
        LoopEffect(f, kGarroCircle.loop, kTargetCircleSlot, AtPlace(&b->position, &b->facing));
        LoopEffect(f, kGarroCircle.loop, kOwnCircleSlot, FollowBody(f));
        if (!SlotEffect(f, EFFECT_BIND_STRIKE, kStrikeSlot, AtPlace(&b->position, &b->facing))) return 1;
    }
    if (IsSlotEmpty(f, kStrikeSlot) || !CountUp(f->phaseTimer, kBindDelay)) return 0;
    BindStrike(f, b);
    f->skillPhase = 3;
    f->skillArmour = 0;
    return 0;
}

// The circles vanish where they stood once the strike effect has played.
uint32_t BindEnd(CChara* f) {
    if (IsSlotEmpty(f, kStrikeSlot)) return 1;
    if (!HasSlotFinished(f, kStrikeSlot)) return 0;
    for (const uint8_t s : {kStrikeSlot, kOwnCircleSlot}) {
        CEffectInstance* e = f->GetEffectSlot(s);
        if (!e) continue;
        const CkldVector3 at = *e->GetPosition(), dir = *e->GetDirection();
        FreeEffect(f, kGarroCircle.vanish, AtPlace(&at, &dir));
    }
    for (const uint8_t s : {kTargetCircleSlot, kStrikeSlot, kOwnCircleSlot})
        f->ReleaseEffectSlot(s);
    return 1;
}

uint32_t SkillGarro2(CChara* f) {
    CChara* b = f->target;
    switch (f->skillPhase) {
    case 0:
        ChargeStep(f);
        if (Pulse(f->effectTimer, kPulse))
            FreeEffect(f, EFFECT_PULSE, {&f->position, nullptr, CODE_BODY_SPHERE, ATTACH_NONE});
        if (f->state != CHARA_SKILL) return 0;
        if (!IsFullyCharged(f)) return 1;
        f->skillPhase = 1;
        return 0;
    case 1:
        SetMotionEntry(f, 68);
        if (!f->IsMotionNearEnd(kBindReachNear)) return 0;
        if (!b || (b->position - f->position).Length() > BindReach(f)) return 1;
        f->PlayVoice(27);
        f->skillPhase = 2;
        return 0;
    case 2:
        return b ? BindCircles(f, b) : 1;
    default:
        return BindEnd(f);
    }
}

// ---- The four pillars ----

enum : uint16_t { EFFECT_PILLAR_BASE = 88, EFFECT_PILLAR = 89, EFFECT_PILLAR_GLOW = 90 };
enum : uint16_t { SOUND_PILLARS = 44 };
enum : uint8_t { SHOT_FALLING = 16 };
const uint8_t kPillarSlot = 6, kPillarBaseSlot = 10, kPillars = 4;
const float kPillarReach = 240, kPillarHeight = 21, kShotHeight = 15, kBaseDrop = 2;
const float kFirstPillar = 1, kPillarStep = 0.6f, kChargingFrom = 5.7f, kPillarQuake = 0.1f;
const SkillCameraPose kRaiseLateCamera = {7.3f, 25, -180, 0, 3.7f, 0};
const SkillCameraPose kFallCamera = {11, -10, 75, -1.2f, 3.4f, -3.2f};
const SkillCameraPose kFallFarCamera = {380, 50, 105, -10.4f, -3.8f, -18.3f};
const SkillCameraPose kPillarsEndCamera = {340, 25, -145, 0, 3.4f, 0};

// Pillar k's place: 240 ahead turned by 90 degrees k, high above the arena by the stage's
// half height plus `height` (at the fighter's own height outside a battle).
CkldVector3 PillarPlace(const CChara* f, uint8_t k, float height) {
    CkldVector3 p =
        f->position + TurnedAboutY(CkldVector3::Make(0, 0, -kPillarReach), f->facing.y + 90.0f * k);
    if (CStage* stage = GetBattleStage()) p.y = stage->GetHalfExtents()->y + height;
    return p;
}

// One frame of the raising: a pillar every 0.6 s from 1 s, each settling into its glow once
// it has formed; the last one's glow (or its failure to show) ends the raising.
void RaisePillars(CChara* f) {
    const float t = f->phaseTimer;
    if (t <= 4)
        SetCameraPose(f, {9 + 1.8f * t, -18, 150, 0, 4.4f, -0.7f});
    else
        SetCameraPose(f, kRaiseLateCamera);
    f->phaseTimer += GetFrameSeconds();
    const uint8_t k = uint8_t(f->skillCounter);
    if (k < kPillars && f->phaseTimer >= kFirstPillar + kPillarStep * k) {
        if (k == 0) SoundAt(f, SOUND_PILLARS, &f->position);
        const CkldVector3 at = PillarPlace(f, k, kPillarHeight);
        FreeEffect(f, EFFECT_MUZZLE_FLASH, AtPlace(&at));
        SlotEffect(f, EFFECT_PILLAR, uint8_t(kPillarSlot + k), AtPlace(&at));
        const CkldVector3 base = at - CkldVector3::Make(0, kBaseDrop, 0);
        LoopEffect(f, EFFECT_PILLAR_BASE, uint8_t(kPillarBaseSlot + k), AtPlace(&base));
        ++f->skillCounter;
    }
    if (f->phaseTimer >= kChargingFrom && !HasLoopSound(f)) LoopSoundAt(f, SOUND_CHARGING, &f->position);
    bool raised = f->skillCounter == kPillars && IsSlotEmpty(f, kPillarSlot + kPillars - 1);
    for (uint8_t i = 0; i < kPillars; ++i) {
        const uint8_t slot = uint8_t(kPillarSlot + i);
        if (!HasSlotFinished(f, slot)) continue;
        const CkldVector3* pillar = SlotEffectPosition(f, slot);
        const CkldVector3 at = pillar ? *pillar : PillarPlace(f, i, kPillarHeight);
        LoopEffect(f, EFFECT_PILLAR_GLOW, slot, AtPlace(&at));
        raised = raised || i + 1 == kPillars;
    }
    if (!raised) return;
    f->skillPhase = 1;
    f->phaseTimer = 0;
    f->PlayVoice(29);
}

// The four shots falling from high above the pillars.
void DropShots(CChara* f) {
    SoundAt(f, SOUND_BEAM, &f->position);
    LoopSoundAt(f, SOUND_SPARK, &f->position);
    const CkldVector3 down = CkldVector3::Make(0, -1, 0);
    for (uint8_t k = 0; k < kPillars; ++k) {
        const CkldVector3 at = PillarPlace(f, k, kShotHeight);
        FreeEffect(f, EFFECT_MUZZLE_FLASH, AtPlace(&at));
        FireHeldShot(f, k, SHOT_FALLING, at, &down, 0, nullptr);
    }
}

uint32_t SkillGarro3(CChara* f) {
    switch (f->skillPhase) {
    case 0:
        SetMotionEntry(f, 84);
        if (CircleStep(f, kGarroCircle)) f->PlayVoice(28);
        f->FadeInSkillDarkness();
        RaisePillars(f);
        return 0;
    case 1:
        SetMotionEntry(f, 86);
        if (f->IsMotionNearEnd(0.2f)) {
            DropShots(f);
            f->skillPhase = 2;
            f->phaseTimer = 1.5f;
        }
        SetCameraPose(f, kFallCamera);
        return 0;
    case 2:
        SetCameraPose(f, f->IsMotionFinished() ? kFallFarCamera : kFallCamera);
        QuakeStage(kPillarQuake);
        if (!CountDown(f->phaseTimer)) return 0;
        f->StopLoopSound();
        f->phaseTimer = 1.6f;
        f->ReleaseEffectSlot(5);
        FreeEffect(f, kGarroCircle.vanish, AtBody(f));
        for (uint8_t s = kPillarSlot; s < kPillarBaseSlot + kPillars; ++s)
            f->ReleaseEffectSlot(s);
        for (uint8_t k = 0; k < kPillars; ++k)
            f->shots[k] = nullptr;
        f->skillPhase = 3;
        return 0;
    default:
        SetCameraPose(f, kPillarsEndCamera);
        return Tail(f, SKILL_DONE_FOURTH);
    }
}

// ---- Final skill: the binding circle, the sword, the slashes and the rush ----

enum : uint16_t {
    EFFECT_FLASH = 32,
    EFFECT_ANNOUNCE = 93,
    EFFECT_BINDING_CIRCLE = 94,
    EFFECT_BOUND = 95,
    EFFECT_SWORD = 96,
    EFFECT_RUSH_CUT = 97,
    EFFECT_SLASH = 98,
    EFFECT_CLOSING = 213,
};
enum : uint16_t { SOUND_SLASH = 23, SOUND_SWORD = 60 };
const uint8_t kBindingSlot = 5, kBoundSlot = 6, kSwordSlot = 5;
const uint8_t kAnnouncements = 3, kCircleTries = 2, kBanishes = 4, kSlashes = 5;
const float kAnnounceStep = 0.18f, kBanishGap = 2.0f, kSwordFrom = 2.0f, kCloseUpUntil = 0.8f;
const float kRushUntil = 1.2f, kRushStep = 0.08f, kClosingStep = 0.1f, kFinalBlowAt = 2.4f;
const float kComboTime = 1.2f, kCameraHold = 0.12f;
// Motion times of the slash run at which the fighter fades out for a banish move, and at
// which a slash lands.
const float kBanishTimes[kBanishes] = {0.4f, 0.8f, 1.2f, 1.6f};
const float kSlashTimes[kSlashes] = {0.28f, 0.64f, 1.06f, 1.48f, 1.94f};
const SkillCameraPose kSlashCamera = {21, 15, -150, 0, 3.6f, 0};
const CCameraKey kSwordKeys[] = {
    CameraKey(0, {1.5f, 35, -150, 2.2f, 3.5f, 3.2f}),
    CameraKey(1.5f, {10, 10, -180, 0, 3.5f, -1.2f}),
    CameraKey(5, {10, 10, -180, 0, 3.5f, -1.2f}),
};
const CCameraKey kRushKeys[] = {
    CameraKey(0, kSlashCamera),
    CameraKey(0.8f, {15.6f, -5, -210, -3.8f, 4.2f, -2}),
};

// The binding circle under the target: three flashes 0.18 s apart, then the circle where the
// target stands. No target then ends the skill; so does a circle that twice fails to show.
uint32_t AnnounceCircle(CChara* f) {
    f->effectTimer += GetFrameSeconds();
    if (!IsSlotEmpty(f, kBindingSlot) || f->effectTimer < kAnnounceStep) return 0;
    f->effectTimer = 0;
    if (f->skillCounter < kAnnouncements) {
        FreeEffect(f, EFFECT_ANNOUNCE, AtBody(f));
        ++f->skillCounter;
        return 0;
    }
    CChara* t = f->target;
    if (!t) return 1;
    if (SlotEffect(f, EFFECT_BINDING_CIRCLE, kBindingSlot, AtPlace(&t->position, &t->facing))) return 0;
    return ++f->skillCounter >= kAnnouncements + kCircleTries ? 1 : 0;
}

// The target still on the formed circle is bound to the fighter: whatever it held or did ends,
// it stands held facing the fighter inside the magic wall.
bool BindOnCircle(CChara* f) {
    CChara* t = f->target;
    const CkldVector3* at = SlotEffectPosition(f, kBindingSlot);
    if (!t || !at || !StandsOnCircle(t, *at) || t->state == CHARA_DOWN || t->hp <= 0) return false;
    BindHeld(f, t);
    LoopEffect(f, EFFECT_BOUND, kBoundSlot, {&t->position, nullptr, CODE_TARGET, ATTACH_NONE});
    SoundAt(t, SOUND_CIRCLE_BIND, &t->position);
    f->ReleaseEffectSlot(kBindingSlot);
    return true;
}

uint32_t BindingCirclePhase(CChara* f) {
    SetMotionEntry(f, 85);
    CircleStep(f, kGarroCircle, kOwnCircleSlot);
    if (AnnounceCircle(f)) return 1;
    if (HasSlotFinished(f, kBindingSlot)) {
        if (!BindOnCircle(f)) return 1;
        f->skillPhase = 1;
        f->phaseTimer = 0;
        f->skillCounter = 0;
    }
    f->FadeInSkillDarkness();
    return 0;
}

// The sword drawn, then the fighter fades out and reappears beside the bound fighter.
uint32_t SwordPhase(CChara* f, CChara* b) {
    f->phaseTimer += GetFrameSeconds();
    if (f->phaseTimer < kCloseUpUntil) {
        SetCameraPose(f, kCatchHoldCamera, b);
        return 0;
    }
    SetCameraFromKeys(f, kSwordKeys, int32_t(std::size(kSwordKeys)), f->phaseTimer);
    if (f->phaseTimer < kSwordFrom) {
        if (SetMotionEntry(f, 87)) f->PlayVoice(30);
        return 0;
    }
    if (IsSlotEmpty(f, kSwordSlot)) {
        LoopEffect(f, EFFECT_SWORD, kSwordSlot, FollowWeapon(f));
        FreeEffect(f, EFFECT_FLASH, AtPlace(&f->weaponPosition));
        SoundAt(f, SOUND_SWORD, &f->weaponPosition);
        f->PlayVoice(31);
    }
    SetMotionEntry(f, 89);
    if (!f->IsMotionFinished()) return 0;
    f->state = CHARA_PROTECTED_SKILL;
    f->alpha -= 2 * GetFrameSeconds();
    if (f->alpha > 0) return 0;
    if (CEffectInstance* e = f->GetEffectSlot(kOwnCircleSlot)) {
        const CkldVector3 at = *e->GetPosition(), dir = *e->GetDirection();
        FreeEffect(f, kGarroCircle.vanish, AtPlace(&at, &dir));
        f->ReleaseEffectSlot(kOwnCircleSlot);
    }
    f->skillPhase = 2;
    f->phaseTimer = 0;
    f->alpha = 0;
    f->dashAngle = float(SysRand() % 360);
    if (!b) return EndShown(f);
    f->BanishMoveTo(b, kBanishGap);
    return 0;
}

// A time of the slash run has come; a run that ended early counts as past all of them.
bool RunReached(CChara* f, float t) {
    return f->motionTime >= t || f->IsMotionFinished();
}

// One slash on the bound fighter: it reels the way the blow comes from, in the striker's hit
// motions, and the bind circle goes with the first.
void Slash(CChara* f, CChara* b) {
    f->ReleaseEffectSlot(kBoundSlot);
    SoundAt(f, SOUND_SLASH, &b->position);
    FreeEffect(b, EFFECT_SLASH, AtPlace(&b->position));
    f->hitCount = uint8_t(f->hitCount + 1);
    ++f->hitMask;
    f->cameraHoldTime = kCameraHold;
    f->hitCountTime = kComboTime;
    const CkldVector3 d = TurnedAboutY(CkldVector3::Make(0, 0, -1), f->facing.y);
    const uint8_t r = b->ChooseHitReaction(4, &d);
    b->SetMotion(f->motionTable[20 + (r <= 3 ? r : 4)], 0, 1);
}

// The fighter fades out at each banish time and reappears beside the bound fighter, at a new
// angle each time and behind it the last time.
void BanishMoves(CChara* f, CChara* b) {
    const float dt = GetFrameSeconds();
    const uint32_t k = f->skillCounter;
    if (RunReached(f, kBanishTimes[k])) {
        f->alpha -= 8 * dt;
        if (f->alpha > 0) return;
        f->alpha = 0;
        f->BanishMoveTo(b, kBanishGap);
        ++f->skillCounter;
    } else if (f->alpha < 1) {
        f->alpha += 10 * dt;
        if (f->alpha < 1) return;
        f->alpha = 1;
        f->dashAngle = k == kBanishes - 1 ? 0.0f : float(SysRand() % 360);
    }
}

// After the last banish: shown again until the run ends, then faded out 0.8 s later and
// placed in front of the bound fighter, its back turned to it.
void StepBeforeHeld(CChara* f, CChara* b) {
    const float dt = GetFrameSeconds();
    if (!f->IsMotionFinished()) {
        f->alpha = std::min(1.0f, f->alpha + 8 * dt);
        return;
    }
    f->phaseTimer += dt;
    if (f->phaseTimer < 0.8f) return;
    f->alpha -= 4 * dt;
    if (f->alpha > 0) return;
    f->alpha = 0;
    f->phaseTimer = 0;
    f->skillCounter = 0;
    const float gap = b->radius + f->radius + 2;
    f->position = b->position + TurnedAboutY(CkldVector3::Make(0, 0, gap), b->facing.y + 180);
    const CkldVector3 away = f->position - b->position;
    f->TurnYawToward(&away, 0);
    f->skillPhase = 3;
    f->ReleaseEffectSlot(kSwordSlot);
}

uint32_t SlashPhase(CChara* f, CChara* b) {
    SetMotionEntry(f, 91);
    if (!b) return EndShown(f);
    SetCameraPose(f, kSlashCamera, b);
    if (f->hitMask < kSlashes && RunReached(f, kSlashTimes[f->hitMask])) Slash(f, b);
    if (f->skillCounter < kBanishes)
        BanishMoves(f, b);
    else
        StepBeforeHeld(f, b);
    return 0;
}

// The rush of cuts that deal no damage, each one a hit motion of the bound fighter.
void RushCut(CChara* f, CChara* b) {
    f->phaseTimer += GetFrameSeconds();
    if (!Pulse(f->effectTimer, kRushStep)) return;
    SoundAt(f, SOUND_SLASH, &b->position);
    FreeEffect(b, EFFECT_RUSH_CUT, AtPlace(&b->position));
    b->SetMotion(uint8_t(b->motionTable[20] + SysRand() % 5), 0, 1);
    f->hitCount = uint8_t(f->hitCount + 1);
    f->hitCountTime = kComboTime;
    f->cameraHoldTime = kCameraHold;
}

// The closing pose with the sword shown again, its glow on the bound fighter, and 1.2 s after
// the pose the heavy blow.
uint32_t ClosingPose(CChara* f, CChara* b) {
    b->SetMotion(b->motionTable[44], 0, 0);
    if (f->alpha < 1) {
        if (IsSlotEmpty(f, kSwordSlot)) LoopEffect(f, EFFECT_SWORD, kSwordSlot, FollowWeapon(f));
        f->alpha += 2 * GetFrameSeconds();
        if (f->alpha >= 1) {
            f->alpha = 1;
            f->PlayVoice(32);
            SetMotionEntry(f, 93);
        }
    }
    if (f->alpha < 1 || !f->IsMotionFinished()) return 0;
    f->phaseTimer += GetFrameSeconds();
    if (Pulse(f->effectTimer, kClosingStep)) {
        FreeEffect(b, EFFECT_CLOSING, AtPlace(&b->position, &b->facing));
        if (f->skillCounter == 0) {
            SoundAt(f, SOUND_BEAM, &b->position);
            f->skillCounter = 1;
        }
    }
    if (f->phaseTimer < kFinalBlowAt) return 0;
    HeavyFinalBlow(f, b);
    return FinishSkill(f, SKILL_DONE_FINAL);
}

uint32_t SkillGarro4(CChara* f) {
    CChara* b = f->owner;
    switch (f->skillPhase) {
    case 0:
        return BindingCirclePhase(f);
    case 1:
        return SwordPhase(f, b);
    case 2:
        return SlashPhase(f, b);
    default:
        if (!b) return EndShown(f);
        SetCameraFromKeys(f, kRushKeys, int32_t(std::size(kRushKeys)), f->phaseTimer, b);
        if (f->phaseTimer <= kRushUntil) {
            RushCut(f, b);
            return 0;
        }
        return ClosingPose(f, b);
    }
}

const SkillRoutineEntry kGarroRoutines[] = {
    {15, FighterOnly<SkillGarro0>}, {16, FighterOnly<SkillGarro1>}, {17, FighterOnly<SkillGarro2>},
    {18, FighterOnly<SkillGarro3>}, {19, FighterOnly<SkillGarro4>},
};
} // namespace

void InstallGarroSkills() {
    InstallRoutineEntries(kGarroRoutines, std::size(kGarroRoutines));
}
