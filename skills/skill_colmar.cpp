// Colmar's skills: four small circles that fire down and outward, a stance from which up to
// five shots leave five muzzles, a marker above the target that rains seven shots, a long
// incantation that ends in one big shot, and the final skill with two partners (orvela's and
// bryn's figures) who catch a fighter, charge beside colmar and fire one volley with it.
#include "battle/shot_list.h"
#include "engine/frame_timer.h"
#include "engine/math/matrix.h"
#include "fighter/chara.h"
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
// The effects come in stages: a first play fills an effect slot, its LOOP entry takes over the
// same slot once that play has finished, and where there is a VANISH entry it is played free when
// the skill closes.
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
// The aim, the closing and the end are marks on one phase timer that is not reset between them:
// 0.6, 1.2 and 1.6 s. kCircleRelease is of another kind: how near its end the firing motion must
// be.
const float kCircleAim = 0.6f, kCircleRelease = 0.15f, kCircleClosingFrom = 1.2f, kCircleEnd = 1.6f;
const CCameraKey kCircleKeys[] = {CameraKey(0, {1, -24, -168, -0.3f, 5, 0}),
                                  CameraKey(1.1f, {25, -48, -155, -3.8f, 14.2f, 14})};

// The muzzles by the counter (0 is never fired from), and the volley's camera.
const float kMuzzles[6][3] = {{0, 0, 0},       {7, 12, -8.5f},  {7, -2, -8.5f},
                              {-7, 12, -8.5f}, {-7, -2, -8.5f}, {0, 5, -6.5f}};
// The counter is 1 at the first shot and goes up after each one, so the five muzzles are spent
// when it reaches 6.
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
// Marks on the phase timer, which starts only when the incantation motion has finished: the first
// pose below 0.8 s, the second below 2.8 s, then the pull-back on a clock of its own.
const float kIncantationCameraTimes[2] = {0.8f, 2.8f};
const CCameraKey kPullBackKeys[] = {CameraKey(0, {50, 4, -90, 50, 5, 0}),
                                    CameraKey(3.4f, {550, 4, -90, 50, 5, 0})};
const float kSecondVoiceAt = 3.0f, kBigShotClosing = 4.4f, kBigShotLighten = 0.4f;

// The final skill: the partners' records, effects and shots.
enum : uint16_t {
    EFFECT_SETTLING = 18,
    EFFECT_SPARK_LOOP = 39,
    EFFECT_SPARK_FLASH = 40,
    EFFECT_PARTNER_CARTRIDGE = 52,
    EFFECT_PARTNER_HELD = 56,
    EFFECT_PARTNER_CHARGE = 63,
    EFFECT_PARTNER_CHARGE_LOOP = 64,
    EFFECT_PARTNER_AURA = 68,
    EFFECT_WEAPON_PULSE = 153,
    EFFECT_MUZZLE_GLOW = 154,
    EFFECT_SECOND_PARTNER_AURA = 160,
    EFFECT_FINAL_PULSE = 351,
    EFFECT_FINAL_SPARK = 349,
};
enum : uint16_t {
    SOUND_SPARK = 27,
    SOUND_FIRE = 29,
    SOUND_CHARGE_START = 44,
    SOUND_CHARGE_RISE = 46,
    SOUND_CATCH_SHOT = 54,
};
enum : uint8_t {
    SHOT_FIRST_CATCH = 6,
    SHOT_SECOND_CATCH = 27,
    SHOT_FIRST_VOLLEY = 94,
    SHOT_SECOND_VOLLEY = 95,
    SHOT_OWN_VOLLEY = 96,
};
// Indexed by the step of Bursts: the first partner's, the second partner's, the fighter's own
// three.
const uint8_t kBurstShots[3] = {133, 135, 137};
const CircleEffects kFirstPartnerCircle = kOrvelaCircle, kSecondPartnerCircle = kBrynCircle;
const CircleEffects kFinalCircle = {343, 344, 345}, kFinalSecondCircle = {346, 347, 348};
// Indexed by k, the partner's number, which is also its place among the fighter's children.
const uint8_t kPartnerRecords[2] = {0, 1}, kPartnerCodes[2] = {141, 142};
const uint8_t kPartnerCartridges = 6;
const float kPartnerSide = 25, kPartnerTurn = 300, kPartnerRunTurn = 540, kFinalAim = 45;
// The catch timer runs down from 3.0 s and the opening camera stays while it is at least 2.8,
// which is the first 0.2 s.
const float kPartnerRelease[2] = {0.4f, 0.6f}, kFinalCatchTime = 3.0f, kOpenCameraUntil = 2.8f;
const float kCatchTurn = 360, kCatchSettle = 0.8f, kPartnerRunAfter = 0.3f, kPartnerPulse = 0.2f;
const float kChargeLoopFrom = 4.2f, kSecondChargeTime = 5.2f, kOwnPulse = 0.5f, kSparkPulse = 0.1f;
const float kOwnVoiceAt = 3.0f, kSecondCircleAt = 5.0f, kVolleyAt = 6.5f;
// kVolleyRelease holds the first partner's mark, then the fighter's. The two burst times put the
// bursts about 2.2, 2.8 and 3.4 s after the volley.
const float kVolleyRelease[2] = {0.93f, 0.15f}, kFirstBurst = 2.2f, kNextBurst = 0.6f;
const float kClosingStill = 0.3f, kClosingEnd = 0.6f;
const SkillCameraPose kPartnersCamera = {46, 50, -128, -8.8f, -0.6f, -15};
const SkillCameraPose kVolleyCamera = {34, -30, 20, -7, 9, 3};
// Volley offsets of the fighter's own three shots, the first partner's muzzle and the settling
// point before it.
const float kOwnVolley[3][3] = {{10, 0, -15}, {-10, 0, -15}, {0, 16, -15}};
const float kPartnerMuzzle[3] = {0, 4, -7}, kSettling[3] = {0, 4, -6};

