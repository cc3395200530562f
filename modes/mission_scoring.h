// How a mission battle is judged: what ends it besides the player going down and the clock,
// the rank its result earns (0 best to 4, 5 failed or unranked), and the texts of its result.
// The scoring kind of a battle block decides all three.
#pragma once

#include "modes/battle_setup.h"

#include <cstddef>
#include <cstdint>

struct tag_KLDMISSIONRECORD;

enum : uint8_t {
    MISSION_KIND_SURVIVE = 0, // beat every other team, ranked by the time left
    MISSION_KIND_DEFEATS = 1,
    MISSION_KIND_TARGETS = 2,
    MISSION_KIND_SKILL_TARGET_1 = 3, // 3-5: land skill 1-3 the target count of times
    MISSION_KIND_HEALTH = 6,
    MISSION_KIND_REFLECTIONS = 7,
    MISSION_KIND_ESCORT = 8,
    MISSION_KIND_TIMED = 9,
    MISSION_KIND_SKILL_COUNT_1 = 10, // 10-12: land skill 1-3 as often as possible
    MISSION_KIND_LAST = 12,
};
enum : uint8_t { MISSION_RANK_FAILED = 5 };

// Counters of the player's battle statistics the missions read (beside the fighter's own).
enum : uint8_t { STAT_TARGETS_DESTROYED = 2, STAT_SKILL_SUCCESS0 = 12 };

// What the scoring reads of a battle at one moment.
struct CMissionMeasures {
    float timeLeft;
    uint32_t defeated;
    uint32_t targetsDestroyed;
    uint32_t skillSuccesses[3];
    uint32_t skillUses[3];
    uint32_t bestReflections;
    uint32_t healthPercent;
    bool playerDown; // down, or at 0 health or below
    // Fighter 1, the fighter the escort kind protects.
    bool escortDown;
    uint32_t escortHealthPercent;
    // Teams with a fighter (on the field or in reserve) standing above 0 health.
    uint32_t standingTeams;
};

// Health as a whole percentage of the maximum (0 for a maximum of 0 or less).
uint32_t HealthPercent(float hp, int16_t maxHp);

// True when the battle is over; a clock at 0 or below is set to exactly 0.
bool MissionBattleOver(const CBattleSetup& setup, CMissionMeasures* m);
// The rank of the battle now: the first row whose threshold is below the measure.
uint8_t MissionRank(const CBattleSetup& setup, const CMissionMeasures& m);
// The count measure a kind stores and ranks by (defeats, health, reflections, skill
// successes); the skill of kinds 10-12 is the one of `skillKind`.
uint32_t MissionCountMeasure(uint8_t kind, uint8_t skillKind, const CMissionMeasures& m);

// The time of the list and the result window: "m:ss.hh".
void FormatMissionTime(float seconds, char* out, size_t size);
// The best result of a record in the mission list, by the mission's kind.
void FormatMissionBest(const tag_KLDMISSIONRECORD& record, uint8_t kind, char* out, size_t size);

// One line of the result window: its label and its value.
struct CMissionResultLine {
    const char* label;
    char value[40];
};
enum { MISSION_RESULT_LINES = 3 };
// The result window's lines (the time or count, the skill uses of the skill kinds, the health
// left); the escort kind's health line has no label of its own (the caller puts the escorted
// fighter's name before it). The number of lines.
uint32_t MissionResultLines(const CBattleSetup& setup, const CMissionMeasures& m,
                            CMissionResultLine lines[MISSION_RESULT_LINES], bool* escortHealth);
