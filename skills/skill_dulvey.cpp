// Dulvey's skills: a lunge that catches, vanishes, reappears behind its catch and cuts it with
// a flurry before the heavy hit; a charged shot (two at a full charge); a counter stance that
// catches its attacker and answers with a shot; a summoning that launches one shot; and the
// final skill with a partner that catches, a beam through the catch and the answering shot.
#include "battle/shot_list.h"
#include "battle/stage_file.h"
#include "engine/frame_timer.h"
#include "fighter/chara.h"
#include "platform/sys/sys.h"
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
    EFFECT_SETTLING = 23,
    EFFECT_CUT = 172,
    EFFECT_CHARGE = 175,
    EFFECT_CHARGED = 176,
    EFFECT_FULL_STANCE = 177,
    EFFECT_STANCE = 179,
    EFFECT_SUMMON_OPEN = 180,
    EFFECT_SUMMON_LOOP = 181,
    EFFECT_GATE_OPEN = 182,
    EFFECT_GATE_LOOP = 183,
};
enum : uint16_t {
    SOUND_CHARGING = 15,
    SOUND_HEAVY_HIT = 22,
    SOUND_SLASH = 23,
    SOUND_SUMMON_SHOT = 26,
    SOUND_SHOT = 54,
};
enum : uint8_t { SHOT_CHARGED = 30, SHOT_ANSWER = 31, SHOT_SUMMONED = 32 };
const float kTurnRate = 300, kAimLimit = 45;

// ---- The lunge ----
const uint8_t kCatchMask = 16;
const float kLungeTime = 0.6f, kContactGap = 0.1f, kBanishGap = 2;
const float kFadeOut = 3, kFadeIn = 4, kSlideSpeed = 130;
const float kFlurryTime = 0.96f, kCutInterval = 0.08f, kComboOpen = 1.2f, kClosingTime = 0.6f;
const uint8_t kCutMotionEntry = 20, kCutMotions = 5;
const CCameraKey kFlurryKeys[] = {
    CameraKey(0, {21, 15, -150, 0, 3.6f, 0}),
    CameraKey(0.8f, {33.2f, -8, -12, -1.3f, 0, -0.2f}),
};

// ---- The charged shot and the counter stance ----
const float kShotWindUp = 0.6f, kSecondShotDelay = 0.4f, kRecovery = 0.6f, kStanceTime = 1;
const SkillCameraPose kCatchCamera = {11, 16, 45, -2.2f, 2.6f, -1.3f};

// ---- The summoning ----
const float kSummonTime = 0.8f, kGateVoiceTime = 1.2f, kSummonRecovery = 2;
const SkillCameraPose kGateCamera = {17.5f, 0, 0, 0, 5, 0};
// The body camera drawing back over 0.3 s with the up axis following the facing.
const BodyCameraRamp kSummonRamp = {-5, -13, 0.5f, -1.7f, 0.3f, -9, 0, 10, 15, 1};

// The own position followed, with no direction.
EffectPlace FollowPositionOnly(CChara* f) {
    return {&f->position, nullptr, 0, ATTACH_NONE};
}

// A shot of the type from `at`, along the aimed direction from attachment point `aimFrom`, as
// strong as the charge; it carries no target.
void FireAimed(CChara* f, uint8_t type, const CkldVector3& at, uint8_t aimFrom) {
    const CkldVector3 d = AimedDirection(f, *AttachPoint(f, aimFrom), kAimLimit);
    FireShot(f, type, at, &d, f->skillMeter, nullptr);
}

// One cut of the flurry: it deals nothing, but the caught fighter flinches afresh each time.
void Cut(CChara* f, CChara* b) {
    SoundAt(f, SOUND_SLASH, &b->position);
    FreeEffect(b, EFFECT_CUT, AtPlace(&b->position));
    b->SetMotion(uint8_t(b->motionTable[kCutMotionEntry] + SysRand() % kCutMotions), 1, 1);
    f->hitCount = uint8_t(f->hitCount + 1);
    f->hitCountTime = kComboOpen;
}

