// Mission end test, ranks and result texts.
#include "modes/mission_scoring.h"
#include "engine/game_profile.h"

#include <algorithm>
#include <cstdint>
#include <cstdio>

namespace {
// "攻略时间", "魔力技成功次数", "魔力技使用次数", "击破数", "反弹次数", "剩余体力"
const char TextClearTime[] = "\xb9\xa5\xc2\xd4\xca\xb1\xbc\xe4";
const char TextSkillSuccesses[] = "\xc4\xa7\xc1\xa6\xbc\xbc\xb3\xc9\xb9\xa6\xb4\xce\xca\xfd";
const char TextSkillUses[] = "\xc4\xa7\xc1\xa6\xbc\xbc\xca\xb9\xd3\xc3\xb4\xce\xca\xfd";
const char TextDefeated[] = "\xbb\xf7\xc6\xc6\xca\xfd";
const char TextReflections[] = "\xb7\xb4\xb5\xaf\xb4\xce\xca\xfd";
const char TextHealthLeft[] = "\xca\xa3\xd3\xe0\xcc\xe5\xc1\xa6";
// ": %d回", ": %d％", "%d只", "%d％", "%d次"
const char FormatTimes[] = ": %d\xbb\xd8";
// Neither byte after the number is an ASCII percent sign, so snprintf copies both as they stand.
const char FormatPercentValue[] = ": %d\xa3\xa5";
const char FormatBestDefeats[] = "%d\xd6\xbb";
const char FormatBestPercent[] = "%d\xa3\xa5";
const char FormatBestTimes[] = "%d\xb4\xce";

// Kinds 3 to 5, which end the battle once the skill has landed targetCount times.
bool IsSkillTargetKind(uint8_t kind) {
    return kind >= MISSION_KIND_SKILL_TARGET_1 && kind < MISSION_KIND_SKILL_TARGET_1 + 3;
}
// Kinds 10 to 12, which have no goal that ends the battle; the successes set the rank.
bool IsSkillCountKind(uint8_t kind) {
    return kind >= MISSION_KIND_SKILL_COUNT_1 && kind <= MISSION_KIND_LAST;
}
// The skill (0-2) a skill kind counts.
uint8_t SkillOf(uint8_t kind) {
    // Kinds 4 and 11 both give 1. A kind outside the two ranges would index past the three
    // counters, so callers test the kind first.
    return IsSkillCountKind(kind) ? uint8_t(kind - MISSION_KIND_SKILL_COUNT_1)
                                  : uint8_t(kind - MISSION_KIND_SKILL_TARGET_1);
}
bool EndsWhenOneTeamStands(uint8_t kind) {
    return kind == MISSION_KIND_SURVIVE || kind == MISSION_KIND_ESCORT || kind == MISSION_KIND_TIMED;
}
} // namespace

uint32_t HealthPercent(float hp, int16_t maxHp) {
    // Written as a negated test so that a health that is not a number also gives 0 instead of
    // reaching the cast.
    if (maxHp <= 0 || !(hp > 0)) return 0;
    // The fraction is cut off: 1 health of 300 gives 0 although the fighter still stands. Health
    // above the maximum gives more than 100.
    return uint32_t(hp / float(maxHp) * 100.0f);
}

// The goals of the kind are tested first, then the fighters, and the clock last, so an earlier
// return leaves timeLeft as it was.
bool MissionBattleOver(const CBattleSetup& setup, CMissionMeasures* m) {
    const uint8_t kind = setup.scoringKind;
    if (EndsWhenOneTeamStands(kind) && m->standingTeams < 2) return true;
    // At or above the count, because several targets can fall between two tests: a goal of 3 is
    // still met when the counter jumps from 2 to 4.
    if (kind == MISSION_KIND_TARGETS && m->targetsDestroyed >= setup.targetCount) return true;
    if (IsSkillTargetKind(kind) && m->skillSuccesses[SkillOf(kind)] >= setup.targetCount) return true;
    if (m->playerDown) return true;
    if (kind == MISSION_KIND_ESCORT && m->escortDown) return true;
    // The negated test also ends the battle on a clock that is not a number.
    if (!(m->timeLeft > 0)) {
        m->timeLeft = 0;
        return true;
    }
    return false;
}

// The skill kinds leave the switch through its default and are handled below it; a kind without a
// count measure gives 0.
uint32_t MissionCountMeasure(uint8_t kind, uint8_t skillKind, const CMissionMeasures& m) {
    switch (kind) {
    case MISSION_KIND_DEFEATS:
        return m.defeated;
    case MISSION_KIND_HEALTH:
        return m.healthPercent;
    case MISSION_KIND_REFLECTIONS:
        return m.bestReflections;
    case MISSION_KIND_ESCORT:
        return m.escortHealthPercent;
    default:
        break;
    }
    // With kind 10 and skillKind 12 this reads the third skill's counter. A skillKind outside 10
    // to 12 falls back to the skill of the kind itself.
    if (IsSkillCountKind(kind))
        return m.skillSuccesses[IsSkillCountKind(skillKind) ? SkillOf(skillKind) : SkillOf(kind)];
    return 0;
}

