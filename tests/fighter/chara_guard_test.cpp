// The held actions: the guard's barrier and direction, its drain and its break at the end of
// MP with the end effect, its effects and call; the opening that follows the asked arc; the
// boost guard's price, drain and effects; and the MP charge.
#include "fighter/chara.h"
#include "tests/support/fighter_kit.h"

#include <cmath>
#include <gtest/gtest.h>

namespace {
struct Guard : ::testing::Test {
    FighterKit kit;
    SendRecorder sent;
    CChara* f = nullptr;
    void SetUp() override {
        ASSERT_TRUE(kit.Load(FighterKit::Chara()));
        CCharaRecord* r = kit.record;
        r->guardType = 1;
        r->guardDrain = 10;
        r->guardArc = 90;
        r->guardSize = 6;
        r->guardOffset.Set(0, 4, -2);
        r->guardEffect = 70;
        r->guardLoopEffect = 71;
        r->guardEndEffect = 72;
        r->motionTable[15] = 4; // 0.2 s
        r->motionTable[16] = 6;
        r->dashSpeed = 60;
        for (uint16_t e : {2, 70, 71, 72, 308, 309, 310, 311})
            kit.DefineEffect(e);
        kit.DefineSound(15);
        f = kit.Fighter();
        f->mp = 100;
    }
    // The guard held for a number of frames, its animation running.
    void Hold(int frames, float arc = 0) {
        for (int i = 0; i < frames; ++i) {
            f->HoldGuard(arc);
            f->UpdateAnimRate();
        }
    }
};

float YawOf(const CkldVector3& d) {
    return std::atan2(-d.x, -d.z) / 0.0174532924f;
}
} // namespace

TEST_F(Guard, StartRaisesTheCharactersBarrier) {
    const struct {
        const char* row;
        uint8_t state;
        uint8_t barrier; // the barrier standing before
        uint32_t locks;
        uint32_t result;
    } rows[] = {
        {"free", CHARA_FREE, 0, 0, 1},
        {"locked", CHARA_FREE, 0, LOCK_GUARD, 0},
        {"in a skill with its own barrier", CHARA_SKILL, 9, 0, 0},
        {"in a skill with the guard's barrier", CHARA_SKILL, 1, 0, 1},
        {"under other locks", CHARA_FREE, 0, LOCK_SHOT | LOCK_CHARGE, 1},
    };
    for (const auto& r : rows) {
        f->state = r.state;
        f->barrierType = r.barrier;
        f->actionLocks = r.locks;
        EXPECT_EQ(f->StartGuard(nullptr, 0, 0), r.result) << r.row;
        EXPECT_EQ(f->HoldGuard(0), r.result) << r.row;
        if (!r.result) {
            EXPECT_EQ(f->state, r.state) << r.row;
            continue;
        }
        EXPECT_EQ(f->state, CHARA_GUARD) << r.row;
        EXPECT_EQ(f->barrierType, 1) << r.row;
        EXPECT_EQ(f->barrierArc, 90) << r.row;
        EXPECT_EQ(f->barrierRadius, 6) << r.row;
        EXPECT_EQ(f->barrierOffset.z, -2) << r.row;
        EXPECT_EQ(f->motion, 4) << r.row;
    }
}

// The guard faces the camera's heading plus the angle, the fighter's yaw plus a non-zero angle
// without a camera, or simply the fighter's yaw.
TEST_F(Guard, DirectionByCameraAndAngle) {
    const struct {
        const char* row;
        bool camera;
        float angle, yaw;
    } rows[] = {
        {"camera and angle", true, 30, 70 + 30}, {"camera, no angle", true, -1, 20},
        {"angle alone", false, 30, 20 + 30},     {"neither", false, 0, 20},
        {"camera, angle 0", true, 0, 70},
    };
    CBattleCamera camera;
    camera.angles.y = 70;
    for (const auto& r : rows) {
        f->facing.y = 20;
        ASSERT_EQ(f->StartGuard(r.camera ? &camera : nullptr, 0, r.angle), 1u);
        EXPECT_NEAR(YawOf(f->guardDirection), r.yaw, 1e-3) << r.row;
    }
}