// The flurry behind the caught fighter, then the fade-in slide into the heavy hit.
void Flurry(CChara* f, CChara* b) {
    const float dt = GetFrameSeconds();
    SetCameraFromKeys(f, kFlurryKeys, int32_t(std::size(kFlurryKeys)), f->phaseTimer, b);
    if (f->phaseTimer <= kFlurryTime) {
        f->phaseTimer += dt;
        if (CountUp(f->effectTimer, kCutInterval)) {
            f->effectTimer = 0;
            Cut(f, b);
        }
        return;
    }
    if (f->alpha >= 1) return;
    f->position += FlatForward(f) * (kSlideSpeed * dt * (1 - f->alpha));
    f->alpha += kFadeIn * dt;
    if (f->alpha < 1) return;
    f->alpha = 1;
    const CkldVector3 u = (b->position - f->position).Normalized();
    SoundAt(f, SOUND_HEAVY_HIT, &b->position);
    b->ApplyHitReaction(80, 50, &u, b->ChooseHitReaction(10, &u), f, 0, 1);
    f->phaseTimer = 0;
    f->skillArmour = 0;
    f->skillCounter = 1; // the hit landed
    f->owner = nullptr;
}

uint32_t SkillDulvey0(CChara* f) {
    CChara* b = f->owner;
    switch (f->skillPhase) {
    case 0:
        f->SwitchWeapon(0);
        CatchingWindUp(f, 23);
        return 0;
    case 1:
        if (b) {
            f->phaseTimer = 0;
            f->skillPhase = 2;
            f->PlayVoice(24);
            return 0;
        }
        SetMotionEntry(f, 7);
        CatchingDash(f, kCatchMask, 1);
        return CountUp(f->phaseTimer, kLungeTime) ? 1 : 0;
    case 2:
        SetMotionEntry(f, 69);
        if (b) {
            const CkldVector3 u = (b->position - f->position).Normalized();
            f->position = b->position - u * (b->radius + f->radius + kContactGap);
        }
        f->alpha -= kFadeOut * GetFrameSeconds();
        if (f->alpha > 0) return 0;
        f->alpha = 0;
        f->dashAngle = 0;
        f->BanishMoveTo(b, kBanishGap);
        if (b) {
            const CkldVector3 u = (b->position - f->position).Normalized();
            f->TurnYawToward(&u, 0);
        }
        f->skillPhase = 3;
        SetMotionEntry(f, 66);
        return 0;
    default:
        if (b) {
            Flurry(f, b);
            return 0;
        }
        // A hold lost before the heavy hit leaves the fighter shown whole again and the skill
        // uncounted.
        if (f->skillCounter == 0) f->alpha = 1;
        f->FadeOutSkillDarkness();
        if (!CountUp(f->phaseTimer, kClosingTime)) return 0;
        return f->skillCounter ? FinishSkill(f, SKILL_DONE_FIRST) : 1;
    }
}

