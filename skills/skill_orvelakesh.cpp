// Orvelakesh's skills: a dash strike, the beam sized by the power level, the cartridge bit that
// raises the power level, the big beam with the bits' beams crossing around the target, and the
// final skill: a trap that binds the target, the change to the second model, six shots and a
// beam at the bound fighter, and the last blow.
#include "battle/shot_hits.h"
#include "battle/shot_list.h"
#include "battle/stage_file.h"
#include "engine/frame_timer.h"
#include "engine/math/geometry.h"
#include "engine/math/matrix.h"
#include "fighter/chara.h"
#include "fighter/chara_action_steps.h"
#include "skills/skill_big_beam.h"
#include "skills/skill_camera.h"
#include "skills/skill_catch.h"
#include "skills/skill_characters.h"
#include "skills/skill_effects.h"
#include "skills/skill_sets.h"
#include "skills/skill_steps.h"

#include <iterator>

namespace {
// Numbers for the same effect calls as in Orvela's skills, under names that may differ: 72 is the
// dash trail here and the final sparks there.
enum : uint16_t {
    EFFECT_CHARGE_PULSE = 18,
    EFFECT_AFTER_PULSE = 25,
    EFFECT_MUZZLE_FLASH = 28,
    EFFECT_WIND = 45,
    EFFECT_CARTRIDGE = 52,
    EFFECT_BEAM_GLOW = 56,
    EFFECT_BIG_CHARGE = 63,
    EFFECT_BIG_CHARGE_LOOP = 64,
    EFFECT_DASH_TRAIL = 72,
    EFFECT_FULL_GLOW = 316,
    EFFECT_FULL_PULSE = 317,
    EFFECT_DASH_AURA = 381,
    EFFECT_POWER_PULSE_A = 382,
    EFFECT_POWER_PULSE_B = 383,
    EFFECT_BEAM_CHARGE = 385,
    EFFECT_BEAM_CHARGE_LOOP = 386,
    EFFECT_BIT_FLASH = 387,
    EFFECT_BIT_FLASH_STRONG = 388,
};
enum : uint16_t {
    SOUND_DASH = 17,
    SOUND_BEAM = 25,
    SOUND_HUM = 28,
    SOUND_CHARGE_START = 44,
    SOUND_CHARGING = 45,
    SOUND_CHARGE_RISE = 46,
    SOUND_DASH_START = 54,
};
enum : uint8_t {
    SHOT_POWER_BEAM = 105,
    SHOT_BIG_BEAM = 106,
    SHOT_BIT_BEAM = 107,
    SHOT_CROSSING_BLAST = 140,
    SHOT_FINAL_BLAST = 141,
};
// Kinds given to SetBitState and compared with a bit's type: loaded beside the fighter, sent to a
// corner around the target, or firing. The end of the big beam skill sets such bits back to 0.
enum : uint8_t { BIT_LOADED = 11, BIT_DEPLOYED = 12, BIT_FIRING = 13 };
const float kPulse = 0.15f;
const uint8_t kTopLevel = 3;

// The dash strike.
const float kDashWindUp = 0.2f, kDashTime = 0.9f, kDashRecovery = 0.7f, kDashTrailPulse = 0.2f;
const float kDashSpeedFactor = 1.1f, kDashTurnRate = 120;
const SkillStrike kDashStrike = {7, 80, 50, 10, 0, 10};

// The beam by power level (0 to 3): its length, and its strength per level.
const float kBeamTime[4] = {1.5f, 3.0f, 3.5f, 4.0f};
// The wind-up is 0.85 s plus 0.2 s a level, so 0.85 s at level 0 and 1.45 s at level 3. The
// strength given to the beam is 0.3 a level, so 0 at level 0 and 0.9 at level 3.
const float kBeamWindUp = 0.85f, kBeamWindUpPerLevel = 0.2f, kBeamStrengthPerLevel = 0.3f;
const float kBeamAimLimit = 15;
const uint8_t kTopLevelCartridges = 6;
const BodyCameraRamp kBeamWindUpCamera = {-1, -13, 1, -1.7f, 0.6f, -9, 0, 10, 65, 1};
const CCameraKey kTopBeamKeys[] = {CameraKey(0, {23, 30, 148, -2, 5, -18}),
                                   CameraKey(1.0f, {40, 45, 150, -7, -7, -10})};

// The cartridge bit: the turn of its offset by power level, the offset's length.
const float kBitTurn[3] = {30, -30, 60};
const float kBitDistance = 5, kPrepareTime = 1.0f, kLoadTime = 0.6f, kFinishTime = 1.0f,
            kFinishLighten = 0.3f;

// The big beam with the bits.
const CCameraKey kChargeKeys[] = {CameraKey(0, {6, -8, 144, -2.4f, 4.3f, -0.7f}),
                                  CameraKey(4, {13, -8, 144, -2.4f, 4.3f, -0.7f}),
                                  CameraKey(4, {9, 0, -20, 4, 3.5f, -1.4f})};
const BigBeamCharge kBigBeamCharge = {1, 1, 31, 32, 3};
const float kLoopSoundFrom = 4.2f, kFireRelease = 0.1f, kBigBeamAimLimit = 45;
const float kCrossingTime = 2.0f, kBlastTime = 1.8f, kClosingTime = 1.2f, kClosingLighten = 0.9f;
// Index 0 spaces the blasts of phase 4 and index 1 the slower ones of phase 5.
const float kCrossingInterval[2] = {0.3f, 0.5f}; // phases 4 and 5
const float kCrossingReach = 5;
const SkillCameraPose kBlastCamera = {9, 18, 152, -1.2f, 4.2f, -4.8f};
const SkillCameraPose kClosingCamera = {13, 28, 20, -5.2f, -0.2f, -0.5f};
// Bit n uses slot 8 + n for its charge and slot 12 + n for its glow. For bits 0 to 3 these are
// slots 8 to 11 and 12 to 15; the two ranges stay apart only up to four bits.
const uint8_t kFirstBitCharge = 8, kFirstBitGlow = 12, kLastSkillSlot = 24;

// A stored level above 3 counts as 3, which keeps the index into kBeamTime within its four
// entries. kBitTurn has entries for levels 0 to 2 only, and SkillOrvelakesh2 turns level 3 away
// before it gets there.
uint8_t PowerLevel(const CChara* f) {
    return f->powerLevel < kTopLevel ? f->powerLevel : kTopLevel;
}

// Every bit to a corner around the target: (80, 20, 80) from its body sphere, a quarter turn
// about the vertical for each next bit; a flash at each corner (and at each bit when they
// leave from the fighter's side).
void DeployBits(CChara* f, CChara* target, bool flashAtBits) {
    CkldVector3 corner = CkldVector3::Make(80, 20, 80);
    CkldVector3 body;
    target->GetBodySphereCentre(&body);
    for (uint8_t n = 0; f->bits && n < f->bitCount; ++n) {
        const CkldVector3 p = body + corner;
        if (flashAtBits) FreeEffect(f, EFFECT_MUZZLE_FLASH, AtPlace(&f->bits[n].position));
        f->SetBitState(&f->bits[n].position, &p, target, BIT_DEPLOYED, n, 1);
        FreeEffect(f, EFFECT_MUZZLE_FLASH, AtPlace(&p));
        corner = TurnedAboutY(corner, 90);
    }
}

// The wind-up shared by the cartridge bit and the big beam: the circle appears, with the
// level's voice.
bool Prepare(CChara* f, uint8_t voice) {
    SetMotionEntry(f, 0);
    f->FadeInSkillDarkness();
    const bool done = CountUp(f->phaseTimer, kPrepareTime);
    SetCameraPose(f, kWindUpCamera);
    if (CircleStep(f, kOrvelaCircle)) f->PlayVoice(voice);
    if (done) {
        f->skillPhase = 1;
        f->phaseTimer = 0;
    }
    return done;
}

// Phase 0 loads a cartridge and changes the weapon, phase 1 flies at the target for 0.9 s with the
// strike armed, and the last one recovers for 0.7 s.
uint32_t SkillOrvelakesh0(CChara* f) {
    switch (f->skillPhase) {
    case 0:
        SetMotionEntry(f, 66);
        SetCameraPose(f, kWindUpCamera);
        f->FadeInSkillDarkness();
        if (CircleStep(f, kOrvelaCircle)) {
            f->PlayVoice(23);
            LoopSoundAt(f, SOUND_CHARGING, AttachPoint(f, 0));
        }
        // skillCounter steps through the loading: 0 loads the cartridge, 1 changes the weapon, 2
        // is done. weaponAnim must be 0 again before the second step, so the change waits until
        // the loading animation has ended.
        if (f->skillCounter == 0 && f->weaponAnim == 0) {
            f->SetWeaponAnimation(1, 1);
            FreeEffect(f, EFFECT_CARTRIDGE, AtPoint(f, 1));
            f->skillCounter = 1;
        } else if (f->skillCounter == 1 && f->weaponAnim == 0) {
            f->SwitchWeapon(2);
            f->skillCounter = 2;
        }
        TurnYawToTarget(f, 300);
        // The 0.2 s wind-up starts counting only after the motion has finished, because CountUp
        // stands behind that test.
        if (f->IsMotionFinished() && CountUp(f->phaseTimer, kDashWindUp)) {
            f->skillPhase = 1;
            f->phaseTimer = 0;
            LoopEffect(f, EFFECT_DASH_AURA, 5, FollowBody(f));
            FreeEffect(f, kOrvelaCircle.vanish, AtBody(f));
            f->PlayVoice(38);
            f->StopLoopSound();
            LoopSoundAt(f, SOUND_DASH, &f->position);
            SoundAt(f, SOUND_DASH_START, &f->position);
            CameraOff(f);
        }
        return 0;
    case 1: {
        SetMotionEntry(f, 69);
        // The strike is armed again on each frame of the dash and disarmed at the end of the phase
        // by clearing activeHitMask.
        ArmStrike(f, kDashStrike);
        const float dt = GetFrameSeconds();
        const float speed = f->dashSpeed * BurstFactor(f);
        if (CChara* t = f->target) {
            const CkldVector3 d = (t->position - f->position).Normalized();
            f->TurnYawToward(&d, kDashTurnRate);
            // Height and ground movement are handled apart. The vertical share of the direction to
            // the target goes straight into the displacement, while on the ground the dash follows
            // the fighter's facing, which turns at a limited rate and so makes it curve. Without a
            // target it flies straight on.
            f->displacement.y += dt * speed * d.y;
        }
        f->velocity = FlatForward(f) * (speed * kDashSpeedFactor);
        // This adds to the displacement, as the height step above is already in it.
        f->displacement += f->velocity * dt;
        if (Pulse(f->effectTimer, kDashTrailPulse)) FreeEffect(f, EFFECT_DASH_TRAIL, FollowPoint(f, 0));
        if (!CountUp(f->phaseTimer, kDashTime)) return 0;
        f->skillPhase = 2;
        f->phaseTimer = 0;
        f->activeHitMask = 0;
        f->SwitchWeapon(0);
        f->StopLoopSound();
        f->ReleaseEffectSlot(5);
        return 0;
    }
    default:
        SetMotionEntry(f, 0);
        f->FadeOutSkillDarkness();
        // The armour is taken off when the recovery starts, so the dash itself still has it.
        f->skillArmour = 0;
        return CountUp(f->phaseTimer, kDashRecovery) ? FinishSkill(f, SKILL_DONE_FIRST) : 0;
    }
}

// The power level sets the wind-up, the strength and the length of the beam, and level 3 also has
// its own motions, voices, camera and extra pulses. Phase 0 winds up and fires, phase 1 holds the
// beam, and the last one closes.
uint32_t SkillOrvelakesh1(CChara* f) {
    const uint8_t level = PowerLevel(f);
    const bool top = level == kTopLevel;
    switch (f->skillPhase) {
    case 0: {
        SetMotionEntry(f, top ? 73 : 67);
        if (CChara* t = f->target) TurnToward(f, t->position, 420);
        f->FadeInSkillDarkness();
        // The timer is moved first and the result kept, so the camera, cartridges and effects of
        // this frame are still handled before the beam leaves further down.
        const bool fire = CountUp(f->phaseTimer, kBeamWindUp + kBeamWindUpPerLevel * level);
        if (top)
            SetCameraFromKeys(f, kTopBeamKeys, int32_t(std::size(kTopBeamKeys)), f->phaseTimer);
        else
            SetBodyCamera(f, kBeamWindUpCamera, f->phaseTimer);
        f->SwitchWeapon(1);
        // One cartridge is loaded below the top level and up to six at it, each waiting for the
        // weapon animation to end. Firing depends on the time alone and does not wait for the full
        // number.
        if (f->IsMotionFinished() && f->weaponAnim == 0 &&
            (f->skillCounter == 0 || (top && f->skillCounter < kTopLevelCartridges))) {
            f->SetWeaponAnimation(1, 1);
            FreeEffect(f, EFFECT_CARTRIDGE, AtPoint(f, 1));
            ++f->skillCounter;
        }
        // An empty slot marks the first frame: the circle, the charge, the glow, the sound and the
        // voice start together. Later frames only pulse and turn finished effects into loops.
        if (IsSlotEmpty(f, 5) || IsSlotEmpty(f, 6)) {
            SlotEffect(f, kOrvelaCircle.appear, 5, FollowBody(f));
            SlotEffect(f, EFFECT_BEAM_CHARGE, 6, FollowBody(f));
            LoopEffect(f, EFFECT_FULL_GLOW, 8, FollowPoint(f, 0, true));
            LoopSoundAt(f, SOUND_CHARGING, AttachPoint(f, 0));
            f->PlayVoice(top ? 26 : 24);
        } else {
            if (Pulse(f->effectTimer, kPulse)) {
                FreeEffect(f, EFFECT_CHARGE_PULSE, FollowPoint(f, 0));
                FreeEffect(f, EFFECT_FULL_PULSE, FollowPoint(f, 0, true));
                if (top) FreeEffect(f, EFFECT_POWER_PULSE_A, AtBody(f));
            }
            if (HasSlotFinished(f, 5)) LoopEffect(f, kOrvelaCircle.loop, 5, FollowBody(f));
            if (HasSlotFinished(f, 6)) {
                LoopEffect(f, EFFECT_BEAM_CHARGE_LOOP, 6, FollowBody(f));
                LoopEffect(f, EFFECT_BEAM_GLOW, 7, FollowBody(f));
            }
        }
        if (!fire) return 0;
        f->PlayVoice(top ? 27 : 25);
        SetMotionEntry(f, top ? 76 : 70);
        // The glow is set here too, since the charge effect in slot 6 may still be on its first
        // play when the beam leaves, and then slot 7 has not been filled yet.
        LoopEffect(f, EFFECT_BEAM_GLOW, 7, FollowBody(f));
        f->ReleaseEffectSlot(8);
        f->StopLoopSound();
        SoundAt(f, SOUND_BEAM, AttachPoint(f, 0));
        LoopSoundAt(f, SOUND_HUM, AttachPoint(f, 0));
        const CkldVector3 muzzle = *AttachPoint(f, 0);
        const CkldVector3 aim = AimedDirection(f, muzzle, kBeamAimLimit);
        // The beam is held shot 0, at level 2 with a strength of 0.6.
        FireHeldShot(f, 0, SHOT_POWER_BEAM, muzzle, &aim, kBeamStrengthPerLevel * level, nullptr);
        f->skillPhase = 1;
        f->phaseTimer = kBeamTime[level];
        return 0;
    }
    case 1:
        QuakeStage(0.08f);
        if (Pulse(f->effectTimer, kPulse)) {
            FreeEffect(f, EFFECT_AFTER_PULSE, FollowPoint(f, 0));
            FreeEffect(f, EFFECT_WIND, AtBody(f));
            if (top) {
                FreeEffect(f, EFFECT_POWER_PULSE_A, AtBody(f));
                FreeEffect(f, EFFECT_POWER_PULSE_B, AtBody(f));
            }
        }
        // Covers the case where the first charge effect outlasts the wind-up: its loop then starts
        // while the beam is already out.
        if (HasSlotFinished(f, 6)) {
            LoopEffect(f, EFFECT_BEAM_CHARGE_LOOP, 6, FollowBody(f));
            LoopEffect(f, EFFECT_BEAM_GLOW, 7, FollowBody(f));
        }
        SetCameraPose(f, kBeamCamera);
        // Nothing in this function sets phase 2; the closing phase is reached through EndBigBeam,
        // which is handed that number.
        if (CountDown(f->phaseTimer)) EndBigBeam(f, 2);
        return 0;
    default:
        f->FadeOutSkillDarkness();
        if (Pulse(f->effectTimer, kPulse)) FreeEffect(f, EFFECT_AFTER_PULSE, FollowPoint(f, 0));
        return CountDown(f->phaseTimer) ? FinishSkill(f, SKILL_DONE_SECOND) : 0;
    }
}

// The bit beside the fighter for the level: its offset (0, 5, 0) turned about z by the
// level's turn, mirrored left and right when two are loaded at once.
CkldVector3 BitOffset(uint8_t level) {
    CkldMatrix turn;
    turn.SetRotationZ(kBitTurn[level]);
    return CkldVector3::Make(0, 1, 0).Transformed(turn) * kBitDistance;
}

// The offset is turned by the fighter's facing for the flash and the starting place, while
// SetBitState also gets the unturned offset. No target is given, as a loaded bit stays with the
// fighter.
void LoadBit(CChara* f, const CkldVector3& offset, uint8_t bit) {
    const CkldVector3 at = f->position + TurnedByFacing(f, offset);
    FreeEffect(f, EFFECT_MUZZLE_FLASH, AtPlace(&at));
    f->SetBitState(&at, &offset, nullptr, BIT_LOADED, bit, 1);
}

uint32_t SkillOrvelakesh2(CChara* f) {
    const uint8_t level = PowerLevel(f);
    switch (f->skillPhase) {
    case 0:
        // At the top level there is no bit left to load, so the skill ends at once.
        if (level == kTopLevel) return 1;
        Prepare(f, uint8_t(28 + level));
        return 0;
    case 1: {
        SetMotionEntry(f, level < 2 ? 68 : 71);
        const bool loaded = CountUp(f->phaseTimer, kLoadTime);
        SetCameraPose(f, kWindUpCamera);
        if (!loaded) return 0;
        f->skillPhase = 2;
        f->phaseTimer = kFinishTime;
        FreeEffect(f, level == 2 ? EFFECT_BIT_FLASH_STRONG : EFFECT_BIT_FLASH, AtPlace(&f->position));
        CkldVector3 offset = BitOffset(level);
        // Levels 0 and 1 load the bit of the same number, and level 2 loads bits 2 and 3 together,
        // mirrored by the sign of x. That makes four bits, matching the held shots 1 to 4 that
        // CrossBeams tests.
        if (level == 2) {
            LoadBit(f, offset, 2);
            offset.x = -offset.x;
            LoadBit(f, offset, 3);
        } else {
            LoadBit(f, offset, level);
        }
        return 0;
    }
    default:
        // The result of CountDown is not used, because the timer is compared twice: of the 1 s,
        // the last 0.3 s lighten the stage, and the skill ends at 0.
        CountDown(f->phaseTimer);
        if (f->phaseTimer <= kFinishLighten) {
            CircleVanish(f, kOrvelaCircle);
            f->FadeOutSkillDarkness();
            f->skillArmour = 0;
        }
        return f->phaseTimer <= 0 ? FinishSkill(f, SKILL_DONE_THIRD) : 0;
    }
}

// Where the bits' beams cross (the contact of the last pair of bit beams that touched): the
// beams are cut back to it, the main beam ends there, and blasts go off there by the interval.
bool CrossBeams(CChara* f, float interval, CkldVector3* crossing) {
    QuakeStage(0.1f);
    bool crossed = false;
    // Shots 1 to 4 are the bits' beams, as shot 0 is the main beam. All six pairs are tested on
    // purpose, since the test also cuts the beams back; the last pair that touches gives the
    // point.
    for (uint8_t i = 1; i <= 4; ++i)
        for (uint8_t j = uint8_t(i + 1); j <= 4; ++j) {
            CkldVector3 contact;
            if (f->shots[i] && f->shots[j] && f->shots[i]->HitTestShot(f->shots[j], &contact)) {
                *crossing = contact;
                crossed = true;
            }
        }
    CShot* main = f->shots[0];
    // Without a main beam the answer is still given, but no blast goes off.
    if (!crossed || !main) return crossed;
    CkldVector3 start = main->position, point = *crossing;
    const CkldVector3 still;
    // The main beam is shortened only if its sweep passes within 5 of the crossing. The blast
    // below does not depend on that and goes off whenever bit beams cross.
    if (IntersectMovingSpheres(&start, main->GetRadius(), &main->step, &point, kCrossingReach, &still,
                               nullptr, 0))
        main->step = *crossing - main->position;
    if (Pulse(f->effectTimer, interval)) FireShot(f, SHOT_CROSSING_BLAST, *crossing, nullptr, 0.0f, nullptr);
    return true;
}

// Phases 0 and 1 send out the bits below the top level, 2 charges, 3 fires all the beams, 4 and 5
// let them cross, and the last one clears the bits and spends the power level.
uint32_t SkillOrvelakesh3(CChara* f) {
    CChara* target = f->target;
    switch (f->skillPhase) {
    case 0:
        // The top level skips the wind-up and goes straight to the charge, where an empty slot 5
        // tells phase 2 that the bits still have to be sent out.
        if (PowerLevel(f) == kTopLevel) {
            f->skillPhase = 2;
            return 0;
        }
        Prepare(f, 30);
        return 0;
    case 1: {
        SetMotionEntry(f, 71);
        const bool released = CountUp(f->phaseTimer, kLoadTime);
        SetCameraPose(f, kWindUpCamera);
        if (!released) return 0;
        if (!target) return 1;
        f->skillPhase = 2;
        // The charge starts with 1 s already on its timer, so coming from here it takes 3.2 s to
        // reach the 4.2 s mark.
        f->phaseTimer = 1.0f;
        FreeEffect(f, PowerLevel(f) >= 2 ? EFFECT_BIT_FLASH_STRONG : EFFECT_BIT_FLASH, AtPlace(&f->position));
        DeployBits(f, target, false);
        f->SwitchWeapon(1);
        SoundAt(f, SOUND_CHARGE_START, &f->position);
        SoundAt(f, SOUND_CHARGE_RISE, &f->position);
        SlotEffect(f, EFFECT_BIG_CHARGE, 6, FollowBody(f));
        return 0;
    }
    case 2: {
        SetMotionEntry(f, 84);
        for (uint8_t n = 0; f->bits && n < f->bitCount; ++n) {
            // A bit past the skill's slots charges without effects (a looped one kept in no
            // slot would outlive the skill).
            if (f->bits[n].type != BIT_DEPLOYED || kFirstBitGlow + n > kLastSkillSlot) continue;
            const uint8_t charge = uint8_t(kFirstBitCharge + n);
            // An empty charge slot marks a bit that has just arrived. When its first effect has
            // run out, the loop and the glow start together, as with the fighter's own charge.
            if (IsSlotEmpty(f, charge)) {
                SlotEffect(f, EFFECT_BIG_CHARGE, charge, FollowBit(f, n));
            } else if (HasSlotFinished(f, charge)) {
                LoopEffect(f, EFFECT_BIG_CHARGE_LOOP, charge, FollowBit(f, n));
                LoopEffect(f, EFFECT_BEAM_GLOW, uint8_t(kFirstBitGlow + n), FollowBit(f, n));
            }
        }
        if (!IsSlotEmpty(f, 5)) {
            // Once the circle has appeared it turns into its loop, and the big charge goes into
            // slot 6. Coming from phase 1, that slot already has one, started there.
            if (HasSlotFinished(f, 5)) {
                LoopEffect(f, kOrvelaCircle.loop, 5, FollowBody(f));
                SlotEffect(f, EFFECT_BIG_CHARGE, 6, FollowBody(f));
            }
        } else {
            // Entered at the top level: the bits leave from the fighter's side now.
            if (!target) return 1;
            DeployBits(f, target, true);
            f->SwitchWeapon(1);
            SoundAt(f, SOUND_CHARGE_START, &f->position);
            SoundAt(f, SOUND_CHARGE_RISE, &f->position);
            SlotEffect(f, kOrvelaCircle.appear, 5, FollowBody(f));
        }
        if (target) TurnToward(f, target->position, 0);
        f->FadeInSkillDarkness();
        // kChargeKeys has two keys at 4 s: one ends the slow change from 6 to 13, the other gives
        // a new view from the same moment, so the camera cuts there.
        SetCameraFromKeys(f, kChargeKeys, int32_t(std::size(kChargeKeys)), f->phaseTimer);
        // No line of this phase sets phase 3, so the step to the release is left to
        // RunBigBeamCharge.
        RunBigBeamCharge(f, kBigBeamCharge, CountUp(f->phaseTimer, kLoopSoundFrom));
        return 0;
    }
    case 3:
        if (target) TurnToward(f, target->position, 0);
        BigBeamAfterPulse(f);
        SetMotionEntry(f, 86);
        if (f->IsMotionNearEnd(kFireRelease)) {
            const CkldVector3 muzzle = Ahead(f, 0, 4, -7);
            SoundAt(f, SOUND_BEAM, &f->position);
            LoopSoundAt(f, SOUND_HUM, &f->position);
            if (!target) return 1;
            const CkldVector3 aim = AimedDirection(f, muzzle, kBigBeamAimLimit);
            FireHeldShot(f, 0, SHOT_BIG_BEAM, muzzle, &aim, 0.0f, nullptr);
            // Start and turn are the same as in DeployBits, so with all bits sent out, bit n fires
            // with the corner it was placed at. Keep the two loops alike.
            CkldVector3 corner = CkldVector3::Make(80, 20, 80);
            for (uint8_t n = 0; f->bits && n < f->bitCount; ++n) {
                CCharaBit& b = f->bits[n];
                if (b.type != BIT_DEPLOYED) continue;
                // The angle offset from the bit's definition is taken off its direction, which
                // leaves the angles the beam has to follow. Without definitions the direction is
                // used as it is.
                const CkldVector3 angles =
                    f->bitDefs ? b.direction - f->bitDefs[n].bitAngleOffset : b.direction;
                CkldMatrix turn;
                turn.SetRotation(&angles);
                // The muzzle has the same offset from the bit as the main beam has from the
                // fighter, 4 up and 7 ahead, ahead being the negative z direction.
                const CkldVector3 at = CkldVector3::Make(0, 4, -7).Transformed(turn) + b.position;
                const CkldVector3 along = CkldVector3::Make(0, 0, -1).Transformed(turn);
                f->SetBitState(&b.position, &corner, target, BIT_FIRING, n, 1);
                // Bit n takes held shot n + 1, as 0 is the main beam. CrossBeams relies on this
                // order.
                FireHeldShot(f, uint8_t(n + 1), SHOT_BIT_BEAM, at, &along, 0.0f, nullptr);
                corner = TurnedAboutY(corner, 90);
            }
            f->skillPhase = 4;
            f->phaseTimer = kCrossingTime;
        }
        SetCameraPose(f, kReleaseCamera);
        return 0;
    case 4: {
        CkldVector3 crossing;
        // The beams stay crossed for 2 s with blasts 0.3 s apart. The point is not needed after
        // the call, so neither it nor the result is used.
        CrossBeams(f, kCrossingInterval[0], &crossing);
        if (!CountDown(f->phaseTimer)) return 0;
        f->skillPhase = 5;
        f->phaseTimer = kBlastTime;
        f->PlayVoice(33);
        return 0;
    }
    case 5: {
        SetCameraPose(f, kBlastCamera);
        CkldVector3 blast;
        const bool crossed = CrossBeams(f, kCrossingInterval[1], &blast);
        if (!CountDown(f->phaseTimer)) return 0;
        SetMotionEntry(f, 88);
        f->skillPhase = 6;
        f->phaseTimer = 0;
        // If nothing crosses on the last frame, the final blast goes to the end of the main beam,
        // or to a default point if that is gone too. This has to come before KillHeldShots, as it
        // still reads shot 0.
        if (!crossed) blast = f->shots[0] ? f->shots[0]->position + f->shots[0]->step : CkldVector3();
        f->StopLoopSound();
        // The whole range of skill slots is released, which covers the circle, the fighter's
        // charge and the bits' charges and glows in one go.
        for (uint8_t s = EFFECT_SLOT_SKILL_FIRST; s < EFFECT_SLOT_SKILL_FIRST + EFFECT_SLOT_SKILL_COUNT; ++s)
            f->ReleaseEffectSlot(s);
        KillHeldShots(f);
        FreeEffect(f, kOrvelaCircle.vanish, AtBody(f));
        FireShot(f, SHOT_FINAL_BLAST, blast, nullptr, 0.0f, nullptr);
        return 0;
    }
    default:
        SetCameraPose(f, kClosingCamera);
        f->phaseTimer += GetFrameSeconds();
        // The stage starts to lighten at 0.9 s, and the skill ends at 1.2 s.
        if (f->phaseTimer >= kClosingLighten) f->FadeOutSkillDarkness();
        if (f->phaseTimer < kClosingTime) return 0;
        f->powerTime = 0;
        CameraOff(f);
        // The big beam uses up the whole power level, so the cartridge bits have to be loaded
        // again from level 0.
        f->powerLevel = 0;
        for (uint8_t n = 0; f->bits && n < f->bitCount; ++n)
            if (f->bits[n].type == BIT_DEPLOYED || f->bits[n].type == BIT_FIRING)
                f->SetBitState(nullptr, nullptr, nullptr, 0, n, 1);
        return FinishSkill(f, SKILL_DONE_FOURTH);
    }
}

// ---- The final skill ----
enum : uint16_t {
    EFFECT_IMPACT = 10,
    EFFECT_IMPACT_BLAST = 11,
    EFFECT_MODEL_CHANGE = 163,
    EFFECT_FINAL_BURST = 393,
    EFFECT_TRAP = 395,
    EFFECT_BIND = 396,
    EFFECT_FIRST_CHARGE = 397,
    EFFECT_FIRST_CHARGE_LOOP = 398,
    EFFECT_SECOND_CHARGE = 399,
    EFFECT_SECOND_CHARGE_LOOP = 400,
};
enum : uint16_t { SOUND_BIND = 32 };
enum : uint8_t { SHOT_FINAL_VOLLEY = 108, SHOT_FINAL_BEAM = 109, SHOT_EXPLOSION = 131 };
const uint8_t kBaseModel = 13, kSecondModel = 20, kTrapBarrierKind = 2;
const uint8_t CODE_TARGET_POSITION = 1, CODE_TARGET_FACING = 1;
const float kTrapReach = 5, kFinalTurn = 300, kApproachTurn = 540, kStandOff = 40, kPushSpeed = 50;
const float kFinalAim = 45, kImpactPulse = 0.2f;
// The centre of the volley and the point the beam leaves from. The six points below stand around
// it in a ring: the first is 1.75 to one side, the fourth 1.75 to the other, the rest 1.5 above or
// below.
const float kOrigin[3] = {-0.75f, 6, -4};
const float kVolleyPoints[6][3] = {{1, 6, -4},     {0, 4.5f, -4},     {-1.5f, 4.5f, -4},
                                   {-2.5f, 6, -4}, {-1.5f, 7.5f, -4}, {0, 7.5f, -4}};
// The steps of the model change in seconds from its start; they must stay in rising order, because
// FinalModelChange checks them as one chain.
const float kChangeCameraUntil = 0.8f, kSwitchAt = 3.2f, kChangeAt = 3.8f, kChangeEnd = 4.8f;
const float kChargeCameraFrom = 0.5f, kChargeVoiceAt = 1.2f, kChargeTime = 2.4f;
const float kVolleyAt = 1.4f, kVolleyHits = 1.0f, kSecondChargeFrom = 1.8f, kBeamCameraUntil = 1.2f;
const float kBeamAt = 3.8f, kBeamHits = 1.6f, kFinalClosing = 1.2f, kFinalLighten = 0.3f;
const SkillCameraPose kChangeCamera = {6, 20, -120, 2, 6.2f, -1.8f};
const SkillCameraPose kChangedCamera = {16, 30, -148, 1.5f, 3.8f, -4.6f};
const SkillCameraPose kFinalChargeCamera = {3, -10, -160, 1, 6.3f, -0.7f};
const SkillCameraPose kVolleyCamera = {6, -28, -142, 0, 5.8f, -0.2f};
const SkillCameraPose kHitsCamera = {6, -18, -34, 2.6f, 5.8f, 1.2f};
const SkillCameraPose kBeamHitsCamera = {9, 8, -40, 4, 3.8f, -4};
const SkillCameraPose kFinalHitCamera = {36, -30, -125, 2.4f, 3.5f, 20};

// Taking the array by reference to exactly three values makes the compiler reject a table row of
// another length.
CkldVector3 FinalPoint(const CChara* f, const float (&p)[3]) {
    return Ahead(f, p[0], p[1], p[2]);
}

// The trap has closed on the target: anything that keeps it from being bound.
bool TrapMisses(CChara* f, CChara* t) {
    CkldVector3 d = t->position - f->position;
    if (f->IsPathBlockedByStage(&d, GetBattleStage())) return true;
    CkldVector3 still = {};
    if (HitTestMarkerShots(f, &still)) return true;
    const CkldVector3* trap = SlotEffectPosition(f, 5);
    // The trap's effect marks where it was laid, so this measures how far the target has moved
    // since. With a radius of 4 it must be more than 9 away to escape; a missing effect counts as
    // escaped.
    const bool away = !trap || (*trap - t->position).Length() > t->radius + kTrapReach;
    return (t->IsGuarding() && t->barrierType >= kTrapBarrierKind) || away || !t->IsHittable() ||
           t->state == CHARA_DOWN || t->hp <= 0;
}

// Lays the trap in slot 5, waits for its effect to run out and then binds the target or ends the
// skill. The result is 0 to go on and 1 to give up.
uint32_t FinalTrap(CChara* f) {
    SetMotionEntry(f, 85);
    f->FadeInSkillDarkness();
    // The circle goes into slot 7 because the trap needs slot 5 here.
    CircleStep(f, kOrvelaCircle, 7);
    f->effectTimer += GetFrameSeconds();
    CChara* t = f->target;
    if (IsSlotEmpty(f, 5)) {
        if (!t) return 1;
        f->PlayVoice(39);
        // A trap that cannot be laid ends the skill rather than trying for good.
        return SlotEffect(f, EFFECT_TRAP, 5, AtPlace(&t->position, &t->facing)) ? 0 : 1;
    }
    if (!HasSlotFinished(f, 5)) return 0;
    if (!t || TrapMisses(f, t)) return 1;
    BindHeld(f, t);
    LoopEffect(f, EFFECT_BIND, 6, {&t->position, &t->facing, CODE_TARGET_POSITION, CODE_TARGET_FACING});
    SoundAt(f, SOUND_BIND, &t->position);
    // The slot is released only after TrapMisses has read the trap's position from it. The binding
    // effect in slot 6 now follows the target.
    f->ReleaseEffectSlot(5);
    f->skillPhase = 1;
    f->phaseTimer = 0;
    f->skillCounter = 0;
    return 0;
}

// Both turn toward each other.
void FaceEachOther(CChara* f, CChara* held) {
    f->TurnTowardTarget(kFinalTurn);
    held->TurnTowardTarget(kFinalTurn);
}

// skillCounter makes each step happen once and in order: 0 to 1 speaks, 1 to 2 takes the weapon
// away at 3.2 s, 2 to 3 changes the model at 3.8 s. A long frame cannot skip the change, since the
// counter is tested before the end of the phase.
uint32_t FinalModelChange(CChara* f) {
    CChara* held = f->owner;
    if (!held) return 1;
    FaceEachOther(f, held);
    SetMotionEntry(f, 87);
    f->phaseTimer += GetFrameSeconds();
    const float t = f->phaseTimer;
    if (t < kChangeCameraUntil) {
        SetCameraPose(f, kCatchHoldCamera, held);
    } else if (f->skillCounter == 0) {
        f->PlayVoice(34);
        f->skillCounter = 1;
    } else if (f->skillCounter == 1 && t >= kSwitchAt) {
        f->PlayVoice(40);
        f->SwitchWeapon(255);
        f->skillCounter = 2;
    } else if (t < kSwitchAt) {
        SetCameraPose(f, kChangeCamera);
    } else if (t >= kChangeAt && f->skillCounter == 2) {
        // The protected state is set before the model changes, so the new form starts under it.
        f->state = CHARA_PROTECTED_SKILL;
        f->ChangeForm(GetCharaRecord(kSecondModel), 1, 1);
        FreeEffect(f, EFFECT_MODEL_CHANGE, {&f->position, nullptr, 0, ATTACH_NONE});
        f->skillCounter = 3;
    } else if (t < kChangeEnd) {
        SetCameraPose(f, kChangedCamera);
    } else {
        // Frees slot 7 of the circle, which FinalFirstCharge later needs empty for its charge
        // effect.
        CircleVanish(f, kOrvelaCircle, 7);
        f->skillPhase = 2;
        f->phaseTimer = 0;
        f->skillCounter = 0;
        CameraOff(f);
    }
    return 0;
}

// Where the fighter's body passes the stage box on one axis, the bound fighter gives way by as
// much.
float PastStageBox(float at, float radius, float half) {
    if (at - radius <= -half) return at - radius + half;
    if (at + radius >= half) return at + radius - half;
    return 0;
}

uint32_t FinalApproach(CChara* f) {
    SetMotionEntry(f, 7);
    CChara* held = f->owner;
    if (!held) return 1;
    const float dt = GetFrameSeconds();
    // The goal is 40 from the bound fighter on the line between the two, so a fighter that stands
    // closer than that moves back.
    const CkldVector3 goal = held->position - (held->position - f->position).Normalized() * kStandOff;
    CkldVector3 e = goal - f->position;
    f->TurnYawToward(&e, kApproachTurn);
    f->TurnPitchToward(&e, kApproachTurn);
    const CkldVector3 u = e.Normalized(), v = u * kPushSpeed;
    CStage* stage = GetBattleStage();
    // Here the displacement is a speed for one second: it is clipped first and multiplied by the
    // frame time only when it is added to the position.
    f->displacement = u * f->dashSpeed;
    f->ClipMoveAgainstStage(stage);
    f->position += f->displacement * dt;
    if (f->PushOutOfStage(stage) && v.Length() > f->displacement.Length()) {
        const CkldVector3 rest = v - f->displacement;
        held->position -= rest.Length() < v.Length() ? rest : v;
    }
    if (stage) {
        const CkldVector3 h = *stage->GetHalfExtents();
        held->position.x -= PastStageBox(f->position.x, f->radius, h.x);
        held->position.z -= PastStageBox(f->position.z, f->radius, h.z);
    }
    // The movement is already in the position, so nothing may stay behind in the displacement.
    f->displacement = CkldVector3{};
    // An approach the stage holds up arrives at its time limit all the same.
    const bool late = CountUp(f->phaseTimer, SKILL_RUSH_LIMIT);
    // The distance was measured before this frame's step. With a speed of 60 and a frame of 1/60
    // s, being within 1 of the goal counts as arrived, and the jump onto the goal stops the
    // fighter from swinging around it.
    if (e.Length() > f->dashSpeed * dt && !late) return 0;
    f->position = goal;
    f->phaseTimer = 0;
    f->skillPhase = 3;
    return 0;
}

// The voice at 1.2 s sets the counter to 1, which the charge at 2.4 s needs. From then on the
// motion and the effect set the pace, not the timer.
uint32_t FinalFirstCharge(CChara* f) {
    CChara* held = f->owner;
    if (!held) return 1;
    FaceEachOther(f, held);
    CircleStep(f, kOrvelaCircle, 5);
    f->phaseTimer += GetFrameSeconds();
    if (f->phaseTimer >= kChargeTime && f->skillCounter == 1) {
        SetMotionEntry(f, 91);
        if (!f->IsMotionFinished()) return 0;
        // The charge effect plays once in slot 7, and its end, not a time, leads to the volley.
        // The loop then stays in the slot until FinalBeam replaces it.
        if (IsSlotEmpty(f, 7)) {
            SlotEffect(f, EFFECT_FIRST_CHARGE, 7, FollowBody(f));
            LoopSoundAt(f, SOUND_CHARGING, AttachPoint(f, 0));
        } else if (HasSlotFinished(f, 7)) {
            LoopEffect(f, EFFECT_FIRST_CHARGE_LOOP, 7, FollowBody(f));
            f->skillPhase = 4;
            f->phaseTimer = 0;
            f->skillCounter = 0;
            f->PlayVoice(36);
        }
        return 0;
    }
    if (f->phaseTimer >= kChargeCameraFrom) SetCameraPose(f, kFinalChargeCamera);
    SetMotionEntry(f, 89);
    if (f->phaseTimer >= kChargeVoiceAt && f->skillCounter == 0) {
        f->PlayVoice(35);
        f->skillCounter = 1;
    }
    return 0;
}

// The shots' sounds: the launch and the loop while they fly.
void FinalLaunchSounds(CChara* f) {
    // The old charging loop must be stopped before the hum is started; the other way round the
    // stop would end the hum.
    f->StopLoopSound();
    SoundAt(f, SOUND_BEAM, AttachPoint(f, 0));
    LoopSoundAt(f, SOUND_HUM, AttachPoint(f, 0));
}

uint32_t FinalVolley(CChara* f) {
    SetCameraPose(f, kVolleyCamera);
    if (!CountUp(f->phaseTimer, kVolleyAt)) return 0;
    SetMotionEntry(f, 93);
    f->PlayVoice(37);
    const CkldVector3 origin = FinalPoint(f, kOrigin);
    FreeEffect(f, EFFECT_MUZZLE_FLASH, AtPlace(&origin));
    if (!f->target) return 1;
    // One direction is worked out from the centre and used for all six shots, so they fly side by
    // side and keep their ring.
    const CkldVector3 aim = AimedDirection(f, origin, kFinalAim);
    for (uint8_t k = 0; k < 6; ++k)
        FireHeldShot(f, k, SHOT_FINAL_VOLLEY, FinalPoint(f, kVolleyPoints[k]), &aim, 0, f->target);
    FinalLaunchSounds(f);
    f->skillPhase = 5;
    f->phaseTimer = kVolleyHits;
    f->skillCounter = 0;
    return 0;
}

// The impact on the bound fighter's body every 0.2 s while a shot touches it.
void FinalImpacts(CChara* f, CChara* held, bool hit) {
    // The time also runs on while nothing touches, so a first contact after a pause shows its
    // impact at once.
    f->effectTimer += GetFrameSeconds();
    if (!hit || f->effectTimer < kImpactPulse) return;
    f->effectTimer = 0;
    CkldVector3 body;
    held->GetBodySphereCentre(&body);
    FreeEffect(f, EFFECT_IMPACT, AtPlace(&body));
}

uint32_t FinalVolleyHits(CChara* f) {
    SetCameraPose(f, kHitsCamera);
    CChara* held = f->owner;
    if (!held) return 1;
    QuakeStage(0.1f);
    // All six shots are tested on every frame, even after one has hit, because the results are
    // gathered without stopping early.
    bool hit = false;
    for (uint8_t k = 0; k < 6; ++k)
        if (CShot* s = f->shots[k]) hit |= s->HitTestChara(held, 1) != 0;
    FinalImpacts(f, held, hit);
    if (!CountDown(f->phaseTimer)) return 0;
    // The volley is killed before the next phase, where the beam takes held shot 0.
    KillHeldShots(f);
    FreeEffect(f, EFFECT_FINAL_BURST, AtPlace(&held->position, &held->facing));
    FreeEffect(f, EFFECT_IMPACT_BLAST, AtPlace(&held->position, &held->facing));
    f->skillPhase = 6;
    f->phaseTimer = 0;
    f->skillCounter = 0;
    f->StopLoopSound();
    return 0;
}

// Until 1.2 s the camera stays on the hits, the second charge starts at 1.8 s, and the beam is
// fired at 3.8 s.
uint32_t FinalBeam(CChara* f) {
    SetCameraPose(f, kVolleyCamera);
    f->phaseTimer += GetFrameSeconds();
    if (f->phaseTimer < kSecondChargeFrom) {
        if (f->phaseTimer <= kBeamCameraUntil) SetCameraPose(f, kHitsCamera);
        return 0;
    }
    // Slot 7 still has the loop of the first charge when this begins, so the slot alone cannot
    // tell that the second one is due. The counter at 0 forces its start once.
    if (!IsSlotEmpty(f, 7) && f->skillCounter != 0) {
        if (HasSlotFinished(f, 7)) LoopEffect(f, EFFECT_SECOND_CHARGE_LOOP, 7, FollowBody(f));
    } else {
        LoopSoundAt(f, SOUND_CHARGING, AttachPoint(f, 0));
        SlotEffect(f, EFFECT_SECOND_CHARGE, 7, FollowBody(f));
        ++f->skillCounter;
        f->PlayVoice(41);
    }
    if (f->phaseTimer < kBeamAt) return 0;
    SetMotionEntry(f, 93, 1);
    if (!f->target) return 1;
    const CkldVector3 origin = FinalPoint(f, kOrigin);
    const CkldVector3 aim = AimedDirection(f, origin, kFinalAim);
    FireHeldShot(f, 0, SHOT_FINAL_BEAM, origin, &aim, 0, f->target);
    FinalLaunchSounds(f);
    f->skillPhase = 7;
    f->phaseTimer = kBeamHits;
    f->skillCounter = 0;
    return 0;
}

uint32_t FinalBeamHits(CChara* f) {
    // One phase does two jobs, told apart by owner: while a fighter is held the beam works on it,
    // afterwards the skill closes. The closing therefore relies on owner being empty after the
    // final blow.
    if (CChara* held = f->owner) {
        SetCameraPose(f, kBeamHitsCamera);
        QuakeStage(0.1f);
        CShot* beam = f->shots[0];
        FinalImpacts(f, held, beam && beam->HitTestChara(held, 1));
        if (!CountDown(f->phaseTimer)) return 0;
        SetCameraPose(f, kFinalHitCamera, held);
        if (beam) beam->Kill();
        f->StopLoopSound();
        // The explosion is placed at the held fighter's body before the blow is dealt, so it does
        // not depend on where the blow sends it.
        FireShot(f, SHOT_EXPLOSION, SphereCentre(held, 1), nullptr, 200, f->target);
        HeavyFinalBlow(f, held);
        // The same timer now serves the closing: 0.9 s pass before the stage starts to lighten,
        // and the last 0.3 s bring the end.
        f->phaseTimer = kFinalClosing;
        f->ReleaseEffectSlot(5);
        FreeEffect(f, kOrvelaCircle.vanish, AtBody(f));
        f->ReleaseEffectSlot(6);
        f->ReleaseEffectSlot(7);
        return 0;
    }
    CountDown(f->phaseTimer);
    if (f->phaseTimer > kFinalLighten) return 0;
    f->FadeOutSkillDarkness();
    if (f->phaseTimer > 0) return 0;
    // The first model comes back before the skill is finished, undoing the change made in
    // FinalModelChange.
    f->ChangeForm(GetCharaRecord(kBaseModel), 1, 0);
    return FinishSkill(f, SKILL_DONE_FINAL);
}

uint32_t SkillOrvelakesh4(CChara* f) {
    // The position in the table is the phase number that the functions write to skillPhase, so
    // adding one in the middle means changing the numbers set by those after it. A phase beyond
    // the table ends the skill.
    static uint32_t (*const kPhases[])(CChara*) = {FinalTrap,        FinalModelChange, FinalApproach,
                                                   FinalFirstCharge, FinalVolley,      FinalVolleyHits,
                                                   FinalBeam,        FinalBeamHits};
    return f->skillPhase < std::size(kPhases) ? kPhases[f->skillPhase](f) : 1;
}

// Routine numbers 63 to 67 belong to Orvelakesh, 0 to 4 to Orvela.
const SkillRoutineEntry kOrvelakeshRoutines[] = {
    {63, FighterOnly<SkillOrvelakesh0>}, {64, FighterOnly<SkillOrvelakesh1>},
    {65, FighterOnly<SkillOrvelakesh2>}, {66, FighterOnly<SkillOrvelakesh3>},
    {67, FighterOnly<SkillOrvelakesh4>},
};
} // namespace

void InstallOrvelakeshSkills() {
    InstallRoutineEntries(kOrvelakeshRoutines, std::size(kOrvelakeshRoutines));
}