// Once the charging motion has played: the charge hum with the weapon raised, and the
// routine's pulse every 0.5 s at point 0.
void ChargeLoop(CChara* f, uint16_t pulse) {
    // Nothing below runs while the motion plays, so the pulse timer stands still during it too.
    if (!f->IsMotionFinished()) return;
    // The loop sound doubles as the mark that this was done: while it is held, the weapon
    // animation is not set again. The routines stop it at the release or the launch.
    if (!HasLoopSound(f)) {
        LoopSoundAt(f, SOUND_CHARGING, AttachPoint(f, 0));
        f->SetWeaponAnimation(2, 1);
    }
    if (Pulse(f->effectTimer, kChargePulse)) FreeEffect(f, pulse, FollowPoint(f, 0));
}

CkldVector3 CirclePoint(const CChara* f, uint8_t k) {
    // Ahead is negative z. At facing 0, circle 0 is at (0, 30, -30) from the fighter and circle 2
    // at (0, 30, 30), behind it. The point follows the present facing, so it moves when the
    // fighter turns.
    return f->position + TurnedAboutY(CkldVector3::Make(0, 0, -30), k * 90.0f + f->facing.y) +
           CkldVector3::Make(0, 30, 0);
}

// Phase 0 charges, phase 1 aims and fires, phase 2 closes. Returning 0 keeps the skill running, 1
// ends it uncounted, and FinishSkill ends it as done; the other routines here use the same
// results.
uint32_t SkillColmar0(CChara* f) {
    switch (f->skillPhase) {
    case 0:
        SetMotionEntry(f, 66);
        // An empty slot 5 stands for the first frame: the circles, the voice and the weapon switch
        // belong to that frame alone. Later frames only keep the effects looping.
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
                    // The loop takes over where the first play stood. The fighter has been turning
                    // toward its target meanwhile, so a freshly computed point would make the
                    // circle jump; it serves only when the slot gives no position.
                    const CkldVector3* played = SlotEffectPosition(f, slot);
                    const CkldVector3 at = played ? *played : CirclePoint(f, k);
                    LoopEffect(f, EFFECT_SMALL_CIRCLE_LOOP, slot, AtPlace(&at));
                }
            }
        }
        TurnYawToTarget(f, 300);
        switch (ReleaseTest(f)) {
        case RELEASE_SHORT:
            return 1;
        // The break leaves only this inner switch, so the charge step and the charge loop still
        // run on this frame. The step adds nothing, since the meter is already full.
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
        // Until the aim time has passed, only the camera and the darkness run; the firing motion
        // starts after it.
        const bool aimed = CountUp(f->phaseTimer, kCircleAim);
        f->FadeInSkillDarkness();
        if (!aimed) return 0;
        // The entry is set again on every frame of the wait. This relies on a motion already
        // playing not being restarted, or it would not get near its end.
        SetMotionEntry(f, 69);
        if (!f->IsMotionNearEnd(kCircleRelease)) return 0;
        f->StopLoopSound();
        SoundAt(f, SOUND_LAUNCH, &f->position);
        // Turned by the same angle as the circle's own place, so each shot leaves away from the
        // fighter and 45 degrees down. At facing 0, shot 0 starts along about (0, -0.71, -0.71).
        const CkldVector3 down = CkldVector3::Make(0, -1, -1).Normalized();
        for (uint8_t k = 0; k < kCircles; ++k) {
            const uint8_t slot = uint8_t(kFirstCircleSlot + k);
            const CkldVector3 d = TurnedAboutY(down, k * 90.0f + f->facing.y);
            const CkldVector3* circle = SlotEffectPosition(f, slot);
            // The position is copied before the slot is released below, because the pointer leads
            // to the effect in that slot.
            const CkldVector3 at = circle ? *circle : CirclePoint(f, k);
            FireShot(f, SHOT_CIRCLE, at, &d, 0.0f, f->target);
            f->ReleaseEffectSlot(slot);
        }
        f->skillPhase = 2;
        return 0;
    }
    default:
        // The timer goes on from the aim phase and is not started anew, so the camera keys
        // continue without a jump and are held past their last key at 1.1 s.
        f->phaseTimer += GetFrameSeconds();
        if (f->phaseTimer < kCircleClosingFrom) {
            SetCameraFromKeys(f, kCircleKeys, int32_t(std::size(kCircleKeys)), f->phaseTimer);
            return 0;
        }
        CameraOff(f);
        CircleVanish(f, kColmarCircle);
        f->FadeOutSkillDarkness();
        f->skillArmour = 0;
        // The closing steps above repeat on each frame from 1.2 s; the skill itself ends only at
        // 1.6 s, which leaves 0.4 s for the darkness to lift.
        return f->phaseTimer >= kCircleEnd ? FinishSkill(f, SKILL_DONE_FIRST) : 0;
    }
}

