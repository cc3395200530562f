// Quillan's skills, each paid for with the user's own HP (never the last point): a shot that
// sends a second after it, a rain of shots from far ahead, a vanish that reappears behind the
// target, a long build-up for one great shot watched from ever farther away, and the final
// skill that marks the target's spot, binds it there and beats it before the heavy hit.
#include "battle/shot_list.h"
#include "engine/frame_timer.h"
#include "engine/math/vector.h"
#include "fighter/chara.h"
#include "platform/sys/sys.h"
#include "skills/skill_camera.h"
#include "skills/skill_catch.h"
#include "skills/skill_characters.h"
#include "skills/skill_effects.h"
#include "skills/skill_sets.h"
#include "skills/skill_steps.h"

#include <algorithm>
#include <cmath>
#include <iterator>

namespace {
enum : uint16_t {
    EFFECT_BALL = 282,
    EFFECT_BALL_RELEASED = 283,
    EFFECT_VANISH = 288,
    EFFECT_BUILD_UP = 289,
    EFFECT_MARK = 291,
    EFFECT_BLOW = 292,
};
enum : uint8_t { SHOT_FIRST = 77, SHOT_SECOND = 78, SHOT_GREAT = 79 };
const uint8_t POINT_OFF_HAND = 1, POINT_HAND = 0;
const int16_t kSmallCost = 30, kLargeCost = 100;
const float kClosingFade = 0.2f, kTurnRate = 300;

// The skill's price, taken from the user without knocking it out.
void PayCost(CChara* f, int16_t hp) {
    f->ApplyDamage(hp, 0, nullptr, 0);
}

// The closing: counted down, lightened over its last 0.2 s, then finished with its count.
uint32_t Closing(CChara* f, uint8_t counter) {
    if (CountDown(f->phaseTimer)) return FinishSkill(f, counter);
    if (f->phaseTimer <= kClosingFade) f->FadeOutSkillDarkness();
    return 0;
}

// ---- Skill 0: the shot and the one it sends after it ----
const float kFirstWindUp = 0.4f, kFirstFlight = 0.5f, kSecondAhead = 40, kFirstClosing = 0.8f;

uint32_t SkillQuillan0(CChara* f) {
    switch (f->skillPhase) {
    case 0: {
        SetCameraPose(f, kWindUpCamera);
        if (f->FadeInSkillDarkness()) f->PlayVoice(23);
        SetMotionEntry(f, 66);
        if (f->IsMotionFinished()) f->phaseTimer += GetFrameSeconds();
        if (f->phaseTimer < kFirstWindUp) return 0;
        f->skillPhase = 1;
        f->phaseTimer = kFirstFlight;
        const CkldVector3 forward = Forward(f);
        FireHeldShot(f, 0, SHOT_FIRST, f->position, &forward, 0, nullptr);
        PayCost(f, kSmallCost);
        return 0;
    }
    case 1:
        SetMotionEntry(f, 69);
        if (!CountDown(f->phaseTimer)) return 0;
        f->skillPhase = 2;
        f->phaseTimer = 0;
        return 0;
    case 2:
        SetCameraPose(f, kBeamCamera);
        SetMotionEntry(f, 89);
        if (!f->IsMotionNearEnd(0.1f)) return 0;
        FireShot(f, SHOT_SECOND, f->position + Forward(f) * kSecondAhead, nullptr, 0, nullptr);
        f->skillPhase = 3;
        f->phaseTimer = kFirstClosing;
        return 0;
    default:
        return Closing(f, SKILL_DONE_FIRST);
    }
}

// ---- Skill 1: the rain ----
const float kRainWindUp = 0.8f, kRainGap = 0.1f, kRainAhead = 600, kRainClosing = 0.8f;
const uint8_t kRainShots = 24;

// One shot of the rain from a random point of a box 1000 x 200 x 1000 around the spot ahead.
void RainShot(CChara* f) {
    const int r1 = SysRand() % 1000;
    const int r2 = SysRand() % 200;
    const int r3 = SysRand() % 1000;
    const CkldVector3 at = f->position + Forward(f) * kRainAhead +
                           CkldVector3::Make(float(r3 - 500), float(r2 - 100), float(r1 - 500));
    FireShot(f, SHOT_SECOND, at, nullptr, 0, nullptr);
}

uint32_t SkillQuillan1(CChara* f) {
    switch (f->skillPhase) {
    case 0:
        SetCameraPose(f, kWindUpCamera);
        f->FadeInSkillDarkness();
        SetMotionEntry(f, 67);
        if (IsSlotEmpty(f, 5)) {
            LoopEffect(f, EFFECT_BALL, 5, FollowPointOnly(f, POINT_OFF_HAND));
            // The line once, even when the ball could not be shown.
            if (f->skillCounter == 0) f->PlayVoice(24);
            f->skillCounter = 1;
        }
        if (f->IsMotionFinished()) f->phaseTimer += GetFrameSeconds();
        if (f->phaseTimer < kRainWindUp) return 0;
        f->skillPhase = 1;
        f->phaseTimer = 0;
        f->skillCounter = 0;
        f->ReleaseEffectSlot(5);
        FreeEffect(f, EFFECT_BALL_RELEASED, FollowPointOnly(f, POINT_OFF_HAND));
        PayCost(f, kSmallCost);
        return 0;
    case 1:
        SetCameraPose(f, kBeamCamera);
        SetMotionEntry(f, 70);
        if (!CountUp(f->phaseTimer, kRainGap)) return 0;
        RainShot(f);
        f->phaseTimer = 0;
        if (++f->skillCounter < kRainShots) return 0;
        f->phaseTimer = kRainClosing;
        f->skillPhase = 2;
        return 0;
    default:
        return Closing(f, SKILL_DONE_SECOND);
    }
}

// ---- Skill 2: the vanish behind the target ----
const float kVanishWait = 0.3f, kFadeRate = 10, kBehindGap = 2, kShoulder = 2.6f, kShoulderUp = 1,
            kCameraBack = 10;

// The vanish's mark where the fighter stands.
void VanishMark(CChara* f) {
    FreeEffect(f, EFFECT_VANISH, AtPlace(&f->position));
}

// The player's chase camera over the fighter's shoulder, looking at the target from behind.
void LookOverShoulder(CChara* f, CChara* t, CBattleCamera* c) {
    f->GetBodyCentre(&c->eye);
    t->GetBodyCentre(&c->lookAt);
    c->direction = c->lookAt - c->eye;
    const float heading = std::atan2(-c->direction.x, -c->direction.z) * 57.29578f;
    c->angles.y = heading;
    c->eye += TurnedAboutY(CkldVector3::Make(kShoulder, kShoulderUp, 0), heading);
    c->direction = (c->eye - c->lookAt).Normalized();
    c->eye += c->direction * kCameraBack;
    c->goalEye = c->eye;
    c->goalLookAt = c->lookAt;
}

// Behind the target (on the far side from the way it faces, turned further by the banish
// angle), facing it.
void MoveBehind(CChara* f, CChara* t, CBattleCamera* c) {
    const CkldVector3 gap = CkldVector3::Make(0, 0, t->radius + f->radius + kBehindGap);
    f->position = t->position + TurnedAboutY(gap, t->facing.y + f->dashAngle);
    const CkldVector3 toward = t->position - f->position;
    f->TurnYawToward(&toward, 0);
    if (c) LookOverShoulder(f, t, c);
}

uint32_t SkillQuillan2(CChara* f, CBattleCamera* c, CChara**, uint32_t) {
    const float dt = GetFrameSeconds();
    if (f->skillPhase == 0) {
        if (f->skillCounter == 0) {
            PayCost(f, kSmallCost);
            VanishMark(f);
            f->PlayVoice(25);
            f->skillCounter = 1;
        }
        SetMotionEntry(f, 68);
        if (!CountUp(f->phaseTimer, kVanishWait)) return 0;
        f->alpha -= kFadeRate * dt;
        if (f->alpha > 0) return 0;
        f->skillPhase = 1;
        f->alpha = 0;
        f->phaseTimer = 0;
        if (CChara* t = f->target) MoveBehind(f, t, c);
        VanishMark(f);
        return 0;
    }
    if (!CountUp(f->phaseTimer, kVanishWait)) return 0;
    SetMotionEntry(f, 71);
    f->alpha += kFadeRate * dt;
    if (f->alpha < 1) return 0;
    f->alpha = 1;
    return 1;
}

// ---- Skill 3: the great shot ----
const float kBuildUpMark = 0.7f, kBuildUpView = 5.0f, kBuildUpEnd = 5.4f, kDrawBack = 400,
            kDrawBackRate = 1.8f, kDrawBackLimit = 2.8f, kGreatLighten = 3.8f, kGreatEnd = 4.0f;

// The point the great shot gathers at and leaves from: 100 ahead of the off hand, 12 up.
CkldVector3 GreatShotPoint(CChara* f) {
    return *AttachPoint(f, POINT_OFF_HAND) + TurnedByFacing(f, CkldVector3::Make(0, 12, -100));
}

uint32_t SkillQuillan3(CChara* f) {
    switch (f->skillPhase) {
    case 0: {
        f->FadeInSkillDarkness();
        f->phaseTimer += GetFrameSeconds();
        SetMotionEntry(f, 67);
        if (f->skillCounter == 0) {
            PayCost(f, kLargeCost);
            f->PlayVoice(26);
            f->skillCounter = 1;
        } else if (f->skillCounter == 1 && f->phaseTimer >= kBuildUpMark) {
            const CkldVector3 at = GreatShotPoint(f);
            FreeEffect(f, EFFECT_BUILD_UP, AtPlace(&at));
            f->skillCounter = 2;
        }
        if (f->phaseTimer >= kBuildUpEnd) {
            f->skillPhase = 1;
            f->phaseTimer = 0;
            f->skillCounter = 0;
            return 0;
        }
        SetCameraPose(f, f->phaseTimer >= kBuildUpView ? kBeamCamera : kWindUpCamera);
        return 0;
    }
    case 1:
        SetCameraPose(f, kBeamCamera);
        SetMotionEntry(f, 70);
        if (!f->IsMotionFinished()) return 0;
        FireShot(f, SHOT_GREAT, GreatShotPoint(f), nullptr, 0, nullptr);
        f->skillPhase = 2;
        f->phaseTimer = 0;
        return 0;
    default: {
        // The camera draws back along the shot's view, from 16 to 1136 units.
        const float k = std::min(kDrawBackRate * f->phaseTimer, kDrawBackLimit);
        SkillCameraPose pose = kBeamCamera;
        pose.distance += kDrawBack * k;
        SetCameraPose(f, pose);
        f->phaseTimer += GetFrameSeconds();
        if (f->phaseTimer >= kGreatLighten) f->FadeOutSkillDarkness();
        return f->phaseTimer >= kGreatEnd ? FinishSkill(f, SKILL_DONE_FOURTH) : 0;
    }
    }
}

// ---- Skill 4: the final skill ----
const float kMarkTime = 1.0f, kHoldWatch = 0.8f, kHoldEnd = 4.1f, kBlowGap = 0.25f, kBeating = 3.0f,
            kFinishView = 2.3f, kFinalLighten = 3.2f, kFinalEnd = 3.4f;
const uint16_t kFinalDamage = 120;
const float kFinalKnockback = 200;
const uint8_t kFinalReaction = 10;
const SkillCameraPose kHoldCamera = {10, 10, -180, 0, 3.5f, -1.2f};
const SkillCameraPose kBlowCamera = {20, 16, 150, 0.3f, 4, -1.2f};
const SkillCameraPose kFinishCamera = {6, 15, -168, 0, 4.8f, -1.2f};

// The mark on the target's spot and the ball in the hand; a second later the target is bound
// if it still stands on the mark.
uint32_t FinalMark(CChara* f) {
    CChara* t = f->target;
    if (!t) return 1;
    f->FadeInSkillDarkness();
    SetMotionEntry(f, 85);
    // Paid and put down once: a mark that could not be shown makes the bind test fail.
    if (f->skillCounter == 0) {
        PayCost(f, kLargeCost);
        LoopEffect(f, EFFECT_BALL, 6, FollowPointOnly(f, POINT_HAND));
        LoopEffect(f, EFFECT_MARK, 5, AtPlace(&t->position));
        f->skillCounter = 1;
    }
    if (!CountUp(f->phaseTimer, kMarkTime)) return 0;
    if (StandsOnMark(t, SlotEffectPosition(f, 5))) {
        HoldByHand(f, t);
        f->skillPhase = 1;
        f->phaseTimer = 0;
        f->skillCounter = 0;
    }
    return f->owner ? 0 : 1;
}

uint32_t FinalHold(CChara* f) {
    f->phaseTimer += GetFrameSeconds();
    if (f->phaseTimer < kHoldWatch) {
        SetCameraPose(f, kCatchHoldCamera, f->owner);
        return 0;
    }
    f->TurnTowardTarget(kTurnRate);
    SetCameraPose(f, kHoldCamera);
    if (f->skillCounter == 0) {
        f->PlayVoice(27);
        f->skillCounter = 1;
    }
    if (f->phaseTimer < kHoldEnd) return 0;
    SetMotionEntry(f, 87);
    f->skillPhase = 2;
    f->phaseTimer = 0;
    f->state = CHARA_PROTECTED_SKILL;
    f->skillCounter = 0;
    f->ReleaseEffectSlot(6);
    FreeEffect(f, EFFECT_BALL_RELEASED, FollowPointOnly(f, POINT_HAND));
    return 0;
}

// A blow every 0.25 s or more (the clock starts again at each), for 3 s.
uint32_t FinalBlows(CChara* f) {
    CChara* held = f->owner;
    if (!held) return 1;
    if (CountUp(f->effectTimer, kBlowGap)) {
        SetCameraPose(f, kBlowCamera, held);
        HeldBlow(f, held, 0, BLOW_NO_FLOURISH, EFFECT_BLOW);
        f->effectTimer = 0;
    }
    if (!CountUp(f->phaseTimer, kBeating)) return 0;
    held->SetMotion(held->motionTable[0], 0, 1);
    f->skillPhase = 3;
    f->phaseTimer = 0;
    f->skillCounter = 0;
    f->PlayVoice(28);
    return 0;
}

uint32_t FinalFinish(CChara* f) {
    f->phaseTimer += GetFrameSeconds();
    if (f->phaseTimer < kFinishView) {
        SetCameraPose(f, kFinishCamera);
        return 0;
    }
    SetCameraPose(f, kBeamCamera);
    SetMotionEntry(f, 89);
    if (!f->IsMotionNearEnd(0.1f)) return 0;
    if (CChara* held = f->owner) {
        f->ReleaseEffectSlot(5);
        FireShot(f, SHOT_GREAT, SphereCentre(held, 1), nullptr, 0, nullptr);
        HeavyFinalBlow(f, held, kFinalDamage, kFinalKnockback, kFinalReaction);
        return 0;
    }
    if (f->phaseTimer >= kFinalLighten) f->FadeOutSkillDarkness();
    return f->phaseTimer >= kFinalEnd ? FinishSkill(f, SKILL_DONE_FINAL) : 0;
}

uint32_t SkillQuillan4(CChara* f) {
    switch (f->skillPhase) {
    case 0:
        return FinalMark(f);
    case 1:
        return FinalHold(f);
    case 2:
        return FinalBlows(f);
    default:
        return FinalFinish(f);
    }
}

const SkillRoutineEntry kQuillanRoutines[] = {
    {68, FighterOnly<SkillQuillan0>}, {69, FighterOnly<SkillQuillan1>}, {70, SkillQuillan2},
    {71, FighterOnly<SkillQuillan3>}, {72, FighterOnly<SkillQuillan4>},
};
} // namespace

void InstallQuillanSkills() {
    InstallRoutineEntries(kQuillanRoutines, std::size(kQuillanRoutines));
}
