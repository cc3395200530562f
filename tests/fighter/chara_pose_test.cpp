// The pose update on the kit's model (bones Body at (0, 1, 2) and Arm at (1, 1, 0) from the
// feet): hit-sphere centres following their bones with last frame's kept, attachment points and
// their fall-back, the weapon, the barrier, the trail and afterimage histories, and what stays
// without a model.
#include "engine/math/matrix.h"
#include "engine/model/skin_mesh_record.h"
#include "fighter/chara.h"
#include "tests/support/fighter_kit.h"
#include "tests/support/math_checks.h"

#include <cmath>
#include <cstring>
#include <gtest/gtest.h>
#include <vector>

namespace {
struct Pose : ::testing::Test {
    FighterKit kit;
    CChara* f = nullptr;
    void SetUp() override {
        ASSERT_TRUE(kit.Load(FighterKit::Chara()));
        f = kit.Fighter();
        SetFrameTime(17);
    }
    void TearDown() override { SetFrameTime(17); }
    // A point of the model's frame placed at the fighter.
    CkldVector3 AtFighter(const CkldVector3& local) const {
        CkldMatrix turn;
        turn.SetRotationXY(&f->facing);
        return local.Transformed(turn) + f->position;
    }
};
const CkldVector3 kBody = V(0, 1, 2), kArm = V(1, 1, 0);
} // namespace

TEST_F(Pose, HitSphereCentresFollowTheirBonesAndKeepLastFrames) {
    const struct {
        CkldVector3 position, facing;
    } rows[] = {{V(0, 0, 0), V(0, 0, 0)},
                {V(10, -3, 5), V(0, 0, 0)},
                {V(10, -3, 5), V(0, 90, 0)},
                {V(-4, 2, 1), V(20, 200, 0)}};
    for (const auto& r : rows) {
        f->position = r.position;
        f->facing = r.facing;
        f->UpdatePose();
        SCOPED_TRACE(r.facing.y);
        ExpectNear(f->hitSphereCentres[1], AtFighter(kArm), 1e-4f);
        for (uint8_t i : {0, 2, 7})
            ExpectNear(f->hitSphereCentres[i], AtFighter(kBody), 1e-4f);
    }
    // Moving on: this frame's centres move with the fighter, last frame's stay.
    const CkldVector3 before = f->hitSphereCentres[1];
    f->position += V(3, 0, 0);
    f->UpdatePose();
    ExpectNear(f->prevHitSphereCentres[1], before, 1e-5f);
    ExpectNear(f->hitSphereCentres[1], before + V(3, 0, 0), 1e-4f);
}

TEST_F(Pose, AttachmentPointsSitOnTheirBonesOrInTheFightersFrame) {
    f->position = V(5, 0, -5);
    f->facing = V(0, 90, 0);
    f->weapon = 255; // nothing in hand
    // Point 2 names a bone the model lacks: its offset is taken in the fighter's own frame.
    f->attachPoints[2].bone = 9;
    f->UpdatePose();
    ExpectNear(f->attachPointPositions[2], AtFighter(V(0, 1, 0)), 1e-4f);
    // The others hang on bones of the model, 1 from the bone along its own frame.
    EXPECT_NEAR((f->attachPointPositions[0] - f->hitSphereCentres[0]).Length(), 1, 1e-4f);
    EXPECT_NEAR((f->attachPointPositions[1] - f->hitSphereCentres[1]).Length(), 1, 1e-4f);
}

TEST_F(Pose, TheWeaponHangsOnItsHandBone) {
    f->position = V(2, 0, 2);
    f->facing = V(0, 0, 0);
    f->weapon = 0; // held on bone 0
    f->UpdatePose();
    // Without a grip offset it sits at the bone, and its blade points ahead.
    ExpectNear(f->weaponPosition, f->attachPointPositions[0] + AtFighter(V(0, 0, 1)) - f->position, 1e-4f);
    EXPECT_NEAR(f->weaponRotation.x, 90, 1e-3f);
    EXPECT_NEAR(std::fabs(f->weaponRotation.y), 180, 1e-3f);
    // Form 12 turns it across by 90 degrees, the other way in its hold motion.
    f->formId = 12;
    f->UpdatePose();
    EXPECT_NEAR(f->weaponRotation.x, 0, 1e-4f);
    const float across = f->weaponRotation.y;
    f->motionTable[93] = 7;
    f->SetMotion(7, 1, 1);
    f->UpdatePose();
    EXPECT_NEAR(std::fabs(f->weaponRotation.y - across), 180, 1e-3f);
}

TEST_F(Pose, TheBarrierFollowsTheFighter) {
    f->position = V(1, 2, 3);
    f->facing = V(0, 45, 0);
    f->barrierOffset = V(9, 3.5f, 9); // only its height counts
    f->guardOffset = V(0, 6, 0);
    f->swingValue = 10;
    f->UpdatePose();
    ExpectNear(f->barrierPosition, V(1, 5.5f, 3), 1e-5f);
    ExpectNear(f->barrierRotation, V(-10, 45, 0), 1e-5f);
    // Held, the guard block's height.
    f->state = CHARA_HELD;
    f->UpdatePose();
    ExpectNear(f->barrierPosition, V(1, 8, 3), 1e-5f);
}

