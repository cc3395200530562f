// The damage formula over the defender's state, the attacker's team and power, the minimum of
// one, the hit that may not kill, the burst gauges it fills and the knock-out at 0 HP.
#include "fighter/chara.h"
#include "tests/support/fighter_kit.h"

#include <gtest/gtest.h>

namespace {
// Each test sets up a defender t on team 0 and an attacker a on team 1, writes the fields it
// depends on straight into them, calls ApplyDamage on t and reads back HP, state, gauges and
// counters. The call takes the base damage, the hit's type, the attacker or null, and a flag that
// is 0 for a hit that may not kill. Both fighters start at 600 HP with neutral factors, so an
// expected number comes only from what a row changes. Messages the hit sends out are caught by the
// recorder and checked there.
struct Damage : ::testing::Test {
    FighterKit kit;
    SendRecorder sent;
    CChara* t = nullptr; // the defender
    CChara* a = nullptr; // the attacker
    void SetUp() override {
        ASSERT_TRUE(kit.Load(FighterKit::Chara()));
        t = kit.Fighter(1, 0);
        a = kit.Fighter(2, 1);
        for (CChara* f : {t, a}) {
            f->hp = f->shownHp = 600;
            f->damageFactor = 1;
            f->burstGainFactor = 1;
        }
    }
};
} // namespace

// The multipliers combine before the fraction is cut: a team-mate at power 2 deals 100 * 1.25 *
// 0.5 = 62.5, taken as 62. The minimum of one applies after the factors, so a factor of 0 still
// costs 1 HP, while a base damage of 0 costs nothing even at power 3.
TEST_F(Damage, TheFormulaByStateTeamAndPower) {
    const struct {
        const char* row;
        int16_t damage;
        float factor;
        // The reaction the defender is already in and the type of the new hit are separate inputs:
        // in reaction 10, a type 4 hit takes 33 of 100 but a type 10 hit takes all 100.
        uint8_t state, reaction, type;
        bool attacker, sameTeam;
        uint8_t power;
        float taken;
    } rows[] = {
        {"plain", 100, 1, CHARA_FREE, 0, 4, true, false, 0, 100},
        {"power level 1", 100, 1, CHARA_FREE, 0, 4, true, false, 1, 110},
        {"power level 2", 100, 1, CHARA_FREE, 0, 4, true, false, 2, 125},
        {"power level 3", 100, 1, CHARA_FREE, 0, 4, true, false, 3, 150},
        {"power above 3", 100, 1, CHARA_FREE, 0, 4, true, false, 7, 150},
        {"a team-mate, power 2", 100, 1, CHARA_FREE, 0, 4, true, true, 2, 62},
        {"juggled by a light hit", 100, 1, CHARA_BLOWN_AWAY, 10, 4, true, false, 0, 33},
        {"juggled by a blow-away", 100, 1, CHARA_BLOWN_AWAY, 10, 10, true, false, 0, 100},
        {"bound", 100, 1, CHARA_HIT_STUN, 12, 12, false, false, 0, 50},
        {"held in a bind of type 15", 101, 1, CHARA_HIT_STUN, 15, 15, false, false, 0, 50},
        {"handicap factor", 100, 2.5f, CHARA_FREE, 0, 4, false, false, 0, 250},
        {"at least one", 1, 0.5f, CHARA_FREE, 0, 4, false, false, 0, 1},
        {"no damage stays none", 0, 1, CHARA_FREE, 0, 4, true, false, 3, 0},
        {"no damage factor", 100, 0, CHARA_FREE, 0, 4, false, false, 0, 1},
        {"the fraction is cut", 99, 0.5f, CHARA_FREE, 0, 4, false, false, 0, 49},
    };
    for (const auto& r : rows) {
        // HP is refilled for each row; the largest loss is 250, so no row reaches the knock-out
        // path, which would change the state.
        t->hp = 600;
        t->damageFactor = r.factor;
        t->state = r.state;
        t->reactionType = r.reaction;
        a->team = r.sameTeam ? t->team : uint8_t(t->team + 1);
        a->powerLevel = r.power;
        t->ApplyDamage(r.damage, r.type, r.attacker ? a : nullptr, 1);
        EXPECT_FLOAT_EQ(600 - t->hp, r.taken) << r.row;
    }
}

