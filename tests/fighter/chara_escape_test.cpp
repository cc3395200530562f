// The escape from hit stun: what refuses it, its price in MP and burst gauge by HP, heavy and
// light escapes with their shots and the time the escape gauge then takes to refill.
#include "battle/shot_list.h"
#include "fighter/chara.h"
#include "tests/support/fighter_kit.h"

#include <gtest/gtest.h>

namespace {
struct Escape : ::testing::Test {
    FighterKit kit;
    SendRecorder sent;
    CChara* f = nullptr;
    CChara* a = nullptr;
    void SetUp() override {
        ASSERT_EQ(InitShots(), 1);
        ASSERT_TRUE(kit.Load(FighterKit::Chara()));
        kit.record->motionTable[19] = 6;
        f = kit.Fighter(1);
        a = kit.Fighter(2, 1);
        f->target = a;
    }
    void TearDown() override { ReleaseShots(); }
    // A fighter in hit stun that may escape.
    void Ready() {
        f->state = CHARA_HIT_STUN;
        f->reactionType = 4;
        f->mp = 50;
        f->escapeGauge = 1;
        f->burstGauge = 100;
        f->hp = f->maxHp;
        f->ruleBytes[1] = 1;
        f->actionLocks = 0;
        f->reactionCountTime = 0;
        sent.Clear();
    }
};
} // namespace

TEST_F(Escape, Refusals) {
    const struct {
        const char* row;
        void (*set)(CChara*);
    } rows[] = {
        {"MP below 15", [](CChara* g) { g->mp = 14.9f; }},
        {"escape gauge not full", [](CChara* g) { g->escapeGauge = 0.99f; }},
        {"locked", [](CChara* g) { g->actionLocks = LOCK_ESCAPE; }},
        {"no escapes by rule", [](CChara* g) { g->ruleBytes[1] = 0; }},
        {"none from hit stun by rule", [](CChara* g) { g->ruleBytes[1] = 2; }},
        {"held in a hold", [](CChara* g) { g->reactionType = 12; }},
        {"down", [](CChara* g) { g->state = CHARA_DOWN; }},
        {"burst gauge below the price", [](CChara* g) { g->burstGauge = 54.9f; }},
    };
    for (const auto& r : rows) {
        Ready();
        r.set(f);
        const uint8_t state = f->state;
        const float mp = f->mp, gauge = f->burstGauge;
        EXPECT_EQ(f->StartEscape(), 0u) << r.row;
        EXPECT_EQ(f->state, state) << r.row;
        EXPECT_EQ(f->mp, mp) << r.row;
        EXPECT_EQ(f->burstGauge, gauge) << r.row;
        EXPECT_EQ(sent.Count(SENT_SHOT_CREATE), 0u) << r.row;
    }
    // The rule that keeps escapes from hit stun only lets the other states escape.
    Ready();
    f->ruleBytes[1] = 2;
    f->state = CHARA_FREE;
    EXPECT_EQ(f->StartEscape(), 1u);
}

// The burst gauge pays 55 at full HP down to 25 at none; a heavy escape (from hit stun, or
// while the reactions still count) leaves 25 s of refill and its heavy burst, a light one 12.5 s.
TEST_F(Escape, PriceAndWeightByHpAndState) {
    const struct {
        const char* row;
        float hpShare;
        uint8_t state;
        float reactionTime;
        float price;
        float fillTime;
        uint8_t shot;
    } rows[] = {
        {"full HP, hit stun", 1, CHARA_HIT_STUN, 0, 55, 25, 143},
        {"half HP", 0.5f, CHARA_HIT_STUN, 0, 40, 25, 143},
        {"no HP", 0, CHARA_HIT_STUN, 0, 25, 25, 143},
        {"free", 1, CHARA_FREE, 0, 55, 12.5f, 142},
        {"free while reactions count", 1, CHARA_FREE, 0.3f, 55, 25, 143},
    };
    for (const auto& r : rows) {
        Ready();
        f->hp = f->maxHp * r.hpShare;
        f->state = r.state;
        f->reactionCountTime = r.reactionTime;
        f->alpha = 0.5f;
        ASSERT_EQ(f->StartEscape(), 1u) << r.row;
        EXPECT_NEAR(f->burstGauge, 100 - r.price, 1e-4) << r.row;
        EXPECT_FLOAT_EQ(f->mp, 35) << r.row;
        EXPECT_EQ(f->escapeFillTime, r.fillTime) << r.row;
        EXPECT_EQ(f->escapeGauge, 0) << r.row;
        EXPECT_EQ(f->state, CHARA_ESCAPE) << r.row;
        EXPECT_EQ(f->motion, 6) << r.row;
        EXPECT_EQ(f->alpha, 1) << r.row << ": whatever skill ran is ended";
        const std::vector<SentEvent> shots = sent.Of(SENT_SHOT_CREATE);
        ASSERT_EQ(shots.size(), 1u) << r.row;
        EXPECT_EQ(shots[0].codes[0], r.shot) << r.row;
        EXPECT_EQ(shots[0].target, a->GetFighterIndex()) << r.row;
    }
}

// After the escape motion the fighter has 0.7 s of invincibility; the gauge then refills over
// the escape's own time.
TEST_F(Escape, EndsInvincibleAndTheGaugeRefills) {
    Ready();
    ASSERT_EQ(f->StartEscape(), 1u);
    int frames = 0;
    while (f->state == CHARA_ESCAPE && frames < 200) {
        FighterKit::Frame(f);
        ++frames;
    }
    EXPECT_EQ(f->state, CHARA_FREE);
    EXPECT_NEAR(f->invincibleTime, 0.7f, 0.02f);
    float t = 0;
    while (f->escapeGauge < 1 && t < 40) {
        FighterKit::Frame(f);
        t += 0.017f;
    }
    EXPECT_NEAR(t + frames * 0.017f, 25, 0.05f);
}
