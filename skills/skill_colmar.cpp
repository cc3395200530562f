// Colmar's first four skills: four small circles that fire down and outward, a stance from
// which up to five shots leave five muzzles, a marker above the target that rains seven shots,
// and a long incantation that ends in one big shot.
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

#include <cmath>
#include <iterator>

namespace {
enum : uint16_t {
    EFFECT_CIRCLES_PULSE = 301,
    EFFECT_MUZZLES_PULSE = 302,
    EFFECT_SMALL_CIRCLE = 324,
    EFFECT_SMALL_CIRCLE_LOOP = 325,
    EFFECT_FIRST_AURA = 329,
    EFFECT_FIRST_AURA_LOOP = 330,
    EFFECT_FIRST_AURA_VANISH = 331,
    EFFECT_SECOND_AURA = 332,
    EFFECT_SECOND_AURA_LOOP = 333,
    EFFECT_SECOND_AURA_VANISH = 334,
    EFFECT_INCANTATION_AURA = 340,
    EFFECT_GATHERING = 341,
};
enum : uint16_t { SOUND_LAUNCH = 25, SOUND_HUM = 28, SOUND_CHARGING = 45 };
enum : uint8_t { SHOT_CIRCLE = 89, SHOT_MUZZLE = 90, SHOT_MARKER = 91, SHOT_RAIN = 92, SHOT_BIG = 93 };
const float kChargePulse = 0.5f;

// The four circles: 30 units out and 30 up, a quarter turn apart from the facing; they fire
// down and outward.
const uint8_t kCircles = 4, kFirstCircleSlot = 6;
const float kCircleAim = 0.6f, kCircleRelease = 0.15f, kCircleClosingFrom = 1.2f, kCircleEnd = 1.6f;
const CCameraKey kCircleKeys[] = {CameraKey(0, {1, -24, -168, -0.3f, 5, 0}),
                                  CameraKey(1.1f, {25, -48, -155, -3.8f, 14.2f, 14})};

// The muzzles by the counter (0 is never fired from), and the volley's camera.
const float kMuzzles[6][3] = {{0, 0, 0},       {7, 12, -8.5f},  {7, -2, -8.5f},
                              {-7, 12, -8.5f}, {-7, -2, -8.5f}, {0, 5, -6.5f}};
const uint8_t kMuzzleShotsDone = 6;
const float kMuzzleRelease = 0.15f, kVolleyInterval = 0.16f, kMuzzleRecovery = 1.0f, kMuzzleClosing = 1.0f,
            kMuzzleLighten = 0.4f;
const CCameraKey kVolleyKeys[] = {CameraKey(0, {1, -12, 105, 0.2f, 5, 1.5f}),
                                  CameraKey(0.5f, {32, -20, 146, -4, 8.8f, 0})};

// The rain: six shots from a ring of radius 8 around the marker, 60 degrees apart, the seventh
// from its middle, 0.2 s apart.
const uint8_t kRainShots = 7, kRainRing = 6;
const float kRainRadius = 8, kRainStep = 60, kRainDelay = 1.0f, kRainInterval = 0.2f, kRainRelease = 0.15f;
const float kRainClosing = 1.0f, kRainLighten = 0.4f;

// The incantation: its cameras by time, then the long pull-back.
const SkillCameraPose kIncantationCameras[2] = {{15, -55, -140, -1.6f, 6.8f, -0.7f},
                                                {9, -8, 25, -6.3f, 7.3f, 6.6f}};
const float kIncantationCameraTimes[2] = {0.8f, 2.8f};
const CCameraKey kPullBackKeys[] = {CameraKey(0, {50, 4, -90, 50, 5, 0}),
                                    CameraKey(3.4f, {550, 4, -90, 50, 5, 0})};
const float kSecondVoiceAt = 3.0f, kBigShotClosing = 4.4f, kBigShotLighten = 0.4f;

// Once the charging motion has played: the charge hum with the weapon raised, and the
// routine's pulse every 0.5 s at point 0.
void ChargeLoop(CChara* f, uint16_t pulse) {
    if (!f->IsMotionFinished()) return;
    if (!HasLoopSound(f)) {
        LoopSoundAt(f, SOUND_CHARGING, AttachPoint(f, 0));
        f->SetWeaponAnimation(2, 1);
    }
    if (Pulse(f->effectTimer, kChargePulse)) FreeEffect(f, pulse, FollowPoint(f, 0));
}

CkldVector3 CirclePoint(const CChara* f, uint8_t k) {
    return f->position + TurnedAboutY(CkldVector3::Make(0, 0, -30), k * 90.0f + f->facing.y) +
           CkldVector3::Make(0, 30, 0);
}

uint32_t SkillColmar0(CChara* f) {
    switch (f->skillPhase) {
    case 0:
        SetMotionEntry(f, 66);
        if (IsSlotEmpty(f, 5)) {
            CircleStep(f, kColmarCircle);
            for (uint8_t k = 0; k < kCircles; ++k) {
                const CkldVector3 at = CirclePoint(f, k);
                SlotEffect(f, EFFECT_SMALL_CIRCLE, uint8_t(kFirstCircleSlot + k), AtPlace(&at));
            }
            f->PlayVoice(23);
            f->SwitchWeapon(1);
        } else {
            CircleLoop(f, kColmarCircle);
            for (uint8_t k = 0; k < kCircles; ++k) {
                const uint8_t slot = uint8_t(kFirstCircleSlot + k);
                if (IsSlotEmpty(f, slot)) {
                    const CkldVector3 at = CirclePoint(f, k);
                    LoopEffect(f, EFFECT_SMALL_CIRCLE_LOOP, slot, AtPlace(&at));
                } else if (HasSlotFinished(f, slot)) {
                    const CkldVector3 at = *SlotEffectPosition(f, slot);
                    LoopEffect(f, EFFECT_SMALL_CIRCLE_LOOP, slot, AtPlace(&at));
                }
            }
        }
        TurnYawToTarget(f, 300);
        switch (ReleaseTest(f)) {
        case RELEASE_SHORT:
            return 1;
        case RELEASE_FULL:
            f->PlayVoice(24);
            f->skillPhase = 1;
            f->phaseTimer = 0;
            break;
        default:
            break;
        }
        ChargeStep(f);
        ChargeLoop(f, EFFECT_CIRCLES_PULSE);
        return 0;
    case 1: {
        SetCameraFromKeys(f, kCircleKeys, int32_t(std::size(kCircleKeys)), f->phaseTimer);
        const bool aimed = CountUp(f->phaseTimer, kCircleAim);
        f->FadeInSkillDarkness();
        if (!aimed) return 0;
        SetMotionEntry(f, 69);
        if (!f->IsMotionNearEnd(kCircleRelease)) return 0;
        f->StopLoopSound();
        SoundAt(f, SOUND_LAUNCH, &f->position);
        const CkldVector3 down = CkldVector3::Make(0, -1, -1).Normalized();
        for (uint8_t k = 0; k < kCircles; ++k) {
            const uint8_t slot = uint8_t(kFirstCircleSlot + k);
            const CkldVector3 d = TurnedAboutY(down, k * 90.0f + f->facing.y);
            const CkldVector3* circle = SlotEffectPosition(f, slot);
            const CkldVector3 at = circle ? *circle : CirclePoint(f, k);
            FireShot(f, SHOT_CIRCLE, at, &d, 0.0f, f->target);
            f->ReleaseEffectSlot(slot);
        }
        f->skillPhase = 2;
        return 0;
    }
    default:
        f->phaseTimer += GetFrameSeconds();
        if (f->phaseTimer < kCircleClosingFrom) {
            SetCameraFromKeys(f, kCircleKeys, int32_t(std::size(kCircleKeys)), f->phaseTimer);
            return 0;
        }
        CameraOff(f);
        CircleVanish(f, kColmarCircle);
        f->FadeOutSkillDarkness();
        f->skillArmour = 0;
        return f->phaseTimer >= kCircleEnd ? FinishSkill(f, SKILL_DONE_FIRST) : 0;
    }
}

// A staged aura in its slot: the first play, then its loop.
void AuraStep(CChara* f, uint8_t slot, uint16_t appear, uint16_t loop) {
    if (IsSlotEmpty(f, slot))
        SlotEffect(f, appear, slot, FollowBody(f));
    else if (HasSlotFinished(f, slot))
        LoopEffect(f, loop, slot, FollowBody(f));
}

// A muzzle ahead of the fighter by the counter.
CkldVector3 Muzzle(const CChara* f) {
    const float* m = kMuzzles[f->skillCounter < 6 ? f->skillCounter : 5];
    return Ahead(f, m[0], m[1], m[2]);
}

uint32_t SkillColmar1(CChara* f) {
    switch (f->skillPhase) {
    case 0:
        SetMotionEntry(f, 66);
        if (IsSlotEmpty(f, 5)) {
            SlotEffect(f, kColmarCircle.appear, 5, FollowBody(f));
            SlotEffect(f, EFFECT_FIRST_AURA, 6, FollowBody(f));
            SlotEffect(f, EFFECT_SECOND_AURA, 7, FollowBody(f));
            f->PlayVoice(25);
            f->SwitchWeapon(1);
        } else {
            CircleLoop(f, kColmarCircle);
            AuraStep(f, 6, EFFECT_FIRST_AURA, EFFECT_FIRST_AURA_LOOP);
            AuraStep(f, 7, EFFECT_SECOND_AURA, EFFECT_SECOND_AURA_LOOP);
        }
        f->TurnTowardTarget(300);
        if (ChargeStep(f) && f->skillSlot < 3) {
            // The full charge lets itself go: the skill starts as if the button were released.
            ++f->stats.counters[STAT_SKILL_A0 + f->skillSlot];
            f->skillGauges[f->skillSlot] = 0;
            f->state = CHARA_SKILL;
            f->skillStateFlag = 0;
        }
        ChargeLoop(f, EFFECT_MUZZLES_PULSE);
        switch (ReleaseTest(f)) {
        case RELEASE_SHORT:
            return 1;
        case RELEASE_FULL:
            f->skillPhase = 1;
            f->phaseTimer = 0;
            f->skillCounter = 0;
            f->effectTimer = 0;
            f->StopLoopSound();
            break;
        default:
            break;
        }
        return 0;
    case 1:
        // The player's skill commands (or the computer) move on to a single shot or the volley.
        f->FadeInSkillDarkness();
        f->TurnTowardTarget(300);
        SetMotionEntry(f, 66);
        return 0;
    case 2:
        if (f->skillCounter == 0) {
            f->PlayVoice(37);
            f->skillCounter = 1;
        }
        if (f->skillCounter == 1) {
            f->effectTimer += GetFrameSeconds();
            SetCameraFromKeys(f, kVolleyKeys, int32_t(std::size(kVolleyKeys)), f->effectTimer);
        }
        f->FadeInSkillDarkness();
        if (!CountDown(f->phaseTimer)) return 0;
        SetMotionEntry(f, 67);
        if (!f->IsMotionNearEnd(kMuzzleRelease)) return 0;
        SoundAt(f, SOUND_LAUNCH, AttachPoint(f, 0));
        LoopSoundAt(f, SOUND_HUM, AttachPoint(f, 0));
        {
            const CkldVector3 forward = Forward(f);
            FireHeldShot(f, 0, SHOT_MUZZLE, Muzzle(f), &forward, 0.0f, nullptr);
        }
        ++f->skillCounter;
        f->phaseTimer = kMuzzleRecovery;
        f->skillPhase = 4;
        return 0;
    case 3:
        f->effectTimer += GetFrameSeconds();
        SetCameraFromKeys(f, kVolleyKeys, int32_t(std::size(kVolleyKeys)), f->effectTimer);
        if (f->skillCounter == 0) {
            f->PlayVoice(37);
            f->skillCounter = 1;
        }
        if (f->shots[0]) QuakeStage(0.1f);
        f->FadeInSkillDarkness();
        if (!CountDown(f->phaseTimer)) return 0;
        SetMotionEntry(f, 67);
        if (!f->IsMotionNearEnd(kMuzzleRelease)) return 0;
        if (!HasLoopSound(f)) LoopSoundAt(f, SOUND_HUM, AttachPoint(f, 0));
        {
            const CkldVector3 forward = Forward(f);
            FireHeldShot(f, f->skillCounter, SHOT_MUZZLE, Muzzle(f), &forward, 0.0f, nullptr);
        }
        SoundAt(f, SOUND_LAUNCH, AttachPoint(f, 0));
        ++f->skillCounter;
        f->phaseTimer = kVolleyInterval;
        if (f->skillCounter >= kMuzzleShotsDone) {
            f->skillPhase = 4;
            f->phaseTimer = kMuzzleRecovery;
        }
        return 0;
    case 4:
        QuakeStage(0.1f);
        SetCameraPose(f, kReleaseCamera);
        if (!CountDown(f->phaseTimer)) return 0;
        f->StopLoopSound();
        if (f->skillCounter < kMuzzleShotsDone) {
            f->skillPhase = 1;
            f->phaseTimer = 0;
            CameraOff(f);
        } else {
            f->skillPhase = 5;
            f->phaseTimer = kMuzzleClosing;
        }
        return 0;
    default:
        CountDown(f->phaseTimer);
        if (f->phaseTimer <= kMuzzleLighten) {
            CircleVanish(f, kColmarCircle);
            if (f->ReleaseEffectSlot(6)) FreeEffect(f, EFFECT_FIRST_AURA_VANISH, AtBody(f));
            if (f->ReleaseEffectSlot(7)) FreeEffect(f, EFFECT_SECOND_AURA_VANISH, AtBody(f));
            f->FadeOutSkillDarkness();
            f->skillArmour = 0;
        }
        return f->phaseTimer <= 0 ? FinishSkill(f, SKILL_DONE_SECOND) : 0;
    }
}

uint32_t SkillColmar2(CChara* f) {
    switch (f->skillPhase) {
    case 0:
        SetMotionEntry(f, 68);
        if (CircleStep(f, kColmarCircle)) {
            f->PlayVoice(26);
            f->SwitchWeapon(1);
        }
        TurnYawToTarget(f, 300);
        ChargeStep(f);
        ChargeLoop(f, EFFECT_MUZZLES_PULSE);
        switch (ReleaseTest(f)) {
        case RELEASE_SHORT:
            return 1;
        case RELEASE_FULL:
            f->skillPhase = 1;
            f->phaseTimer = kRainDelay;
            f->skillCounter = 0;
            f->PlayVoice(27);
            if (CChara* t = f->target) {
                const CkldVector3 above = TurnedAboutY(CkldVector3::Make(0, 25, -20), t->facing.y);
                FireHeldShot(f, 0, SHOT_MARKER, t->position + above, &above, 0.0f, t);
            }
            f->StopLoopSound();
            break;
        default:
            break;
        }
        return 0;
    case 1: {
        f->FadeInSkillDarkness();
        if (!CountDown(f->phaseTimer)) return 0;
        SetMotionEntry(f, 71);
        if (!f->IsMotionNearEnd(kRainRelease)) return 0;
        CShot* marker = f->shots[0];
        if (!marker) return 1;
        const CkldVector3 d = *marker->GetDirection();
        CkldVector3 offset;
        if (f->skillCounter < kRainRing) {
            CkldMatrix around;
            around.SetRotationZ(f->skillCounter * kRainStep);
            offset = CkldVector3::Make(0, kRainRadius, 0).Transformed(around);
        }
        const float yaw = std::atan2(d.x, d.z) / kDegToRad;
        const float pitch = std::atan2(d.y, std::fabs(d.x) + std::fabs(d.z)) / kDegToRad;
        CkldMatrix turn;
        turn.SetRotationXYAngles(pitch, yaw + 180);
        FireShot(f, SHOT_RAIN, marker->position + offset.Transformed(turn), &d, 0.0f, f->target);
        SoundAt(f, SOUND_LAUNCH, AttachPoint(f, 0));
        ++f->skillCounter;
        f->phaseTimer = kRainInterval;
        if (f->skillCounter >= kRainShots) {
            f->skillPhase = 2;
            f->phaseTimer = kRainClosing;
            marker->Kill();
        }
        return 0;
    }
    default:
        CountDown(f->phaseTimer);
        if (f->phaseTimer <= kRainLighten) {
            CircleVanish(f, kColmarCircle);
            f->FadeOutSkillDarkness();
            f->skillArmour = 0;
        }
        return f->phaseTimer <= 0 ? FinishSkill(f, SKILL_DONE_THIRD) : 0;
    }
}

uint32_t SkillColmar3(CChara* f) {
    switch (f->skillPhase) {
    case 0: {
        const float t = f->phaseTimer;
        if (t < kIncantationCameraTimes[0]) {
            SetCameraPose(f, kIncantationCameras[0]);
        } else if (t < kIncantationCameraTimes[1]) {
            SetCameraPose(f, kIncantationCameras[1]);
        } else {
            f->effectTimer += GetFrameSeconds();
            SetCameraFromKeys(f, kPullBackKeys, int32_t(std::size(kPullBackKeys)), f->effectTimer);
        }
        f->FadeInSkillDarkness();
        SetMotionEntry(f, 84);
        if (IsSlotEmpty(f, 5)) {
            SlotEffect(f, kColmarCircle.appear, 5, FollowBody(f));
            SlotEffect(f, EFFECT_INCANTATION_AURA, 6, FollowBody(f));
            const CkldVector3 at = Ahead(f, 0, 12, -100);
            SlotEffect(f, EFFECT_GATHERING, 7, AtPlace(&at, &f->facing));
            f->PlayVoice(28);
            f->SwitchWeapon(1);
        } else {
            CircleLoop(f, kColmarCircle);
        }
        if (HasSlotFinished(f, 7)) {
            FireShot(f, SHOT_BIG, *SlotEffectPosition(f, 7), nullptr, 0.0f, f->target);
            f->ReleaseEffectSlot(7);
            f->skillPhase = 1;
            f->phaseTimer = kBigShotClosing;
        }
        if (f->IsMotionFinished()) {
            f->phaseTimer += GetFrameSeconds();
            if (f->skillCounter == 0) {
                f->SetWeaponAnimation(2, 1);
                f->skillCounter = 1;
            }
            if (f->phaseTimer >= kSecondVoiceAt && f->skillCounter == 1) {
                f->PlayVoice(29);
                f->skillCounter = 2;
            }
        }
        return 0;
    }
    default:
        CountDown(f->phaseTimer);
        if (f->phaseTimer <= kBigShotLighten) {
            if (f->ReleaseEffectSlot(5)) {
                f->ReleaseEffectSlot(6);
                FreeEffect(f, kColmarCircle.vanish, AtBody(f));
            }
            f->FadeOutSkillDarkness();
        }
        return f->phaseTimer <= 0 ? FinishSkill(f, SKILL_DONE_FOURTH) : 0;
    }
}

const SkillRoutineEntry kColmarRoutines[] = {
    {53, FighterOnly<SkillColmar0>},
    {54, FighterOnly<SkillColmar1>},
    {55, FighterOnly<SkillColmar2>},
    {56, FighterOnly<SkillColmar3>},
};
} // namespace

void InstallColmarSkills() {
    InstallRoutineEntries(kColmarRoutines, std::size(kColmarRoutines));
}
