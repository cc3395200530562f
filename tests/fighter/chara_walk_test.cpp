// Walking and running by the stick: toward a far target, strafing at half speed around a near
// one while facing it, along the camera without a target, and the computer opponent's moves
// around its target; when a run may begin and how long it lasts; the run's stop, sound and dust.
#include "fighter/chara.h"
#include "tests/support/fighter_kit.h"

#include <cmath>
#include <gtest/gtest.h>

namespace {
struct Walk : ::testing::Test {
    FighterKit kit;
    SendRecorder sent;
    CChara* f = nullptr;
    CChara* t = nullptr;
    CBattleCamera camera;
    void SetUp() override {
        ASSERT_TRUE(kit.Load(FighterKit::Chara()));
        CCharaRecord* r = kit.record;
        r->dashDrain = 10;
        r->motionTable[2] = 2; // sideways and back on sets of their own
        r->motionTable[3] = 3;
        r->motionTable[4] = 9;
        r->motionTable[7] = 7; // 1.2 s
        r->motionTable[8] = 8; // 0.4 s
        kit.DefineEffect(3);
        kit.DefineSound(16);
        kit.DefineSound(17);
        f = kit.Fighter(1);
        t = kit.Fighter(2, 1);
        f->mp = 100;
        // A camera behind f looking at t straight ahead.
        camera.direction.Set(0, 0, -60);
        camera.up.Set(0, 1, 0);
        camera.angles.y = 0;
    }
    void Far() {
        f->target = t;
        f->nearTarget = nullptr;
        t->position.Set(0, 0, -60);
    }
    void Near() {
        f->target = t;
        f->nearTarget = t;
        t->position.Set(0, 0, -20);
    }
    // The stick held for n frames, the animation running.
    void Hold(int n, float angle, uint32_t dash, CBattleCamera* c) {
        for (int i = 0; i < n; ++i) {
            f->displacement = CkldVector3();
            f->MoveInDirection(c, angle, dash, 0);
            f->UpdateAnimRate();
        }
    }
};
} // namespace

// A run begins only above 10 MP, and one under way runs on until MP is gone (without a target,
// while more than 1 is left).
TEST_F(Walk, WhenARunMayBeginAndLast) {
    const struct {
        const char* row;
        float mp;
        bool running, target;
        uint8_t motion;
    } rows[] = {
        {"begins above 10", 10.5f, false, true, 7},      {"not at 10", 10, false, true, 1},
        {"goes on below 10", 5, true, true, 7},          {"ends at none", 0, true, true, 8},
        {"free: goes on above 1", 1.5f, true, false, 7}, {"free: ends at 1", 1, true, false, 8},
    };
    for (const auto& r : rows) {
        if (r.target)
            Far();
        else
            f->target = nullptr;
        f->SetMotion(r.running ? 7 : 1, 1, 1);
        f->motionTime = 0.3f;
        f->mp = r.mp;
        f->MoveInDirection(&camera, 0, 1, 0);
        EXPECT_EQ(f->motion, r.motion) << r.row;
    }
}

TEST_F(Walk, TowardAFarTargetWalkOrRun) {
    Far();
    f->SetMotion(1, 1, 1);
    f->motionTime = 1.0f; // the walk's ramp at its top
    f->MoveInDirection(&camera, 0, 0, 0);
    EXPECT_NEAR(f->velocity.z, -30, 1e-4);
    EXPECT_NEAR(f->displacement.z, -30 * 0.017f, 1e-4);
    // Running: the running speed, MP paid by the second.
    f->SetMotion(7, 1, 1);
    f->motionTime = 1.2f;
    f->displacement = CkldVector3();
    f->MoveInDirection(&camera, 0, 1, 0);
    EXPECT_NEAR(f->velocity.z, -60, 1e-3);
    EXPECT_NEAR(f->mp, 100 - 10 * 0.017f, 1e-4);
    // Letting go of the dash stops the run.
    f->MoveInDirection(&camera, 0, 0, 0);
    EXPECT_EQ(f->motion, 8);
    // While it stops nothing moves, until 0.1 s before the stop's end.
    f->displacement = CkldVector3();
    f->motionTime = 0.2f;
    f->MoveInDirection(&camera, 0, 0, 0);
    EXPECT_EQ(f->displacement.z, 0);
    f->motionTime = 0.35f;
    f->MoveInDirection(&camera, 0, 0, 0);
    EXPECT_EQ(f->motion, 1);
}

