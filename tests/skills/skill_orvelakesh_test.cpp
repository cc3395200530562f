// Orvelakesh's skills in a battle on the sample data: the dash strike, the beam by power level,
// the cartridge bits that raise it, the bits' big beam that uses it up, and the final skill's
// trap, second model, shots and beam.
#include "engine/math/matrix.h"
#include "fighter/chara.h"
#include "fighter/player_chara.h"
#include "skills/skill_steps.h"
#include "tests/support/skill_battle.h"

#include <algorithm>
#include <cmath>
#include <gtest/gtest.h>

namespace {
const uint32_t kOrvelakesh = 13;
struct OrvelakeshSkills : SkillBattle {
    void SetLevel(uint8_t level) {
        user->powerLevel = level;
        user->powerTime = 15;
    }
};
} // namespace

// The dash strikes a fighter in its way once, and ends after its wind-up, 0.9 s of dash and
// 0.7 s of recovery.
TEST_F(OrvelakeshSkills, DashStrikesOnce) {
    BeginBattle(kOrvelakesh, OPPONENT_STANDING);
    // The opponent 20 units ahead.
    opponent->position = user->position + FlatForward(user) * 20;
    const float hp = opponent->hp;
    int hits = 0;
    float last = hp;
    eachFrame = [&] {
        if (opponent->hp < last) ++hits;
        last = opponent->hp;
    };
    const SkillRun run = RunSkill(user, {0, 0, 0}, 8);
    eachFrame = nullptr;
    ASSERT_TRUE(run.ended);
    EXPECT_NEAR(run.seconds, 1.2f + 0.2f + 0.9f + 0.7f, 0.06f);
    EXPECT_LT(opponent->hp, hp);
    EXPECT_EQ(hits, 1);
    EXPECT_EQ(user->activeHitMask, 0);
    EXPECT_EQ(user->stats.counters[SKILL_DONE_FIRST], 1u);
}

// The power level sets the wind-up (0.85 s + 0.2 s a level), the beam's strength (0.3 a level)
// and its length, and how many cartridges it loads.
TEST_F(OrvelakeshSkills, BeamByPowerLevel) {
    const float length[4] = {1.5f, 3, 3.5f, 4};
    for (uint8_t level = 0; level <= 3; ++level) {
        SCOPED_TRACE(int(level));
        BeginBattle(kOrvelakesh, OPPONENT_STANDING);
        SetLevel(level);
        const SkillRun run = RunSkill(user, {0, 1, 0}, 10);
        ASSERT_TRUE(run.ended);
        const float windUp = 0.85f + 0.2f * level;
        EXPECT_NEAR(run.seconds, windUp + length[level] + 0.6f, 0.06f);
        const std::vector<SentEvent> shots = ShotsBy(user);
        ASSERT_GE(shots.size(), 1u);
        EXPECT_EQ(shots[0].codes[0], 105);
        EXPECT_NEAR(shots[0].value, 0.3f * level, 1e-4);
        EXPECT_NEAR(run.shotTimes[0], windUp, 0.03f);
        // Cartridges load once the wind-up motion (1.2 s here) has played: one at most below
        // the top level, up to six at it.
        const size_t cartridges = CountOf(run.effects, 52);
        EXPECT_LE(cartridges, level < 3 ? 1u : 6u);
        if (level == 3) {
            EXPECT_GE(cartridges, 1u);
        }
        EXPECT_EQ(CountOf(run.effects, 382) > 0, level == 3);
        EXPECT_EQ(user->stats.counters[SKILL_DONE_SECOND], 1u);
    }
}

// Each load raises the power level by one: bit 0, then bit 1, then bits 2 and 3 together,
// mirrored left and right; at the top level the skill ends on its first call uncounted.
TEST_F(OrvelakeshSkills, CartridgeBitRaisesThePowerLevel) {
    const struct {
        uint8_t level, after;
        int bits[2]; // the bits loaded, -1 none
    } rows[] = {{0, 1, {0, -1}}, {1, 2, {1, -1}}, {2, 3, {2, 3}}, {3, 3, {-1, -1}}};
    for (const auto& r : rows) {
        SCOPED_TRACE(int(r.level));
        BeginBattle(kOrvelakesh, OPPONENT_STANDING);
        ASSERT_GE(user->bitCount, 4);
        SetLevel(r.level);
        const SkillRun run = RunSkill(user, {0, 2, 0}, 6);
        ASSERT_TRUE(run.ended);
        EXPECT_EQ(user->powerLevel, r.after);
        if (r.level == 3) {
            EXPECT_LT(run.seconds, 0.05f);
            EXPECT_EQ(user->stats.counters[SKILL_DONE_THIRD], 0u);
            continue;
        }
        EXPECT_NEAR(run.seconds, 2.6f, 0.06f);
        for (int b : r.bits)
            if (b >= 0) {
                EXPECT_EQ(user->bits[b].type, 11) << b;
            }
        if (r.bits[1] >= 0) {
            EXPECT_FLOAT_EQ(user->bits[2].homeOffset.x, -user->bits[3].homeOffset.x);
            EXPECT_FLOAT_EQ(user->bits[2].homeOffset.y, user->bits[3].homeOffset.y);
        }
        EXPECT_NEAR(user->bits[r.bits[0]].homeOffset.Length(), 5, 1e-4);
        EXPECT_EQ(user->stats.counters[SKILL_DONE_THIRD], 1u);
    }
}

