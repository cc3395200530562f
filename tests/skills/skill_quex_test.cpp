// Quex's skills in a battle on the sample data: the ring volleys by charge, the area burst, and
// the weapon combo whose three strikes each arm anew.
#include "fighter/chara.h"
#include "fighter/player_chara.h"
#include "skills/skill_steps.h"
#include "tests/support/skill_battle.h"

#include <gtest/gtest.h>

namespace {
const uint32_t kQuex = 12;
struct QuexSkills : SkillBattle {};
} // namespace

// One volley of four below a full charge; at full a second one 0.4 s after the first; without
// a target the ring leans forward and its shots have none.
TEST_F(QuexSkills, RingVolleysByCharge) {
    const struct {
        float hold;
        SkillOpponent against;
        size_t shots;
    } rows[] = {{0, OPPONENT_STANDING, 4},
                {0.6f, OPPONENT_GUARDING, 4},
                {1.3f, OPPONENT_STANDING, 8},
                {0, OPPONENT_NONE, 4}};
    for (const auto& r : rows) {
        SCOPED_TRACE(r.hold);
        BeginBattle(kQuex, r.against);
        const SkillRun run = RunSkill(user, {0, 1, r.hold}, 8);
        ASSERT_TRUE(run.ended);
        const std::vector<SentEvent> shots = ShotsBy(user);
        ASSERT_EQ(shots.size(), r.shots);
        const CkldVector3 flat = FlatForward(user);
        for (const SentEvent& s : shots) {
            EXPECT_EQ(s.codes[0], 99);
            EXPECT_NEAR(s.direction.Dot(&flat), opponent ? 0.0f : 0.7071f, 2e-3);
            EXPECT_EQ(s.target, opponent ? opponent->GetFighterIndex() : 0xFF);
        }
        if (r.shots == 8) {
            EXPECT_NEAR(run.shotTimes[4] - run.shotTimes[0], 0.4f, 0.02f);
        }
        EXPECT_EQ(user->stats.counters[SKILL_DONE_SECOND], 1u);
    }
}

// The burst is made at point 0 after the wind-up, with the target when there is one.
TEST_F(QuexSkills, BurstAtTheHand) {
    for (SkillOpponent against : {OPPONENT_STANDING, OPPONENT_NONE}) {
        SCOPED_TRACE(int(against));
        BeginBattle(kQuex, against);
        const SkillRun run = RunSkill(user, {0, 2, 0}, 8);
        ASSERT_TRUE(run.ended);
        const std::vector<SentEvent> shots = ShotsBy(user);
        ASSERT_GE(shots.size(), 1u);
        EXPECT_EQ(shots[0].codes[0], 100);
        EXPECT_EQ(shots[0].target, opponent ? opponent->GetFighterIndex() : 0xFF);
        EXPECT_NEAR(run.shotTimes[0], 1.2f + 0.6f + 0.35f, 0.04f);
        EXPECT_EQ(run.darkness, 192);
        EXPECT_EQ(user->stats.counters[SKILL_DONE_THIRD], 1u);
    }
}

// The combo's strikes: mask 1 (power 40) for the first strike, 6 (180) through the second and
// the first 1.2 s of the last, 26 (250) to the end; each new strike starts with an empty hit
// record. 2.8 + 0.6 + 1.8 + 4.8 s in all.
TEST_F(QuexSkills, ComboStrikesByStage) {
    BeginBattle(kQuex, OPPONENT_STANDING);
    struct Seen {
        uint8_t mask;
        int16_t damage;
        float from; // seconds from the start
    };
    std::vector<Seen> stages;
    float seconds = 0;
    bool clearedOnEachChange = true;
    eachFrame = [&] {
        seconds += 0.017f;
        if (user->state != CHARA_SKILL) return;
        const uint8_t mask = user->activeHitMask;
        if (mask && (stages.empty() || stages.back().mask != mask)) {
            stages.push_back({mask, user->attackDamage, seconds});
            clearedOnEachChange = clearedOnEachChange && user->hitMask == 0;
        }
    };
    const SkillRun run = RunSkill(user, {1, 0, 0}, 14);
    eachFrame = nullptr;
    ASSERT_TRUE(run.ended);
    EXPECT_NEAR(run.seconds, 2.8f + 0.6f + 1.8f + 4.8f, 0.1f);
    ASSERT_EQ(stages.size(), 3u);
    const Seen expected[3] = {{1, 40, 2.8f}, {6, 180, 3.4f}, {26, 250, 6.4f}};
    for (int k = 0; k < 3; ++k) {
        EXPECT_EQ(stages[k].mask, expected[k].mask) << k;
        EXPECT_EQ(stages[k].damage, expected[k].damage) << k;
        EXPECT_NEAR(stages[k].from, expected[k].from, 0.05f) << k;
    }
    EXPECT_TRUE(clearedOnEachChange);
    EXPECT_EQ(user->stats.counters[SKILL_DONE_FOURTH], 1u);
}