// The gauges fill from the damage after the defender's factor, here 50 * 2 = 100, and the counters
// add that same figure.
TEST_F(Damage, BurstGaugesAndCountersFill) {
    t->damageFactor = 2;
    t->burstGainFactor = 0.5f;
    t->ApplyDamage(50, 4, a, 1); // d = 100
    // The defender gains 100 * 2 * 0.2 * 0.5 = 20, scaled by its own gain factor; the attacker
    // also gains 20, at half the rate but with its factor still 1.
    EXPECT_FLOAT_EQ(t->burstGauge, 100 * 2 * 0.2f * 0.5f);
    EXPECT_FLOAT_EQ(a->burstGauge, 100 * 2 * 0.1f);
    EXPECT_EQ(t->stats.counters[STAT_DAMAGE_TAKEN], 100u);
    EXPECT_EQ(a->stats.counters[STAT_DAMAGE_DEALT], 100u);
    EXPECT_EQ(a->stats.counters[STAT_COMBO_DAMAGE], 100u);
    // Capped at 100; nothing fills while the burst is on or once the fighter has no HP.
    t->burstGauge = 95;
    // This hit would add another 20 and bring the gauge to 115, so the cap is what leaves 100.
    t->ApplyDamage(50, 4, a, 1);
    EXPECT_FLOAT_EQ(t->burstGauge, 100);
    t->burst = 1;
    t->burstGauge = 10;
    t->ApplyDamage(50, 4, nullptr, 1);
    EXPECT_FLOAT_EQ(t->burstGauge, 10);
    t->burst = 0;
    t->hp = 0;
    // Training rules out a knock-out, which would itself zero the gauge; the unchanged 10
    // therefore shows that nothing was added.
    t->training = 1;
    a->burstGauge = 0;
    t->ApplyDamage(50, 4, a, 1);
    EXPECT_FLOAT_EQ(t->burstGauge, 10);
    EXPECT_FLOAT_EQ(a->burstGauge, 0);
}

// A hit that may not kill stops at 1 HP; it never raises HP (a fighter already at or below 1,
// a knocked-out one at 0 that is still hittable), and what it takes is what the counters add.
TEST_F(Damage, AHitThatMayNotKillLeavesOneHpAndNeverHeals) {
    // The counters record HP really lost, not the strength of the hit: a 50-point hit on 10 HP
    // counts 9, and one on 0.5 HP counts 0 and leaves the 0.5 as it was.
    const struct {
        const char* row;
        float hp;
        uint8_t state;
        float after;
        uint32_t taken;
    } rows[] = {
        {"from 10", 10, CHARA_FREE, 1, 9},
        {"at 1", 1, CHARA_FREE, 1, 0},
        {"below 1", 0.5f, CHARA_FREE, 0.5f, 0},
        {"knocked out", 0, CHARA_DOWN, 0, 0},
        {"more than the hit", 600, CHARA_FREE, 550, 50},
    };
    for (const auto& r : rows) {
        t->hp = r.hp;
        t->state = r.state;
        t->SetMotion(t->motionTable[34], 1, 1);
        // Counters add up across hits, so both fighters' are cleared to let each row check its own
        // amount.
        t->stats = {};
        a->stats = {};
        t->ApplyDamage(50, 4, a, 0);
        EXPECT_FLOAT_EQ(t->hp, r.after) << r.row;
        EXPECT_EQ(t->state, r.state) << r.row;
        EXPECT_EQ(t->stats.counters[STAT_DAMAGE_TAKEN], r.taken) << r.row;
        EXPECT_EQ(a->stats.counters[STAT_DAMAGE_DEALT], r.taken) << r.row;
        EXPECT_EQ(a->stats.counters[STAT_COMBO_DAMAGE], r.taken) << r.row;
    }
}