// Near the target the fighter keeps facing along the view and strafes at half the walking
// speed (angle 90 to the left), its motion by the angle (45 and 315 keep the motion).
TEST_F(Walk, StrafingAroundANearTarget) {
    const struct {
        float angle;
        uint8_t motion;
        float dx, dz; // the movement direction
    } rows[] = {{0, 1, 0, -1},
                {90, 2, -1, 0},
                {180, 9, 0, 1},
                {270, 3, 1, 0},
                {45, 5, -0.7071f, -0.7071f},
                {315, 5, 0.7071f, -0.7071f}};
    Near();
    for (const auto& r : rows) {
        f->SetMotion(5, 1, 1);
        f->motionTime = 3; // the ramp at its top
        f->facing.y = 0;
        f->displacement = CkldVector3();
        f->MoveInDirection(&camera, r.angle, 0, 0);
        EXPECT_EQ(f->motion, r.motion) << r.angle;
        EXPECT_NEAR(f->velocity.x, 30 * r.dx, 1e-3) << r.angle;
        EXPECT_NEAR(f->velocity.z, 30 * r.dz, 1e-3) << r.angle;
        EXPECT_NEAR(f->displacement.x, 30 * r.dx * 0.017f * 0.5f, 1e-4) << r.angle;
        EXPECT_NEAR(f->displacement.z, 30 * r.dz * 0.017f * 0.5f, 1e-4) << r.angle;
        EXPECT_NEAR(f->facing.y, 0, 1e-4) << "it keeps facing the target";
    }
    // Near the target a normal attack under way ends; a run stops.
    f->state = CHARA_NORMAL_ATTACK;
    f->SetMotion(7, 1, 1);
    f->MoveInDirection(&camera, 0, 1, 0);
    EXPECT_EQ(f->state, CHARA_FREE);
    EXPECT_EQ(f->motion, 8);
}

// The walk ramps up over its motion; a run ramps 1.6 times as fast; the normal attack's motion
// walks at full speed when the character fires on the move.
TEST_F(Walk, RampOverTheMotion) {
    Far();
    const struct {
        uint8_t motion;
        float time;
        uint32_t dash;
        uint32_t moveShot;
        float speed;
    } rows[] = {{1, 0.25f, 0, 0, 15},
                {7, 0.3f, 1, 0, 60 * 0.25f * 1.6f},
                {7, 1.0f, 1, 0, 60},
                {1, 0.5f, 0, 0, 30},
                {0, 10.0f, 0, 0, 30}};
    for (const auto& r : rows) {
        f->SetMotion(r.motion, 1, 1);
        f->motionTime = r.time;
        f->moveShotEnabled = r.moveShot;
        f->MoveInDirection(&camera, 0, r.dash, 1);
        EXPECT_NEAR(f->velocity.Length(), r.speed, 1e-2) << int(r.motion) << " at " << r.time;
    }
    f->motionTable[50] = 6;
    f->moveShotEnabled = 1;
    f->SetMotion(6, 1, 1);
    f->motionTime = 0;
    f->MoveInDirection(&camera, 0, 0, 1);
    EXPECT_NEAR(f->velocity.Length(), 30, 1e-3);
}

// A run plays its looped sound near the end of the run motion, and raises dust every 0.2 s.
TEST_F(Walk, RunSoundAndDust) {
    Far();
    f->SetMotion(7, 1, 1);
    Hold(60, 0, 1, &camera);
    EXPECT_EQ(f->loopSoundId, 17);
    EXPECT_EQ(sent.Count(SENT_EFFECT, 3), 5u); // 1.02 s
}

// Without a target the fighter turns toward the camera's heading plus the angle and moves
// along its own facing.
TEST_F(Walk, WithoutATargetAlongTheCamera) {
    f->target = nullptr;
    camera.angles.y = 90;
    f->SetMotion(1, 1, 1);
    f->motionTime = 0.5f;
    Hold(30, 0, 0, &camera);
    EXPECT_NEAR(f->facing.y, 90, 1e-3);
    const CkldVector3 left = CkldVector3::Make(-1, 0, 0);
    EXPECT_LT(f->velocity.AngleTo(&left), 0.1f);
}

// The computer opponent moves relative to its target: angle 90 circles it to the left, 180
// backs away.
TEST_F(Walk, ComputerMovesAroundItsTarget) {
    Far();
    const struct { float angle, dx, dz; } rows[] = {{0, 0, -1}, {90, -1, 0}, {180, 0, 1}, {270, 1, 0}};
    for (const auto& r : rows) {
        f->SetMotion(1, 1, 1);
        f->motionTime = 0.5f;
        f->facing.y = 0;
        Hold(1, r.angle, 0, nullptr);
        const CkldVector3 way = CkldVector3::Make(r.dx, 0, r.dz);
        EXPECT_LT(f->velocity.AngleTo(&way), 0.01f) << r.angle;
        EXPECT_NEAR(f->velocity.Length(), 30, 1e-3) << r.angle;
    }
    // Near its target it strafes without ending a normal attack, and stops a run without turning.
    Near();
    f->state = CHARA_NORMAL_ATTACK;
    f->facing.y = 30;
    f->SetMotion(7, 1, 1);
    f->MoveInDirection(nullptr, 0, 1, 0);
    EXPECT_EQ(f->state, CHARA_NORMAL_ATTACK);
    EXPECT_EQ(f->motion, 8);
    EXPECT_EQ(f->facing.y, 30);
}
