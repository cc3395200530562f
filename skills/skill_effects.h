// The effect and sound steps of the skill routines: where an effect starts and what it
// follows, effects kept in the skill's slots or left to end by themselves, the staged magic
// circle, and the fighter's sounds. Every spawn, release and sound is told to the peers by the
// fighter's own services; a spawn that fails (no such definition) changes nothing.
#pragma once

#include "engine/math/vector.h"

#include <cstdint>

struct CChara;

// Where an effect starts, its direction (null: none) and the attach codes of the point and
// the direction it follows (255: it stays where it started).
struct EffectPlace {
    const CkldVector3* at;
    const CkldVector3* direction;
    uint8_t positionCode;
    uint8_t directionCode;
};

// The fighter's position and facing, followed.
EffectPlace FollowBody(CChara* f);
// The position with the facing, following neither.
EffectPlace AtBody(CChara* f);
// Attachment point n with the facing, the point followed (and the facing with `facing`).
EffectPlace FollowPoint(CChara* f, uint8_t n, bool facing = false);
// Attachment point n followed, with no direction.
EffectPlace FollowPointOnly(CChara* f, uint8_t n);
// Attachment point n with the facing, following neither.
EffectPlace AtPoint(CChara* f, uint8_t n);
// Hit sphere n followed (attach code 21 + n: point 16 + n on a character of more than 16 + n
// attachment points), with no direction or the facing followed; the position without it.
EffectPlace FollowSphere(CChara* f, uint8_t n, bool facing = false);
// The weapon point and the weapon's direction, both followed.
EffectPlace FollowWeapon(CChara* f);
// Bit n's position and direction, both followed.
EffectPlace FollowBit(CChara* f, uint8_t n);
// Bit n's muzzle (where its shots leave) followed, with the fighter's facing followed.
EffectPlace FollowBitMuzzle(CChara* f, uint8_t n);
// A point (and direction), following nothing. The point must outlive the spawn call only.
EffectPlace AtPlace(const CkldVector3* at, const CkldVector3* direction = nullptr);

// Effect kept in slot (5 to 24, or 26 + n for bit n): neither looped nor one-shot; its
// previous occupant ends. 1 when it was spawned; when it could not be (the pack lacks it) the
// slot is marked as holding an effect that has already played to its end (below).
uint32_t SlotEffect(CChara* f, uint16_t effect, uint8_t slot, const EffectPlace& p);
// The same, looped (it never finishes by itself); startTime: its time at the start.
uint32_t LoopEffect(CChara* f, uint16_t effect, uint8_t slot, const EffectPlace& p, float startTime = 0);
// An effect in no slot that ends itself when it has played (startTime: its time at the start).
uint32_t FreeEffect(CChara* f, uint16_t effect, const EffectPlace& p, float startTime = 0);
// Hit sphere 1 (the body sphere) with no direction, following attach code 22 (point 17 on a
// character of more than 17 points, else sphere 1); the position for a character without it.
EffectPlace FollowBodySphere(CChara* f);
// The full-charge flash: effect 44 at hit sphere 1, following attach code 22 (point 17 on a
// character of more than 17 points, else sphere 1).
void FullChargeFlash(CChara* f);
// The weapon's direction angles with `pitch` added to the first: the way a cartridge leaves.
CkldVector3 WeaponAnglesTurned(const CChara* f, float pitch);
// Nothing live in the slot, and no spawn into it that made nothing.
bool IsSlotEmpty(CChara* f, uint8_t slot);
// The slot holds an instance that has played to its end, or an effect that could not be made
// (so a wait on a missing effect ends at once).
bool HasSlotFinished(CChara* f, uint8_t slot);
// The live instance's position (its spawn point or the point it follows), null when there is
// none (an empty slot, or an effect that could not be made).
const CkldVector3* SlotEffectPosition(CChara* f, uint8_t slot);

// A magic circle under the fighter: an appear effect that plays once, then a loop, and a
// vanish effect left behind where it stood. Each character has its own three.
struct CircleEffects {
    uint16_t appear, loop, vanish;
};
const CircleEffects kOrvelaCircle = {49, 50, 51};
const CircleEffects kBrynCircle = {140, 141, 142};
const CircleEffects kQuexCircle = {359, 360, 361};
const CircleEffects kColmarCircle = {321, 322, 323};

// With the slot empty the appear effect goes in (following the position and facing) and the
// answer is true when it did; once it has played the loop takes its place.
bool CircleStep(CChara* f, const CircleEffects& c, uint8_t slot = 5);
// The second half alone: the loop in place of a played appear effect.
void CircleLoop(CChara* f, const CircleEffects& c, uint8_t slot = 5);
// The circle in the slot is released and the vanish effect plays at the position; nothing when
// the slot is empty. True when it vanished.
bool CircleVanish(CChara* f, const CircleEffects& c, uint8_t slot = 5);

// A sound at a point that stays there; a looped one that follows the point and becomes the
// fighter's one looped sound. The copy played (255 none).
uint8_t SoundAt(CChara* f, uint16_t sound, const CkldVector3* at);
uint8_t LoopSoundAt(CChara* f, uint16_t sound, const CkldVector3* at);
// The fighter has a looped sound playing.
bool HasLoopSound(const CChara* f);
