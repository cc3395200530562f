// Mardo's skills: two summonings followed by a long chant under a circling camera (the second
// the larger), a chargeable ring volley, a heal, and the final skill that catches a fighter,
// dashes to it and circles it ever faster, striking it, before the heavy blow.
#include "engine/frame_timer.h"
#include "fighter/chara.h"
#include "platform/sys/sys.h"
#include "battle/stage_file.h"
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
// Mardo's five skills run as step routines, called again and again: each call does one frame's
// work, with skillPhase choosing the step and phaseTimer measuring it. Returning 0 keeps a skill
// running, while FinishSkill ends it and counts it. Skills 0 and 3 share one routine and differ
// only in a table row. The final skill passes from opening to catch wait, dash and circling, and
// the caught fighter is read from the owner pointer in the last two. Timers carry over between
// phases unless a step sets them, so the order of steps matters.
enum : uint16_t {
    EFFECT_SPARK = 18,
    EFFECT_FLASH = 32,
};
enum : uint16_t {
    SOUND_CHARGING = 45,
    SOUND_CIRCLE = 52,
    SOUND_SHOT = 70,
};
const uint8_t POINT_CAST = 0;
const float kTurnRate = 300, kPulse = 0.15f;

// The flash at the body sphere with the magic circle's sound at the fighter.
void Flash(CChara* f) {
    const CkldVector3 body = SphereCentre(f, 1);
    FreeEffect(f, EFFECT_FLASH, AtPlace(&body));
    SoundAt(f, SOUND_CIRCLE, &f->position);
}

// ---- Skills 0 and 3: a summoning, then the chant ----
struct Summoning {
    float windUp; // seconds after the wind-up motion before the shot
    bool flash;   // the flash when the stage is dark
    uint8_t shot; // the summoning shot
    uint8_t chantMotion;
    float orbit;     // the circling camera's distance
    uint8_t voice;   // chanted whenever no line is being spoken
    uint8_t counter; // counted at the end
};
// Row 0 serves skill 0 and row 1 serves skill 3. The values are matched to the fields by position,
// so a new field must be added at the same place in both rows.
const Summoning kSummonings[2] = {{0.4f, false, 82, 69, 5, 23, SKILL_DONE_FIRST},
                                  {2.0f, true, 84, 84, 12, 25, SKILL_DONE_FOURTH}};
const float kChant = 10, kChantLighten = 0.2f, kOrbitRate = 60;

// The camera circling the fighter at 60 degrees a second as the chant's time runs down, looking
// at its hips.
void OrbitCamera(CChara* f, float distance) {
    const CkldVector3 centre = SphereCentre(f, 0);
    f->skillCamera.lookAt = centre;
    // The angle falls with the timer: 10 s left gives 600 degrees beyond the facing, 1 s gives 60,
    // and the circle closes at the facing itself after one and two thirds turns.
    f->skillCamera.eye =
        centre + TurnedAboutY(CkldVector3::Make(0, 0, -distance), kOrbitRate * f->phaseTimer + f->facing.y);
    f->skillCamera.up.Set(0, 1, 0);
    f->skillCamera.active = 1;
}