// A staged aura in its slot: the first play, then its loop.
void AuraStep(CChara* f, uint8_t slot, uint16_t appear, uint16_t loop) {
    // One stage a call: the loop cannot start on the call that made the first play. If the slot is
    // emptied, the next call begins with the first play again.
    if (IsSlotEmpty(f, slot))
        SlotEffect(f, appear, slot, FollowBody(f));
    else if (HasSlotFinished(f, slot))
        LoopEffect(f, loop, slot, FollowBody(f));
}

// A muzzle ahead of the fighter by the counter.
CkldVector3 Muzzle(const CChara* f) {
    // The counter is 1 to 5 when a shot is fired. From 6 up the last muzzle is taken, which keeps
    // the index inside the table.
    const float* m = kMuzzles[f->skillCounter < 6 ? f->skillCounter : 5];
    return Ahead(f, m[0], m[1], m[2]);
}

// Phase 0 charges, 1 is the stance, 2 fires a single shot, 3 fires the volley, 4 recovers and 5
// closes. One counter runs through 2 and 3, so the volley fires what the single shots left: after
// two single shots it stands at 3 and three muzzles remain. Nothing in this routine leaves the
// stance by itself.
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
        // This must come before the release test: setting the skill state here makes that test
        // return RELEASE_FULL on the same frame. The slot check keeps the statistics and gauge
        // indexes in range.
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
            // Both change their meaning here: the counter will number the muzzles, and the effect
            // timer, until now the pulse clock, becomes the clock of the volley camera.
            f->skillCounter = 0;
            f->effectTimer = 0;
            // Ends the charging sound, which ChargeLoop may have started on this very frame. The
            // volley starts its hum only when no loop sound is held, so one left over would keep
            // it silent.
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
        // The voice moves the counter from 0 to 1 before a shot can leave, so the first one comes
        // from muzzle 1 and entry 0 stays unused. The volley does the same.
        if (f->skillCounter == 0) {
            f->PlayVoice(37);
            f->skillCounter = 1;
        }
        // Only the first single shot gets this camera. Once it has been fired the counter is 2 or
        // more, and later single shots wait without it.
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
            // A single shot goes into held place 0 and volley shots into the place of their
            // counter, 1 to 5, so the two do not share a place. Neither is given a target: they
            // start along the facing.
            FireHeldShot(f, 0, SHOT_MUZZLE, Muzzle(f), &forward, 0.0f, nullptr);
        }
        ++f->skillCounter;
        f->phaseTimer = kMuzzleRecovery;
        // The recovery phase serves both ways of firing and tells by the counter whether the
        // stance follows or the closing.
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
        // The wait before the next shot. A whole volley of five has four such waits, so at least
        // about 0.64 s lie between its first and last shot.
        f->phaseTimer = kVolleyInterval;
        // The fifth shot raises the counter to 6. The longer recovery time must be written after
        // the interval, which it replaces.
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
        // With muzzles left the fighter returns to the stance and the skill camera is let go. A
        // fifth single shot also brings the counter to 6 and closes the skill, just as the volley
        // does.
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
        // The timer starts at 1.0, so the first 0.6 s pass without change. The block then repeats
        // each frame, and the result of the release lets each vanishing effect play only on the
        // frame that emptied its slot.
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

// Phase 0 charges and sends up the marker, phase 1 rains from it, phase 2 closes. The marker is
// held in place 0 and is the source of all the rain: no shot falls without it.
uint32_t SkillColmar2(CChara* f) {
    switch (f->skillPhase) {
    case 0:
        SetMotionEntry(f, 68);
        // True on the frame that makes the circle, so the voice and the weapon switch happen once.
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
            // The marker starts 25 up and 20 ahead of the target, by the target's own facing, and
            // the same offset is its direction, leading away from the target. Without a target
            // none is made, and the next phase ends the skill.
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
        // The marker was not made or is gone, even in the middle of the rain: the skill ends
        // uncounted and the remaining shots are dropped.
        if (!marker) return 1;
        const CkldVector3 d = *marker->GetDirection();
        CkldVector3 offset;
        // The ring is first laid out upright in the x-y plane: counter 0 gives 8 straight up and
        // counter 3, at 180 degrees, 8 straight down. The seventh shot has no offset and leaves
        // from the marker itself.
        if (f->skillCounter < kRainRing) {
            CkldMatrix around;
            around.SetRotationZ(f->skillCounter * kRainStep);
            offset = CkldVector3::Make(0, kRainRadius, 0).Transformed(around);
        }
        // These angles turn the ring to face along the marker's direction. The added 180 is needed
        // because ahead is negative z: a direction of (0, 25, -20) has yaw 180, which becomes 360,
        // no turn at all, and a pitch of about 51 degrees.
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
            // Only after the last shot, which still needed the marker's position and direction.
            marker->Kill();
        }
        return 0;
    }
    default:
        CountDown(f->phaseTimer);
        // The timer runs down from 1.0: 0.6 s of stillness, then the circle goes and the darkness
        // lifts over the last 0.4 s.
        if (f->phaseTimer <= kRainLighten) {
            CircleVanish(f, kColmarCircle);
            f->FadeOutSkillDarkness();
            f->skillArmour = 0;
        }
        return f->phaseTimer <= 0 ? FinishSkill(f, SKILL_DONE_THIRD) : 0;
    }
}

