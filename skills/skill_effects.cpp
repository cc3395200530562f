/*
 * Turns parts of a fighter into EffectPlace values, spawns effects at them and tells what a slot
 * holds. A skill routine builds a place with a Follow or At function and hands it to SlotEffect,
 * LoopEffect or FreeEffect, which all go through Spawn. The slots belong to the fighter, and a
 * failed spawn leaves its mark there, so the circle functions need no state of their own. They
 * advance by one stage a call at most and have to be called again each frame.
 */
#include "skills/skill_effects.h"
#include "battle/effect_instance.h"
#include "fighter/chara.h"
#include "skills/skill_steps.h"

namespace {
// Attach codes: the points and directions an effect follows.
const uint8_t CODE_POSITION = 0, CODE_FACING = 0, CODE_WEAPON = 2, CODE_POINT_FIRST = 5,
              CODE_SPHERE_FIRST = 21, CODE_BODY_SPHERE = 22, CODE_BIT_DIRECTION_FIRST = 146,
              CODE_BIT_MUZZLE_FIRST = 146, CODE_BIT_POSITION_FIRST = 166;
const uint16_t kFullChargeEffect = 44;

// What a slot holds after a spawn into it made nothing (its definition missing or refused): a
// handle that names no instance. The routines' waits take it as an effect that has played to
// its end, so an effect the pack lacks never holds a skill; a spawn into the slot or its
// release clears it.
const CEffectHandle kUnmade = {0xFFFFFFFFu, 0};

bool IsUnmade(CChara* f, uint8_t slot) {
    const CEffectHandle* h = f->GetEffectSlotHandle(slot);
    return h && h->index == kUnmade.index && h->generation == kUnmade.generation;
}

uint32_t Spawn(CChara* f, uint16_t effect, const EffectPlace& p, uint8_t release, uint8_t loop, float start,
               uint8_t slot) {
    return f->SpawnEffect(p.at, p.direction, release, effect, loop, start, p.positionCode, p.directionCode,
                          slot, 1);
}

// A spawn into a slot ends its previous occupant whether or not it makes the new effect.
uint32_t SpawnInSlot(CChara* f, uint16_t effect, const EffectPlace& p, uint8_t loop, float start,
                     uint8_t slot) {
    // The release has to come before the mark, because a release clears it. In the other order the
    // slot would read as empty, and CircleStep would try the appear effect again on every call.
    if (Spawn(f, effect, p, 0, loop, start, slot)) return 1;
    f->ReleaseEffectSlot(slot);
    if (CEffectHandle* h = f->GetEffectSlotHandle(slot)) *h = kUnmade;
    return 0;
}
} // namespace

EffectPlace FollowBody(CChara* f) {
    return {&f->position, &f->facing, CODE_POSITION, CODE_FACING};
}

EffectPlace AtBody(CChara* f) {
    return {&f->position, &f->facing, ATTACH_NONE, ATTACH_NONE};
}

// The facing sets the starting direction even when `facing` is false; only the following of it is
// switched off. FollowSphere differs: without `facing` it gives no direction at all.
EffectPlace FollowPoint(CChara* f, uint8_t n, bool facing) {
    return {AttachPoint(f, n), &f->facing, uint8_t(CODE_POINT_FIRST + n), facing ? CODE_FACING : ATTACH_NONE};
}

EffectPlace FollowPointOnly(CChara* f, uint8_t n) {
    return {AttachPoint(f, n), nullptr, uint8_t(CODE_POINT_FIRST + n), ATTACH_NONE};
}

EffectPlace AtPoint(CChara* f, uint8_t n) {
    return {AttachPoint(f, n), &f->facing, ATTACH_NONE, ATTACH_NONE};
}

EffectPlace FollowSphere(CChara* f, uint8_t n, bool facing) {
    const CkldVector3* centre = f->GetHitSphereCentre(n);
    return {centre ? centre : &f->position, facing ? &f->facing : nullptr, uint8_t(CODE_SPHERE_FIRST + n),
            facing ? CODE_FACING : ATTACH_NONE};
}

EffectPlace FollowWeapon(CChara* f) {
    return {&f->weaponPosition, &f->weaponRotation, CODE_WEAPON, CODE_WEAPON};
}

