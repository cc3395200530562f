// Mission end test, ranks and result texts, by scoring kind.
#include "engine/game_profile.h"
#include "modes/mission_pictures.h"
#include "modes/mission_scoring.h"

#include <gtest/gtest.h>

#include <cmath>
#include <string>

namespace {
// A block of the kind with rank thresholds 40, 30, 20, 10, 5 (times or counts by the kind).
CBattleSetup Block(uint8_t kind, uint8_t targets = 3) {
    CBattleSetup s{};
    s.scoringKind = kind;
    s.targetCount = targets;
    // The thresholds fall from best to worst, and a row's index is the rank it gives.
    const float rows[MISSION_RANK_ROWS] = {40, 30, 20, 10, 5};
    for (int i = 0; i < MISSION_RANK_ROWS; ++i) {
        // Fills the member that belongs to the kind. Kinds ranked by time read a float and the
        // others an integer count, so the wrong member would give meaningless thresholds.
        if (IsTimeScoringKind(kind))
            s.ranks[i].time = rows[i];
        else
            s.ranks[i].count = uint32_t(rows[i]);
    }
    return s;
}

// A battle under way: time left, the player standing, two teams standing.
CMissionMeasures Running() {
    // Value initialisation leaves both down flags false and all counters 0. With time on the clock
    // and two teams standing, nothing here ends a battle, so whatever a row changes is the sole
    // cause of its result.
    CMissionMeasures m{};
    m.timeLeft = 100;
    m.healthPercent = 50;
    m.escortHealthPercent = 50;
    m.standingTeams = 2;
    return m;
}
} // namespace

TEST(MissionScoring, RankByKind) {
    struct Row {
        const char* name;
        uint8_t kind;
        void (*set)(CMissionMeasures*);
        uint8_t rank;
    };
    // The rank is the index of the first threshold the measure exceeds; equal is not enough. A
    // time of 25 misses 40 and 30 but is above 20, giving rank 2, while 40 misses the first row
    // and gets rank 1. A measure above none of the five rows gets rank 5, the failed rank.
    const Row rows[] = {
        {"time above the best row", 0, [](CMissionMeasures* m) { m->timeLeft = 41; }, 0},
        {"time equal to a row misses it", 0, [](CMissionMeasures* m) { m->timeLeft = 40; }, 1},
        {"time just above the last row", 9, [](CMissionMeasures* m) { m->timeLeft = 5.5f; }, 4},
        {"time at the last row fails", 2, [](CMissionMeasures* m) { m->timeLeft = 5; }, 5},
        {"skill target kinds rank by time", 4, [](CMissionMeasures* m) { m->timeLeft = 25; }, 2},
        {"player down fails whatever the time", 0,
         [](CMissionMeasures* m) {
             // 90 s would be rank 0, so the 5 can only come from the player being down.
             m->timeLeft = 90;
             m->playerDown = true;
         },
         5},
        {"defeats above a row", 1, [](CMissionMeasures* m) { m->defeated = 31; }, 1},
        {"defeats equal to a row miss it", 1, [](CMissionMeasures* m) { m->defeated = 30; }, 2},
        {"defeats at the last row fail", 1, [](CMissionMeasures* m) { m->defeated = 5; }, 5},
        {"health percent", 6, [](CMissionMeasures* m) { m->healthPercent = 45; }, 0},
        {"best reflections", 7, [](CMissionMeasures* m) { m->bestReflections = 11; }, 3},
        {"escort's health, not the player's", 8,
         [](CMissionMeasures* m) {
             // The player's 100 would give rank 0. The expected 2 comes from the escort's 21,
             // which is just above the threshold of 20.
             m->healthPercent = 100;
             m->escortHealthPercent = 21;
         },
         2},
        {"escort down fails", 8,
         [](CMissionMeasures* m) {
             m->escortHealthPercent = 90;
             m->escortDown = true;
         },
         5},
        {"skill 2 successes", 11,
         [](CMissionMeasures* m) {
             // Skill 1 gets a count that would earn rank 0. Only the 6 of skill 2 explains rank 4,
             // being above 5 but not above 10.
             m->skillSuccesses[0] = 50;
             m->skillSuccesses[1] = 6;
         },
         4},
        {"skill 3 successes", 12, [](CMissionMeasures* m) { m->skillSuccesses[2] = 41; }, 0},
        {"a kind past the table is never ranked", 13, [](CMissionMeasures* m) { m->defeated = 99; }, 5},
    };
    for (const Row& r : rows) {
        CMissionMeasures m = Running();
        r.set(&m);
        EXPECT_EQ(MissionRank(Block(r.kind), m), r.rank) << r.name;
    }
}