// There is no charge or release test here: the incantation runs by itself. Phase 0 lasts as long
// as the gathering effect in slot 7, whose end fires the shot; phase 1 is the closing.
uint32_t SkillColmar3(CChara* f) {
    switch (f->skillPhase) {
    case 0: {
        const float t = f->phaseTimer;
        if (t < kIncantationCameraTimes[0]) {
            SetCameraPose(f, kIncantationCameras[0]);
        } else if (t < kIncantationCameraTimes[1]) {
            SetCameraPose(f, kIncantationCameras[1]);
        } else {
            // The pull-back needs its own clock because its keys begin at 0, while the phase timer
            // is already at 2.8 when it starts.
            f->effectTimer += GetFrameSeconds();
            SetCameraFromKeys(f, kPullBackKeys, int32_t(std::size(kPullBackKeys)), f->effectTimer);
        }
        f->FadeInSkillDarkness();
        SetMotionEntry(f, 84);
        if (IsSlotEmpty(f, 5)) {
            SlotEffect(f, kColmarCircle.appear, 5, FollowBody(f));
            SlotEffect(f, EFFECT_INCANTATION_AURA, 6, FollowBody(f));
            // The gathering point is fixed on the first frame, 100 ahead and 12 up. The big shot
            // starts from where that effect stands, and from the computed point only if it gives
            // no position.
            const CkldVector3 at = Ahead(f, 0, 12, -100);
            SlotEffect(f, EFFECT_GATHERING, 7, AtPlace(&at, &f->facing));
            f->PlayVoice(28);
            f->SwitchWeapon(1);
        } else {
            CircleLoop(f, kColmarCircle);
        }
        if (HasSlotFinished(f, 7)) {
            const CkldVector3* gathered = SlotEffectPosition(f, 7);
            FireShot(f, SHOT_BIG, gathered ? *gathered : Ahead(f, 0, 12, -100), nullptr, 0.0f, f->target);
            f->ReleaseEffectSlot(7);
            f->skillPhase = 1;
            f->phaseTimer = kBigShotClosing;
        }
        // This also runs on the frame that fired. The phase timer has just been set to 4.4, so the
        // 3.0 s test passes and a second voice that has not yet been heard comes then.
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
            // The release succeeds only while the circle is still there, so the aura's release and
            // the vanishing effect happen once although the block repeats for the last 0.4 s.
            if (f->ReleaseEffectSlot(5)) {
                f->ReleaseEffectSlot(6);
                FreeEffect(f, kColmarCircle.vanish, AtBody(f));
            }
            f->FadeOutSkillDarkness();
        }
        return f->phaseTimer <= 0 ? FinishSkill(f, SKILL_DONE_FOURTH) : 0;
    }
}

// ---- The final skill ----

CkldVector3 Offset(const CChara* f, const float (&v)[3]) {
    return TurnedByFacing(f, CkldVector3::Make(v[0], v[1], v[2]));
}

// An effect that follows partner k's position and facing.
EffectPlace AtPartner(CChara* p, uint8_t k) {
    return {&p->position, &p->facing, kPartnerCodes[k], kPartnerCodes[k]};
}

// Partner k's place beside the fighter: 25 units to its right (k 0) or left (k 1).
CkldVector3 PartnerPlace(const CChara* f, uint8_t k) {
    // At facing 0 the partners stand at x plus 25 and x minus 25. The places turn with the
    // fighter.
    const CkldVector3 side = Offset(f, {kPartnerSide, 0, 0});
    return k == 0 ? f->position + side : f->position - side;
}

// The skill camera computed around a partner and taken over by the fighter.
void CameraFromPartner(CChara* f, CChara* p, const SkillCameraPose& pose) {
    // The pose is worked out from the partner's position and facing and lands in the partner's own
    // camera, so its fields must be copied over before they count for the fighter.
    SetCameraPose(p, pose);
    f->skillCamera.active = p->skillCamera.active;
    f->skillCamera.eye = p->skillCamera.eye;
    f->skillCamera.lookAt = p->skillCamera.lookAt;
    f->skillCamera.up = p->skillCamera.up;
}

// The settling effect before the first partner.
void Settling(CChara* f, CChara* p0) {
    const CkldVector3 at = p0->position + Offset(p0, kSettling);
    FreeEffect(f, EFFECT_SETTLING, AtPlace(&at));
}

// The second partner's sparks at its hand and weapon, and the settling before the first.
void PartnerSparks(CChara* f, CChara* p0, CChara* p1) {
    FreeEffect(f, EFFECT_SPARK_FLASH, AtPlace(AttachPoint(p1, 0)));
    FreeEffect(f, EFFECT_WEAPON_PULSE, AtPlace(&p1->weaponPosition, &p1->weaponRotation));
    Settling(f, p0);
}

// A shot aimed from `at` by the shooter's forward and target, owned by the fighter.
void FireAimed(CChara* f, CChara* shooter, uint8_t k, uint8_t type, const CkldVector3& at) {
    // The place k matters later: 0 is the first partner's shot, 1 the second's, 2 to 4 the
    // fighter's own. Bursts ends the shots by these numbers.
    const CkldVector3 aim = AimedDirection(shooter, at, kFinalAim);
    FireHeldShot(f, k, type, at, &aim, 0, f->target);
}

