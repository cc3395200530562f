// The shot types: one constant parameter row per type, the categories that choose how a shot
// of the type flies, hits and is drawn, and the per-type reach and reflection tables.
#pragma once

#include <cstdint>

// One shot type's parameters; each shot works on its own copy.
struct tag_KLDSHOTPARAM {
    uint8_t type;
    uint8_t category;
    float lifetime;
    int16_t power;
    float knock;
    float turnRate;
    float speed;
    float hitInterval;
    uint8_t maxHits;
    float radius;
    uint8_t reaction;
    uint8_t attackLevel;
    uint16_t hitEffect;
    uint16_t drawId;
    uint32_t blendMode;
    uint8_t queued;
    uint8_t vanishOnHit;
};

enum : uint8_t { SHOT_TYPE_COUNT = 149 };

// The category byte of a row.
enum : uint8_t {
    SHOT_CAT_MESH = 0,        // a mesh turned to its direction
    SHOT_CAT_BILLBOARD = 1,   // a camera-facing sprite with a trail tube
    SHOT_CAT_BEAM = 2,        // a mesh stretched along the beam
    SHOT_CAT_EFFECT = 3,      // seen only through its effect instances
    SHOT_CAT_SPINNER = 4,     // a spinning mesh with a trail tube
    SHOT_CAT_AREA = 5,        // an area burst growing with its effect
    SHOT_CAT_SHIELD = 6,      // a mesh on the owner's body
    SHOT_CAT_FIGURE = 7,      // skinned model 0 with its looping sound
    SHOT_CAT_WALKER = 8,      // skinned model 1, walking
    SHOT_CAT_SUMMON = 9,      // skinned model 2
    SHOT_CAT_SUMMON_RUN = 10, // skinned model 2, running at the target
    SHOT_CAT_TRAIL_MESH = 11, // a mesh turned to its direction with a trail tube
    SHOT_CAT_MARKER = 12,     // a stage marker on the radar
};

// A reaction that marks a shot that never hits a fighter, the attack level that wins a beam
// clash, and the hit effect of none.
const uint8_t SHOT_INERT = 16;
const uint8_t SHOT_LEVEL_BEAM_WINS = 10;
const uint16_t SHOT_NO_EFFECT = 0xFFFF;

// The row of a type; null above 148.
const tag_KLDSHOTPARAM* GetShotParam(uint8_t type);