uint32_t SkillDulvey1(CChara* f) {
    switch (f->skillPhase) {
    case 0:
        SetMotionEntry(f, 67);
        ChargeStep(f);
        f->TurnTowardTarget(kTurnRate);
        if (MotionTimeAtEndLess(f, 0.2f) || f->state == CHARA_SKILL) {
            f->skillPhase = 1;
            LoopSoundAt(f, SOUND_CHARGING, AttachPoint(f, 1));
            LoopEffect(f, EFFECT_CHARGE, 5, FollowPointOnly(f, 1));
            f->PlayVoice(14);
        }
        return 0;
    case 1:
        SetMotionEntry(f, 67);
        ChargeStep(f);
        f->TurnTowardTarget(kTurnRate);
        if (Pulse(f->effectTimer, 0.15f)) FreeEffect(f, EFFECT_SETTLING, FollowPointOnly(f, 1));
        if (f->state == CHARA_SKILL) {
            f->skillPhase = 2;
            f->phaseTimer = 0;
            f->skillCounter = 0;
            LoopEffect(f, EFFECT_CHARGED, 5, FollowPointOnly(f, 1));
        }
        return 0;
    case 2: {
        f->TurnTowardTarget(kTurnRate);
        f->FadeInSkillDarkness();
        SetBodyCamera(f, kDrawBackRamp, f->phaseTimer);
        if (!CountUp(f->phaseTimer, kShotWindUp)) return 0;
        SetMotionEntry(f, 70);
        SetCameraPose(f, kBeamCamera);
        if (f->skillCounter == 0) {
            f->PlayVoice(IsFullyCharged(f) ? 26 : 25);
            f->skillCounter = 1;
        }
        if (!f->IsMotionNearEnd(0.2f)) return 0;
        f->ReleaseEffectSlot(5);
        f->StopLoopSound();
        const CkldVector3 at = *AttachPoint(f, 1);
        SoundAt(f, SOUND_SHOT, &at);
        FireAimed(f, SHOT_CHARGED, at, 1);
        if (IsFullyCharged(f)) {
            f->skillPhase = 3;
            f->phaseTimer = 0;
            f->skillCounter = 0;
            LoopEffect(f, EFFECT_CHARGED, 5, FollowPointOnly(f, 0));
        } else {
            f->skillPhase = 4;
            f->phaseTimer = kRecovery;
            f->skillArmour = 0;
        }
        return 0;
    }
    case 3: {
        if (!CountUp(f->phaseTimer, kSecondShotDelay)) return 0;
        f->TurnTowardTarget(kTurnRate);
        SetMotionEntry(f, 73);
        SetCameraPose(f, kBeamCamera);
        if (f->voicePriority <= 0 && f->skillCounter == 0) {
            f->PlayVoice(25);
            f->skillCounter = 1;
        }
        if (!f->IsMotionNearEnd(0.2f)) return 0;
        f->ReleaseEffectSlot(5);
        const CkldVector3 at = *AttachPoint(f, 0);
        SoundAt(f, SOUND_SHOT, &at);
        if (f->skillCounter == 0) f->PlayVoice(25);
        FireAimed(f, SHOT_CHARGED, at, 0);
        f->skillPhase = 4;
        f->phaseTimer = kRecovery;
        f->skillArmour = 0;
        return 0;
    }
    default:
        f->FadeOutSkillDarkness();
        return CountDown(f->phaseTimer) ? FinishSkill(f, SKILL_DONE_SECOND) : 0;
    }
}

// The stance's guard, raised every frame it holds: fully charged a sphere all round that
// catches, else a shield in front.
void RaiseStance(CChara* f) {
    const bool full = IsFullyCharged(f);
    f->barrierType = full ? 8 : 7;
    f->barrierArc = full ? 360.0f : 90.0f;
    f->barrierRadius = 4;
    if (full)
        f->barrierOffset.Set(0, 4, 0);
    else
        f->barrierOffset.Set(0, 6, -4);
}

uint32_t SkillDulvey2(CChara* f) {
    switch (f->skillPhase) {
    case 0:
        ChargeStep(f);
        if (f->state == CHARA_SKILL) {
            f->skillPhase = 1;
            f->phaseTimer = kStanceTime;
            f->owner = nullptr;
            if (IsFullyCharged(f)) {
                LoopEffect(f, EFFECT_FULL_STANCE, 5, FollowPositionOnly(f));
                f->PlayVoice(29);
            } else {
                LoopEffect(f, EFFECT_STANCE, 5, FollowBody(f));
                f->PlayVoice(27);
            }
        }
        return 0;
    case 1:
        SetMotionEntry(f, 68);
        CountDown(f->phaseTimer);
        RaiseStance(f);
        if (f->owner) {
            f->skillPhase = 2;
            f->phaseTimer = 0;
            f->ReleaseEffectSlot(5);
            return 0;
        }
        return f->phaseTimer <= 0 ? 1 : 0;
    case 2: {
        f->FadeInSkillDarkness();
        SetCameraPose(f, kCatchCamera);
        f->TurnTowardTarget(kTurnRate);
        if (f->shots[0]) return 0;
        SetMotionEntry(f, 71);
        SetCameraPose(f, kBeamCamera);
        if (f->skillCounter == 0) {
            f->skillCounter = 1;
            f->PlayVoice(IsFullyCharged(f) ? 30 : 28);
        }
        if (!f->IsMotionNearEnd(0.45f)) return 0;
        SoundAt(f, SOUND_SHOT, AttachPoint(f, 0));
        FireAimed(f, SHOT_ANSWER, *AttachPoint(f, 1), 0);
        f->skillPhase = 3;
        f->phaseTimer = kRecovery;
        f->skillArmour = 0;
        f->owner = nullptr;
        return 0;
    }
    default:
        CountDown(f->phaseTimer);
        if (f->phaseTimer <= 0.3f) f->FadeOutSkillDarkness();
        if (f->phaseTimer > 0) return 0;
        f->owner = nullptr;
        return FinishSkill(f, SKILL_DONE_THIRD);
    }
}