uint32_t PartnersLost(CChara* f) {
    // The partners are removed here, so each way of breaking off must pass through this function.
    // The result 1 ends the skill uncounted.
    f->RemoveChildren(1, 1);
    return 1;
}

uint32_t PartnersOpening(CChara* f, CChara* p0, CChara* p1) {
    SetCameraPose(f, kPartnersCamera);
    for (CChara* p : {p0, p1}) {
        // The partners take over the fighter's target on each frame, so they follow when it
        // changes.
        p->target = f->target;
        p->TurnTowardTarget(kPartnerTurn);
        p->weapon = 2;
        SetMotionEntry(p, 85);
    }
    // Both circles must be present to be kept looping. If either slot is empty, all four effects
    // and both voices start, which is the case on the first frame.
    if (!IsSlotEmpty(f, 5) && !IsSlotEmpty(f, 7)) {
        if (HasSlotFinished(f, 5)) LoopEffect(f, kFirstPartnerCircle.loop, 5, AtPartner(p0, 0));
        if (HasSlotFinished(f, 7)) LoopEffect(f, kSecondPartnerCircle.loop, 7, AtPartner(p1, 1));
    } else {
        SlotEffect(f, kFirstPartnerCircle.appear, 5, AtPartner(p0, 0));
        LoopEffect(f, EFFECT_PARTNER_AURA, 6, AtPartner(p0, 0));
        SlotEffect(f, kSecondPartnerCircle.appear, 7, AtPartner(p1, 1));
        SlotEffect(f, EFFECT_SECOND_PARTNER_AURA, 8, AtPartner(p1, 1));
        f->PlayVoice(34);
        f->PlayVoice(35);
    }
    // Both motions must have come far enough, each by its own mark, so that the two catching shots
    // leave on the same frame.
    if (!p0->IsMotionNearEnd(kPartnerRelease[0]) || !p1->IsMotionNearEnd(kPartnerRelease[1])) return 0;
    f->ReleaseEffectSlot(6);
    f->ReleaseEffectSlot(8);
    SoundAt(f, SOUND_CATCH_SHOT, AttachPoint(f, 0));
    FireAimed(f, p0, 0, SHOT_FIRST_CATCH, *AttachPoint(p0, 0));
    FireAimed(f, p1, 1, SHOT_SECOND_CATCH, *AttachPoint(p1, 0));
    f->skillPhase = 1;
    f->phaseTimer = kFinalCatchTime;
    // Cleared because the catch wait uses it to time how long a fighter has been held.
    f->effectTimer = 0;
    return 0;
}

// The circle in the slot vanishes where it stands.
void VanishInPlace(CChara* f, uint8_t slot, uint16_t vanish) {
    CEffectInstance* e = f->GetEffectSlot(slot);
    if (!e) return;
    // Position and direction are copied first: the pointers lead into the effect that the release
    // below gives up.
    const CkldVector3 at = *e->GetPosition(), direction = *e->GetDirection();
    FreeEffect(f, vanish, AtPlace(&at, &direction));
    f->ReleaseEffectSlot(slot);
}

// The wait for either catching shot; a miss waits the whole time all the same.
uint32_t PartnersCatchWait(CChara* f) {
    // A caught fighter is found in the owner field. While it is null the shots are still under
    // way, or have missed.
    CChara* held = f->owner;
    if (!held) {
        CountDown(f->phaseTimer);
        if (f->phaseTimer >= kOpenCameraUntil)
            SetCameraPose(f, kPartnersCamera);
        else
            CameraOff(f);
        if (f->phaseTimer > 0) return 0;
        for (uint8_t k : {0, 1})
            if (CShot* s = f->shots[k]) {
                // The pointer is cleared before the shot is destroyed, so the fighter does not
                // keep one to a shot that is gone.
                f->shots[k] = nullptr;
                s->Destroy();
            }
        return PartnersLost(f);
    }
    const CkldVector3 d = held->position - f->position, back = -d;
    f->TurnYawToward(&d, kCatchTurn);
    f->TurnPitchToward(&d, kCatchTurn);
    held->TurnYawToward(&back, kPartnerTurn);
    held->TurnPitchToward(&back, kPartnerTurn);
    SetCameraPose(f, kCatchHoldCamera, held);
    f->effectTimer += GetFrameSeconds();
    f->StartMagicWall();
    // Both conditions are needed: the held fighter's motion has ended and more than 0.8 s of
    // holding have passed. The circles of the opening stay until then.
    if (!held->IsMotionFinished() || f->effectTimer <= kCatchSettle) return 0;
    f->skillPhase = 2;
    f->phaseTimer = 0;
    f->effectTimer = 0;
    CameraOff(f);
    VanishInPlace(f, 5, kFirstPartnerCircle.vanish);
    VanishInPlace(f, 7, kSecondPartnerCircle.vanish);
    return 0;
}

