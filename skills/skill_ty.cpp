// Ty's skills: three characters, brenna, oss and kee, between which the fighter changes form.
// Brenna's charged shot, oss's shot (doubled at a full charge), kee's bind from a circle under
// the target, the other two forms called beside the fighter to summon a figure, and the final
// skill: kee's catch, the forms' running figure, a barrage and the heavy blow.
#include "battle/effect_instance.h"
#include "battle/shot_list.h"
#include "engine/frame_timer.h"
#include "engine/graphics/resource_tables.h"
#include "engine/model/skin_mesh_record.h"
#include "fighter/chara.h"
#include "skills/skill_camera.h"
#include "skills/skill_catch.h"
#include "skills/skill_characters.h"
#include "skills/skill_charge.h"
#include "skills/skill_effects.h"
#include "skills/skill_sets.h"
#include "skills/skill_steps.h"

#include <iterator>

namespace {
// A form: its character records, normal and under a magic burst, and the effect of changing
// into it.
struct TyForm {
    uint8_t normal, burst;
    uint16_t changeEffect;
};
const TyForm kBrenna = {15, 24, 437}, kOss = {22, 25, 441}, kKee = {23, 26, 444};

enum : uint16_t {
    EFFECT_BRENNA_PULSE = 23,
    EFFECT_OSS_PULSE = 24,
    EFFECT_OSS_MUZZLE = 196,
    EFFECT_KEE_PULSE = 304,
    EFFECT_BRENNA_MUZZLE = 358,
    EFFECT_BRENNA_GLOW = 438,
    EFFECT_KEE_CIRCLE = 445,
    EFFECT_KEE_BIND = 446,
    EFFECT_SUMMONING = 447,
    EFFECT_FIGURE_GLOW = 449,
};
enum : uint16_t { SOUND_SPARK = 27, SOUND_SHOT = 25, SOUND_CHARGED = 29, SOUND_CHARGING = 45 };
enum : uint8_t { SHOT_BRENNA = 123, SHOT_OSS = 124, SHOT_FIGURE = 125, SHOT_FIGURE_BLAST = 126 };
const uint8_t CODE_BODY_SPHERE = 22, kFigureSkin = 2;
const float kTurnRate = 300, kPulse = 0.15f, kQuake = 0.1f;
const SkillCameraPose kBrennaCamera = {9, -15, 30, -0.4f, 4.2f, 1.3f};
const CCameraKey kOssKeys[] = {
    CameraKey(0, {9, 5, -170, 0.9f, 4, -6.6f}),
    CameraKey(0.25f, {9, 5, -144, 3.2f, 2.4f, 6}),
};

// The change into a form's record, with its effect; nothing when the fighter already has
// either record of the form.
void TakeForm(CChara* f, const TyForm& form, uint8_t record) {
    if (f->formId == form.normal || f->formId == form.burst) return;
    FreeEffect(f, form.changeEffect, AtPlace(&f->position));
    f->ChangeForm(GetFormRecord(record), 1, 0);
}

// The same into the normal record, or the burst record under a magic burst.
void TakeForm(CChara* f, const TyForm& form) {
    TakeForm(f, form, f->burst ? form.burst : form.normal);
}

// The change effect of the fighter's current form.
uint16_t CurrentChangeEffect(const CChara* f) {
    if (f->formId == kBrenna.burst) return kBrenna.changeEffect;
    if (f->formId == kOss.burst) return kOss.changeEffect;
    return kKee.changeEffect;
}

bool Plays(const CChara* f, uint8_t entry) {
    return f->motion == f->motionTable[entry];
}

// The pose held while charging: the voice (none for 255) and the opening motion, then its
// held end.
void ChargingPose(CChara* f, uint8_t voice = 23) {
    if (Plays(f, 66) && f->IsMotionFinished()) {
        SetMotionEntry(f, 78);
    } else if (!Plays(f, 66) && !Plays(f, 78)) {
        if (voice != 255) f->PlayVoice(voice);
        SetMotionEntry(f, 66);
    }
}

// The release motion hands over to its follow-through once it has played.
void FollowThrough(CChara* f) {
    if (Plays(f, 69) && f->IsMotionFinished()) SetMotionEntry(f, 81);
}

// The pulse effect at attachment point 0 every 0.15 s.
void PointPulse(CChara* f, uint16_t effect) {
    if (Pulse(f->effectTimer, kPulse)) FreeEffect(f, effect, FollowPointOnly(f, 0));
}

// The end of the charge: the release motion once let go; the charge grows while held.
void ChargeUntilRelease(CChara* f) {
    TurnYawToTarget(f, kTurnRate);
    if (f->state == CHARA_SKILL) {
        f->skillPhase = 1;
        SetMotionEntry(f, 69);
    }
    ChargeStep(f);
}

uint32_t SkillTy0(CChara* f) {
    switch (f->skillPhase) {
    case 0:
        TakeForm(f, kBrenna);
        ChargingPose(f);
        if (IsSlotEmpty(f, 5)) {
            LoopEffect(f, EFFECT_BRENNA_GLOW, 5, FollowPointOnly(f, 0));
        } else {
            if (!HasLoopSound(f)) LoopSoundAt(f, SOUND_CHARGED, AttachPoint(f, 0));
            PointPulse(f, EFFECT_BRENNA_PULSE);
        }
        ChargeUntilRelease(f);
        return 0;
    case 1: {
        f->FadeInSkillDarkness();
        if (f->phaseTimer < 0.4f)
            SetBodyCamera(f, kQuickAimRamp, f->phaseTimer);
        else
            SetCameraPose(f, kBrennaCamera);
        f->phaseTimer += GetFrameSeconds();
        FollowThrough(f);
        if (f->phaseTimer < 0.6f) return 0;
        f->PlayVoice(24);
        f->ReleaseEffectSlot(5);
        const CkldVector3 at = *AttachPoint(f, 0), d = Forward(f);
        FreeEffect(f, EFFECT_BRENNA_MUZZLE, AtPlace(&at));
        SoundAt(f, SOUND_SPARK, &at);
        FireShot(f, SHOT_BRENNA, at, &d, f->skillMeter, f->target);
        f->phaseTimer = f->skillMeter + 1;
        f->skillPhase = 2;
        f->skillArmour = 0;
        return 0;
    }
    case 2:
        QuakeStage(kQuake);
        SetCameraPose(f, kBrennaCamera);
        if (!CountDown(f->phaseTimer)) return 0;
        // Counted as the shot's hold ends; the stage lightens for a moment more.
        FinishSkill(f, SKILL_DONE_FIRST);
        f->skillPhase = 3;
        f->phaseTimer = 0.2f;
        f->StopLoopSound();
        return 0;
    default:
        f->FadeOutSkillDarkness();
        return CountDown(f->phaseTimer) ? 1 : 0;
    }
}

uint32_t SkillTy1(CChara* f) {
    switch (f->skillPhase) {
    case 0:
        TakeForm(f, kOss);
        ChargingPose(f);
        if (!HasLoopSound(f)) LoopSoundAt(f, SOUND_CHARGING, AttachPoint(f, 0));
        PointPulse(f, EFFECT_OSS_PULSE);
        ChargeUntilRelease(f);
        return 0;
    case 1: {
        f->FadeInSkillDarkness();
        SetCameraFromKeys(f, kOssKeys, int32_t(std::size(kOssKeys)), f->phaseTimer);
        f->phaseTimer += GetFrameSeconds();
        FollowThrough(f);
        if (f->phaseTimer < 0.4f) return 0;
        f->PlayVoice(24);
        CameraOff(f);
        const CkldVector3 at = *AttachPoint(f, 0), d = Forward(f);
        FreeEffect(f, EFFECT_OSS_MUZZLE, AtPlace(&at));
        SoundAt(f, SOUND_SHOT, &at);
        FireShot(f, SHOT_OSS, at, &d, 0, f->target);
        if (IsFullyCharged(f)) FireShot(f, SHOT_OSS, at, &d, 1, f->target);
        f->StopLoopSound();
        f->skillPhase = 2;
        f->phaseTimer = 0.6f;
        f->skillArmour = 0;
        return 0;
    }
    default: {
        FollowThrough(f);
        const bool done = CountDown(f->phaseTimer);
        if (f->phaseTimer <= 0.4f) f->FadeOutSkillDarkness();
        return done ? FinishSkill(f, SKILL_DONE_SECOND) : 0;
    }
    }
}

// ---- Kee's bind ----

const uint8_t kKeeCircleSlot = 5, kKeeBindSlot = 6, kKeeBindReaction = 14;
const float kKeeBindDelay = 0.4f, kKeeBindTail = 0.2f;

// The bind mark under the target; 0.4 s after it the target still on it is bound (the skill
// then ends 0.2 s later), else the skill ends at once.
uint32_t KeeBind(CChara* f, CChara* t) {
    FollowThrough(f);
    const CkldVector3* at = SlotEffectPosition(f, kKeeBindSlot);
    // A mark that could not be shown binds nobody.
    if (!t || !at) return 1;
    if (!CountUp(f->phaseTimer, kKeeBindDelay)) return 0;
    if (CircleBind(f, t, *at, kKeeBindReaction, SKILL_DONE_THIRD)) f->phaseTimer = 0;
    f->skillPhase = 3;
    f->skillArmour = 0;
    return 0;
}

uint32_t SkillTy2(CChara* f) {
    CChara* t = f->target;
    switch (f->skillPhase) {
    case 0:
        ChargeStep(f);
        if (Pulse(f->effectTimer, kPulse))
            FreeEffect(f, EFFECT_KEE_PULSE, {&f->position, nullptr, CODE_BODY_SPHERE, ATTACH_NONE});
        if (f->state != CHARA_SKILL) return 0;
        if (!IsFullyCharged(f)) return 1;
        TakeForm(f, kKee);
        LoopEffect(f, EFFECT_KEE_CIRCLE, kKeeCircleSlot, FollowBody(f));
        f->skillPhase = 1;
        f->PlayVoice(23);
        return 0;
    case 1:
        SetMotionEntry(f, 69);
        f->phaseTimer += GetFrameSeconds();
        SetBodyCamera(f, kDrawBackRamp, f->phaseTimer);
        if (!MotionTimeAtEndLess(f, 0.1f)) return 0;
        if (!t || (t->position - f->position).Length() > BindReach(f)) return 1;
        f->skillPhase = 2;
        f->phaseTimer = 0;
        CameraOff(f);
        LoopEffect(f, EFFECT_KEE_BIND, kKeeBindSlot, AtPlace(&t->position, &t->facing));
        return 0;
    case 2:
        return KeeBind(f, t);
    default:
        return CountUp(f->phaseTimer, kKeeBindTail) ? 1 : 0;
    }
}

// ---- The other forms and the summoned figure ----

const SkillCameraPose kCallCamera = {1, 5, 180, 0, 5.3f, 4.5f};
const SkillCameraPose kSummonCamera = {1, 10, 178, -0.4f, 5.1f, 13.1f};
const SkillCameraPose kFigureGlowCamera = {45, -20, 136, 6.6f, 40, 20};
const SkillCameraPose kFigureBlastCamera = {104, 24, 32, -20, 17.3f, 20};
const CCameraKey kFigureRiseKeys[] = {
    CameraKey(0, {84, 72, 170, -1.8f, 40, -20}),
    CameraKey(1, {80, 4, 170, -0.2f, 40, -19.8f}),
};
const float kChildAngle = 20, kSummonFrom = 1.5f, kSummoningAt = 2.0f, kFigureAt = 2.5f;
const float kGlowAt = 2.8f, kBlastAt = 5.0f, kShownAgainAt = 3.0f;

// The animation set the summoned figure of the shot plays (its own instance of the figure
// model) and its time there; -1 when it has none.
int FigureSet(const CShot* s, float* time = nullptr) {
    CSkinMeshRecord* skin = GetSkin(kFigureSkin);
    if (!s || !skin || s->param.drawId == SHOT_NO_INSTANCE) return -1;
    const CSkinInstance* i = skin->GetInstance(int(s->param.drawId));
    if (!i) return -1;
    if (time) *time = float(i->time);
    return int(i->currentSet);
}

// Two forms called beside the fighter: left and right, a little behind (or ahead).
void CallForms(CChara* f, uint8_t left, uint8_t right, float x, float z) {
    const CkldVector3 at[2] = {Ahead(f, x, 0, z), Ahead(f, -x, 0, z)};
    f->SpawnChildChara(GetFormRecord(left), &at[0], 0, 1);
    f->SpawnChildChara(GetFormRecord(right), &at[1], 1, 1);
}

// The two forms the fighter is not: oss's and kee's burst records, brenna's in place of the
// one the fighter is.
void CallOtherForms(CChara* f) {
    CallForms(f, f->formId == kOss.burst ? kBrenna.burst : kOss.burst,
              f->formId == kKee.burst ? kBrenna.burst : kKee.burst, 5, 4);
}

// The children face out to either side of the fighter (the first turned by -angle), aiming at
// nobody, their weapons down when told.
void PoseChildren(CChara* f, float angle, bool weaponsDown) {
    for (int k = 0; k < CHARA_CHILD_SLOTS; ++k) {
        CChara* c = f->children[k];
        if (!c) continue;
        CkldVector3 facing = f->facing;
        facing.y += k == 0 ? -angle : angle;
        c->SetFacing(&facing);
        if (weaponsDown) c->SwitchWeapon(0);
        c->target = nullptr;
    }
}

// How the gathered forms summon their figure: its shot type, whether it leaves level, and the
// voice when the summoning motion starts (none for 255).
struct FigureCall {
    uint8_t shotType;
    bool level;
    uint8_t voice;
};

// The forms gather and summon the figure; at 2.5 s the fighter vanishes into it, the forms go
// and the next phase begins. A form that could not be called ends the skill.
uint32_t SummonFigure(CChara* f, const FigureCall& call) {
    if (!f->children[0] || !f->children[1]) {
        f->RemoveChildren(1, 1);
        return 1;
    }
    PoseChildren(f, kChildAngle, true);
    if (CChara* b = f->owner) b->TurnTowardTarget(kTurnRate);
    f->FadeInSkillDarkness();
    f->phaseTimer += GetFrameSeconds();
    if (f->phaseTimer >= kSummonFrom && !Plays(f, 94)) {
        SetMotionEntry(f, 94);
        for (CChara* c : f->children)
            SetMotionEntry(c, 94);
        if (call.voice != 255) f->PlayVoice(call.voice);
        SetCameraPose(f, kSummonCamera);
    }
    if (f->phaseTimer >= kSummoningAt && f->skillCounter == 0) {
        f->skillCounter = 1;
        const CkldVector3 at = Ahead(f, 0, 0, 30);
        FreeEffect(f, EFFECT_SUMMONING, AtPlace(&at));
    }
    if (f->phaseTimer < kFigureAt) return 0;
    FreeEffect(f, CurrentChangeEffect(f), AtPlace(&f->position));
    f->alpha = 0;
    f->RemoveChildren(1, 1);
    const CkldVector3 d = call.level ? FlatForward(f) : Forward(f);
    FireHeldShot(f, 0, call.shotType, f->position, &d, 0, f->target);
    ++f->skillPhase;
    f->phaseTimer = 0;
    return 0;
}

// The figure rises, glows, and blasts; the fighter stays hidden.
uint32_t FigureActs(CChara* f) {
    CShot* figure = f->shots[0];
    if (!figure) return EndShown(f);
    TurnYawToTarget(f, kTurnRate);
    f->phaseTimer += GetFrameSeconds();
    if (FigureSet(figure) == 0)
        SetCameraFromKeys(f, kFigureRiseKeys, int32_t(std::size(kFigureRiseKeys)), f->phaseTimer);
    if (f->phaseTimer >= kGlowAt && IsSlotEmpty(f, 5)) {
        LoopEffect(f, EFFECT_FIGURE_GLOW, 5, FollowPoint(f, 1, true));
        LoopSoundAt(f, SOUND_CHARGING, AttachPoint(f, 1));
        f->PlayVoice(f->formId == kKee.burst ? 25 : 26);
        SetCameraPose(f, kFigureGlowCamera);
    }
    if (f->phaseTimer < kBlastAt) return 0;
    const CkldVector3 d = FlatForward(f);
    FireHeldShot(f, 1, SHOT_FIGURE_BLAST, *AttachPoint(f, 1), &d, 0, f->target);
    if (figure->Launch()) f->shots[0] = nullptr;
    SoundAt(f, SOUND_SHOT, AttachPoint(f, 0));
    f->ReleaseEffectSlot(5);
    f->StopLoopSound();
    f->skillPhase = 3;
    f->phaseTimer = 0;
    SetCameraPose(f, kFigureBlastCamera);
    return 0;
}

uint32_t SkillTy3(CChara* f) {
    switch (f->skillPhase) {
    case 0:
        SetMotionEntry(f, 0);
        CallOtherForms(f);
        f->SwitchWeapon(0);
        f->skillPhase = 1;
        f->phaseTimer = 0;
        f->skillCounter = 0;
        f->PlayVoice(f->formId == kKee.burst ? 24 : 25);
        SetCameraPose(f, kCallCamera);
        return 0;
    case 1:
        return SummonFigure(f, {SHOT_FIGURE, true, 255});
    case 2:
        return FigureActs(f);
    case 3:
        QuakeStage(kQuake);
        if (!CountUp(f->phaseTimer, kShownAgainAt)) return 0;
        FreeEffect(f, CurrentChangeEffect(f), AtPlace(&f->position));
        f->skillPhase = 4;
        f->alpha = 1;
        f->phaseTimer = 0.6f;
        return 0;
    default:
        f->FadeOutSkillDarkness();
        return CountDown(f->phaseTimer) ? FinishSkill(f, SKILL_DONE_FOURTH) : 0;
    }
}

// ---- Final skill: the catch, the forms and the figure, the barrage and the blow ----

enum : uint16_t {
    EFFECT_SPARK = 116,
    EFFECT_LAST_BLOW = 163,
    EFFECT_BARRAGE = 454,
    EFFECT_HELD_MARK = 455,
};
enum : uint8_t { SHOT_CATCHING = 127, SHOT_RUNNER = 128, SHOT_BURST = 132 };
const uint8_t CODE_TARGET = 1, CODE_TARGET_SPHERE = 82;
const uint8_t kRunnerCharge = 9, kRunnerDone = 10;
const float kCatchAim = 45, kCatchFrom = 0.8f, kSparkStep = 0.5f, kRunnerLaunchAt = 4;
const float kBarrageStep = 0.15f, kBarrageHold = 0.2f, kComboTime = 1.2f, kLastBlowAt = 6;
const uint8_t kBarrageCombo = 25;
const uint16_t kBurstStrength = 200;
const SkillCameraPose kRunnerCamera = {70, -24, 142, 3, 40, 1};
const SkillCameraPose kBarrageCamera = {27, -20, -142, -4.5f, -0.7f, -13.7f};
const CCameraKey kRunnerKeys[] = {
    CameraKey(0, kRunnerCamera),
    CameraKey(0.5f, {106, -28, 32, -12.4f, 40, -20}),
};
const CCameraKey kSweepKeys[] = {
    CameraKey(0, {1, 18, -176, -0.14f, 4.9f, 11}),
    CameraKey(3.7f, {1, 18, -176, -0.14f, 4.9f, 11}),
    CameraKey(5.6f, {1315, 24, -168, -0.14f, 4.9f, 11}),
};

// Sparks at the held fighter's arms and legs, those on the arms turned upright.
void Sparks(CChara* f, CChara* b) {
    for (uint8_t n = 3; n <= 6; ++n) {
        const CkldVector3 at = SphereCentre(b, n);
        CkldVector3 dir = b->facing;
        if (n <= 4) dir.z += 90;
        FreeEffect(f, EFFECT_SPARK, AtPlace(&at, &dir));
    }
}

// An early end: the forms go, the fighter is shown again.
uint32_t EndWithoutForms(CChara* f) {
    f->RemoveChildren(1, 1);
    return EndShown(f);
}

// Kee's catching shot, thrown at the end of the release motion.
uint32_t ThrowCatch(CChara* f) {
    TakeForm(f, kKee, kKee.burst);
    f->TurnTowardTarget(kTurnRate);
    f->FadeInSkillDarkness();
    SetCameraPose(f, kCatchOpenCamera);
    f->phaseTimer += GetFrameSeconds();
    if (f->phaseTimer < kCatchFrom) {
        ChargingPose(f, 255);
        return 0;
    }
    f->PlayVoice(23);
    SetMotionEntry(f, 69);
    if (!MotionTimeAtEndLess(f, 0.2f)) return 0;
    f->skillPhase = 1;
    const CkldVector3 at = *AttachPoint(f, 0);
    const CkldVector3 d = AimedDirection(f, at, kCatchAim);
    FireHeldShot(f, 0, SHOT_CATCHING, at, &d, 0, f->target);
    f->phaseTimer = 3;
    f->skillCounter = 0;
    CameraOff(f);
    f->effectTimer = 0;
    return 0;
}

// The catch: sparks once the caught fighter has settled into the hold, then brenna with oss
// and kee beside her.
uint32_t WaitForCatch(CChara* f) {
    FollowThrough(f);
    const CatchWait w = RunCatchWait(f, false);
    if (w == CATCH_MISSED) return 1;
    CChara* b = f->owner;
    if (w == CATCH_WAITING) {
        if (b && b->IsMotionFinished() && f->skillCounter == 0) {
            f->skillCounter = 1;
            Sparks(f, b);
        }
        return 0;
    }
    FreeEffect(f, kBrenna.changeEffect, AtPlace(&f->position));
    f->ChangeForm(GetFormRecord(kBrenna.burst), 1, 0);
    f->phaseTimer = 0;
    f->skillCounter = 0;
    SetMotionEntry(f, 0);
    f->SwitchWeapon(0);
    CallForms(f, kOss.burst, kKee.burst, 5, 4);
    f->skillPhase = 2;
    SetCameraPose(f, kCallCamera);
    return 0;
}

// The invisible fighter rushes to one unit in front of the held fighter while the figure runs;
// the figure's charge played half a second (or its strike begun) starts the barrage.
void RunnerRush(CChara* f, CChara* b, CShot* runner) {
    b->TurnTowardTarget(kTurnRate);
    f->TurnTowardTarget(kTurnRate);
    f->phaseTimer += GetFrameSeconds();
    float time = 0;
    const int set = FigureSet(runner, &time);
    if (set == 0)
        SetCameraFromKeys(f, kFigureRiseKeys, int32_t(std::size(kFigureRiseKeys)), f->phaseTimer);
    else if (set == 5)
        SetCameraPose(f, kRunnerCamera);
    if (f->phaseTimer < kRunnerLaunchAt) return;
    if (f->skillCounter == 0) {
        if (runner->Launch()) f->shots[0] = nullptr;
        f->skillCounter = 1;
        SoundAt(f, SOUND_SHOT, &f->position);
        return;
    }
    // The camera follows the figure: placed as though the fighter stood at it.
    const CkldVector3 own = f->position;
    f->position = runner->position;
    SetCameraFromKeys(f, kRunnerKeys, int32_t(std::size(kRunnerKeys)), f->phaseTimer - kRunnerLaunchAt);
    f->position = own;
    const CkldVector3 goal = b->position + Forward(b);
    const CkldVector3 r = goal - f->position;
    const float step = f->dashSpeed * GetFrameSeconds();
    QuakeStage(kQuake);
    if (r.Length() <= step)
        f->position = goal;
    else
        f->position += r.Normalized() * step;
    if ((set == kRunnerCharge && time >= 0.5f) || set >= kRunnerDone) {
        f->skillPhase = 4;
        f->phaseTimer = 0;
        f->skillCounter = 0;
        SetCameraPose(f, kBarrageCamera);
    }
}

// The turn after the barrage: the held fighter hidden, normal brenna shown with oss and kee
// in front of her, the burst at the held fighter and its mark under it.
void TurnToNormalForms(CChara* f, CChara* b) {
    f->skillPhase = 5;
    f->phaseTimer = 0;
    f->skillCounter = 0;
    if (CShot* runner = f->shots[0]) runner->Destroy();
    f->shots[0] = nullptr;
    b->SetAlpha(0);
    f->facing.x = 0;
    f->alpha = 1;
    f->ChangeForm(GetFormRecord(kBrenna.normal), 1, 0);
    SetMotionEntry(f, 0);
    CallForms(f, kOss.normal, kKee.normal, 2.5f, -2.5f);
    const CkldVector3 at = SphereCentre(b, 1);
    FireShot(f, SHOT_BURST, at, nullptr, kBurstStrength, f->target);
    SlotEffect(f, EFFECT_HELD_MARK, 5, {&b->position, nullptr, CODE_TARGET, ATTACH_NONE});
}

// Blows that deal no damage every 0.15 s until the combo reaches 25.
uint32_t Barrage(CChara* f, CChara* b) {
    f->cameraHoldTime = kBarrageHold;
    if (Pulse(f->effectTimer, kBarrageStep)) {
        const CkldVector3 at = SphereCentre(b, 1);
        FreeEffect(f, EFFECT_BARRAGE, {&at, nullptr, CODE_TARGET_SPHERE, ATTACH_NONE});
        f->hitCount = uint8_t(f->hitCount + 1);
        ++f->hitMask;
        f->hitCountTime = kComboTime;
    }
    if (f->hitCount >= kBarrageCombo) TurnToNormalForms(f, b);
    return 0;
}

// The closing sweep pulls the camera far back; at 6 s the held fighter is shown and blown away.
uint32_t ClosingSweep(CChara* f, CChara* b) {
    PoseChildren(f, -135, false);
    f->phaseTimer += GetFrameSeconds();
    SetCameraFromKeys(f, kSweepKeys, int32_t(std::size(kSweepKeys)), f->phaseTimer);
    if (f->phaseTimer >= 1.5f && f->skillCounter == 0) {
        f->skillCounter = 1;
        f->PlayVoice(f->formId == kKee.burst ? 27 : 28);
    }
    if (f->phaseTimer < kLastBlowAt) return 0;
    FreeEffect(f, EFFECT_LAST_BLOW, {&b->position, &b->facing, CODE_TARGET, ATTACH_NONE});
    b->SetAlpha(1);
    HeavyFinalBlow(f, b);
    f->RemoveChildren(1, 1);
    return FinishSkill(f, SKILL_DONE_FINAL);
}

uint32_t SkillTy4(CChara* f) {
    CChara* b = f->owner;
    CShot* runner = f->shots[0];
    switch (f->skillPhase) {
    case 0:
        return ThrowCatch(f);
    case 1:
        return WaitForCatch(f);
    case 2:
        if (!b) return EndWithoutForms(f);
        if (SummonFigure(f, {SHOT_RUNNER, false, uint8_t(f->formId == kKee.burst ? 26 : 27)})) return 1;
        if (f->skillPhase == 3) {
            f->skillCounter = 0;
            f->state = CHARA_PROTECTED_SKILL;
        }
        break;
    case 3:
        if (!b || !runner) return EndWithoutForms(f);
        RunnerRush(f, b, runner);
        break;
    case 4:
        return b && runner ? Barrage(f, b) : EndWithoutForms(f);
    default:
        return b ? ClosingSweep(f, b) : EndWithoutForms(f);
    }
    // The sparks at the held fighter every 0.5 s while the figure is summoned and runs.
    if ((f->skillPhase == 2 || f->skillPhase == 3) && Pulse(f->effectTimer, kSparkStep)) Sparks(f, b);
    return 0;
}

const SkillRoutineEntry kTyRoutines[] = {
    {83, FighterOnly<SkillTy0>}, {84, FighterOnly<SkillTy1>}, {85, FighterOnly<SkillTy2>},
    {86, FighterOnly<SkillTy3>}, {87, FighterOnly<SkillTy4>},
};
} // namespace

void InstallTySkills() {
    InstallRoutineEntries(kTyRoutines, std::size(kTyRoutines));
}
