// Steps by stick angle, and the boost dash: its price by character type, its direction, the
// speed ramp over its motions, the drain while held, its end when let go or out of MP, and the
// homing dash that stops at its target or becomes the dash attack.
#include "fighter/chara.h"
#include "tests/support/fighter_kit.h"

#include <cmath>
#include <gtest/gtest.h>

namespace {
struct Dash : ::testing::Test {
    FighterKit kit;
    SendRecorder sent;
    CChara* f = nullptr;
    CChara* t = nullptr;
    void SetUp() override {
        ASSERT_TRUE(kit.Load(FighterKit::Chara()));
        CCharaRecord* r = kit.record;
        r->dashDrain = 10;
        r->motionTable[7] = 7;
        r->motionTable[9] = 9;  // the dash, 0.6 s
        r->motionTable[10] = 4; // its end, 0.2 s
        r->motionTable[11] = 1;
        r->motionTable[12] = 2;
        r->motionTable[13] = 3;
        r->motionTable[64] = 8; // the dash attack's wind-up, 0.4 s
        r->motionTable[65] = 5;
        for (uint16_t e : {4, 5})
            kit.DefineEffect(e);
        f = kit.Fighter(1);
        t = kit.Fighter(2, 1);
        f->mp = 100;
    }
    // The dash run frame by frame (the animation running) until it ends or leaves its state;
    // the frames it took.
    int RunDash(int limit, CBattleCamera* camera = nullptr) {
        int frames = 0;
        while (frames < limit && f->state == CHARA_BOOST_DASH) {
            f->displacement = CkldVector3();
            ++frames;
            if (f->UpdateBoostDash(camera)) break;
            f->UpdateAnimRate();
        }
        return frames;
    }
};
} // namespace

// Steps by angle: ahead in [0, 30) and (330, 360), back in (150, 210), to the sides in
// (60, 120) and (240, 300); the borders and the angles between give no step.
TEST_F(Dash, StepByAngle) {
    const struct {
        float angle;
        uint8_t motion; // 0 refused
    } rows[] = {{0, 7},   {29.9f, 7},  {30, 0},  {45, 0},  {60, 0},  {60.1f, 2}, {90, 2},
                {120, 0}, {150, 0},    {180, 1}, {210, 0}, {240, 0}, {270, 3},   {300, 0},
                {330, 0}, {330.1f, 7}, {359, 7}, {360, 0}, {-10, 0}};
    for (const auto& r : rows) {
        f->state = CHARA_FREE;
        f->SetMotion(0, 1, 1);
        sent.Clear();
        EXPECT_EQ(f->StartStep(r.angle), r.motion ? 1u : 0u) << r.angle;
        EXPECT_EQ(f->state, r.motion ? CHARA_STEP : CHARA_FREE) << r.angle;
        EXPECT_EQ(f->motion, r.motion) << r.angle;
        if (!r.motion) continue;
        EXPECT_EQ(f->stepAngle, r.angle);
        const std::vector<SentEvent> s = sent.Of(SENT_SOUND);
        ASSERT_EQ(s.size(), 1u);
        EXPECT_EQ(s[0].id, 18);
    }
    f->state = CHARA_FREE;
    f->actionLocks = LOCK_STEP;
    EXPECT_EQ(f->StartStep(0), 0u);
    EXPECT_EQ(f->state, CHARA_FREE);
}

TEST_F(Dash, PriceByCharacterType) {
    const struct {
        uint8_t type;
        float mp;
        uint32_t locks;
        uint32_t result;
        float mpAfter;
    } rows[] = {{0, 30, 0, 1, 0},        {0, 29.9f, 0, 0, 29.9f}, {1, 20, 0, 1, 0},
                {1, 19.9f, 0, 0, 19.9f}, {2, 15, 0, 1, 0},        {3, 15, 0, 1, 0},
                {4, 100, 0, 0, 100},     {5, 100, 0, 0, 100},     {1, 100, LOCK_BOOST_DASH, 0, 100}};
    for (const auto& r : rows) {
        f->state = CHARA_FREE;
        f->charaType = r.type;
        f->mp = r.mp;
        f->actionLocks = r.locks;
        EXPECT_EQ(f->StartBoostDash(nullptr, 0), r.result) << int(r.type) << " " << r.mp;
        EXPECT_FLOAT_EQ(f->mp, r.mpAfter) << int(r.type) << " " << r.mp;
        EXPECT_EQ(f->state, r.result ? CHARA_BOOST_DASH : CHARA_FREE);
    }
}

// A dash with an angle goes that way from the camera's heading (the fighter's yaw without a
// camera); a new dash while dashing turns the fighter at once.
TEST_F(Dash, DirectionFromTheCameraOrTheYaw) {
    CBattleCamera camera;
    camera.angles.y = 90;
    f->facing.y = 0;
    ASSERT_EQ(f->StartBoostDash(&camera, 90), 1u);
    EXPECT_NEAR(f->velocity.z, 1, 1e-5); // heading 180: toward +z
    EXPECT_NEAR(f->facing.y, 0, 1e-5) << "not yet turned";
    f->mp = 100;
    ASSERT_EQ(f->StartBoostDash(nullptr, 90), 1u);
    EXPECT_NEAR(f->velocity.x, -1, 1e-5);
    EXPECT_NEAR(f->facing.y, 90, 1e-3) << "already dashing: faces its way at once";
    EXPECT_EQ(sent.Count(SENT_EFFECT), 2u);
}

