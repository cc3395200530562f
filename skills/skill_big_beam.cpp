/*
 * Runs the charge, the afterglow and the end of a beam skill as steps for a fighter's skill
 * routine to call. Progress is kept in the fighter: its skill counter counts cartridges, slot 6
 * holds the charge effect and then its loop, and slot 7 the glow. The caller has to fill slot 6
 * itself, since the charge does not move on while that slot is empty.
 */
#include "skills/skill_big_beam.h"
#include "fighter/chara.h"
#include "skills/skill_effects.h"
#include "skills/skill_steps.h"

namespace {
enum : uint16_t {
    EFFECT_CHARGE_PULSE = 18,
    EFFECT_AFTER_PULSE = 25,
    EFFECT_CARTRIDGE = 52,
    EFFECT_BEAM_GLOW = 56,
    EFFECT_BIG_CHARGE_LOOP = 64,
};
const uint16_t kChargingSound = 45;
const uint8_t kCartridges = 6;
const float kPulse = 0.15f, kClosing = 0.6f;

void PulseAhead(CChara* f, uint16_t effect) {
    if (!Pulse(f->effectTimer, kPulse)) return;
    const CkldVector3 at = Ahead(f, 0, 4, -6);
    FreeEffect(f, effect, AtPlace(&at));
}
} // namespace

void RunBigBeamCharge(CChara* f, const BigBeamCharge& c, bool loopSoundDue) {
    // The counter moves on with each load, so the voice comes with the first and the test stops
    // after the sixth.
    if (f->IsMotionFinished() && f->skillCounter < kCartridges && f->weaponAnim == 0) {
        f->SetWeaponAnimation(c.cartridgeAnimation, 1);
        FreeEffect(f, EFFECT_CARTRIDGE, AtPoint(f, c.cartridgePoint));
        if (f->skillCounter++ == 0) f->PlayVoice(c.firstVoice);
    }
    if (loopSoundDue && !HasLoopSound(f)) LoopSoundAt(f, kChargingSound, &f->position);
    if (IsSlotEmpty(f, 6)) return;
    PulseAhead(f, EFFECT_CHARGE_PULSE);
    if (!HasSlotFinished(f, 6)) return;
    LoopEffect(f, EFFECT_BIG_CHARGE_LOOP, 6, FollowBody(f));
    LoopEffect(f, EFFECT_BEAM_GLOW, 7, FollowBody(f));
    f->skillPhase = c.nextPhase;
    f->phaseTimer = 0;
    f->PlayVoice(c.chargedVoice);
}

void BigBeamAfterPulse(CChara* f) {
    PulseAhead(f, EFFECT_AFTER_PULSE);
}

void EndBigBeam(CChara* f, uint8_t closingPhase) {
    CircleVanish(f, kOrvelaCircle);
    f->StopLoopSound();
    f->ReleaseEffectSlot(6);
    f->ReleaseEffectSlot(7);
    f->skillPhase = closingPhase;
    f->phaseTimer = kClosing;
    f->shots[0] = nullptr;
    f->skillArmour = 0;
}
