// The chase camera: its goal behind and beside the fighter looking at the target, the close
// camera, the lift over the feet, the smoothing and the 4-unit lag bound, the free camera, the
// stage's check, the snap; and the skill and intro camera placements.
#include "fighter/chara.h"
#include "tests/support/collision_stage.h"
#include "tests/support/fighter_kit.h"
#include "tests/support/math_checks.h"

#include <cmath>
#include <gtest/gtest.h>

namespace {
struct Camera : ::testing::Test {
    FighterKit kit;
    CChara* f = nullptr;
    CChara* t = nullptr;
    CBattleCamera cam;
    void SetUp() override {
        ASSERT_TRUE(kit.Load(FighterKit::Chara()));
        f = kit.Fighter(1, 0);
        t = kit.Fighter(2, 1);
        f->target = t;
    }
};

float Heading(const CkldVector3& d) {
    return std::atan2(-d.x, -d.z) / kDegToRad;
}
} // namespace

TEST_F(Camera, TheGoalSitsBehindAndBesideLookingAtTheTarget) {
    f->position = V(0, 0, 0);
    t->position = V(0, 0, -60); // straight ahead, beyond the close range
    cam.angles.y = 0;
    f->SnapBattleCamera(&cam, nullptr);
    // Looking at the target's body centre, the eye 10 back from the offset point behind.
    ExpectNear(cam.lookAt, V(0, 4, -60), 1e-4f);
    const CkldVector3 offsetPoint = V(-2.6f, 5, 0);
    EXPECT_NEAR((cam.eye - offsetPoint).Length(), 10, 1e-3f);
    EXPECT_GT(cam.eye.z, 0);
    EXPECT_LT(cam.eye.x, 0); // on the left without the camera-right setting
    EXPECT_NEAR(cam.angles.y, 0, 1e-4f);
    f->ruleBytes[2] = 1;
    f->SnapBattleCamera(&cam, nullptr);
    EXPECT_GT(cam.eye.x, 0);
    // The heading follows the line to the target.
    t->position = V(60, 0, 0);
    f->SnapBattleCamera(&cam, nullptr);
    EXPECT_NEAR(cam.angles.y, Heading(V(60, 0, 0)), 1e-3f);
    // Up is the world up made square to the view.
    EXPECT_NEAR(cam.up.Length(), 1, 1e-5f);
    EXPECT_NEAR(cam.up.Dot(&cam.direction), 0, 1e-3f);
}

TEST_F(Camera, TheCloseCameraDrawsInAsTheTwoCloseIn) {
    f->ruleBytes[2] = 4; // close camera on, left side
    f->nearTarget = t;
    f->position = V(0, 0, 0);
    // At 40 units it is the normal camera.
    t->position = V(0, 0, -40);
    cam.angles.y = 0;
    f->SnapBattleCamera(&cam, nullptr);
    ExpectNear(cam.goalLookAt, V(0, 4, -40), 1e-4f);
    EXPECT_NEAR((cam.goalEye - V(-2.6f, 5, 0)).Length(), 10, 1e-3f);
    // At no distance: offset (-2.5, -1.5, 0), distance 7, the look-at on the fighter itself.
    t->position = V(0, 0, 0);
    f->SnapBattleCamera(&cam, nullptr);
    ExpectNear(cam.goalLookAt, V(0, 4, 0), 1e-4f);
    // The eye would be below the feet + 3: lifted.
    EXPECT_FLOAT_EQ(cam.goalEye.y, 3);
    // A quarter of the way at 20 units: look-at t - d x 0.75 x 0.5.
    t->position = V(0, 0, -20);
    f->SnapBattleCamera(&cam, nullptr);
    ExpectNear(cam.goalLookAt, V(0, 4, -20 + 20 * 0.375f), 1e-4f);
    // Without the near target the close camera is off.
    f->nearTarget = nullptr;
    f->SnapBattleCamera(&cam, nullptr);
    ExpectNear(cam.goalLookAt, V(0, 4, -20), 1e-4f);
}

TEST_F(Camera, TheEyeEasesTowardItsGoalButLagsAtMostFourUnits) {
    f->position = V(0, 0, 0);
    t->position = V(0, 0, -60);
    f->SnapBattleCamera(&cam, nullptr);
    const CkldVector3 start = cam.eye;
    // A small move: eased by 5 x the frame seconds.
    SetFrameTime(17);
    f->position = V(1, 0, 0);
    t->position = V(1, 0, -60);
    f->UpdateBattleCamera(&cam, nullptr);
    const CkldVector3 gap0 = cam.goalEye - start;
    ExpectNear(cam.eye, start + gap0 * 0.085f, 1e-4f);
    // A teleport: dragged to 4 units of the goal at once, the look-at by the same amount.
    f->SnapBattleCamera(&cam, nullptr);
    const CkldVector3 lookBefore = cam.lookAt;
    f->position = V(100, 0, 0);
    t->position = V(100, 0, -60);
    f->UpdateBattleCamera(&cam, nullptr);
    EXPECT_NEAR((cam.goalEye - cam.eye).Length(), 4, 1e-3f);
    const float lookMoved = (cam.lookAt - lookBefore).Length();
    EXPECT_NEAR(lookMoved, 99 - 4, 0.05f);
    // Frame time does not change where the lag bound holds it.
    for (uint32_t ms : {1u, 34u, 500u}) {
        f->SnapBattleCamera(&cam, nullptr);
        SetFrameTime(ms);
        f->position = V(0, 0, 0);
        t->position = V(0, 0, -60);
        f->UpdateBattleCamera(&cam, nullptr);
        EXPECT_LE((cam.goalEye - cam.eye).Length(), 4 + 1e-3f) << ms;
        EXPECT_TRUE(std::isfinite(cam.eye.x) && std::isfinite(cam.up.y)) << ms;
    }
}

