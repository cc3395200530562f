// Hit stun, blown away and down by reaction group, as timelines over 1, 17 and 34 ms frames
// and a 500 ms stall: sliding to a stop, tumbling and recovering, flying and recovering or
// boost-dashing, falling from the air, bound with its effects, lying down with empty gauges.
#include "battle/effect_instance.h"
#include "fighter/chara.h"
#include "tests/support/fighter_kit.h"
#include "tests/support/math_checks.h"

#include <gtest/gtest.h>
#include <vector>

namespace {
struct Down : ::testing::Test {
    FighterKit kit;
    SendRecorder sent;
    CChara* f = nullptr;
    void SetUp() override {
        ASSERT_TRUE(kit.Load(FighterKit::Chara()));
        f = kit.Fighter();
        SetFrameTime(17);
    }
    void TearDown() override { SetFrameTime(17); }
    void Hit(uint8_t state, uint8_t type, uint8_t role, float speed, const CkldVector3& velocity,
             float timer) {
        f->state = state;
        f->reactionType = type;
        f->SetMotion(f->motionTable[role], 1, 1);
        f->blowSpeed = speed;
        f->velocity = velocity;
        f->stateTimer = timer;
        f->invincibleTime = 0;
        f->request = REQUEST_NONE;
    }
    // One frame of ms: the state's handler, then the animation as the control runs it.
    uint32_t Frame(uint32_t ms) {
        SetFrameTime(ms);
        f->displacement = V(0, 0, 0);
        const uint32_t done = UpdateDownState(f, nullptr);
        f->AdvanceAnimation(1.0f);
        return done;
    }
    // Frames of ms until the handler reports the state over (at most 20 s); the seconds taken.
    float RunUntilOver(uint32_t ms, std::vector<float>* speeds = nullptr) {
        for (uint32_t elapsed = 0; elapsed < 20000; elapsed += ms) {
            if (speeds) speeds->push_back(f->blowSpeed);
            if (Frame(ms)) return float(elapsed + ms) * 0.001f;
        }
        return -1;
    }
};

const uint32_t kFrames[] = {1, 17, 34, 500};
} // namespace

TEST_F(Down, ALightReactionSlidesToAStopAndEndsWithItsMotion) {
    for (uint32_t ms : kFrames) {
        Hit(CHARA_HIT_STUN, 2, 22, 3, V(1, 0, 0), 0); // role 22: a motion of 1.0 s
        std::vector<float> speeds;
        const float took = RunUntilOver(ms, &speeds);
        EXPECT_NEAR(took, 1.0f, 2 * ms * 0.001f + 1e-3f) << ms; // the motion runs after the handler
        // The speed is gone soon after 0.3 s and is never below zero for more than a frame.
        const size_t settled = size_t(0.3f / (ms * 0.001f)) + 3;
        for (size_t k = settled; k < speeds.size(); ++k)
            EXPECT_FLOAT_EQ(speeds[k], 0) << ms << " ms, frame " << k;
        for (size_t k = 1; k < speeds.size(); ++k)
            EXPECT_FALSE(speeds[k] < 0 && speeds[k - 1] < 0) << ms << " ms, frame " << k;
        EXPECT_EQ(f->invincibleTime, 0) << ms;
    }
}

TEST_F(Down, ATumbleRecoversWithAVoiceOnceSlowEnough) {
    // Type 7 in role 27 (1.2 s): its recovery waits until the speed is 8 or less (1.7 s).
    for (uint32_t ms : kFrames) {
        Hit(CHARA_HIT_STUN, 7, 27, 25, V(0, 0, 1), 0);
        sent.Clear();
        float recoveredAt = -1;
        float speedThen = 0;
        uint32_t elapsed = 0, done = 0;
        for (; elapsed < 10000 && !done; elapsed += ms) {
            done = Frame(ms);
            if (recoveredAt < 0 && f->motion == f->motionTable[28]) {
                recoveredAt = float(elapsed + ms) * 0.001f;
                speedThen = f->blowSpeed;
            }
        }
        ASSERT_EQ(done, 1u) << ms;
        EXPECT_LE(speedThen, 8) << ms;
        EXPECT_GE(recoveredAt, 1.7f - 0.001f * ms) << ms; // 25 to 8 at 10 per second
        EXPECT_FLOAT_EQ(f->invincibleTime, 0.25f) << ms;
        std::vector<SentEvent> v = sent.Of(SENT_VOICE);
        ASSERT_EQ(v.size(), 1u) << ms;
        EXPECT_EQ(v[0].id, 9);
    }
    // From roles 25 and 26 the recovery follows at once.
    const struct { uint8_t from, to; } rows[] = {{25, 28}, {26, 29}};
    for (const auto& r : rows) {
        Hit(CHARA_HIT_STUN, 5, r.from, 40, V(0, 0, 1), 0);
        f->motionTime = f->GetMotionLength();
        EXPECT_EQ(Frame(17), 0u);
        EXPECT_EQ(f->motion, f->motionTable[r.to]) << int(r.from);
    }
}

