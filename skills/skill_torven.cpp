// Torven's skills, all cast with the staff raised over a magic circle: a grab rush of sixteen
// blows, a fully charged staff shot, the copy of the target's form (and the way back), a long
// circle that ends in a rain of shots around the target, and the final skill's catching shot,
// binding bands, sealing spell and the card the caught fighter fades into before the throw.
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

#include <iterator>

namespace {
enum : uint16_t {
    EFFECT_BLOW = 7,
    EFFECT_HEAVY_BLOW = 8,
    EFFECT_PULSE = 18,
    EFFECT_STAFF = 110,
    EFFECT_BANDS = 116,
    EFFECT_SPARKS = 117,
    EFFECT_FIRST_CARD = 119,
    EFFECT_SEAL = 163,
};
enum : uint16_t {
    SOUND_HIT = 21,
    SOUND_HEAVY_HIT = 22,
    SOUND_SHOT = 25,
    SOUND_CHARGING = 45,
    SOUND_CATCHING_SHOT = 54,
};
enum : uint8_t { SHOT_STAFF = 19, SHOT_RAIN = 20, SHOT_CATCH = 21 };
// The motions: the staff lifted, then held up.
enum : uint8_t { MOTION_LIFT = 66, MOTION_RUSH = 67, MOTION_RAISED = 78 };
const CircleEffects kTorvenCircle = {102, 103, 104};
const uint8_t kOwnForm = 2;
const float kTurnRate = 300, kFadeRate = 1.2f, kStaffUp = 0.5f;

// The effect at the position and facing, following the position and the facing as told.
EffectPlace BodyPlace(CChara* f, bool position, bool facing) {
    return {&f->position, &f->facing, position ? uint8_t(0) : ATTACH_NONE, facing ? uint8_t(0) : ATTACH_NONE};
}

// The skill has only just started: neither the lift nor the raised staff plays yet.
bool StaffDown(CChara* f) {
    return f->motion != f->motionTable[MOTION_LIFT] && f->motion != f->motionTable[MOTION_RAISED];
}

// The staff in hand halfway through the lift, raised when the lift is over, then held up for
// `hold` seconds of the phase timer: true once it has been.
bool StaffRaise(CChara* f, float hold) {
    if (f->motionTime >= kStaffUp) f->SwitchWeapon(1);
    if (f->IsMotionFinished()) {
        SetMotionEntry(f, MOTION_RAISED);
        f->SetWeaponAnimation(1, 1);
    }
    return f->motion == f->motionTable[MOTION_RAISED] && CountUp(f->phaseTimer, hold);
}

// The lift started, its flash at the feet, and the circle forms under the fighter.
void LiftUnderCircle(CChara* f) {
    SetMotionEntry(f, MOTION_LIFT);
    FreeEffect(f, EFFECT_STAFF, FollowBody(f));
    SlotEffect(f, kTorvenCircle.appear, 5, FollowBody(f));
}

// The camera on the staff, the stage darkened: true on the frame it is fully dark.
bool StaffView(CChara* f) {
    SetCameraPose(f, kWindUpCamera);
    return f->FadeInSkillDarkness() != 0;
}

// The lightened tail of a skill: counted down, the circle gone at the end, finished with its
// count.
uint32_t Tail(CChara* f, uint8_t counter) {
    f->FadeOutSkillDarkness();
    if (!CountDown(f->phaseTimer)) return 0;
    CircleVanish(f, kTorvenCircle);
    return FinishSkill(f, counter);
}

// ---- The grab rush ----
// The blows by the rush motion's time, each at one of the fighter's own hit spheres; the last
// one is the heavy blow.
const struct {
    float time;
    uint8_t sphere;
} kBlows[] = {{0.4f, 3},  {0.75f, 6}, {1.2f, 3},  {1.4f, 4},  {1.46f, 3}, {1.52f, 4}, {1.6f, 3}, {1.68f, 4},
              {1.74f, 3}, {1.81f, 4}, {1.87f, 3}, {1.95f, 4}, {2.02f, 3}, {2.2f, 4},  {2.4f, 3}, {2.98f, 6}};
const uint8_t kBlowCount = uint8_t(std::size(kBlows));
const uint8_t kGrabMask = 2;
const float kGrabSpeed = 1.2f, kGrabTime = 0.6f, kRushGap = 2, kBlowSpeed = 20, kBlowBrake = 20;
const SkillCameraPose kRushEndCamera = {9, -16, -30, 0.3f, 3.9f, -3};

// The rush camera by the rush motion's time: in front, sweeping round, then close behind.
void RushCamera(CChara* f, float m) {
    if (m < 1)
        SetCameraPose(f, {25, 8, -132, 1.8f, 4.1f, -17.7f});
    else if (m < 2.7f)
        SetCameraPose(f, {25 + 2 * (m - 1), -2, 87 - 40 * (m - 1), -1.5f, 4.1f, -20});
    else
        SetCameraPose(f, kRushEndCamera);
}

// Blow k on the caught fighter: it is driven along the level forward direction; the light
// blows hurt it a little, the last one throws it.
void RushBlow(CChara* f, CChara* b, uint8_t k) {
    const CkldVector3 d = FlatForward(f);
    b->velocity = d * kBlowSpeed;
    f->skillCounter = uint8_t(k + 1);
    f->cameraHoldTime = 0.12f;
    const CkldVector3 at = SphereCentre(f, kBlows[k].sphere);
    if (k + 1 < kBlowCount) {
        FreeEffect(f, EFFECT_BLOW, AtPlace(&at, &f->facing));
        SoundAt(f, SOUND_HIT, &at);
        f->hitCount = uint8_t(f->hitCount + 1);
        f->hitCountTime = 1.2f;
        const uint8_t r = b->ChooseHitReaction(4, &d);
        b->SetMotion(f->motionTable[20 + r], 0, 1);
        b->ApplyDamage(4, 10, f, 1);
        return;
    }
    FreeEffect(f, EFFECT_HEAVY_BLOW, AtPlace(&at, &f->facing));
    SoundAt(f, SOUND_HEAVY_HIT, &at);
    const uint8_t r = b->ChooseHitReaction(8, &d);
    b->ApplyHitReaction(30, 175, &d, r, f, 0, 1);
    f->skillArmour = 0;
}

// One frame of the rush on the caught fighter: it slides on from the last blow, the fighter
// stays against it and the next blow falls at its time in the motion.
void Rush(CChara* f, CChara* b) {
    const float dt = GetFrameSeconds();
    const CkldVector3 u = (b->position - f->position).Normalized();
    if (f->skillCounter >= 1) {
        b->position += b->velocity * dt;
        const float speed = b->velocity.Length();
        const float slowed = speed - kBlowBrake * dt;
        b->velocity = slowed > 0 ? b->velocity * (slowed / speed) : CkldVector3();
    }
    f->position = b->position - u * (b->radius + f->radius - kRushGap);
    f->TurnYawToward(&u, kTurnRate);
    const float m = f->motionTime;
    RushCamera(f, m);
    if (f->skillCounter < kBlowCount && m >= kBlows[f->skillCounter].time) RushBlow(f, b, f->skillCounter);
}

uint32_t SkillTorven0(CChara* f) {
    switch (f->skillPhase) {
    case 0:
        if (StaffDown(f)) {
            SetMotionEntry(f, MOTION_LIFT);
            FreeEffect(f, EFFECT_STAFF, BodyPlace(f, false, true));
        }
        if (StaffView(f)) {
            LoopSoundAt(f, SOUND_CHARGING, AttachPoint(f, 0));
            f->PlayVoice(25);
        }
        TurnYawToTarget(f, kTurnRate);
        if (!StaffRaise(f, 0.2f)) return 0;
        f->skillPhase = 1;
        f->phaseTimer = 0;
        CameraOff(f);
        f->StopLoopSound();
        f->SwitchWeapon(255);
        return 0;
    case 1:
        if (f->owner) {
            f->phaseTimer = 0;
            f->skillPhase = 2;
            f->skillCounter = 0;
            SetMotionEntry(f, MOTION_RUSH);
            return 0;
        }
        SetMotionEntry(f, 7);
        CatchingDash(f, kGrabMask, kGrabSpeed);
        return CountUp(f->phaseTimer, kGrabTime) ? 1 : 0;
    default:
        if (CChara* b = f->owner) {
            Rush(f, b);
            return 0;
        }
        SetCameraPose(f, kRushEndCamera);
        f->FadeOutSkillDarkness();
        return CountUp(f->phaseTimer, 0.6f) ? FinishSkill(f, SKILL_DONE_FIRST) : 0;
    }
}

// ---- The staff shot ----
uint32_t SkillTorven1(CChara* f) {
    switch (f->skillPhase) {
    case 0:
        f->SwitchWeapon(0);
        if (const SkillRelease r = ChargeGate(f, 23, 24, EFFECT_PULSE); r != RELEASE_FULL)
            return r == RELEASE_SHORT;
        LiftUnderCircle(f);
        f->skillPhase = 1;
        return 0;
    case 1: {
        StaffView(f);
        TurnYawToTarget(f, kTurnRate);
        CircleLoop(f, kTorvenCircle);
        if (!StaffRaise(f, 0.4f)) return 0;
        f->skillPhase = 2;
        f->StopLoopSound();
        const CkldVector3 at = *AttachPoint(f, 0), ahead = Forward(f);
        SoundAt(f, SOUND_SHOT, &at);
        FireShot(f, SHOT_STAFF, at, &ahead, 0, f->target);
        f->phaseTimer = 0.6f;
        f->skillArmour = 0;
        CameraOff(f);
        return 0;
    }
    default:
        return Tail(f, SKILL_DONE_SECOND);
    }
}

// ---- The form copy ----
const uint8_t kFormWithOwnRecord = 20, kRecordForThatForm = 13, kNoBurstForm = 27;
const float kCopyTime = 15;

// The form the fighter takes from the target, null for none: none from a target in the
// fighter's own form; its burst form when only the fighter is in a burst; else the target's
// own character (or, for the one form that has a record of its own, that record).
const CCharaRecord* CopiedForm(const CChara* f, const CChara* t) {
    if (!t || t->formId == kOwnForm) return nullptr;
    if (f->burst && !t->burst && t->burstForm < kNoBurstForm) return GetFormRecord(t->burstForm);
    if (t->formId == kFormWithOwnRecord) return GetFormRecord(kRecordForThatForm);
    return t;
}

// At the end of the fade: back into the fighter's own form, its shots ended, or into the
// target's for 15 s.
void ChangeForms(CChara* f) {
    if (f->formId != kOwnForm) {
        KillHeldShots(f);
        f->ChangeForm(GetFormRecord(kOwnForm), 1, 0);
        f->formTimer = 0;
        return;
    }
    if (const CCharaRecord* form = CopiedForm(f, f->target)) {
        f->ChangeForm(form, 1, 0);
        f->formTimer = kCopyTime;
    }
}

uint32_t SkillTorven2(CChara* f) {
    switch (f->skillPhase) {
    case 0:
        if (f->formId != kOwnForm) {
            // The way back: the fade starts once the stage is dark (also when it already was).
            SetCameraPose(f, kWindUpCamera);
            SetMotionEntry(f, 0);
            f->FadeInSkillDarkness();
            if (f->stageDarkness < 192) return 0;
            f->skillPhase = 1;
            f->phaseTimer = 0;
            FreeEffect(f, EFFECT_SEAL, AtBody(f));
            return 0;
        }
        if (!f->target) return 1;
        if (StaffDown(f)) {
            f->SwitchWeapon(0);
            LiftUnderCircle(f);
        }
        if (StaffView(f)) f->PlayVoice(26);
        TurnYawToTarget(f, kTurnRate);
        CircleLoop(f, kTorvenCircle);
        if (!StaffRaise(f, 0.5f)) return 0;
        f->skillPhase = 1;
        f->phaseTimer = 0;
        FreeEffect(f, EFFECT_SEAL, BodyPlace(f, true, false));
        return 0;
    case 1:
        // The fade out; a fighter already unseen has faded.
        if (f->alpha > 0) {
            f->alpha -= kFadeRate * GetFrameSeconds();
            if (f->alpha > 0) return 0;
        }
        f->alpha = 0;
        ChangeForms(f);
        f->skillPhase = 2;
        f->alpha = 1;
        f->phaseTimer = 0.6f;
        return 0;
    default: {
        const bool done = CountDown(f->phaseTimer);
        if (f->phaseTimer > 0.3f) return 0;
        f->FadeOutSkillDarkness();
        f->skillArmour = 0;
        if (!done) return 0;
        CircleVanish(f, kTorvenCircle);
        return FinishSkill(f, SKILL_DONE_THIRD);
    }
    }
}

// ---- The circle and the rain ----
const float kCircleTime = 5, kRainGap = 0.15f, kRainHeight = 20, kRainTail = 0.8f;
const uint8_t kRainShots = 20;
const int kRainSpread = 240;

// One shot of the rain: straight down from above the stage at a random spot around the target
// (at the target's height outside a battle stage).
void RainShot(CChara* f, const CChara* t) {
    const float b = float(int(SysRand() % kRainSpread) - kRainSpread / 2);
    const float a = float(int(SysRand() % kRainSpread) - kRainSpread / 2);
    CkldVector3 at = t->position + CkldVector3::Make(a, 0, b);
    if (CStage* stage = GetBattleStage()) at.y = stage->GetHalfExtents()->y + kRainHeight;
    const CkldVector3 down = CkldVector3::Make(0, -1, 0);
    FireShot(f, SHOT_RAIN, at, &down, 0, nullptr);
}

uint32_t SkillTorven3(CChara* f) {
    switch (f->skillPhase) {
    case 0:
        f->SwitchWeapon(0);
        SetMotionEntry(f, 17);
        if (Pulse(f->effectTimer, 0.15f)) FreeEffect(f, EFFECT_PULSE, FollowBodySphere(f));
        StaffView(f);
        TurnYawToTarget(f, kTurnRate);
        if (IsSlotEmpty(f, 5)) {
            LoopSoundAt(f, SOUND_CHARGING, AttachPoint(f, 0));
            f->PlayVoice(27);
            SlotEffect(f, kTorvenCircle.appear, 5, FollowBody(f));
        } else {
            CircleLoop(f, kTorvenCircle);
        }
        if (!CountUp(f->phaseTimer, kCircleTime)) return 0;
        f->skillPhase = 1;
        f->phaseTimer = 0;
        f->StopLoopSound();
        f->PlayVoice(28);
        SetMotionEntry(f, MOTION_LIFT);
        FreeEffect(f, EFFECT_STAFF, FollowBody(f));
        return 0;
    case 1:
        TurnYawToTarget(f, kTurnRate);
        if (!StaffRaise(f, 0.5f)) return 0;
        f->skillPhase = 2;
        f->phaseTimer = 0;
        f->skillCounter = 0;
        CameraOff(f);
        return 0;
    case 2:
        if (CChara* t = f->target) {
            TurnYawToTarget(f, kTurnRate);
            f->phaseTimer += GetFrameSeconds();
            if (float(f->skillCounter) * kRainGap <= f->phaseTimer) {
                RainShot(f, t);
                ++f->skillCounter;
            }
        } else {
            f->skillPhase = 3;
            f->phaseTimer = kRainTail;
        }
        if (f->skillCounter >= kRainShots) {
            ++f->skillPhase;
            f->phaseTimer = kRainTail;
        }
        return 0;
    default:
        return Tail(f, SKILL_DONE_FOURTH);
    }
}

// ---- The final skill ----
const float kCatchWait = 3, kDashTurnRate = 540, kArrivalGap = 10.2f, kBindTime = 4, kSealTime = 6.3f;
const float kSealClosing = 1.8f, kBandsGap = 0.5f, kSparksGap = 0.3f, kThrowDelay = 5.4f, kThrowTail = 0.6f;
const uint8_t kLastRoster = 17;
const float kAimLimit = 45;
const SkillCameraPose kSpellCamera = {8.8f, -48, 98, -1.8f, 7.4f, 6.5f};
const SkillCameraPose kSealCamera = {8.8f, 32, 180, 0, 3.8f, -2};
const SkillCameraPose kCardCamera = {8.8f, -7, 157, -3, 4, 11.5f};

// Effect e where the caught fighter stands, facing its way, following nothing.
void AtHeld(CChara* f, CChara* b, uint16_t e) {
    FreeEffect(f, e, AtPlace(&b->position, &b->facing));
}

// The binding bands at the caught fighter's hit spheres 3 to 6 (the first two rolled a
// quarter turn).
void Bands(CChara* f, CChara* b) {
    for (uint8_t n = 3; n <= 6; ++n) {
        const CkldVector3 at = SphereCentre(b, n);
        CkldVector3 d = b->facing;
        if (n <= 4) d.z += 90;
        FreeEffect(f, EFFECT_BANDS, AtPlace(&at, &d));
    }
}

// The staff raised over the circle, then the catching shot.
uint32_t FinalOpening(CChara* f) {
    if (StaffDown(f)) LiftUnderCircle(f);
    if (StaffView(f)) f->PlayVoice(20);
    f->TurnTowardTarget(kTurnRate);
    CircleLoop(f, kTorvenCircle);
    if (!StaffRaise(f, 0.5f)) return 0;
    f->skillPhase = 1;
    const CkldVector3 at = *AttachPoint(f, 0);
    SoundAt(f, SOUND_CATCHING_SHOT, &at);
    const CkldVector3 aim = AimedDirection(f, at, kAimLimit);
    FireHeldShot(f, 0, SHOT_CATCH, at, &aim, 0, f->target);
    f->phaseTimer = kCatchWait;
    f->skillCounter = 0;
    CameraOff(f);
    f->effectTimer = 0;
    return 0;
}

// The wait for the catch: the bands once the caught fighter has settled into its hold.
uint32_t FinalCatch(CChara* f, CChara* b) {
    const CatchWait w = RunCatchWait(f);
    if (w == CATCH_MISSED) return 1;
    if (w == CATCH_READY) {
        f->skillPhase = 2;
        f->effectTimer = 0;
        CameraOff(f);
        f->phaseTimer = 0;
        CircleVanish(f, kTorvenCircle);
        SetMotionEntry(f, 7);
        f->SetWeaponAnimation(0, 1);
    } else if (b && b->IsMotionFinished() && f->skillCounter == 0) {
        Bands(f, b);
        f->skillCounter = 1;
    }
    return 0;
}

// The dash to the caught fighter, stopping at 10.2 units beyond its radius.
void FinalDash(CChara* f, CChara* b) {
    const CkldVector3 v = b->position - f->position;
    f->TurnYawToward(&v, kDashTurnRate);
    f->TurnPitchToward(&v, kDashTurnRate);
    f->position += v.Normalized() * (f->dashSpeed * GetFrameSeconds());
    const CkldVector3 w = b->position - f->position;
    const float reach = b->radius + kArrivalGap;
    if (w.Length() <= reach) {
        f->position = b->position - w.Normalized() * reach;
        f->skillPhase = 3;
        f->phaseTimer = kBindTime;
        f->PlayVoice(29);
        SlotEffect(f, kTorvenCircle.appear, 5, FollowBody(f));
        SetMotionEntry(f, 0);
    }
    if (Pulse(f->effectTimer, kBandsGap)) Bands(f, b);
}

// The bind: facing the caught fighter under the circle for 4 s, the bands renewed.
void FinalBind(CChara* f, CChara* b) {
    if (b) {
        const CkldVector3 v = b->position - f->position;
        f->TurnYawToward(&v, 0);
        f->TurnPitchToward(&v, 0);
        if (Pulse(f->effectTimer, kBandsGap)) Bands(f, b);
    }
    CircleLoop(f, kTorvenCircle);
    if (!CountDown(f->phaseTimer)) return;
    f->PlayVoice(30);
    SetMotionEntry(f, 85);
    f->skillPhase = 4;
    f->phaseTimer = kSealTime;
}

// The sealing spell: the bands renewed while it is cast, then, protected, its sparks at the
// caught fighter until the seal closes on it.
void FinalSeal(CChara* f, CChara* b) {
    const bool closed = CountDown(f->phaseTimer);
    if (f->phaseTimer > kSealClosing) {
        if (f->IsMotionFinished()) SetMotionEntry(f, 94);
        SetCameraPose(f, kSpellCamera);
        if (Pulse(f->effectTimer, kBandsGap)) Bands(f, b);
        return;
    }
    if (f->motion != f->motionTable[95]) {
        SetMotionEntry(f, 87);
        f->SetWeaponAnimation(1, 1);
    }
    if (f->IsMotionFinished()) SetMotionEntry(f, 95);
    SetCameraPose(f, kSealCamera);
    f->state = CHARA_PROTECTED_SKILL;
    if (Pulse(f->effectTimer, kSparksGap)) AtHeld(f, b, EFFECT_SPARKS);
    if (!closed) return;
    AtHeld(f, b, EFFECT_SEAL);
    f->skillPhase = 5;
    f->phaseTimer = 0;
}

// The caught fighter fades into the card of its roster entry (none past the roster), and is
// thrown 5.4 s after it has gone.
void FinalCard(CChara* f, CChara* b) {
    SetCameraPose(f, kCardCamera);
    if (b->alpha > 0) {
        b->alpha -= kFadeRate * GetFrameSeconds();
        if (b->alpha <= 0) {
            b->alpha = 0;
            if (b->rosterIndex <= kLastRoster) AtHeld(f, b, uint16_t(EFFECT_FIRST_CARD + b->rosterIndex));
        }
    }
    if (b->alpha > 0 || !CountUp(f->phaseTimer, kThrowDelay)) return;
    HeavyFinalBlow(f, b, 400, 200, 10);
    CircleVanish(f, kTorvenCircle);
    f->phaseTimer = kThrowTail;
    CameraOff(f);
}

uint32_t SkillTorven4(CChara* f) {
    CChara* b = f->owner;
    switch (f->skillPhase) {
    case 0:
        return FinalOpening(f);
    case 1:
        return FinalCatch(f, b);
    case 2:
        if (!b) return 1;
        FinalDash(f, b);
        return 0;
    case 3:
        FinalBind(f, b);
        return 0;
    case 4:
        if (!b) return 1;
        FinalSeal(f, b);
        return 0;
    default:
        if (b) {
            FinalCard(f, b);
            return 0;
        }
        // After the throw (or a hold lost while the card showed): lightened at the very end.
        const bool done = CountDown(f->phaseTimer);
        if (f->phaseTimer > 0.3f) return 0;
        f->FadeOutSkillDarkness();
        return done ? FinishSkill(f, SKILL_DONE_FINAL) : 0;
    }
}

const SkillRoutineEntry kTorvenRoutines[] = {
    {20, FighterOnly<SkillTorven0>}, {21, FighterOnly<SkillTorven1>}, {22, FighterOnly<SkillTorven2>},
    {23, FighterOnly<SkillTorven3>}, {24, FighterOnly<SkillTorven4>},
};
} // namespace

void InstallTorvenSkills() {
    InstallRoutineEntries(kTorvenRoutines, std::size(kTorvenRoutines));
}