TEST_F(Camera, WithoutATargetItCirclesTheFighter) {
    f->target = nullptr;
    f->position = V(5, 0, 5);
    cam.angles = V(30, 90, 0);
    f->SnapBattleCamera(&cam, nullptr);
    ExpectNear(cam.lookAt, V(5, 4, 5), 1e-5f);
    EXPECT_NEAR((cam.eye - cam.lookAt).Length(), 12, 1e-4f);
    CkldMatrix m;
    m.SetRotationXYAngles(30, 90);
    ExpectNear(cam.eye - cam.lookAt, V(0, 0, 12).Transformed(m), 1e-4f);
    // Looking straight down the up vector stays a unit vector.
    cam.angles = V(90, 0, 0);
    f->SnapBattleCamera(&cam, nullptr);
    f->SnapBattleCamera(&cam, nullptr);
    EXPECT_NEAR(cam.up.Length(), 1, 1e-5f);
    f->UpdateBattleCamera(&cam, nullptr);
    EXPECT_NEAR(cam.up.Length(), 1, 1e-5f);
    // A direction exactly vertical (a target straight above) falls back to (0, 0, 1), in the
    // snap as in the chase, rather than nothing.
    f->target = t;
    f->position = V(0, 0, 0);
    t->position = V(0, 50, 0);
    f->SnapBattleCamera(&cam, nullptr);
    ExpectNear(cam.up, V(0, 0, 1), 1e-5f);
    f->UpdateBattleCamera(&cam, nullptr);
    ExpectNear(cam.up, V(0, 0, 1), 1e-5f);
    EXPECT_NO_FATAL_FAILURE(f->UpdateBattleCamera(nullptr, nullptr));
}

TEST_F(Camera, TheStageKeepsTheGoalEyeInsideItsBox) {
    CollisionStage s(V(50, 50, 50));
    s.DropCollisionModel();
    f->position = V(0, 0, 45);
    t->position = V(0, 0, -15); // the eye would go behind the fighter, past z = 50
    f->SnapBattleCamera(&cam, s.Get());
    EXPECT_LE(cam.goalEye.z, 50);
    EXPECT_LE(cam.eye.z, 50);
    f->SnapBattleCamera(&cam, nullptr);
    EXPECT_GT(cam.eye.z, 50);
}

TEST_F(Camera, SkillAndIntroCamerasArePlacedAroundAFighter) {
    f->position = V(10, 0, 0);
    f->facing = V(0, 90, 0);
    const CkldVector3 look = V(0, 5, 0);
    f->SetSkillCamera(12, 0, 0, &look, 0, nullptr);
    EXPECT_EQ(f->skillCamera.active, 1u);
    ExpectNear(f->skillCamera.lookAt, V(10, 5, 0), 1e-4f);
    // A positive distance puts the eye behind the facing.
    CkldMatrix yaw;
    yaw.SetRotationY(90);
    const CkldVector3 back = V(0, 0, 1).Transformed(yaw);
    ExpectNear(f->skillCamera.eye, V(10, 5, 0) + back * 12, 1e-4f);
    ExpectNear(f->skillCamera.up, V(0, 1, 0));
    // Turned half round it looks from the front; around another fighter it centres on that one.
    f->SetSkillCamera(12, 0, 180, &look, 0, t);
    ExpectNear(f->skillCamera.lookAt, t->position + V(0, 5, 0), 1e-4f);
    EXPECT_NEAR(f->skillCamera.eye.z, t->position.z - 12, 1e-3f);
    // Following the facing's up, and the intro camera turned upside down over the top.
    f->facing = V(30, 0, 0);
    f->SetSkillCamera(12, 0, 0, &look, 1, nullptr);
    CkldMatrix pitch;
    pitch.SetRotationXYAngles(30, 0);
    ExpectNear(f->skillCamera.up, V(0, 1, 0).Transformed(pitch), 1e-5f);
    CBattleCamera intro;
    f->PlaceCamera(&intro, 12, 0, 0, &look, 1, nullptr);
    ExpectNear(intro.up, V(0, 1, 0).Transformed(pitch), 1e-5f);
    ExpectNear(intro.lookAt, f->skillCamera.lookAt, 1e-5f);
    ExpectNear(intro.eye, f->skillCamera.eye, 1e-5f);
    f->PlaceCamera(&intro, 12, 80, 0, &look, 1, nullptr); // 110: over the top
    ExpectNear(intro.up, V(0, 1, 0).Transformed(pitch) * -1, 1e-5f);
    f->PlaceCamera(&intro, 12, 80, 0, &look, 0, nullptr);
    ExpectNear(intro.up, V(0, 1, 0));
    EXPECT_EQ(intro.angles.y, 0);
}