TEST_F(Down, ABlownAwayFighterFliesThenRecoversOrBoostDashes) {
    for (uint32_t ms : kFrames) {
        Hit(CHARA_HIT_STUN, 8, 30, 300, V(0, 0, 1), 0);
        EXPECT_EQ(Frame(ms), 0u);
        EXPECT_GT(f->displacement.z, 0) << ms;
        // Asking for a boost dash brings a fast flight down to 150 at once.
        f->request = REQUEST_BOOST_DASH;
        Frame(ms);
        EXPECT_FLOAT_EQ(f->blowSpeed, 150) << ms;
        f->request = REQUEST_NONE;
        const float took = RunUntilOver(ms);
        EXPECT_GT(took, 0) << ms;
        EXPECT_TRUE(f->motion == f->motionTable[32] || f->motion == f->motionTable[33]) << ms;
        EXPECT_FLOAT_EQ(f->invincibleTime, 0.3f) << ms;
    }
    // Type 9 in role 31 recovers in role 33.
    Hit(CHARA_HIT_STUN, 9, 31, 20, V(0, 0, 1), 0);
    Frame(17);
    EXPECT_EQ(f->motion, f->motionTable[33]);
    // A fighter that cannot boost-dash keeps its speed.
    f->charaType = 4;
    Hit(CHARA_HIT_STUN, 8, 30, 300, V(0, 0, 1), 0);
    f->request = REQUEST_BOOST_DASH;
    Frame(17);
    EXPECT_GT(f->blowSpeed, 299);
}

TEST_F(Down, AKnockFromTheAirFallsThenRecoversInvincible) {
    for (uint32_t ms : kFrames) {
        Hit(CHARA_BLOWN_AWAY, 10, 34, 20, V(0, 0.5f, 1), 0.3f);
        sent.Clear();
        const float took = RunUntilOver(ms);
        // 0.3 s of falling, then the recovery motion of role 38 (0.4 s).
        EXPECT_NEAR(took, 0.3f + 0.4f, 2 * ms * 0.001f + 1e-3f) << ms;
        EXPECT_FLOAT_EQ(f->invincibleTime, 0.7f) << ms;
        EXPECT_EQ(f->motion, f->motionTable[38]) << ms;
        std::vector<SentEvent> v = sent.Of(SENT_VOICE);
        ASSERT_EQ(v.size(), 1u) << ms;
        EXPECT_EQ(v[0].id, 10);
    }
    // The fall curves down: the velocity turns downward and the speed grows.
    Hit(CHARA_BLOWN_AWAY, 11, 35, 20, V(0, 0.5f, 1), 5);
    for (int k = 0; k < 120; ++k)
        Frame(17);
    EXPECT_LT(f->velocity.y, 0.5f * 0.894f);
    EXPECT_GT(f->blowSpeed, 20);
    EXPECT_NEAR(f->velocity.Length(), 1, 1e-5f);
    // Type 11 recovers in role 39.
    f->stateTimer = 0.001f;
    Frame(17);
    EXPECT_EQ(f->motion, f->motionTable[39]);
}

TEST_F(Down, ABoundFighterIsHeldUntilItsTimeRunsOut) {
    for (uint32_t ms : kFrames) {
        Hit(CHARA_HIT_STUN, 15, 0, 0, V(0, 0, 0), 0.6f);
        const float took = RunUntilOver(ms);
        EXPECT_NEAR(took, 0.6f, ms * 0.001f + 1e-3f) << ms;
        EXPECT_FLOAT_EQ(f->invincibleTime, 0.7f) << ms;
    }
}