uint8_t MissionRank(const CBattleSetup& setup, const CMissionMeasures& m) {
    const uint8_t kind = setup.scoringKind;
    // Tested before any measure, so a downed player fails even when the goal was reached.
    if (m.playerDown) return MISSION_RANK_FAILED;
    if (IsTimeScoringKind(kind)) {
        // The rows are tried from the best rank down and the test is strict. With thresholds 60,
        // 40 and 20, a time of 45 misses row 0 and earns rank 1, while exactly 40 earns rank 2.
        for (uint8_t i = 0; i < MISSION_RANK_ROWS; ++i)
            if (setup.ranks[i].time < m.timeLeft) return i;
        return MISSION_RANK_FAILED;
    }
    if (kind == MISSION_KIND_ESCORT && m.escortDown) return MISSION_RANK_FAILED;
    const bool counted = kind == MISSION_KIND_DEFEATS || kind == MISSION_KIND_HEALTH ||
                         kind == MISSION_KIND_REFLECTIONS || kind == MISSION_KIND_ESCORT ||
                         IsSkillCountKind(kind);
    if (!counted) return MISSION_RANK_FAILED;
    // The kind is passed twice so that a skill kind is ranked by its own skill.
    const uint32_t measure = MissionCountMeasure(kind, kind, m);
    // Strict as well: a row with count 10 needs a measure of at least 11.
    for (uint8_t i = 0; i < MISSION_RANK_ROWS; ++i)
        if (setup.ranks[i].count < measure) return i;
    return MISSION_RANK_FAILED;
}

void FormatMissionTime(float seconds, char* out, size_t size) {
    // Whole hundredths; a clock that is not a number or below 0 shows 0, one past what the
    // minutes can count shows the largest time they can.
    const double most = double(INT32_MAX) * 6000.0 + 5999.0;
    // The limit is applied in double before the cast, so the integer conversion cannot overflow.
    const double t = seconds > 0 ? std::min(double(seconds) * 100.0, most) : 0.0;
    const uint64_t hundredths = uint64_t(t);
    // 65.25 seconds are 6525 hundredths: 1 minute, 65 % 60 = 5 seconds and 25 left, shown as
    // 1:05.25. Seconds and hundredths below 10 get a leading zero, the minutes do not.
    const uint64_t minutes = hundredths / 6000, secs = hundredths / 100 % 60, rest = hundredths % 100;
    snprintf(out, size, "%d:%s%d.%s%d", int(minutes), secs < 10 ? "0" : "", int(secs), rest < 10 ? "0" : "",
             int(rest));
}

void FormatMissionBest(const tag_KLDMISSIONRECORD& record, uint8_t kind, char* out, size_t size) {
    // The rank is looked at before the kind, so a failed record shows a dash whatever value or
    // time it holds.
    if (record.bestRank >= MISSION_RANK_FAILED) {
        snprintf(out, size, "-");
    } else if (IsTimeScoringKind(kind)) {
        FormatMissionTime(record.bestTime, out, size);
    } else if (kind == MISSION_KIND_DEFEATS) {
        snprintf(out, size, FormatBestDefeats, int(record.bestValue));
    } else if (kind == MISSION_KIND_HEALTH || kind == MISSION_KIND_ESCORT) {
        snprintf(out, size, FormatBestPercent, int(record.bestValue));
    } else if (kind == MISSION_KIND_REFLECTIONS || IsSkillCountKind(kind)) {
        snprintf(out, size, FormatBestTimes, int(record.bestValue));
    } else {
        snprintf(out, size, "-");
    }
}

uint32_t MissionResultLines(const CBattleSetup& setup, const CMissionMeasures& m,
                            CMissionResultLine lines[MISSION_RESULT_LINES], bool* escortHealth) {
    const uint8_t kind = setup.scoringKind;
    uint32_t n = 0;
    CMissionResultLine& first = lines[n++];
    if (IsSkillCountKind(kind)) {
        first.label = TextSkillSuccesses;
        snprintf(first.value, sizeof first.value, FormatTimes, int(m.skillSuccesses[SkillOf(kind)]));
    } else if (kind == MISSION_KIND_DEFEATS || kind == MISSION_KIND_HEALTH) {
        // The health kind shows its defeats here, as its own measure is already the health line at
        // the end.
        first.label = TextDefeated;
        snprintf(first.value, sizeof first.value, ": %d", int(m.defeated));
    } else if (kind == MISSION_KIND_REFLECTIONS) {
        first.label = TextReflections;
        snprintf(first.value, sizeof first.value, ": %d", int(m.bestReflections));
    } else {
        // The remaining kinds show the clock, and this includes skill kinds 3 to 5, which get
        // their uses as a second line.
        first.label = TextClearTime;
        // The longest text FormatMissionTime makes, ten digits of minutes plus :59.99, takes 17
        // bytes with its end.
        char time[24];
        FormatMissionTime(m.timeLeft, time, sizeof time);
        snprintf(first.value, sizeof first.value, ": %s", time);
    }
    if (IsSkillTargetKind(kind) || IsSkillCountKind(kind)) {
        CMissionResultLine& uses = lines[n++];
        uses.label = TextSkillUses;
        snprintf(uses.value, sizeof uses.value, FormatTimes, int(m.skillUses[SkillOf(kind)]));
    }
    // The health line is last for every kind. Skill kinds reach three lines, which fills the
    // array; the others have two.
    CMissionResultLine& health = lines[n++];
    *escortHealth = kind == MISSION_KIND_ESCORT;
    health.label = TextHealthLeft;
    snprintf(health.value, sizeof health.value, FormatPercentValue,
             int(*escortHealth ? m.escortHealthPercent : m.healthPercent));
    return n;
}
