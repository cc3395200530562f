// Strikes and catches of the skill routines: the fighter's own hit spheres armed as an attack
// (which the fighter core's melee hit test lands every frame while the skill runs), the wait
// for a catching shot to bind a fighter, and the heavy blow that ends a catch.
//
// The melee record in the routines' terms, and its fields:
//   attacking-sphere mask, meleeSphereMask    activeHitMask
//   power, meleeDamage                        attackDamage
//   force, meleeKnockback                     attackKnockback
//   blow kind, meleeKind                      meleeSlot (14 for skills)
//   reaction level, meleeReaction             attackReaction
//   reaction kind, meleeBreakLevel            attackKind
//   hit effect, meleeHitEffect                attackHitEffect (0xFFFF none)
//   hit sound, meleeHitSound                  attackHitSound (0xFFFF none)
//   maximum hits, meleeHitLimit               attackMaxHits (0: once per fighter)
//   re-hit interval, meleeRehitTime           attackRehitTime
//   hit record, meleeDoneMask and counts      hitMask, attackHitCounts, attackRehitTimers
#pragma once

#include "engine/math/vector.h"

#include <cstdint>

struct CChara;
struct CStage;
struct SkillCameraPose;

// A strike's hit sound that leaves the fighter's current one as it is.
const uint16_t STRIKE_KEEP_SOUND = 0xFFFE;

struct SkillStrike {
    uint8_t sphereMask;
    int16_t damage;
    float knockback;
    uint8_t reaction;
    uint8_t breakLevel;
    uint16_t hitEffect;
    uint16_t hitSound = 0xFFFF;
    uint8_t maxHits = 0;
    float rehitTime = 0;
    uint8_t blowKind = 14;
};
// The strike armed on the fighter's hit spheres (the hit record kept; the hit sound kept too
// when the strike's is STRIKE_KEEP_SOUND).
void ArmStrike(CChara* f, const SkillStrike& s);
// The hit record cleared, so that the next strike may hit every fighter again.
void ClearStrikeHits(CChara* f);
// Both: a new stage of a combo.
void RearmStrike(CChara* f, const SkillStrike& s);

enum CatchWait : uint8_t {
    CATCH_WAITING, // nothing caught yet, or the caught fighter is still settling
    CATCH_MISSED,  // the catching shot is gone or its time ran out (the shot destroyed)
    CATCH_READY,   // a fighter is held and has settled: the routine goes on
};
// One frame of the wait for the catching shot kept in shot pointer 0, started with the phase
// timer at 3 s: counted down; without a held fighter the shot's end or the time's end is a
// miss; with one, both turn toward each other at 300 degrees per second, the skill camera
// watches the held fighter, the pulse timer counts up and the magic wall rises (once); ready
// when the held fighter's motion has finished and more than 0.8 s have passed. Without
// `turn` the two keep their facing while the held fighter settles.
CatchWait RunCatchWait(CChara* f, bool turn = true);
// The catch wait of a final move that marks its catch: a miss ends the skill (1) with the voice
// stopped; the first frame with a held fighter calls `mark` once (the skill counter remembers
// it); once ready, phase 2 begins with its timer at 0 and the chase camera back.
uint32_t RunMarkedCatchWait(CChara* f, void (*mark)(CChara* f, CChara* held));
// The same wait in a joint move whose partner fired the catching shot: with a held fighter the
// skill camera stands at the pose around the fighter and the pulse timer counts up; ready 0.4 s
// after the catch, whatever the held fighter does. Nobody turns and no wall rises here.
CatchWait RunPartnerCatchWait(CChara* f, const SkillCameraPose& pose);

// One frame of a final move's opening before its catching shot: the stage darkened (on the frame
// it is full, the flash at the body's centre and the magic circle's sound there), the
// catch-opening camera and the phase timer counting up.
void FinalOpeningStep(CChara* f);