uint32_t SkillDulvey3(CChara* f) {
    switch (f->skillPhase) {
    case 0:
        SetMotionEntry(f, 84);
        SetBodyCamera(f, kSummonRamp, f->phaseTimer);
        f->SwitchWeapon(0);
        if (IsSlotEmpty(f, 5)) {
            if (SlotEffect(f, EFFECT_SUMMON_OPEN, 5, FollowBody(f))) f->PlayVoice(31);
        } else if (HasSlotFinished(f, 5)) {
            LoopEffect(f, EFFECT_SUMMON_LOOP, 5, FollowBody(f));
        }
        f->TurnTowardTarget(kTurnRate);
        f->FadeInSkillDarkness();
        if (CountUp(f->phaseTimer, kSummonTime)) {
            f->skillPhase = 1;
            f->phaseTimer = 0;
            SlotEffect(f, EFFECT_GATE_OPEN, 6, FollowBody(f));
            SetMotionEntry(f, 86);
        }
        return 0;
    case 1:
        SetCameraPose(f, kGateCamera);
        SetMotionEntry(f, 86);
        if (!IsSlotEmpty(f, 6)) {
            f->phaseTimer += GetFrameSeconds();
            if (f->skillCounter == 0 && f->phaseTimer >= kGateVoiceTime) {
                f->PlayVoice(32);
                f->skillCounter = 1;
            }
        }
        // A gate that could not open (or is gone) does not hold the skill up.
        if (IsSlotEmpty(f, 6) || HasSlotFinished(f, 6)) {
            LoopEffect(f, EFFECT_GATE_LOOP, 6, FollowBody(f));
            f->skillPhase = 2;
            f->phaseTimer = 0;
            f->PlayVoice(33);
        }
        return 0;
    case 2: {
        SetMotionEntry(f, 88);
        if (!f->IsMotionNearEnd(0.4f)) return 0;
        SetCameraPose(f, kReleaseCamera);
        SoundAt(f, SOUND_SUMMON_SHOT, AttachPoint(f, 0));
        FireAimed(f, SHOT_SUMMONED, Ahead(f, 0, 5, -7), 0);
        f->ReleaseEffectSlot(5);
        f->ReleaseEffectSlot(6);
        f->skillPhase = 3;
        f->phaseTimer = kSummonRecovery;
        return 0;
    }
    default:
        CountDown(f->phaseTimer);
        if (f->phaseTimer <= 0.3f) f->FadeOutSkillDarkness();
        return f->phaseTimer <= 0 ? FinishSkill(f, SKILL_DONE_FOURTH) : 0;
    }
}

