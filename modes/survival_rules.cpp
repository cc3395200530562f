// Survival run rules.
#include "modes/survival_rules.h"
#include "modes/mission_scoring.h"
#include "platform/sys/sys.h"

#include <algorithm>
#include <cstdio>

namespace {
// These are counts of battles already won, not battle numbers: FIRST_PAIRS applies from the
// eleventh battle, fought with 10 wins.
enum : uint32_t { FIRST_PAIRS = 10, FIRST_CROWDS = 15, FIRST_MAP_AT = 5, SECOND_MAP_AT = 10 };

// "·对战与网络对战中已增加新地图１", "...新地图１和新地图２", "...新地图２"
#define MAP_NOTICE_HEAD                                                                                           \
    "\xa1\xa4\xb6\xd4\xd5\xbd\xd3\xeb\xcd\xf8\xc2\xe7\xb6\xd4\xd5\xbd\xd6\xd0\xd2\xd1\xd4\xf6\xbc\xd3\xd0\xc2\xb5" \
    "\xd8\xcd\xbc"
const char FirstMapNotice[] = MAP_NOTICE_HEAD "\xa3\xb1";
const char BothMapsNotice[] = MAP_NOTICE_HEAD "\xa3\xb1\xba\xcd\xd0\xc2\xb5\xd8\xcd\xbc\xa3\xb2";
const char SecondMapNotice[] = MAP_NOTICE_HEAD "\xa3\xb2";

// "攻略数", "击破数", "总战斗时间", "总伤害", "总HIT数", "最大HIT数", "魔力爆发", "魔力技１-３", "奥义技１-２"
const char* const RecordLabels[SURVIVAL_RECORD_LINES] = {
    "\xb9\xa5\xc2\xd4\xca\xfd",
    "\xbb\xf7\xc6\xc6\xca\xfd",
    "\xd7\xdc\xd5\xbd\xb6\xb7\xca\xb1\xbc\xe4",
    "\xd7\xdc\xc9\xcb\xba\xa6",
    "\xd7\xdc" "HIT" "\xca\xfd",
    "\xd7\xee\xb4\xf3" "HIT" "\xca\xfd",
    "\xc4\xa7\xc1\xa6\xb1\xac\xb7\xa2",
    "\xc4\xa7\xc1\xa6\xbc\xbc\xa3\xb1",
    "\xc4\xa7\xc1\xa6\xbc\xbc\xa3\xb2",
    "\xc4\xa7\xc1\xa6\xbc\xbc\xa3\xb3",
    "\xb0\xc2\xd2\xe5\xbc\xbc\xa3\xb1",
    "\xb0\xc2\xd2\xe5\xbc\xbc\xa3\xb2",
};

// Searches the half-open range from..to-1. When from equals to the range is empty and the answer
// is false.
bool MetAmong(const uint8_t* met, uint32_t from, uint32_t to, uint8_t id) {
    for (uint32_t k = from; k < to; ++k)
        if (met[k] == id) return true;
    return false;
}
} // namespace

// Strength climbs within each stage and drops back when the battle grows. With 7 wins it is two
// fighters, level 3 and damage index 4; with 9 it is 4 and 5, the caps; with 10 it is three
// fighters, back at 0 and 1. The early returns also keep w - 10 and w - 15 from wrapping below
// zero.
CSurvivalBattleRules SurvivalBattleRules(uint32_t w) {
    if (w < FIRST_PAIRS) return {2, 200.0f, uint8_t(std::min(w / 2, 4u)), uint8_t(std::min(w / 2 + 1, 5u))};
    if (w < FIRST_CROWDS) return {3, 300.0f, uint8_t(std::min(w - 10, 4u)), uint8_t(std::min(w - 9, 5u))};
    return {4, 300.0f, uint8_t(std::min(w - 15, 4u)), uint8_t(std::min(w - 14, 5u))};
}