// Without bits, or with n past the last one, the effect still appears, but at the body and
// following nothing. Bit 2 gets position code 168 and direction code 148; FollowBitMuzzle uses 148
// too, but as a position code.
EffectPlace FollowBit(CChara* f, uint8_t n) {
    if (!f->bits || n >= f->bitCount) return AtBody(f);
    return {&f->bits[n].position, &f->bits[n].direction, uint8_t(CODE_BIT_POSITION_FIRST + n),
            uint8_t(CODE_BIT_DIRECTION_FIRST + n)};
}

EffectPlace FollowBitMuzzle(CChara* f, uint8_t n) {
    if (!f->bits || n >= f->bitCount) return AtBody(f);
    return {&f->bits[n].muzzle, &f->facing, uint8_t(CODE_BIT_MUZZLE_FIRST + n), CODE_FACING};
}

EffectPlace AtPlace(const CkldVector3* at, const CkldVector3* direction) {
    return {at, direction, ATTACH_NONE, ATTACH_NONE};
}

uint32_t SlotEffect(CChara* f, uint16_t effect, uint8_t slot, const EffectPlace& p) {
    return SpawnInSlot(f, effect, p, 0, 0.0f, slot);
}

uint32_t LoopEffect(CChara* f, uint16_t effect, uint8_t slot, const EffectPlace& p, float startTime) {
    return SpawnInSlot(f, effect, p, 1, startTime, slot);
}

uint32_t FreeEffect(CChara* f, uint16_t effect, const EffectPlace& p, float startTime) {
    return Spawn(f, effect, p, 1, 0, startTime, EFFECT_SLOT_NONE);
}

EffectPlace FollowBodySphere(CChara* f) {
    return FollowSphere(f, 1);
}

void FullChargeFlash(CChara* f) {
    const CkldVector3 body = SphereCentre(f, 1);
    FreeEffect(f, kFullChargeEffect, {&body, nullptr, CODE_BODY_SPHERE, ATTACH_NONE});
}

CkldVector3 WeaponAnglesTurned(const CChara* f, float pitch) {
    CkldVector3 d = f->weaponRotation;
    d.x += pitch;
    return d;
}

bool IsSlotEmpty(CChara* f, uint8_t slot) {
    return f->GetEffectSlot(slot) == nullptr && !IsUnmade(f, slot);
}

// False for an empty slot, so a wait on a slot that was never filled does not end.
bool HasSlotFinished(CChara* f, uint8_t slot) {
    const CEffectInstance* e = f->GetEffectSlot(slot);
    return e ? e->IsFinished() != 0 : IsUnmade(f, slot);
}

// Copy the point before refilling the slot, as RaisePillars does, since the spawn ends the
// instance it was read from.
const CkldVector3* SlotEffectPosition(CChara* f, uint8_t slot) {
    CEffectInstance* e = f->GetEffectSlot(slot);
    return e ? e->GetPosition() : nullptr;
}

// If the appear effect fails, this call returns false and the marked slot counts as finished, so
// the next call goes straight to the loop. With {49, 50, 51}, a missing 49 leads to 50 one call
// later.
bool CircleStep(CChara* f, const CircleEffects& c, uint8_t slot) {
    if (IsSlotEmpty(f, slot)) return SlotEffect(f, c.appear, slot, FollowBody(f)) != 0;
    CircleLoop(f, c, slot);
    return false;
}

void CircleLoop(CChara* f, const CircleEffects& c, uint8_t slot) {
    if (HasSlotFinished(f, slot)) LoopEffect(f, c.loop, slot, FollowBody(f));
}

bool CircleVanish(CChara* f, const CircleEffects& c, uint8_t slot) {
    if (!f->ReleaseEffectSlot(slot)) return false;
    FreeEffect(f, c.vanish, AtBody(f));
    return true;
}

uint8_t SoundAt(CChara* f, uint16_t sound, const CkldVector3* at) {
    return f->PlaySound(sound, at, 0, 0);
}

uint8_t LoopSoundAt(CChara* f, uint16_t sound, const CkldVector3* at) {
    return f->PlaySound(sound, at, 1, 1);
}

// Both fields must be set; WindUpEnded relies on this to avoid restarting the charging sound each
// frame.
bool HasLoopSound(const CChara* f) {
    return f->loopSoundId != CHARA_NO_SOUND && f->loopSoundCopy != CHARA_NO_COPY;
}
