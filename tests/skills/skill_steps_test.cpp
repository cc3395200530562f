// The skill routines' shared steps: the pulse, the fighter's reference points, the aim rule's
// limit and the motion-end test.
#include "skills/skill_steps.h"
#include "fighter/chara.h"
#include "tests/support/fighter_kit.h"

#include <cmath>
#include <gtest/gtest.h>

namespace {
struct Steps : ::testing::Test {
    FighterKit kit;
    void SetUp() override { ASSERT_TRUE(kit.Load(FighterKit::Chara())); }
};

bool Near(const CkldVector3& a, const CkldVector3& b) {
    return std::fabs(a.x - b.x) < 1e-4f && std::fabs(a.y - b.y) < 1e-4f && std::fabs(a.z - b.z) < 1e-4f;
}
} // namespace

// The pulse goes back to 0 when it fires: a frame longer than the interval fires once a frame,
// never twice, and time left over is not carried into the next interval.
TEST(SkillPulse, FiresAtMostOnceAFrameAndRestartsFromZero) {
    const struct {
        uint32_t ms, frames;
        float interval;
        int pulses;
    } rows[] = {
        {17, 60, 0.15f, 6},                                          // 9 frames (0.153 s) each: 60 / 9
        {100, 10, 0.15f, 5},                                         // every second frame
        {200, 10, 0.15f, 10}, {500, 4, 0.15f, 4}, {17, 30, 0.5f, 1}, // 30 frames make 0.51 s
    };
    for (const auto& r : rows) {
        SetFrameTime(r.ms);
        float timer = 0;
        int pulses = 0;
        for (uint32_t i = 0; i < r.frames; ++i)
            pulses += Pulse(timer, r.interval) ? 1 : 0;
        EXPECT_EQ(pulses, r.pulses) << r.ms << " ms, " << r.interval;
        EXPECT_LT(timer, r.interval);
    }
    SetFrameTime(17);
}

// A point or sphere the character lacks falls back to its position or body centre.
TEST_F(Steps, MissingPointsFallBackToTheBody) {
    CChara* f = kit.Fighter(); // 3 attachment points, 8 hit spheres
    f->position.Set(5, 0, 7);
    f->attachPointPositions[2].Set(1, 2, 3);
    f->hitSphereCentres[6].Set(4, 5, 6);
    EXPECT_EQ(AttachPoint(f, 2), &f->attachPointPositions[2]);
    EXPECT_EQ(AttachPoint(f, 3), &f->position);
    EXPECT_TRUE(Near(SphereCentre(f, 6), CkldVector3::Make(4, 5, 6)));
    CkldVector3 body;
    f->GetBodyCentre(&body);
    EXPECT_TRUE(Near(SphereCentre(f, 8), body));
}

// Forward and the offsets ahead turn with the facing: pitch first, then yaw.
TEST_F(Steps, AheadTurnsWithTheFacing) {
    CChara* f = kit.Fighter();
    f->position.Set(10, 0, 0);
    const struct {
        float pitch, yaw;
        CkldVector3 forward, ahead; // ahead: (0, 4, -6)
    } rows[] = {
        {0, 0, CkldVector3::Make(0, 0, -1), CkldVector3::Make(10, 4, -6)},
        {0, 90, CkldVector3::Make(-1, 0, 0), CkldVector3::Make(4, 4, 0)},
        {0, 180, CkldVector3::Make(0, 0, 1), CkldVector3::Make(10, 4, 6)},
    };
    for (const auto& r : rows) {
        f->facing.Set(r.pitch, r.yaw, 0);
        EXPECT_TRUE(Near(Forward(f), r.forward)) << r.yaw;
        EXPECT_TRUE(Near(FlatForward(f), r.forward)) << r.yaw;
        EXPECT_TRUE(Near(Ahead(f, 0, 4, -6), r.ahead)) << r.yaw;
    }
    f->facing.Set(30, 0, 0);
    EXPECT_NEAR(FlatForward(f).y, 0, 1e-6);
    EXPECT_NEAR(Forward(f).Length(), 1, 1e-5);
    EXPECT_GT(std::fabs(Forward(f).y), 0.4f);
}

// The aim follows the target only strictly inside the limit; without a target it is forward.
TEST_F(Steps, AimRuleLimitIsStrict) {
    CChara* f = kit.Fighter(1);
    CChara* t = kit.Fighter(2);
    f->facing.Set(0, 0, 0); // forward (0, 0, -1)
    const CkldVector3 muzzle = CkldVector3::Make(0, 4, 0);
    const struct {
        const char* name;
        CkldVector3 offset; // the target's body sphere from the muzzle
        float limit;
        bool toward;
    } rows[] = {
        {"ahead", CkldVector3::Make(0, 0, -20), 15, true},
        {"10 degrees off, limit 15",
         CkldVector3::Make(20 * std::sin(10 * kDegToRad), 0, -20 * std::cos(10 * kDegToRad)), 15, true},
        {"20 degrees off, limit 15",
         CkldVector3::Make(20 * std::sin(20 * kDegToRad), 0, -20 * std::cos(20 * kDegToRad)), 15, false},
        {"square to the side, limit 90", CkldVector3::Make(20, 0, 0), 90, false},
        {"square to the side, limit 90.5", CkldVector3::Make(20, 0, 0), 90.5f, true},
        {"behind, limit 180", CkldVector3::Make(0, 0, 20), 180, false},
        {"above, limit 45", CkldVector3::Make(0, 30, -20), 45, false},
    };
    for (const auto& r : rows) {
        f->target = t;
        t->hitSphereCentres[1] = muzzle + r.offset;
        const CkldVector3 d = AimedDirection(f, muzzle, r.limit);
        EXPECT_TRUE(Near(d, r.toward ? r.offset.Normalized() : CkldVector3::Make(0, 0, -1))) << r.name;
    }
    f->target = nullptr;
    EXPECT_TRUE(Near(AimedDirection(f, muzzle, 180), CkldVector3::Make(0, 0, -1)));
}