TEST(MissionScoring, EndTestByKind) {
    struct Row {
        const char* name;
        uint8_t kind;
        void (*set)(CMissionMeasures*);
        bool over;
    };
    // Block asks for three targets unless told otherwise, so 2 goes on and 3 ends. Kind 5 holds
    // the successes of skill 3 against the same number, and 9 of skill 1 do not help. Kind 10
    // ranks by successes but does not end on them, not even at 99.
    const Row rows[] = {
        {"two teams standing go on", 0, [](CMissionMeasures*) {}, false},
        {"one team left ends kind 0", 0, [](CMissionMeasures* m) { m->standingTeams = 1; }, true},
        {"one team left ends kind 9", 9, [](CMissionMeasures* m) { m->standingTeams = 1; }, true},
        {"one team left ends the escort", 8, [](CMissionMeasures* m) { m->standingTeams = 0; }, true},
        {"one team left does not end defeats", 1, [](CMissionMeasures* m) { m->standingTeams = 1; }, false},
        {"targets short of the count", 2, [](CMissionMeasures* m) { m->targetsDestroyed = 2; }, false},
        {"targets reach the count", 2, [](CMissionMeasures* m) { m->targetsDestroyed = 3; }, true},
        {"skill 3 reaches the count", 5, [](CMissionMeasures* m) { m->skillSuccesses[2] = 3; }, true},
        {"another skill does not count", 5, [](CMissionMeasures* m) { m->skillSuccesses[0] = 9; }, false},
        {"skill successes never end kind 10", 10, [](CMissionMeasures* m) { m->skillSuccesses[0] = 99; },
         false},
        {"player down", 6, [](CMissionMeasures* m) { m->playerDown = true; }, true},
        {"escort down ends kind 8", 8, [](CMissionMeasures* m) { m->escortDown = true; }, true},
        {"escort down means nothing elsewhere", 1, [](CMissionMeasures* m) { m->escortDown = true; }, false},
        {"time out", 7, [](CMissionMeasures* m) { m->timeLeft = 0; }, true},
    };
    for (const Row& r : rows) {
        // Each row starts from a fresh battle, since both the row and the end test can write to
        // the measures.
        CMissionMeasures m = Running();
        r.set(&m);
        EXPECT_EQ(MissionBattleOver(Block(r.kind), &m), r.over) << r.name;
    }
}

TEST(MissionScoring, ClockBelowZeroEndsAtExactlyZero) {
    CMissionMeasures m = Running();
    m.timeLeft = -0.25f;
    EXPECT_TRUE(MissionBattleOver(Block(1), &m));
    // The end test writes the clock back, so whatever reads the time afterwards gets 0 and not a
    // small negative number.
    EXPECT_EQ(m.timeLeft, 0.0f);
}

TEST(MissionScoring, HealthPercentTruncates) {
    // 999 of 1000 is 99.9 percent and shows 99, so 100 is kept for full health. At the low end a
    // fighter with 0.5 left shows 0 while still having health.
    EXPECT_EQ(HealthPercent(999, 1000), 99u);
    EXPECT_EQ(HealthPercent(1000, 1000), 100u);
    EXPECT_EQ(HealthPercent(0.5f, 1000), 0u);
    // A negative value must be caught before it becomes unsigned, where it has no valid result.
    EXPECT_EQ(HealthPercent(-3, 1000), 0u);
    // A maximum of 0 gives 0 instead of a division by zero.
    EXPECT_EQ(HealthPercent(10, 0), 0u);
}

TEST(MissionScoring, TimeFormat) {
    // 125.25 s is two minutes and 5.25 s; the seconds are padded to two digits, the minutes are
    // not. 59.125 is exact as a float and ends in .12, so rounding halves up to .13 would fail
    // here.
    const std::pair<float, const char*> rows[] = {
        {0.0f, "0:00.00"},
        {3.75f, "0:03.75"},
        {65.5f, "1:05.50"},
        {125.25f, "2:05.25"},
        {600.0f, "10:00.00"},
        {59.125f, "0:59.12"},
        {-4.0f, "0:00.00"},
        // Past what the minutes can count (a damaged record, a limit of 1e32 s): the largest
        // time the format shows; not a number shows 0.
        {9.9e16f, "2147483647:59.99"},
        {1e32f, "2147483647:59.99"},
        {INFINITY, "2147483647:59.99"},
        {-INFINITY, "0:00.00"},
        {NAN, "0:00.00"},
    };
    for (const auto& [seconds, text] : rows) {
        // The longest text, with ten digits of minutes, takes 16 characters and the terminator.
        char out[24];
        FormatMissionTime(seconds, out, sizeof out);
        EXPECT_STREQ(out, text) << seconds;
    }
}

