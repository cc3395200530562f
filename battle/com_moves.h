// The leaves of the computer opponent's behaviour sets and the rows that choose them by a roll:
// each set is a table of rows, each row a list of bands of rolls, each band up to three moves
// tried in order until one of them starts something.
#pragma once

#include "battle/com_chara.h"

#include <cstddef>
#include <cstdint>

enum : uint8_t {
    MOVE_END = 0,      // no further move in the band
    MOVE_NOTHING,      // the fighter goes on as it is
    MOVE_MELEE,        // the combo's first hit
    MOVE_FIXED,        // the fixed melee attack
    MOVE_PICK,         // a melee approach (ComPickMeleeApproach)
    MOVE_SIDE,         // a side step to either side (ComStepSideways)
    MOVE_STEP,         // a step at `value` degrees
    MOVE_VANISH,       // a banish move at `value` degrees
    MOVE_VANISH_MELEE, // the same with a melee attack waiting after it
    MOVE_SKILL,        // a skill of use kind `arg` (ComTryUseSkill), held when `hold`
    MOVE_SOS,          // a ranged skill or a shot (ComShootOrSkill)
    MOVE_SOA,          // a shot or the way to one (ComShootOrAdvance), MP high when `hold`
    MOVE_BURST,        // the magic burst, else a ranged skill or a shot
    MOVE_BOOST_DASH,   // a boost dash at the target: level 3 up, MP `arg` (1 high, 0 low), roll below `value`
    MOVE_BOOST_DASH_HIGH, // a boost dash at the target with MP high
    MOVE_KEEP_DISTANCE,   // the preferred distance held, then a strafe or MP charge
    MOVE_DASH_ASIDE,      // a dash to a side chosen by a new roll, unless dashing aside already
    MOVE_LONG_RANGE,      // the far keepers' long-range row
    MOVE_SHOOT_READY,     // a ranged skill or shot, or rising over the stage, or an MP charge
    MOVE_DODGE_SHOT,      // the far keeper's answer to a closed target shooting (levels 0 to 2)
    MOVE_AVOID_SKILL,     // away from a dangerous skill, or aside from a safe one
    MOVE_PRESS_STUN,      // the near rushers' follow-up on a light hit stun; `arg` is the variant
    MOVE_ACT,             // the computer's action := `arg`
};

struct ComMove {
    uint8_t kind;
    uint8_t arg;
    uint8_t hold;
    int16_t value;
};

// Moves tried in order until one starts something.
struct ComChoice {
    ComMove moves[3];
};

// Rolls up to `last` at levels from `lowLevel` to `highLevel` take the band's choice.
struct ComBand {
    int32_t last;
    uint8_t lowLevel;
    uint8_t highLevel;
    ComChoice choice;
};

struct ComBands {
    const ComBand* bands;
    size_t count;
};

template <size_t N> constexpr ComBands Bands(const ComBand (&b)[N]) {
    return {b, N};
}

// What a decision knows of the moment: the stage, the displacement and distance to the
// target and the set's roll.
struct ComTurn {
    CStage* stage;
    CkldVector3 toTarget;
    float distance;
    int32_t roll;
};

// The moment of a set's decision, with the set's roll drawn.
ComTurn StartComTurn(CComChara* f, CStage* stage);
// The move's effect; 0 when it started nothing (the next move of its band is tried).
uint32_t RunComMove(CComChara* f, const ComMove& move, ComTurn& turn);
// The moves of the choice in order until one starts something.
void RunComChoice(CComChara* f, const ComChoice& choice, ComTurn& turn);
// The first band that holds the roll at the fighter's level; 1 when one did.
uint32_t RunComBands(CComChara* f, const ComBands& bands, int32_t roll, ComTurn& turn);

// Move makers for the tables.
constexpr uint8_t LEVEL_TOP = COM_PASSIVE_LEVEL;
constexpr ComMove MoveOf(uint8_t kind, uint8_t arg = 0, uint8_t hold = 0, int16_t value = 0) {
    return {kind, arg, hold, value};
}
constexpr ComMove Nothing() {
    return MoveOf(MOVE_NOTHING);
}
constexpr ComMove Melee() {
    return MoveOf(MOVE_MELEE);
}
constexpr ComMove Fixed() {
    return MoveOf(MOVE_FIXED);
}
constexpr ComMove Pick() {
    return MoveOf(MOVE_PICK);
}
constexpr ComMove Side() {
    return MoveOf(MOVE_SIDE);
}
constexpr ComMove Step(int16_t angle) {
    return MoveOf(MOVE_STEP, 0, 0, angle);
}
constexpr ComMove Vanish(int16_t angle) {
    return MoveOf(MOVE_VANISH, 0, 0, angle);
}
constexpr ComMove VanishMelee(int16_t angle) {
    return MoveOf(MOVE_VANISH_MELEE, 0, 0, angle);
}
constexpr ComMove Skill(uint8_t useKind, uint8_t hold) {
    return MoveOf(MOVE_SKILL, useKind, hold);
}
constexpr ComMove Sos(uint8_t hold) {
    return MoveOf(MOVE_SOS, 0, hold);
}
constexpr ComMove Soa(uint8_t high) {
    return MoveOf(MOVE_SOA, 0, high);
}
constexpr ComMove Burst() {
    return MoveOf(MOVE_BURST);
}
// BD(m, n): m 1 for MP high, 0 for MP low.
constexpr ComMove BoostDash(uint8_t high, int16_t below) {
    return MoveOf(MOVE_BOOST_DASH, high, 0, below);
}
constexpr ComMove BoostDashHigh() {
    return MoveOf(MOVE_BOOST_DASH_HIGH);
}
constexpr ComMove KeepDistance() {
    return MoveOf(MOVE_KEEP_DISTANCE);
}
constexpr ComMove DashAside() {
    return MoveOf(MOVE_DASH_ASIDE);
}
constexpr ComMove Act(uint32_t action) {
    return MoveOf(MOVE_ACT, uint8_t(action));
}
constexpr uint8_t MP_LOW = 0, MP_HIGH = 1;
