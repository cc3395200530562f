// The steps every skill routine is built from: its timers, motions, the fighter's reference
// points and directions, turning, shots, the stage quake and the counters of a finished skill.
// The effect, sound and magic-circle steps are in skill_effects.h, the skill cameras in
// skill_camera.h, the charge in skill_charge.h, strikes and catches in skill_catch.h.
//
// A routine keeps all its progress in the fighter record. The names its texts use, and the
// field each of them is:
//   phase                                 skillPhase
//   phase timer, skillTimer               phaseTimer
//   pulse timer, skillTimer2              effectTimer
//   counter, skillCounter                 skillCounter
//   charge, skillHoldTime                 skillMeter
//   held flag, skillHeld                  skillStateFlag
//   running slot, skillSlot               skillSlot
//   parameter byte, skillParam            skillKind
//   action state, actionState             state
//   armour flag, skillArmour              skillArmour
//   magicWallUp                           wallRaised
//   barrier kind, guardType               barrierType (with barrierArc, barrierRadius, barrierOffset)
//   held-fighter link, boundFighter       owner
//   shot pointers, liveShots              shots
//   skill camera flag, skillCameraActive  skillCamera.active (eye, lookAt, up: skillCamera.*)
//   darkening byte, stageDarkness         stageDarkness (accumulator darkenMs)
//   statistics counter n                  stats.counters[n]; actionCounts[k] is counter 9 + k
//   weapon point, weaponAngles            weaponPosition, weaponRotation
//   weapon animation                      weaponAnim (the weapon row: weapon)
//   body radius, bodyRadius               radius
//   burst flag, burstActive               burst
// The melee record is in skill_catch.h.
#pragma once

#include "engine/math/vector.h"

#include <cstdint>

struct CChara;
struct CShot;

// The battle counters a skill adds 1 to when it ends normally, by its place in the set.
enum : uint8_t {
    SKILL_DONE_FIRST = 12,
    SKILL_DONE_SECOND = 13,
    SKILL_DONE_THIRD = 14,
    SKILL_DONE_FOURTH = 17,
    SKILL_DONE_FINAL = 18,
};

// The automatic shot serial.
const uint16_t SKILL_NEW_SERIAL = 0xFFFF;

// ---- Timers (every timer moves by the last frame's seconds, once per call) ----
// timer += seconds; true once it is at least limit.
bool CountUp(float& timer, float limit);
// timer -= seconds; true once it is at most 0.
bool CountDown(float& timer);
// timer += seconds; when it reaches interval it goes back to 0 (not down by the interval, so
// one pulse a frame at most) and the answer is true.
bool Pulse(float& timer, float interval);

// ---- Motions ----
// Plays the character's motion entry (its motion table's animation) with a cross-fade;
// nothing when it already runs, unless restart. 0 for an entry past the table.
uint32_t SetMotionEntry(CChara* f, uint8_t entry, uint32_t restart = 0);
// The current motion's time has reached its length less seconds; false without a model.
bool MotionTimeAtEndLess(CChara* f, float seconds);

// ---- Reference points and directions ----
// Attachment point n, or the position for a character without it.
const CkldVector3* AttachPoint(CChara* f, uint8_t n);
// The centre of hit sphere n, or the body centre for a character without it.
CkldVector3 SphereCentre(CChara* f, uint8_t n);
// v turned by the facing (pitch, then yaw).
CkldVector3 TurnedByFacing(const CChara* f, const CkldVector3& v);
// (0, 0, -1) turned by the facing; FlatForward by the yaw alone.
CkldVector3 Forward(const CChara* f);
CkldVector3 FlatForward(const CChara* f);
// The position plus the offset turned by the facing.
CkldVector3 Ahead(const CChara* f, float x, float y, float z);
// v turned about the vertical by degrees.
CkldVector3 TurnedAboutY(const CkldVector3& v, float degrees);
// The reach of the bind skills: the running slot's range (the distance the skill is made for);
// 0 for a slot outside the first table or a range that is no number.
float BindReach(const CChara* f);
// The aimed direction from `from`: toward the target's body sphere when its angle to forward
// is below limit degrees (strictly), else forward; forward without a target.
CkldVector3 AimedDirection(CChara* f, const CkldVector3& from, float limit);

// ---- Turning ----
// The yaw toward the target's position at rate degrees per second; nothing without a target.
void TurnYawToTarget(CChara* f, float rate);
// Yaw and pitch toward a point (rate 0 or less: at once).
void TurnToward(CChara* f, const CkldVector3& point, float rate);
// Yaw and pitch straight at the target's position; nothing without a target.
void FaceTarget(CChara* f);

// ---- Shots and the stage ----
// A shot of the type owned by the fighter (direction null: aimed at the target with scatter);
// null when none could be made.
CShot* FireShot(CChara* f, uint8_t type, const CkldVector3& at, const CkldVector3* direction, float value,
                CChara* target);
// The same kept in shot pointer k (cleared when none was made).
CShot* FireHeldShot(CChara* f, uint8_t k, uint8_t type, const CkldVector3& at, const CkldVector3* direction,
                    float value, CChara* target);
// A ring of count shots around the facing axis, each aimed at the target: a ring vector of
// (0, 1, 0) with a target or unit (0, 1, -1) without is turned by step degrees about z before
// each shot, and a copy turned by the yaw is its direction (the last one points up).
void FireRing(CChara* f, uint8_t type, const CkldVector3& at, uint32_t count, float step);
// Every shot held in the shot pointers ended and its pointer cleared.
void KillHeldShots(CChara* f);
// Raises the battle stage's quake (nothing outside a battle).
void QuakeStage(float amount);

// ---- Bits in formation ----
// Ring point k of radius r at depth z, an offset from the body sphere: (0, r, 0) turned about z
// by 15 + 30k degrees, at z (so bit k and bit k + 12 share a point).
CkldVector3 RingPoint(uint8_t k, float radius, float depth);
// Every bit sent to its ring point in a flying state (3, 5 or 7: it takes the next state when it
// arrives), peers told.
void SendBitsToRing(CChara* f, uint8_t state, float radius, float depth);
// Every bit called home (the straight return), peers told.
void SendBitsHome(CChara* f);

// ---- Ending ----
// Counter + 1; the routine's result 1.
uint32_t FinishSkill(CChara* f, uint8_t counter);
// The result 1 of an early end (uncounted) of a skill that fades the fighter out: it is shown
// whole again, as an interrupted skill leaves it.
uint32_t EndShown(CChara* f);
