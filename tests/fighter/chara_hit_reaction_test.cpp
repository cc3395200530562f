// A fighter's reaction to a hit: motion, stun time, state and blow-away speed by reaction type,
// the escalation of heavy series, the attacker's combo, the hold, refused reactions, voices and
// hit stops.
#include "fighter/chara.h"
#include "tests/support/fighter_kit.h"
#include "tests/support/math_checks.h"

#include <gtest/gtest.h>

namespace {
struct HitReaction : ::testing::Test {
    FighterKit kit;
    SendRecorder sent;
    CChara* t = nullptr;
    CChara* a = nullptr;
    const CkldVector3 push = V(0, 0, 2); // not a unit vector: kept as given
    void SetUp() override {
        ASSERT_TRUE(kit.Load(FighterKit::Chara()));
        t = kit.Fighter(1, 0);
        a = kit.Fighter(2, 1);
        for (CChara* f : {t, a}) {
            f->hp = 600;
            f->damageFactor = 1;
        }
    }
    void Fresh() {
        t->state = CHARA_FREE;
        t->stateTimer = 0.25f;
        t->heavyReactionCount = t->lightReactionCount = 0;
        t->SetMotion(t->motionTable[0], 1, 1);
        t->hp = 600;
        t->owner = nullptr;
        a->owner = nullptr;
        a->state = CHARA_FREE;
        a->hitCount = 0;
    }
};
} // namespace

TEST_F(HitReaction, EachTypeStartsItsMotionStunAndState) {
    kit.DefineEffect(211);
    const struct {
        uint8_t type;
        uint8_t role; // 0: the motion goes on
        float timer;  // knock-back 30, attacker on a 2-hit combo: 32 after the combo is added
        uint8_t state;
    } rows[] = {
        {0, 20, 0.25f, CHARA_HIT_STUN}, {3, 23, 0.25f, CHARA_HIT_STUN}, {5, 25, 0.25f, CHARA_HIT_STUN},
        {6, 26, 0.25f, CHARA_HIT_STUN}, {7, 27, 0, CHARA_HIT_STUN},     {8, 30, 0, CHARA_HIT_STUN},
        {9, 31, 0, CHARA_HIT_STUN},     {10, 34, 34, CHARA_BLOWN_AWAY}, {11, 35, 34, CHARA_BLOWN_AWAY},
        {12, 0, 32, CHARA_HIT_STUN},    {13, 40, 32, CHARA_HIT_STUN},   {15, 0, 32, CHARA_HIT_STUN},
    };
    for (const auto& r : rows) {
        Fresh();
        a->hitCount = 2;
        EXPECT_EQ(t->ApplyHitReaction(10, 30, &push, r.type, a, 0, 1), 1u) << int(r.type);
        EXPECT_EQ(t->state, r.state) << int(r.type);
        EXPECT_EQ(t->reactionType, r.type) << int(r.type);
        EXPECT_FLOAT_EQ(t->stateTimer, r.timer) << int(r.type);
        EXPECT_EQ(t->motion, t->motionTable[r.role]) << int(r.type);
        EXPECT_FLOAT_EQ(t->blowSpeed, 32) << int(r.type);
        ExpectNear(t->velocity, push);
        // A bind halves the damage of its own hit.
        EXPECT_FLOAT_EQ(t->hp, r.type == 12 || r.type == 15 ? 595 : 590) << int(r.type);
        EXPECT_FLOAT_EQ(t->reactionCountTime, 0.5f);
    }
    // The bind shows its effect in slot 1.
    Fresh();
    t->ApplyHitReaction(0, 1, &push, 12, a, 0, 1);
    EXPECT_NE(t->GetEffectSlot(1), nullptr);
}