TEST_F(Down, ABindOfType13FlowersOnTheLimbsThenLoops) {
    kit.DefineEffect(86, 0.2f);
    kit.DefineEffect(87);
    Hit(CHARA_HIT_STUN, 13, 40, 0, V(0, 0, 0), 5);
    // Role 40 plays the 2 s neutral set: no flower before it is within 0.3 s of its end.
    f->motionTime = 1.0f;
    Frame(17);
    EXPECT_EQ(sent.Count(SENT_EFFECT), 0u);
    f->motionTime = 1.8f;
    Frame(17);
    std::vector<SentEvent> e = sent.Of(SENT_EFFECT);
    ASSERT_EQ(e.size(), 4u);
    for (uint8_t k = 0; k < 4; ++k) {
        EXPECT_EQ(e[k].id, 86);
        EXPECT_EQ(e[k].slot, 5 + k);
        EXPECT_EQ(e[k].codes[0], 24 + k); // following hit spheres 3 to 6
        ASSERT_NE(f->GetEffectSlot(uint8_t(5 + k)), nullptr);
    }
    // Once the flower has played, the loop takes its slots.
    for (int k = 0; k < 30; ++k) {
        UpdateEffects();
        f->motionTime = 1.8f;
        Frame(17);
    }
    e = sent.Of(SENT_EFFECT);
    ASSERT_GE(e.size(), 8u);
    for (uint8_t k = 0; k < 4; ++k)
        EXPECT_EQ(e[4 + k].id, 87);
    EXPECT_EQ(sent.Count(SENT_EFFECT), 8u); // the loop is raised once
    // A fighter with fewer limbs shows what it has.
    sent.Clear();
    f->ReleaseEffectSlot(5);
    f->hitSphereCount = 5;
    Frame(17);
    EXPECT_EQ(sent.Count(SENT_EFFECT), 2u);
}

// A bind of type 14 sparks on the limbs every 0.5 s once its motion is within 0.3 s of its
// end: one effect on each of hit spheres 3 to 6 that ends by itself and keeps no slot, facing
// the fighter's way rolled by 90 for the first two. A long frame sparks once.
TEST_F(Down, ABindOfType14SparksOnTheLimbsEveryHalfSecond) {
    kit.DefineEffect(116, 0.2f);
    const struct {
        uint32_t ms;
        int frames;
        size_t sparks;
    } rows[] = {{17, 60, 2}, {34, 30, 2}, {500, 2, 2}, {1000, 1, 1}};
    for (const auto& r : rows) {
        SCOPED_TRACE(r.ms);
        sent.Clear();
        Hit(CHARA_HIT_STUN, 14, 40, 0, V(0, 0, 0), 5);
        f->effectTimer = 0;
        f->facing = V(10, 20, 0);
        // No spark before the motion is within 0.3 s of its end (role 40 plays the 2 s set).
        f->motionTime = 1.0f;
        Frame(r.ms);
        EXPECT_EQ(sent.Count(SENT_EFFECT), 0u);
        EXPECT_FLOAT_EQ(f->effectTimer, 0);
        for (int k = 0; k < r.frames; ++k) {
            f->motionTime = 1.8f;
            Frame(r.ms);
        }
        const std::vector<SentEvent> e = sent.Of(SENT_EFFECT);
        ASSERT_EQ(e.size(), 4 * r.sparks);
        for (size_t i = 0; i < e.size(); ++i) {
            const uint8_t k = uint8_t(i % 4);
            EXPECT_EQ(e[i].id, 116);
            EXPECT_EQ(e[i].slot, 255);
            EXPECT_EQ(e[i].codes[0], 24 + k); // following hit spheres 3 to 6
            ExpectNear(e[i].direction, k < 2 ? V(10, 20, 90) : V(10, 20, 0));
        }
        EXPECT_EQ(FighterKit::CountLiveEffects(116), 4 * r.sparks);
        for (uint8_t slot = 5; slot < 9; ++slot)
            EXPECT_EQ(f->GetEffectSlot(slot), nullptr);
        SetFrameTime(17);
        for (int k = 0; k < 30; ++k)
            UpdateEffects();
        EXPECT_EQ(FighterKit::CountLiveEffects(116), 0u) << "each ends by itself";
    }
}

TEST_F(Down, ADownFighterLiesWithEmptyGaugesAndNeverGetsUp) {
    for (uint32_t ms : kFrames) {
        f->state = CHARA_DOWN;
        f->forcedDown = 0;
        f->reactionType = 10;
        f->SetMotion(f->motionTable[0], 1, 1);
        f->hp = 3;
        f->mp = 40;
        f->burstGauge = 20;
        f->escapeGauge = 0.5f;
        f->skillGauges[1] = 0.5f;
        f->stateTimer = 2;
        f->velocity = V(0, 0, 1);
        f->blowSpeed = 10;
        for (int k = 0; k < 50; ++k)
            EXPECT_EQ(Frame(ms), 0u) << ms;
        EXPECT_EQ(f->state, CHARA_DOWN);
        EXPECT_EQ(f->motion, f->motionTable[34]) << ms;
        EXPECT_FLOAT_EQ(f->hp + f->mp + f->burstGauge + f->escapeGauge + f->skillGauges[1], 0) << ms;
        EXPECT_EQ(f->expression[0], 1);
        EXPECT_EQ(f->expression[2], 1);
    }
    // Put down by a rule it keeps its pose.
    f->forcedDown = 1;
    f->SetMotion(f->motionTable[0], 1, 1);
    Frame(17);
    EXPECT_EQ(f->motion, f->motionTable[0]);
}
