// Garro's skills: the magic circle while charging, then a ring of shots standing upright in the
// world, or a beam whose strength is the charge, under a quake and wind.
#include "battle/shot_list.h"
#include "engine/frame_timer.h"
#include "engine/math/matrix.h"
#include "fighter/chara.h"
#include "skills/skill_camera.h"
#include "skills/skill_characters.h"
#include "skills/skill_charge.h"
#include "skills/skill_effects.h"
#include "skills/skill_sets.h"
#include "skills/skill_steps.h"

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
const BodyCameraRamp kFullAimCamera = {-1, -13, 1, -1.7f, 0.6f, -9, 0, 10, 65, 1};
const BodyCameraRamp kShortAimCamera = {-1, -26, 1, -3.4f, 0.3f, -9, 0, 10, 65, 1};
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
        SetBodyCamera(f, full ? kFullAimCamera : kShortAimCamera, f->phaseTimer);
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

const SkillRoutineEntry kGarroRoutines[] = {
    {15, FighterOnly<SkillGarro0>},
    {16, FighterOnly<SkillGarro1>},
};
} // namespace

void InstallGarroSkills() {
    InstallRoutineEntries(kGarroRoutines, std::size(kGarroRoutines));
}
