// The random drops of the mission battles: anywhere over a column without floor, or near the
// centre on top of the floor; and stages where no point fits.
#include "fighter/chara.h"
#include "platform/sys/sys.h"
#include "tests/support/collision_stage.h"
#include "tests/support/fighter_kit.h"
#include "tests/support/math_checks.h"

#include <cmath>
#include <gtest/gtest.h>

namespace {
struct Drop : ::testing::Test {
    FighterKit kit;
    CChara* f = nullptr;
    void SetUp() override {
        ASSERT_TRUE(kit.Load(FighterKit::Chara()));
        f = kit.Fighter();
        SysSrand(7);
        f->hp = 300;
        f->mp = 20;
        f->burst = 1;
        f->state = CHARA_DOWN;
        f->request = REQUEST_SHOT;
    }
    void ExpectSettled() {
        EXPECT_FLOAT_EQ(f->hp, 1);
        EXPECT_FLOAT_EQ(f->shownHp, 1);
        EXPECT_FLOAT_EQ(f->mp, 100);
        EXPECT_EQ(f->burst, 0);
        EXPECT_EQ(f->state, CHARA_FREE);
        EXPECT_EQ(f->request, REQUEST_NONE);
        // Facing the stage centre.
        CkldMatrix yaw;
        yaw.SetRotationY(f->facing.y);
        const CkldVector3 forward = V(0, 0, -1).Transformed(yaw);
        const CkldVector3 flat = V(-f->position.x, 0, -f->position.z).Normalized();
        EXPECT_GT(forward.Dot(&flat), 0.999f);
    }
};
} // namespace

TEST_F(Drop, AnywhereOverAColumnWithoutFloor) {
    // Platforms cover the whole -x half: every drop lands over the open +x half.
    CollisionStage s(V(100, 50, 100));
    s.AddQuad(V(-100, 0, -100), V(0, 0, -100), V(0, 0, 100), V(-100, 0, 100), V(0, 1, 0));
    for (int k = 0; k < 20; ++k) {
        ASSERT_EQ(f->DropAtRandomStagePoint(s.Get()), 1u);
        EXPECT_GE(f->position.x + f->radius, -1e-3f) << k;
        EXPECT_FLOAT_EQ(f->position.y, -f->height) << k;
        EXPECT_LE(std::fabs(f->position.z), 100) << k;
    }
    ExpectSettled();
    EXPECT_EQ(f->DropAtRandomStagePoint(nullptr), 0u);
}

TEST_F(Drop, NearTheCentreOnTopOfTheFloor) {
    CollisionStage s(V(300, 50, 300));
    s.AddFloor(-30);
    for (int k = 0; k < 20; ++k) {
        ASSERT_EQ(f->DropAtRandomCentrePoint(s.Get()), 1u);
        EXPECT_LE(std::fabs(f->position.x), 200) << k;
        EXPECT_LE(std::fabs(f->position.z), 200) << k;
        // Let down by the radius less 2 below the floor's point.
        EXPECT_FLOAT_EQ(f->position.y, -30 - (f->radius - 2)) << k;
        ExpectNear(f->homePosition, f->position);
    }
    ExpectSettled();
    EXPECT_EQ(f->DropAtRandomCentrePoint(nullptr), 0u);
}

TEST_F(Drop, AStageWithNoFittingPointFallsBackToItsFirstStart) {
    // Floor over every column: no free column; no triangle at all: nothing to land on.
    CollisionStage covered(V(100, 50, 100));
    covered.AddFloor(0);
    covered.Get()->startPositions[0] = V(12, 0, 34);
    EXPECT_EQ(f->DropAtRandomStagePoint(covered.Get()), 1u);
    EXPECT_FLOAT_EQ(f->position.x, 12);
    EXPECT_FLOAT_EQ(f->position.z, 34);
    CollisionStage empty(V(100, 50, 100));
    empty.Get()->startPositions[0] = V(-5, 1, 6);
    EXPECT_EQ(f->DropAtRandomCentrePoint(empty.Get()), 1u);
    ExpectNear(f->position, V(-5, 1, 6));
    // A box too small to draw from does not divide by zero.
    CollisionStage tiny(V(0.2f, 50, 0.2f));
    EXPECT_EQ(f->DropAtRandomStagePoint(tiny.Get()), 1u);
    EXPECT_TRUE(std::isfinite(f->position.x) && std::isfinite(f->position.z));
}