// One frame of the wind-up before a catching dash: motion entry 66 under the wind-up camera, the
// stage darkened (on the frame it is full, the magic circle's sound at the fighter and the voice
// line), the yaw turned toward the target at 300 degrees per second; once the motion has played
// and 0.2 s more have passed, phase 1 (the dash) begins with the chase camera back.
void CatchingWindUp(CChara* f, uint8_t voice);

// One frame of a dash whose strike catches: the spheres of the mask armed with a blow that
// holds the fighter it reaches (no damage, no push), the yaw turned toward the target at 300
// degrees per second and the height followed toward it, and the fighter carried along its
// flat forward at the dash speed times `speed` (and the burst's 1.8).
void CatchingDash(CChara* f, uint8_t sphereMask, float speed);

// The held fighter's guard size, by its own guard: the shield's distance in front (a flat
// shield, guard kind 0) or the guard sphere's radius.
float HeldGuardSize(const CChara* held);
// The held fighter's own guard effects kept in the fighter's slot at the held fighter's guard
// point, facing it (direction code: 1 its facing, 4 its guard direction): its start effect into
// an empty slot, its looped effect once the start has played.
void HeldGuardEffect(CChara* f, CChara* held, uint8_t slot, uint8_t directionCode);

// An approach to the held fighter that the stage holds up arrives after this many seconds, so
// that neither fighter is left in the skill for good.
const float SKILL_RUSH_LIMIT = 10;

// The small hit effect of a blow, and the flourish of a beating that has none.
const uint16_t BLOW_SMALL_HIT = 7, BLOW_NO_FLOURISH = 0xFFFF;
// One blow of a beating that deals no damage: the held fighter's hit motion (its motion entry
// 20 plus a random 0 to 4) started again, blended or at once; the light hit sound at it; the
// blow's effect at one of its hit spheres chosen at random (sphere 0 when it has fewer),
// spawned as its own; the fighter's combo one higher and open again, the camera held a moment,
// and on every third blow from the first (combo 1, 4, 7...) `everyThird` at the fighter.
void HeldBlow(CChara* f, CChara* held, uint32_t atOnce, uint16_t everyThird,
              uint16_t blowEffect = BLOW_SMALL_HIT);

// The bind sound a fighter bound from a circle plays.
const uint16_t SOUND_CIRCLE_BIND = 32;
// A fighter stands on a circle spawned at `at`: within its body radius and 5 more, hittable,
// and holding no guard of kind 2 or more.
bool StandsOnCircle(CChara* b, const CkldVector3& at);
// The bind from a circle at `at`: a fighter standing on it takes the reaction with no damage,
// pushed away from the circle's centre (the fighter's flat forward from the centre itself); the
// counter is raised and the bind sound plays at it. True when it struck.
bool CircleBind(CChara* f, CChara* b, const CkldVector3& at, uint8_t reaction, uint8_t counter);
// A fighter still on a mark put down at its feet: on it as on a circle, not down and with HP
// left; false without a mark.
bool StandsOnMark(CChara* t, const CkldVector3* mark);
// A fighter bound to the fighter: its own holds and skill ended, linked both ways, held (state
// 16) with the holder as its target, in its held motion (entry 45); the magic wall rises.
void BindHeld(CChara* f, CChara* held);
// The same bind by hand, and the fighter's bind sound at the held fighter.
void HoldByHand(CChara* f, CChara* held);

// The heavy blow on the held fighter: a hit reaction of the damage and knock-back along the
// direction from the fighter to it (the fighter's forward when they stand on one point).
uint32_t HeavyFinalBlow(CChara* f, CChara* held, uint16_t damage = 400, float knockback = 200,
                        uint8_t reaction = 10);

// A move toward a goal beside the held fighter that the stage holds up: once the fighter has
// moved by its displacement (what the stage left of `step`) and is pushed out of the stage, the
// held fighter is moved back by the part the stage took (or the whole step when that is
// shorter), so that the goal comes toward the fighter.
void PushHeldBack(CChara* f, CChara* held, const CkldVector3& step, CStage* stage);
// A fighter at or past a side of the stage box drags the held fighter back inside by as much.
void DragHeldInside(CChara* f, CChara* held, CStage* stage);