// Holding drains guardDrain per second; a frame that MP cannot pay with 1 to spare breaks the
// guard: MP 0, the fighter free, the end effect in place of the barrier's.
TEST_F(Guard, HoldDrainsThenBreaksAtTheEndOfMp) {
    ASSERT_EQ(f->StartGuard(nullptr, 0, 0), 1u);
    f->mp = 50;
    Hold(10);
    EXPECT_NEAR(f->mp, 50 - 10 * 10 * 0.017f, 1e-3);
    Hold(12); // the motion nears its end: the barrier shows, with the call
    ASSERT_NE(f->GetEffectSlot(0), nullptr);
    EXPECT_EQ(f->guardEffectId, 70);
    EXPECT_EQ(sent.Count(SENT_EFFECT, 70), 1u);
    const std::vector<SentEvent> voices = sent.Of(SENT_VOICE);
    ASSERT_EQ(voices.size(), 1u);
    EXPECT_EQ(voices[0].id, 11);
    // Once the start effect has played, its loop takes the slot.
    f->GetEffectSlot(0)->finished = 1;
    Hold(1);
    EXPECT_EQ(f->guardEffectId, 71);
    EXPECT_EQ(sent.Count(SENT_EFFECT, 71), 1u);
    f->mp = 10 * 0.017f + 0.99f;
    Hold(1);
    EXPECT_EQ(f->state, CHARA_FREE);
    EXPECT_EQ(f->mp, 0);
    EXPECT_EQ(f->GetEffectSlot(0), nullptr);
    EXPECT_EQ(sent.Count(SENT_EFFECT, 72), 1u);
    EXPECT_EQ(sent.Count(SENT_EFFECT_RELEASE), 1u);
}

TEST_F(Guard, GuardWithTooLittleMpBreaksOnItsFirstFrame) {
    ASSERT_EQ(f->StartGuard(nullptr, 0, 0), 1u);
    f->mp = 1.1f;
    EXPECT_EQ(f->HoldGuard(0), 1u);
    EXPECT_EQ(f->state, CHARA_FREE);
    EXPECT_EQ(f->mp, 0);
    EXPECT_EQ(sent.Count(SENT_EFFECT), 0u) << "no barrier showed, so no end effect";
}

// The opening moves toward the asked arc at 180 degrees per second and never passes it.
TEST_F(Guard, OpeningFollowsTheAskedArcWithoutOvershoot) {
    const struct {
        float from, arc, after;
    } rows[] = {{0, 90, 3.06f}, {88, 90, 90}, {90, 0, 86.94f}, {1, 0, 0}, {0, -30, -3.06f}, {45, 45, 45}};
    ASSERT_EQ(f->StartGuard(nullptr, 0, 0), 1u);
    for (const auto& r : rows) {
        f->mp = 100;
        f->swingValue = r.from;
        f->HoldGuard(r.arc);
        EXPECT_NEAR(f->swingValue, r.after, 1e-4) << r.from << " to " << r.arc;
    }
}

// Carried momentum slides the guarding fighter and slows by the running speed.
TEST_F(Guard, MomentumCarriesIntoTheGuard) {
    ASSERT_EQ(f->StartGuard(nullptr, 1, 0), 1u);
    f->velocity.Set(30, 0, 0);
    f->displacement = CkldVector3();
    f->HoldGuard(0);
    EXPECT_NEAR(f->displacement.x, 30 * 0.017f, 1e-5);
    EXPECT_NEAR(f->velocity.x, 30 - 60 * 0.017f, 1e-4);
}