// ---- The final skill, with the partner ----
enum : uint16_t {
    EFFECT_CIRCLE = 185,
    EFFECT_PARTNER_GLOW = 199,
    EFFECT_PARTNER_GLOW_LOOP = 200,
    EFFECT_PARTNER_FLASH = 201,
};
enum : uint16_t { SOUND_CATCH_SHOT = 24, SOUND_BEAM = 25, SOUND_SPARK = 28 };
enum : uint8_t { SHOT_CATCH = 45, SHOT_BEAM = 34, SHOT_BIT_BEAM = 35, SHOT_FINAL = 36 };
enum : uint8_t { BIT_TO_RING = 7, BIT_IN_RING = 8 };
const uint32_t kPartnerRecord = 4;
const uint8_t kPartnerSphere = 9;
// The partner's bits whose beams the shot pointers after the first can keep.
const uint8_t kBeamBits = 12;
const float kCatchWait = 3, kWallDelay = 0.4f, kCircleDelay = 2.8f;
const float kGoalSide = 100, kGoalReach = 2, kPartnerReady = 1.2f;
const float kPullSpeed = 35, kBeamRange = 70, kBeamNear = 35, kBeamWatch = 55, kSlideAside = 90;
const float kAnswerHold = 0.2f, kAnswerMotion = 0.6f, kClosingDelay = 0.6f, kQuake = 0.1f;
const SkillCameraPose kCircleCamera = {14, 12, 180, 5, 4.6f, 0};
const CCameraKey kAnswerKeys[] = {
    CameraKey(0, {6, 25, 120, -4.5f, 0, 5.2f}),
    CameraKey(0.4f, {9, 25, 120, -4.5f, 0, 5.2f}),
    CameraKey(0.6f, {9, 25, 120, -4.5f, 0, 5.2f}),
    CameraKey(1.2f, {9, -10, 36, -1.6f, 3.0f, -0.9f}),
};

CkldVector3 BodySphere(const CChara* c) {
    CkldVector3 at;
    c->GetBodySphereCentre(&at);
    return at;
}

// The camera over the fighter's hand, looking at the target from 12 units behind.
void HandCameraOnTarget(CChara* f) {
    CChara* t = f->target;
    if (!t) return;
    CCameraOverride& c = f->skillCamera;
    c.eye = Ahead(f, -6, 4.6f, 0);
    c.lookAt = BodySphere(t);
    c.eye += (c.eye - c.lookAt).Normalized() * 12;
    c.active = 1;
}

// The camera behind the caught fighter, looking along the beam to its tip.
void HandCameraOnBeam(CChara* f, CChara* b, const CShot* beam) {
    const CkldVector3 tip = beam->position + beam->step;
    f->skillCamera.eye = BodySphere(b) - (tip - b->position).Normalized() * 12;
    f->skillCamera.lookAt = tip;
}

// Turns yaw and pitch toward a direction.
void TurnAlong(CChara* c, const CkldVector3& d, float rate) {
    c->TurnYawToward(&d, rate);
    c->TurnPitchToward(&d, rate);
}

// The early end of the final skill: the partner goes with its effect, nothing is counted.
uint32_t PartnerGone(CChara* f) {
    f->RemoveChildren(1, 1);
    return 1;
}

// The summoning and the partner's catching shot.
uint32_t Summon(CChara* f) {
    SetMotionEntry(f, 0);
    f->FadeInSkillDarkness();
    HandCameraOnTarget(f);
    if (f->skillCounter == 0) {
        const CkldVector3 at = Ahead(f, -10, 0, 0);
        f->SpawnChildChara(GetCharaRecord(kPartnerRecord), &at, 0, 1);
        f->skillCounter = 1;
        return 0;
    }
    CChara* c = f->children[0];
    if (!c) return PartnerGone(f);
    c->target = f->target.Get();
    c->TurnTowardTarget(kTurnRate);
    SetMotionEntry(c, 47);
    if (!CountUp(f->phaseTimer, 1)) return 0;
    f->skillPhase = 1;
    SetMotionEntry(c, 48);
    const CkldVector3 at = *AttachPoint(c, 0);
    SoundAt(f, SOUND_CATCH_SHOT, &at);
    f->PlayVoice(38);
    const CkldVector3 d = AimedDirection(c, at, kAimLimit);
    FireHeldShot(f, 0, SHOT_CATCH, at, &d, 0, f->target);
    f->phaseTimer = kCatchWait;
    f->skillCounter = 0;
    return 0;
}