// Draws ids at random and throws away those the stage's rule refuses, until one passes. `met` must
// survive from battle to battle during the first ten, and the opponents of one battle must be
// drawn in rising order of i, because the checks look only at entries filled before.
uint8_t DrawSurvivalOpponent(uint32_t wins, uint8_t i, uint8_t met[SURVIVAL_MET_SIZE]) {
    for (;;) {
        const uint8_t id = uint8_t(SysRand() % SURVIVAL_OPPONENT_IDS);
        if (wins < FIRST_PAIRS) {
            // At most ten characters met before: a free one is always left among sixteen.
            if (MetAmong(met, 0, wins, id)) continue;
            // Entry number equals the win count, so entries 0 to wins - 1 hold exactly the earlier
            // opponents that the next draw is checked against.
            met[wins] = id;
        } else if (wins < FIRST_CROWDS) {
            // Opponent 1 searches the empty range 1..0 and is accepted at once; opponent 2 is
            // compared with met[1]. Entries left by earlier battles are overwritten, so a
            // character may return in a later battle.
            if (i < SURVIVAL_MET_SIZE && MetAmong(met, 1, i, id)) continue;
            if (i < SURVIVAL_MET_SIZE) met[i] = id;
        }
        return id;
    }
}

int16_t CarriedHealth(float hp, float timeLeft, int16_t maxHp) {
    const float sum = std::min(hp + std::max(timeLeft, 0.0f), float(maxHp));
    return sum > 0 ? int16_t(sum) : int16_t(0);
}

void AddSurvivalBattle(CSurvivalTotals* t, const CCharaStats& b, float timeLimit, float timeLeft) {
    // Counters that add up over a run. The best combo is left out because it is a maximum: battles
    // of 12 and 9 hits leave 12, not 21.
    static const uint8_t summed[] = {STAT_KNOCKOUTS, STAT_DAMAGE_TAKEN, STAT_REACTIONS_CAUSED, STAT_BURSTS,
                                     STAT_SKILL_A0,  STAT_SKILL_A0 + 1, STAT_SKILL_A0 + 2,     STAT_SKILL_B0,
                                     STAT_SKILL_B0 + 1};
    for (uint8_t c : summed)
        t->stats.counters[c] += b.counters[c];
    t->stats.counters[STAT_BEST_COMBO_HITS] =
        std::max(t->stats.counters[STAT_BEST_COMBO_HITS], b.counters[STAT_BEST_COMBO_HITS]);
    // The clock counts down, so the time fought is the difference: a limit of 200 with 145 left
    // adds 55 seconds.
    t->battleTime += timeLimit - timeLeft;
}

const char* SurvivalUnlockNotice(uint32_t best, uint32_t wins) {
    // A threshold counts only when this run crosses it. A stored best of 3 gives the first notice
    // at 7 wins and the combined one at 12.
    if (best < FIRST_MAP_AT && wins >= FIRST_MAP_AT) return wins < SECOND_MAP_AT ? FirstMapNotice : BothMapsNotice;
    // A stored best of 7 has already passed the first threshold, so 12 wins announce the second
    // map alone; a stored best of 12 gives no notice.
    if (best < SECOND_MAP_AT && wins >= SECOND_MAP_AT) return SecondMapNotice;
    return "";
}

void SurvivalRecordLines(const CSurvivalTotals& t, uint32_t wins, CSurvivalRecordLine lines[SURVIVAL_RECORD_LINES]) {
    const uint32_t* c = t.stats.counters;
    // The order must match RecordLabels, since one index picks both label and value. The 0 in
    // third place is a filler: that line is written from battleTime instead.
    const uint32_t values[SURVIVAL_RECORD_LINES] = {
        wins,          c[STAT_KNOCKOUTS],     0,                     c[STAT_DAMAGE_TAKEN],
        c[STAT_REACTIONS_CAUSED], c[STAT_BEST_COMBO_HITS], c[STAT_BURSTS], c[STAT_SKILL_A0],
        c[STAT_SKILL_A0 + 1], c[STAT_SKILL_A0 + 2], c[STAT_SKILL_B0], c[STAT_SKILL_B0 + 1]};
    for (int k = 0; k < SURVIVAL_RECORD_LINES; ++k) {
        lines[k].label = RecordLabels[k];
        if (k == 2) {
            char time[24];
            FormatMissionTime(t.battleTime, time, sizeof time);
            snprintf(lines[k].value, sizeof lines[k].value, ": %s", time);
        } else {
            snprintf(lines[k].value, sizeof lines[k].value, ": %u", unsigned(values[k]));
        }
    }
}
