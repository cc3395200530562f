// The magic burst: refused below a full gauge, when on already or locked; its timeline of
// darkening (one step of 16 per 17 ms), transformation and ending, the transformation effects
// by burst form; and the release of the binding kinds of hit stun.
#include "fighter/chara.h"
#include "tests/support/fighter_kit.h"

#include <gtest/gtest.h>

namespace {
struct Burst : ::testing::Test {
    FighterKit kit;
    SendRecorder sent;
    CChara* f = nullptr;
    void SetUp() override {
        ASSERT_TRUE(kit.Load(FighterKit::Chara()));
        CCharaRecord* r = kit.record;
        r->burstEffect = 0xFFFF;
        r->burstWeapon = 1;
        r->motionTable[18] = 1; // 0.5 s
        for (uint16_t e : {1, 50, 212, 339, 437, 441, 444})
            kit.DefineEffect(e);
        f = kit.Fighter();
        f->burstGauge = 100;
    }
    // The burst started by its controller and run by the state machine until it is on; the
    // milliseconds it took, or 0 when it did not end within limit ms.
    uint32_t RunBurst(uint32_t ms, uint32_t limit = 10000) {
        SetFrameTime(ms);
        uint32_t t = 0;
        if (f->MagicBurst() != 0) return 0;
        t += ms;
        f->UpdateAnimRate();
        while (t < limit) {
            t += ms;
            const int32_t over = f->RunState(nullptr, nullptr, 0);
            f->UpdateAnimRate();
            if (over) break;
        }
        SetFrameTime(17);
        return t < limit ? t : 0;
    }
};
} // namespace

TEST_F(Burst, NothingBelowAFullGaugeOrWhenOnOrLocked) {
    const struct {
        const char* row;
        float gauge;
        uint8_t on;
        uint32_t locks;
        uint32_t result;
    } rows[] = {
        {"not full", 99.9f, 0, 0, 1}, {"on already", 100, 1, 0, 1}, {"locked", 100, 0, LOCK_MAGIC_BURST, 0}};
    for (const auto& r : rows) {
        f->burstGauge = r.gauge;
        f->burst = r.on;
        f->actionLocks = r.locks;
        EXPECT_EQ(f->MagicBurst(), r.result) << r.row;
        EXPECT_EQ(f->state, CHARA_FREE) << r.row;
        EXPECT_EQ(f->stageDarkness, 0) << r.row;
        EXPECT_EQ(f->skillCamera.active, 0u) << r.row;
    }
}

// The stage darkens in 12 steps of at least 17 ms; on the step that reaches full darkness come
// the call, the burst motion and its sound; the transformation takes 1 s; the burst is on 0.5 s
// after the burst motion has ended, with 0.4 s of invincibility.
TEST_F(Burst, TimelineAtEveryFrameTime) {
    const struct {
        uint32_t ms;
        uint32_t darkMs; // when the darkness is full
    } rows[] = {{17, 12 * 17}, {1, 12 * 17}, {34, 12 * 34}};
    for (const auto& r : rows) {
        f->burst = 0;
        f->burstGauge = 100;
        f->state = CHARA_FREE;
        f->phaseTimer = f->stateTimer = 0;
        f->SetMotion(0, 1, 1);
        sent.Clear();
        SetFrameTime(r.ms);
        uint32_t t = 0;
        ASSERT_EQ(f->MagicBurst(), 0u);
        EXPECT_EQ(f->state, CHARA_MAGIC_BURST);
        EXPECT_EQ(f->skillCamera.active, 1u);
        for (t = r.ms; f->stageDarkness < 192 && t < 5000; t += r.ms) {
            EXPECT_EQ(sent.Count(SENT_VOICE), 0u) << r.ms;
            f->RunState(nullptr, nullptr, 0);
        }
        EXPECT_EQ(t, r.darkMs) << r.ms << " ms frames";
        EXPECT_EQ(f->motion, 1) << "the burst motion";
        const std::vector<SentEvent> v = sent.Of(SENT_VOICE);
        ASSERT_EQ(v.size(), 1u) << r.ms;
        EXPECT_EQ(v[0].id, 13);
        uint32_t over = 0;
        for (; t < 10000 && !over; t += r.ms) {
            over = uint32_t(f->RunState(nullptr, nullptr, 0));
            f->UpdateAnimRate();
        }
        // 1 s of transformation (the motion ends within it), then 0.5 s more.
        EXPECT_NEAR(float(t - r.darkMs), 1500, 2 * r.ms + 1) << r.ms;
        EXPECT_EQ(f->burst, 1);
        EXPECT_EQ(f->state, CHARA_FREE);
        EXPECT_FLOAT_EQ(f->invincibleTime, 0.4f);
        EXPECT_EQ(f->stageDarkness, 0);
        EXPECT_EQ(f->skillCamera.active, 0u);
        EXPECT_EQ(f->weapon, 1) << "the burst weapon";
    }
    EXPECT_EQ(f->stats.counters[STAT_BURSTS], 3u);
    SetFrameTime(17);
}

