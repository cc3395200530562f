// Survival run rules: battle sizes by wins, opponents drawn from characters 0-15, the carried
// health, the run totals and the unlock notices.
#include "modes/survival_rules.h"

#include <gtest/gtest.h>

#include <cstdlib>
#include <set>
#include <string>

// The rows sit on both sides of each step: the field grows from two fighters to three at 10 wins
// and to four at 15, and the time limit rises to 300 at 10. Level and damage start over at each
// step. 14 wins are four past the step at 10, so they give level 4 and damage 5, while 15 wins
// drop back to 0 and 1. The row for 30 wins matches the one for 19, which holds the level at its
// cap.
TEST(SurvivalRules, BattlesGrowWithTheWins) {
    struct Row {
        uint32_t wins;
        uint8_t fighters;
        float time;
        uint8_t level, damage;
    };
    const Row rows[] = {
        {0, 2, 200, 0, 1}, {1, 2, 200, 0, 1}, {9, 2, 200, 4, 5},   {10, 3, 300, 0, 1},
        {14, 3, 300, 4, 5}, {15, 4, 300, 0, 1}, {19, 4, 300, 4, 5}, {30, 4, 300, 4, 5},
    };
    for (const Row& r : rows) {
        const CSurvivalBattleRules b = SurvivalBattleRules(r.wins);
        EXPECT_EQ(b.fighters, r.fighters) << r.wins;
        EXPECT_EQ(b.timeLimit, r.time) << r.wins;
        EXPECT_EQ(b.comLevel, r.level) << r.wins;
        EXPECT_EQ(b.damageIndex, r.damage) << r.wins;
    }
}

TEST(SurvivalRules, OpponentsComeFromTheFirstSixteenCharacters) {
    for (unsigned seed = 1; seed <= 40; ++seed) {
        srand(seed);
        // One array goes through all the draws of a seed, carrying who was met from battle to
        // battle. It is zeroed again for the next seed, so each run starts with nobody met.
        uint8_t met[SURVIVAL_MET_SIZE] = {};
        std::set<uint8_t> firstTen;
        for (uint32_t w = 0; w < 10; ++w) {
            const uint8_t id = DrawSurvivalOpponent(w, 1, met);
            EXPECT_LT(id, 16);
            firstTen.insert(id);
        }
        // Ten battles, ten different characters.
        EXPECT_EQ(firstTen.size(), 10u) << seed;
        // These battles have two opponents, who must differ from each other. They need not be new
        // to the run: five battles take ten draws, and the first ten left only six characters.
        for (uint32_t w = 10; w < 15; ++w) {
            const uint8_t a = DrawSurvivalOpponent(w, 1, met), b = DrawSurvivalOpponent(w, 2, met);
            EXPECT_NE(a, b) << seed << " battle " << w + 1;
            EXPECT_LT(b, 16);
        }
        for (uint8_t i = 1; i <= 3; ++i)
            EXPECT_LT(DrawSurvivalOpponent(20, i, met), 16);
    }
}

TEST(SurvivalRules, CarriedHealth) {
    struct Row {
        float hp, left;
        int16_t max, carried;
    };
    // Time left adds a point per second, and the sum is truncated and capped at the maximum: 500 +
    // 120.5 gives 620, and 900 + 150 stops at 1000. Negative time takes nothing away, so 1 with -3
    // stays 1.
    const Row rows[] = {
        {512.75f, 0.0f, 1000, 512}, // no time left: exactly the health left, truncated
        {500, 120.5f, 1000, 620},   {900, 150, 1000, 1000}, {1, -3, 1000, 1}, {0, 0, 1000, 0},
    };
    for (const Row& r : rows)
        EXPECT_EQ(CarriedHealth(r.hp, r.left, r.max), r.carried) << r.hp << " + " << r.left;
}

TEST(SurvivalRules, TotalsSumTheBattles) {
    CSurvivalTotals t{};
    CCharaStats won{}, lost{};
    won.counters[STAT_KNOCKOUTS] = 1;
    won.counters[STAT_DAMAGE_TAKEN] = 300;
    won.counters[STAT_BEST_COMBO_HITS] = 7;
    won.counters[STAT_REACTIONS_CAUSED] = 20;
    won.counters[STAT_SKILL_A0 + 2] = 2;
    won.counters[STAT_DAMAGE_DEALT] = 999; // not a total
    lost.counters[STAT_DAMAGE_TAKEN] = 1000;
    lost.counters[STAT_BEST_COMBO_HITS] = 4;
    lost.counters[STAT_BURSTS] = 1;
    lost.counters[STAT_SKILL_B0 + 1] = 1;
    // The time fought is the limit less the time left: 200 - 150.5 = 49.5, then the full 200 of
    // the lost battle, 249.5 in all. Counters add up, but the best combo keeps the larger of 7 and
    // 4.
    AddSurvivalBattle(&t, won, 200, 150.5f);
    AddSurvivalBattle(&t, lost, 200, 0);
    EXPECT_FLOAT_EQ(t.battleTime, 249.5f);
    EXPECT_EQ(t.stats.counters[STAT_KNOCKOUTS], 1u);
    EXPECT_EQ(t.stats.counters[STAT_DAMAGE_TAKEN], 1300u);
    EXPECT_EQ(t.stats.counters[STAT_BEST_COMBO_HITS], 7u);
    EXPECT_EQ(t.stats.counters[STAT_REACTIONS_CAUSED], 20u);
    EXPECT_EQ(t.stats.counters[STAT_BURSTS], 1u);
    EXPECT_EQ(t.stats.counters[STAT_SKILL_A0 + 2], 2u);
    EXPECT_EQ(t.stats.counters[STAT_SKILL_B0 + 1], 1u);
    EXPECT_EQ(t.stats.counters[STAT_DAMAGE_DEALT], 0u);
    CSurvivalRecordLine lines[SURVIVAL_RECORD_LINES];
    SurvivalRecordLines(t, 1, lines);
    EXPECT_STREQ(lines[0].value, ": 1");
    EXPECT_STREQ(lines[2].value, ": 4:09.50");
    EXPECT_STREQ(lines[3].value, ": 1300"); // the damage taken, not dealt
    EXPECT_STREQ(lines[5].value, ": 7");
}

TEST(SurvivalRules, UnlockNotices) {
    struct Row {
        uint32_t best, wins;
        int notice; // 0 none, 1 first map, 2 both, 3 second
    };
    // A notice needs its threshold, 5 or 10 wins, to lie above the old best and within the new
    // wins. Best 4 with 12 wins passes both; best 5 with 10 wins passes only the second.
    const Row rows[] = {
        {0, 4, 0}, {0, 5, 1}, {4, 9, 1}, {0, 10, 2}, {4, 12, 2}, {5, 10, 3}, {9, 11, 3}, {5, 9, 0}, {10, 20, 0},
    };
    const std::string first = SurvivalUnlockNotice(0, 5), both = SurvivalUnlockNotice(0, 10),
                      second = SurvivalUnlockNotice(5, 10);
    // The expected texts come from the function itself, so they must differ or the table below
    // could not tell one notice from another.
    EXPECT_NE(first, both);
    EXPECT_NE(first, second);
    EXPECT_NE(both, second);
    const std::string expected[4] = {"", first, both, second};
    for (const Row& r : rows)
        EXPECT_EQ(SurvivalUnlockNotice(r.best, r.wins), expected[r.notice]) << r.best << " " << r.wins;
}
