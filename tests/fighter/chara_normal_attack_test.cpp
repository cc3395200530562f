// The normal attack: a single shot from the walking motion at a distant target, fired by the
// status update once the motion has ended; the fighter is free as the shot leaves, further
// shots follow up to the limit, and the walk comes back after the cooldown.
#include "battle/shot_list.h"
#include "fighter/chara.h"
#include "tests/support/fighter_kit.h"

#include <gtest/gtest.h>

namespace {
struct NormalAttack : ::testing::Test {
    FighterKit kit;
    SendRecorder sent;
    CChara* f = nullptr;
    CChara* t = nullptr;
    void SetUp() override {
        ASSERT_EQ(InitShots(), 1);
        ASSERT_TRUE(kit.Load(FighterKit::Chara()));
        CCharaRecord* r = kit.record;
        r->shotLimit = 2;
        r->shotLimitBurst = 3;
        r->shotMpCost = 10;
        r->shotInterval = 0.3f;
        r->shotType = 4;
        r->moveShotEnabled = 1;
        r->motionTable[50] = 4; // 0.2 s
        f = kit.Fighter(1);
        t = kit.Fighter(2, 1);
        f->target = t;
        t->position.Set(0, 0, -100);
        f->mp = 100;
        f->mpRegenFactor = 0.0001f;
    }
    void TearDown() override { ReleaseShots(); }
    size_t ShotsSent() const { return sent.Count(SENT_SHOT_CREATE); }
};
} // namespace

TEST_F(NormalAttack, StartRefusals) {
    const struct {
        const char* row;
        float mp;
        uint32_t locks;
        bool near;
        uint32_t result;
    } rows[] = {{"start", 10, 0, false, 1},
                {"below the cost", 9.9f, 0, false, 0},
                {"locked", 100, LOCK_SHOT, false, 0},
                {"the target is near", 100, 0, true, 0}};
    for (const auto& r : rows) {
        f->state = CHARA_FREE;
        f->SetMotion(f->motionTable[MOTION_NEUTRAL], 1, 1);
        f->mp = r.mp;
        f->actionLocks = r.locks;
        f->nearTarget = r.near ? t : nullptr;
        EXPECT_EQ(f->StartNormalAttack(), r.result) << r.row;
        EXPECT_EQ(f->state, r.result ? CHARA_NORMAL_ATTACK : CHARA_FREE) << r.row;
        EXPECT_EQ(f->mp, r.mp) << r.row << ": nothing is paid at the start";
        if (r.result) {
            EXPECT_EQ(f->motion, f->motionTable[50]) << r.row;
        }
    }
}

TEST_F(NormalAttack, ShotLeavesAtTheMotionEndAndFreesTheFighter) {
    ASSERT_EQ(f->StartNormalAttack(), 1u);
    int frames = 0;
    while (ShotsSent() == 0 && frames < 100) {
        FighterKit::Frame(f);
        ++frames;
    }
    EXPECT_EQ(frames, 13)
        << "the 0.2 s motion ends in the twelfth frame of 17 ms, the shot leaves in the next";
    EXPECT_EQ(f->state, CHARA_FREE);
    EXPECT_NEAR(f->mp, 90, 0.01f);
    EXPECT_EQ(f->shotCount, 1);
    const std::vector<SentEvent> v = sent.Of(SENT_VOICE);
    ASSERT_EQ(v.size(), 1u);
    EXPECT_EQ(v[0].id, 22);
    const SentEvent shot = sent.Of(SENT_SHOT_CREATE)[0];
    EXPECT_EQ(shot.codes[0], 4);
    EXPECT_EQ(shot.target, t->GetFighterIndex());
    // After the cooldown the walk comes back, at its end.
    for (int i = 0; i < 18; ++i)
        FighterKit::Frame(f);
    EXPECT_EQ(f->motion, f->motionTable[MOTION_WALK_FRONT]);
    EXPECT_FLOAT_EQ(f->motionTime, f->GetMotionLength());
}

// A further start during the motion takes the next shot while below the limit; the limit's
// shot cools down four times as long, 1.8 times faster in the burst.
TEST_F(NormalAttack, FurtherShotsUpToTheLimit) {
    for (uint8_t burst : {0, 1}) {
        SCOPED_TRACE(burst ? "burst" : "no burst");
        sent.Clear();
        f->burst = burst;
        f->burstGauge = 100;
        f->SetMotion(f->motionTable[MOTION_NEUTRAL], 1, 1);
        ASSERT_EQ(f->StartNormalAttack(), 1u);
        const size_t limit = burst ? 3 : 2;
        int frames = 0;
        while (frames < 400) {
            if (f->state == CHARA_FREE && f->motion == f->motionTable[50]) {
                const uint32_t taken = f->StartNormalAttack();
                EXPECT_EQ(taken, ShotsSent() < limit ? 1u : 0u) << ShotsSent();
            }
            FighterKit::Frame(f);
            ++frames;
            if (f->motion != f->motionTable[50]) break;
        }
        EXPECT_EQ(ShotsSent(), limit);
        // The last cooldown: 4 x 0.3 s, at 1.8 per second in the burst.
        const float cooled = burst ? 4 * 0.3f / 1.8f : 4 * 0.3f;
        EXPECT_GT(frames * 0.017f, cooled);
    }
}

TEST_F(NormalAttack, NothingFiresWithoutTheMoveShotOrAtTheNearTarget) {
    for (int row = 0; row < 2; ++row) {
        f->SetMotion(f->motionTable[MOTION_NEUTRAL], 1, 1);
        f->nearTarget = nullptr;
        f->moveShotEnabled = 1;
        ASSERT_EQ(f->StartNormalAttack(), 1u);
        if (row == 0)
            f->moveShotEnabled = 0;
        else
            f->nearTarget = t;
        for (int i = 0; i < 30; ++i)
            FighterKit::Frame(f);
        EXPECT_EQ(ShotsSent(), 0u) << row;
        EXPECT_EQ(f->mp, 100) << row;
    }
}