// The step grows with the dash motion to 1.3 times 2.4 times the running speed, and the end
// motion slows it down again.
TEST_F(Dash, SpeedRampsOverItsMotions) {
    ASSERT_EQ(f->StartBoostDash(nullptr, 0), 1u);
    f->motionTime = 0.3f; // half the dash motion
    f->UpdateBoostDash(nullptr);
    EXPECT_NEAR(f->displacement.z, -1.3f * 0.5f * 60 * 2.4f * 0.017f, 1e-3);
    f->displacement = CkldVector3();
    f->SetMotion(4, 1, 1); // the end motion, a quarter through
    f->motionTime = 0.05f;
    f->UpdateBoostDash(nullptr);
    EXPECT_NEAR(f->displacement.z, -0.75f * 60 * 2.4f * 0.017f, 1e-3);
    f->burst = 1;
    f->displacement = CkldVector3();
    f->SetMotion(8, 1, 1); // the wind-up: full speed
    f->UpdateBoostDash(nullptr);
    EXPECT_NEAR(f->displacement.z, -1.8f * 60 * 2.4f * 0.017f, 1e-4);
}

// Held, the dash drains three times the running drain after its first 0.25 s; let go (phase 1)
// it ends then; with no MP left it ends after 0.5 s.
TEST_F(Dash, DrainAndEnd) {
    ASSERT_EQ(f->StartBoostDash(nullptr, 0), 1u);
    f->mp = 50;
    for (int i = 0; i < 14; ++i) // 0.238 s
        f->UpdateBoostDash(nullptr);
    EXPECT_EQ(f->mp, 50);
    f->UpdateBoostDash(nullptr);
    EXPECT_NEAR(f->mp, 50 - 30 * 0.017f, 1e-4);
    EXPECT_EQ(f->motion, 9);
    f->dashPhase = 1;
    f->UpdateBoostDash(nullptr);
    EXPECT_EQ(f->motion, 4) << "let go: the end motion";
    // The end motion plays out (1.2 times as fast once let go), then the dash is over.
    EXPECT_EQ(RunDash(100), 11);
    // Out of MP: on until 0.5 s.
    f->mp = 100;
    ASSERT_EQ(f->StartBoostDash(nullptr, 0), 1u);
    f->mp = 0.1f;
    int frames = 0;
    while (f->motion == 9 && frames < 100) {
        f->UpdateBoostDash(nullptr);
        ++frames;
    }
    EXPECT_EQ(frames, 30); // 0.51 s
    EXPECT_EQ(f->mp, 0);
}

TEST_F(Dash, TrailEffectEveryFifthOfASecond) {
    ASSERT_EQ(f->StartBoostDash(nullptr, 0), 1u);
    sent.Clear();
    for (int i = 0; i < 30; ++i)
        f->UpdateBoostDash(nullptr);
    const std::vector<SentEvent> e = sent.Of(SENT_EFFECT);
    ASSERT_EQ(e.size(), 2u); // 0.51 s
    EXPECT_EQ(e[0].id, 5);
    EXPECT_EQ(e[0].codes[0], 0); // following the fighter
}

// A homing dash (negative angle) heads for the target; within the two radii and 12 units its
// dash motion ends at once.
TEST_F(Dash, HomingDashStopsAtItsTarget) {
    f->target = t;
    t->position.Set(30, 0, 0);
    ASSERT_EQ(f->StartBoostDash(nullptr, -1), 1u);
    f->motionTime = 0.3f;
    f->UpdateBoostDash(nullptr);
    EXPECT_GT(f->displacement.x, 0);
    EXPECT_NEAR(f->displacement.z, 0, 1e-5);
    EXPECT_EQ(f->motion, 9);
    t->position.Set(15.9f, 0, 0); // radii 2 + 2 + 12
    f->UpdateBoostDash(nullptr);
    EXPECT_EQ(f->motion, 4);
    EXPECT_EQ(f->state, CHARA_BOOST_DASH);
}

// From its wind-up the homing dash becomes the dash attack 0.15 s after arriving, once the
// wind-up has played; under the special melee lock it simply ends.
TEST_F(Dash, HomingDashFromTheWindUpBecomesTheDashAttack) {
    for (uint32_t locks : {0u, uint32_t(LOCK_SPECIAL_MELEE)}) {
        f->actionLocks = locks;
        f->target = t;
        t->position.Set(10, 0, 0);
        f->mp = 100;
        ASSERT_EQ(f->StartBoostDash(nullptr, -1), 1u);
        f->SetMotion(8, 1, 1);
        const int frames = RunDash(100);
        // The wind-up's 0.4 s played out (the 0.15 s near the target are long over).
        EXPECT_NEAR(frames * 0.017f, 0.4f, 0.04f) << locks;
        if (locks) {
            EXPECT_EQ(f->state, CHARA_BOOST_DASH) << "it simply ends";
            continue;
        }
        EXPECT_EQ(f->state, CHARA_MELEE);
        EXPECT_EQ(f->meleeSlot, 13);
        EXPECT_EQ(f->motion, 5);
        EXPECT_GT(f->velocity.Length(), 0) << "the attack carries the dash's momentum";
    }
}
