// Sesi's skills: a lunge that catches, two throws each chased by a banish move and a final
// blow; a charged scatter of shots; a counter stance that spins its catch overhead and throws
// it (or, fully charged, launches it and strikes it from the air); a ring of twelve held shots
// launched together; and the final skill's catching shot, pull, rush and pummelling.
#include "battle/shot_list.h"
#include "battle/stage_file.h"
#include "engine/frame_timer.h"
#include "engine/math/matrix.h"
#include "fighter/chara.h"
#include "platform/sys/sys.h"
#include "skills/skill_camera.h"
#include "skills/skill_catch.h"
#include "skills/skill_characters.h"
#include "skills/skill_charge.h"
#include "skills/skill_effects.h"
#include "skills/skill_sets.h"
#include "skills/skill_steps.h"

#include <algorithm>
#include <cmath>
#include <iterator>

namespace {
enum : uint16_t {
    EFFECT_BLOW = 7,
    EFFECT_HEAVY_BLOW = 8,
    EFFECT_CHARGE_PULSE = 18,
    EFFECT_AFTER_PULSE = 25,
    EFFECT_MUZZLE_FLASH = 28,
    EFFECT_WIND = 45,
    EFFECT_CAST = 69,
    EFFECT_STRIKE = 207,
    EFFECT_BANISH = 6,
};
enum : uint16_t {
    SOUND_DASH = 16,
    SOUND_HIT = 21,
    SOUND_HEAVY_HIT = 22,
    SOUND_SCATTER = 24,
    SOUND_CHARGING = 45,
    SOUND_CIRCLE = 52,
    SOUND_LAUNCH = 54,
    SOUND_WIND_UP = 55,
    SOUND_FIREWORK = 59,
};
enum : uint8_t { SHOT_CATCH = 6, SHOT_SCATTER = 9, SHOT_RING = 10, SHOT_BLAST = 131 };
// The hit spheres the moves land on: the catching hand, the striking fist, the point overhead.
enum : uint8_t { SPHERE_BODY = 1, SPHERE_STRIKE = 7, SPHERE_OVERHEAD = 12 };
const uint8_t kCatchMask = 0x40;
const float kPulse = 0.15f;

// ---- The lunge and its throws ----
const SkillCameraPose kFirstThrowCamera = {9.5f, 3, 42, -3, 3.2f, -4.2f};
const SkillCameraPose kSecondThrowCamera = {9.5f, 9, -21, 2.8f, 3.4f, -0.2f};
const SkillCameraPose kClosingCamera = {28.4f, -20, -130, 3.7f, 4.3f, -19.3f};
// The two throws: the camera, the lift of the throw, the motion the banish move leads into and
// its voice.
const struct {
    const SkillCameraPose* camera;
    float lift;
    uint8_t nextMotion, voice;
} kThrows[2] = {{&kFirstThrowCamera, 0.3f, 63, 24}, {&kSecondThrowCamera, -0.3f, 61, 25}};
// kLungeTime is used twice in SkillSesi0: as the limit on a dash that catches nothing, and as the
// length of the closing after the final blow.
const float kLungeTime = 0.6f, kThrowMotionStart = 0.6f;
const float kApproachGap = 1, kApproachSpeed = 0.6f;
// The fades are rates of alpha per second: 4 takes a solid fighter to nothing in 0.25 s, and 8
// brings it back in 0.125 s.
const float kBanishReach = 100, kBanishGap = 2, kFadeOut = 4, kFadeIn = 8;

// ---- The counter stance ----
const SkillCameraPose kSpinCamera = {11, -30, -160, 0, 8.6f, -2.6f};
const SkillCameraPose kLaunchCamera = {9, 0, 0, 0, 4.4f, 0};
const float kStanceTime = 1, kSpinTime = 1.5f, kSpinBlow = 0.1f, kThrowRecovery = 0.6f;

// ---- The ring ----
const uint8_t kRingShots = 12;
const SkillCameraPose kRingCamera = {19, 30, -155, 0, 3.4f, 0};
const SkillCameraPose kRingLaunchCamera = {11.5f, -10, -15, 2.2f, 6.2f, -3};

// ---- The final skill ----
const CCameraKey kWindUpKeys[] = {
    CameraKey(0, {13, 18, 200, 0, 4.4f, 0}),
    CameraKey(0.5f, {15, 18, 200, 0, 4.4f, 0}),
    CameraKey(1.2f, {15, 18, 200, 0, 4.4f, 0}),
    CameraKey(2.0f, {23, -48, 195, -0.9f, 4.8f, -18}),
};
// The pummelling camera by the combo count reached.
const struct {
    uint8_t from;
    SkillCameraPose pose;
} kPummelCameras[] = {{0, {25.8f, -71, -88, 4.3f, 8.3f, -16}},
                      {10, {19.1f, 42, 34, -4.6f, -7.4f, -15}},
                      {22, {15.8f, 14, 180, 0, -4.4f, 3.2f}}};
const uint8_t kPummelBlows = 32;
const float kPummelTick = 0.15f;
const int kSelfCostCap = 25;

// The approach to the held fighter of the throws: turned toward it, and closing in at 0.6 of
// the dash speed while farther than both radii and a unit apart.
void Approach(CChara* f, CChara* h, bool move) {
    // The direction keeps its height, so the approach can also climb or sink. With radii of 3 and
    // 3 the step stops being added once the two are less than 7 apart. That same test keeps a
    // zero-length direction from being normalized. The step goes into displacement, and the
    // position is not touched here.
    const CkldVector3 d = h->position - f->position;
    f->TurnYawToward(&d, 300);
    if (move && d.Length() >= h->radius + f->radius + kApproachGap)
        f->displacement += d.Normalized() * (f->dashSpeed * kApproachSpeed * GetFrameSeconds());
}

// The blow effects and sound at the striking fist.
void StrikeAtFist(CChara* f) {
    const CkldVector3 at = SphereCentre(f, SPHERE_STRIKE);
    FreeEffect(f, EFFECT_HEAVY_BLOW, AtPlace(&at, &f->facing));
    FreeEffect(f, EFFECT_STRIKE, AtPlace(&at, &f->facing));
    SoundAt(f, SOUND_HEAVY_HIT, &at);
}

// The camera that looks past the held fighter: from the side it was thrown to.
void HeldCamera(CChara* f, CChara* h) {
    // The two angles are half a turn apart, so the same pose looks from opposite sides depending
    // on the motion the held fighter is in.
    const float turn = h->motion == h->motionTable[25] ? 178 : -2;
    SetCameraPose(f, {4, 0, turn, 2.3f, 5, 0}, h);
}

// A throw: the held fighter is flung (by the hit it takes from the front or behind) and the
// banish move that follows goes behind it or in front of it.
void Throw(CChara* f, CChara* h, uint8_t k) {
    StrikeAtFist(f);
    f->hitCount = uint8_t(f->hitCount + 1);
    f->hitCountTime = 1.2f;
    // With no turn, ahead is -z. The first throw adds 0.3 of lift to that and the second takes 0.3
    // away, so one flings upward and the other downward before the vector is turned to the
    // fighter's facing.
    const CkldVector3 d = TurnedAboutY(CkldVector3::Make(0, kThrows[k].lift, -1), f->facing.y);
    h->velocity = d;
    const uint8_t r = h->ChooseHitReaction(8, &d);
    const bool front = r == 8;
    h->SetMotion(f->motionTable[front ? 25 : 26], 0, 1);
    // Besides choosing the side for the banish move, this value tells BanishPhase that the move is
    // still to come. Both 0 and 180 pass its test for a non-negative angle, so a negative angle
    // here would skip the fade-out and the move.
    f->dashAngle = front ? 0.0f : 180.0f;
    h->blowSpeed = 60;
    h->reactionType = r;
    h->ApplyDamage(26, 10, f, 1);
    // Phases 2 and 4 both end here, so the increment leads to the banish phase that belongs to
    // each, 3 or 5.
    ++f->skillPhase;
    f->cameraHoldTime = 0.3f;
}

// A banish move: the fighter fades out, reappears beyond the flung fighter and fades in.
// The move measures from a radius of 100 so that it lands far off; the fighter's own radius
// is kept.
uint32_t BanishPhase(CChara* f, CChara* h, uint8_t k) {
    const float dt = GetFrameSeconds();
    // The sign of dashAngle splits this phase in two. While it is non-negative the fighter fades
    // out; in the frame alpha reaches zero the move is made and the angle becomes -1, so later
    // frames go to the fade-in below.
    if (f->dashAngle >= 0) {
        SetCameraPose(f, *kThrows[k].camera);
        h->UpdateBlownAway();
        f->alpha -= kFadeOut * dt;
        if (f->alpha > 0) return 0;
        f->cameraHoldTime = 0;
        const float radius = f->radius;
        f->radius = kBanishReach;
        f->BanishMoveTo(h, kBanishGap);
        f->radius = radius;
        f->dashAngle = -1;
        f->alpha = 0;
        f->PlayVoice(kThrows[k].voice);
        SetMotionEntry(f, kThrows[k].nextMotion);
        // The time is set after the motion is chosen, so the new motion starts 0.6 in and skips
        // its opening.
        f->motionTime = kThrowMotionStart;
        return 0;
    }
    if (k == 0)
        SetCameraPose(f, kSecondThrowCamera);
    else
        HeldCamera(f, h);
    Approach(f, h, true);
    h->UpdateBlownAway();
    // The test comes before the step, so alpha can pass 1 for one frame and is clamped in the
    // next. At 60 frames a second each step is about 0.133: the eighth gives about 1.07, and the
    // ninth call sets 1 and moves the phase on.
    if (f->alpha >= 1) {
        ++f->skillPhase;
        f->alpha = 1;
    } else {
        f->alpha += kFadeIn * dt;
    }
    return 0;
}

// Phases run from wind-up (0) and dash (1) through first throw (2), banish (3), second throw (4)
// and banish (5) to the last phase, which holds both the final blow and the closing. From phase 2
// on, each step works on the fighter held in owner and has its own way out if that becomes null.
uint32_t SkillSesi0(CChara* f) {
    CChara* h = f->owner;
    switch (f->skillPhase) {
    case 0:
        CatchingWindUp(f, 14);
        return 0;
    case 1:
        SetMotionEntry(f, 69);
        CatchingDash(f, kCatchMask, 0.9f);
        f->phaseTimer += GetFrameSeconds();
        // The owner is read again here because h was taken before CatchingDash ran, and would miss
        // a catch made during this call.
        if (f->owner) {
            f->skillPhase = 2;
            f->phaseTimer = 0;
            SetMotionEntry(f, 62);
            f->motionTime = kThrowMotionStart;
            f->activeHitMask = 0;
            f->PlayVoice(23);
            return 0;
        }
        return f->phaseTimer >= kLungeTime ? 1 : 0;
    case 2:
    case 4: {
        if (!h) return 1;
        // Both throws share this code. Phase 2 uses the first row of kThrows and phase 4 the
        // second, and the banish phases 3 and 5 pair up with the rows in the same way.
        const uint8_t k = f->skillPhase == 2 ? 0 : 1;
        SetCameraPose(f, *kThrows[k].camera);
        // Motion 62 is the one started at the catch, so during the first throw the fighter only
        // turns and the held one is not moved along. The second throw is entered with motion 63,
        // so there the chase and the flight both go on.
        const bool moving = f->motion != f->motionTable[62];
        Approach(f, h, moving);
        if (moving) h->UpdateBlownAway();
        if (f->IsMotionFinished()) Throw(f, h, k);
        return 0;
    }
    case 3:
    case 5:
        // The fighter may be partly or wholly transparent at this point, so losing the held
        // fighter leaves through EndShown, where the throw phases simply return 1.
        if (!h) return EndShown(f);
        return BanishPhase(f, h, f->skillPhase == 3 ? 0 : 1);
    default:
        // An empty owner selects the closing, and a filled one the approach and blow below.
        // phaseTimer has stood at zero since the catch, so the closing gets its full 0.6 s.
        if (!h) {
            SetCameraPose(f, kClosingCamera);
            f->FadeOutSkillDarkness();
            return CountUp(f->phaseTimer, kLungeTime) ? FinishSkill(f, SKILL_DONE_FIRST) : 0;
        }
        Approach(f, h, true);
        h->UpdateBlownAway();
        // The held fighter's step is added to its position at once and then cleared, so the same
        // step cannot be added a second time.
        h->position += h->displacement;
        h->displacement = CkldVector3();
        if (f->IsMotionNearEnd(0.1f))
            SetCameraPose(f, kClosingCamera, h);
        else
            HeldCamera(f, h);
        if (f->IsMotionFinished()) {
            const CkldVector3 d = FlatForward(f);
            h->ApplyHitReaction(28, 175, &d, h->ChooseHitReaction(8, &d), f, 0, 1);
            StrikeAtFist(f);
            f->cameraHoldTime = 0.12f;
            f->skillArmour = 0;
        }
        return 0;
    }
}

// The charging glow at the hand (or the after-glow of the release).
void HandPulse(CChara* f, uint16_t effect) {
    if (Pulse(f->effectTimer, kPulse)) FreeEffect(f, effect, FollowPointOnly(f, 0));
}

// The shot is raised in phase 0, charged in phase 1 until the state becomes CHARA_SKILL, then
// released as a scatter. Phase 2 draws the camera back and phase 3 plays the recovery. The
// charging sound is started on leaving phase 0 and stopped at the release.
uint32_t SkillSesi1(CChara* f) {
    switch (f->skillPhase) {
    case 0:
        SetMotionEntry(f, 67);
        TurnYawToTarget(f, 300);
        if (f->IsMotionFinished()) {
            f->PlayVoice(26);
            f->skillPhase = 1;
            if (!HasLoopSound(f)) LoopSoundAt(f, SOUND_CHARGING, AttachPoint(f, 0));
        }
        return 0;
    case 1:
        SetMotionEntry(f, 79);
        TurnYawToTarget(f, 300);
        if (f->state == CHARA_SKILL) {
            // Each shot's direction is the last one's turned again at random.
            f->skillPhase = 2;
            // The hand's point is copied once, so the flash, all the shots and the sound share one
            // origin.
            const CkldVector3 at = *AttachPoint(f, 0);
            FreeEffect(f, EFFECT_MUZZLE_FLASH, AtPlace(&at));
            // The product is cut to a whole number: an empty meter gives 10 shots, 0.55 gives 10 +
            // 5 = 15, and a full meter of 1 gives 20.
            const int shots = 10 + int(10 * f->skillMeter);
            CkldVector3 d = CkldVector3::Make(0, 0, -1);
            for (int i = 0; i < shots; ++i) {
                const float yaw = float(SysRand() % 360), pitch = float(SysRand() % 360);
                CkldMatrix turn;
                turn.SetRotationXYAngles(pitch, yaw);
                // The direction starts at length 1 and a rotation keeps its length, so repeated
                // turning changes only where the shots go.
                d.Transform(turn);
                FireShot(f, SHOT_SCATTER, at, &d, 0, f->target);
            }
            f->StopLoopSound();
            SoundAt(f, SOUND_SCATTER, &at);
        }
        HandPulse(f, EFFECT_CHARGE_PULSE);
        // The release branch above does not return, so the pulse and this step run once more in
        // the frame of the release.
        ChargeStep(f);
        return 0;
    case 2: {
        SetMotionEntry(f, 70);
        // The camera draws back at 10 units a second for half a second: 2 more at 0.2 s, 5 more at
        // 0.5 s and after. Both sides of the choice give 5 at 0.5 s, so the view does not jump.
        const float back = f->phaseTimer > 0.5f ? 5 : 10 * f->phaseTimer;
        SetCameraPose(f, {18 + back, 5, 180, 0, 3, 0});
        TurnYawToTarget(f, 300);
        if (CountUp(f->phaseTimer, 0.6f)) {
            f->PlayVoice(27);
            f->skillPhase = 3;
            f->phaseTimer = 0.5f;
            CameraOff(f);
        }
        return 0;
    }
    default:
        SetMotionEntry(f, 73);
        HandPulse(f, EFFECT_AFTER_PULSE);
        // This early return keeps the 0.5 s count from starting until the recovery motion has
        // ended, so the wait is added to the motion's length.
        if (!f->IsMotionFinished()) return 0;
        f->skillArmour = 0;
        return CountDown(f->phaseTimer) ? FinishSkill(f, SKILL_DONE_SECOND) : 0;
    }
}

// The caught fighter held overhead at the spinning point.
void HoldOverhead(CChara* f, CChara* h, float spin) {
    // The spin is in degrees per second: 2700 turns the held fighter 45 degrees a frame at 60
    // frames a second, and 1800 turns it 30. The position is written afresh on each call, so it
    // follows the overhead sphere and not its own movement.
    h->SetMotion(h->motionTable[36], 0, 0);
    h->facing.y += spin * GetFrameSeconds();
    h->position = SphereCentre(f, SPHERE_OVERHEAD);
    h->position.y -= 2;
}

// The spin under rapid blows, the lift kept under the top of the stage box.
void Spin(CChara* f, CChara* h) {
    if (CStage* stage = GetBattleStage()) {
        // The excess is how far the held fighter's head would pass the top. With the overhead
        // point at 95, a height of 10 and a half extent of 100 it is 5, and the user is lowered by
        // 5. Without a stage there is no limit.
        const float excess = SphereCentre(f, SPHERE_OVERHEAD).y + h->height - stage->GetHalfExtents()->y;
        if (excess >= 0) f->position.y -= excess;
    }
    h->SetMotion(h->motionTable[36], 0, 0);
    f->cameraHoldTime = 0.2f;
    // These blows raise the combo count and show effects but take no HP. The damage comes
    // afterwards, with the throw or with the strike from the air.
    if (Pulse(f->effectTimer, kSpinBlow)) {
        f->hitCount = uint8_t(f->hitCount + 1);
        f->hitCountTime = 1.2f;
        const CkldVector3 at = SphereCentre(f, SPHERE_OVERHEAD);
        FreeEffect(f, EFFECT_BLOW, AtPlace(&at, &f->facing));
        SoundAt(f, SOUND_HIT, &at);
    }
    HoldOverhead(f, h, 2700);
}

// Phase 0 charges, phase 1 holds the stance, phase 2 spins the catch, and phase 3 recovers from
// the throw or prepares the launch. Only a full charge goes on to the last phase, the strike in
// the air. The charge has to stay unchanged from the end of the spin into phase 3, because both
// test it.
uint32_t SkillSesi2(CChara* f) {
    CChara* h = f->owner;
    const float dt = GetFrameSeconds();
    switch (f->skillPhase) {
    case 0:
        ChargeStep(f);
        HandPulse(f, EFFECT_CHARGE_PULSE);
        if (f->state == CHARA_SKILL) {
            f->skillPhase = 1;
            f->phaseTimer = kStanceTime;
        }
        return 0;
    case 1:
        SetMotionEntry(f, 68);
        CountDown(f->phaseTimer);
        f->barrierType = 6;
        f->barrierArc = 120;
        f->barrierRadius = 4;
        f->barrierOffset.Set(0, 5, -3);
        // The catch is tested before the time limit, so one that shows up in the stance's last
        // frame still counts.
        if (h) {
            f->PlayVoice(28);
            f->skillPhase = 2;
            f->phaseTimer = 0;
            return 0;
        }
        return f->phaseTimer <= 0 ? 1 : 0;
    case 2:
        SetCameraPose(f, kSpinCamera);
        SetMotionEntry(f, 71);
        if (!h) return 1;
        // The spin and its 1.5 s clock both wait for the motion to come near its end, so the
        // motion's opening is not part of that time.
        if (!f->IsMotionNearEnd(0.15f)) return 0;
        Spin(f, h);
        if (!CountUp(f->phaseTimer, kSpinTime)) return 0;
        f->skillPhase = 3;
        f->phaseTimer = 0;
        if (!IsFullyCharged(f)) {
            const CkldVector3 d = TurnedAboutY(CkldVector3::Make(-1, 0, -1).Normalized(), f->facing.y);
            h->ApplyHitReaction(80, 20, &d, 11, f, 0, 1);
        }
        return 0;
    case 3:
        // This has to agree with the test that ended the spin. Short of a full charge the throw
        // has already been made and only 0.6 s of recovery is left, with no need of h. At full
        // charge the catch is still held and the launch needs it.
        if (!IsFullyCharged(f)) {
            SetMotionEntry(f, 77);
            return CountUp(f->phaseTimer, kThrowRecovery) ? FinishSkill(f, SKILL_DONE_THIRD) : 0;
        }
        SetMotionEntry(f, 74);
        if (!h) return 1;
        if (!f->IsMotionNearEnd(0.1f)) {
            HoldOverhead(f, h, 1800);
            return 0;
        }
        // With the pull of 15 applied in the last phase, a rise of 30 units a second peaks after 2
        // s, about 30 units up.
        h->velocity.y = 30;
        // Any non-negative angle makes the last phase begin with its fade-out. The banish move
        // made there replaces it with -1.
        f->dashAngle = 90;
        FreeEffect(f, EFFECT_BANISH, AtBody(f));
        f->skillPhase = 4;
        return 0;
    default:
        if (!h) {
            // The held fighter can be gone while the user is still faded, so alpha is restored
            // before the skill finishes.
            f->alpha = 1;
            return FinishSkill(f, SKILL_DONE_THIRD);
        }
        SetCameraPose(f, kLaunchCamera);
        h->position.y += h->velocity.y * dt;
        h->velocity.y -= 15 * dt;
        if (f->dashAngle >= 0) {
            // At 2 per second the fade takes half a second, during which the launched fighter
            // climbs about 13 units before the user reappears by it.
            f->alpha -= 2 * dt;
            if (f->alpha > 0) return 0;
            f->BanishMoveTo(h, kBanishGap);
            f->dashAngle = -1;
            f->alpha = 0;
            SetMotionEntry(f, 63);
            f->motionTime = kThrowMotionStart;
            f->PlayVoice(24);
            return 0;
        }
        // The height is copied in every frame of the fade-in and strike, which keeps the user
        // level with a target that is still rising or falling.
        f->position.y = h->position.y;
        if (f->alpha < 1) f->alpha += kFadeIn * dt;
        // Alpha is tested again after the step, so the strike waits until the user is solid, even
        // if its motion has already finished.
        if (f->alpha < 1) return 0;
        f->alpha = 1;
        if (f->IsMotionFinished()) {
            const CkldVector3 d = TurnedAboutY(CkldVector3::Make(0, -1, -1).Normalized(), f->facing.y);
            h->ApplyHitReaction(105, 175, &d, 11, f, 0, 1);
            StrikeAtFist(f);
        }
        return 0;
    }
}

// Shot k of the ring: six units out from the body centre, 30 degrees on from the last around
// the turned forward, its own direction turned about the vertical only.
void PlaceRingShot(CChara* f, uint8_t k) {
    // Shot 0 points straight ahead, shot 3 is a quarter turn on and shot 11 stands at 330 degrees,
    // so twelve shots close the circle without overlapping.
    const CkldVector3 around = TurnedAboutY(CkldVector3::Make(0, 0, -1), 30.0f * k);
    CkldVector3 at;
    f->GetBodyCentre(&at);
    at += TurnedByFacing(f, around) * 6;
    FireHeldShot(f, k, SHOT_RING, at, &around, 0, f->target);
    SoundAt(f, SOUND_FIREWORK, &at);
    FreeEffect(f, EFFECT_MUZZLE_FLASH, AtPlace(&at));
}

// In phase 0 skillCounter is both the number of shots placed and the step reached: 0 to 11 while
// the ring fills, 12 while the full ring waits, 13 while the launch motion runs. Any later phase
// is the closing.
uint32_t SkillSesi3(CChara* f) {
    if (f->skillPhase != 0) {
        CountDown(f->phaseTimer);
        // The closing counts down from 1.4 s. The camera stays as it was for 0.2 s, the launch
        // view is set from 1.2 s down to 0.4 s, and the rest lightens the scene.
        if (f->phaseTimer <= 0.4f) f->FadeOutSkillDarkness();
        if (f->phaseTimer > 0.4f && f->phaseTimer <= 1.2f) SetCameraPose(f, kRingLaunchCamera);
        return f->phaseTimer <= 0 ? FinishSkill(f, SKILL_DONE_FOURTH) : 0;
    }
    if (f->skillCounter < kRingShots) {
        SetMotionEntry(f, 84);
        SetCameraPose(f, kRingCamera);
    }
    if (f->FadeInSkillDarkness()) {
        SoundAt(f, SOUND_CIRCLE, &f->position);
        f->PlayVoice(29);
    }
    f->TurnTowardTarget(300);
    const bool finished = f->IsMotionFinished();
    if (f->skillCounter < kRingShots) {
        // The motion is checked along with the finished flag, so the end of some other motion
        // cannot start the ring.
        if (f->motion != f->motionTable[84] || !finished) return 0;
        // The timer is not reset between shots, so the limit grows instead: the first shot comes
        // at 1.0 s, the second at 1.2 s and the twelfth at 3.2 s. At most one is placed per call.
        if (!CountUp(f->phaseTimer, 1.0f + 0.2f * f->skillCounter)) return 0;
        PlaceRingShot(f, f->skillCounter);
        if (++f->skillCounter < kRingShots) return 0;
        f->phaseTimer = 0;
        SetMotionEntry(f, 86);
    } else if (f->motion == f->motionTable[86] && finished && f->skillCounter == kRingShots) {
        if (!CountUp(f->phaseTimer, 0.6f)) return 0;
        f->PlayVoice(30);
        SetMotionEntry(f, 88);
        f->skillCounter = kRingShots + 1; // the launch motion runs
    } else if (f->motion == f->motionTable[88] && finished && f->skillCounter > kRingShots) {
        f->skillPhase = 1;
        f->phaseTimer = 1.4f;
        SoundAt(f, SOUND_LAUNCH, &f->position);
        // The loop takes each slot by reference so that it can empty it. Ring shots are launched
        // first, then every slot is cleared whatever it held.
        for (CShot*& s : f->shots) {
            if (s && s->GetType() == SHOT_RING) s->Launch();
            s = nullptr;
        }
    }
    return 0;
}

// The pummelling camera for the combo count.
const SkillCameraPose& PummelCamera(uint8_t combo) {
    const SkillCameraPose* pose = &kPummelCameras[0].pose;
    // The last row whose start has been reached wins, so the rows must stay in rising order and
    // begin at 0. A count of 15 picks the row from 10, and 22 or more picks the last.
    for (const auto& c : kPummelCameras)
        if (combo >= c.from) pose = &c.pose;
    return *pose;
}

// The rush at the held fighter, faster as the motion plays on, with the wind and the dash's
// sound every 0.15 s.
void Rush(CChara* f, const CkldVector3& v) {
    const float length = f->GetMotionLength();
    // A motion 1.5 into a length of 2 gives three quarters of the dash speed. A motion without
    // length counts as full pace, which avoids dividing by zero.
    const float pace = length > 0 ? f->motionTime / length : 1;
    f->displacement += v.Normalized() * (f->dashSpeed * pace * GetFrameSeconds());
    // The timer is only tested and reset here; SkillSesi4 advances it before calling.
    if (f->effectTimer < kPummelTick) return;
    f->effectTimer = 0;
    FreeEffect(f, EFFECT_WIND, AtBody(f));
    SoundAt(f, SOUND_DASH, &f->position);
}

// The end of the pummelling: the fighter pays up to 25 of its HP (never less than nothing),
// the held fighter takes the heavy blow and the blast follows.
void FinalBlow(CChara* f, CChara* h, const CkldVector3& forward) {
    // With 500 HP the cost is 25, with 10 it is 9, and with 1 or 0 it is nothing. The clamp is
    // done on a signed int because a negative cost would turn into a huge one in the cast to
    // uint16_t below.
    const int cost = std::clamp(int(f->hp) - 1, 0, kSelfCostCap);
    f->ApplyHitReaction(uint16_t(cost), 40, &forward, 10, h, 0, 0);
    // The direction passed in is the held fighter's own forward. The user, who stands in front of
    // it, is driven along that, and the held fighter the opposite way, so the two part.
    const CkldVector3 back = -forward;
    h->ApplyHitReaction(400, 200, &back, 10, f, 0, 1);
    FireShot(f, SHOT_BLAST, SphereCentre(h, SPHERE_BODY), nullptr, 200, f->target);
    // The use is counted here because SkillSesi4 never goes through FinishSkill; it returns 1 once
    // the held fighter is gone.
    ++f->stats.counters[SKILL_DONE_FINAL];
}

// Phase 0 fires the catching shot, phase 1 waits for its result, phase 2 faces the two fighters,
// phase 3 winds up, and the last phase rushes in and pummels. From phase 2 on, an empty owner ends
// the skill.
uint32_t SkillSesi4(CChara* f) {
    CChara* h = f->owner;
    switch (f->skillPhase) {
    case 0:
        SetMotionEntry(f, 47);
        f->TurnTowardTarget(300);
        if (f->FadeInSkillDarkness()) {
            f->PlayVoice(31);
            SoundAt(f, SOUND_CIRCLE, &f->position);
        }
        SetCameraPose(f, kCatchOpenCamera);
        f->phaseTimer += GetFrameSeconds();
        if (f->IsMotionFinished() && f->phaseTimer >= 1.0f) {
            FreeEffect(f, EFFECT_CAST, FollowBody(f));
            const CkldVector3 at = *AttachPoint(f, 0);
            const CkldVector3 aim = AimedDirection(f, at, 45);
            FireHeldShot(f, 0, SHOT_CATCH, at, &aim, 0, f->target);
            f->phaseTimer = 3.0f;
            f->effectTimer = 0;
            SetMotionEntry(f, 48);
            f->skillPhase = 1;
            CameraOff(f);
        }
        return 0;
    case 1:
        switch (RunCatchWait(f)) {
        case CATCH_MISSED:
            return 1;
        case CATCH_READY:
            f->skillPhase = 2;
            f->phaseTimer = 0;
            f->effectTimer = 0;
            return 0;
        default:
            return 0;
        }
    case 2: {
        SetMotionEntry(f, 85);
        f->phaseTimer += GetFrameSeconds();
        // The first value of the pose grows from 9 to 13 over half a second. 13 with the same
        // angles and offsets is the first key of kWindUpKeys, so the next phase takes the camera
        // over without a jump.
        const float back = f->phaseTimer > 0.5f ? 4 : 8 * f->phaseTimer;
        SetCameraPose(f, {9 + back, 18, 200, 0, 4.4f, 0});
        if (!h) return 1;
        h->TurnTowardTarget(300);
        f->TurnTowardTarget(300);
        if (f->IsMotionFinished()) {
            f->skillPhase = 3;
            // The timer must start from zero, since phase 3 uses it as the position along the
            // camera keys.
            f->phaseTimer = 0;
            SetMotionEntry(f, 87);
            f->SwitchWeapon(255);
            SoundAt(f, SOUND_FIREWORK, &f->position);
        }
        return 0;
    }
    case 3:
        f->phaseTimer += GetFrameSeconds();
        SetCameraFromKeys(f, kWindUpKeys, int32_t(std::size(kWindUpKeys)), f->phaseTimer);
        if (!h) return 1;
        h->TurnTowardTarget(300);
        f->TurnTowardTarget(300);
        if (!f->IsMotionNearEnd(0.4f)) return 0;
        // The weapon doubles as a flag for doing this once: 255 was selected on entering the
        // phase, so the voice and sounds start only in the first frame that finds it other than 2.
        if (f->weapon != 2) {
            f->SwitchWeapon(2);
            f->PlayVoice(32);
            LoopSoundAt(f, SOUND_CHARGING, &f->position);
            SoundAt(f, SOUND_WIND_UP, &f->position);
        }
        if (f->phaseTimer >= 3.5f) {
            f->skillPhase = 4;
            f->phaseTimer = 0;
            f->state = CHARA_PROTECTED_SKILL;
            SetMotionEntry(f, 89);
            f->PlayVoice(33);
        }
        return 0;
    default: {
        if (!h) return 1;
        if (!f->IsMotionNearEnd(0.4f)) return 0;
        f->effectTimer += GetFrameSeconds();
        CameraOff(f);
        const CkldVector3 v = SphereCentre(h, SPHERE_BODY) - f->position;
        // The pummelling places the user 0.2 closer than this limit, and it puts the held fighter
        // in motion 43. Either is enough to keep the next frame from falling back into the rush.
        if (v.Length() >= h->radius + f->height + 3.2f && h->motion != h->motionTable[43]) {
            Rush(f, v);
            return 0;
        }
        if (!f->IsMotionFinished()) return 0;
        SetCameraPose(f, PummelCamera(f->hitCount));
        const CkldVector3 forward = Forward(h);
        f->position = SphereCentre(h, SPHERE_BODY) + forward * (h->radius + f->height + 3.0f);
        f->effectTimer += GetFrameSeconds();
        h->SetMotion(h->motionTable[43], 0, 0);
        f->cameraHoldTime = 0.12f;
        if (f->effectTimer < kPummelTick) return 0;
        // The count is tested before it is raised, so the blow that brings it to 32 is an ordinary
        // one, and the final blow comes on the tick after it.
        if (f->hitCount >= kPummelBlows) {
            FinalBlow(f, h, forward);
            return 0;
        }
        f->effectTimer = 0;
        SoundAt(f, SOUND_HEAVY_HIT, &h->position);
        const CkldVector3 at = SphereCentre(h, SPHERE_BODY);
        FreeEffect(f, EFFECT_HEAVY_BLOW, AtPlace(&at));
        FreeEffect(f, EFFECT_WIND, AtBody(f));
        f->hitCount = uint8_t(f->hitCount + 1);
        f->hitCountTime = 1.2f;
        return 0;
    }
    }
}

// The number in each row selects its routine. These routines take only the fighter, so each is
// wrapped in FighterOnly to fit the wider signature the table holds.
const SkillRoutineEntry kSesiRoutines[] = {
    {5, FighterOnly<SkillSesi0>}, {6, FighterOnly<SkillSesi1>}, {7, FighterOnly<SkillSesi2>},
    {8, FighterOnly<SkillSesi3>}, {9, FighterOnly<SkillSesi4>},
};
} // namespace

void InstallSesiSkills() {
    InstallRoutineEntries(kSesiRoutines, std::size(kSesiRoutines));
}
