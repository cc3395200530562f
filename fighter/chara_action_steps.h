// Small steps the fighter's actions share (beside the shapes of fighter/chara_geometry.h): the burst's
// speed-up, a motion's progress, carried momentum slowing down, directions toward another fighter, the random
// turn of a fired shot, and MP paid or gained within its range.
#pragma once

#include "engine/math/vector.h"
#include "fighter/chara_geometry.h"

#include <cstdint>

struct CChara;

// 1.8 while the magic burst is on, else 1.
float BurstFactor(const CChara* f);
// The current motion's time over its length, at most 1 (a looping motion runs on); 1 for a
// motion of no length.
float MotionProgress(CChara* f);
// Velocity keeps its direction at length max(0, length - by).
void SlowVelocity(CChara* f, float length, float by);
// Unit vector from f's body centre to other's; flat: with its y set to 0 first.
CkldVector3 DirectionToward(const CChara* f, const CChara* other, bool flat);
// A direction turned about x, y and z by three whole degrees from -4 to 3, drawn in that order.
CkldVector3 ScatterDirection(const CkldVector3& direction);
// True 61 times in 100: the chance of a call with an attack.
bool VoiceChance();
// Attachment point n (the muzzles are 0 and 1), or the fighter's position without it.
const CkldVector3* MuzzlePoint(CChara* f, uint8_t n);
// The current attack's hit record: the fighters it has finished with and its hits on each;
// with rehitTimers also the waits before the next hit.
void ClearHitRecord(CChara* f, bool rehitTimers);
// MP paid (a negative cost gains), kept within 0..100.
void PayMp(CChara* f, float cost);
// The barrier effect in slot 0 ends with its end effect: the boost guard's at the barrier,
// the guard's at its disc (or at the fighter for a barrier sphere). Nothing when none shows.
void DropBarrierEffect(CChara* f, bool boost);