// The wait for the catch; the magic wall rises 0.4 s after it.
uint32_t WaitForCatch(CChara* f, CChara* b) {
    HandCameraOnTarget(f);
    const bool timeUp = CountDown(f->phaseTimer);
    if (b) {
        SetCameraPose(f, kCircleCamera);
        if (CountUp(f->effectTimer, kWallDelay)) {
            f->skillPhase = 2;
            f->phaseTimer = 0;
            f->StartMagicWall();
            f->PlayVoice(34);
            SetMotionEntry(f, 0);
        }
        return 0;
    }
    if (!f->shots[0]) return PartnerGone(f);
    if (!timeUp) return 0;
    CShot* s = f->shots[0];
    f->shots[0] = nullptr;
    s->Destroy();
    return PartnerGone(f);
}

// The summoning circle before the fighter's hand; the partner turns the fighter's way.
uint32_t DrawCircle(CChara* f, CChara* c) {
    if (c) {
        SetMotionEntry(c, 0);
        TurnAlong(c, Forward(f), 360);
    }
    SetCameraPose(f, kCircleCamera);
    if (!CountUp(f->phaseTimer, kCircleDelay)) return 0;
    bool done = HasSlotFinished(f, 5);
    if (IsSlotEmpty(f, 5)) {
        const CkldVector3 at = Ahead(f, -6, 4.6f, 0);
        if (SlotEffect(f, EFFECT_CIRCLE, 5, AtPlace(&at, &f->facing)))
            f->PlayVoice(35);
        else
            done = true; // a circle that cannot be shown does not hold the skill up
    }
    if (!done) return 0;
    f->ReleaseEffectSlot(5);
    f->skillPhase = 3;
    f->phaseTimer = 0;
    f->effectTimer = 0;
    f->state = CHARA_PROTECTED_SKILL;
    CameraOff(f);
    return 0;
}

// The point of bit i in the partner's ring, relative to the partner.
CkldVector3 RingPoint(uint8_t i) {
    const float a = (15 + 30.0f * i) * 3.14159265f / 180;
    return CkldVector3::Make(-11 * std::sin(a), 11 * std::cos(a), -6);
}

// The fighter runs to 100 units on one side of the caught fighter (along the world x axis),
// the partner to 100 on the other; the stage holds the fighter up, and the caught fighter is
// moved so that the goal comes within reach. A run the stage holds up for good counts as
// arrived after a while.
uint32_t TakePositions(CChara* f, CChara* b, CChara* c) {
    const float dt = GetFrameSeconds();
    CStage* stage = GetBattleStage();
    const CkldVector3 side = CkldVector3::Make(kGoalSide, 0, 0);
    const CkldVector3 goal = b->position - side;
    const CkldVector3 v = goal - f->position;
    if (v.Length() >= kGoalReach) {
        f->displacement = v.Normalized() * f->dashSpeed;
        if (stage) f->ClipMoveAgainstStage(stage);
        f->position += f->displacement * dt;
        if (stage) PushHeldBack(f, b, v, stage);
        f->displacement = CkldVector3();
    }
    const CkldVector3 rest = goal - f->position;
    f->effectTimer += dt;
    const bool arrived = rest.Length() <= kGoalReach || f->effectTimer >= SKILL_RUSH_LIMIT;
    if (rest.Length() <= kGoalReach) {
        f->position = goal;
        f->TurnTowardTarget(kTurnRate);
        SetMotionEntry(f, 68);
        if (IsSlotEmpty(f, 6)) LoopEffect(f, EFFECT_FULL_STANCE, 6, FollowPositionOnly(f));
    } else {
        SetMotionEntry(f, 7);
        TurnAlong(f, rest, 360);
        if (stage) DragHeldInside(f, b, stage);
    }
    const CkldVector3 partnerGoal = b->position + side;
    const CkldVector3 w = partnerGoal - c->position;
    bool ready = false;
    if (c->dashSpeed * dt >= w.Length()) {
        c->position = partnerGoal;
        c->TurnTowardTarget(kTurnRate);
        SetMotionEntry(c, 67);
        ready = CountUp(f->phaseTimer, kPartnerReady);
    } else {
        c->position += w.Normalized() * (c->dashSpeed * dt);
        SetMotionEntry(c, 7);
        TurnAlong(c, w, 540);
    }
    if (!arrived || !ready) return 0;
    f->skillPhase = 4;
    f->phaseTimer = 0;
    for (uint8_t i = 0; i < c->GetBitCount(); ++i) {
        const CkldVector3 p = RingPoint(i);
        c->SetBitState(nullptr, &p, nullptr, BIT_TO_RING, i, 1);
    }
    return 0;
}