TEST_F(HitReaction, TheFourthHeavyHitOfASeriesBlowsAway) {
    const struct {
        uint8_t type;
        uint8_t escalated, role;
    } rows[] = {{5, 10, 34}, {6, 11, 35}};
    for (const auto& r : rows) {
        Fresh();
        a->hitCount = 0;
        for (int k = 0; k < 3; ++k) {
            t->ApplyHitReaction(0, 20, &push, r.type, a, 0, 1);
            EXPECT_EQ(t->reactionType, r.type);
            t->state = CHARA_FREE; // recovered in between
        }
        EXPECT_EQ(t->heavyReactionCount, 3u);
        t->ApplyHitReaction(0, 20, &push, r.type, a, 0, 1);
        EXPECT_EQ(t->reactionType, r.escalated);
        EXPECT_EQ(t->state, CHARA_BLOWN_AWAY);
        EXPECT_EQ(t->motion, t->motionTable[r.role]);
        // min(knock-back + 25, 120) plus the attacker's combo, the knock-back raised by it too.
        EXPECT_FLOAT_EQ(t->stateTimer, 20 + 3 + 25 + 3);
    }
    // Capped at 120 before the combo.
    Fresh();
    t->heavyReactionCount = 3;
    a->hitCount = 5;
    t->ApplyHitReaction(0, 200, &push, 5, a, 0, 1);
    EXPECT_FLOAT_EQ(t->stateTimer, 125);
    // Light hits count apart.
    Fresh();
    t->ApplyHitReaction(0, 20, &push, 2, a, 0, 1);
    EXPECT_EQ(t->lightReactionCount, 1u);
    EXPECT_EQ(t->heavyReactionCount, 0u);
}

TEST_F(HitReaction, TheAttackersComboPushesHarderAndIsCounted) {
    Fresh();
    a->hitCount = 5;
    a->stats.counters[STAT_BEST_COMBO_HITS] = 4;
    t->ApplyHitReaction(0, 10, &push, 10, a, 0, 1);
    EXPECT_FLOAT_EQ(t->blowSpeed, 15);
    EXPECT_FLOAT_EQ(t->stateTimer, 20);
    EXPECT_EQ(a->hitCount, 6);
    EXPECT_FLOAT_EQ(a->hitCountTime, 1.2f);
    EXPECT_EQ(a->stats.counters[STAT_REACTIONS_CAUSED], 1u);
    EXPECT_EQ(a->stats.counters[STAT_BEST_COMBO_HITS], 6u);
    // No knock-back stays none; a recoil (type 7) is no combo hit.
    Fresh();
    a->hitCount = 5;
    t->ApplyHitReaction(0, 0, &push, 7, a, 0, 1);
    EXPECT_FLOAT_EQ(t->blowSpeed, 0);
    EXPECT_EQ(a->hitCount, 5);
    // Every reaction ends the defender's streak of reflections.
    t->stats.counters[STAT_REFLECTIONS] = 3;
    t->ApplyHitReaction(0, 0, &push, 0, nullptr, 0, 1);
    EXPECT_EQ(t->stats.counters[STAT_REFLECTIONS], 0u);
}

TEST_F(HitReaction, TypeSixteenHoldsTwoFreeFighters) {
    Fresh();
    t->activeHitMask = a->activeHitMask = 7;
    EXPECT_EQ(t->ApplyHitReaction(50, 10, &push, 16, a, 0, 1), 0u);
    EXPECT_EQ(t->state, CHARA_HELD);
    EXPECT_EQ(t->owner.Get(), a);
    EXPECT_EQ(a->owner.Get(), t);
    EXPECT_EQ(t->target.Get(), a);
    EXPECT_EQ(a->target.Get(), t);
    EXPECT_EQ(t->activeHitMask + a->activeHitMask, 0);
    EXPECT_FLOAT_EQ(t->hp, 600);
    // One already held by another is not taken.
    CChara* c = kit.Fighter(4, 1);
    EXPECT_EQ(c->ApplyHitReaction(50, 10, &push, 16, a, 0, 1), 0u);
    EXPECT_EQ(c->owner.Get(), nullptr);
    EXPECT_EQ(c->state, CHARA_FREE);
}