TEST_F(Pose, TrailHistoriesShiftOncePerSampleHoweverLongTheFrame) {
    f->state = CHARA_MELEE;
    f->trailOn = 1;
    CCharaTrail& t = f->trails[0];
    const uint8_t n = f->trailDefs[0].pointCount;
    ASSERT_EQ(n, 6);
    for (uint8_t k = 0; k < n; ++k)
        t.firstEdge[k] = V(float(k), 0, 0);
    // A 500 ms stall shifts by one point, not by 25.
    SetFrameTime(500);
    f->UpdatePose();
    EXPECT_FLOAT_EQ(t.firstEdge[2].x, 1);
    EXPECT_FLOAT_EQ(t.firstEdge[5].x, 4);
    ExpectNear(t.firstEdge[0], t.firstHead);
    // 10 ms frames: a shift every second frame.
    SetFrameTime(10);
    for (uint8_t k = 0; k < n; ++k)
        t.firstEdge[k] = V(float(k), 0, 0);
    f->trailTimer = 0;
    f->UpdatePose();
    EXPECT_FLOAT_EQ(t.firstEdge[1].x, 1);
    f->UpdatePose();
    EXPECT_FLOAT_EQ(t.firstEdge[2].x, 1);
    // Hidden trails stand still.
    f->trailOn = 0;
    const CkldVector3 kept = t.firstEdge[3];
    for (int k = 0; k < 10; ++k)
        f->UpdatePose();
    ExpectNear(t.firstEdge[3], kept);
    // An edge whose bone the model lacks keeps last frame's head.
    f->trailOn = 1;
    f->trailDefs[0].firstBone = 9;
    t.firstHead = V(7, 7, 7);
    f->position += V(1, 0, 0);
    f->UpdatePose();
    ExpectNear(t.firstHead, V(7, 7, 7));
}

TEST_F(Pose, TheAfterimageGrowsToEighteenAndResetsWhenOff) {
    f->state = CHARA_SKILL;
    SetFrameTime(30);
    f->UpdatePose(); // off
    EXPECT_EQ(f->afterimageCount, 1);
    f->afterimageOn = 1;
    std::vector<uint8_t> counts;
    for (int k = 0; k < 25; ++k) {
        f->position += V(1, 0, 0);
        f->UpdatePose();
        counts.push_back(f->afterimageCount);
    }
    EXPECT_EQ(counts.front(), 2); // the first frame after switching on samples at once
    EXPECT_EQ(counts[16], 18);
    EXPECT_EQ(counts.back(), 18);
    ExpectNear(f->afterimagePoints[0], f->hitSphereCentres[1]);
    EXPECT_NEAR(f->afterimagePoints[1].x, f->afterimagePoints[0].x - 1, 1e-4f);
    // Off: back to one at once. Outside the skill states it switches itself off.
    f->state = CHARA_FREE;
    f->UpdatePose();
    EXPECT_EQ(f->afterimageOn, 0);
    EXPECT_EQ(f->afterimageCount, 1);
}

TEST_F(Pose, AimRotationComesFromTheAimBoneEvenWhenUnturned) {
    strcpy(f->aimBoneName, "Arm");
    f->aimBoneAngle = 0;
    f->facing = V(0, 30, 0);
    f->UpdatePose();
    EXPECT_NEAR(std::fabs(f->effectRotation.y), 30, 1e-3f);
    EXPECT_NEAR(f->effectRotation.x, 0, 1e-3f);
    const CkldVector3 unturned = f->effectRotation;
    // Turning the bone changes what effects follow, and is undone after the pose.
    f->aimBoneAngle = 40;
    f->UpdatePose();
    EXPECT_TRUE(f->effectRotation.NotEqual(unturned));
    CSkinBone* arm = f->GetModel()->FindBone("Arm");
    ASSERT_NE(arm, nullptr);
    CkldMatrix identity;
    identity.SetIdentity();
    for (int k = 0; k < 16; ++k)
        EXPECT_FLOAT_EQ(arm->adjustment.m[k], identity.m[k]);
}

TEST_F(Pose, WithoutAModelOnlyTheFightersOwnPartsMove) {
    f->UpdatePose();
    const CkldVector3 centre = f->hitSphereCentres[1];
    f->skinId = 999; // no model in that slot
    f->position = V(40, 0, 0);
    f->UpdatePose();
    ExpectNear(f->hitSphereCentres[1], centre);
    ExpectNear(f->barrierPosition, V(40, f->barrierOffset.y, 0), 1e-5f);
    // Without hit spheres at all nothing breaks.
    f->hitSphereCount = 0;
    f->skinId = FighterKit::kSkin;
    f->UpdatePose();
}
