// A computer-controlled fighter: a fighter followed by the computer opponent's decision block.
// Its level (0 to 4, 5 the passive level) sets how often it decides and how likely it is to
// use skills, guard and escape; its personality, drawn from its character, the distance it
// keeps and the behaviour sets it uses. Between decisions it carries out its current action
// through the same starts and requests as a player.
#pragma once

#include "fighter/chara.h"

#include <cstdint>

struct CShot;
struct CStage;

// The computer's current action (`action`), carried out every frame while the fighter is free.
enum : uint32_t {
    COM_STRAFE_270 = 0,
    COM_STRAFE_90 = 1,
    COM_WALK_IN = 2,
    COM_WALK_OUT = 3,
    COM_RISE = 4,
    COM_DESCEND = 5,
    COM_KEEP_DISTANCE = 6,
    COM_DASH_270 = 7,
    COM_DASH_90 = 8,
    COM_DASH_IN = 9,
    COM_DASH_OUT = 10,
    COM_DASH_ESCAPE = 11,
    COM_WANDER = 12,
    COM_STRAFE_FIRE_270 = 13,
    COM_STRAFE_FIRE_90 = 14,
    COM_CHARGE_MP = 15,
    COM_MELEE_CHARGE_A = 16, // the hold of finisher role 61
    COM_MELEE_CHARGE_B = 17, // role 63
    COM_MELEE_CHARGE_C = 18, // role 62
    COM_GUARD = 19,
    COM_BOOST_GUARD = 20,
    COM_HOLD_SKILL = 21,
    COM_WAIT_FOR_SKILL = 22,
    COM_IDLE = 23,
    COM_ACTION_COUNT = 24,
};

// The passive level: the fighter only idles.
const uint32_t COM_PASSIVE_LEVEL = 5;

// Scripted rules of the action-lock word (mission and story fighters).
enum : uint32_t {
    COM_LOCK_TARGET_OBJECT = 1u << 20, // falls at the first hit
    COM_LOCK_HOVER_LOOP = 1u << 21,    // rises and sinks about its home point
    COM_LOCK_FRAGILE = 1u << 22,       // falls from a blow-away hit
    COM_LOCK_RUSH = 1u << 23,          // closes in and attacks
    COM_LOCK_SKILL_A0 = 1u << 25,      // << n: uses skill n of table A whenever it is ready
    COM_LOCK_BURST_SKILL = 1u << 28,   // bursts, then waits for its first burst skill
    COM_LOCK_SCRIPTED = 0xFFF00000u,   // the bits of the scripted rules
};

// One row of the level table.
struct CComLevel {
    float freeInterval; // seconds between decisions while the fighter is free
    float busyInterval; // while it is busy
    int32_t skillChance; // a roll below it passes
    int32_t guardChance; // a roll at or below it passes
    float recoveryFactor; // how fast a blow-away runs out
    float mpRegenOffset;
};

struct CComChara : CChara {
    // ---- The decision block ----
    uint32_t level = 0;
    uint8_t keepDistance = 0; // keeps its preferred distance, prefers ranged play
    uint8_t healthScore = 0;  // always 0: the target score uses the lost share of health
    uint8_t variant = 0;      // the second variant of each behaviour set
    float preferredDistance = 0;
    float shotAlertDistance = 0; // the margin by which an incoming shot is noticed early
    float mpHigh = 0;            // MP for dashing while keeping distance, boost guards, boost dashes
    float mpLow = 0;             // below it the fighter stops dashing and charges MP
    uint8_t retargetIndex = 0;   // always 0: a new target every 2 seconds
    float distanceWeight = 0;
    float healthWeight = 0;
    float thinkTimer = 0;    // seconds until the next decision
    float retargetTimer = 0; // seconds until the next target choice
    uint32_t counter = 0;    // milliseconds of a wander, skill hold or wait; the step of a script
    uint32_t action = 0;
    CkldVector3 escapeDirection; // unit vector along which the escape dash runs
    CkldVector3 wanderGoal;      // horizontal unit heading, its y replaced by a climb value

    // The fighter part constructed, the whole decision block zero. Fighters end through
    // CChara::Destroy, so the record stays trivially destructible.
    CComChara() {}

    // ---- Level and personality ----
    // The battle rules (with a fourth rule byte 0) and the level; outside training and with a
    // regenerating MP rule, the MP regeneration follows the level. A level above 5 is taken as 5.
    void InitLevel(uint32_t level, uint8_t training, uint8_t damageLevel, uint8_t mpLevel, uint8_t burstLevel,
                   uint8_t rule1, uint8_t rule2, uint8_t rule3);
    // Draws the personality from the character's group (one roll); a character id of 18 or
    // above keeps the block as it is.
    void ChoosePersonality();
    const CComLevel& LevelRow() const;

    // ---- Target choice and sensing ----
    void ComChooseTarget(CChara** fighters, uint8_t count, CStage* stage);
    uint32_t ComIsTargetOpen() const;
    uint32_t ComIsBehindTarget() const;
    uint32_t ComIsTargetSkillSafe() const;
    // Degrees from the fighter's facing to the point, signed by side; 0 within 0.1 degree.
    float ComSignedAngleTo(const CkldVector3* point) const;

    // ---- Per-frame update ----
    // Once per battle frame with the fighter's opponents and the battle's stage.
    void Update(CChara** fighters, uint8_t count, CStage* stage);
    void ComReactInState(CStage* stage, CChara** fighters, uint8_t count);
    void ComSteerSkill(CChara** fighters, uint8_t count, CStage* stage);
    uint32_t ComReleaseHeldShots(CChara** fighters, uint8_t count);
    // One frame of the current action while the fighter is free.
    void ComRunAction(CStage* stage);

    // ---- Behaviour sets ----
    void ComRunBehaviour(CStage* stage);
    void ComNearRush(CStage* stage);
    void ComNearRushB(CStage* stage);
    void ComNearKeeper(CStage* stage);
    void ComNearKeeperB(CStage* stage);
    void ComFarRush(CStage* stage);
    void ComFarRushB(CStage* stage);
    void ComFarKeeper(CStage* stage);
    void ComFarKeeperB(CStage* stage);

    // ---- Action helpers and shot evasion ----
    void ComPickMeleeApproach();
    void ComStepSideways();
    void ComShootOrAdvance(const CkldVector3* displacement, float distance, uint8_t useHigh, CStage* stage);
    void ComPickStrafe(const CkldVector3* displacement, float distance, CStage* stage);
    // Use kinds: 0 general, 1 ranged, 2 against shots, 3 against melee. 1 when a skill started.
    uint32_t ComTryUseSkill(uint8_t useKind, float distance, uint8_t hold, CStage* stage);
    uint32_t ComTryShotDefenceSkill();
    uint32_t ComTryMeleeDefenceSkill();
    uint32_t ComTryBurst();
    // 1 when already within a unit of the preferred distance.
    uint32_t ComKeepDistance(CStage* stage);
    void ComShootOrSkill(const CkldVector3* displacement, float distance, uint8_t hold, CStage* stage);
    void ComEvadeShot(CStage* stage, CShot* shot);
    void ComMoveWhileHolding();

    // Small readings the helpers share.
    uint32_t ComFrontFlag() const { return motion == motionTable[7] ? 1 : 0; }
    // The target's position less the fighter's (zero without a target).
    CkldVector3 ComTargetDisplacement() const;
};

// The computer's random draws: the C library generator, or while a test has set a source of
// its own, that source.
typedef int (*ComRandSource)();
void SetComRandSource(ComRandSource source);
int ComRand();