// The partners run to their places beside the fighter; a run the stage holds up arrives at
// its time limit all the same.
uint32_t PartnersTakePlaces(CChara* f, CChara* p0, CChara* p1) {
    f->TurnTowardTarget(kPartnerTurn);
    f->phaseTimer += GetFrameSeconds();
    if (f->phaseTimer < kPartnerRunAfter) return 0;
    const bool late = f->phaseTimer >= kPartnerRunAfter + SKILL_RUSH_LIMIT;
    // Counted anew on each frame. The goals depend on the fighter's facing, so a partner that had
    // arrived is set to its place again as the fighter turns.
    uint8_t inPlace = 0;
    CChara* partners[2] = {p0, p1};
    for (uint8_t k = 0; k < 2; ++k) {
        CChara* p = partners[k];
        p->target = f->target;
        p->TurnTowardTarget(kPartnerTurn);
        const CkldVector3 goal = PartnerPlace(f, k), v = goal - p->position;
        const float step = p->dashSpeed * GetFrameSeconds();
        // A step that reaches the goal is replaced by the goal itself, so the partner does not run
        // past it. This also catches a distance of 0, which has no direction to normalize below.
        if (late || step >= v.Length()) {
            p->position = goal;
            p->TurnTowardTarget(kPartnerTurn);
            SetMotionEntry(p, 0);
            ++inPlace;
            continue;
        }
        const CkldVector3 u = v.Normalized();
        p->position += u * step;
        SetMotionEntry(p, 7);
        p->TurnYawToward(&u, kPartnerRunTurn);
        p->TurnPitchToward(&u, kPartnerRunTurn);
    }
    if (inPlace < 2) return 0;
    f->skillPhase = 3;
    f->phaseTimer = 0;
    f->skillCounter = 0;
    return 0;
}

SkillCameraPose PartnerChargeCamera(float t, float turn) {
    // The first value grows by 1.8 a second from 9: after 5 s it is 18. The turn is the only
    // difference between the two partners' views.
    return {9 + 1.8f * t, -18, turn, 0, 4.4f, -0.7f};
}

uint32_t FirstPartnerCharges(CChara* f, CChara* p0) {
    SetMotionEntry(p0, 84);
    if (IsSlotEmpty(f, 5)) {
        SoundAt(f, SOUND_CHARGE_START, &f->position);
        SoundAt(f, SOUND_CHARGE_RISE, &f->position);
        SlotEffect(f, kFirstPartnerCircle.appear, 5, AtPartner(p0, 0));
    } else if (HasSlotFinished(f, 5)) {
        // The end of the circle's first play also starts the charge effect in slot 6, and the end
        // of that one closes the phase. The lengths of the effects set the pace here, not a time
        // limit.
        LoopEffect(f, kFirstPartnerCircle.loop, 5, AtPartner(p0, 0));
        SlotEffect(f, EFFECT_PARTNER_CHARGE, 6, AtPartner(p0, 0));
    }
    p0->TurnTowardTarget(kPartnerTurn);
    CameraFromPartner(f, p0, PartnerChargeCamera(f->phaseTimer, -160));
    f->phaseTimer += GetFrameSeconds();
    // A cartridge each time the partner's weapon is back at rest, six in all.
    if (p0->IsMotionFinished() && f->skillCounter < kPartnerCartridges && p0->weaponAnim == 0) {
        p0->SetWeaponAnimation(2, 0);
        FreeEffect(f, EFFECT_PARTNER_CARTRIDGE, AtPlace(AttachPoint(p0, 0), &p0->facing));
        if (++f->skillCounter == 1) f->PlayVoice(33);
    }
    if (f->phaseTimer >= kChargeLoopFrom && !HasLoopSound(f)) LoopSoundAt(f, SOUND_CHARGING, &f->position);
    if (IsSlotEmpty(f, 6)) return 0;
    if (Pulse(f->effectTimer, kPartnerPulse)) Settling(f, p0);
    if (!HasSlotFinished(f, 6)) return 0;
    LoopEffect(f, EFFECT_PARTNER_CHARGE_LOOP, 6, AtPartner(p0, 0));
    // Slots 5, 6 and 7 stay filled through the following phases: Bursts gives up slot 7, the
    // closing the other two.
    LoopEffect(f, EFFECT_PARTNER_HELD, 7, AtPartner(p0, 0));
    f->skillPhase = 4;
    f->skillCounter = 0;
    f->phaseTimer = 0;
    return 0;
}

uint32_t SecondPartnerCharges(CChara* f, CChara* p0, CChara* p1) {
    SetMotionEntry(p1, 84);
    if (IsSlotEmpty(f, 8)) {
        SoundAt(f, SOUND_CHARGE_START, &f->position);
        SoundAt(f, SOUND_CHARGE_RISE, &f->position);
        SlotEffect(f, kSecondPartnerCircle.appear, 8, AtPartner(p1, 1));
        f->PlayVoice(36);
    } else if (HasSlotFinished(f, 8)) {
        SoundAt(f, SOUND_SPARK, &f->position);
        LoopEffect(f, kSecondPartnerCircle.loop, 8, AtPartner(p1, 1));
        // Slot 9 is filled only after the circle in slot 8 has risen, and its presence selects the
        // fuller sparks below.
        LoopEffect(f, EFFECT_SPARK_LOOP, 9, AtPartner(p1, 1));
    }
    p1->TurnTowardTarget(kPartnerTurn);
    CameraFromPartner(f, p1, PartnerChargeCamera(f->phaseTimer, 160));
    f->phaseTimer += GetFrameSeconds();
    const bool pulse = Pulse(f->effectTimer, kPartnerPulse);
    // While slot 9 is empty the phase cannot end, even if its 5.2 s have passed.
    if (IsSlotEmpty(f, 9)) {
        if (pulse) Settling(f, p0);
        return 0;
    }
    if (pulse) PartnerSparks(f, p0, p1);
    if (f->phaseTimer < kSecondChargeTime) return 0;
    f->skillPhase = 5;
    f->state = CHARA_PROTECTED_SKILL;
    f->skillCounter = 0;
    f->phaseTimer = 0;
    return 0;
}