TEST(MissionScoring, CountersShowTheLastThreeDigitsFromAThousandOn) {
    // Below 1000 the number is written without padding. From 1000 on it is the remainder by 1000
    // with leading zeros, so 1005 gives 005 and 4294967295 gives 295.
    const std::pair<uint32_t, const char*> rows[] = {
        {0, "0"},      {7, "7"},      {42, "42"},      {999, "999"},        {1000, "000"},
        {1005, "005"}, {1042, "042"}, {123456, "456"}, {UINT32_MAX, "295"},
    };
    for (const auto& [value, text] : rows) {
        // Room for exactly three digits and the terminator; a fourth digit would overrun it.
        char out[4];
        MissionCounterDigits(value, out);
        EXPECT_STREQ(out, text) << value;
    }
}

TEST(MissionScoring, BestResultOfTheListByKind) {
    struct Row {
        uint8_t kind;
        uint8_t rank;
        const char* text;
    };
    // "%d只", "%d％", "%d次"
    const Row rows[] = {
        {0, 2, "1:05.50"},    {9, 0, "1:05.50"},    {1, 1, "12\xd6\xbb"},  {6, 0, "12\xa3\xa5"},
        {8, 3, "12\xa3\xa5"}, {7, 4, "12\xb4\xce"}, {11, 0, "12\xb4\xce"}, {1, 5, "-"},
        {0, 5, "-"},          {13, 0, "-"},
    };
    for (const Row& r : rows) {
        // The record carries a value and a time at once, so the text shows which one the kind
        // picked: 65.5 s for kinds 0 and 9, and 12 with the kind's unit for the others. Rank 5
        // gives a dash although both are filled in, and so does kind 13, which is past the table.
        tag_KLDMISSIONRECORD record{r.rank, {}, 12, 65.5f};
        char out[24];
        FormatMissionBest(record, r.kind, out, sizeof out);
        EXPECT_STREQ(out, r.text) << int(r.kind) << " rank " << int(r.rank);
    }
}

TEST(MissionScoring, ResultWindowLinesByKind) {
    struct Row {
        uint8_t kind;
        std::string values; // the lines' values joined by '|'
        bool escort;
    };
    // ": %d回", ": %d％"
    const Row rows[] = {
        {0, ": 1:05.50|: 50\xa3\xa5", false},
        {1, ": 7|: 50\xa3\xa5", false},
        {6, ": 7|: 50\xa3\xa5", false}, // ranked by health, shows the defeats first
        {7, ": 4|: 50\xa3\xa5", false},
        {4, ": 1:05.50|: 9\xbb\xd8|: 50\xa3\xa5", false},
        {12, ": 3\xbb\xd8|: 8\xbb\xd8|: 50\xa3\xa5", false},
        {8, ": 1:05.50|: 20\xa3\xa5", true},
    };
    for (const Row& r : rows) {
        // Every measure gets a number of its own, with the player's 50 percent coming from
        // Running, so each value in the joined text points to its source. Kind 4 shows the 9 uses
        // of skill 2, kind 12 the 3 successes and 8 uses of skill 3, and kind 8 the escort's 20 in
        // place of the player's 50.
        CMissionMeasures m = Running();
        m.timeLeft = 65.5f;
        m.defeated = 7;
        m.bestReflections = 4;
        m.skillSuccesses[2] = 3;
        m.skillUses[1] = 9;
        m.skillUses[2] = 8;
        m.escortHealthPercent = 20;
        CMissionResultLine lines[MISSION_RESULT_LINES];
        bool escort = false;
        // The returned count limits the loop below, because entries past it are not filled for
        // this kind.
        const uint32_t n = MissionResultLines(Block(r.kind), m, lines, &escort);
        std::string values;
        for (uint32_t i = 0; i < n; ++i)
            values += (i ? "|" : "") + std::string(lines[i].value);
        // Comparing the joined text checks the number and the order of the lines along with their
        // values.
        EXPECT_EQ(values, r.values) << int(r.kind);
        EXPECT_EQ(escort, r.escort) << int(r.kind);
    }
}
