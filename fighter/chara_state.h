// The battle state of a fighter: everything that changes during a battle, cleared whole at
// construction and at the battle reset, and the small records and numbers it is made of.
// Fields are grouped by the code that owns them; each group adds to its own block only.
#pragma once

#include "battle/effect_instance.h"
#include "engine/math/matrix.h"
#include "engine/math/vector.h"
#include "fighter/battle_camera.h"
#include "fighter/chara_link.h"

#include <cstdint>

struct CShot;

// Action states (`state`); numbers not listed are never entered.
enum : uint8_t {
    CHARA_FREE = 0,
    CHARA_SHOT = 1,
    CHARA_STEP = 2,
    CHARA_BOOST_DASH = 3,
    CHARA_BANISH_MOVE = 4,
    CHARA_MAGIC_BURST = 5,
    CHARA_MELEE = 6,
    CHARA_GUARD_COUNTER = 10,
    CHARA_ESCAPE = 11,
    CHARA_HIT_STUN = 12,
    CHARA_BLOWN_AWAY = 13,
    CHARA_SKILL = 14,
    CHARA_PROTECTED_SKILL = 15,
    CHARA_HELD = 16,
    CHARA_DOWN = 17,
    CHARA_RESPAWN_DROP = 18,
    CHARA_KNOCKED_OUT = 19,
    CHARA_CHARGE = 21,
    CHARA_FINISHER_HOLD = 22,
    CHARA_FINISHER_CANCEL = 23,
    CHARA_GUARD = 24,
    CHARA_BOOST_GUARD = 25,
    CHARA_NORMAL_ATTACK = 26,
};

// Pending requests (`request`), taken when the running state's handler has finished.
enum : uint8_t {
    REQUEST_NONE = 0,
    REQUEST_SHOT = 1,
    REQUEST_STEP = 2,
    REQUEST_BOOST_DASH = 3,
    REQUEST_BANISH_MOVE = 4,
    REQUEST_MELEE = 6,
    REQUEST_FINISHER_61 = 7,
    REQUEST_FINISHER_62 = 8,
    REQUEST_FINISHER_63 = 9,
};

// Action locks (`actionLocks`): a set bit makes the start of that action refuse.
enum : uint32_t {
    LOCK_SHOT = 0x4, // also the normal attack and the guard counter
    LOCK_STEP = 0x8,
    LOCK_BOOST_DASH = 0x10,
    LOCK_BANISH_MOVE = 0x20,
    LOCK_MAGIC_BURST = 0x40,
    LOCK_COMBO_MELEE = 0x80,
    LOCK_SPECIAL_MELEE = 0x100, // slots 10 and up, fixed melee, guard counter, dash attack
    LOCK_ESCAPE = 0x200,
    LOCK_GUARD = 0x400, // also the boost guard
    LOCK_CHARGE = 0x800,
    LOCK_SKILL_A0 = 0x1000, // << n for skill n of table A
    LOCK_SKILL_B0 = 0x8000, // << n for skill n of table B
    LOCK_STAGE_COLLISION = 0x200000,
};

// Motion roles: positions of the motion table.
enum : uint8_t {
    MOTION_NEUTRAL = 0,
    MOTION_WALK_FRONT = 1,
    MOTION_RESPAWN_DROP = 6,
    MOTION_BOOST_DASH_END = 10,
    MOTION_BANISH = 14,
    MOTION_AIR_RECOVERY_A = 38,
    MOTION_AIR_RECOVERY_B = 39,
    MOTION_LOOP_A = 42,
    MOTION_LOOP_B = 43,
    MOTION_SHOT_FIRST = 47,
    MOTION_SHOT_FOLLOW = 48,
    MOTION_SHOT_THIRD = 49,
    MOTION_FINISHER_61 = 61,
    MOTION_FINISHER_62 = 62,
    MOTION_FINISHER_63 = 63,
    MOTION_LOSE = 98,
    MOTION_WIN = 99,
};

// Effect slots: 0 and 1 single, 2 to 4 the aura, 5 to 24 the skill's, 26 + n bit n's; any
// other number keeps nothing.
enum : uint8_t {
    EFFECT_SLOT_SKILL_FIRST = 5,
    EFFECT_SLOT_SKILL_COUNT = 20,
    EFFECT_SLOT_BIT_FIRST = 26,
    EFFECT_SLOT_NONE = 255,
};
// Attachment (position and rotation) code that follows nothing.
const uint8_t ATTACH_NONE = 255;
// A sound id that plays nothing, and a voice copy number for none.
const uint16_t CHARA_NO_SOUND = 0xFFFF;
const uint8_t CHARA_NO_COPY = 255;