TEST_F(Guard, BoostGuardPaysUpFrontThenTwoAndAHalfTimesTheDrain) {
    const struct {
        float mp;
        uint32_t locks;
        uint32_t result;
    } rows[] = {{30, 0, 1}, {29.9f, 0, 0}, {100, LOCK_GUARD, 0}};
    for (const auto& r : rows) {
        f->state = CHARA_FREE;
        f->mp = r.mp;
        f->actionLocks = r.locks;
        EXPECT_EQ(f->StartBoostGuard(), r.result) << r.mp;
        EXPECT_EQ(f->state, r.result ? CHARA_BOOST_GUARD : CHARA_FREE) << r.mp;
        EXPECT_EQ(f->mp, r.result ? r.mp - 30 : r.mp) << r.mp;
    }
    f->actionLocks = 0;
    f->mp = 100;
    sent.Clear();
    ASSERT_EQ(f->StartBoostGuard(), 1u);
    EXPECT_EQ(sent.Count(SENT_EFFECT, 311), 1u);
    EXPECT_EQ(f->barrierType, 3);
    EXPECT_EQ(f->barrierArc, 360);
    EXPECT_EQ(f->barrierRadius, 5);
    EXPECT_EQ(f->barrierOffset.y, 3.5f);
    const float mp = f->mp;
    for (int i = 0; i < 12; ++i) {
        f->HoldBoostGuard();
        f->UpdateAnimRate();
    }
    EXPECT_NEAR(f->mp, mp - 12 * 10 * 2.4f * 0.017f, 1e-3);
    EXPECT_EQ(f->guardEffectId, 308);
    f->GetEffectSlot(0)->finished = 1;
    f->HoldBoostGuard();
    EXPECT_EQ(f->guardEffectId, 309);
    f->mp = 1;
    f->HoldBoostGuard();
    EXPECT_EQ(f->state, CHARA_FREE);
    EXPECT_EQ(f->mp, 0);
    EXPECT_EQ(sent.Count(SENT_EFFECT, 310), 1u);
    EXPECT_EQ(f->GetEffectSlot(0), nullptr);
}

// Charging gives 20 MP per second by the MP rule once the motion has run 0.2 s, with its effect
// every 0.2 s and the looped sound and call once; it is refused in the burst and at 100 MP.
TEST_F(Guard, ChargeTurnsStandingIntoMp) {
    f->mp = 40;
    int frames = 0;
    for (; frames < 12; ++frames) {
        EXPECT_EQ(f->ChargeMp(), 1u);
        f->UpdateAnimRate();
    }
    EXPECT_EQ(f->state, CHARA_CHARGE);
    EXPECT_EQ(f->motion, 6);
    EXPECT_EQ(f->mp, 40) << "nothing before 0.2 s of motion";
    for (int i = 0; i < 30; ++i) {
        f->ChargeMp();
        f->UpdateAnimRate();
    }
    EXPECT_NEAR(f->mp, 40 + 20 * 30 * 0.017f, 1e-3);
    EXPECT_EQ(sent.Count(SENT_EFFECT, 2), 2u); // 0.51 s: two periods of 0.2 s
    EXPECT_EQ(f->loopSoundId, 15);
    EXPECT_EQ(sent.Of(SENT_VOICE).size(), 1u);
    const struct {
        uint8_t burst;
        float mp;
        uint32_t locks;
    } refused[] = {{1, 50, 0}, {0, 100, 0}, {0, 50, LOCK_CHARGE}};
    for (const auto& r : refused) {
        f->burst = r.burst;
        f->mp = r.mp;
        f->actionLocks = r.locks;
        EXPECT_EQ(f->ChargeMp(), 0u);
        EXPECT_EQ(f->mp, r.mp);
    }
    // A character with a charge loop charges in it.
    f->burst = 0;
    f->actionLocks = 0;
    f->mp = 50;
    f->motionTable[17] = 7;
    f->ChargeMp();
    EXPECT_EQ(f->motion, 7);
}
