// The rules of a survival run: each battle's size, clock and opponents' strength by the wins
// so far, the choice of opponents, the health carried into the next battle, the run's totals
// and the notice of the stages a run unlocks.
#pragma once

#include "fighter/chara_state.h"

#include <cstddef>
#include <cstdint>

enum { SURVIVAL_MAX_FIGHTERS = 4, SURVIVAL_OPPONENT_IDS = 16, SURVIVAL_MET_SIZE = 16 };

struct CSurvivalBattleRules {
    uint8_t fighters; // the player and 1-3 opponents
    float timeLimit;  // seconds
    uint8_t comLevel;
    uint8_t damageIndex; // the opponents' damage-taken index
};
CSurvivalBattleRules SurvivalBattleRules(uint32_t wins);

// Opponent i (1-3) of the battle after `wins` wins: a character id below 16 drawn until it
// passes the rule (the first ten battles meet ten different characters, the next five two
// different ones each, later battles anyone), kept in `met`.
uint8_t DrawSurvivalOpponent(uint32_t wins, uint8_t i, uint8_t met[SURVIVAL_MET_SIZE]);

// The health a won battle carries into the next: the health left plus a point per second left
// on the clock, at most the maximum, truncated.
int16_t CarriedHealth(float hp, float timeLeft, int16_t maxHp);

// The run's totals (the battle statistics' layout; the first word holds the seconds fought).
struct CSurvivalTotals {
    float battleTime;
    CCharaStats stats;
};
// Adds a finished battle's statistics: sums, the best combo as a maximum, the time fought.
void AddSurvivalBattle(CSurvivalTotals* totals, const CCharaStats& battle, float timeLimit, float timeLeft);

// The notice of the stages the run unlocks, judged against the best count stored before it
// ("" for none).
const char* SurvivalUnlockNotice(uint32_t storedBest, uint32_t wins);

// The records page's twelve lines.
enum { SURVIVAL_RECORD_LINES = 12 };
struct CSurvivalRecordLine {
    const char* label;
    char value[32];
};
void SurvivalRecordLines(const CSurvivalTotals& totals, uint32_t wins, CSurvivalRecordLine lines[SURVIVAL_RECORD_LINES]);