enum {
    CHARA_NAME_BYTES = 17,
    CHARA_CHAT_BYTES = 44,
    CHARA_SHOT_SLOTS = 20,
    CHARA_EXTRA_TARGETS = 6,
    CHARA_CHILD_SLOTS = 2,
    CHARA_FIGHTER_SLOTS = 32,
    CHARA_AFTERIMAGE_POINTS = 18,
    CHARA_TRAILS = 2,
    CHARA_STAT_COUNT = 22,
};

// One bit's run-time row (a remote part that can leave the model), zeroed at reset.
struct CCharaBit {
    CkldVector3 position;
    CkldVector3 muzzle;    // where its shots and effects start
    CkldVector3 direction; // angles
    CkldVector3 homeOffset;
    CkldVector3 returnPoint; // where a docked bit sits
    CCharaLink target;
    float timer;
    uint8_t type;         // 0 docked; 11 and 12 raise the owner's power level
    CEffectHandle effect; // the instance in effect slot 26 + the bit's index
    uint32_t value;
};

// One weapon trail: the history of each edge (index 0 newest) and this frame's head points.
struct CCharaTrail {
    CkldVector3* firstEdge;
    CkldVector3 firstHead;
    CkldVector3* secondEdge;
    CkldVector3 secondHead;
};

// The battle's counters, read by the result screens.
struct CCharaStats {
    uint32_t counters[CHARA_STAT_COUNT];
};
enum : uint8_t {
    STAT_KNOCKOUTS = 1,
    STAT_BEST_COMBO_HITS = 3,
    STAT_REACTIONS_CAUSED = 4,
    STAT_DAMAGE_TAKEN = 5,
    STAT_REFLECTIONS = 6,
    STAT_BEST_REFLECTIONS = 7,
    STAT_BURSTS = 8,
    STAT_SKILL_A0 = 9,  // 9 to 11
    STAT_SKILL_B0 = 15, // 15 and 16
    STAT_DAMAGE_DEALT = 19,
    STAT_BEST_COMBO_DAMAGE = 20,
    STAT_COMBO_DAMAGE = 21,
};

struct CCharaState {
    // Gauges, battle rules and timers.
    float hp = 0;
    float mp = 0;
    uint8_t burst = 0;
    float burstGauge = 0;
    float skillGauges[3] = {};
    float escapeGauge = 0;
    float damageFactor = 0;
    float mpRegenFactor = 0;
    float burstGainFactor = 0;
    uint32_t actionLocks = 0;
    uint8_t colourIndex = 0;
    uint8_t ruleBytes[4] = {};
    uint8_t training = 0;
    uint8_t hudToggle = 0;
    float shownHp = 0;
    float invincibleTime = 0;
    float hitStopTime = 0;
    float auraTimer = 0;
    float formTimer = 0;
    float displayTime = 0;
    uint8_t powerLevel = 0;
    float powerTime = 0;
    float powerAuraTimer = 0;
    float escapeFillTime = 0;
    uint8_t sceneFlag = 0; // set while the fighter plays in a story's scenes around its battle
    uint32_t active = 0;
    float alpha = 0;
    uint16_t msCounter = 0;
    char chatText[CHARA_CHAT_BYTES] = {};
    float chatTime = 0;

    // Place and movement.
    CkldVector3 position; // feet
    CkldVector3 facing;   // x pitch, y yaw, z roll
    CkldVector3 homePosition;
    CkldVector3 displacement; // gathered this frame, applied by the movement step
    CkldVector3 velocity;
    float stepAngle = 0;
    float requestAngle = 0;
    float dashAngle = 0;
    uint32_t dashPhase = 0;

    // Aim and cameras.
    CkldVector3 aimVector;
    CkldVector3 effectRotation;
    float aimBoneAngle = 0;
    CCameraOverride skillCamera;
    uint32_t darkenMs = 0;
    float cameraHoldTime = 0;
    uint8_t stageDarkness = 0;

    // Shots and the normal attack.
    float shotCooldown = 0;
    int16_t shotCount = 0;
    float shotHoldTime = 0;
    uint8_t chargeEffectShown = 0;