// Without a target the big beam ends uncounted: after its 1.6 s of bit release below the top
// level, at once at the top level.
TEST_F(OrvelakeshSkills, BigBeamWithoutTargetEndsEarly) {
    const struct {
        uint8_t level;
        float seconds;
    } rows[] = {{0, 1.6f}, {2, 1.6f}, {3, 0.017f}};
    for (const auto& r : rows) {
        SCOPED_TRACE(int(r.level));
        BeginBattle(kOrvelakesh, OPPONENT_NONE);
        SetLevel(r.level);
        const SkillRun run = RunSkill(user, {1, 0, 0}, 10);
        ASSERT_TRUE(run.ended);
        EXPECT_NEAR(run.seconds, r.seconds, 0.04f);
        EXPECT_TRUE(run.shots.empty());
        EXPECT_EQ(user->stats.counters[SKILL_DONE_FOURTH], 0u);
    }
}

// With a target the bits take the four corners around it, the main beam and one beam per bit
// fire, one final blast follows, and the power level is used up.
TEST_F(OrvelakeshSkills, BigBeamWithTheBits) {
    for (uint8_t level : {0, 3}) {
        SCOPED_TRACE(int(level));
        BeginBattle(kOrvelakesh, OPPONENT_STANDING);
        SetLevel(level);
        CkldVector3 corners[4];
        bool deployed = false;
        eachFrame = [&] {
            if (deployed || user->bits[3].type != 12) return;
            deployed = true;
            CkldVector3 body;
            opponent->GetBodySphereCentre(&body);
            for (int n = 0; n < 4; ++n)
                corners[n] = user->bits[n].homeOffset - body;
        };
        const SkillRun run = RunSkill(user, {1, 0, 0}, 20);
        eachFrame = nullptr;
        ASSERT_TRUE(run.ended);
        ASSERT_TRUE(deployed);
        const float expected[4][2] = {{80, 80}, {80, -80}, {-80, -80}, {-80, 80}};
        for (int n = 0; n < 4; ++n) {
            EXPECT_NEAR(corners[n].x, expected[n][0], 0.05f) << n;
            EXPECT_NEAR(corners[n].y, 20, 0.05f) << n;
            EXPECT_NEAR(corners[n].z, expected[n][1], 0.05f) << n;
        }
        EXPECT_EQ(CountOf(std::vector<uint16_t>(run.shots.begin(), run.shots.end()), 106), 1u);
        EXPECT_EQ(CountOf(std::vector<uint16_t>(run.shots.begin(), run.shots.end()), 107), 4u);
        EXPECT_EQ(CountOf(std::vector<uint16_t>(run.shots.begin(), run.shots.end()), 141), 1u);
        EXPECT_EQ(user->powerLevel, 0);
        for (uint8_t n = 0; n < user->bitCount; ++n)
            EXPECT_EQ(user->bits[n].type, 0) << int(n);
        EXPECT_EQ(user->stats.counters[SKILL_DONE_FOURTH], 1u);
    }
}

