// Dulvey's skills: a lunge that catches, vanishes, reappears behind its catch and cuts it with
// a flurry before the heavy hit; a charged shot (two at a full charge); a counter stance that
// catches its attacker and answers with a shot; and a summoning that launches one shot.
#include "battle/shot_list.h"
#include "engine/frame_timer.h"
#include "fighter/chara.h"
#include "platform/sys.h"
#include "skills/skill_camera.h"
#include "skills/skill_catch.h"
#include "skills/skill_characters.h"
#include "skills/skill_charge.h"
#include "skills/skill_effects.h"
#include "skills/skill_sets.h"
#include "skills/skill_steps.h"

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

const SkillRoutineEntry kDulveyRoutines[] = {
    {30, FighterOnly<SkillDulvey0>},
    {31, FighterOnly<SkillDulvey1>},
    {32, FighterOnly<SkillDulvey2>},
    {33, FighterOnly<SkillDulvey3>},
};
} // namespace

void InstallDulveySkills() {
    InstallRoutineEntries(kDulveyRoutines, std::size(kDulveyRoutines));
}