// A circle under the fighter: its rising effect into the empty slot, its held one after it.
// True on the call that spawned the rising effect.
bool OwnCircle(CChara* f, const CircleEffects& c, uint8_t slot) {
    // False also when the effect could not be made, so a caller that waits on the rising is not
    // held up.
    if (IsSlotEmpty(f, slot)) return SlotEffect(f, c.appear, slot, FollowBody(f)) != 0;
    if (HasSlotFinished(f, slot)) LoopEffect(f, c.loop, slot, FollowBody(f));
    return false;
}

uint32_t OwnCharge(CChara* f, CChara* p0, CChara* p1) {
    SetMotionEntry(f, 85);
    const bool rising = IsSlotEmpty(f, 10);
    OwnCircle(f, kFinalCircle, 10);
    if (rising) {
        f->PlayVoice(30);
        f->SwitchWeapon(1);
    }
    SetCameraPose(f, {9 + 1.8f * f->phaseTimer, -18, -180, 0, 4.4f, -0.7f});
    // Three cadences on three fighters' pulse timers.
    if (Pulse(p0->effectTimer, kPartnerPulse)) PartnerSparks(f, p0, p1);
    if (Pulse(f->effectTimer, kOwnPulse)) FreeEffect(f, EFFECT_FINAL_PULSE, FollowPointOnly(f, 0));
    if (!f->IsMotionFinished()) return 0;
    // Time is counted only after the motion has finished. The marks at 3.0, 5.0 and 6.5 s start
    // from there, and the camera above stands still until then.
    f->phaseTimer += GetFrameSeconds();
    const float t = f->phaseTimer;
    // The counter leads through the steps, one a frame at most: 0 sets the weapon animation, 1
    // waits for the voice at 3.0 s, 2 for the second circle at 5.0 s and the volley at 6.5 s.
    if (t >= kSecondCircleAt && f->skillCounter == 2) {
        // The second circle rises on a frame of its own (one that cannot be made holds
        // nothing up).
        if (IsSlotEmpty(f, 11)) {
            if (OwnCircle(f, kFinalSecondCircle, 11)) {
                SoundAt(f, SOUND_SPARK, &f->position);
                return 0;
            }
        } else {
            OwnCircle(f, kFinalSecondCircle, 11);
        }
        if (Pulse(p1->effectTimer, kSparkPulse)) FreeEffect(f, EFFECT_FINAL_SPARK, FollowPointOnly(f, 0));
        if (t < kVolleyAt) return 0;
        f->skillPhase = 6;
        f->phaseTimer = 0;
        f->skillCounter = 0;
        f->PlayVoice(32);
    } else if (t >= kOwnVoiceAt && f->skillCounter == 1) {
        f->PlayVoice(31);
        f->skillCounter = 2;
    } else if (f->skillCounter == 0) {
        f->SetWeaponAnimation(2, 1);
        f->skillCounter = 1;
    }
    return 0;
}

uint32_t Volley(CChara* f, CChara* p0, CChara* p1) {
    SetMotionEntry(f, 87);
    SetMotionEntry(p0, 86);
    SetMotionEntry(p1, 86);
    // The slowest of the three decides: the first partner and the fighter must be near the end of
    // their motions and the second partner through with its own. All five shots then leave on one
    // frame.
    if (p0->IsMotionNearEnd(kVolleyRelease[0]) && f->IsMotionNearEnd(kVolleyRelease[1]) &&
        p1->IsMotionFinished()) {
        FireAimed(f, p0, 0, SHOT_FIRST_VOLLEY, p0->position + Offset(p0, kPartnerMuzzle));
        LoopEffect(f, EFFECT_MUZZLE_GLOW, 12, AtPlace(AttachPoint(p1, 3), &p1->facing));
        FireAimed(f, p1, 1, SHOT_SECOND_VOLLEY, *AttachPoint(p1, 3));
        for (uint8_t k = 0; k < 3; ++k)
            FireAimed(f, f, uint8_t(2 + k), SHOT_OWN_VOLLEY, f->position + Offset(f, kOwnVolley[k]));
        SoundAt(f, SOUND_LAUNCH, &f->position);
        SoundAt(f, SOUND_FIRE, &f->position);
        LoopSoundAt(f, SOUND_HUM, &f->position);
        f->skillPhase = 7;
        f->phaseTimer = kFirstBurst;
        f->skillCounter = 0;
    }
    SetCameraPose(f, kVolleyCamera);
    return 0;
}