// Phase 0 counts phaseTimer up through the wind-up, then the same timer is loaded with the chant's
// length and runs down.
uint32_t Summon(CChara* f, const Summoning& s) {
    if (f->skillPhase == 0) {
        SetCameraPose(f, kWindUpCamera);
        // The fade must stay on the left of the test: with s.flash first, the summoning without a
        // flash would never darken the stage.
        if (f->FadeInSkillDarkness() && s.flash) Flash(f);
        SetMotionEntry(f, 66);
        // The timer advances only once the motion has finished, because the left test cuts the
        // right one short. The wind-up time is thus added to the motion's length.
        if (!f->IsMotionFinished() || !CountUp(f->phaseTimer, s.windUp)) return 0;
        f->skillPhase = 1;
        f->phaseTimer = kChant;
        FireHeldShot(f, 0, s.shot, SphereCentre(f, 1), nullptr, 0, nullptr);
        return 0;
    }
    SetMotionEntry(f, s.chantMotion);
    // The result is kept instead of returning at once, so the camera is still placed on the last
    // frame.
    const bool over = CountDown(f->phaseTimer);
    OrbitCamera(f, s.orbit);
    // A priority of zero or less means no line is being spoken, so the chant starts again each
    // time it runs out.
    if (f->voicePriority <= 0) f->PlayVoice(s.voice);
    if (!over && f->phaseTimer <= kChantLighten) f->FadeOutSkillDarkness();
    if (!over) return 0;
    // The repeated line could still be sounding when the time is up, so it is cut here.
    if (f->voicePriority > 0) f->StopVoiceLine(s.voice);
    return FinishSkill(f, s.counter);
}

uint32_t SkillMardo0(CChara* f) {
    return Summon(f, kSummonings[0]);
}

uint32_t SkillMardo3(CChara* f) {
    return Summon(f, kSummonings[1]);
}

// ---- Skill 1: the ring volley ----
const uint8_t SHOT_VOLLEY = 83;
const float kVolleyAim = 0.6f, kVolleyRecovery = 0.3f;
// The ring below and at full charge.
const struct {
    // Count times step makes a full circle in both rows: 4 x 90 and 8 x 45 are each 360 degrees.
    // Change the two together to keep the ring even.
    uint32_t count;
    float step;
} kVolley[2] = {{4, 90}, {8, 45}};

uint32_t SkillMardo1(CChara* f) {
    switch (f->skillPhase) {
    case 0:
        // The counter lets motion entry 67 start only once. Setting it every frame would fight
        // with entry 70, which takes over when 67 has finished.
        if (f->skillCounter == 0) {
            SetMotionEntry(f, 67);
            f->skillCounter = 1;
        }
        TurnYawToTarget(f, kTurnRate);
        // The phase changes here, but the rest of the step still runs, so the frame of the release
        // adds its charge too.
        if (f->state == CHARA_SKILL) f->skillPhase = 1;
        ChargeStep(f);
        if (f->IsMotionFinished()) {
            SetMotionEntry(f, 70);
            if (!HasLoopSound(f)) LoopSoundAt(f, SOUND_CHARGING, AttachPoint(f, POINT_CAST));
            if (Pulse(f->effectTimer, kPulse)) FreeEffect(f, EFFECT_SPARK, FollowPointOnly(f, POINT_CAST));
        }
        return 0;
    case 1: {
        SetBodyCamera(f, kDrawBackRamp, f->phaseTimer);
        if (!CountUp(f->phaseTimer, kVolleyAim)) return 0;
        SetMotionEntry(f, 73);
        const bool full = IsFullyCharged(f);
        // The bool picks the row: false gives 4 shots, true gives 8.
        FireRing(f, SHOT_VOLLEY, *AttachPoint(f, POINT_CAST), kVolley[full].count, kVolley[full].step);
        f->StopLoopSound();
        f->skillPhase = 2;
        f->phaseTimer = kVolleyRecovery;
        SoundAt(f, SOUND_SHOT, AttachPoint(f, POINT_CAST));
        return 0;
    }
    default:
        if (!f->IsMotionFinished()) return 0;
        f->skillArmour = 0;
        return CountDown(f->phaseTimer) ? FinishSkill(f, SKILL_DONE_SECOND) : 0;
    }
}

// ---- Skill 2: the heal ----
const float kHeal = 60, kHealTime = 2.0f, kHealLighten = 0.3f;
const uint8_t kHealMotions = 5;