// The final skill: without a target it ends at once; the trap misses a target that has left it
// or guards behind a barrier of kind 2 or more; a bound fighter watches the change into the
// second model, takes six shots from a fixed pattern before the fighter, the beam and the last
// blow, and the fighter changes back; a bind lost while it charges ends the skill uncounted in
// the second model.
TEST_F(OrvelakeshSkills, FinalSkill) {
    const struct {
        const char* name;
        SkillOpponent against;
        int barrier;   // the target's barrier kind while it guards (-1: as it is)
        bool stepAway; // the target leaves the trap before it closes
        bool loseBind; // the bind broken in the first charge
        bool bound;
    } rows[] = {
        {"no target", OPPONENT_NONE, -1, false, false, false},
        {"bound", OPPONENT_STANDING, -1, false, false, true},
        {"stepped out of the trap", OPPONENT_STANDING, -1, true, false, false},
        {"guarding behind a strong barrier", OPPONENT_GUARDING, 2, false, false, false},
        {"guarding behind a weak barrier", OPPONENT_GUARDING, 1, false, false, true},
        {"bind lost in the charge", OPPONENT_STANDING, -1, false, true, true},
    };
    for (const auto& r : rows) {
        SCOPED_TRACE(r.name);
        BeginBattle(kOrvelakesh, r.against);
        CChara* f = user;
        CChara* t = opponent;
        if (t) PlaceAhead(f, t, 60);
        const float targetHp = t ? t->hp : 0;
        uint8_t deepest = 0;
        bool moved = false;
        CkldVector3 volleyAt = {}, volleyFacing = {};
        eachFrame = [&] {
            if (f->state == CHARA_FREE) return;
            deepest = std::max(deepest, f->skillPhase);
            if (r.barrier >= 0) t->barrierType = uint8_t(r.barrier);
            if (r.stepAway && !moved && f->skillPhase == 0 && f->GetEffectSlot(5)) {
                t->position += FlatForward(t) * -(t->radius + 6);
                moved = true;
            }
            if (f->skillPhase == 4) {
                volleyAt = f->position;
                volleyFacing = f->facing;
            }
            if (r.loseBind && f->skillPhase == 3 && f->phaseTimer > 1 && f->owner) BreakHold(f);
        };
        const SkillRun run = RunSkill(f, {1, 1, 0}, 30);
        eachFrame = nullptr;
        ASSERT_TRUE(run.ended);
        EXPECT_EQ(CleanEnd(f), "");
        EXPECT_EQ(CountOf(run.effects, 49), r.bound ? 2u : 1u) << "the opening circle, and the charge's";
        if (!t) {
            EXPECT_LT(run.seconds, 0.1f);
            EXPECT_EQ(CountOf(run.effects, 395), 0u);
        }
        if (!r.bound) {
            EXPECT_EQ(deepest, 0);
            EXPECT_EQ(CountOf(run.effects, 396), 0u) << "nobody bound";
            EXPECT_EQ(f->formId, kOrvelakesh);
            EXPECT_EQ(f->stats.counters[SKILL_DONE_FINAL], 0u);
            if (t) {
                EXPECT_NE(t->state, CHARA_HELD);
            }
            continue;
        }
        EXPECT_EQ(CountOf(run.effects, 395), 1u) << "the trap";
        EXPECT_EQ(CountOf(run.effects, 396), 1u) << "the bind";
        EXPECT_EQ(CountOf(run.effects, 163), 1u) << "the model change";
        if (r.loseBind) {
            EXPECT_EQ(deepest, 3);
            EXPECT_EQ(f->formId, 20) << "an early end keeps the second model";
            EXPECT_EQ(f->stats.counters[SKILL_DONE_FINAL], 0u);
            EXPECT_TRUE(ShotsBy(f, 108).empty());
            continue;
        }
        EXPECT_EQ(deepest, 7);
        EXPECT_EQ(f->formId, kOrvelakesh) << "changed back";
        EXPECT_EQ(f->stats.counters[SKILL_DONE_FINAL], 1u);
        const std::vector<SentEvent> volley = ShotsBy(f, 108);
        ASSERT_EQ(volley.size(), 6u);
        const float kPoints[6][3] = {{1, 6, -4},     {0, 4.5f, -4},     {-1.5f, 4.5f, -4},
                                     {-2.5f, 6, -4}, {-1.5f, 7.5f, -4}, {0, 7.5f, -4}};
        CkldMatrix turn;
        turn.SetRotationXY(&volleyFacing);
        for (int k = 0; k < 6; ++k) {
            CkldVector3 p = CkldVector3::Make(kPoints[k][0], kPoints[k][1], kPoints[k][2]);
            p.Transform(turn);
            EXPECT_LT((volley[k].position - (volleyAt + p)).Length(), 0.05f) << "shot " << k;
            EXPECT_LT(volley[k].direction.AngleTo(&volley[0].direction), 0.01f) << "one direction";
        }
        EXPECT_EQ(ShotsBy(f, 109).size(), 1u) << "the beam";
        EXPECT_EQ(CountOf(run.effects, 51), 2u) << "the circles vanish at the model change and the last blow";
        const std::vector<SentEvent> blast = ShotsBy(f, 131);
        ASSERT_EQ(blast.size(), 1u);
        EXPECT_EQ(blast[0].value, 200);
        EXPECT_GE(run.quake, 0.1f);
        EXPECT_LT(t->hp, targetHp);
        EXPECT_NE(t->state, CHARA_HELD);
        EXPECT_EQ(t->owner.Get(), nullptr);
    }
}