// The volley ends in three steps, each shot replaced by a burst at the target: the first
// partner's, the second's, then the fighter's three. Without a target (it was destroyed) the
// shots end without bursts.
uint32_t Bursts(CChara* f) {
    // Each held shot is tested against the target on every frame, also while the timer still runs;
    // the steps below happen only when it has run out.
    QuakeStage(0.1f);
    CChara* t = f->target;
    if (t)
        for (uint8_t k = 0; k < 5; ++k)
            if (CShot* s = f->shots[k]) s->HitTestChara(t, 1);
    if (!CountDown(f->phaseTimer)) return 0;
    const uint8_t step = f->skillCounter;
    // The first two steps give a burst only if their shot is still there. The last one gives it in
    // any case while there is a target, even if all three of the fighter's shots are gone.
    bool existed = step == 2;
    // Step 0 ends shot 0, step 1 shot 1, and step 2 shots 2, 3 and 4.
    const uint8_t last = step == 2 ? 4 : step;
    for (uint8_t k = step; k <= last; ++k)
        if (CShot* s = f->shots[k]) {
            s->Kill();
            existed = true;
        }
    if (existed && t) FireShot(f, kBurstShots[step], t->position, nullptr, 0, nullptr);
    // The slots given up at each step, with 0 for none: the first partner's held effect, then the
    // second partner's sparks and muzzle glow. Slot 7 fills both places of its row.
    static const uint8_t kReleased[3][2] = {{7, 7}, {9, 12}, {0, 0}};
    for (uint8_t slot : kReleased[step])
        if (slot) f->ReleaseEffectSlot(slot);
    // The last step leaves 0 because the closing counts this timer up from the start.
    f->phaseTimer = step == 2 ? 0 : kNextBurst;
    f->skillCounter = step == 2 ? 0 : uint8_t(step + 1);
    if (step == 2) f->skillPhase = 8;
    return 0;
}

uint32_t FinalClosing(CChara* f, CChara* p0, CChara* p1) {
    f->phaseTimer += GetFrameSeconds();
    if (f->phaseTimer < kClosingStill) return 0;
    f->FadeOutSkillDarkness();
    if (f->phaseTimer < kClosingEnd) return 0;
    // The vanishing effects need both partners' positions and are left out if one is gone. The
    // slots are tested here, so they may be released only afterwards; that happens with or without
    // partners.
    if (p0 && p1) {
        if (!IsSlotEmpty(f, 5))
            FreeEffect(f, kFirstPartnerCircle.vanish, AtPlace(&p0->position, &p0->facing));
        if (!IsSlotEmpty(f, 8))
            FreeEffect(f, kSecondPartnerCircle.vanish, AtPlace(&p1->position, &p1->facing));
        if (!IsSlotEmpty(f, 10)) FreeEffect(f, kFinalCircle.vanish, AtBody(f));
        if (!IsSlotEmpty(f, 11)) FreeEffect(f, kFinalSecondCircle.vanish, AtBody(f));
    }
    for (uint8_t slot : {5, 6, 8, 10, 11})
        f->ReleaseEffectSlot(slot);
    // A fighter still held takes the final blow before the partners are removed and the skill is
    // counted as done.
    if (CChara* held = f->owner) HeavyFinalBlow(f, held, 100, 200, 10);
    f->RemoveChildren(1, 1);
    return FinishSkill(f, SKILL_DONE_FINAL);
}

// Phase 0 opens, 1 waits for the catch, 2 takes places, 3 to 5 charge one fighter after another, 6
// fires, 7 ends the shots and 8 closes. The partners are looked up anew on each call, so the
// functions get null for one that is gone.
uint32_t SkillColmar4(CChara* f) {
    CChara* p0 = f->children[0];
    CChara* p1 = f->children[1];
    if (f->skillPhase == 0) {
        SetMotionEntry(f, 0);
        f->FadeInSkillDarkness();
        if (f->skillCounter == 0) {
            for (uint8_t k = 0; k < 2; ++k) {
                const CkldVector3 at = PartnerPlace(f, k);
                f->SpawnChildChara(GetCharaRecord(kPartnerRecords[k]), &at, k, 1);
            }
            // The partners were read before they were spawned, so this frame ends here and the
            // opening starts on the next call. The counter keeps them from being spawned twice.
            f->skillCounter = 1;
            return 0;
        }
    }
    // Every phase up to the volley needs both partners: a skill that lost one ends.
    if (f->skillPhase != 1 && f->skillPhase <= 6 && (!p0 || !p1)) return PartnersLost(f);
    switch (f->skillPhase) {
    case 0:
        return PartnersOpening(f, p0, p1);
    case 1:
        return PartnersCatchWait(f);
    case 2:
        return PartnersTakePlaces(f, p0, p1);
    case 3:
        return FirstPartnerCharges(f, p0);
    case 4:
        return SecondPartnerCharges(f, p0, p1);
    case 5:
        return OwnCharge(f, p0, p1);
    case 6:
        return Volley(f, p0, p1);
    case 7:
        return Bursts(f);
    default:
        return FinalClosing(f, p0, p1);
    }
}

// Pairs each routine with the number it is installed under. Everything else here is local to this
// source, so a new skill is reached from outside only through an entry in this table.
const SkillRoutineEntry kColmarRoutines[] = {
    {53, FighterOnly<SkillColmar0>}, {54, FighterOnly<SkillColmar1>}, {55, FighterOnly<SkillColmar2>},
    {56, FighterOnly<SkillColmar3>}, {57, FighterOnly<SkillColmar4>},
};
} // namespace

void InstallColmarSkills() {
    InstallRoutineEntries(kColmarRoutines, std::size(kColmarRoutines));
}