    // Melee: the current attack.
    uint8_t counterShooting = 0;
    uint8_t comboIndex = 0;
    int16_t attackDamage = 0;
    float attackKnockback = 0;
    float attackWindowStart = 0;
    float attackRecovery = 0;
    float finisherHoldTime = 0;
    uint8_t activeHitMask = 0;
    uint32_t hitMask = 0;
    uint8_t attackHitCounts[CHARA_FIGHTER_SLOTS] = {};
    float attackRehitTimers[CHARA_FIGHTER_SLOTS] = {};
    uint8_t attackMaxHits = 0;
    float attackRehitTime = 0;
    uint8_t meleeSlot = 0;
    uint8_t attackReaction = 0;
    uint8_t attackKind = 0;
    uint16_t attackHitSound = 0;
    uint16_t attackHitEffect = 0;
    uint16_t pendingHitEffect = 0;
    uint16_t pendingHitSound = 0;
    uint8_t trailOn = 0;
    uint32_t inputFlag = 0;

    // Hits and reactions.
    uint8_t hitCount = 0;
    float hitCountTime = 0;
    uint8_t reactionType = 0;
    float blowSpeed = 0;
    float reactionCountTime = 0;
    uint32_t lightReactionCount = 0;
    uint32_t heavyReactionCount = 0;
    uint8_t forcedDown = 0;

    // Guard and barrier.
    uint8_t barrierType = 0;
    float barrierArc = 0;
    float swingValue = 0;
    float barrierRadius = 0;
    CkldVector3 barrierOffset;
    CkldVector3 guardDirection;
    int16_t guardPoints = 0;
    uint16_t guardEffectId = 0;
    CkldVector3 barrierPosition;
    CkldVector3 barrierRotation;

    // Skills.
    uint8_t skillSlot = 0;
    uint8_t skillId = 0;
    uint8_t skillKind = 0;
    uint8_t skillPhase = 0;
    float skillMeter = 0;
    float effectTimer = 0;
    uint8_t skillCounter = 0;
    float phaseTimer = 0;
    float skillSecondTimer = 0; // the routine's second clock, 0 at a fresh start
    uint8_t skillStateFlag = 0;
    uint8_t skillTimedFlag = 0;
    float skillFlagTime = 0;
    uint8_t previousSkillSlot = 0;
    uint32_t wallRaised = 0;
    uint32_t skillArmour = 0;
    CShot* shots[CHARA_SHOT_SLOTS] = {};      // cleared by the shot itself when it ends
    CCharaLink owner;                         // the holder of a held fighter, or the fighter held
    CChara* children[CHARA_CHILD_SLOTS] = {}; // owned
    // A skill's scene: where it began, its centre and its turn.
    CkldVector3 skillStartPoint;
    CkldVector3 skillCentre;
    CkldVector3 skillAngles;

    // Effect slots (0 to 24; the bits' slots are in their rows).
    CEffectHandle effectSlot0;
    CEffectHandle effectSlot1;
    CEffectHandle effectSlot2;
    CEffectHandle effectSlot3;
    CEffectHandle effectSlot4;
    CEffectHandle effectSlots[EFFECT_SLOT_SKILL_COUNT];

    // Pose: attachment points, weapon, trails, afterimage, beam points and bits.
    CkldVector3* attachPointPositions = nullptr; // attachPointCount; 0 and 1 are the muzzles
    CkldVector3 weaponPosition;
    CkldVector3 weaponRotation;
    CkldMatrix weaponMatrix;
    float trailTimer = 0;
    CCharaTrail trails[CHARA_TRAILS] = {};
    uint8_t afterimageOn = 0;
    CkldVector3* afterimagePoints = nullptr; // 18
    float afterimageTimer = 0;
    uint8_t afterimageCount = 0;
    CkldVector3 extraPoints[5];
    CCharaBit* bits = nullptr; // bitCount

    // Appearance.
    uint8_t textureVariant[7] = {};
    uint8_t expression[3] = {};
    float expressionTime = 0;
    uint32_t expressionOverride = 0;

    // Voices and sounds.
    uint16_t loopSoundId = 0;
    uint8_t loopSoundCopy = 0;
    uint16_t voiceSoundId = 0;
    uint8_t voiceCopy = 0;
    float voicePriority = 0;

    // Weapon and its animation.
    uint8_t weapon = 0; // row, 255 none
    uint8_t weaponAnim = 0;
    float weaponAnimTime = 0;
    float weaponAnimClock = 0;
    int32_t* weaponInstances = nullptr; // weaponCount: skin instance of each animated row, else -1

    // Action state.
    uint8_t state = 0;
    uint8_t request = 0;
    float stateTimer = 0;
};