// The caught fighter pulled toward the fighter; within 70 units the partner and its bits fire
// the beam through it at the fighter.
uint32_t Pull(CChara* f, CChara* b, CChara* c) {
    b->TurnTowardTarget(kTurnRate);
    const CkldVector3 d = f->position - b->position;
    b->position += d.Normalized() * (kPullSpeed * GetFrameSeconds());
    SetMotionEntry(b, 7);
    const CkldVector3 glowAt = SphereCentre(c, kPartnerSphere);
    if (IsSlotEmpty(f, 5))
        SlotEffect(f, EFFECT_PARTNER_GLOW, 5, AtPlace(&glowAt, &c->facing));
    else if (HasSlotFinished(f, 5))
        LoopEffect(f, EFFECT_PARTNER_GLOW_LOOP, 5, AtPlace(&glowAt, &c->facing));
    if (d.Length() > kBeamRange) return 0;
    SoundAt(f, SOUND_BEAM, &c->position);
    LoopSoundAt(f, SOUND_SPARK, &c->position);
    f->PlayVoice(37);
    const CkldVector3 at = *AttachPoint(c, 0) + TurnedByFacing(c, CkldVector3::Make(0, 0, -8));
    const CkldVector3 u = (BodySphere(f) - at).Normalized();
    FireHeldShot(f, 0, SHOT_BEAM, at, &u, 0, nullptr);
    for (uint8_t i = 0; i < c->GetBitCount() && i < kBeamBits; ++i)
        if (c->bits[i].type == BIT_IN_RING)
            FireHeldShot(f, uint8_t(1 + i), SHOT_BIT_BEAM, c->bits[i].position, &u, 0, nullptr);
    SetCameraPose(f, kReleaseCamera, c);
    f->skillPhase = 5;
    f->phaseTimer = 0;
    f->skillCounter = 0;
    return 0;
}

// The beam flies through the caught fighter, which slides aside near its tip.
uint32_t BeamFlies(CChara* f, CChara* b, CChara* c) {
    QuakeStage(kQuake);
    CShot* beam = f->shots[0];
    if (!beam) {
        f->StopLoopSound();
        f->skillPhase = 6;
        f->phaseTimer = 0;
        f->skillCounter = 0;
        return 0;
    }
    const CkldVector3 v = beam->position + beam->step - b->position;
    const float dt = GetFrameSeconds();
    if (v.Length() <= kBeamNear) {
        b->position += TurnedByFacing(b, CkldVector3::Make(1, 0, 0)) * (kSlideAside * dt);
        SetMotionEntry(b, 13);
        f->skillCounter = 1;
        HandCameraOnBeam(f, b, beam);
    } else if (f->skillCounter == 0) {
        b->position += (f->position - b->position).Normalized() * (kPullSpeed * dt);
        if (v.Length() <= kBeamWatch) HandCameraOnBeam(f, b, beam);
    } else {
        SetMotionEntry(b, 0);
        TurnAlong(b, c->position - b->position, 360);
        HandCameraOnBeam(f, b, beam);
    }
    if (!beam->HitTestChara(f, 0)) return 0;
    f->skillPhase = 6;
    f->phaseTimer = 0;
    f->skillCounter = 0;
    f->PlayVoice(36);
    const CkldVector3 at = BodySphere(f);
    FreeEffect(f, EFFECT_CIRCLE, AtPlace(&at, &f->facing));
    return 0;
}