// "Motion time at its length less s" needs a model: a fighter without one never gets there.
TEST_F(Steps, MotionEndLessNeedsAModel) {
    CChara* f = kit.Fighter();
    ASSERT_EQ(SetMotionEntry(f, 3), 1u); // set 3: 1.5 s
    EXPECT_EQ(SetMotionEntry(f, 3), 0u);
    EXPECT_EQ(SetMotionEntry(f, CHARA_MOTION_ROLES), 0u);
    f->motionTime = 0.69f;
    EXPECT_FALSE(MotionTimeAtEndLess(f, 0.8f));
    f->motionTime = 0.71f;
    EXPECT_TRUE(MotionTimeAtEndLess(f, 0.8f));
    f->skinId = 0xFFFF;
    f->motionTime = 100;
    EXPECT_FALSE(MotionTimeAtEndLess(f, 0.8f));
}

// Turning to a point turns yaw and pitch by the rate, or at once with rate 0.
TEST_F(Steps, TurningTowardAPoint) {
    CChara* f = kit.Fighter();
    CChara* t = kit.Fighter(2);
    f->facing.Set(0, 0, 0);
    t->position.Set(-10, 10, 0); // to the left (yaw 90) and 45 degrees up
    f->target = t;
    SetFrameTime(100);
    TurnYawToTarget(f, 300); // 30 degrees in a frame
    EXPECT_NEAR(f->facing.y, 30, 1e-3);
    EXPECT_NEAR(f->facing.x, 0, 1e-6);
    FaceTarget(f);
    EXPECT_NEAR(f->facing.y, 90, 1e-3);
    EXPECT_NEAR(f->facing.x, 45, 1e-3);
    f->target = nullptr;
    FaceTarget(f); // nothing without a target
    EXPECT_NEAR(f->facing.y, 90, 1e-3);
    SetFrameTime(17);
}

// Ring point k lies at 15 + 30k degrees about the depth axis from straight up, so the twelve
// points of one radius go round once and bit k + 12 takes bit k's point.
TEST(SkillRing, PointsGoRoundInThirtyDegreeSteps) {
    const float s = std::sin(15 * kDegToRad), c = std::cos(15 * kDegToRad);
    const struct {
        uint8_t k;
        float radius, depth;
        CkldVector3 point;
    } rows[] = {
        {0, 4, 2, CkldVector3::Make(-4 * s, 4 * c, 2)},
        {1, 10, -4, CkldVector3::Make(-10 * std::sin(45 * kDegToRad), 10 * std::cos(45 * kDegToRad), -4)},
        {5, 11, -6, CkldVector3::Make(-11 * s, -11 * c, -6)}, // 165 degrees: just past straight down
        {8, 11, -6, CkldVector3::Make(11 * c, -11 * s, -6)},  // 255 degrees
        {12, 4, 2, CkldVector3::Make(-4 * s, 4 * c, 2)},      // bit 0's point again
    };
    for (const auto& r : rows)
        EXPECT_TRUE(Near(RingPoint(r.k, r.radius, r.depth), r.point)) << int(r.k);
}

// Every bit gets its ring point as its flight's destination and the flying state, and is called
// home with the straight return; each change told to the peers. Bits flown to the ring arrive in
// the state after it.
TEST_F(Steps, BitsFormTheRingAndComeHome) {
    SendRecorder sent;
    CChara* f = kit.Fighter(); // 2 bits
    f->UpdatePose();
    SendBitsToRing(f, 7, 11, -6);
    ASSERT_EQ(sent.Count(SENT_BIT), 2u);
    for (uint8_t k = 0; k < 2; ++k) {
        EXPECT_EQ(f->bits[k].type, 7);
        EXPECT_TRUE(Near(f->bits[k].homeOffset, RingPoint(k, 11, -6))) << int(k);
        EXPECT_EQ(sent.Of(SENT_BIT)[k].codes[0], 7);
        EXPECT_EQ(sent.Of(SENT_BIT)[k].codes[1], k);
    }
    for (int frame = 0; frame < 120; ++frame)
        f->UpdateBits();
    EXPECT_EQ(f->bits[0].type, 8);
    EXPECT_EQ(f->bits[1].type, 8);
    sent.Clear();
    SendBitsHome(f);
    EXPECT_EQ(f->bits[0].type, 2);
    EXPECT_EQ(f->bits[1].type, 2);
    EXPECT_EQ(sent.Count(SENT_BIT), 2u);
}