// The transformation effects play only for the listed burst forms, 0.8 s into the change.
TEST_F(Burst, TransformationEffectByBurstForm) {
    const struct {
        uint8_t form;
        uint16_t effect; // 0 none
    } rows[] = {{15, 437}, {24, 437}, {22, 441}, {25, 441}, {23, 444}, {26, 444}, {3, 0}, {27, 0}, {255, 0}};
    for (const auto& r : rows) {
        f->burstForm = r.form;
        f->burst = 0;
        f->burstGauge = 100;
        f->state = CHARA_FREE;
        f->stageDarkness = 0;
        f->phaseTimer = 0;
        sent.Clear();
        ASSERT_NE(RunBurst(17), 0u) << int(r.form);
        size_t shown = 0;
        for (uint16_t e : {437, 441, 444})
            shown += sent.Count(SENT_EFFECT, e);
        EXPECT_EQ(shown, r.effect ? 1u : 0u) << int(r.form);
        if (r.effect) {
            EXPECT_EQ(sent.Count(SENT_EFFECT, r.effect), 1u) << int(r.form);
        }
    }
    // The burst effect shows as the change happens.
    f->burstForm = 255;
    f->burstEffect = 50;
    f->burst = 0;
    f->burstGauge = 100;
    f->state = CHARA_FREE;
    sent.Clear();
    ASSERT_NE(RunBurst(17), 0u);
    EXPECT_EQ(sent.Count(SENT_EFFECT, 50), 1u);
}

// Only the binding kinds of hit stun are released, each with its effects, into an ordinary
// hit stun.
TEST_F(Burst, BindReleaseByReactionType) {
    kit.DefineEffect(80, 10);
    const struct {
        const char* row;
        uint8_t state, type;
        uint16_t effect; // spawned, 0 none
        uint8_t releasedFrom, releasedTo;
        uint8_t typeAfter;
    } rows[] = {
        {"hold", CHARA_HIT_STUN, 12, 212, 1, 1, 4},        {"trap", CHARA_HIT_STUN, 13, 0, 5, 8, 4},
        {"ground trap", CHARA_BLOWN_AWAY, 14, 0, 5, 8, 4}, {"freeze", CHARA_HIT_STUN, 15, 339, 0, 0, 4},
        {"another kind", CHARA_HIT_STUN, 16, 0, 0, 0, 16}, {"not a bind", CHARA_HIT_STUN, 11, 0, 0, 0, 11},
        {"not in hit stun", CHARA_DOWN, 12, 0, 0, 0, 12},
    };
    for (const auto& r : rows) {
        for (uint8_t slot : {1, 5, 6, 7, 8})
            f->SpawnEffect(&f->position, nullptr, 0, 80, 1, 0, 0, 0, slot, 0);
        sent.Clear();
        f->state = r.state;
        f->reactionType = r.type;
        f->ReleaseBind();
        EXPECT_EQ(f->reactionType, r.typeAfter) << r.row;
        EXPECT_EQ(sent.Count(SENT_EFFECT), r.effect ? 1u : 0u) << r.row;
        if (r.effect) {
            EXPECT_EQ(sent.Count(SENT_EFFECT, r.effect), 1u) << r.row;
        }
        std::vector<uint8_t> released;
        for (const SentEvent& e : sent.Of(SENT_EFFECT_RELEASE))
            released.push_back(e.slot);
        std::vector<uint8_t> expected;
        for (uint8_t s = r.releasedFrom; s && s <= r.releasedTo; ++s)
            expected.push_back(s);
        EXPECT_EQ(released, expected) << r.row;
    }
}