uint32_t SkillMardo2(CChara* f) {
    if (f->skillPhase == 0) {
        // One of five consecutive motions is drawn, from the table's entry 68 up to four after it.
        f->SetMotion(uint8_t(f->motionTable[68] + SysRand() % kHealMotions), 0, 0);
        const CkldVector3 body = SphereCentre(f, 1);
        FreeEffect(f, EFFECT_FLASH, AtPlace(&body));
        SoundAt(f, SOUND_CIRCLE, &f->position);
        SetCameraPose(f, kWindUpCamera);
        // The heal stops at the maximum: with 470 of 500, adding 60 gives 500. The shown value is
        // raised by the same amount under the same cap.
        f->hp = std::min(f->hp + kHeal, float(f->maxHp));
        f->shownHp = std::min(f->shownHp + kHeal, float(f->maxHp));
        f->skillPhase = 1;
        f->phaseTimer = kHealTime;
        return 0;
    }
    if (CountDown(f->phaseTimer)) return FinishSkill(f, SKILL_DONE_THIRD);
    // With 2 s on the timer, the stage darkens for the first 1.7 s and lightens for the last 0.3
    // s.
    if (f->phaseTimer <= kHealLighten)
        f->FadeOutSkillDarkness();
    else
        f->FadeInSkillDarkness();
    return 0;
}

// ---- Skill 4: the final skill ----
enum : uint16_t { EFFECT_MARK = 296, EFFECT_EVERY_THIRD = 298 };
const uint8_t SHOT_CATCH = 85, SHOT_FINAL = 131;
const float kOpening = 1.0f, kAimLimit = 45, kDashTurn = 540, kShortOf = 14, kMarkPulse = 0.6f;
const float kCircleFrom = 0.6f, kCircleRate = 160, kTurnGrowth = 360, kBlowGap = 0.3f, kBeating = 8;
const float kFinalStrength = 200, kFinalKnockback = 200, kClosingTime = 0.6f;
const uint16_t kFinalDamage = 400;
const uint8_t kFinalReaction = 10, kChantLine = 24;
const SkillCameraPose kCircleCamera = {30, 25, 150, 0.3f, 4, -1.2f};

void Mark(CChara* f, CChara* held) {
    const CkldVector3 at = SphereCentre(held, 1);
    FreeEffect(f, EFFECT_MARK, AtPlace(&at));
}

uint32_t FinalOpening(CChara* f) {
    SetMotionEntry(f, 47);
    TurnYawToTarget(f, kDashTurn);
    FinalOpeningStep(f);
    // Both the motion's end and a full second are required, so the timer handed to the catch wait
    // is at least 1.
    if (!f->IsMotionFinished() || f->phaseTimer < kOpening) return 0;
    // The wait for the catch lasts as long as the opening did: the timer runs down from there.
    f->skillPhase = 1;
    const CkldVector3 at = *AttachPoint(f, POINT_CAST);
    const CkldVector3 dir = AimedDirection(f, at, kAimLimit);
    FireHeldShot(f, 0, SHOT_CATCH, at, &dir, 0, f->target);
    SetMotionEntry(f, 48);
    SoundAt(f, SOUND_SHOT, &at);
    return 0;
}

uint32_t FinalCatchWait(CChara* f) {
    // No step here sets phase 2, so the move on to the dash happens inside this shared wait.
    return RunMarkedCatchWait(f, Mark);
}