// The fall follows from the reaction the defender was in, since the hit is of type 4 in every row.
// Reactions 4, 6 and 9 lead to motion role 35 and reaction 11, while 0 and 7 lead to role 34 and
// reaction 10. A defender already in 10 or 11 keeps both its reaction and its current motion.
TEST_F(Damage, ALethalHitKnocksOut) {
    const struct {
        uint8_t reaction;
        uint8_t role, reactionAfter;
    } rows[] = {{0, 34, 10}, {4, 35, 11}, {6, 35, 11}, {9, 35, 11}, {7, 34, 10}, {10, 0, 10}, {11, 0, 11}};
    for (const auto& r : rows) {
        t->hp = 10;
        t->state = CHARA_HIT_STUN;
        t->reactionType = r.reaction;
        // Role 0 is the starting motion, so the rows for reactions 10 and 11 expect to find it
        // still playing.
        t->SetMotion(t->motionTable[0], 1, 1);
        t->mp = 80;
        t->burst = 1;
        // The gauges, MP, burst and forced-down flag start non-zero so that the knock-out's
        // clearing of them shows.
        t->burstGauge = t->escapeGauge = 0.5f;
        t->skillGauges[0] = t->skillGauges[1] = t->skillGauges[2] = 0.5f;
        t->forcedDown = 1;
        t->ApplyDamage(50, 4, nullptr, 1);
        EXPECT_FLOAT_EQ(t->hp, 0) << int(r.reaction);
        EXPECT_EQ(t->state, CHARA_DOWN) << int(r.reaction);
        EXPECT_FLOAT_EQ(t->stateTimer, 2.0f) << int(r.reaction);
        EXPECT_EQ(t->reactionType, r.reactionAfter) << int(r.reaction);
        EXPECT_EQ(t->motion, t->motionTable[r.role]) << int(r.reaction);
        EXPECT_FLOAT_EQ(t->mp, 0);
        EXPECT_EQ(t->burst, 0);
        EXPECT_FLOAT_EQ(t->burstGauge + t->escapeGauge, 0);
        EXPECT_FLOAT_EQ(t->skillGauges[0] + t->skillGauges[1] + t->skillGauges[2], 0);
        EXPECT_EQ(t->forcedDown, 0);
    }
}

TEST_F(Damage, TheWinnerOfAKnockOutCallsOutAndCountsIt) {
    t->hp = 10;
    t->ApplyDamage(50, 4, a, 1);
    EXPECT_EQ(a->stats.counters[STAT_KNOCKOUTS], 1u);
    std::vector<SentEvent> voices = sent.Of(SENT_VOICE);
    ASSERT_EQ(voices.size(), 1u);
    EXPECT_EQ(voices[0].id, 2);
    EXPECT_EQ(voices[0].fighter, a->GetFighterIndex());
    // An attacker that is itself down or stunned neither calls nor counts.
    for (uint8_t s : {CHARA_DOWN, CHARA_HIT_STUN}) {
        sent.Clear();
        t->hp = 10;
        // The previous knock-out left the defender down, so it is put back on its feet for the
        // next hit to knock it out afresh.
        t->state = CHARA_FREE;
        a->state = s;
        t->ApplyDamage(50, 4, a, 1);
        // This confirms that the knock-out did happen, so the missing call is due to the
        // attacker's state.
        EXPECT_EQ(t->state, CHARA_DOWN);
        EXPECT_EQ(sent.Count(SENT_VOICE), 0u) << int(s);
        // The count is never reset here: it stays at the 1 earned by the first knock-out.
        EXPECT_EQ(a->stats.counters[STAT_KNOCKOUTS], 1u) << int(s);
    }
}

// HP still drops to 0 in these cases, but the rest of the knock-out is skipped: no change of
// state, no emptied MP and no restarted timer.
TEST_F(Damage, SomeFightersReachZeroWithoutAKnockOut) {
    const struct {
        const char* row;
        uint8_t state, training;
        uint8_t role;
    } rows[] = {
        {"in training", CHARA_FREE, 1, 0},
        {"held", CHARA_HELD, 0, 0},
        {"already down in its fall", CHARA_DOWN, 0, 34},
    };
    for (const auto& r : rows) {
        t->hp = 10;
        t->mp = 50;
        t->state = r.state;
        t->training = r.training;
        t->SetMotion(t->motionTable[r.role], 1, 1);
        // A knock-out would set the timer to 2 and MP to 0. The row that starts in the down state
        // depends on these two values, because its state would read the same either way.
        t->stateTimer = 0.5f;
        t->ApplyDamage(50, 4, a, 1);
        EXPECT_FLOAT_EQ(t->hp, 0) << r.row;
        EXPECT_EQ(t->state, r.state) << r.row;
        EXPECT_FLOAT_EQ(t->mp, 50) << r.row;
        EXPECT_FLOAT_EQ(t->stateTimer, 0.5f) << r.row;
    }
}