TEST_F(HitReaction, ARefusedReactionStillDamages) {
    // A blow-away in flight takes only hits of type 8 and above; a falling one is thrown up.
    Fresh();
    t->state = CHARA_BLOWN_AWAY;
    t->reactionType = 10;
    t->velocity = V(0, -0.9f, 0.1f);
    t->blowSpeed = 40;
    EXPECT_EQ(t->ApplyHitReaction(20, 30, &push, 4, nullptr, 0, 1), 1u);
    EXPECT_EQ(t->state, CHARA_BLOWN_AWAY);
    EXPECT_EQ(t->reactionType, 10);
    EXPECT_FLOAT_EQ(t->blowSpeed, -10);
    EXPECT_EQ(t->motion, t->motionTable[37]);
    EXPECT_FLOAT_EQ(t->hp, 600 - 6); // juggled: a third
    // Not falling fast enough: nothing but the damage.
    t->velocity = V(0, -0.5f, 0.8f);
    t->blowSpeed = 40;
    t->ApplyHitReaction(20, 30, &push, 4, nullptr, 0, 1);
    EXPECT_FLOAT_EQ(t->blowSpeed, 40);
    // A null direction does nothing at all.
    const float hp = t->hp;
    EXPECT_EQ(t->ApplyHitReaction(20, 30, nullptr, 4, nullptr, 0, 1), 0u);
    EXPECT_FLOAT_EQ(t->hp, hp);
}

TEST_F(HitReaction, VoicesByTypeAndState) {
    struct Row {
        const char* row;
        uint8_t state, type;
        int voices; // lines played, -1: a hurt line 3 to 7 or none
    } rows[] = {
        {"blown away", CHARA_FREE, 8, 8},
        {"knocked from the air", CHARA_FREE, 10, 8},
        {"a protected skill stays silent", CHARA_PROTECTED_SKILL, 8, 0},
    };
    for (const auto& r : rows) {
        Fresh();
        t->state = r.state;
        sent.Clear();
        t->ApplyHitReaction(0, 10, &push, r.type, nullptr, 1, 1);
        const std::vector<SentEvent> v = sent.Of(SENT_VOICE);
        if (r.voices == 0) {
            EXPECT_TRUE(v.empty()) << r.row;
        } else {
            ASSERT_EQ(v.size(), 1u) << r.row;
            EXPECT_EQ(v[0].id, r.voices) << r.row;
        }
    }
    // Light hits: one of the hurt lines when free; on a stunned fighter about half are silent.
    int silent = 0, spoken = 0;
    for (int k = 0; k < 200; ++k) {
        Fresh();
        if (k % 2) t->state = CHARA_HIT_STUN;
        sent.Clear();
        t->ApplyHitReaction(0, 10, &push, 1, nullptr, 0, 1);
        const std::vector<SentEvent> v = sent.Of(SENT_VOICE);
        if (v.empty()) {
            EXPECT_EQ(k % 2, 1) << "a free fighter always cries out";
            ++silent;
            continue;
        }
        ++spoken;
        EXPECT_GE(v[0].id, 3);
        EXPECT_LE(v[0].id, 7);
    }
    EXPECT_GT(silent, 20);
    EXPECT_GT(spoken, 120);
}

TEST_F(HitReaction, AMeleeHitFreezesBothAndOtherHitsEndAFreeze) {
    Fresh();
    a->state = CHARA_MELEE;
    t->ApplyHitReaction(10, 10, &push, 4, a, 0, 1);
    EXPECT_FLOAT_EQ(t->hitStopTime, 0.05f);
    EXPECT_FLOAT_EQ(a->hitStopTime, 0.05f);
    // A shot's hit (no attacker in melee) ends a running freeze.
    a->state = CHARA_FREE;
    t->ApplyHitReaction(10, 10, &push, 4, a, 0, 1);
    EXPECT_FLOAT_EQ(t->hitStopTime, 0);
}