uint32_t FinalDash(CChara* f) {
    CChara* held = f->owner;
    if (!held) return 1;
    SetMotionEntry(f, 7);
    const CkldVector3 v = held->position - f->position;
    // Standing exactly on the held fighter leaves no direction to normalise, so a fixed one along
    // z stands in.
    const CkldVector3 u = v.LengthSq() > 0 ? v.Normalized() : CkldVector3::Make(0, 0, 1);
    // The goal is worked out anew each frame because the held fighter can be pushed. With the held
    // one 100 away, the dash aims for 86.
    const CkldVector3 goal = held->position - u * kShortOf;
    const CkldVector3 w = goal - f->position;
    f->TurnYawToward(&w, kDashTurn);
    const float dt = GetFrameSeconds(), reach = f->dashSpeed * dt;
    const CkldVector3 step = w.Normalized() * reach;
    // The stage clips the move held in displacement, so the step is stored there first, and only
    // what is left of it is added to the position.
    f->displacement = step;
    CStage* stage = GetBattleStage();
    f->ClipMoveAgainstStage(stage);
    f->position += f->displacement;
    if (stage) {
        PushHeldBack(f, held, step, stage);
        DragHeldInside(f, held, stage);
    }
    f->displacement = CkldVector3();
    // The distance is measured after the move. With a reach of 2 and 5 to go, this frame leaves 3
    // and the dash goes on; the next leaves 1, and the fighter is set on the goal.
    if (reach >= (goal - f->position).Length()) {
        f->skillPhase = 3;
        f->phaseTimer = 0;
        f->position = goal;
        f->skillCounter = 0;
    }
    if (CountUp(f->effectTimer, kMarkPulse)) {
        Mark(f, held);
        f->effectTimer = 0;
    }
    return 0;
}

uint32_t FinalCircling(CChara* f) {
    CChara* held = f->owner;
    if (!held) return 1;
    const float dt = GetFrameSeconds();
    // One timer covers wind-up and circling, so the blows stop at 8 s on it, about 7.4 s after the
    // circling starts.
    const float t = f->phaseTimer += dt;
    if (t < kCircleFrom) {
        SetCameraPose(f, kWindUpCamera);
        SetMotionEntry(f, 66);
        return 0;
    }
    f->state = CHARA_PROTECTED_SKILL;
    SetCameraPose(f, kCircleCamera, held);
    SetMotionEntry(f, 69);
    // Round the held fighter at a speed that grows with the time, the distance kept.
    const CkldVector3 d = TurnedAboutY(held->position - f->position, kCircleRate * t * dt);
    f->position = held->position - d;
    if (f->voicePriority <= 0) f->PlayVoice(kChantLine);
    const CkldVector3 toward = held->position - f->position;
    f->TurnYawToward(&toward, kTurnGrowth * t);
    if (t <= kBeating) {
        // The timer still holds what the dash left on it, so the first blow can come sooner than
        // 0.3 s.
        if (CountUp(f->effectTimer, kBlowGap)) {
            f->effectTimer = 0;
            HeldBlow(f, held, 1, EFFECT_EVERY_THIRD);
        }
        return 0;
    }
    if (f->voicePriority > 0) f->StopVoiceLine(kChantLine);
    const CkldVector3 at = held->position;
    FireShot(f, SHOT_FINAL, at, nullptr, kFinalStrength, f->target);
    // The blow from behind the held fighter.
    const CkldVector3 back = Forward(held) * -1.0f;
    held->ApplyHitReaction(kFinalDamage, kFinalKnockback, &back, kFinalReaction, f, 0, 1);
    f->skillPhase = 4;
    f->phaseTimer = kClosingTime;
    return FinishSkill(f, SKILL_DONE_FINAL);
}

uint32_t SkillMardo4(CChara* f) {
    switch (f->skillPhase) {
    case 0:
        return FinalOpening(f);
    case 1:
        return FinalCatchWait(f);
    case 2:
        return FinalDash(f);
    default:
        return FinalCircling(f);
    }
}

// Routine numbers 73 to 77 stand for skills 0 to 4 in order. FighterOnly wraps the routines that
// take just the fighter.
const SkillRoutineEntry kMardoRoutines[] = {{73, FighterOnly<SkillMardo0>},
                                            {74, FighterOnly<SkillMardo1>},
                                            {75, FighterOnly<SkillMardo2>},
                                            {76, FighterOnly<SkillMardo3>},
                                            {77, FighterOnly<SkillMardo4>}};
} // namespace

void InstallMardoSkills() {
    InstallRoutineEntries(kMardoRoutines, std::size(kMardoRoutines));
}