// The answer: the beams end and the fighter's shot flies at the caught fighter.
uint32_t Answer(CChara* f, CChara* b, CChara* c) {
    TurnAlong(b, c->position - b->position, 360);
    f->TurnTowardTarget(kTurnRate);
    const float dt = GetFrameSeconds();
    f->effectTimer += dt;
    f->phaseTimer += dt;
    SetCameraFromKeys(f, kAnswerKeys, int32_t(std::size(kAnswerKeys)), f->phaseTimer);
    if (f->phaseTimer < kAnswerHold) {
        f->cameraHoldTime = kAnswerHold;
        return 0;
    }
    if (f->skillCounter == 0) {
        f->StopLoopSound();
        const CkldVector3 at = SphereCentre(c, kPartnerSphere);
        FreeEffect(f, EFFECT_PARTNER_FLASH, AtPlace(&at, &c->facing));
        f->ReleaseEffectSlot(5);
        f->ReleaseEffectSlot(6);
        for (uint8_t k = 0; k <= kBeamBits; ++k) {
            CShot* s = f->shots[k];
            if (!s) continue;
            f->shots[k] = nullptr;
            s->Destroy();
        }
        f->skillCounter = 1;
    }
    if (f->effectTimer >= 0.15f) {
        f->effectTimer = 0;
        FreeEffect(f, EFFECT_SETTLING, FollowPointOnly(f, 0));
    }
    if (f->phaseTimer < kAnswerMotion) return 0;
    SetMotionEntry(f, 85);
    if (!f->IsMotionNearEnd(0.7f)) return 0;
    const CkldVector3 at = *AttachPoint(f, 1);
    SoundAt(f, SOUND_SHOT, &at);
    const CkldVector3 d = (BodySphere(b) - at).Normalized();
    FireHeldShot(f, 0, SHOT_FINAL, at, &d, f->skillMeter, nullptr);
    f->skillPhase = 7;
    f->phaseTimer = 0;
    f->skillCounter = 0;
    return 0;
}

// The heavy hit when the answer touches the caught fighter, then the closing. An answer that
// is gone without touching closes the skill uncounted.
enum : uint8_t { ANSWER_FLYING, ANSWER_LANDED, ANSWER_MISSED };
uint32_t FinalHit(CChara* f, CChara* b, CChara* c) {
    QuakeStage(kQuake);
    if (b && c && f->skillCounter == ANSWER_FLYING) {
        CShot* s = f->shots[0];
        if (s) {
            if (s->HitTestChara(b, 0)) {
                const CkldVector3 d = Forward(f);
                b->ApplyHitReaction(400, 200, &d, 10, f, 0, 1);
                f->skillCounter = ANSWER_LANDED;
            }
            return 0;
        }
        f->skillCounter = ANSWER_MISSED;
    }
    if (!CountUp(f->phaseTimer, kClosingDelay)) return 0;
    f->RemoveChildren(1, 1);
    // A stage already light (someone else lightened it) closes as well.
    if (!f->FadeOutSkillDarkness() && f->stageDarkness > 0) return 0;
    return f->skillCounter == ANSWER_MISSED ? 1 : FinishSkill(f, SKILL_DONE_FINAL);
}

uint32_t SkillDulvey4(CChara* f) {
    CChara* b = f->owner;
    CChara* c = f->children[0];
    switch (f->skillPhase) {
    case 0:
        return Summon(f);
    case 1:
        return WaitForCatch(f, b);
    case 2:
        return DrawCircle(f, c);
    case 3:
        return b && c ? TakePositions(f, b, c) : PartnerGone(f);
    case 4:
        return b && c ? Pull(f, b, c) : PartnerGone(f);
    case 5:
        return b && c ? BeamFlies(f, b, c) : PartnerGone(f);
    case 6:
        return b && c ? Answer(f, b, c) : PartnerGone(f);
    default:
        return FinalHit(f, b, c);
    }
}

const SkillRoutineEntry kDulveyRoutines[] = {
    {30, FighterOnly<SkillDulvey0>}, {31, FighterOnly<SkillDulvey1>}, {32, FighterOnly<SkillDulvey2>},
    {33, FighterOnly<SkillDulvey3>}, {34, FighterOnly<SkillDulvey4>},
};
} // namespace

void InstallDulveySkills() {
    InstallRoutineEntries(kDulveyRoutines, std::size(kDulveyRoutines));
}
